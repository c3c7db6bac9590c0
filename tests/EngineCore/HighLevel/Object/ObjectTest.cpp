/*
 * Creates engine objects through a live kernel and checks what callers can observe: distance
 * fades, parent links and reference counts, bounding volumes, joint links, pool reuse and
 * attribute memory. SetUp starts the singleton kernel and borrows its factory, and the tests
 * release their objects before TearDown shuts the kernel down. The memory counters and the log
 * callback are shared by the whole process, so memory checks compare with a baseline read shortly
 * before. A FailingAllocator makes allocations fail for its own scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

// Objects go back to the kernel's factory, so every test runs inside a started kernel.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // When a fatal check fails in SetUp, googletest skips the test body, so no test runs with
        // a null pFactory; TearDown still runs.
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeRuntime));
        pFactory = Kernel::GetInstance()->GetObjectFactory();
        ASSERT_NE(pFactory, nullptr);
    }
    void TearDown() override {
        Kernel::GetInstance()->Shutdown();
        Log::Init();
    }
    ObjectFactory* pFactory = nullptr;
};

TEST_F(ObjectTest, DistanceClippingFades) {
    Object* object = pFactory->CreateObject(Object::kTypeDummy, 0);
    object->SetFlags(Object::kFlagDistanceClipping);
    // The scene's hard update snaps to fully out or fully in.
    object->UpdateDistanceClipping(200.0f, 1000.0f);
    // The step of 1000 does not accumulate: the fade state stops at minus the fade time of 0.5,
    // which reads as opacity 0.
    EXPECT_EQ(object->GetClippingFadeState(), -0.5f);
    EXPECT_EQ(object->GetClippingOpacity(), 0.0f);
    object->UpdateDistanceClipping(50.0f, 1000.0f);
    EXPECT_EQ(object->GetClippingOpacity(), 1.0f);

    struct Step {
        float distance, expectedOpacity;
    };
    // From fully out at distance 50, the opacity rises by dt / 0.5 a call; moving to 110 keeps it
    // rising; moving to 130 restarts the fade-out at 1 - dt / 0.5.
    object->UpdateDistanceClipping(200.0f, 1000.0f);
    // With dt 0.1 a call moves the opacity by 0.1 / 0.5 = 0.2. Distance 110 lies between the two
    // limits and keeps the running direction. The first call at 130 gives 1 - 0.2 = 0.8 although
    // 0.8 was already reached, because the fade-out starts from full opacity. Each step builds on
    // the state left by the one before, so their order matters.
    const Step steps[] = {{50, 0.2f}, {50, 0.4f}, {110, 0.6f}, {110, 0.8f}, {130, 0.8f}, {130, 0.6f}, {200, 0.4f}};
    for (const Step& step : steps) {
        object->UpdateDistanceClipping(step.distance, 0.1f);
        EXPECT_NEAR(object->GetClippingOpacity(), step.expectedOpacity, 1e-5f) << step.distance;
    }

    Object* fresh = pFactory->CreateObject(Object::kTypeDummy, 0);
    fresh->SetFlags(Object::kFlagDistanceClipping);
    // A new object first updated beyond the far limit also begins at 1 - 0.2 = 0.8, so it fades
    // out instead of starting hidden.
    fresh->UpdateDistanceClipping(200.0f, 0.1f);
    EXPECT_NEAR(fresh->GetClippingOpacity(), 0.8f, 1e-5f);

    Object* instant = pFactory->CreateObject(Object::kTypeDummy, 0);
    instant->SetFlags(Object::kFlagDistanceClipping);
    // A fade time of 0 leaves no ramp, so even dt 0.1 jumps straight to 0 or 1. At 110, between
    // the limits, the visible state holds; the far limit itself already counts as out.
    instant->SetClipping(100.0f, 125.0f, 0.0f);
    instant->UpdateDistanceClipping(50.0f, 0.1f);
    EXPECT_EQ(instant->GetClippingOpacity(), 1.0f);
    instant->UpdateDistanceClipping(110.0f, 0.1f);
    EXPECT_EQ(instant->GetClippingOpacity(), 1.0f);
    instant->UpdateDistanceClipping(125.0f, 0.1f);
    EXPECT_EQ(instant->GetClippingOpacity(), 0.0f);

    Object* off = pFactory->CreateObject(Object::kTypeDummy, 0);
    off->UpdateDistanceClipping(50.0f, 1000.0f);  // clipping not enabled
    EXPECT_EQ(off->GetClippingOpacity(), 0.0f);
    for (Object* o : {object, fresh, instant, off}) o->Release();
}

TEST_F(ObjectTest, HierarchyReferencesAndAncestors) {
    Object* parent = pFactory->CreateObject(Object::kTypeDummy, 0);
    Object* child = pFactory->CreateObject(Object::kTypeDummy, 0);
    Object* grandchild = pFactory->CreateObject(Object::kTypeDummy, 0);
    ASSERT_TRUE(child->SetParent(parent, false));
    ASSERT_TRUE(grandchild->SetParent(child, false));
    // One reference belongs to the creator and one to the link with the parent.
    EXPECT_EQ(child->GetReferenceCount(), 2u);
    EXPECT_TRUE(parent->IsAncestorOf(grandchild));
    EXPECT_FALSE(grandchild->IsAncestorOf(parent));
    EXPECT_FALSE(parent->IsAncestorOf(parent));
    EXPECT_FALSE(parent->SetParent(grandchild, false));  // no cycles
    EXPECT_FALSE(parent->SetParent(parent, false));
    EXPECT_TRUE(child->GetFlags() & Object::kFlagHasParent);

    // The last reference goes with the parent link: the object returns to the pool.
    const u32 used = pFactory->GetPoolUsedCount();
    // Gives up the creator's reference; the parent link still holds one, so the pool count stays.
    // Clearing the parent drops the last one, after which grandchild must not be used.
    grandchild->Release();
    EXPECT_EQ(pFactory->GetPoolUsedCount(), used);
    grandchild->SetParent(nullptr, false);
    EXPECT_EQ(pFactory->GetPoolUsedCount(), used - 1);
    child->SetParent(nullptr, true);
    EXPECT_FALSE(child->GetFlags() & Object::kFlagHasParent);
    child->Release();
    parent->Release();
    EXPECT_EQ(pFactory->GetPoolUsedCount(), used - 3);
}

TEST_F(ObjectTest, BoundingVolumesFallBackToAUnitCube) {
    Object* parent = pFactory->CreateObject(Object::kTypeDummy, 0);
    Object* object = pFactory->CreateObject(Object::kTypeDummy, 0);
    parent->GetTransform().SetTranslation(Vector3(10, 0, 0), kParentSpace);
    object->GetTransform().SetTranslation(Vector3(1, 2, 3), kParentSpace);
    object->SetParent(parent, false);  // brings the transform and the volumes up to date
    const Box& box = object->GetBoundingBox();
    // The cube has side 1 and is centred on the global position (10 + 1, 2, 3), so min.x is 11 -
    // 0.5 and max.z is 3 + 0.5. The sphere's radius is half the cube's diagonal.
    EXPECT_NEAR(box.min.x, 10.5f, 1e-5f);
    EXPECT_NEAR(box.max.z, 3.5f, 1e-5f);
    EXPECT_NEAR(object->GetBoundingSphere().radius, std::sqrt(3.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(object->GetBoundingSphereCenterDistance(), Vector3(11, 2, 3).GetLength(), 1e-4f);
    EXPECT_FALSE(object->Update(false));  // nothing moved
    object->GetTransform().Translate(Vector3(0, 1, 0), kParentSpace);
    EXPECT_TRUE(object->Update(false));
    EXPECT_NEAR(object->GetBoundingBox().min.y, 2.5f, 1e-5f);

    // The out-of-date mark has to travel from child to parent; the parent's own update then clears
    // it.
    object->InvalidateBoundingVolumesInternal(true, true);
    EXPECT_TRUE(parent->GetState() & Object::kStateBoundingVolumesOutOfDate);
    parent->UpdateBoundingVolumes();
    EXPECT_FALSE(parent->GetState() & Object::kStateBoundingVolumesOutOfDate);
    object->SetParent(nullptr, false);
    object->Release();
    parent->Release();
}

TEST_F(ObjectTest, JointBindingWithoutASkinnedParentRecordsTheKey) {
    Object* object = pFactory->CreateObject(Object::kTypeDummy, 0);
    // With no parent to look the joint up in, the key is stored as given and the flag is set;
    // kNoJoint takes the flag away again.
    object->SetTransformLinkedToParentSkeletonJoint(0x1234);
    EXPECT_EQ(object->GetLinkedJoint(), 0x1234u);
    EXPECT_TRUE(object->GetFlags() & Object::kFlagLinkedToParentSkeletonJoint);
    object->SetTransformLinkedToParentSkeletonJoint(Object::kNoJoint);
    EXPECT_FALSE(object->GetFlags() & Object::kFlagLinkedToParentSkeletonJoint);
    object->Release();
}

std::vector<std::string> gLines;
void Record(int, const char* text) { gLines.push_back(text); }

TEST_F(ObjectTest, FactoryPoolSlabsPastItAndDump) {
    std::vector<Object*> objects;
    // Uses up the pool so that the next object has to come from a slab. The slab count of 1 below
    // also relies on the pool being empty when this loop starts.
    for (u32 i = 0; i < ObjectFactory::kPoolCapacity; ++i)
        objects.push_back(pFactory->CreateObject(Object::kTypeDummy, 0));
    EXPECT_EQ(pFactory->GetPoolUsedCount(), ObjectFactory::kPoolCapacity);
    const u32 count = Memory::GetAllocCount();
    const u32 size = Memory::GetAllocSize();
    Object* past = pFactory->CreateObject(Object::kTypeDummy, 5);
    ASSERT_NE(past, nullptr);
    EXPECT_FALSE(pFactory->IsPoolObject(past));
    EXPECT_EQ(pFactory->GetSlabObjectCount(), 1u);
    EXPECT_EQ(Memory::GetAllocCount(), count + 1);  // counted as a block of its own
    EXPECT_EQ(Memory::GetAllocSize(), size + sizeof(Object));
    EXPECT_EQ(past->GetID(), 5u);
    EXPECT_EQ(pFactory->RecursivelyAssignID(past, 5), 6u);
    past->Release();
    EXPECT_EQ(pFactory->GetSlabObjectCount(), 0u);
    EXPECT_EQ(Memory::GetAllocCount(), count);
    EXPECT_EQ(Memory::GetAllocSize(), size);
    {
        // Every pool node is still taken, so creation needs memory and reports the failure with
        // null.
        FailingAllocator failing;
        EXPECT_EQ(pFactory->CreateObject(Object::kTypeDummy, 0), nullptr);
    }

    // Index 100 needs a pool capacity above 100. The moved transform would show up again if reuse
    // did not reset the node.
    Object* freed = objects[100];
    freed->GetTransform().SetTranslation(Vector3(7, 7, 7), kParentSpace);
    freed->Release();
    Object* reused = pFactory->CreateObject(Object::kTypeDummy, 0);
    EXPECT_EQ(reused, freed);  // the most recently freed node comes back first, reset
    EXPECT_EQ(reused->GetTransform().GetTranslation(), Vector3(0, 0, 0));
    EXPECT_EQ(reused->GetID(), 0u);
    objects[100] = reused;
    for (Object* object : objects) object->Release();

    Object* kept = pFactory->CreateObject(Object::kTypeDummy, 0);
    kept->AddRef();
    gLines.clear();
    // Set only around the dump, so that other log messages stay out of the exact comparison.
    Log::SetMessageCallback(Record);
    pFactory->DumpContent();
    Log::SetMessageCallback(nullptr);
    EXPECT_EQ(gLines, (std::vector<std::string>{"========================", "Dumping Object Factory :",
                                                "========================", "1 Objects :", "    -> '' (2)",
                                                "========================"}));
    kept->Release();
    kept->Release();
}

}  // namespace

// Every attribute block is given back with the size it was allocated with, so the memory
// counters come back to where they were; a block that cannot be had leaves the type unset.
TEST_F(ObjectTest, AttributeBlocksGiveBackWhatTheyTook) {
    Object* object = pFactory->CreateObject(Object::kTypeDummy, 0);
    ASSERT_NE(object, nullptr);
    // The shift visits one type bit at a time, camera and projector included; a type outside that
    // range is not covered.
    for (u32 bit = Object::kTypeCamera; bit <= Object::kTypeProjector; bit <<= 1) {
        const u32 count = Memory::GetAllocCount();
        const u32 size = Memory::GetAllocSize();
        {
            // The inner scope ends the failing allocator before the second CreateAttributes call,
            // which has to succeed.
            FailingAllocator failing;
            object->CreateAttributes(bit, false);
        }
        EXPECT_EQ(object->GetAttributes(bit), nullptr) << "type " << bit;
        EXPECT_EQ(object->GetType() & bit, 0u) << "type " << bit;
        EXPECT_EQ(Memory::GetAllocCount(), count) << "type " << bit;
        object->CreateAttributes(bit, false);
        ASSERT_NE(object->GetAttributes(bit), nullptr) << "type " << bit;
        EXPECT_GT(Memory::GetAllocSize(), size) << "type " << bit;
        object->DestroyAttributes(bit, false);
        EXPECT_EQ(Memory::GetAllocCount(), count) << "type " << bit;
        EXPECT_EQ(Memory::GetAllocSize(), size) << "type " << bit;
    }
    object->Release();
}
