// The "scene" package on a scene of named objects: its rows and constants, the edge cases of the
// tag, zone, object list and backdrop rows, runtime objects made, destroyed at the frame's end and
// combined, and many runtime objects made and destroyed in one call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ScenePackageTest {

// Runs fragments of script against the "scene" package and compares both what the script gets back
// and what the engine's Scene then holds. Most tests place objects in pScene, pass function names
// and argument text to Call, or whole statements to Run, and check the resulting text; state that
// the script can't show is read straight from pScene, pGame or the AIScriptAPIScene helpers. The
// case tables run in order on one scene, so a row relies on what earlier rows stored. Destroyed
// runtime objects stay queued until DestroyQueuedRuntimeObjects is called, which the tests do by
// hand in place of a frame's end.
class AIScriptAPI_SceneTest : public SceneScriptFixture {
protected:
    // The base class must be set up first, because the current game is asked of the kernel right
    // afterwards. A fatal assertion here makes gtest skip the test body, so the tests can use
    // pGame without checking it for null.
    void SetUp() override {
        SceneScriptFixture::SetUp();
        pGame = Kernel::GetInstance()->GetCurrentGame();
        ASSERT_NE(pGame, nullptr);
    }
    // Borrowed from the kernel and not released here. gtest builds a new fixture object for each
    // test, so the pointer is fetched again every time and doesn't carry over from one test to the
    // next.
    Game* pGame = nullptr;
};

// Compares the package's function and constant tables with a copy written out by hand, then checks
// that the script API really offers this package. The strings are compared as published, so
// oddities in their spacing belong to the expected text and must not be tidied.
TEST_F(AIScriptAPI_SceneTest, RowsAndConstantsFollowThePublishedTable) {
    const std::vector<ShapeFunction> rows = {
        {"getName", "sName", "hScene", 0},
        {"getUserCount", "nCount", "hScene", 0},
        {"getUserAt", "hUser", "hScene, nIndex", 0},
        {"sendEventToAllUsers", "", "hScene, sAIModel, sEvent, ...", 0},
        {"sendEventToAllObjects", "", "hScene, sAIModel, sEvent, ...", 0},
        {"getTaggedObjectCount", "nCount", "hScene", 0},
        {"getTaggedObjectAt", "hObject", "hScene, nIndex", 0},
        {"getTaggedObjectTagAt", "sTag", "hScene, nIndex", 0},
        {"getTaggedObject", "hObject", "hScene, sTag", 0},
        {"getObjectTag", "sTag", "hScene, hObject", 0},
        {"setObjectTag", "bOK", "hScene, hObject, sTag", 0},
        {"setRuntimeObjectTag", "bOK", "hScene, hObject, sTag", 1, 10},
        {"createRuntimeObject", "hObject", "hScene, sModel", 0},
        {"destroyRuntimeObject", "", "hScene, hObject", 0},
        {"combineRuntimeObjectsGroup", "hObject", "hScene, hGroupObject", 0},
        {"setBackgroundColor", "", "hScene, nRed, nGreen, nBlue", 0},
        {"getBackgroundColor", "nRed, nGreen, nBlue", "hScene", 0},
        {"setBackgroundOpacity", "", "hScene, nOpacity", 0},
        {"getBackgroundOpacity", "nOpacity", "hScene", 0},
        {"setBackgroundTexture", "", "hScene, sTexture", 0},
        {"setBackgroundTextureUVOffset", "", "hScene, nOffsetU, nOffsetV", 0},
        {"setBackgroundTextureUVScale", "", "hScene, nScaleU, nScaleV", 0},
        {"setBackgroundTextureAddressingMode", "", "hScene, kAddressingModeU, kAddressingModeV", 0},
        {"setBackgroundTextureFilteringMode", "", "hScene, kFilteringMode", 0},
        {"setBackgroundPixelMap", "", "hScene, sPixelMap", 0},
        {"setSkyBoxColor", "", "hScene, nRed, nGreen, nBlue", 0},
        {"getSkyBoxColor", "nRed, nGreen, nBlue", "hScene", 0},
        {"setSkyBoxFaceMap", "", "hScene, kFace, sMapName", 0},
        {"setAmbientColor", "", "hScene, nRed, nGreen, nBlue", 0},
        {"getAmbientColor", "nRed, nGreen, nBlue", "hScene", 0},
        {"setShadowAmbientColor", "", "hScene, nRed, nGreen, nBlue", 0},
        {"getShadowAmbientColor", "nRed, nGreen, nBlue", "hScene", 0},
        {"setFogDensity", "", "hScene, nDensity", 0},
        {"getFogDensity", "nDensity", "hScene", 0},
        {"setFogColor", "", "hScene, nRed, nGreen, nBlue", 0},
        {"getFogColor", "nRed, nGreen, nBlue", "hScene", 0},
        {"setDistanceFogStart", "", "hScene, nStart", 0},
        {"getDistanceFogStart", "nStart", "hScene", 0},
        {"setHeightFogLevel", "", "hScene, nLevel", 0},
        {"getHeightFogLevel", "nLevel", "hScene", 0},
        {"setHeightFogDensityFactor", "", "hScene, nFactor", 0},
        {"getHeightFogDensityFactor", "nFactor", "hScene", 0},
        {"createOcean", "bOK", "hScene, nGridSize, nUnitSize, nWavesTiling", 0},
        {"destroyOcean", "", "hScene", 0},
        {"setOceanWavesAmplitude", "", "hScene, nAmplitude", 0},
        {"getOceanWavesAmplitude", "nAmplitude", "hScene", 0},
        {"setOceanWavesMeanHeight", "", "hScene, nHeight", 0},
        {"getOceanWavesMeanHeight", "nHeight", "hScene", 0},
        {"setOceanWavesFrequency", "", "hScene, nFrequency", 0},
        {"getOceanWavesFrequency", "nFrequency", "hScene", 0},
        {"setOceanUnderwaterFogDensity", "", "hScene, nDensity", 0},
        {"getOceanUnderwaterFogDensity", "nDensity", "hScene", 0},
        {"setOceanUnderwaterFogColor", "", "hScene, nRed, nGreen, nBlue", 0},
        {"getOceanUnderwaterFogColor", "nRed, nGreen, nBlue", "hScene", 0},
        {"setOceanSurfaceColor", "", "hScene, nRed, nGreen, nBlue", 0},
        {"getOceanSurfaceColor", "nRed, nGreen, nBlue", "hScene", 0},
        {"setOceanSurfaceColorFactor", "", "hScene, nFactor", 0},
        {"getOceanSurfaceColorFactor", "nFactor", "hScene", 0},
        {"setOceanSurfaceColorMaxDistance", "", "hScene, nDistance", 0},
        {"getOceanSurfaceColorMaxDistance", "nDistance", "hScene", 0},
        {"getOceanHeight", "nHeight", "hScene, nX, nZ", 0},
        {"getOceanNormal", "nX, nY, nZ", "hScene, nX, nZ", 0},
        {"setOceanFoamMap", "", "hScene, sMapName", 0},
        {"setOceanFoamMapTiling", "", "hScene, nValue", 0},
        {"getOceanFoamMapTiling", "nValue", "hScene", 0},
        {"setOceanNormalMapTiling", "", "hScene, nValue", 0},
        {"getOceanNormalMapTiling", "nValue", "hScene", 0},
        {"setOceanReflectionNoiseScale", "", "hScene, nScale", 0},
        {"getOceanReflectionNoiseScale", "nScale", "hScene", 0},
        {"setOceanRefractionNoiseScale", "", "hScene, nScale", 0},
        {"getOceanRefractionNoiseScale", "nScale", "hScene", 0},
        {"setOceanFresnelPower", "", "hScene, nPower", 0},
        {"getOceanFresnelPower", "nPower", "hScene", 0},
        {"setOceanFresnelBias", "", "hScene, nBias", 0},
        {"getOceanFresnelBias", "nBias", "hScene", 0},
        {"setOceanReflectorBias", "", "hScene, nBias", 0},
        {"getOceanReflectorBias", "nBias", "hScene", 0},
        {"setOceanDepthAttenuationFactor", "", "hScene, nFactor", 0},
        {"getOceanDepthAttenuationFactor", "nFactor", "hScene", 0},
        {"setOceanReflectedObjectsMaxSurfaceDistance", "", "hScene, nDistance", 0},
        {"getOceanReflectedObjectsMaxSurfaceDistance", "nDistance", "hScene", 0},
        {"setOceanFoamMapScrollingSpeed", "", "hScene, nX, nZ", 0},
        {"getOceanFoamMapScrollingSpeed", "nX, nZ", "hScene", 0},
        {"setOceanNormalMapScrollingSpeed", "", "hScene, nX, nZ", 0},
        {"getOceanNormalMapScrollingSpeed", "nX, nZ", "hScene", 0},
        {"setOceanUseFramebufferAsRefractionMap", "", "hScene, bUse", 0},
        {"getOceanUseFramebufferAsRefractionMap", "bUse", "hScene", 0},
        {"setColorLevels", "", "hScene, nRed, nGreen, nBlue, nFactor", 0},
        {"getColorLevels", "nRed, nGreen, nBlue, nFactor", "hScene", 0},
        {"setColorSaturation", "", "hScene, nRed, nGreen, nBlue, nFactor", 0},
        {"getColorSaturation", "nRed, nGreen, nBlue, nFactor", "hScene", 0},
        {"setColorContrast", "", "hScene, nContrast", 0},
        {"getColorContrast", "nContrast", "hScene", 0},
        {"setMonochromeFilter", "", "hScene, nRed, nGreen, nBlue, nFactor", 0},
        {"getMonochromeFilter", "nRed, nGreen, nBlue, nFactor", "hScene", 0},
        {"setGammaCorrection", "", "hScene, nGamma", 0},
        {"getGammaCorrection", "nGamma", "hScene", 0},
        {"setBloomIntensity", "", "hScene, nIntensity", 0},
        {"getBloomIntensity", "nIntensity", "hScene", 0},
        {"setBloomThreshold", "", "hScene, nThreshold", 0},
        {"getBloomThreshold", "nThreshold", "hScene", 0},
        {"setBloomColoring", "", "hScene, nColoring", 0},
        {"getBloomColoring", "nColoring", "hScene", 0},
        {"setBloomMotionBlurFactor", "", "hScene, nFactor", 0},
        {"getBloomMotionBlurFactor", "nFactor", "hScene", 0},
        {"setAmbientOcclusionIntensity", "", "hScene, nIntensity", 0},
        {"getAmbientOcclusionIntensity", "nIntensity", "hScene", 0},
        {"setAmbientOcclusionDistance", "", "hScene, nDistance", 0},
        {"getAmbientOcclusionDistance", "nDistance", "hScene", 0},
        {"setAmbientOcclusionSampleCount", "", "hScene, nSampleCount", 0},
        {"getAmbientOcclusionSampleCount", "nSampleCount", "hScene", 0},
        {"setAmbientOcclusionDepthBias", "", "hScene, nDepthBias", 0},
        {"getAmbientOcclusionDepthBias", "nDepthBias", "hScene", 0},
        {"setAmbientOcclusionColor", "", "hScene, nRed, nGreen, nBlue", 0},
        {"getAmbientOcclusionColor", "nRed, nGreen, nBlue", "hScene", 0},
        {"setColorGradingIntensity", "", "hScene, nIntensity", 0},
        {"getColorGradingIntensity", "nIntensity", "hScene", 0},
        {"setColorGradingFilteringMode", "", "hScene, kFilteringMode", 0},
        {"getColorGradingFilteringMode", "kFilteringMode", "hScene", 0},
        {"setColorGradingTexture", "", "hScene, sTexture", 0},
        {"setColorGradingFadeTime", "", "hScene, nFadeTime", 0},
        {"getColorGradingFadeTime", "nFadeTime", "hScene", 0},
        {"getObjectCount", "nCount", "hScene", 0},
        {"getObjectAt", "hObject", "hScene, nIndex", 0},
        {"getFirstHitCollider", "hHitColliderObject, nHitColliderDist, nHitColliderSurfaceID",
         "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength", 0},
        {"getFirstHitColliderEx", "hHitColliderObject, nHitColliderDist, nHitColliderSurfaceID, x, y, z, i, j, k",
         "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength", 0},
        {"getFirstHitColliderWithID", "hHitColliderObject, nHitColliderDist",
         "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength, nSurfaceID", 0},
        {"getFirstHitColliderWithIDEx", "hHitColliderObject, nHitColliderDist, x, y, z, i, j, k",
         "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength, nSurfaceID", 0},
        {"getFirstHitSensor", "hHitSensorObject, nHitSensorDist, nHitSensorID",
         "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength", 0},
        {"getFirstHitSensorWithID", "hHitSensorObject, nHitSensorDist",
         "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength, nSensorID", 0},
        {"getFirstHitSensorWithIDInRange", "hHitSensorObject, nHitSensorDist, nHitSensorID",
         "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength, nMinSensorID, nMaxSensorID", 0},
        {"getFirstHitTerrainChunk", "nHitChunk, nHitChunkDist, nHitChunkSurfaceID",
         "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength", 0},
        {"getTerrainHeight", "nHeight", "hScene, x, z", 0},
        {"getTerrainNormal", "i, j, k", "hScene, x, z", 0},
        {"getTerrainStatus", "nStatus", "hScene", 0},
        {"setTerrainTextureFilteringMode", "", "hScene, kFilteringMode", 0},
        {"setTerrainLODSwitchThreshold", "", "hScene, nThreshold", 0},
        {"setTerrainVegetationLayerMaxVisibleInstances", "", "hScene, nLayer, nCount", 0},
        {"setTerrainVegetationLayerVisible", "", "hScene, nLayer, bVisible", 0},
        {"setTerrainVegetationLayerTextureFilteringMode", "", "hScene, nLayer, kFilteringMode", 0},
        {"getTerrainVegetationLayerCount", "nCount", "hScene", 0},
        {"setDynamicsTimeStep", "", "hScene, nTimeStep", 0},
        {"getDynamicsTimeStep", "nTimeStep", "hScene", 0},
        {"setDynamicsIterationsPerStep", "", "hScene, nIterations", 0},
        {"getDynamicsIterationsPerStep", "nIterations", "hScene", 0},
        {"setDynamicsGravity", "", "hScene, x, y, z", 0},
        {"getDynamicsGravity", "x, y, z", "hScene", 0},
        {"setDynamicsFrameTimeFactor", "", "hScene, nFactor", 0},
        {"getDynamicsFrameTimeFactor", "nFactor", "hScene", 0},
        {"setAnimationsFrameTimeFactor", "", "hScene, nFactor", 0},
        {"getAnimationsFrameTimeFactor", "nFactor", "hScene", 0},
        {"setParticlesFrameTimeFactor", "", "hScene, nFactor", 0},
        {"getParticlesFrameTimeFactor", "nFactor", "hScene", 0},
        {"setTrailsFrameTimeFactor", "", "hScene, nFactor", 0},
        {"getTrailsFrameTimeFactor", "nFactor", "hScene", 0},
        {"setPaused", "", "hScene, bPaused", 0},
        {"isPaused", "bPaused", "hScene", 0},
        {"setPerPixelLightingMinScreenSize", "", "hScene, nSize", 0},
        {"getPerPixelLightingMinScreenSize", "nSize", "hScene", 0},
        {"setNormalMappingMinScreenSize", "", "hScene, nSize", 0},
        {"getNormalMappingMinScreenSize", "nSize", "hScene", 0},
        {"setNormalMappingFadeScreenSize", "", "hScene, nSize", 0},
        {"getNormalMappingFadeScreenSize", "nSize", "hScene", 0},
        {"setSpecularLightingMinScreenSize", "", "hScene, nSize", 0},
        {"getSpecularLightingMinScreenSize", "nSize", "hScene", 0},
        {"setSpecularLightingFadeScreenSize", "", "hScene, nSize", 0},
        {"getSpecularLightingFadeScreenSize", "nSize", "hScene", 0},
        {"setDynamicShadowsFadeDistance", "", "hScene, nDistance", 0},
        {"getDynamicShadowsFadeDistance", "nDistance", "hScene", 0},
        {"setDynamicShadowsMaxDistance", "", "hScene, nDistance", 0},
        {"getDynamicShadowsMaxDistance", "nDistance", "hScene", 0},
        {"setPotentiallyOccludedObjectMaxSize", "", "hScene, nSize", 0},
        // The published arguments end with a comma and a blank.
        {"getPotentiallyOccludedObjectMaxSize", "nSize", "hScene, ", 0},
        {"setSoundReverbPreset", "bOK", "hScene, kReverbPreset", 0},
        {"setSoundReverbLevel", "", "hScene, nLevel", 0},
        {"createActivationZone", "bOK", "hScene, sName, nMinX, nMinY, nMinZ, nMaxX, nMaxY, nMaxZ", 0},
        {"setActivationZoneExtents", "", "hScene, sName, nMinX, nMinY, nMinZ, nMaxX, nMaxY, nMaxZ", 0},
        {"enableActivationZone", "", "hScene, sName, bEnable", 0},
        {"isActivationZoneEnabled", "bEnabled", "hScene, sName", 0},
        {"destroyActivationZone", "", "hScene, sName", 0},
        {"destroyAllActivationZones", "", "hScene", 0},
        {"getActivationZoneCount", "nCount", "hScene", 0},
        {"getActivationZoneNameAt", "sName", "hScene, nIndex", 0},
        {"sectorize", "", "hScene", 0},
        {"launchRay", "bHit, x, y, z, i, j, k, d", "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength", 1},
    };
    // Guards the hand-written list itself: a row lost or doubled while editing stops the test
    // here, before the package is compared with a wrong list. Adding a function to the list means
    // raising this number as well.
    ASSERT_EQ(rows.size(), 185u);
    // These numbers are what scripts pass when they use the names, so changing one changes what
    // existing scripts mean. The sky box faces run from 0 to 5, which is why a later test uses 6
    // as the first face that doesn't exist.
    const std::vector<ShapeConstant> constants = {
        {"kAddressingModeClamp", 1, 0},   {"kAddressingModeRepeat", 0, 0}, {"kFilteringModeNearest", 0, 0},
        {"kFilteringModeBilinear", 1, 0}, {"kFilteringModeTrilinear", 2, 0}, {"kSkyBoxFaceFront", 0, 0},
        {"kSkyBoxFaceRight", 1, 0},       {"kSkyBoxFaceBack", 2, 0},       {"kSkyBoxFaceLeft", 3, 0},
        {"kSkyBoxFaceTop", 4, 0},         {"kSkyBoxFaceBottom", 5, 0}};
    ASSERT_EQ(constants.size(), 11u);
    // The check is given the package's shared instance directly, so it can't tell whether scripts
    // can reach the package. The search through the API's packages below covers that.
    ExpectPackageShape(AIScriptAPI_Scene::oInstance, "scene", rows, constants);
    bool registered = false;
    AIScriptAPI api;
    for (u32 i = 0; i < api.GetPackageCount(); ++i) {
        // Compares addresses, not names, so another package that merely calls itself "scene"
        // wouldn't count as this one.
        const bool here = api.GetPackageAt(i) == &AIScriptAPI_Scene::oInstance;
        registered |= here;
    }
    EXPECT_TRUE(registered);
}

// Covers the order in which tags are listed, the refusal of a tag that another object holds, and
// the ways a tag is cleared. Tags are ordered by length first and alphabetically within one
// length, not by the order in which they were set.
TEST_F(AIScriptAPI_SceneTest, TagsListShortFirstAndRefuseATagInUse) {
    Add("a");
    Add("b");
    Add("c");
    // The tags are set in the order bb, z, ab so that neither insertion order nor plain
    // alphabetical order gives the expected list. Plain alphabetical order would be ab, bb, z;
    // with short tags first it is z, ab, bb.
    EXPECT_EQ(Call("setObjectTag", "theScene ( ), obj ( 'a' ), 'bb'"), "1: boolean=true");
    EXPECT_EQ(Call("setObjectTag", "theScene ( ), obj ( 'b' ), 'z'"), "1: boolean=true");
    EXPECT_EQ(Call("setObjectTag", "theScene ( ), obj ( 'c' ), 'ab'"), "1: boolean=true");

    // RunScript is used here instead of Call because the logged lines matter too: the refusal must
    // give false and exactly one warning. Object c keeps its earlier tag, which the table below
    // confirms by still finding ab at index 1 and a count of 3.
    const TwinOutcome taken = RunScript("scene.setObjectTag", "theScene ( ), obj ( 'c' ), 'bb'");
    EXPECT_EQ(taken.sResults, "1: boolean=false");
    EXPECT_EQ(taken.aLines, std::vector<std::string>{"W:1:Tag 'bb' already in use"});

    // The order of the rows matters. The reads come first, while three tags exist; index 3 is one
    // past the end and gives an empty string for the tag but nil for the object. Setting bb again
    // on its own holder succeeds, since only a different holder makes a tag taken. An empty tag
    // removes the tag from b, and nil is accepted on an object that has none left. A nil scene or
    // object gives false.
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    } cases[] = {
        {"getTaggedObjectCount", "theScene ( )", "1: number=3"},
        {"getTaggedObjectTagAt", "theScene ( ), 0", "1: string=z"},
        {"getTaggedObjectTagAt", "theScene ( ), 1", "1: string=ab"},
        {"getTaggedObjectTagAt", "theScene ( ), 2", "1: string=bb"},
        {"getTaggedObjectTagAt", "theScene ( ), 3", "1: string="},
        {"getTaggedObjectAt", "theScene ( ), 3", "1: nil=nil"},
        {"getTaggedObject", "theScene ( ), 'nope'", "1: nil=nil"},
        {"getObjectTag", "theScene ( ), obj ( 'a' )", "1: string=bb"},
        {"setObjectTag", "theScene ( ), obj ( 'a' ), 'bb'", "1: boolean=true"},
        {"setObjectTag", "theScene ( ), obj ( 'b' ), ''", "1: boolean=true"},
        {"setObjectTag", "theScene ( ), obj ( 'b' ), nil", "1: boolean=true"},
        {"getObjectTag", "theScene ( ), obj ( 'b' )", "1: string="},
        {"setObjectTag", "nil, obj ( 'a' ), 'q'", "1: boolean=false"},
        {"setObjectTag", "theScene ( ), nil, 'q'", "1: boolean=false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.szFunction, c.szArguments), c.szResults) << c.szFunction << " " << c.szArguments;
    // With z gone the list has moved up, so index 0 now holds ab, which belongs to c. The first
    // half prints false because an object is found there, the second prints true because looking
    // up ab gives c, and together they read "falsetrue".
    EXPECT_EQ(Run("trace = tostring ( scene.getTaggedObjectAt ( theScene ( ), 0 ) == nil ) .. tostring ( "
                  "object.isEqualTo ( scene.getTaggedObject ( theScene ( ), 'ab' ), obj ( 'c' ) ) )"),
              "falsetrue");
}

// Object identifiers are only unique within a scene, so a tag lookup that trusted the identifier
// alone would confuse two objects. This test builds such a clash and calls the helpers with object
// pointers, which lets it hand a scene an object that belongs elsewhere.
TEST_F(AIScriptAPI_SceneTest, AnObjectOfAnotherSceneTakesNoTagAndShowsNone) {
    Scene* other = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(other, nullptr);
    Object* stranger = other->CreateObject(0);
    ASSERT_NE(stranger, nullptr);
    // The stranger does carry a tag in its own scene. The empty answer expected below therefore
    // means that pScene doesn't report it, not that there was nothing to report.
    ASSERT_TRUE(other->AddObjectTag(String("mine"), stranger->GetID()));
    // This scene holds an object of the same identifier as the stranger's.
    ASSERT_EQ(Add("a")->GetID(), stranger->GetID());
    // Without a check that the object belongs to the scene, this call would put the tag on "a",
    // which shares the stranger's identifier. The tag count of 0 below shows that no local object
    // received it by mistake.
    EXPECT_FALSE(AIScriptAPIScene::SetObjectTag(pScene, stranger, StringView("t", 1)));
    EXPECT_TRUE(AIScriptAPIScene::GetObjectTag(pScene, stranger).IsEmpty());
    EXPECT_EQ(pScene->GetObjectTagCount(), 0u);
    // Gives back the reference to the scene made by this test, once neither it nor the stranger is
    // needed any more.
    other->Release();
}

// Follows two zones through creation, listing, switching and removal. Names are listed like tags,
// shorter first, so "up" comes before "north" although it was made later.
TEST_F(AIScriptAPI_SceneTest, ZonesAreMadeOnceAndListedByName) {
    // Creating "north" again is refused while the name is in use. Index 2 is past the end and
    // gives nil, unlike the empty string that the tag list returns there. A new zone starts
    // enabled, and an unknown zone reads as disabled. The result "0:" means that the function
    // returned no values at all, which differs from returning one nil.
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    } cases[] = {
        {"createActivationZone", "theScene ( ), 'north', 1, 2, 3, 4, 5, 6", "1: boolean=true"},
        {"createActivationZone", "theScene ( ), 'north', 9, 9, 9, 9, 9, 9", "1: boolean=false"},
        {"createActivationZone", "theScene ( ), 'up', 0, 0, 0, 1, 1, 1", "1: boolean=true"},
        {"getActivationZoneCount", "theScene ( )", "1: number=2"},
        {"getActivationZoneNameAt", "theScene ( ), 0", "1: string=up"},
        {"getActivationZoneNameAt", "theScene ( ), 1", "1: string=north"},
        {"getActivationZoneNameAt", "theScene ( ), 2", "1: nil=nil"},
        {"getActivationZoneNameAt", "nil, 0", "1: nil=nil"},
        {"isActivationZoneEnabled", "theScene ( ), 'north'", "1: boolean=true"},
        {"enableActivationZone", "theScene ( ), 'north', false", "0:"},
        {"isActivationZoneEnabled", "theScene ( ), 'north'", "1: boolean=false"},
        {"isActivationZoneEnabled", "theScene ( ), 'nowhere'", "1: boolean=false"},
        {"setActivationZoneExtents", "theScene ( ), 'up', -1, -2, -3, 7, 8, 9", "0:"},
        {"destroyActivationZone", "theScene ( ), 'north'", "0:"},
        {"getActivationZoneCount", "theScene ( )", "1: number=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.szFunction, c.szArguments), c.szResults) << c.szFunction << " " << c.szArguments;
        // The stored box has to be looked at in the middle of the loop, because a later row
        // destroys "north". Right after the refused second creation the zone must still have the
        // corners of the first one: minimum x is 1 and maximum z is 6, where an overwrite would
        // have left 9 in both.
        if (std::string(c.szArguments) == "theScene ( ), 'north', 9, 9, 9, 9, 9, 9") {
            const Scene::ActivationZone* north = pScene->GetActivationZone(String("north"));
            ASSERT_NE(north, nullptr);
            EXPECT_EQ(north->vMin.x, 1.0f);
            EXPECT_EQ(north->vMax.z, 6.0f);
        }
    }
    // Looked up after the loop, when "up" is the only zone left, and read before all zones are
    // destroyed. Its corners come from setActivationZoneExtents, so the box of 0 to 1 given at
    // creation has been replaced, negative values included.
    const Scene::ActivationZone* up = pScene->GetActivationZone(String("up"));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->vMin.y, -2.0f);
    EXPECT_EQ(up->vMax.z, 9.0f);
    Call("destroyAllActivationZones", "theScene ( )");
    EXPECT_EQ(pScene->GetActivationZoneCount(), 0u);
}

// Separates two kinds of setter. Colours and opacity are clamped to the range 0 to 1 and stored as
// bytes, while densities, offsets and scales are stored as plain numbers without a limit.
TEST_F(AIScriptAPI_SceneTest, BackdropStoresBytesAndNumbersAsTheRulesSay) {
    Held<Resource>(Resource::kTypeTexture, "Sky");
    // Colour and opacity share one GFXColor, with opacity in the fourth byte, and each setter must
    // leave the other's part alone. An opacity of 0.5 gives 127.5, cut down to 127, and it
    // survives the two colour changes that follow. In the second row 1.5 is clamped to 255 and -1
    // to 0. In the last row an opacity of 2 becomes 255 while the colour stays.
    const struct {
        const char* szStatements;
        GFXColor oBackground;
    } colours[] = {
        {"scene.setBackgroundOpacity ( theScene ( ), 0.5 ) scene.setBackgroundColor ( theScene ( ), 1, 0, 0 )",
         GFXColor(255, 0, 0, 127)},
        {"scene.setBackgroundColor ( theScene ( ), 1.5, -1, 0.5 )", GFXColor(255, 0, 127, 127)},
        {"scene.setBackgroundOpacity ( theScene ( ), 2 )", GFXColor(255, 0, 127, 255)},
    };
    for (const auto& c : colours) {
        // These statements never assign trace, so Run is expected to give back an empty string.
        EXPECT_EQ(Run(c.szStatements), "") << c.szStatements;
        EXPECT_EQ(pScene->oBackgroundColor, c.oBackground) << c.szStatements;
    }

    // Packs the remaining setters into one script with values chosen to lie outside the usual
    // range, so that the reads below show which ones are clamped, which ones wrap and which ones
    // are kept as given.
    EXPECT_EQ(Run("scene.setBackgroundTextureAddressingMode ( theScene ( ), 300, 0 ) "
                  "scene.setBackgroundTextureFilteringMode ( theScene ( ), 258 ) "
                  "scene.setFogDensity ( theScene ( ), -1 ) scene.setHeightFogDensityFactor ( theScene ( ), 1e9 ) "
                  "scene.setSkyBoxColor ( theScene ( ), 0, 1, 0.5 ) scene.setFogColor ( theScene ( ), 2, 2, 2 ) "
                  "scene.setAmbientColor ( theScene ( ), 0.2, 0.4, 0.6 ) "
                  "scene.setShadowAmbientColor ( theScene ( ), 0, 0, 0 ) "
                  "scene.setBackgroundTextureUVOffset ( theScene ( ), 0.25, -3 ) "
                  "scene.setBackgroundTextureUVScale ( theScene ( ), 4, 5 )"),
              "");
    // Modes are cut to their low byte instead of being clamped or refused: 300 - 256 = 44 is
    // stored although no addressing constant has that value, and for the filtering mode 258 - 256
    // = 2, the same as kFilteringModeTrilinear.
    EXPECT_EQ(pScene->GetBackgroundTextureWrapU(), 44);
    EXPECT_EQ(pScene->GetBackgroundTextureWrapV(), 0);
    EXPECT_EQ(pScene->GetBackgroundTextureFilteringMode(), 2);
    EXPECT_EQ(pScene->GetSkyBoxColor(), GFXColor(0, 255, 127, 255));
    // The fog colour was set to 2 in all three parts, and clamping turns that into full white. The
    // ambient colour needs no clamping: 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153. The
    // fourth byte is 255 for these colours, as the script passes no opacity.
    EXPECT_EQ(pScene->oFogColor, GFXColor(255, 255, 255, 255));
    EXPECT_EQ(pScene->oAmbientColor, GFXColor(51, 102, 153, 255));
    EXPECT_EQ(pScene->oShadowAmbientColor, GFXColor(0, 0, 0, 255));
    EXPECT_EQ(pScene->GetBackgroundTextureUVOffset().y, -3.0f);
    EXPECT_EQ(pScene->GetBackgroundTextureUVScale().x, 4.0f);

    // The first reads show that a negative density and a very large factor come back unchanged.
    // The others pass something that isn't a scene and must get fixed fallbacks instead of an
    // error. The fallback is 0 for colours and fog density but 1 for the background opacity.
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    } reads[] = {
        {"getFogDensity", "theScene ( )", "1: number=-1"},
        {"getHeightFogDensityFactor", "theScene ( )", "1: number=1000000000"},
        {"getShadowAmbientColor", "theScene ( )", "3: number=0 number=0 number=0"},
        {"getBackgroundOpacity", "nil", "1: number=1"},
        {"getBackgroundColor", "nil", "3: number=0 number=0 number=0"},
        {"getSkyBoxColor", "handle ( 99 )", "3: number=0 number=0 number=0"},
        {"getFogDensity", "obj ( 'none' )", "1: number=0"},
    };
    for (const auto& c : reads) EXPECT_EQ(Call(c.szFunction, c.szArguments), c.szResults) << c.szFunction;
}

// Uses a scene of its own, because the shared one may already have been altered by the fixture.
// The values are read without setting anything first.
TEST_F(AIScriptAPI_SceneTest, ANewSceneReadsItsDefaults) {
    Scene* fresh = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(fresh, nullptr);
    // Written as the same division that is applied to the colour byte below, so an exact
    // comparison of floats holds. The literal 0.5 would not match, since 127 / 255 is about 0.498.
    const float grey = 127 / 255.0f;
    EXPECT_EQ(fresh->GetSkyBoxColor(), GFXColor(127, 127, 127, 255));
    EXPECT_EQ(AIScriptAPIScene::GetSkyBoxColor(fresh).GetRed() / 255.0f, grey);
    EXPECT_EQ(AIScriptAPIScene::GetBackgroundOpacity(fresh), 1.0f);
    EXPECT_EQ(AIScriptAPIScene::GetHeightFogDensityFactor(fresh), 1.0f);
    fresh->Release();
}

// The name of a texture the scene holds, "" for none.
std::string NameOf(const Resource* texture) { return texture ? texture->GetName().GetText() : ""; }

// Checks how the face number from a script is mapped to the engine's own face names, and what
// empty and unknown texture names do. The two orders differ: script face 0, the front, is the
// engine's negative Z, and script face 4, the top, is positive Y.
TEST_F(AIScriptAPI_SceneTest, SkyBoxFacesAreChosenByTheLowByte) {
    ASSERT_NE(Held<GFXTexture>(Resource::kTypeTexture, "Sky"), nullptr);
    // The rows build on each other. Face 256 has a low byte of 0 and so sets the front. Face 6 is
    // tried with an empty name, and the top must still hold Sky afterwards. The right face can
    // only be shown to be emptied by nil because the row for kSkyBoxFaceRight filled it first.
    const struct {
        const char* szStatements;
        Scene::SkyBoxFace eFace;
        const char* szTexture;
    } cases[] = {
        {"scene.setSkyBoxFaceMap ( theScene ( ), 256, 'Sky' )", Scene::kSkyBoxNegativeZ, "Sky"},
        {"scene.setSkyBoxFaceMap ( theScene ( ), scene.kSkyBoxFaceTop, 'Sky' )", Scene::kSkyBoxPositiveY, "Sky"},
        {"scene.setSkyBoxFaceMap ( theScene ( ), scene.kSkyBoxFaceRight, 'Sky' )", Scene::kSkyBoxPositiveX, "Sky"},
        // A face outside the six sets nothing; an empty name empties the face.
        {"scene.setSkyBoxFaceMap ( theScene ( ), 6, '' )", Scene::kSkyBoxPositiveY, "Sky"},
        {"scene.setSkyBoxFaceMap ( theScene ( ), scene.kSkyBoxFaceRight, nil )", Scene::kSkyBoxPositiveX, ""},
        // A texture without a file is an empty texture of that name, as everywhere else.
        {"scene.setSkyBoxFaceMap ( theScene ( ), scene.kSkyBoxFaceTop, 'NoSuchSky' )", Scene::kSkyBoxPositiveY,
         "NoSuchSky"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.szStatements), "") << c.szStatements;
        EXPECT_EQ(NameOf(pScene->GetSkyBoxTexture(c.eFace)), c.szTexture) << c.szStatements;
    }
    // The front was set by the first row only, so finding Sky still there shows that the later
    // rows, above all the one with the invalid face, didn't reach it.
    EXPECT_EQ(NameOf(pScene->GetSkyBoxTexture(Scene::kSkyBoxNegativeZ)), "Sky");

    // The texture is set before the empty name is passed, so that the null pointer expected below
    // comes from the clearing and not from a background that was never there.
    Run("scene.setBackgroundTexture ( theScene ( ), 'Sky' )");
    EXPECT_EQ(NameOf(pScene->GetBackgroundTexture()), "Sky");
    Run("scene.setBackgroundTexture ( theScene ( ), '' )");
    EXPECT_EQ(pScene->GetBackgroundTexture(), nullptr);
    // The front and the top still hold textures at this point. Clearing all faces makes the scene
    // let go of them before the test ends.
    for (u32 face = 0; face < Scene::kSkyBoxFaceCount; ++face)
        pScene->SetSkyBoxTexture(static_cast<Scene::SkyBoxFace>(face), nullptr);
}

// Follows runtime objects from creation to removal beside an object that isn't one. Destroying
// takes effect in two steps: the tag is dropped at once, but the object stays in the scene and
// usable until the queue is emptied.
TEST_F(AIScriptAPI_SceneTest, RuntimeObjectsAreListedLastAndGoAtTheFramesEnd) {
    Add("loaded");
    // The script finds this model by its name, so the name has to be set before Run. The test
    // keeps its own reference until the end, after the object made from the model has been
    // destroyed.
    ObjectModel* crate = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeShape);
    ASSERT_NE(crate, nullptr);
    crate->SetName(String("Crate"));

    // An empty model name gives a plain object, Crate gives a shape, and an unknown name gives nil
    // and adds nothing, so the count is 3. The loaded object is at index 0 and c at index 2, with
    // nil past the end. After both destroy calls c still answers as a shape, while its tag is
    // already gone, which ends the trace with "true 0".
    EXPECT_EQ(Run("local e = scene.createRuntimeObject ( theScene ( ), '' ) "
                  "local c = scene.createRuntimeObject ( theScene ( ), 'Crate' ) "
                  "local m = scene.createRuntimeObject ( theScene ( ), 'NoSuchModel' ) "
                  "trace = tostring ( m ) .. ' ' .. tostring ( object.isVisible ( e ) ) .. ' ' .. "
                  "tostring ( object.isKindOf ( c, object.kTypeShape ) ) .. ' ' .. scene.getObjectCount ( theScene ( ) ) "
                  ".. ' ' .. tostring ( object.isEqualTo ( scene.getObjectAt ( theScene ( ), 0 ), obj ( 'loaded' ) ) ) "
                  ".. ' ' .. tostring ( object.isEqualTo ( scene.getObjectAt ( theScene ( ), 2 ), c ) ) "
                  ".. ' ' .. tostring ( scene.getObjectAt ( theScene ( ), 3 ) ) "
                  "scene.setObjectTag ( theScene ( ), c, 'box' ) "
                  "scene.destroyRuntimeObject ( theScene ( ), c ) "
                  "scene.destroyRuntimeObject ( theScene ( ), obj ( 'loaded' ) ) "
                  "trace = trace .. ' ' .. tostring ( object.isKindOf ( c, object.kTypeShape ) ) "
                  ".. ' ' .. scene.getTaggedObjectCount ( theScene ( ) )"),
              "nil true true 3 true true nil true 0");
    // Still 3, because the script's destroy calls have only queued their work. Emptying the queue
    // removes c alone: destroyRuntimeObject has no effect on "loaded", which leaves that object
    // and e, and of these only e counts as a runtime object.
    EXPECT_EQ(pScene->GetObjectCount(), 3u);
    pGame->DestroyQueuedRuntimeObjects();
    EXPECT_EQ(pScene->GetObjectCount(), 2u);
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 1u);
    crate->Release();
}

// Combining builds one new shape from the members of a group and leaves the members as they were.
TEST_F(AIScriptAPI_SceneTest, ACombinedGroupHoldsTheVerticesOfItsShapes) {
    Object* group = Add("group", Object::kTypeGroup);
    // Both shapes use the same mesh, so the expected total is simply twice the vertex count of one
    // of them.
    Object* first = AddShape("first", pCrate);
    Object* second = AddShape("second", pCrate);
    ASSERT_NE(group->GetGroupAttributes(), nullptr);
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(first, true, kInvalidIndex));
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(second, true, kInvalidIndex));
    // Each shape has 22 vertices and the combined one has 44, so vertices are appended and not
    // merged. Reading "first" again after the call shows that its own mesh hasn't grown. A group
    // that can't be found gives nil.
    EXPECT_EQ(Run("local c = scene.combineRuntimeObjectsGroup ( theScene ( ), obj ( 'group' ) ) "
                  "trace = shape.getMeshVertexCount ( c ) .. ' ' .. shape.getMeshVertexCount ( obj ( 'first' ) ) "
                  ".. ' ' .. tostring ( scene.combineRuntimeObjectsGroup ( theScene ( ), obj ( 'none' ) ) )"),
              "44 22 nil");
    // The combined shape is itself a runtime object and the only one here, since the failed second
    // call must not leave an object behind.
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 1u);
}

// Puts load on the queue of objects to destroy. As removal waits for the frame's end, all 10000
// objects exist together when the script returns, and a queue or table of limited size would show
// up here.
TEST_F(AIScriptAPI_SceneTest, TenThousandRuntimeObjectsMadeAndDestroyedInOneCallLeaveNothing) {
    // Taken as a baseline instead of assuming an empty scene, so the test doesn't depend on what
    // the fixture has placed there.
    const u32 before = pScene->GetObjectCount();
    EXPECT_EQ(Run("for i = 1, 10000 do local o = scene.createRuntimeObject ( theScene ( ), '' ) "
                  "scene.destroyRuntimeObject ( theScene ( ), o ) end"),
              "");
    // One call has to empty the whole queue. The game's list of runtime objects and the scene's
    // object list are then checked separately, because an object could be dropped from one and
    // stay in the other.
    pGame->DestroyQueuedRuntimeObjects();
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    EXPECT_EQ(pScene->GetObjectCount(), before);
}

}  // namespace ScenePackageTest
