// The "scene" package's ocean and post-effect rows on a scene of the object fixture: the ocean's
// creation, stored and clamped settings, bad handles, the foam map's life, its sampling read
// against the surface mesh itself, the post effects' clamps and the colour grading table.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneScriptFixture.h"
#include "tests/support/OceanTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SceneOceanPackageTest {

// Fixture for the ocean and post-effect rows. The tests call the rows from scripts against one
// scene and compare either the formatted results or the scene's own state, so each test leaves
// settings behind that only TearDown undoes.
class AIScriptAPI_SceneOceanTest : public SceneScriptFixture {
protected:
    // Everything that touches pScene comes before the base TearDown, the last step. The clean-up
    // does not depend on how far a test got, so it also covers one that stopped at a failed
    // ASSERT.
    void TearDown() override {
        pScene->DestroyOcean(false);
        // One call is not enough: a table that is taken away stays with the scene as the previous
        // one for the crossfade, as the colour grading test checks. The first call empties the
        // current slot, and the second follows for the previous one.
        pScene->SetColorGradingLUT(nullptr);
        pScene->SetColorGradingLUT(nullptr);
        // Undoes the switch made by the sampling test; the other tests never turn it on.
        SetDevicePrograms(false);
        SceneScriptFixture::TearDown();
    }
    // Polls once a millisecond until the updater thread is done with the ocean. Call it after a
    // frame and before reading the mesh, or the positions could change while they are copied.
    void WaitForOcean() const {
        while (pScene->IsOceanBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A call and what it gives, run in order on one scene.
    struct Step {
        const char* szFunction;
        // Pasted as Lua text between the call's parentheses, so it may hold expressions such as
        // theScene ( ) or scene constants.
        const char* szArguments;
        // The number of returned values and a colon, then type=value for each one; a row that
        // returns nothing gives "0:". The text is compared whole, so the digits of a float count
        // too.
        const char* szResults;
    };
    // Nothing is reset between steps: a getter reads what the setters above it left, so moving or
    // removing a step changes what later ones must expect. A mismatch does not stop the run, so
    // one wrong step can make several later ones fail.
    void RunSteps(const std::vector<Step>& steps) {
        for (const Step& s : steps)
            EXPECT_EQ(Call(s.szFunction, s.szArguments), s.szResults) << s.szFunction << " ( " << s.szArguments << " )";
    }
};

// The mean height is kept by the scene, so 2.5 set before any ocean survives both creation and a
// failed create, while a maximum distance of 50 set that early is lost and a new ocean reads 1000.
// Sizes: 65600 is 65536 + 64, whose low 16 bits give 64 and pass; 65536 leaves 0 and is refused.
// Colours and the factor come back in steps of 1/255: 0.5 * 255 = 127.5 is cut to 127, and 127 /
// 255 reads as 0.49803921580315.
TEST_F(AIScriptAPI_SceneOceanTest, OceanRowsFollowTheirEdgeCases) {
    RunSteps({
        // Without an ocean the surface reads flat and the colour rows act on nothing.
        {"getOceanHeight", "theScene ( ), 0, 0", "1: number=0"},
        {"getOceanNormal", "theScene ( ), 0, 0", "3: number=0 number=1 number=0"},
        {"setOceanSurfaceColor", "theScene ( ), 1, 0, 0", "0:"},
        {"getOceanSurfaceColor", "theScene ( )", "3: number=0 number=0 number=0"},
        {"setOceanSurfaceColorFactor", "theScene ( ), 0.5", "0:"},
        {"getOceanSurfaceColorFactor", "theScene ( )", "1: number=0"},
        {"setOceanSurfaceColorMaxDistance", "theScene ( ), 50", "0:"},
        {"getOceanSurfaceColorMaxDistance", "theScene ( )", "1: number=0"},
        {"setOceanWavesMeanHeight", "theScene ( ), 2.5", "0:"},
        {"getOceanWavesMeanHeight", "theScene ( )", "1: number=2.5"},
        // Sizes: the low 16 bits must be a power of two.
        {"createOcean", "theScene ( ), 100, 1, 4", "1: boolean=false"},
        {"createOcean", "theScene ( ), 65536, 1, 4", "1: boolean=false"},
        {"createOcean", "theScene ( ), 65600, 1, 4", "1: boolean=true"},
        {"createOcean", "theScene ( ), 64, 1, 4", "1: boolean=true"},
        // Far outside the square: the mean height.
        {"getOceanHeight", "theScene ( ), 10000, -10000", "1: number=2.5"},
        {"getOceanNormal", "theScene ( ), 10000, -10000", "3: number=0 number=1 number=0"},
        // The factor is clamped and kept by a later colour.
        {"getOceanSurfaceColorFactor", "theScene ( )", "1: number=0.49803921580315"},
        {"setOceanSurfaceColorFactor", "theScene ( ), 2", "0:"},
        {"getOceanSurfaceColorFactor", "theScene ( )", "1: number=1"},
        {"setOceanSurfaceColor", "theScene ( ), 0, 0, 1", "0:"},
        {"getOceanSurfaceColor", "theScene ( )", "3: number=0 number=0 number=1"},
        {"getOceanSurfaceColorFactor", "theScene ( )", "1: number=1"},
        {"getOceanSurfaceColorMaxDistance", "theScene ( )", "1: number=1000"},
        {"setOceanSurfaceColorMaxDistance", "theScene ( ), 50", "0:"},
        {"getOceanSurfaceColorMaxDistance", "theScene ( )", "1: number=50"},
        {"setOceanDepthAttenuationFactor", "theScene ( ), 50", "0:"},
        {"getOceanDepthAttenuationFactor", "theScene ( )", "1: number=32"},
        {"setOceanDepthAttenuationFactor", "theScene ( ), -3", "0:"},
        {"getOceanDepthAttenuationFactor", "theScene ( )", "1: number=0"},
        {"setOceanUnderwaterFogColor", "theScene ( ), 1, 0.5, 2", "0:"},
        {"getOceanUnderwaterFogColor", "theScene ( )", "3: number=1 number=0.49803921580315 number=1"},
        {"setOceanFoamMapScrollingSpeed", "theScene ( ), 0.25, -2", "0:"},
        {"getOceanFoamMapScrollingSpeed", "theScene ( )", "2: number=0.25 number=-2"},
        {"setOceanUseFramebufferAsRefractionMap", "theScene ( ), true", "0:"},
        {"getOceanUseFramebufferAsRefractionMap", "theScene ( )", "1: boolean=true"},
        // A failed create leaves no ocean, whatever was there.
        {"createOcean", "theScene ( ), 100, 1, 4", "1: boolean=false"},
        {"getOceanSurfaceColor", "theScene ( )", "3: number=0 number=0 number=0"},
        {"getOceanWavesMeanHeight", "theScene ( )", "1: number=2.5"},
        // Bad handles.
        {"getOceanReflectedObjectsMaxSurfaceDistance", "nil", "1: number=9999"},
        {"getOceanReflectedObjectsMaxSurfaceDistance", "theScene ( )", "1: number=9999"},
        {"getOceanNormal", "nil, 0, 0", "3: number=0 number=1 number=0"},
        {"getOceanNormalMapScrollingSpeed", "nil", "2: number=0 number=0"},
        {"getOceanWavesAmplitude", "nil", "1: number=0"},
        {"createOcean", "nil, 64, 1, 4", "1: boolean=false"},
    });
    // The refused size 100 near the end of the table removed the ocean that was there, and the
    // later call with a nil handle made none.
    EXPECT_FALSE(pScene->HasOcean());
    // Set while an ocean existed, the flag outlives it, so like the mean height it belongs to the
    // scene.
    EXPECT_TRUE(pScene->GetOceanUseFramebufferForRefraction());
}

// The foam map can be set before there is an ocean, and creating or replacing one keeps it; only
// destroyOcean or a clearing call drops it.
TEST_F(AIScriptAPI_SceneOceanTest, FoamMapOutlivesARecreateButNotADestroy) {
    GFXTexture* foam = Held<GFXTexture>(Resource::kTypeTexture, "Foam");
    ASSERT_NE(foam, nullptr);
    // The cases build on each other in this order. The second sets no map and passes only because
    // the first one's is still there; the fourth needs the ocean that the third created.
    const struct {
        const char* szStatements;
        bool bFoam;
    } cases[] = {
        {"scene.setOceanFoamMap ( theScene ( ), 'Foam' ) scene.createOcean ( theScene ( ), 16, 1, 4 )", true},
        {"scene.createOcean ( theScene ( ), 16, 1, 4 )", true},
        {"scene.destroyOcean ( theScene ( ) ) scene.createOcean ( theScene ( ), 16, 1, 4 )", false},
        {"scene.setOceanFoamMap ( theScene ( ), 'Foam' )", true},
        {"scene.setOceanFoamMap ( theScene ( ), '' )", false},
        {"scene.setOceanFoamMap ( theScene ( ), 'Foam' ) scene.setOceanFoamMap ( theScene ( ), nil )", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.szStatements), "") << c.szStatements;
        // Compares pointers, so the scene must hold this very texture and not another one loaded
        // under the same name.
        EXPECT_EQ(pScene->GetOceanFoamMap(), c.bFoam ? foam : nullptr) << c.szStatements;
    }
}

// Takes the expected heights and normals from the mesh's vertices, so the sampling rows are
// checked against the surface itself and not against a second copy of the wave formula.
TEST_F(AIScriptAPI_SceneOceanTest, SamplingReadsTheSurfaceMesh) {
    const u32 n = 32;
    Object* eye = Add("eye", Object::kTypeCamera);
    pScene->SetActiveCamera(eye);
    SetDevicePrograms(true);
    ASSERT_EQ(Run("scene.setOceanWavesMeanHeight ( theScene ( ), 1.5 ) "
                  "trace = tostring ( scene.createOcean ( theScene ( ), 32, 1, 20 ) )"),
              "true");
    // Each frame hands a wave step to the updater thread, and each wait lets it finish. No frame
    // runs between the copy of the positions below and the samples, so both see the same surface.
    pScene->RunOneFrame(0.5f, 1);
    WaitForOcean();
    pScene->RunOneFrame(0.5f, 1);
    WaitForOcean();
    const std::vector<Vector3> p = OceanPositions(*pScene);
    // Has to stop the test on failure, because the loops index p as row * n + column without
    // checking the range.
    ASSERT_EQ(p.size(), size_t(n * n));
    // Reads a single Lua value back through trace; std::stof throws if the script left no number
    // there.
    auto number = [&](const std::string& statements) { return std::stof(Run("trace = " + statements)); };
    // At a vertex of the uniform square (rows and columns 8 to 23), at its own place.
    u32 waved = 0;
    // The picks stay at least one vertex inside the uniform square, since the normal needs both
    // neighbours: rows 9 to 21 reach 8 to 22, and columns 10 to 20 reach 9 to 21.
    for (u32 r : {9u, 12u, 16u, 21u})
        for (u32 c : {10u, 14u, 20u}) {
            const std::string at = std::to_string(p[r * n + c].x) + ", " + std::to_string(p[r * n + c].z);
            // Mesh heights are relative to the mean height, so the 1.5 set above is added before
            // comparing.
            EXPECT_NEAR(number("scene.getOceanHeight ( theScene ( ), " + at + " )"), 1.5f + p[r * n + c].y, 1e-4f);
            waved += p[r * n + c].y != 0.0f;
            // The cross product of the directions to the neighbours, as the surface's normals are.
            Vector3 a = p[(r + 1) * n + c] - p[(r - 1) * n + c], b = p[r * n + c + 1] - p[r * n + c - 1];
            // Both directions are brought to length 1 before the cross product, but the product is
            // not normalised again, so its length is the sine of the angle between them.
            a = a * (1.0f / a.GetLength());
            b = b * (1.0f / b.GetLength());
            // The order of the factors decides the sign. Rows run along x and columns along z, so
            // on flat water a is (1, 0, 0), b is (0, 0, 1) and b.Cross(a) is (0, 1, 0), pointing
            // up; a.Cross(b) would point down.
            const Vector3 expected = b.Cross(a);
            const char* axes[] = {"x", "y", "z"};
            const float want[] = {expected.x, expected.y, expected.z};
            // getOceanNormal returns three values but number reads one, so the Lua wrapper picks a
            // single axis and the normal is sampled once for each.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(number("(function ( ) local x, y, z = scene.getOceanNormal ( theScene ( ), " + at +
                                   " ) return " + axes[k] + " end) ( )"),
                            want[k], 1e-3f)
                    << r << "," << c << " " << axes[k];
        }
    // More than half of the 12 vertices must have moved; on a still surface the comparisons above
    // would pass without testing any waves.
    EXPECT_GT(waved, 6u);

    // Amplitude 0 flattens the surface at once.
    Run("scene.setOceanWavesAmplitude ( theScene ( ), 0 )");
    // No frame runs after the amplitude changes, so the sampling itself must take it into account.
    // The points lie inside the uniform square, beyond its edge at 7.5 and far out, and 1.5 is
    // exact in binary, so the text can be compared without a tolerance.
    for (const char* at : {"0, 0", "-7.25, 3.5", "15.9, -15.9", "500, 500"})
        EXPECT_EQ(Run(std::string("trace = scene.getOceanHeight ( theScene ( ), ") + at + " )"), "1.5") << at;
}

// Most setters are given a value outside their range and must read back the nearest limit, such as
// contrast -5 as -1 and gamma 500 as 100. The filtering mode differs: 257 is 256 + 1 and reads
// back as 1, its low byte. The last steps write gamma through nil and find the scene's 100
// unchanged.
TEST_F(AIScriptAPI_SceneOceanTest, PostEffectsReadBackClamped) {
    RunSteps({
        {"getColorLevels", "theScene ( )", "4: number=1 number=1 number=1 number=0"},
        {"setColorLevels", "theScene ( ), 3, -1, 1, 0.5", "0:"},
        {"getColorLevels", "theScene ( )", "4: number=2 number=0 number=1 number=0.5"},
        {"setColorSaturation", "theScene ( ), 0.25, 2, -1, 7", "0:"},
        {"getColorSaturation", "theScene ( )", "4: number=0.25 number=1 number=0 number=1"},
        {"setMonochromeFilter", "theScene ( ), 0.5, 0.5, 0.5, 1", "0:"},
        {"getMonochromeFilter", "theScene ( )", "4: number=0.5 number=0.5 number=0.5 number=1"},
        {"setColorContrast", "theScene ( ), -5", "0:"},
        {"getColorContrast", "theScene ( )", "1: number=-1"},
        {"setGammaCorrection", "theScene ( ), 500", "0:"},
        {"getGammaCorrection", "theScene ( )", "1: number=100"},
        {"setBloomIntensity", "theScene ( ), 10", "0:"},
        {"getBloomIntensity", "theScene ( )", "1: number=3"},
        {"setBloomThreshold", "theScene ( ), -1", "0:"},
        {"getBloomThreshold", "theScene ( )", "1: number=0"},
        {"setBloomColoring", "theScene ( ), 0.75", "0:"},
        {"getBloomColoring", "theScene ( )", "1: number=0.75"},
        {"setBloomMotionBlurFactor", "theScene ( ), 4", "0:"},
        {"getBloomMotionBlurFactor", "theScene ( )", "1: number=1"},
        {"setAmbientOcclusionIntensity", "theScene ( ), 9", "0:"},
        {"getAmbientOcclusionIntensity", "theScene ( )", "1: number=8"},
        {"setAmbientOcclusionDistance", "theScene ( ), 101", "0:"},
        {"getAmbientOcclusionDistance", "theScene ( )", "1: number=100"},
        {"setAmbientOcclusionDepthBias", "theScene ( ), 0.5", "0:"},
        {"getAmbientOcclusionDepthBias", "theScene ( )", "1: number=0.5"},
        {"setAmbientOcclusionColor", "theScene ( ), 2, 0.25, -1", "0:"},
        {"getAmbientOcclusionColor", "theScene ( )", "3: number=1 number=0.25 number=0"},
        {"setColorGradingIntensity", "theScene ( ), 0.25", "0:"},
        {"getColorGradingIntensity", "theScene ( )", "1: number=0.25"},
        {"setColorGradingFadeTime", "theScene ( ), 20", "0:"},
        {"getColorGradingFadeTime", "theScene ( )", "1: number=8"},
        {"setColorGradingFilteringMode", "theScene ( ), 257", "0:"},
        {"getColorGradingFilteringMode", "theScene ( )", "1: number=1"},
        {"setColorGradingFilteringMode", "theScene ( ), scene.kFilteringModeTrilinear", "0:"},
        {"getColorGradingFilteringMode", "theScene ( )", "1: number=2"},
        // Bad handles read zeros, not the new scene's values.
        {"getColorLevels", "nil", "4: number=0 number=0 number=0 number=0"},
        {"getMonochromeFilter", "nil", "4: number=0 number=0 number=0 number=0"},
        {"getGammaCorrection", "nil", "1: number=0"},
        {"getAmbientOcclusionSampleCount", "nil", "1: number=0"},
        {"setGammaCorrection", "nil, 3", "0:"},
        {"getGammaCorrection", "theScene ( )", "1: number=100"},
    });
    // The sample count: the number as an unsigned 32-bit integer, then the scene's steps.
    const struct {
        // The count as Lua source text, which lets a case pass a fraction or a negative number.
        const char* szCount;
        const char* szResult;
    } counts[] = {{"11.9", "8"}, {"12", "16"}, {"27", "24"}, {"28", "32"}, {"-1", "32"}, {"0", "8"}};
    // Counts go to the nearest multiple of 8, halves upwards, within 8 to 32: 12 lies midway and
    // gives 16, 27 gives 24 and 28 gives 32. 11.9 is cut to 11 and gives 8, where rounding it to
    // 12 first would give 16. -1 becomes 4294967295 as an unsigned number and ends at the upper
    // limit.
    for (const auto& c : counts)
        EXPECT_EQ(Run(std::string("scene.setAmbientOcclusionSampleCount ( theScene ( ), ") + c.szCount +
                      " ) trace = scene.getAmbientOcclusionSampleCount ( theScene ( ) )"),
                  c.szResult)
            << c.szCount;
}

TEST_F(AIScriptAPI_SceneOceanTest, ColorGradingTakesVolumesAndFadesOutTheRemovedOne) {
    GFXTexture* flat = Held<GFXTexture>(Resource::kTypeTexture, "Flat");
    GFXTexture* volume = Held<GFXTexture>(Resource::kTypeTexture, "Volume");
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(volume, nullptr);
    // The depth is what makes this texture count as a volume; Flat is left as it came and is
    // refused below.
    volume->iDepth = 16;

    const TwinOutcome refused = RunScript("scene.setColorGradingTexture", "theScene ( ), 'Flat'");
    // Compares the whole list, so the refusal must log this one warning and nothing else.
    EXPECT_EQ(refused.aLines,
              std::vector<std::string>{"W:2:Volume texture required for color grading LUT, ignoring this one: Flat"});
    EXPECT_EQ(pScene->GetColorGradingLUT(), nullptr);

    Run("scene.setColorGradingTexture ( theScene ( ), 'Volume' )");
    EXPECT_EQ(pScene->GetColorGradingLUT(), volume);
    // A refused texture leaves the current table in place instead of clearing it, and so does the
    // call without a scene handle that follows.
    Run("scene.setColorGradingTexture ( theScene ( ), 'Flat' )");
    EXPECT_EQ(pScene->GetColorGradingLUT(), volume);
    Run("scene.setColorGradingTexture ( nil, '' )");
    EXPECT_EQ(pScene->GetColorGradingLUT(), volume);
    Run("scene.setColorGradingTexture ( theScene ( ), '' )");
    EXPECT_EQ(pScene->GetColorGradingLUT(), nullptr);
    // The removed table moves to the previous slot so that it can fade out, which means the scene
    // still refers to the texture after the current slot is empty.
    EXPECT_EQ(pScene->GetColorGradingPreviousLUT(), volume);
    // No frame has run since the removal, so the crossfade stands at its start.
    EXPECT_EQ(pScene->GetColorGradingLUTCrossfadeElapsed(), 0.0f);
}

}  // namespace SceneOceanPackageTest
