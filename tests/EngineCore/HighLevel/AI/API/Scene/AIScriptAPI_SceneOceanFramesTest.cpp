// The "scene" package's ocean natives on an ocean that the kernel's ocean updater runs: the height
// at grid vertices through the native row equals the vertex's height in the ocean's mesh and the
// script twin's answer, and createOcean and destroyOcean through the native rows alternate for 200
// frames while the updater works on the ocean being freed or replaced. Built under ThreadSanitizer
// too.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneScriptFixture.h"
#include "tests/support/OceanTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SceneOceanFramesTest {

class AIScriptAPI_SceneOceanFramesTest : public SceneScriptFixture {
protected:
    void SetUp() override {
        SceneScriptFixture::SetUp();
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"scene"})));
        pScene->SetActiveCamera(Add("eye", Object::kTypeCamera));
        SetDevicePrograms(true);
    }
    void TearDown() override {
        pScene->DestroyOcean(false);
        Kernel::GetInstance()->GetSceneOceanUpdater()->Flush();
        SetDevicePrograms(false);
        SceneScriptFixture::TearDown();
    }
    // A frame of the scene, which hands the ocean's next wave step to the updater thread.
    void Frame() { pScene->RunOneFrame(0.25f, iFrame++); }
    void WaitForOcean() const {
        while (pScene->IsOceanBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The statements with S the twin of the package and s a handle of the scene.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local S, s = twins.scene, theScene ( ) " + statements);
    }
    u32 iFrame = 0;
};

TEST_F(AIScriptAPI_SceneOceanFramesTest, HeightsAtGridVerticesAreTheMeshsThroughBothTwins) {
    const u32 n = 32;
    ASSERT_EQ(RunThrough("nativeTwins", "trace = showAll ( S.createOcean ( s, 32, 1, 20 ) )"), "true");
    for (int i = 0; i < 3; ++i) {
        Frame();
        WaitForOcean();
    }
    const std::vector<Vector3> p = OceanPositions(*pScene);
    ASSERT_EQ(p.size(), size_t(n * n));
    // Vertex (r, c) of the uniform square (rows and columns 8 to 23) lies r - 15.5 and c - 15.5
    // units from the origin; the heights there are the mean height plus the mesh's.
    const Vector3 origin = pScene->vOceanOrigin;
    u32 waved = 0;
    for (u32 r : {8u, 10u, 16u, 21u, 23u}) {
        for (u32 c : {9u, 13u, 17u, 22u}) {
            const float height = p[r * n + c].y;
            char at[64];
            std::snprintf(at, sizeof(at), "%.9g, %.9g", double(origin.x + float(r) - 15.5f),
                          double(origin.z + float(c) - 15.5f));
            const std::string call = std::string("trace = showAll ( S.getOceanHeight ( s, ") + at + " ) )";
            const std::string native = RunThrough("nativeTwins", call);
            EXPECT_EQ(native, RunThrough("scriptTwins", call)) << at;
            EXPECT_NEAR(std::stof(native), origin.y + height, 1e-5f) << at;
            waved += height != 0.0f;
        }
    }
    EXPECT_GT(waved, 10u) << "the updater has not moved the surface";
}

// Each frame destroys the ocean or creates one (replacing none or the last) through the native rows,
// alternating grid sizes, while the frame before handed the updater a wave step of the ocean that
// goes; the surface is sampled after each frame.
TEST_F(AIScriptAPI_SceneOceanFramesTest, NativeCreateAndDestroyAlternateWhileTheUpdaterRuns) {
    u32 created = 0;
    for (u32 frame = 0; frame < 200; ++frame) {
        if (frame % 3 == 2) {
            EXPECT_EQ(
                RunThrough("nativeTwins", "S.destroyOcean ( s ) trace = showAll ( S.getOceanHeight ( s, 0, 0 ) )"),
                "0");
        } else {
            const std::string size = frame % 2 ? "16" : "32";
            ASSERT_EQ(RunThrough("nativeTwins", "trace = showAll ( S.createOcean ( s, " + size + ", 1, 20 ) )"),
                      "true");
            ++created;
        }
        pScene->GetActiveCamera()->GetTransform().SetTranslation(Vector3(float(frame) * 0.5f, 3.0f, 0.0f),
                                                                 kGlobalSpace);
        pScene->GetActiveCamera()->Update(true);
        Frame();
        const std::string normal =
            RunThrough("nativeTwins", "trace = showAll ( S.getOceanNormal ( s, " + std::to_string(frame) + ", 0 ) )");
        float x = NAN, y = NAN, z = NAN;
        ASSERT_EQ(std::sscanf(normal.c_str(), "%f,%f,%f", &x, &y, &z), 3) << normal;
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << normal;
    }
    EXPECT_EQ(created, 134u);
}

}  // namespace SceneOceanFramesTest
