#include <gtest/gtest.h>
#include <ode/ode.h>

#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

using namespace Velmora::EngineCore;

// The kernel starts ODE with its own start and closes it with its stop; ODE's blocks come from
// the engine allocator and are all given back by the close.
TEST(SceneDynamicsManagerTest, KernelStartsAndStopsODEOnce) {
    Kernel* kernel = Kernel::GetInstance();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
        ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
        EXPECT_TRUE(SceneDynamicsManager::IsInitialized());
        EXPECT_TRUE(SceneDynamicsManager::Init());

        const u32 before = Memory::GetAllocSize();
        dWorldID world = dWorldCreate();
        dSpaceID space = dHashSpaceCreate(nullptr);
        dBodyID body = dBodyCreate(world);
        dGeomSetBody(dCreateSphere(space, 1), body);
        EXPECT_GT(Memory::GetAllocSize(), before);
        EXPECT_GT(SceneDynamicsManager::GetODEAllocSize(), 0u);
        SceneDynamicsManager::PrintODEConfiguration();
        dSpaceDestroy(space);
        dWorldDestroy(world);

        kernel->Shutdown();
        EXPECT_FALSE(SceneDynamicsManager::IsInitialized());
        EXPECT_EQ(SceneDynamicsManager::GetODEAllocSize(), 0u) << "round " << round;
        SceneDynamicsManager::Shutdown();
    }
}
