// The "scene" package's ocean and post-effect natives: their edge cases as one table run through both
// twins on the same scene (grid sizes and what a refused one leaves, the surface colour while there
// is no reflector, the clamps, amplitude 0 given twice, heights outside the square and without
// ocean, the foam map's life, the post effects' clamps and sample counts, the colour grading table
// refused or faded out, and the defaults of an unresolved scene), the colour grading refusal's
// warning, the same through both, and a runtime mesh's name taken for no texture.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneScriptFixture.h"
#include "tests/support/OceanTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the other scene tests in a unity build.
namespace SceneOceanNativeTest {

// The test's view of the scene, as Lua globals: gridSize ( ), hasOcean ( ), foam ( ), table ( ) and
// previousTable ( ) (the names of the foam map and of the current and previous colour grading
// tables, "-" for none) and raise ( h ), which writes height h into every vertex of the ocean's
// grid.
const char* NameOf(const Resource* resource) { return resource ? resource->GetName().GetText() : "-"; }
int PushGridSize(lua_State* state) {
    lua_pushnumber(state, TheScene()->GetOceanGridSize());
    return 1;
}
int PushHasOcean(lua_State* state) {
    lua_pushboolean(state, TheScene()->HasOcean());
    return 1;
}
int PushFoam(lua_State* state) {
    lua_pushstring(state, NameOf(TheScene()->GetOceanFoamMap()));
    return 1;
}
int PushTable(lua_State* state) {
    lua_pushstring(state, NameOf(TheScene()->GetColorGradingLUT()));
    return 1;
}
int PushPreviousTable(lua_State* state) {
    lua_pushstring(state, NameOf(TheScene()->GetColorGradingPreviousLUT()));
    return 1;
}
int Raise(lua_State* state) {
    GFXVertexBuffer* vertices = OceanVertices(*TheScene());
    if (!vertices || !vertices->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return 0;
    for (u32 i = 0; i < vertices->GetVertexCount(); ++i)
        vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, i)->y = float(lua_tonumber(state, 1));
    vertices->Unlock();
    return 0;
}

class AIScriptAPI_SceneOcean_NativeTest : public SceneScriptFixture {
protected:
    void SetUp() override {
        SceneScriptFixture::SetUp();
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"scene"})));
        Add("a");
        SetGlobalFunction("gridSize", PushGridSize);
        SetGlobalFunction("hasOcean", PushHasOcean);
        SetGlobalFunction("foam", PushFoam);
        SetGlobalFunction("table", PushTable);
        SetGlobalFunction("previousTable", PushPreviousTable);
        SetGlobalFunction("raise", Raise);
        ASSERT_NE(Held<GFXTexture>(Resource::kTypeTexture, "Foam"), nullptr);
        ASSERT_NE(Held<GFXTexture>(Resource::kTypeTexture, "Flat"), nullptr);
        GFXTexture* volume = Held<GFXTexture>(Resource::kTypeTexture, "Volume");
        ASSERT_NE(volume, nullptr);
        volume->iDepth = 16;
    }
    void TearDown() override {
        Reset();
        SceneScriptFixture::TearDown();
    }
    // The scene as each case starts it: no ocean, foam map or colour grading table (a previous one
    // may stay), waves of amplitude 2 around height 0, and the surface colour (51, 102, 153) with
    // factor byte 128.
    void Reset() {
        pScene->DestroyOcean(false);
        pScene->SetColorGradingLUT(nullptr);
        pScene->SetOceanWavesAmplitude(2.0f);
        pScene->vOceanOrigin = Vector3(0.0f, 0.0f, 0.0f);
        pScene->SetOceanReflectionColor(GFXColor(51, 102, 153, 128));
    }
    // The statements with S the twin of the package, s a handle of the scene and a one of an
    // object.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local S, s, a = twins.scene, theScene ( ), obj ( 'a' ) " + statements);
    }
};

struct Case {
    const char* szStatements;
    const char* szTrace;
};

TEST_F(AIScriptAPI_SceneOcean_NativeTest, EdgeCasesThroughBothTwins) {
    const Case cases[] = {
        // 64 builds; 48 and 0 answer false and take the ocean away; 65600 is taken modulo 65536.
        {"trace = showAll ( S.createOcean ( s, 64, 1, 4 ), gridSize ( ), S.createOcean ( s, 48, 1, 4 ), hasOcean ( ), "
         "S.createOcean ( s, 65600, 1, 4 ), gridSize ( ), S.createOcean ( s, 0, 1, 4 ), hasOcean ( ) )",
         "true,64,false,false,true,64,false,false"},
        // A surface colour set without ocean is ignored: the ocean then shows the scene's earlier one.
        {"S.setOceanSurfaceColor ( s, 1, 0, 0 ) local before = showAll ( S.getOceanSurfaceColor ( s ) ) "
         "S.createOcean ( s, 16, 1, 4 ) trace = before .. '|' .. showAll ( S.getOceanSurfaceColor ( s ) )",
         "0,0,0|0.20000000298023,0.40000000596046,0.60000002384186"},
        // Factor 2 is 1 (byte 255) and keeps the colour; depth attenuation -5 is 0, 40 is 32.
        {"S.createOcean ( s, 16, 1, 4 ) local f = S.getOceanSurfaceColorFactor ( s ) "
         "S.setOceanSurfaceColorFactor ( s, 2 ) S.setOceanDepthAttenuationFactor ( s, -5 ) "
         "local low = S.getOceanDepthAttenuationFactor ( s ) S.setOceanDepthAttenuationFactor ( s, 40 ) "
         "trace = showAll ( f, S.getOceanSurfaceColorFactor ( s ), low, S.getOceanDepthAttenuationFactor ( s ) ) "
         ".. '|' .. showAll ( S.getOceanSurfaceColor ( s ) )",
         "0.50196081399918,1,0,32|0.20000000298023,0.40000000596046,0.60000002384186"},
        // Amplitude 0 flattens the raised surface; the same amplitude again leaves it raised.
        {"S.createOcean ( s, 16, 1, 4 ) raise ( 1 ) local raised = S.getOceanHeight ( s, 0.5, 0.5 ) "
         "S.setOceanWavesAmplitude ( s, 0 ) local flat = S.getOceanHeight ( s, 0.5, 0.5 ) "
         "raise ( 1 ) S.setOceanWavesAmplitude ( s, 0 ) "
         "trace = showAll ( raised, flat, S.getOceanHeight ( s, 0.5, 0.5 ), S.getOceanWavesAmplitude ( s ) )",
         "1,0,1,0"},
        // Without ocean height 0 and straight up; outside the square (its bounds too) the mean height.
        {"S.setOceanWavesMeanHeight ( s, 2.5 ) local none = showAll ( S.getOceanHeight ( s, 0, 0 ), "
         "S.getOceanNormal ( s, 0, 0 ) ) S.createOcean ( s, 16, 1, 4 ) "
         "trace = none .. '|' .. showAll ( S.getOceanHeight ( s, 10000, -10000 ), S.getOceanHeight ( s, 8, 0 ), "
         "S.getOceanHeight ( s, 0, -8 ), S.getOceanNormal ( s, 10000, -10000 ) )",
         "0,0,1,0|2.5,2.5,2.5,0,1,0"},
        // The foam map stays through a re-creation, goes with destroyOcean, and a name the resource
        // factory refuses drops it; a name of no file is an empty texture, which replaces it.
        {"S.setOceanFoamMap ( s, 'Foam' ) S.createOcean ( s, 16, 1, 4 ) local made = foam ( ) "
         "S.createOcean ( s, 16, 1, 4 ) local again = foam ( ) S.destroyOcean ( s ) local gone = foam ( ) "
         "S.createOcean ( s, 16, 1, 4 ) S.setOceanFoamMap ( s, 'Foam' ) local set = foam ( ) "
         "S.setOceanFoamMap ( s, '../Foam' ) local refused = foam ( ) S.setOceanFoamMap ( s, 'Foam' ) "
         "S.setOceanFoamMap ( s, 'NoFile' ) trace = showAll ( made, again, gone, set, refused, foam ( ) )",
         "Foam,Foam,-,Foam,-,NoFile"},
        // Levels: channels within 0-2, the factor within 0-1, read back red, green, blue, factor.
        {"S.setColorLevels ( s, 3, -1, 1.5, 2 ) trace = showAll ( S.getColorLevels ( s ) )", "2,0,1.5,1"},
        // Contrast takes -1 but not -2, gamma stops at 100, bloom at 3, the fade time at 8.
        {"S.setColorContrast ( s, -1 ) local c = S.getColorContrast ( s ) S.setColorContrast ( s, -2 ) "
         "S.setGammaCorrection ( s, 250 ) S.setBloomIntensity ( s, 5 ) S.setColorGradingFadeTime ( s, 20 ) "
         "trace = showAll ( c, S.getColorContrast ( s ), S.getGammaCorrection ( s ), S.getBloomIntensity ( s ), "
         "S.getColorGradingFadeTime ( s ) )",
         "-1,-1,100,3,8"},
        // Sample counts from the truncated unsigned number.
        {"local t = { } for i, n in ipairs ( { 12, 11.9, 27, 28, -1 } ) do "
         "S.setAmbientOcclusionSampleCount ( s, n ) t[i] = S.getAmbientOcclusionSampleCount ( s ) end "
         "trace = showAll ( t[1], t[2], t[3], t[4], t[5] )",
         "16,8,24,32,32"},
        // A flat texture is no table; "" makes the current table the previous one, fading out.
        {"S.setColorGradingTexture ( s, 'Flat' ) local flat = table ( ) S.setColorGradingTexture ( s, 'Volume' ) "
         "S.setColorGradingTexture ( s, 'Flat' ) local kept = table ( ) S.setColorGradingTexture ( s, 'NoFile' ) "
         "local missing = table ( ) S.setColorGradingTexture ( s, '' ) "
         "trace = showAll ( flat, kept, missing, table ( ), previousTable ( ) )",
         "-,Volume,Volume,-,Volume"},
        // An unresolved scene: no ocean made, the ocean's defaults, zeros for every post effect.
        {"trace = showAll ( S.createOcean ( nil, 64, 1, 4 ), S.getOceanHeight ( a, 0, 0 ), "
         "S.getOceanSurfaceColorFactor ( nil ), S.getOceanReflectedObjectsMaxSurfaceDistance ( a ), "
         "S.getOceanUseFramebufferAsRefractionMap ( nil ), S.getOceanWavesMeanHeight ( a ) ) .. '|' .. "
         "showAll ( S.getOceanNormal ( nil, 0, 0 ) ) .. '|' .. showAll ( S.getOceanSurfaceColor ( a ) ) .. '|' .. "
         "showAll ( S.getOceanFoamMapScrollingSpeed ( nil ) ) .. '|' .. showAll ( S.getColorLevels ( nil ) ) .. '|' "
         ".. showAll ( S.getColorSaturation ( a ) ) .. '|' .. showAll ( S.getMonochromeFilter ( nil ) ) .. '|' .. "
         "showAll ( S.getAmbientOcclusionColor ( a ) ) .. '|' .. showAll ( S.getAmbientOcclusionSampleCount ( nil "
         "), S.getColorGradingFilteringMode ( a ), S.getColorGradingFadeTime ( nil ), S.getGammaCorrection ( a ), "
         "S.getColorContrast ( nil ), S.getBloomIntensity ( a ) )",
         "false,0,0,9999,false,0|0,1,0|0,0,0|0,0|0,0,0,0|0,0,0,0|0,0,0,0|0,0,0|0,0,0,0,0,0"},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            Reset();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
        }
    }
}

// The refusal of a flat table logs the same warning through both twins and keeps the table.
TEST_F(AIScriptAPI_SceneOcean_NativeTest, AFlatTableIsRefusedWithTheWarningThroughBothTwins) {
    ASSERT_EQ(RunThrough("scriptTwins", "S.setColorGradingTexture ( s, 'Volume' )"), "");
    const TwinOutcome refused = RunTwins("scene.setColorGradingTexture", "theScene ( ), 'Flat'");
    EXPECT_EQ(refused.sResults, "0:");
    EXPECT_EQ(refused.aLines,
              std::vector<std::string>{"W:2:Volume texture required for color grading LUT, ignoring this one: Flat"});
    EXPECT_EQ(NameOf(pScene->GetColorGradingLUT()), std::string("Volume"));
}

// A runtime resource is found by its name whatever its type: a runtime mesh's name gives neither a
// colour grading table nor a foam map, as a name that loads no texture.
TEST_F(AIScriptAPI_SceneOcean_NativeTest, ARuntimeMeshIsNoTextureThroughBothTwins) {
    Resource* mesh = Factory()->CreateTemporaryResource(Resource::kTypeMesh);
    ASSERT_NE(mesh, nullptr);
    aHeld.push_back(mesh);
    ASSERT_TRUE(RunCommand("meshName = '" + std::string(mesh->GetName().GetText()) + "'"));
    for (const char* twins : PackageTwins::kTwins) {
        Reset();
        EXPECT_EQ(RunThrough(twins,
                             "S.setColorGradingTexture ( s, 'Volume' ) S.setColorGradingTexture ( s, meshName ) "
                             "S.createOcean ( s, 16, 1, 4 ) S.setOceanFoamMap ( s, 'Foam' ) "
                             "S.setOceanFoamMap ( s, meshName ) trace = showAll ( table ( ), foam ( ) )"),
                  "Volume,-")
            << twins;
    }
    // Refused as a name that names no texture: nothing is said, nothing changes.
    const TwinOutcome refused = RunTwins("scene.setColorGradingTexture", "theScene ( ), meshName");
    EXPECT_EQ(refused.sResults, "0:");
    EXPECT_EQ(refused.aLines, std::vector<std::string>());
    EXPECT_EQ(NameOf(pScene->GetColorGradingLUT()), std::string("Volume"));
}

}  // namespace SceneOceanNativeTest
