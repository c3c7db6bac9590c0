/*
 * Checks that an object's dynamics controller stays in step with the object that owns it. One test
 * saves an object with a capsule body and a sound controller, rewinds the in-memory file and loads
 * a second object from it. The other follows the controller of two objects in a temporary scene
 * through copying, a move, a reset and removal, reading the scene's fast-access set on the way.
 * That second test is one sequence: its later counts and flags depend on the steps before them.
 */
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MemoryRecordFile;

namespace {

class ObjectDYNControllerTest : public KernelTestFixture {
protected:
    Object* NewObject() { return Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0); }
};

}  // namespace

// The controller goes with the object's record, between the AI and sound sections, and the
// camera block after it still reads its own section.
TEST_F(ObjectDYNControllerTest, RecordCarriesTheController) {
    Object* object = NewObject();
    ASSERT_TRUE(object->CreateDYNController());
    EXPECT_EQ(object->GetDYNController()->GetObject(), object);
    EXPECT_TRUE(object->GetFlags() & Object::kFlagHasDYNController);
    object->GetDYNController()->CreateCapsuleBody(0.5f, 2.0f, 0);
    object->GetDYNController()->SetMass(DYNController::kInfiniteMass);
    ASSERT_TRUE(object->CreateSoundController());

    MemoryRecordFile file;
    ASSERT_TRUE(object->Save(file.Get()));
    const std::vector<u8> saved = file.Contents();
    Object* loaded = NewObject();
    file.Rewind();
    ASSERT_TRUE(loaded->Load(file.Get()));
    // The read position must land exactly on the end of the saved bytes, so a section that reads
    // too little or too much fails here even when its values look right.
    EXPECT_EQ(file.Get().GetPosition(), saved.size());
    const DYNController* controller = loaded->GetDYNController();
    ASSERT_NE(controller, nullptr);
    // The back pointer must name the loaded object, not the saved one, which is still alive here.
    EXPECT_EQ(controller->GetObject(), loaded);
    EXPECT_EQ(controller->GetBodyKind(), DYNController::kBodyCapsule);
    EXPECT_TRUE(controller->GetSettings() & DYNController::kSettingKinematic);
    EXPECT_EQ(Warnings().size(), 0u);

    object->DestroyDYNController();
    EXPECT_FALSE(object->GetFlags() & Object::kFlagHasDYNController);
    object->Release();
    loaded->Release();
}

// A copy makes or drops the controller as the source has one; the scene's dynamics set follows;
// a moved object raises the update bit; the object's reset drops the body's run-time state.
TEST_F(ObjectDYNControllerTest, CopySceneSetUpdateAndReinit) {
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    Object* source = scene->CreateObject(Object::kTypeDummy);
    Object* copy = scene->CreateObject(Object::kTypeDummy);
    typedef Scene::ObjectFastAccessCache Cache;
    ASSERT_TRUE(source->CreateDYNController());
    u32 index;
    EXPECT_TRUE(scene->GetFastAccessCache().Get(Cache::kDYNControllers).SearchIndex(source, index));
    source->GetDYNController()->CreateSphereBody(3.0f);

    ASSERT_TRUE(copy->CopyControllers(*source));
    ASSERT_NE(copy->GetDYNController(), nullptr);
    EXPECT_EQ(copy->GetDYNController()->GetShapeSize().x, 3.0f);
    EXPECT_EQ(scene->GetFastAccessCache().Get(Cache::kDYNControllers).GetCount(), 2u);

    // Cleared first because the check after Update compares the whole value, so a bit left over
    // from the copy would fail it.
    copy->GetDYNController()->ClearChangeFlags();
    copy->GetTransform().SetTranslation(Vector3(1, 0, 0), kGlobalSpace);
    copy->Update(false);
    EXPECT_EQ(copy->GetDYNController()->GetChangeFlags(), DYNController::kChangeObjectUpdated);
    copy->Reinit();
    EXPECT_EQ(copy->GetDYNController()->GetChangeFlags(), DYNController::kChangeAll);

    source->DestroyDYNController();
    ASSERT_TRUE(copy->CopyControllers(*source));
    EXPECT_EQ(copy->GetDYNController(), nullptr);
    // The two objects leave the set by different routes: the source through DestroyDYNController,
    // the copy through CopyControllers from a source without a controller.
    EXPECT_EQ(scene->GetFastAccessCache().Get(Cache::kDYNControllers).GetCount(), 0u);
    scene->Release();
}
