/*
 * Checks the sector tree while it belongs to a live scene: objects moving between sectors, the
 * tree being cleared and copied with its scene, and the root box taking in dynamic point lights.
 * The first fixture builds a scene of two shapes and sectorizes it, so its tests start from a tree
 * that has already split. The second adds nothing to its base, and its test asks only for the root
 * box, without building a tree. Expected sectors come from FindBestSector on the object's current
 * box, so the tests do not depend on how sectors are numbered.
 */
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/SectorTestScene.h"

using namespace Velmora::EngineCore;

namespace {

class SceneSectorsInSceneTest : public KernelTestFixture {
protected:
    // Two shapes far apart, so the tree splits between them, then the scene's own tree built.
    void SetUp() override {
        KernelTestFixture::SetUp();
        pTestScene = new SectorTestScene();
        pTestScene->AddShape(Box(Vector3(-100, 0, 0), Vector3(-90, 10, 10)));
        pTestScene->AddShape(Box(Vector3(90, 0, 0), Vector3(100, 10, 10)));
        ASSERT_NE(Sectors(), nullptr);
        // With a minimum of one object per leaf, two shapes 180 units apart are enough to make the
        // root split.
        Sectors()->SetMaxDepth(4);
        Sectors()->SetMinLeafObjects(1);
        ASSERT_TRUE(Sectors()->Sectorize());
        // A count of one would be a root that never split, and left and right would then be the
        // same sector.
        ASSERT_GT(Sectors()->GetSectorCount(), 1u);
    }
    void TearDown() override {
        // The scene goes before the base fixture is torn down, the reverse of the order in SetUp.
        delete pTestScene;
        KernelTestFixture::TearDown();
    }
    Scene* GetScene() const { return pTestScene->Get(); }
    SceneSectorManager* Sectors() const { return GetScene()->GetSectorManager(); }
    static void MoveTo(Object* object, const Vector3& at) {
        // Update has to follow the translation, or the object's bounding box and sector would
        // still be those of the old place when a test reads them.
        object->GetTransform().SetTranslation(at, kGlobalSpace);
        object->Update(true);
    }
    SectorTestScene* pTestScene = nullptr;
};

// An object refiles itself whenever its bounding volumes are recomputed; outside the root box it is
// in no sector.
TEST_F(SceneSectorsInSceneTest, ObjectsRefileAsTheyMove) {
    Object* marker = pTestScene->AddMarker(Vector3(-95, 5, 5));
    const u32 left = Sectors()->FindBestSector(marker->GetBoundingBox());
    ASSERT_NE(left, kInvalidIndex);
    // The object's index is signed, with -1 for no sector, so it is cast to compare with the
    // tree's unsigned index.
    EXPECT_EQ(static_cast<u32>(marker->GetSectorIndex()), left);
    EXPECT_GT(Sectors()->GetSector(left).iDepth, 0u);

    MoveTo(marker, Vector3(95, 5, 5));
    const u32 right = Sectors()->FindBestSector(marker->GetBoundingBox());
    EXPECT_NE(right, left);
    EXPECT_EQ(static_cast<u32>(marker->GetSectorIndex()), right);

    // The shapes reach only to y = 10, so y = 500 is far outside the root box.
    MoveTo(marker, Vector3(0, 500, 0));
    EXPECT_EQ(marker->GetSectorIndex(), -1);
}

// Clear drops the tree; a copy of the scene takes the tree and whole copies of the objects.
TEST_F(SceneSectorsInSceneTest, ClearAndCopyCarryTheTree) {
    Object* light = GetScene()->CreateObject(Object::kTypeLight);
    ASSERT_NE(light, nullptr);
    MoveTo(light, Vector3(95, 5, 5));
    static_cast<ObjectLightAttributes*>(light->GetAttributes(Object::kTypeLight))->SetAttenuation(0.25f, 0.5f, 40.0f);

    Scene* copy = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->Copy(*GetScene()));
    EXPECT_EQ(copy->GetSectorManager()->GetSectorCount(), Sectors()->GetSectorCount());
    Object* copied = copy->GetObject(light->GetID());
    ASSERT_NE(copied, nullptr);
    // The same ID at another address shows that the object was cloned, not shared between the
    // scenes.
    EXPECT_NE(copied, light);
    const auto* copiedLight = static_cast<const ObjectLightAttributes*>(copied->GetAttributes(Object::kTypeLight));
    ASSERT_NE(copiedLight, nullptr);
    EXPECT_EQ(copiedLight->GetAttenuationCutOff(), 40.0f);
    EXPECT_EQ(copied->GetSectorIndex(), light->GetSectorIndex());

    // Clearing the copy must leave the source's tree standing, so the two trees cannot share
    // storage.
    copy->Clear();
    EXPECT_EQ(copy->GetSectorManager()->GetSectorCount(), 0u);
    EXPECT_GT(Sectors()->GetSectorCount(), 1u);
    copy->Release();
}

}  // namespace

namespace {

class SceneSectorRootBoxTest : public KernelTestFixture {};

// Dynamic point lights widen the root box by their range; static or directional lights do not.
TEST_F(SceneSectorRootBoxTest, DynamicPointLightsAreCovered) {
    SectorTestScene scene;
    scene.AddShape(Box(Vector3(0, 0, 0), Vector3(10, 10, 10)));
    scene.Get()->GetSectorManager()->SetMinLeafSize(Vector3(0, 0, 0));
    struct Case {
        ObjectLightAttributes::LightType type;
        u32 flags;
        bool covered;
    };
    const Case cases[] = {{ObjectLightAttributes::kTypePoint, ObjectLightAttributes::kFlagDynamic, true},
                          {ObjectLightAttributes::kTypePoint, 0, false},
                          {ObjectLightAttributes::kTypeDirectional, ObjectLightAttributes::kFlagDynamic, false}};
    for (const Case& c : cases) {
        Object* object = scene.Get()->CreateObject(Object::kTypeLight);
        ASSERT_NE(object, nullptr);
        auto* light = static_cast<ObjectLightAttributes*>(object->GetAttributes(Object::kTypeLight));
        light->SetType(c.type);
        light->SetFlags(c.flags);
        object->GetTransform().SetTranslation(Vector3(50, 5, 5), kGlobalSpace);
        object->Update(true);
        const Box root = scene.Get()->GetSectorManager()->ComputeRootSectorBoundingBox();
        const float range = light->GetRange();
        EXPECT_EQ(root.max.x, c.covered ? 50 + range : 10.0f) << c.type << " " << c.flags;
        // The left side stays at 0 for the covered light too, which holds only while its range is
        // at most 50, the light's own x.
        EXPECT_EQ(root.min.x, 0.0f);
        // The light must go before the next case, or a covered one would still widen the root box
        // there.
        scene.Get()->RemoveObject(object, true);
    }
}

}  // namespace
