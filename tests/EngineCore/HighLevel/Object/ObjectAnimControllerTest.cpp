// The object's animation controller: made and dropped, carried by the object record, copied,
// searched for its bank and clips, run by the object's frame and by the scene's insertion.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "tests/EngineCore/HighLevel/Animation/AnimResourceTestSupport.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::MemoryRecordFile;

// Writes a clip and a bank that names it, and the tests play them on plain objects. The clip moves
// its Root channel along x by one unit per frame, so an object's x position tells directly which
// frame it was posed at.
class ObjectAnimControllerTest : public Test::AnimResourceFixture {
protected:
    void SetUp() override {
        AnimResourceFixture::SetUp();
        Velmora::Test::AnimClipFile clip;
        // Two keys, x = 0 at frame 0 and x = 10 at frame 10, so frame 4 gives x = 4.
        clip.Add(AnimClip::ComputeChannelKey(String("Root")), "Root")
            .Add(1, Velmora::Test::Vector3Record({{0, {0, 0, 0}}, {10, {10, 0, 0}}}));
        WriteClip("Walk", clip.Write(6));
        Velmora::Test::AnimBankFile bank;
        bank.aEntries = {{0, "Walk"}};
        WriteBank("Knight", bank.Write(2));
    }
    static Object* NewObject(u32 id = 0) {
        return Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, id);
    }
    // Gives the object a controller playing the bank by its "Root" channel.
    void Animate(Object* object) {
        // A failed assertion in a helper ends the helper only; the test that called it goes on
        // with the object half set up.
        ASSERT_TRUE(object->CreateAnimController());
        AnimBank* bank = GetBank("Knight");
        ASSERT_NE(bank, nullptr);
        object->GetAnimController()->SetAnimBank(bank);
        // GetBank hands over a reference that must be given back. The controller holds its own
        // from SetAnimBank on, so the bank stays alive.
        bank->Release();
        // Without this the channel would not move the object itself; the scene test reads the
        // result from the object's transform.
        object->GetAnimController()->SetObjectChannel(String("Root"));
    }
};

TEST_F(ObjectAnimControllerTest, RecordCarriesTheController) {
    Object* object = NewObject();
    Animate(object);
    EXPECT_EQ(object->GetAnimController()->GetObject(), object);
    EXPECT_TRUE(object->GetFlags() & Object::kFlagHasAnimController);
    // A second controller in the same record shows that the animation section is read to its exact
    // end, as a misread would spoil what comes with it.
    ASSERT_TRUE(object->CreateDYNController());

    MemoryRecordFile file;
    ASSERT_TRUE(object->Save(file.Get()));
    const std::vector<u8> saved = file.Contents();
    Object* loaded = NewObject();
    file.Rewind();
    ASSERT_TRUE(loaded->Load(file.Get()));
    // The whole record was consumed, nothing left over and nothing read past its end.
    EXPECT_EQ(file.Get().GetPosition(), saved.size());
    const AnimController* controller = loaded->GetAnimController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetObject(), loaded);
    // The bank is found by name, so both controllers share one bank object.
    EXPECT_EQ(controller->GetAnimBank(), object->GetAnimController()->GetAnimBank());
    EXPECT_STREQ(controller->GetObjectChannelName().GetText(), "Root");
    EXPECT_NE(loaded->GetDYNController(), nullptr);
    EXPECT_TRUE(Warnings().empty());

    // A controller left without a bank is dropped when read.
    object->GetAnimController()->SetAnimBank(nullptr);
    MemoryRecordFile bare;
    ASSERT_TRUE(object->Save(bare.Get()));
    bare.Rewind();
    // The target still has the controller from the first load, so this also shows that an old
    // controller does not outlive a record that brings none.
    ASSERT_TRUE(loaded->Load(bare.Get()));
    EXPECT_EQ(loaded->GetAnimController(), nullptr);
    EXPECT_FALSE(loaded->GetFlags() & Object::kFlagHasAnimController);
    // Dropping the animation controller leaves the other one in place.
    EXPECT_NE(loaded->GetDYNController(), nullptr);

    object->DestroyAnimController();
    EXPECT_FALSE(object->GetFlags() & Object::kFlagHasAnimController);
    object->Release();
    loaded->Release();
}

TEST_F(ObjectAnimControllerTest, CopyAndReferencedResources) {
    Object* source = NewObject();
    Object* copy = NewObject();
    Animate(source);
    // Set on the source so that the check below can tell copied flags from those of a freshly made
    // controller.
    source->GetAnimController()->SetFlags(0x44);
    ASSERT_TRUE(copy->CopyControllers(*source));
    ASSERT_NE(copy->GetAnimController(), nullptr);
    // The copied controller must drive the copy and not the object it came from, while the bank is
    // shared by both.
    EXPECT_EQ(copy->GetAnimController()->GetObject(), copy);
    EXPECT_EQ(copy->GetAnimController()->GetAnimBank(), source->GetAnimController()->GetAnimBank());
    EXPECT_EQ(copy->GetAnimController()->GetFlags(), 0x44u);

    ResourceRefList list;
    // The search goes from the object to its controller, on to the bank and from there to the
    // bank's clips, so both names are listed.
    EXPECT_TRUE(copy->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    EXPECT_TRUE(list.Contains(ResourceRef(Resource::kTypeAnimBank, String("Knight"))));
    EXPECT_TRUE(list.Contains(ResourceRef(Resource::kTypeAnimClip, String("Walk"))));

    source->DestroyAnimController();
    // The copy still has its controller here; copying from a source without one must remove it and
    // clear the flag.
    ASSERT_TRUE(copy->CopyControllers(*source));
    EXPECT_EQ(copy->GetAnimController(), nullptr);
    EXPECT_FALSE(copy->GetFlags() & Object::kFlagHasAnimController);
    source->Release();
    copy->Release();
}

// The object's frame plays the controller at the scene's animation rate; the scene poses a
// run-time object (ID bit 31) as it comes in, and no other.
TEST_F(ObjectAnimControllerTest, FrameAndSceneInsertion) {
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    // The first id has the run-time bit set and the second does not; in all else the two objects
    // are prepared alike.
    const u32 ids[] = {Scene::kRuntimeIDBit | 5, 6};
    Object* objects[2];
    for (int i = 0; i < 2; ++i) {
        objects[i] = NewObject(ids[i]);
        Animate(objects[i]);
        objects[i]->GetAnimController()->SetPlaybackCursor(0, 4.0f);
        ASSERT_TRUE(scene->RestoreObject(objects[i]));
        // The scene keeps its own reference, so the pointers in the array stay valid until the
        // scene is released at the end.
        objects[i]->Release();
    }
    // No frame has run yet: the run-time object was posed at frame 4 by the insertion alone, while
    // the other still stands at the origin.
    EXPECT_FLOAT_EQ(objects[0]->GetTransform().GetTranslation().x, 4.0f);
    EXPECT_FLOAT_EQ(objects[1]->GetTransform().GetTranslation().x, 0.0f);

    scene->SetAnimationsTimeFactor(0.5f);
    objects[1]->RunOneFrame(0.1f, nullptr);  // poses frame 4, then moves 60 * 0.05 frames on
    EXPECT_FLOAT_EQ(objects[1]->GetTransform().GetTranslation().x, 4.0f);
    // The factor 0.5 turns the 0.1 s into 0.05 s, which is 3 frames, and 4 + 3 = 7. The position
    // above is still 4 because the pose is taken before the cursor moves.
    EXPECT_FLOAT_EQ(objects[1]->GetAnimController()->GetLayer(0).fCursor, 7.0f);
    objects[1]->Reinit();
    // Reinit does not rewind the animation.
    EXPECT_FLOAT_EQ(objects[1]->GetAnimController()->GetLayer(0).fCursor, 7.0f);
    scene->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
