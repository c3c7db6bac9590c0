#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Input/LocationManager.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;

namespace {

TEST(Kernel, WorkPathGetsItsFinalSlash) {
    Kernel* kernel = Kernel::GetInstance();
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {{"/data/game", "/data/game/"},
                          {"/data/game/", "/data/game/"},
                          {"C:\\game\\", "C:\\game\\"},
                          {"", ""},
                          {"x", "x/"}};
    for (const Case& c : cases) {
        kernel->SetWorkPath(String(c.given));
        EXPECT_STREQ(kernel->GetWorkPath().GetText(), c.stored);
        EXPECT_STREQ(FileContext::GetWorkPath().GetText(), c.stored);  // the file layer's copy
    }
    kernel->SetWorkPath(String(""));
}

TEST(Kernel, InitAndShutdownOrder) {
    Kernel* kernel = Kernel::GetInstance();
    EXPECT_EQ(kernel->GetMode(), Kernel::kModeRuntime);
    EXPECT_EQ(kernel->GetDefaultHeaderVariant(), 3u);
    EXPECT_EQ(kernel->IsEmbedded(), 0u);
    kernel->Shutdown();  // harmless before Init
    ASSERT_TRUE(kernel->Init(Kernel::kModeEditor));
    EXPECT_TRUE(kernel->IsInitialized());
    EXPECT_EQ(kernel->GetMode(), Kernel::kModeEditor);
    EXPECT_NE(kernel->GetTimer(), nullptr);
    EXPECT_STREQ(Log::GetCategoryName(3), "Load/Save");
    EXPECT_STREQ(Log::GetCategoryName(116), "Network");
    EXPECT_TRUE(kernel->Init(Kernel::kModeRuntime));  // a second Init changes nothing
    EXPECT_EQ(kernel->GetMode(), Kernel::kModeEditor);
    kernel->Shutdown();
    EXPECT_FALSE(kernel->IsInitialized());
    EXPECT_EQ(kernel->GetTimer(), nullptr);
    EXPECT_EQ(Log::GetCategoryName(0), nullptr);  // the log is shut down last
    Log::Init();
}

// A host that exits with the kernel started, after its scripts ran (the running-instance stack
// holds storage then): the kernel stops at exit before the static objects its shutdown uses are
// destroyed, and the process ends normally.
TEST(Kernel, AHostExitingWithoutShutdownEndsNormally) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Kernel* kernel = Kernel::GetInstance();
            if (!kernel->Init(Kernel::kModeRuntime)) std::exit(3);
            alignas(AIInstance) static unsigned char storage[sizeof(AIInstance)];
            AIInstance* running = reinterpret_cast<AIInstance*>(storage);
            if (!AIInstance::PushRunningInstance(running)) std::exit(4);
            AIInstance::PopRunningInstance();
            std::exit(kernel->IsInitialized() ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// The kernel owns the input device and the location feed, and updates the device each frame.
TEST(Kernel, RunsTheInputDeviceEachFrame) {
    Kernel* kernel = Kernel::GetInstance();
    ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
    INPDevice* input = kernel->GetINPDevice();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(kernel->GetLocationManager(), nullptr);
    EXPECT_TRUE(input->IsInitialized());
    EXPECT_FALSE(kernel->GetLocationManager()->IsLocationSupported());
    input->ExternalSetMousePos(Vector2(0.5f, -0.25f));
    EXPECT_EQ(input->GetMousePos().x, 0.0f);
    EXPECT_TRUE(kernel->RunOneFrame());
    EXPECT_EQ(input->GetMousePos().x, 0.5f);
    kernel->Shutdown();
    EXPECT_EQ(kernel->GetINPDevice(), nullptr);
    EXPECT_EQ(kernel->GetLocationManager(), nullptr);
    Log::Init();
}

// The file layer sees the started kernel's file manager, mode and work path, and nothing once it
// has stopped.
TEST(Kernel, FillsTheFileContextWhileStarted) {
    Kernel* kernel = Kernel::GetInstance();
    EXPECT_EQ(FileContext::GetFileManager(), nullptr);
    ASSERT_TRUE(kernel->Init(Kernel::kModeEditor));
    ASSERT_NE(kernel->GetFileManager(), nullptr);
    EXPECT_EQ(FileContext::GetFileManager(), kernel->GetFileManager());
    EXPECT_FALSE(FileContext::IsRuntime());
    kernel->SetWorkPath(String("/data/game"));
    EXPECT_STREQ(FileContext::GetWorkPath().GetText(), "/data/game/");
    kernel->Shutdown();
    EXPECT_EQ(FileContext::GetFileManager(), nullptr);
    EXPECT_TRUE(FileContext::IsRuntime());
    EXPECT_TRUE(FileContext::GetWorkPath().IsEmpty());
    Log::Init();

    kernel->SetWorkPath(String("/elsewhere"));
    ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
    EXPECT_TRUE(FileContext::IsRuntime());
    EXPECT_TRUE(FileContext::GetWorkPath().IsEmpty());  // a start begins without a work path
    kernel->Shutdown();
    Log::Init();
}

// The host hands the kernel the graphics device's window target; the kernel draws on it and lets
// it go when it shuts down.
TEST(Kernel, HoldsTheMainRenderTargetUntilShutdown) {
    Kernel* kernel = Kernel::GetInstance();
    ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
    GFXDevice* device = kernel->GetGFXDevice();
    ASSERT_TRUE(device->Init(0, 0, 64, 32, false, false, 0, false, nullptr, false, false, false, true));
    GFXRenderTarget* target = device->GetMainRenderTarget();
    const u32 deviceReferences = target->GetRefCount();
    {
        Velmora::Test::LogRecorder log;
        kernel->Render(false);
        kernel->SetMainRenderTarget(target);
        kernel->SetMainRenderTarget(target);
        EXPECT_EQ(kernel->GetMainRenderTarget(), target);
        EXPECT_EQ(target->GetRefCount(), deviceReferences + 1);
        kernel->Render(false);
        // The renderer is made on the way: the device is initialised.
        const std::vector<std::string> expected = {"2:Kernel::Render ( ) failed : main render target not set"};
        EXPECT_EQ(log.Get(), expected);
        EXPECT_NE(kernel->GetRenderer(), nullptr);
        EXPECT_FALSE(kernel->GetLastRenderingError());
    }
    // The test's own reference outlives the device and the kernel.
    target->AddRef();
    kernel->Shutdown();
    EXPECT_EQ(kernel->GetMainRenderTarget(), nullptr);
    EXPECT_EQ(target->GetRefCount(), 1u);
    target->Release();
    Log::Init();
}

// A plug-in that never released the static handles it took leaves no object behind the kernel,
// and no handle that a later kernel's object at the same address would answer to.
TEST(Kernel, DropsTheStaticHandlesPluginsKept) {
    Kernel* kernel = Kernel::GetInstance();
    ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
    Object* object = kernel->GetObjectFactory()->CreateObject(Object::kTypeDummy, 1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(AIScriptAPIObject::GetStaticHandle(object), object);
    EXPECT_EQ(AIScriptAPIObject::GetStaticHandle(object), object);
    object->Release();  // the handles hold the object's last references
    {
        Velmora::Test::LogRecorder log;
        kernel->Shutdown();
        EXPECT_TRUE(log.Has("1:0 Objects :"));
    }
    EXPECT_EQ(AIScriptAPIObject::GetStaticHandleCount(), 0u);
    EXPECT_EQ(AIScriptAPIObject::FromStaticHandle(object), nullptr);
    Log::Init();
}

}  // namespace
