// The demo game's "Hills" scene drawn on llvmpipe at 640 x 480 (and by render-frame --seconds 1): every
// pixel whose ray from the camera meets the height map's surface shows the terrain or what stands on
// it, and every other shows the background, along rows that cross nodes of different levels too
// (the skirts close the cracks between them); chosen pixels show the albedo under the light map
// baked from the height map; the block darkens the hills where the light casts its
// shadow; and the grass layer's quads stand at its anchors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoHills.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Hills = Velmora::Test::DemoHills;

constexpr float kHillsFrame = 1.0f / 60.0f;
constexpr int kHillsOneSecond = 60;
// Pixels this close to where the ray test changes its answer are left alone: the drawn surface is
// the nodes' grids, the ray test's the map's.
constexpr int kHillsEdgeMargin = 3;
// Waits of a millisecond before the nodes' maps are given up on.
constexpr int kHillsMapWaits = 10000;

class RendererDemoHills : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        StopDrawingClock();
        LoadScene(Hills::SceneName());
        ASSERT_NE(pScene->GetTerrain(), nullptr);
    }
    // Draws the scene once, then lets its terrain refine for the camera as each frame does, the file
    // manager handing over the maps its worker preloads meanwhile, until every node drawn has its own
    // baked maps, as render-frame does before its picture; false when they do not all arrive.
    bool LetTheMapsArrive() {
        FileManager* files = Kernel::GetInstance()->GetFileManager();
        Terrain* terrain = pScene->GetTerrain();
        if (!pRenderer->Draw(pScene, true)) return false;
        for (int wait = 0; wait < kHillsMapWaits && terrain->GetLoadingProgress() < 1.0f; ++wait) {
            files->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            terrain->Update(pScene->GetViewingCameras());
        }
        return terrain->GetLoadingProgress() >= 1.0f;
    }
    // The map's surface, bilinear between its samples; false outside the map.
    static bool MapHeight(float x, float z, float& height) {
        const float extent = float(Hills::kMapSamples - 1) * Hills::kMapSpacing;
        if (!(x >= 0.0f && z >= 0.0f && x <= extent && z <= extent)) return false;
        const float u = x / Hills::kMapSpacing, v = z / Hills::kMapSpacing;
        const unsigned last = Hills::kMapSamples - 1;
        const unsigned i = std::min(unsigned(u), last - 1), j = std::min(unsigned(v), last - 1);
        const float fu = u - float(i), fv = v - float(j);
        height = (Hills::SampleHeight(i, j) * (1 - fu) + Hills::SampleHeight(i + 1, j) * fu) * (1 - fv) +
                 (Hills::SampleHeight(i, j + 1) * (1 - fu) + Hills::SampleHeight(i + 1, j + 1) * fu) * fv;
        return true;
    }
    // Whether the ray through the pixel's centre meets the surface before the far distance.
    bool RayMeetsTerrain(const Matrix44& inverseViewProjection, int x, int y) const {
        Vector3 hit;
        return RayHitsTerrain(inverseViewProjection, x, y, 0.1f, hit);
    }
    // Where the ray through the pixel's centre first meets the surface, marched in steps of the
    // given length; false when it meets none before the far distance.
    bool RayHitsTerrain(const Matrix44& inverseViewProjection, int x, int y, float stepLength, Vector3& hit) const {
        const float nx = (float(x) + 0.5f) / kDemoSceneWidth * 2.0f - 1.0f;
        const float ny = (float(y) + 0.5f) / kDemoSceneHeight * 2.0f - 1.0f;
        const Vector3 from = inverseViewProjection.TransformVector44(Vector3(nx, ny, -1.0f));
        const Vector3 to = inverseViewProjection.TransformVector44(Vector3(nx, ny, 1.0f));
        // The part of the ray inside the map's box (heights 0 to 4), marched in small steps.
        const float lowest = 0.0f, highest = 4.0f, extent = float(Hills::kMapSamples - 1) * Hills::kMapSpacing;
        const float box[3][2] = {{0.0f, extent}, {lowest, highest}, {0.0f, extent}};
        const float origin[3] = {from.x, from.y, from.z}, direction[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
        float enter = 0.0f, leave = 1.0f;
        for (int axis = 0; axis < 3; ++axis) {
            if (std::fabs(direction[axis]) < 1e-9f) {
                if (origin[axis] < box[axis][0] || origin[axis] > box[axis][1]) return false;
                continue;
            }
            float a = (box[axis][0] - origin[axis]) / direction[axis], b = (box[axis][1] - origin[axis]) / direction[axis];
            if (a > b) std::swap(a, b);
            enter = std::max(enter, a);
            leave = std::min(leave, b);
        }
        if (enter > leave) return false;
        const Vector3 span = to - from;
        const float step = stepLength / span.GetLength();
        for (float t = enter; t <= leave; t += step) {
            const Vector3 p = from + span * t;
            float height = 0.0f;
            if (MapHeight(p.x, p.z, height) && p.y <= height) {
                hit = Vector3(p.x, height, p.z);
                return true;
            }
        }
        return false;
    }
};

TEST_F(RendererDemoHills, TheTerrainCoversWhatTheHeightMapHidesAndNothingElse) {
    for (int frame = 0; frame < kHillsOneSecond; ++frame) pScene->RunOneFrame(kHillsFrame, 0xFFFFFFFFu);
    ASSERT_TRUE(LetTheMapsArrive());
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> frame = ReadFrame();
    const auto pixel = [&](int x, int y) {
        const unsigned char* p = &frame[(size_t(y) * kDemoSceneWidth + x) * 4];
        return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
    };
    const u32 background = pixel(kDemoSceneWidth / 2, kDemoSceneHeight - 1);

    const auto& camera = *static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera));
    Matrix44 inverse;
    ASSERT_TRUE(inverse.SetInverse(camera.GetViewProjection()));
    // Every second row, every pixel: the rows cross the nodes' borders at many levels.
    const int columns = kDemoSceneWidth;
    std::vector<signed char> meets(size_t(columns) * kDemoSceneHeight, -1);
    for (int y = 0; y < kDemoSceneHeight; y += 2)
        for (int x = 0; x < columns; ++x) meets[size_t(y) * columns + x] = RayMeetsTerrain(inverse, x, y) ? 1 : 0;
    u32 terrainPixels = 0, holes = 0, strays = 0;
    for (int y = 0; y < kDemoSceneHeight; y += 2) {
        for (int x = 0; x < columns; ++x) {
            const signed char here = meets[size_t(y) * columns + x];
            bool uniform = true;
            for (int dy = -kHillsEdgeMargin - 1; dy <= kHillsEdgeMargin + 1 && uniform; ++dy)
                for (int dx = -kHillsEdgeMargin; dx <= kHillsEdgeMargin && uniform; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    if (yy < 0 || xx < 0 || yy >= kDemoSceneHeight || xx >= columns) continue;
                    const signed char there = meets[size_t(yy) * columns + xx];
                    uniform = there < 0 || there == here;
                }
            if (!uniform) continue;
            if (here) {
                ++terrainPixels;
                if (pixel(x, y) == background) ++holes;
            } else if (pixel(x, y) != background) {
                ++strays;
            }
        }
    }
    EXPECT_GT(terrainPixels, 30000u);
    EXPECT_EQ(holes, 0u) << "background shows through the terrain";
    EXPECT_EQ(strays, 0u) << "terrain drawn where the map has none";
    EXPECT_EQ(RenderFrameRowsDifferingFrom(frame, Hills::SceneName(), "--seconds 1"), 0u);
}

// The terrain's colour where the camera looks: the test marches the ray of chosen pixels (over the
// hills' tops and valleys and on their slopes, away from the block and the grass) onto the height
// map's surface, and from the height and the normal there bakes the albedo and the light map's
// texel as MakeDemoGame did; the light map lights the terrain in place of the scene's ambient
// light, and the stage doubles the albedo under it: the pixel shows twice the albedo times the
// light, within llvmpipe's rounding.
TEST_F(RendererDemoHills, ThePixelsShowTheAlbedoUnderTheLightMap) {
    for (int frame = 0; frame < kHillsOneSecond; ++frame) pScene->RunOneFrame(kHillsFrame, 0xFFFFFFFFu);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const auto& camera = *static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera));
    Matrix44 inverse;
    ASSERT_TRUE(inverse.SetInverse(camera.GetViewProjection()));
    // x where sin(0.06 x) is 1 and -1, z 64 and where cos(0.05 (z - 64)) is -1: flat tops and valleys;
    // then three points on slopes.
    const float crest = 26.179939f, trough = 78.539816f, far = 1.1681469f;
    const Vector3 chosen[] = {Vector3(crest, 4.0f, 64.0f), Vector3(crest, 0.0f, far), Vector3(trough, 4.0f, far),
                              Vector3(90.0f, 0.0f, 90.0f), Vector3(40.0f, 0.0f, 90.0f), Vector3(100.0f, 0.0f, 40.0f)};
    for (const Vector3& point : chosen) {
        SCOPED_TRACE(::testing::Message() << point.x << ", " << point.z);
        float height = 0.0f;
        ASSERT_TRUE(MapHeight(point.x, point.z, height));
        int x = 0, y = 0;
        Project(Vector3(point.x, height, point.z), x, y);
        ASSERT_TRUE(IsInFrame(x, y)) << point.x << ", " << point.z << ": " << x << ", " << y;
        Vector3 hit;
        ASSERT_TRUE(RayHitsTerrain(inverse, x, y, 0.01f, hit)) << x << ", " << y;
        // The normal of the surface there, from the map's heights a unit to either side.
        float west = 0.0f, east = 0.0f, south = 0.0f, north = 0.0f;
        ASSERT_TRUE(MapHeight(hit.x - 1.0f, hit.z, west) && MapHeight(hit.x + 1.0f, hit.z, east));
        ASSERT_TRUE(MapHeight(hit.x, hit.z - 1.0f, north) && MapHeight(hit.x, hit.z + 1.0f, south));
        Vector3 normal(west - east, 2.0f, north - south);
        normal = normal * (1.0f / normal.GetLength());
        unsigned char albedo[3], encoded[3], light = 0;
        Hills::BakedTexel(hit.y, normal, albedo, encoded, light);
        u32 expected = 0xFF;
        for (int k = 0; k < 3; ++k)
            expected |= u32(std::min(255.0f, std::round(2.0f * float(albedo[k]) * float(light) / 255.0f)))
                        << (24 - 8 * k);
        EXPECT_TRUE(DemoSceneColorsNear(ReadPixel(x, y), expected))
            << "pixel " << x << ", " << y << " over " << hit.x << ", " << hit.y << ", " << hit.z;
    }
}

// The block's shadow: points of the block near its top front edge carried along the light onto the
// map's surface darken there, by no more than the scene's shadow colour; the ground beside the
// block and beyond the shadow's end stays as drawn with the light's shadows off.
TEST_F(RendererDemoHills, TheBlocksShadowDarkensTheHillsWhereItFalls) {
    for (int frame = 0; frame < kHillsOneSecond; ++frame) pScene->RunOneFrame(kHillsFrame, 0xFFFFFFFFu);
    ObjectLightAttributes* caster = nullptr;
    for (u32 i = 0; i < pScene->GetObjectCount(); ++i) {
        auto* light = static_cast<ObjectLightAttributes*>(pScene->GetObjectAt(i)->GetAttributes(Object::kTypeLight));
        if (light && (light->GetFlags() & ObjectLightAttributes::kFlagCastsShadows)) caster = light;
    }
    ASSERT_NE(caster, nullptr);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> shadowed = ReadFrame();
    caster->SetFlags(caster->GetFlags() & ~ObjectLightAttributes::kFlagCastsShadows);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> lit = ReadFrame();

    float ground = 0.0f;
    ASSERT_TRUE(MapHeight(Hills::BlockSpotX(), Hills::BlockSpotZ(), ground));
    // Where the light's ray from a point meets the map, in steps of a hundredth.
    const Vector3 direction = Hills::ShadowLightDirection();
    const auto onGround = [&](Vector3 p) {
        float height = 0.0f;
        while (MapHeight(p.x, p.z, height) && p.y > height) p = p + direction * 0.01f;
        return p;
    };
    const auto channels = [&](const std::vector<unsigned char>& frame, const Vector3& point, int* rgb) {
        int x = 0, y = 0;
        Project(point, x, y);
        ASSERT_TRUE(IsInFrame(x, y));
        const size_t at = (size_t(y) * kDemoSceneWidth + x) * 4;
        for (int k = 0; k < 3; ++k) rgb[k] = frame[at + k];
    };
    const float shadow = float(pScene->oShadowAmbientColor.GetRed()) / 255.0f;
    ASSERT_LT(shadow, 0.8f);
    const float front = Hills::BlockSpotZ() + 0.45f * Hills::kBlockSize, top = ground + 0.8f * Hills::kBlockSize;
    for (const float dx : {-0.4f, 0.0f, 0.4f}) {
        const Vector3 point = onGround(Vector3(Hills::BlockSpotX() + dx * Hills::kBlockSize, top, front));
        SCOPED_TRACE(::testing::Message() << "shadow at " << point.x << ", " << point.z);
        int dark[3], bright[3];
        channels(shadowed, point, dark);
        channels(lit, point, bright);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(dark[k], 0.85f * float(bright[k])) << k;
            EXPECT_GE(float(dark[k]), shadow * float(bright[k]) - kDemoSceneTolerance) << k;
        }
    }
    for (const Vector3& beside : {Vector3(-4.0f, 0.0f, 2.5f), Vector3(4.0f, 0.0f, 2.5f), Vector3(0.0f, 0.0f, 6.0f)}) {
        float height = 0.0f;
        const float x = Hills::BlockSpotX() + beside.x, z = Hills::BlockSpotZ() + beside.z;
        ASSERT_TRUE(MapHeight(x, z, height));
        int dark[3], bright[3];
        channels(shadowed, Vector3(x, height, z), dark);
        channels(lit, Vector3(x, height, z), bright);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(dark[k], bright[k]) << "lit at " << x << ", " << z;
    }
}

// The grass layer's quads stand where the camera projects the anchors MakeDemoGame placed, from
// the scene's first draw on: the middle of each quad changes when the layer is shown, to the
// anchors' colour under the layer's white texture.
TEST_F(RendererDemoHills, GrassStandsAtTheAnchorsProjectedPlaces) {
    for (int frame = 0; frame < kHillsOneSecond; ++frame) pScene->RunOneFrame(kHillsFrame, 0xFFFFFFFFu);
    Terrain& terrain = *pScene->GetTerrain();
    ASSERT_EQ(terrain.GetVegetationLayerCount(), 1u);
    TerrainVegetationLayer& layer = terrain.GetVegetationLayerAt(0);
    // The first draw of the scene shows the grass: the terrain picks the instances with the view
    // of the frame being drawn.
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(layer.aInstances.GetCount(), Hills::kGrassSide * Hills::kGrassSide);
    const std::vector<unsigned char> shown = ReadFrame();
    layer.iFlags |= TerrainVegetationLayer::kFlagHidden;
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> hidden = ReadFrame();
    for (unsigned a = 0; a < Hills::kGrassSide; ++a) {
        for (unsigned b = 0; b < Hills::kGrassSide; ++b) {
            const float x = Hills::GrassCornerX() + Hills::kGrassSpacing * float(a);
            const float z = Hills::GrassCornerZ() + Hills::kGrassSpacing * float(b);
            float height = 0.0f;
            ASSERT_TRUE(MapHeight(x, z, height));
            int px = 0, py = 0;
            Project(Vector3(x, height + 0.5f * Hills::kGrassHeight, z), px, py);
            ASSERT_TRUE(IsInFrame(px, py));
            const size_t at = (size_t(py) * kDemoSceneWidth + px) * 4;
            EXPECT_FALSE(std::equal(&shown[at], &shown[at] + 3, &hidden[at])) << "anchor " << a << ", " << b;
            const u32 colour = (u32(shown[at]) << 24) | (u32(shown[at + 1]) << 16) | (u32(shown[at + 2]) << 8) | 0xFF;
            EXPECT_TRUE(DemoSceneColorsNear(colour, Hills::kGrassColor)) << "anchor " << a << ", " << b;
        }
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
