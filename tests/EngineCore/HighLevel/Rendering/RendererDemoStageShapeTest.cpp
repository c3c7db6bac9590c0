// The "shape" package's operations seen in frames of the demo game's "Stage" on llvmpipe: another
// material of the pack on the block's subset, the block's light mask without the light's bit, its
// diffuse and opacity overrides, and a large mesh half in view drawn with its triangles culled
// against the frustum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoStageBlock.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace EngineCore {
namespace ShapeStageTest {

namespace Stage = Velmora::Test::DemoStage;

class RendererDemoStageShape : public RendererDemoStageBlockFixture {
protected:

    // The colour at the middle of the block's top.
    u32 TopOfTheBlock() const {
        int x = 0, y = 0;
        Project(Vector3(0.0f, 2.0f, 0.0f), x, y);
        EXPECT_TRUE(IsInFrame(x, y));
        return ReadPixel(x, y);
    }
    // The triangles the device drew for one frame.
    u32 DrawnTriangles() {
        pDevice->oStatistics.iTriangles = 0;
        EXPECT_TRUE(pRenderer->Draw(pScene, true));
        return pDevice->oStatistics.iTriangles;
    }
};

u32 LitByStage(GFXColor texel, float incidence) {
    return DemoSceneLit(texel, Stage::MaterialAmbient(), Stage::SceneAmbient(), Stage::MaterialDiffuse(),
                        Stage::LightColor(), incidence);
}

TEST_F(RendererDemoStageShape, AnotherMaterialOfThePackChangesTheBlocksLitColour) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(DemoSceneColorsNear(TopOfTheBlock(), LitByStage(Stage::BlockTexel(), 1.0f)));
    AIScriptAPIShape::SetMeshSubsetMaterial(pBlock, 0, StringView(Stage::FloorName(), 10));
    ASSERT_EQ(AIScriptAPIShape::GetMeshSubsetMaterialName(pBlock, 0), String(Stage::FloorName()));
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(DemoSceneColorsNear(TopOfTheBlock(), LitByStage(Stage::FloorTexel(), 1.0f)));
}

TEST_F(RendererDemoStageShape, WithoutTheLightsMaskBitTheBlockShowsOnlyItsAmbientColour) {
    AIScriptAPIShape::SetMeshLightMaskBit(pBlock, 0, false);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(DemoSceneColorsNear(TopOfTheBlock(), LitByStage(Stage::BlockTexel(), 0.0f)));
    // The floor beside it keeps the light.
    int x = 0, y = 0;
    Project(Vector3(-3.0f, 0.0f, 2.0f), x, y);
    EXPECT_TRUE(DemoSceneColorsNear(ReadPixel(x, y), LitByStage(Stage::FloorTexel(), 1.0f)));
    AIScriptAPIShape::SetMeshLightMaskBit(pBlock, 0, true);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(DemoSceneColorsNear(TopOfTheBlock(), LitByStage(Stage::BlockTexel(), 1.0f)));
}

// A diffuse override of factor 1 takes the place of the material's diffuse colour in the light's
// term; factor 0 gives the material's own back.
TEST_F(RendererDemoStageShape, ADiffuseOverrideTintsTheLitBlockUntilItsFactorIs0) {
    AIScriptAPIShape::OverrideMeshSubsetMaterialDiffuse(pBlock, 0, 1.0f, 0.25f, 0.0f, 1.0f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    // 0.25 is the channel byte 63.
    const u32 tinted = DemoSceneLit(Stage::BlockTexel(), Stage::MaterialAmbient(), Stage::SceneAmbient(),
                                    GFXColor(255, 63, 0, 255), Stage::LightColor(), 1.0f);
    ASSERT_FALSE(DemoSceneColorsNear(tinted, LitByStage(Stage::BlockTexel(), 1.0f))) << "the tint shows";
    EXPECT_TRUE(DemoSceneColorsNear(TopOfTheBlock(), tinted));
    // The pack's material, which other shapes may show, keeps its own colour.
    EXPECT_EQ(AIScriptAPIShape::GetMeshInstance(pBlock)->GetMaterialAt(0)->GetDiffuseColor(), Stage::MaterialDiffuse());
    AIScriptAPIShape::OverrideMeshSubsetMaterialDiffuse(pBlock, 0, 1.0f, 0.25f, 0.0f, 0.0f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(DemoSceneColorsNear(TopOfTheBlock(), LitByStage(Stage::BlockTexel(), 1.0f)));
}

// An opacity override of 0.5 with factor 1 lays half the lit block over what lies behind it, which
// the frame shows where the block is hidden by an opacity override of 0.
TEST_F(RendererDemoStageShape, AnOpacityOverrideOfAHalfBlendsTheBlockOverTheFloor) {
    AIScriptAPIShape::OverrideMeshSubsetMaterialOpacity(pBlock, 0, 0.0f, 1.0f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const u32 behind = TopOfTheBlock();
    const u32 lit = LitByStage(Stage::BlockTexel(), 1.0f);
    ASSERT_FALSE(DemoSceneColorsNear(behind, lit)) << "the block is hidden";
    AIScriptAPIShape::OverrideMeshSubsetMaterialOpacity(pBlock, 0, 0.5f, 1.0f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    u32 blended = 0xFF;
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const float mix = 0.5f * float((lit >> shift) & 0xFF) + 0.5f * float((behind >> shift) & 0xFF);
        blended |= u32(std::round(mix)) << shift;
    }
    EXPECT_TRUE(DemoSceneColorsNear(TopOfTheBlock(), blended));
    // Factor 0 switches the override off: the block is opaque again.
    AIScriptAPIShape::OverrideMeshSubsetMaterialOpacity(pBlock, 0, 0.5f, 0.0f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(DemoSceneColorsNear(TopOfTheBlock(), lit));
}

// A row of small separate triangles in front of the block, from the left of the frame to far past
// its right edge: with culling on, the device draws those in view and at most a few leaves of the
// culling tree more, and the frame does not change.
TEST_F(RendererDemoStageShape, FrustumCullingDrawsOnlyTheTrianglesInView) {
    constexpr u32 kTriangles = 4000;
    constexpr float kStep = 0.005f;
    // A first frame sets the camera up for the projections below.
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    // The object shows the row from the start, so that it holds the mesh whatever fails.
    Object* shape = pScene->CreateObject(Object::kTypeShape);
    ASSERT_NE(shape, nullptr);
    shape->SetFlags(shape->GetFlags() | Object::kFlagVisible);
    const AIScriptAPIHandleResult made = AIScriptAPIShape::CreateRuntimeMesh(shape, false);
    GFXMesh* row = static_cast<GFXMesh*>(made.pObject);
    ASSERT_NE(row, nullptr);
    GFXVertexBuffer* vertices = nullptr;
    ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageStatic, 0,
                                        kTriangles * 3, &vertices));
    if (!vertices->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        vertices->Release();
        FAIL() << "the row's vertices cannot be written";
    }
    u32 inView = 0;
    for (u32 t = 0; t < kTriangles; ++t) {
        const float left = -2.0f + kStep * float(t);
        const Vector3 corners[3] = {Vector3(left, 0.5f, 3.0f), Vector3(left + kStep * 0.5f, 0.5f, 3.0f),
                                    Vector3(left, 0.6f, 3.0f)};
        bool seen = false;
        for (u32 c = 0; c < 3; ++c) {
            float* p = vertices->GetLockedComponent<float>(GFXVertexBuffer::kPosition, t * 3 + c);
            p[0] = corners[c].x;
            p[1] = corners[c].y;
            p[2] = corners[c].z;
            float* n = vertices->GetLockedComponent<float>(GFXVertexBuffer::kNormal, t * 3 + c);
            n[0] = 0.0f;
            n[1] = 0.0f;
            n[2] = 1.0f;
            int x = 0, y = 0;
            Project(corners[c], x, y);
            seen = seen || IsInFrame(x, y);
        }
        inView += seen ? 1 : 0;
    }
    vertices->Unlock();
    row->CreateSubset()->SetVB(vertices);
    vertices->Release();
    row->ComputeBoundingVolumes();
    ASSERT_GT(inView, kTriangles / 8);
    ASSERT_LT(inView, kTriangles / 2);
    AIScriptAPIShape::SetMeshMaterial(shape, StringView(Stage::BlockName(), 10));
    shape->Update(true);

    const u32 whole = DrawnTriangles();
    const std::vector<unsigned char> plain = ReadFrame();
    AIScriptAPIShape::EnableMeshFrustumCulling(shape, true);
    ASSERT_NE(AIScriptAPIShape::GetMeshInstance(shape)->GetRuntimeDynamicIB(0), nullptr);
    const u32 culled = DrawnTriangles();
    ASSERT_GT(whole, culled);
    const u32 rowDrawn = kTriangles - (whole - culled);
    EXPECT_GE(rowDrawn, inView);
    EXPECT_LE(rowDrawn, inView + 256) << "more than two leaves of 128 triangles past the frame";
    EXPECT_TRUE(ReadFrame() == plain);
    // Off again: every triangle is drawn.
    AIScriptAPIShape::EnableMeshFrustumCulling(shape, false);
    EXPECT_EQ(DrawnTriangles(), whole);
}

}  // namespace ShapeStageTest
}  // namespace EngineCore
}  // namespace Velmora
