// Occlusion culling in whole frames on llvmpipe: a box behind a wall that is a dynamic occluder
// is found hidden by its query and culled from the second reading, drawn again at the first
// reading once moved in front; debug drawing shows the query boxes in dark blue.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPIDebug.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererOcclusionFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

const u32 kCullingWallColor = 0xFF0000FFu;
const u32 kCullingBoxColor = 0x00FF00FFu;
// The query boxes' material colour 0x203040 as the draws show material colours: doubled, 0x80
// being full intensity.
const u32 kCullingQueryBoxColor = 0x406080FFu;

class RendererOcclusionCulling : public RendererOcclusionFixture {
protected:
    // One frame, finished: its queries have their results by the next frame.
    void DrawFrame() {
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        pDevice->Flush(true);
    }
    bool Listed(const Object* object) const {
        for (const Object* shown : pRenderer->GetVisibleShapes())
            if (shown == object) return true;
        return false;
    }
    static bool Near(u32 a, u32 b) {
        for (int shift = 8; shift < 32; shift += 8) {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d < -2 || d > 2) return false;
        }
        return true;
    }
    u32 Centre() const { return ReadPixel(kWidth / 2, kHeight / 2); }
};

TEST_F(RendererOcclusionCulling, BoxBehindWallIsCulledFromTheSecondReadingAndDrawnOnceSeen) {
    AddOccluder(Vector3(0.0f, 0.0f, -5.0f), BoxMesh(Vector3(20.0f, 20.0f, 0.5f)), ColorMaterial(kCullingWallColor));
    Object* box =
        AddShape(Vector3(0.0f, 0.0f, -10.0f), BoxMesh(Vector3(1.0f, 1.0f, 1.0f)), ColorMaterial(kCullingBoxColor));
    pScene->fPotentiallyOccludedObjectMaxSize = 8000.0f;

    // Frame 1 submits; each later frame reads the frame before.
    DrawFrame();
    EXPECT_EQ(pOcclusion->GetOccludeeMaxSize(), 8000.0f);
    EXPECT_EQ(HiddenCount(box), 0u);
    EXPECT_TRUE(Listed(box));
    DrawFrame();
    EXPECT_EQ(HiddenCount(box), 1u);
    EXPECT_TRUE(Listed(box));
    DrawFrame();
    EXPECT_EQ(HiddenCount(box), 2u);
    EXPECT_FALSE(Listed(box));
    EXPECT_TRUE(Near(Centre(), kCullingWallColor));

    // In front of the wall: the reading of its old place still culls it, the next one shows it.
    MoveTo(box, Vector3(0.0f, 0.0f, -3.0f));
    DrawFrame();
    EXPECT_FALSE(Listed(box));
    EXPECT_TRUE(Near(Centre(), kCullingWallColor)) << std::hex << Centre();
    DrawFrame();
    EXPECT_EQ(HiddenCount(box), 0u);
    EXPECT_TRUE(Listed(box));
    EXPECT_TRUE(Near(Centre(), kCullingBoxColor)) << std::hex << Centre();
}

// A wall and a box of one material would make one batch, drawn only after the queries: the wall
// is kept out of the box's batch, so that its depth hides the box from its query.
TEST_F(RendererOcclusionCulling, AnOccluderSharesNoBatchWithTheShapesAfterIt) {
    GFXMaterial* material = ColorMaterial(kCullingWallColor);
    AddOccluder(Vector3(0.0f, 0.0f, -5.0f), BoxMesh(Vector3(20.0f, 20.0f, 0.5f)), material);
    Object* box = AddShape(Vector3(0.0f, 0.0f, -10.0f), BoxMesh(Vector3(1.0f, 1.0f, 1.0f)), material);
    ASSERT_TRUE(pRenderer->GetUseBatching());
    pRenderer->SetupDisplayLists(pCamera, false);
    ASSERT_EQ(pRenderer->GetOpaqueQueue().GetCount(), 2u);
    ASSERT_TRUE(pRenderer->GetOpaqueQueue()[0].iFlags & pRenderer->GetOpaqueQueue()[1].iFlags &
                RenderInfo::kFlagBatchable);
    for (int frame = 0; frame < 3; ++frame) DrawFrame();
    EXPECT_EQ(HiddenCount(box), 2u);
    EXPECT_FALSE(Listed(box));
}

// Two boxes side by side with a gap between them: the query box spans the gap, so with debug
// drawing on (as the debug script package's occlusion volumes filter sets it) the gap shows it.
TEST_F(RendererOcclusionCulling, DebugDrawShowsTheQueryBoxesInDarkBlue) {
    GFXMesh* pair = NewResource<GFXMesh>(Resource::kTypeMesh);
    for (const float x : {-1.0f, 1.0f})
        ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(pair->CreateSubset(), Vector3(1.0f, 1.0f, 1.0f),
                                                                 Vector3(x, 0.0f, 0.0f)));
    pair->ComputeBoundingVolumes();
    AddShape(Vector3(0.0f, 0.0f, -5.0f), pair, ColorMaterial(kCullingBoxColor));
    // A small occluder in a corner of the view, so that queries are submitted.
    AddOccluder(Vector3(3.5f, 1.5f, -6.0f), BoxMesh(Vector3(0.5f, 0.5f, 0.5f)), ColorMaterial(kCullingWallColor));
    pScene->oBackgroundColor = GFXColor(0x000000FFu);

    DrawFrame();
    EXPECT_TRUE(Near(Centre(), 0x000000FFu)) << std::hex << Centre();
    AIScriptAPIDebug::SetDisplayFilter(AIScriptAPIDebug::kDisplayFilterOcclusionVolumes, true);
    EXPECT_TRUE(pOcclusion->IsDebugDrawEnabled());
    DrawFrame();
    EXPECT_TRUE(Near(Centre(), kCullingQueryBoxColor)) << std::hex << Centre();
    // Another filter changes nothing; switched off, the gap is empty again.
    AIScriptAPIDebug::SetDisplayFilter(2, false);
    EXPECT_TRUE(pOcclusion->IsDebugDrawEnabled());
    AIScriptAPIDebug::SetDisplayFilter(AIScriptAPIDebug::kDisplayFilterOcclusionVolumes, false);
    DrawFrame();
    EXPECT_TRUE(Near(Centre(), 0x000000FFu)) << std::hex << Centre();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
