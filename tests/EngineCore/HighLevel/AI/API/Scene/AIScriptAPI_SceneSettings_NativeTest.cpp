// The "scene" package's terrain, dynamics, frame time factor, rendering threshold and reverb rows:
// their edge cases as one table run through both twins on the same scene, over a terrain made from
// a small test height map (bilinear heights inside, the border included, nil and straight up
// outside, layer indices at the count and below zero, filtering's low byte, instance counts
// truncated), iterations truncated and held in 1..100, a gravity already stored that leaves the
// physics world alone, unbounded time steps, factors and thresholds, the reverb preset against a
// device that refuses every preset, the reverb level reaching the device at the scene's next frame
// (paused too), bad numbers, and the defaults of a handle that does not resolve.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneScriptFixture.h"
#include "tests/EngineCore/LowLevel/Sound/RecordingAudioBackend.h"
#include "tests/support/TerrainGrid.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the other scene tests in a unity build.
namespace SceneSettingsNativeTest {

// One chunk of 32 units centred on the origin (x and z from -16 to 16), sampled by a 3 x 3 map:
// kHeights[column][row], the column along z and the row along x, one sample every 16 units.
constexpr float kHeights[3][3] = {{0, 4, 8}, {2, 10, 6}, {0, 0, 12}};
// Every sample's normal, leaning towards +x.
const Vector3 kNormal(0.6f, 0.8f, 0.0f);

// The audio back end the kernel's sound device plays through: it refuses every reverb preset.
RecordingAudioBackend*& Backend() {
    static RecordingAudioBackend* backend = nullptr;
    return backend;
}

// The test's view of the scene, as Lua globals: layerFlags ( n ), layerMaxVisible ( n ),
// layerFiltering ( n ), terrainFiltering ( ) and lodThreshold ( ) read the terrain; worldGravity ( )
// gives the physics world's own gravity and setWorldGravity ( y ) writes (0, y, 0) into the world
// alone; reverbLevels ( paused ) runs one scene frame, paused or not, and gives the reverb levels
// the device was handed during it.
Terrain* TheTerrain() { return TheScene()->GetTerrain(); }
int PushLayerFlags(lua_State* state) {
    lua_pushnumber(state, TheTerrain()->GetVegetationLayerAt(u32(lua_tonumber(state, 1))).iFlags);
    return 1;
}
int PushLayerMaxVisible(lua_State* state) {
    lua_pushnumber(state, TheTerrain()->GetVegetationLayerAt(u32(lua_tonumber(state, 1))).iMaxVisibleInstances);
    return 1;
}
int PushLayerFiltering(lua_State* state) {
    lua_pushnumber(state, TheTerrain()->GetVegetationLayerAt(u32(lua_tonumber(state, 1))).iGrassTextureFilteringMode);
    return 1;
}
int PushTerrainFiltering(lua_State* state) {
    lua_pushnumber(state, TheTerrain()->GetTextureFilteringMode());
    return 1;
}
int PushLODThreshold(lua_State* state) {
    lua_pushnumber(state, TheTerrain()->GetNodeScreenSizeThreshold());
    return 1;
}
int PushWorldGravity(lua_State* state) {
    dVector3 gravity;
    dWorldGetGravity(TheScene()->GetDynamicsManager()->GetODEWorld(), gravity);
    lua_pushnumber(state, gravity[1]);
    return 1;
}
int SetWorldGravity(lua_State* state) {
    dWorldSetGravity(TheScene()->GetDynamicsManager()->GetODEWorld(), 0, lua_tonumber(state, 1), 0);
    return 0;
}
int PushReverbLevels(lua_State* state) {
    Scene* scene = TheScene();
    scene->SetPaused(lua_toboolean(state, 1) != 0);
    Backend()->Take();
    scene->RunOneFrame(0.1f, 0xFFFFFFFFu);
    scene->SetPaused(false);
    std::string levels;
    for (const std::string& call : Backend()->Take())
        if (call.rfind("SetGlobalReverbLevel ", 0) == 0) levels += (levels.empty() ? "" : ";") + call.substr(21);
    lua_pushstring(state, levels.c_str());
    return 1;
}

class AIScriptAPI_SceneSettings_NativeTest : public SceneScriptFixture {
protected:
    void SetUp() override {
        SceneScriptFixture::SetUp();
        pDevice = Kernel::GetInstance()->GetSNDDevice();
        ASSERT_NE(pDevice, nullptr);
        ASSERT_TRUE(pDevice->SetBackend(&oBackend));
        ASSERT_TRUE(pDevice->Init());
        Backend() = &oBackend;
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"scene"})));
        // The reverb rows are left out of the native table; the twins reach them all the same.
        AddUnlistedNative("scene.setSoundReverbPreset", KVEX_AIScriptAPI_scene_setSoundReverbPreset);
        AddUnlistedNative("scene.setSoundReverbLevel", KVEX_AIScriptAPI_scene_setSoundReverbLevel);
        Add("a");
        SetGlobalFunction("layerFlags", PushLayerFlags);
        SetGlobalFunction("layerMaxVisible", PushLayerMaxVisible);
        SetGlobalFunction("layerFiltering", PushLayerFiltering);
        SetGlobalFunction("terrainFiltering", PushTerrainFiltering);
        SetGlobalFunction("lodThreshold", PushLODThreshold);
        SetGlobalFunction("worldGravity", PushWorldGravity);
        SetGlobalFunction("setWorldGravity", SetWorldGravity);
        SetGlobalFunction("reverbLevels", PushReverbLevels);
        // Numbers rounded to two decimals, so that float noise and the terrain's byte normals stay out
        // of the traces.
        ASSERT_TRUE(
            RunCommand("function r2 ( ... )\n"
                       " local t = { ... }\n"
                       " for i = 1, select ( '#', ... ) do if type ( t[i] ) == 'number' then\n"
                       "  local f = t[i] * 100 + 0.5 t[i] = ( f - f % 1 ) / 100 end end\n"
                       " return unpack ( t, 1, select ( '#', ... ) )\n"
                       "end"));
        ASSERT_NE(pScene->GetDynamicsManager(), nullptr);
        ASSERT_NE(pScene->GetDynamicsManager()->GetODEWorld(), nullptr);
    }
    void TearDown() override {
        pScene->DestroyTerrain();
        Backend() = nullptr;
        if (pDevice) pDevice->Shutdown();
        SceneScriptFixture::TearDown();
    }

    // The scene as each case starts it: a new scene's dynamics settings, factors, thresholds and
    // reverb, and a fresh terrain of one chunk with two vegetation layers (flags 0x05, the second
    // with filtering 1 and at most 7 instances), or none.
    void Reset(bool withTerrain) {
        SceneDynamicsManager* dynamics = pScene->GetDynamicsManager();
        dynamics->SetFixedTimeStep(SceneDynamicsManager::kDefaultFixedTimeStep);
        dynamics->SetIterationsPerStep(SceneDynamicsManager::kDefaultIterationsPerStep);
        dynamics->SetGlobalGravity(SceneDynamicsManager::kDefaultGravity);
        pScene->fDynamicsTimeFactor = pScene->fAnimationsTimeFactor = 1.0f;
        pScene->fParticlesTimeFactor = pScene->fTrailsTimeFactor = 1.0f;
        pScene->fPerPixelLightingMinScreenSize = pScene->fNormalMappingMinScreenSize = 0.03f;
        pScene->fNormalMappingFadeScreenSize = pScene->fSpecularLightingFadeScreenSize = 0.05f;
        pScene->fSpecularLightingMinScreenSize = 0.02f;
        pScene->fDynamicShadowsFadeDistance = 900.0f;
        pScene->fDynamicShadowsMaxDistance = 1000.0f;
        pScene->fPotentiallyOccludedObjectMaxSize = 9999.0f;
        pScene->GetSoundManager()->SetSoundReverbLevel(0.0f);
        pScene->DestroyTerrain();
        if (withTerrain) MakeTerrain();
    }
    void MakeTerrain() {
        ASSERT_TRUE(pScene->CreateTerrain());
        Terrain& terrain = *pScene->GetTerrain();
        BuildTerrainGrid(terrain, 1, 1);
        TerrainGeometryMap& map = terrain.GetChunkAt(0).GetGeometryMap();
        ASSERT_TRUE(map.SetSize(3));
        for (u8 column = 0; column < 3; ++column)
            for (u8 row = 0; row < 3; ++row) {
                map.SetHeight(column, row, kHeights[column][row]);
                map.SetNormal(column, row, kNormal);
            }
        terrain.UpdateChunkBoundingBoxAt(0);
        ASSERT_TRUE(terrain.RebuildChunkTree());
        for (u32 i = 0; i < 2; ++i) {
            u32 layer = kInvalidIndex;
            ASSERT_TRUE(terrain.AddVegetationLayer(layer));
            terrain.GetVegetationLayerAt(layer).iFlags = 0x05;
        }
        terrain.SetVegetationLayerGrassTextureFilteringModeAt(1, 1);
        terrain.SetVegetationLayerMaxVisibleInstancesAt(1, 7);
    }
    // The statements with S the twin of the package, s a handle of the scene and a one of an
    // object.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local S, s, a = twins.scene, theScene ( ), obj ( 'a' ) " + statements);
    }

    RecordingAudioBackend oBackend;
    SNDDevice* pDevice = nullptr;
};

struct Case {
    bool bTerrain;
    const char* szStatements;
    const char* szTrace;
};

TEST_F(AIScriptAPI_SceneSettings_NativeTest, EdgeCasesThroughBothTwins) {
    const Case cases[] = {
        // Bilinear heights: the middle of the first cell is the mean of its corners (0, 4, 2, 10);
        // (4, 12) lies a quarter along x and three quarters along z in the last cell. The corner
        // and the edge of the border are the samples there; past the border by a hair is nil.
        {true,
         "trace = showAll ( r2 ( S.getTerrainHeight ( s, -8, -8 ), S.getTerrainHeight ( s, 4, 12 ), "
         "S.getTerrainHeight ( s, 16, 16 ), S.getTerrainHeight ( s, -16, 0 ) ) ) .. '|' .. "
         "showAll ( S.getTerrainHeight ( s, 16.01, 0 ), S.getTerrainHeight ( s, 0, -16.01 ) )",
         "4,4.5,12,2|nil,nil"},
        // The map's normal inside (the border too); straight up outside and without terrain.
        {true,
         "trace = showAll ( r2 ( S.getTerrainNormal ( s, 0, 0 ) ) ) .. '|' .. showAll ( r2 ( S.getTerrainNormal ( "
         "s, -16, 16 ) ) ) .. '|' .. showAll ( S.getTerrainNormal ( s, 40, 0 ) )",
         "0.6,0.8,0|0.6,0.8,0|0,1,0"},
        {false,
         "trace = showAll ( S.getTerrainHeight ( s, 0, 0 ), S.getTerrainNormal ( s, 0, 0 ) ) .. '|' .. "
         "showAll ( S.getTerrainStatus ( s ), S.getTerrainVegetationLayerCount ( s ) )",
         "nil,0,1,0|-1,0"},
        // Loading progress is a fraction; two layers.
        {true,
         "local p = S.getTerrainStatus ( s ) trace = showAll ( p >= 0 and p <= 1, "
         "S.getTerrainVegetationLayerCount ( s ) )",
         "true,2"},
        // The visible row touches only the hidden bit (0x02) of the layer's flags; the layer at the
        // count and layer -1 address no layer.
        {true,
         "S.setTerrainVegetationLayerVisible ( s, 0, false ) local hidden = layerFlags ( 0 ) "
         "S.setTerrainVegetationLayerVisible ( s, 0, true ) local shown = layerFlags ( 0 ) "
         "S.setTerrainVegetationLayerVisible ( s, 2, false ) S.setTerrainVegetationLayerVisible ( s, -1, false ) "
         "trace = showAll ( hidden, shown, layerFlags ( 1 ) )",
         "7,5,5"},
        // Filtering keeps the low byte (258 is 2); instances truncate (10.9 is 10), unclamped; the
        // layer at the count changes nothing.
        {true,
         "S.setTerrainTextureFilteringMode ( s, 258 ) S.setTerrainVegetationLayerTextureFilteringMode ( s, 0, 258 ) "
         "S.setTerrainVegetationLayerTextureFilteringMode ( s, 2, 0 ) "
         "S.setTerrainVegetationLayerMaxVisibleInstances ( s, 0, 10.9 ) "
         "S.setTerrainVegetationLayerMaxVisibleInstances ( s, 2, 3 ) S.setTerrainLODSwitchThreshold ( s, -0.5 ) "
         "trace = showAll ( terrainFiltering ( ), layerFiltering ( 0 ), layerFiltering ( 1 ), layerMaxVisible ( 0 ), "
         "layerMaxVisible ( 1 ), lodThreshold ( ) )",
         "2,2,1,10,7,-0.5"},
        // Iterations: truncated, read as unsigned, held in 1..100.
        {false,
         "local t = { } for i, n in ipairs ( { 0, 250, -3, 7.9, -1, 500, 1 } ) do "
         "S.setDynamicsIterationsPerStep ( s, n ) t[i] = S.getDynamicsIterationsPerStep ( s ) end "
         "trace = showAll ( unpack ( t ) )",
         "1,100,100,7,100,100,1"},
        // The gravity already stored leaves the world's own value; a new one reaches it.
        {false,
         "setWorldGravity ( 2 ) S.setDynamicsGravity ( s, 0, -9.81, 0 ) local kept = worldGravity ( ) "
         "S.setDynamicsGravity ( s, 1, -5, 0.5 ) trace = showAll ( kept, worldGravity ( ), "
         "r2 ( S.getDynamicsGravity ( s ) ) )",
         "2,-5,1,-5,0.5"},
        // A gravity that is not a finite vector is refused; the stored one stays.
        {false,
         "S.setDynamicsGravity ( s, 0, 0 / 0, 0 ) S.setDynamicsGravity ( s, 1 / 0, 0, 0 ) "
         "trace = showAll ( r2 ( S.getDynamicsGravity ( s ) ) )",
         "0,-9.81,0"},
        // Time steps and factors are stored without bound.
        {false,
         "S.setDynamicsTimeStep ( s, -0.25 ) S.setDynamicsFrameTimeFactor ( s, -2 ) "
         "S.setAnimationsFrameTimeFactor ( s, 0 ) S.setParticlesFrameTimeFactor ( s, 1e30 ) "
         "S.setTrailsFrameTimeFactor ( s, 0.5 ) trace = showAll ( S.getDynamicsTimeStep ( s ), "
         "S.getDynamicsFrameTimeFactor ( s ), S.getAnimationsFrameTimeFactor ( s ), "
         "S.getParticlesFrameTimeFactor ( s ) > 1e29, S.getTrailsFrameTimeFactor ( s ) )",
         "-0.25,-2,0,true,0.5"},
        // A new scene's thresholds; each stored as given.
        {false,
         "local before = showAll ( r2 ( S.getPerPixelLightingMinScreenSize ( s ), S.getNormalMappingMinScreenSize ( "
         "s ), S.getNormalMappingFadeScreenSize ( s ), S.getSpecularLightingMinScreenSize ( s ), "
         "S.getSpecularLightingFadeScreenSize ( s ), S.getDynamicShadowsFadeDistance ( s ), "
         "S.getDynamicShadowsMaxDistance ( s ), S.getPotentiallyOccludedObjectMaxSize ( s ) ) ) "
         "S.setPerPixelLightingMinScreenSize ( s, -1 ) S.setNormalMappingMinScreenSize ( s, 0.5 ) "
         "S.setNormalMappingFadeScreenSize ( s, 0.25 ) S.setSpecularLightingMinScreenSize ( s, 2 ) "
         "S.setSpecularLightingFadeScreenSize ( s, 3 ) S.setDynamicShadowsFadeDistance ( s, 50 ) "
         "S.setDynamicShadowsMaxDistance ( s, 40 ) S.setPotentiallyOccludedObjectMaxSize ( s, 0 ) "
         "trace = before .. '|' .. showAll ( S.getPerPixelLightingMinScreenSize ( s ), "
         "S.getNormalMappingMinScreenSize ( s ), S.getNormalMappingFadeScreenSize ( s ), "
         "S.getSpecularLightingMinScreenSize ( s ), S.getSpecularLightingFadeScreenSize ( s ), "
         "S.getDynamicShadowsFadeDistance ( s ), S.getDynamicShadowsMaxDistance ( s ), "
         "S.getPotentiallyOccludedObjectMaxSize ( s ) )",
         "0.03,0.03,0.05,0.02,0.05,900,1000,9999|-1,0.5,0.25,2,3,50,40,0"},
        // The preset in force answers true without asking the device; the device refuses any other
        // (-1 is a huge preset), which leaves the scene's.
        {false,
         "trace = showAll ( S.setSoundReverbPreset ( s, 0 ), S.setSoundReverbPreset ( s, 5 ), "
         "S.setSoundReverbPreset ( s, -1 ), S.setSoundReverbPreset ( s, 0.9 ) )",
         "true,false,false,true"},
        // The level set reaches the device at the scene's next frame, paused or not.
        {false,
         "S.setSoundReverbLevel ( s, 0.25 ) local running = reverbLevels ( false ) S.setSoundReverbLevel ( s, 0.75 ) "
         "trace = showAll ( running, reverbLevels ( true ) )",
         "0.25,0.75"},
        // A handle that does not resolve: nothing set, the defaults read.
        {true,
         "S.setDynamicsIterationsPerStep ( a, 3 ) S.setTerrainTextureFilteringMode ( nil, 2 ) "
         "S.setTerrainVegetationLayerVisible ( a, 0, false ) S.setDynamicsFrameTimeFactor ( nil, 5 ) "
         "trace = showAll ( S.getDynamicsIterationsPerStep ( s ), terrainFiltering ( ), layerFlags ( 0 ), "
         "S.getDynamicsFrameTimeFactor ( s ) ) .. '|' .. showAll ( S.getTerrainHeight ( a, 0, 0 ), "
         "S.getTerrainNormal ( nil, 0, 0 ) ) .. '|' .. showAll ( S.getTerrainStatus ( a ), "
         "S.getTerrainVegetationLayerCount ( nil ), r2 ( S.getDynamicsTimeStep ( a ) ), "
         "S.getDynamicsIterationsPerStep ( nil ), S.getDynamicsGravity ( a ) ) .. '|' .. showAll ( "
         "S.getDynamicsFrameTimeFactor ( a ), S.getAnimationsFrameTimeFactor ( nil ), "
         "S.getParticlesFrameTimeFactor ( a ), S.getTrailsFrameTimeFactor ( nil ) ) .. '|' .. showAll ( "
         "S.getPerPixelLightingMinScreenSize ( a ), S.getNormalMappingMinScreenSize ( nil ), "
         "S.getNormalMappingFadeScreenSize ( a ), S.getSpecularLightingMinScreenSize ( nil ), "
         "S.getSpecularLightingFadeScreenSize ( a ), S.getDynamicShadowsFadeDistance ( nil ), "
         "S.getDynamicShadowsMaxDistance ( a ), S.getPotentiallyOccludedObjectMaxSize ( nil ), "
         "S.setSoundReverbPreset ( a, 0 ) )",
         "10,1,5,1|nil,0,1,0|-1,0,0.01,10,0,0,0|1,1,1,1|0,0,0,0,0,9999,9999,9999,false"},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            Reset(c.bTerrain);
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
        }
    }
}

// NaN, infinite and huge numbers through both twins: no crash, and every terrain answer is a
// number or the no-terrain answer.
TEST_F(AIScriptAPI_SceneSettings_NativeTest, BadNumbersGiveFiniteAnswersThroughBothTwins) {
    Reset(true);
    for (const char* twins : PackageTwins::kTwins) {
        EXPECT_EQ(RunThrough(twins,
                             "local bad = { 0 / 0, 1 / 0, -1 / 0, 1e30 } trace = '' "
                             "for i, v in ipairs ( bad ) do "
                             " local h = S.getTerrainHeight ( s, v, 0 ) local x, y, z = S.getTerrainNormal ( s, 0, v ) "
                             " trace = trace .. tostring ( h ) .. ':' .. x .. ':' .. y .. ':' .. z .. ' ' "
                             " S.setTerrainVegetationLayerVisible ( s, v, false ) "
                             " S.setTerrainVegetationLayerMaxVisibleInstances ( s, 0, v ) "
                             " S.setTerrainTextureFilteringMode ( s, v ) S.setDynamicsIterationsPerStep ( s, v ) "
                             "end trace = trace .. '|' .. showAll ( layerFlags ( 1 ), "
                             "S.getDynamicsIterationsPerStep ( s ) )"),
                  "nil:0:1:0 nil:0:1:0 nil:0:1:0 nil:0:1:0 |5,100")
            << twins;
        // A factor that is no finite number would leave the scene's clocks there for good: the
        // factors keep their values.
        Reset(true);
        EXPECT_EQ(RunThrough(twins,
                             "local names = { 'Dynamics', 'Animations', 'Particles', 'Trails' } "
                             "for i, n in ipairs ( names ) do S [ 'set' .. n .. 'FrameTimeFactor' ] ( s, -0.5 ) end "
                             "for i, v in ipairs ( { 0 / 0, 1 / 0, -1 / 0 } ) do "
                             " for j, n in ipairs ( names ) do S [ 'set' .. n .. 'FrameTimeFactor' ] ( s, v ) end "
                             "end trace = showAll ( S.getDynamicsFrameTimeFactor ( s ), "
                             "S.getAnimationsFrameTimeFactor ( s ), S.getParticlesFrameTimeFactor ( s ), "
                             "S.getTrailsFrameTimeFactor ( s ) )"),
                  "-0.5,-0.5,-0.5,-0.5")
            << twins;
    }
}

}  // namespace SceneSettingsNativeTest
