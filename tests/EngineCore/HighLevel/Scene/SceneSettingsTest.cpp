/*
 * Checks the scene's own state: settings that clamp or round, values after construction and after
 * Clear, pausing, copying, repair of object IDs and deactivation. The clamped settings share one
 * test driven by a table of setter and getter pointers, so a new one needs only a row. The tests
 * of Clear and Copy first move values away from their defaults, so that a value that was reset,
 * kept or carried over can be told apart. Copies are made into a second scene, which the test
 * itself releases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

class SceneSettingsTest : public SceneTestFixture {};

// One row for ClampTable. The setter and getter are called through member pointers on the
// fixture's scene; the default is what a new scene must return, and both bounds are values the
// setting may hold.
struct ClampedSetting {
    const char* szName;
    void (Scene::*pSet)(float);
    float (Scene::*pGet)() const;
    float fDefault;
    float fLow;
    float fHigh;
};

// List each setting once: its first row leaves it at the low bound, so a second row would fail
// wherever the default is something else. Contrast is the only row whose range goes below zero.
const ClampedSetting kClampedSettings[] = {
    {"BloomExposure", &Scene::SetBloomExposure, &Scene::GetBloomExposure, 0.0f, 0.0f, 3.0f},
    {"BloomThreshold", &Scene::SetBloomThreshold, &Scene::GetBloomThreshold, 0.7f, 0.0f, 1.0f},
    {"BloomBlurPasses", &Scene::SetBloomBlurPasses, &Scene::GetBloomBlurPasses, 1.0f, 0.0f, 3.0f},
    {"BloomColoring", &Scene::SetBloomColoring, &Scene::GetBloomColoring, 0.5f, 0.0f, 1.0f},
    {"BloomMotionBlur", &Scene::SetBloomMotionBlur, &Scene::GetBloomMotionBlur, 0.25f, 0.0f, 1.0f},
    {"LevelsMaster", &Scene::SetLevelsMaster, &Scene::GetLevelsMaster, 0.0f, 0.0f, 1.0f},
    {"LevelsRed", &Scene::SetLevelsRed, &Scene::GetLevelsRed, 1.0f, 0.0f, 2.0f},
    {"LevelsGreen", &Scene::SetLevelsGreen, &Scene::GetLevelsGreen, 1.0f, 0.0f, 2.0f},
    {"LevelsBlue", &Scene::SetLevelsBlue, &Scene::GetLevelsBlue, 1.0f, 0.0f, 2.0f},
    {"SaturationMaster", &Scene::SetSaturationMaster, &Scene::GetSaturationMaster, 0.0f, 0.0f, 1.0f},
    {"SaturationRed", &Scene::SetSaturationRed, &Scene::GetSaturationRed, 0.0f, 0.0f, 1.0f},
    {"SaturationGreen", &Scene::SetSaturationGreen, &Scene::GetSaturationGreen, 0.0f, 0.0f, 1.0f},
    {"SaturationBlue", &Scene::SetSaturationBlue, &Scene::GetSaturationBlue, 0.0f, 0.0f, 1.0f},
    {"ColorGradingMaster", &Scene::SetColorGradingMaster, &Scene::GetColorGradingMaster, 0.0f, 0.0f, 1.0f},
    {"ColorGradingLUTCrossfadeTime", &Scene::SetColorGradingLUTCrossfadeTime, &Scene::GetColorGradingLUTCrossfadeTime,
     1.0f, 0.0f, 8.0f},
    {"ContrastMaster", &Scene::SetContrastMaster, &Scene::GetContrastMaster, 0.0f, -1.0f, 100.0f},
    {"GammaMaster", &Scene::SetGammaMaster, &Scene::GetGammaMaster, 1.0f, 0.0f, 100.0f},
    {"MonochromeMaster", &Scene::SetMonochromeMaster, &Scene::GetMonochromeMaster, 0.0f, 0.0f, 1.0f},
    {"MonochromeRed", &Scene::SetMonochromeRed, &Scene::GetMonochromeRed, 1.0f, 0.0f, 1.0f},
    {"MonochromeGreen", &Scene::SetMonochromeGreen, &Scene::GetMonochromeGreen, 1.0f, 0.0f, 1.0f},
    {"MonochromeBlue", &Scene::SetMonochromeBlue, &Scene::GetMonochromeBlue, 1.0f, 0.0f, 1.0f},
    {"SSAOMaster", &Scene::SetSSAOMaster, &Scene::GetSSAOMaster, 0.0f, 0.0f, 8.0f},
    {"SSAODistance", &Scene::SetSSAODistance, &Scene::GetSSAODistance, 0.75f, 0.0f, 100.0f},
    {"SSAODepthBias", &Scene::SetSSAODepthBias, &Scene::GetSSAODepthBias, 0.01f, 0.0f, 1.0f},
    {"SSAORed", &Scene::SetSSAORed, &Scene::GetSSAORed, 0.0f, 0.0f, 1.0f},
    {"SSAOGreen", &Scene::SetSSAOGreen, &Scene::GetSSAOGreen, 0.0f, 0.0f, 1.0f},
    {"SSAOBlue", &Scene::SetSSAOBlue, &Scene::GetSSAOBlue, 0.0f, 0.0f, 1.0f},
    {"SSAOFadeDistance", &Scene::SetSSAOFadeDistance, &Scene::GetSSAOFadeDistance, 900.0f, 0.0f, 9999.0f},
    {"SSAOClipDistance", &Scene::SetSSAOClipDistance, &Scene::GetSSAOClipDistance, 1000.0f, 0.0f, 9999.0f},
    {"DepthOutlineMaster", &Scene::SetDepthOutlineMaster, &Scene::GetDepthOutlineMaster, 0.0f, 0.0f, 1.0f},
    {"DepthOutlineRed", &Scene::SetDepthOutlineRed, &Scene::GetDepthOutlineRed, 0.0f, 0.0f, 1.0f},
    {"DepthOutlineGreen", &Scene::SetDepthOutlineGreen, &Scene::GetDepthOutlineGreen, 0.0f, 0.0f, 1.0f},
    {"DepthOutlineBlue", &Scene::SetDepthOutlineBlue, &Scene::GetDepthOutlineBlue, 0.0f, 0.0f, 1.0f},
    {"DepthOutlineThreshold", &Scene::SetDepthOutlineThreshold, &Scene::GetDepthOutlineThreshold, 0.1f, 0.0f, 1.0f},
    {"DepthOutlineThickness", &Scene::SetDepthOutlineThickness, &Scene::GetDepthOutlineThickness, 1.0f, 0.0f, 4.0f},
    {"DepthOutlineFadeDistance", &Scene::SetDepthOutlineFadeDistance, &Scene::GetDepthOutlineFadeDistance, 900.0f, 0.0f,
     9999.0f},
    {"DepthOutlineClipDistance", &Scene::SetDepthOutlineClipDistance, &Scene::GetDepthOutlineClipDistance, 1000.0f,
     0.0f, 9999.0f},
};

TEST_F(SceneSettingsTest, ClampTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (const ClampedSetting& setting : kClampedSettings) {
        SCOPED_TRACE(setting.szName);
        Scene& scene = *pScene;
        // The default has to be read before the cases run, since they overwrite it.
        EXPECT_FLOAT_EQ((scene.*setting.pGet)(), setting.fDefault);
        // A point a quarter of the way up the range lies strictly between the bounds and must come
        // back unchanged. For contrast, from -1 to 100, it is 24.25.
        const float inside = setting.fLow + (setting.fHigh - setting.fLow) * 0.25f;
        const struct {
            float fIn;
            float fOut;
        } cases[] = {
            {inside, inside},
            {setting.fLow, setting.fLow},
            {setting.fHigh, setting.fHigh},
            {setting.fLow - 0.001f, setting.fLow},
            {setting.fHigh + 1.0f, setting.fHigh},
            {-infinity, setting.fLow},
            {infinity, setting.fHigh},
            {nan, setting.fLow},
        };
        // NaN fails every ordered comparison, so a clamp written only as tests for below low and
        // above high would let it through. The setters must turn it into the low bound instead.
        // The infinities end at the bound on their own side.
        for (const auto& c : cases) {
            (scene.*setting.pSet)(c.fIn);
            EXPECT_EQ((scene.*setting.pGet)(), c.fOut) << "in " << c.fIn;
        }
    }
    // Named cases.
    pScene->SetContrastMaster(-5.0f);
    EXPECT_EQ(pScene->GetContrastMaster(), -1.0f);
    pScene->SetGammaMaster(150.0f);
    EXPECT_EQ(pScene->GetGammaMaster(), 100.0f);
    pScene->SetLevelsRed(3.0f);
    EXPECT_EQ(pScene->GetLevelsRed(), 2.0f);
}

TEST_F(SceneSettingsTest, AmbientOcclusionSamplesRoundToSupportedCounts) {
    EXPECT_EQ(pScene->GetSSAOSamples(), 16.0f);
    const struct {
        float fIn;
        float fOut;
    } cases[] = {{-3.0f, 8.0f},   {11.9f, 8.0f},   {12.0f, 16.0f},
                 {19.99f, 16.0f}, {20.0f, 24.0f},  {27.9f, 24.0f},
                 {28.0f, 32.0f},  {100.0f, 32.0f}, {std::numeric_limits<float>::quiet_NaN(), 32.0f}};
    // The supported counts are 8, 16, 24 and 32, and the steps lie halfway between them at 12, 20
    // and 28, where the halfway value goes up: 11.9 gives 8 but 12 gives 16. Values beyond either
    // end take the nearest count. NaN gives 32, not the lowest value as in the clamp table, which
    // fits a chain of less-than tests that it fails one after another.
    for (const auto& c : cases) {
        pScene->SetSSAOSamples(c.fIn);
        EXPECT_EQ(pScene->GetSSAOSamples(), c.fOut) << "in " << c.fIn;
    }
}

// Construction and Clear do not leave the same scene. Background, fog and shadow ambient colours
// start with one value and get another from Clear, so a cleared scene cannot stand in for a new
// one where these matter. The sky box colour ends up the same either way.
TEST_F(SceneSettingsTest, ClearDiffersFromConstructionInThreeColours) {
    EXPECT_EQ(pScene->oBackgroundColor, GFXColor(0x303030FFu));
    EXPECT_EQ(pScene->oFogColor, GFXColor(0x7F7F7FFFu));
    EXPECT_EQ(pScene->oShadowAmbientColor, GFXColor(0x7F7F7FFFu));
    EXPECT_EQ(pScene->oAmbientColor, GFXColor(0x808080FFu));
    EXPECT_EQ(pScene->GetSkyBoxColor(), GFXColor(0x7F7F7FFFu));
    EXPECT_EQ(pScene->iFogFlags, 1u);
    EXPECT_EQ(pScene->fPotentiallyOccludedObjectMaxSize, 9999.0f);
    // All bits set means that no frame has run yet; frame 7 below replaces it.
    EXPECT_EQ(pScene->GetLastFrame(), 0xFFFFFFFFu);

    // These values differ from the defaults, so the checks after Clear can tell a reset from a
    // value that was never touched. The 30 samples are stored as 32.
    pScene->SetGammaMaster(4.0f);
    pScene->SetSSAOSamples(30.0f);
    pScene->SetSkyBoxColor(GFXColor(0x11223344u));
    pScene->fDynamicsTimeFactor = 0.5f;
    pScene->fReservedVisibilityThreshold1 = 0.5f;
    pScene->SetBackgroundTextureUVOffset(Vector2(0.5f, 0.25f));
    pScene->SetBackgroundTextureUVScale(Vector2(2.0f, 3.0f));
    pScene->SetBackgroundTextureWrapU(0);
    pScene->SetBackgroundTextureFilteringMode(2);
    pScene->SetFlags(Scene::kFlagLoaded | Scene::kFlagPersistent);
    // Gives the scene a frame index that must outlive Clear.
    pScene->RunOneFrame(0.1f, 7);
    pScene->CreateObject(Object::kTypeDummy);

    pScene->Clear();
    // The background goes from 0x303030FF to 0x8C808CFF, while fog and shadow ambient move by one
    // step in each colour channel, from 0x7F to 0x80.
    EXPECT_EQ(pScene->oBackgroundColor, GFXColor(0x8C808CFFu));
    EXPECT_EQ(pScene->oFogColor, GFXColor(0x808080FFu));
    EXPECT_EQ(pScene->oShadowAmbientColor, GFXColor(0x808080FFu));
    EXPECT_EQ(pScene->GetSkyBoxColor(), GFXColor(0x7F7F7FFFu));
    EXPECT_EQ(pScene->GetGammaMaster(), 1.0f);
    EXPECT_EQ(pScene->GetSSAOSamples(), 16.0f);
    EXPECT_EQ(pScene->GetColorGradingLUTCrossfadeElapsed(), 0.0f);
    EXPECT_EQ(pScene->fDynamicsTimeFactor, 1.0f);
    EXPECT_EQ(pScene->fReservedVisibilityThreshold1, 0.025f);
    // The background texture mapping keeps its values; the frame index is not reset.
    EXPECT_EQ(pScene->GetBackgroundTextureUVOffset().x, 0.5f);
    EXPECT_EQ(pScene->GetBackgroundTextureUVScale().y, 3.0f);
    EXPECT_EQ(pScene->GetBackgroundTextureWrapU(), 0u);
    // Only the U direction was changed, so V still has its initial 1; the two are stored apart.
    EXPECT_EQ(pScene->GetBackgroundTextureWrapV(), 1u);
    EXPECT_EQ(pScene->GetBackgroundTextureFilteringMode(), 2u);
    EXPECT_EQ(pScene->GetLastFrame(), 7u);
    EXPECT_EQ(pScene->GetFlags(), 0u);
    EXPECT_EQ(pScene->GetObjectCount(), 0u);
    // Numbering starts again at 1 although the dummy had already taken an ID. An ID remembered
    // from before Clear may therefore name a different object later.
    EXPECT_EQ(pScene->GetNextObjectID(), 1u);
}

TEST_F(SceneSettingsTest, PauseAndResume) {
    pScene->SetPaused(true);
    // Pausing only asks for the backup; the pending flag stays set until a frame runs.
    EXPECT_EQ(pScene->GetFlags(), u32(Scene::kFlagPaused | Scene::kFlagBackupPending));
    // The first paused frame takes the backup; pausing again changes nothing.
    pScene->RunOneFrame(0.1f, 1);
    EXPECT_EQ(pScene->GetFlags(), u32(Scene::kFlagPaused));
    pScene->SetPaused(true);
    EXPECT_EQ(pScene->GetFlags(), u32(Scene::kFlagPaused));
    // Resuming without a running game clears both flags.
    pScene->SetFlags(pScene->GetFlags() | Scene::kFlagBackupPending | Scene::kFlagLoaded);
    pScene->SetPaused(false);
    // Loaded was set beforehand to show that resuming removes only the pause and backup flags and
    // leaves the others.
    EXPECT_EQ(pScene->GetFlags(), u32(Scene::kFlagLoaded));
    // Resuming a scene that is not paused must change nothing.
    pScene->SetPaused(false);
    EXPECT_EQ(pScene->GetFlags(), u32(Scene::kFlagLoaded));
}

TEST_F(SceneSettingsTest, CopyTakesObjectsCameraTagsAndSettings) {
    Object* camera = AddObjectAt(Object::kTypeCamera, Vector3(1.0f, 2.0f, 3.0f));
    Object* tagged = pScene->CreateObject(Object::kTypeGroup);
    // An ID with bit 31 set, the runtime bit, to see that such objects are copied too and how they
    // affect the next ID.
    Object* runtime = NewObject(Object::kTypeDummy, 0x80000005u);
    ASSERT_TRUE(pScene->AddObject(runtime));
    // The scene holds its own reference by now, so giving up the test's one does not destroy the
    // object.
    runtime->Release();
    ASSERT_TRUE(pScene->AddObjectTag("door", tagged->GetID()));
    pScene->SetActiveCamera(camera);
    pScene->SetGammaMaster(3.0f);
    pScene->SetSSAOSamples(24.0f);
    pScene->SetColorGradingLUTCrossfadeTime(4.0f);
    pScene->SetColorGradingLUTFilteringMode(0);
    pScene->oFogColor = GFXColor(0x10203040u);
    // Written straight to the field, so no setter trims it; the copy below shows what Copy makes
    // of it.
    pScene->iFogFlags = 0xFF;
    pScene->oBackgroundColor = GFXColor(0x01020304u);
    pScene->SetBackgroundTextureUVScale(Vector2(4.0f, 5.0f));
    pScene->fNormalMappingMinScreenSize = 0.5f;
    pScene->fDynamicShadowsMaxDistance = 50.0f;
    pScene->fPotentiallyOccludedObjectMaxSize = 10.0f;
    pScene->fDynamicsTimeFactor = 3.0f;
    pScene->CreateActivationZone("zone", Vector3(), Vector3(1.0f, 1.0f, 1.0f));
    pScene->AddPlayer(9);
    pScene->SetFlags(Scene::kFlagLoaded);

    Scene* copy = NewScene();
    ASSERT_NE(copy, nullptr);
    // An object already in the target shows that Copy replaces the contents: adding to them would
    // give four objects, not three.
    copy->CreateObject(Object::kTypeDummy);
    EXPECT_TRUE(copy->Copy(*pScene));
    ASSERT_EQ(copy->GetObjectCount(), 3u);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->GetObjectAt(i)->GetID(), pScene->GetObjectAt(i)->GetID());
        EXPECT_EQ(copy->GetObjectAt(i)->GetType(), pScene->GetObjectAt(i)->GetType());
        EXPECT_NE(copy->GetObjectAt(i), pScene->GetObjectAt(i));
        // The scene's object list holds one reference. Being the active camera or having a tag
        // adds one more, so the camera and the tagged group have 2 and the runtime object has 1. A
        // higher count would mean that Copy leaked a reference.
        EXPECT_EQ(copy->GetObjectAt(i)->GetReferenceCount(), copy->GetObjectAt(i) == copy->GetActiveCamera() ? 2u
                                                             : copy->GetObjectTag(copy->GetObjectAt(i))      ? 2u
                                                                                                             : 1u);
    }
    ASSERT_NE(copy->GetActiveCamera(), nullptr);
    EXPECT_EQ(copy->GetActiveCamera()->GetID(), camera->GetID());
    // The camera must belong to the copy. Pointing at the source's camera would tie the copy to
    // objects of another scene.
    EXPECT_EQ(copy->GetActiveCamera()->GetScene(), copy);
    ASSERT_NE(copy->GetTaggedObject("door"), nullptr);
    EXPECT_EQ(copy->GetTaggedObject("door")->GetID(), tagged->GetID());
    // One past the highest ID copied, 0x80000005, so a new object cannot collide with a copied
    // one.
    EXPECT_EQ(copy->GetNextObjectID(), 0x80000006u);

    EXPECT_EQ(copy->GetGammaMaster(), 3.0f);
    EXPECT_EQ(copy->GetSSAOSamples(), 24.0f);
    EXPECT_EQ(copy->GetColorGradingLUTCrossfadeTime(), 4.0f);
    EXPECT_EQ(copy->GetColorGradingLUTFilteringMode(), 0u);
    EXPECT_EQ(copy->oFogColor, GFXColor(0x10203040u));
    // Copy keeps only the low three bits: 0xFF in the source becomes 0x7.
    EXPECT_EQ(copy->iFogFlags, 0x7u);
    EXPECT_EQ(copy->oBackgroundColor, GFXColor(0x01020304u));
    EXPECT_EQ(copy->GetBackgroundTextureUVScale().x, 4.0f);
    EXPECT_EQ(copy->fNormalMappingMinScreenSize, 0.5f);
    EXPECT_EQ(copy->fDynamicShadowsMaxDistance, 50.0f);
    // Not copied: the occlusion size, the frame-time factors, zones, users and flags.
    EXPECT_EQ(copy->fPotentiallyOccludedObjectMaxSize, 9999.0f);
    EXPECT_EQ(copy->fDynamicsTimeFactor, 1.0f);
    EXPECT_EQ(copy->GetActivationZoneCount(), 0u);
    EXPECT_EQ(copy->GetPlayerCount(), 0u);
    EXPECT_EQ(copy->GetFlags(), 0u);
    // A scene copied onto itself keeps what it has.
    EXPECT_TRUE(copy->Copy(*copy));
    // Copy drops what the target held, so a scene copied onto itself would lose its objects before
    // they could be read if it were not treated as a special case.
    EXPECT_EQ(copy->GetObjectCount(), 3u);
    EXPECT_NE(copy->GetActiveCamera(), nullptr);
    copy->Release();
}

TEST_F(SceneSettingsTest, CopyMatchesOnlyRootObjectsAgainstTheCamera) {
    Object* group = pScene->CreateObject(Object::kTypeGroup);
    Object* camera = NewObject(Object::kTypeCamera);
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(camera, false, 0xFFFFFFFFu));
    // The group keeps the camera alive from here on.
    camera->Release();
    // A camera inside a group belongs to the scene without being one of its root objects, which is
    // the case this test needs.
    ASSERT_EQ(camera->GetScene(), pScene);
    pScene->SetActiveCamera(camera);

    Scene* copy = NewScene();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Copy(*pScene));
    // The active camera is looked for among the root objects only, so a nested one leaves the copy
    // with none. Code that copies a scene must be ready for a null camera.
    EXPECT_EQ(copy->GetActiveCamera(), nullptr);
    copy->Release();
}

TEST_F(SceneSettingsTest, IntegrityCheckReportsAndCorrectsIDs) {
    Object* first = pScene->CreateObject(Object::kTypeDummy);
    Object* second = pScene->CreateObject(Object::kTypeDummy);
    EXPECT_TRUE(pScene->CheckIntegrity(false));
    EXPECT_TRUE(Warnings().empty());
    // Setting the IDs by hand puts them out of step with the numbering the scene expects.
    first->SetID(40);
    second->SetID(41);
    EXPECT_FALSE(pScene->CheckIntegrity(false));
    // One warning for each bad object.
    EXPECT_EQ(Warnings().size(), 2u);
    EXPECT_TRUE(HasWarning("Found bad object SceneID, problem not corrected"));
    // Called with false, the check reports the problem but leaves the ID as it was.
    EXPECT_EQ(first->GetID(), 40u);
    EXPECT_TRUE(pScene->CheckIntegrity(true));
    EXPECT_TRUE(HasWarning("Found bad object SceneID, problem corrected"));
    // The repair numbers the objects from 1 in the order they were created, so 40 and 41 become 1
    // and 2. Anything that stored the old IDs would no longer find them.
    EXPECT_EQ(first->GetID(), 1u);
    EXPECT_EQ(second->GetID(), 2u);
    EXPECT_TRUE(pScene->CheckIntegrity(false));
}

TEST_F(SceneSettingsTest, DeactivateAllObjects) {
    Object* active = pScene->CreateObject(Object::kTypeDummy);
    Object* inactive = pScene->CreateObject(Object::kTypeDummy);
    // Replaces the whole state with this one flag, so the object is not active when the call below
    // reaches it.
    inactive->SetState(Object::kStateBoundingVolumesOutOfDate);
    pScene->DeactivateAllObjects();
    EXPECT_EQ(active->GetState() & Object::kStateActive, 0u);
    // The whole state is compared, not just the active bit, to show that deactivating leaves the
    // other flags alone.
    EXPECT_EQ(inactive->GetState(), u32(Object::kStateBoundingVolumesOutOfDate));
}

}  // namespace
