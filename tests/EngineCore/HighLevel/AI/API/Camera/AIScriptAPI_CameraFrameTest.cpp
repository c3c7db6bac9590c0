// The "camera" package against a frame that llvmpipe drew: the demo Stage's camera maps the block's
// top corners to the screen, and the drawn top face's edges run between those points within a
// pixel; a main target with no usable size leaves the package on the matrices it computed last.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPICamera.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace EngineCore {
namespace CameraFrameTest {

namespace Stage = Velmora::Test::DemoStage;

class AIScriptAPI_CameraFrameTest : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        LoadScene(Stage::SceneName());
    }
    // Where the package puts a world point, in pixels from the frame's bottom left corner.
    Vector3 ScreenPoint(const Vector3& world) const {
        const Vector3 p = AIScriptAPICamera::ProjectPoint(pCamera, world.x, world.y, world.z);
        return Vector3((p.x + 1.0f) * 0.5f * kDemoSceneWidth, (p.y + 1.0f) * 0.5f * kDemoSceneHeight, p.z);
    }
};

// The lit top of the block: its plain texture under the light straight above.
bool IsTop(const std::vector<unsigned char>& frame, int x, int y) {
    const unsigned char* p = &frame[(size_t(y) * kDemoSceneWidth + size_t(x)) * 4];
    const u32 rgba = (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
    return DemoSceneColorsNear(rgba, DemoSceneLit(Stage::BlockTexel(), Stage::MaterialAmbient(), Stage::SceneAmbient(),
                                                  Stage::MaterialDiffuse(), Stage::LightColor(), 1.0f));
}

// Across the edge from a to b (screen points) at a quarter, half and three quarters of its length:
// every pixel whose centre lies more than one pixel from the edge shows the top exactly when it is
// on the side of inside (a screen point within the face).
void ExpectEdge(const std::vector<unsigned char>& frame, const Vector3& a, const Vector3& b, const Vector3& inside,
                const std::string& what) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const bool acrossRows = std::fabs(ex) >= std::fabs(ey);
    for (const float t : {0.25f, 0.5f, 0.75f}) {
        const float sx = a.x + ex * t, sy = a.y + ey * t;
        // Scan one column across a flat edge, one row across a steep one.
        const int line = int(std::floor(acrossRows ? sx : sy));
        const float centre = float(line) + 0.5f;
        const float edge = acrossRows ? a.y + (centre - a.x) * ey / ex : a.x + (centre - a.y) * ex / ey;
        const float insideSign = (acrossRows ? inside.y : inside.x) > edge ? 1.0f : -1.0f;
        int checked = 0;
        for (int i = int(std::floor(edge)) - 6; i <= int(std::floor(edge)) + 6; ++i) {
            const float offset = (float(i) + 0.5f - edge) * insideSign;
            if (std::fabs(offset) <= 1.0f) continue;
            const int x = acrossRows ? line : i, y = acrossRows ? i : line;
            ASSERT_TRUE(x >= 0 && x < kDemoSceneWidth && y >= 0 && y < kDemoSceneHeight) << what;
            EXPECT_EQ(IsTop(frame, x, y), offset > 0.0f)
                << what << " at " << t << ": pixel " << x << ", " << y << ", the edge at " << edge;
            ++checked;
        }
        EXPECT_GE(checked, 10) << what;
    }
}

TEST_F(AIScriptAPI_CameraFrameTest, TheBlocksTopCornersProjectOntoTheDrawnEdges) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> frame = ReadFrame();
    const float top = Stage::BlockCentre().y + Stage::BlockSize().y * 0.5f;
    const float hx = Stage::BlockSize().x * 0.5f, hz = Stage::BlockSize().z * 0.5f;
    // Front left, front right, back right, back left.
    const Vector3 corners[4] = {ScreenPoint(Vector3(-hx, top, hz)), ScreenPoint(Vector3(hx, top, hz)),
                                ScreenPoint(Vector3(hx, top, -hz)), ScreenPoint(Vector3(-hx, top, -hz))};
    const Vector3 middle = ScreenPoint(Vector3(0.0f, top, 0.0f));
    for (const Vector3& c : corners) {
        ASSERT_TRUE(IsInFrame(int(c.x), int(c.y)));
        EXPECT_GT(c.z, -1.0f);
        EXPECT_LT(c.z, 1.0f);
    }
    // The top seen from above and in front: the front edge lower on the screen than the back one.
    EXPECT_LT(corners[0].y, corners[3].y);
    EXPECT_TRUE(IsTop(frame, int(middle.x), int(middle.y)));
    const char* const names[4] = {"front edge", "right edge", "back edge", "left edge"};
    for (int i = 0; i < 4; ++i) ExpectEdge(frame, corners[i], corners[(i + 1) % 4], middle, names[i]);
}

// A viewport narrower than a thousandth of the target maps nothing anew: the lens change waits.
TEST_F(AIScriptAPI_CameraFrameTest, AnEmptyViewportKeepsTheLastMatrices) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const Vector3 point(1.0f, 2.0f, 1.0f);
    const Vector3 drawn = AIScriptAPICamera::ProjectPoint(pCamera, point.x, point.y, point.z);
    GFXRenderTarget* target = pDevice->GetMainRenderTarget();
    const float width = target->aViewport[2];
    target->aViewport[2] = 0.0f;
    AIScriptAPICamera::SetFieldOfView(pCamera, AIScriptAPICamera::GetFieldOfView(pCamera) * 0.5f);
    const Vector3 kept = AIScriptAPICamera::ProjectPoint(pCamera, point.x, point.y, point.z);
    EXPECT_EQ(kept.x, drawn.x);
    EXPECT_EQ(kept.y, drawn.y);
    EXPECT_EQ(kept.z, drawn.z);
    target->aViewport[2] = width;
    const Vector3 narrower = AIScriptAPICamera::ProjectPoint(pCamera, point.x, point.y, point.z);
    EXPECT_GT(std::fabs(narrower.x), std::fabs(drawn.x) * 1.5f);
}

}  // namespace CameraFrameTest
}  // namespace EngineCore
}  // namespace Velmora
