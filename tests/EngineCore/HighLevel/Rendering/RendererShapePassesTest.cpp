// The shape passes of the camera pass on llvmpipe: which display modes draw shapes, the fog
// switches and buffers a draw is given, the fades of normal mapping and specular light by screen
// size, per-pixel lighting above the scene's minimum size, outlines, the z-shell depth pre-pass,
// the sky box faces and batched subsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

class RendererShapePasses : public RendererSceneFixture {
protected:
    void SetUp() override {
        RendererSceneFixture::SetUp();
        ASSERT_TRUE(pDevice->BeginScene(true, true, true));
    }
    void TearDown() override {
        if (pDevice && pDevice->oInput.bInScene) pDevice->EndScene();
        RendererSceneFixture::TearDown();
    }
    // Draw calls made by the function.
    template <typename F>
    u32 DrawsOf(F&& f) {
        const u32 before = pDevice->oStatistics.iDrawCalls;
        f();
        return pDevice->oStatistics.iDrawCalls - before;
    }
    u32 OpaqueDraws() {
        pRenderer->SetupDisplayLists(pCamera, true);
        return DrawsOf([&] { pRenderer->DrawOpaqueShapeObjects(pCamera, true); });
    }
    u32 TransparentDraws() {
        pRenderer->SetupDisplayLists(pCamera, true);
        return DrawsOf([&] { pRenderer->DrawTransparentShapeObjects(pCamera, false); });
    }
    // The first queue entry of the shape, after the display lists.
    RenderInfo EntryOf(const Object* shape) {
        pRenderer->SetupDisplayLists(pCamera, true);
        for (const Array<RenderInfo>* queue : {&pRenderer->GetOpaqueQueue(), &pRenderer->GetAlphaQueue()})
            for (const RenderInfo& info : *queue)
                if (info.pObject == shape) return info;
        ADD_FAILURE() << "the shape has no queue entry";
        return RenderInfo();
    }
    GFXMaterial* UnlitMaterial() {
        GFXMaterial* material = NewMaterial();
        material->SetEmissiveColor(GFXColor(0x808080FFu));
        return material;
    }
    // A texture of the fixture's own (one white texel), released by TearDown.
    GFXTexture* ShapePassesTexture() { return NewResource<GFXTexture>(Resource::kTypeTexture); }
    // A mesh of one indexed unit quad facing +Z per x offset, one subset each.
    GFXMesh* QuadsMesh(const std::vector<float>& offsets) {
        GFXMesh* mesh = NewResource<GFXMesh>(Resource::kTypeMesh);
        for (const float x : offsets) {
            GFXVertexBuffer* vertices = nullptr;
            GFXIndexBuffer* indices = nullptr;
            EXPECT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex,
                                                GFXVertexBuffer::kUsageStatic, 0, 4, &vertices));
            EXPECT_TRUE(GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, 6, &indices));
            if (!vertices || !indices) return mesh;
            EXPECT_TRUE(vertices->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
            const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (u32 k = 0; k < 4; ++k) {
                *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, k) =
                    Vector3(x + corners[k][0], corners[k][1], 0.0f);
                *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kNormal, k) = Vector3(0.0f, 0.0f, 1.0f);
            }
            vertices->Unlock();
            EXPECT_TRUE(indices->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone));
            const u32 quad[6] = {0, 1, 2, 2, 3, 0};
            for (u32 i = 0; i < 6; ++i) indices->SetLockedIndex(i, quad[i]);
            indices->Unlock();
            GFXMeshSubset* subset = mesh->CreateSubset();
            subset->SetVB(vertices);
            subset->SetIB(indices);
            vertices->Release();
            indices->Release();
        }
        mesh->ComputeBoundingVolumes();
        return mesh;
    }
    // The opaque pass over a cleared frame: its image (rows from the bottom) and its draw calls.
    std::vector<u32> OpaqueImage(u32& draws) {
        Fill(0x000000FFu);
        draws = OpaqueDraws();
        std::vector<u32> image;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) image.push_back(ReadPixel(x, y));
        return image;
    }
    // Draw calls that reached GL while the opaque pass ran.
    u32 RecordedOpaqueDraws() {
        pRenderer->SetupDisplayLists(pCamera, true);
        Velmora::Test::RecordingGLDriver recorder;
        GFXDeviceContext::GetCurrent()->ForgetSentState();
        pRenderer->DrawOpaqueShapeObjects(pCamera, true);
        u32 draws = 0;
        for (const char* function : {"glDrawArrays", "glDrawElements", "glDrawRangeElementsEXT"})
            draws += u32(recorder.GetCalls(function).size());
        return draws;
    }
};

const Vector3 kShapePassesAhead(0.0f, 0.0f, -5.0f);

// Modes 1, 2 and 4 draw no shapes at all; 0, 3 and 5 draw both queues.
TEST_F(RendererShapePasses, OnlyDisplayModesZeroThreeAndFiveDrawShapes) {
    AddShape(kShapePassesAhead, nullptr, UnlitMaterial());
    Object* glass = AddShape(Vector3(1.0f, 0.0f, -5.0f), nullptr, UnlitMaterial());
    Instance(glass).SetOpacity(128);
    for (u32 mode = 0; mode <= 5; ++mode) {
        pRenderer->SetDisplayMode(mode);
        const bool draws = mode == 0 || mode == 3 || mode == 5;
        EXPECT_EQ(OpaqueDraws() > 0, draws) << "mode " << mode;
        EXPECT_EQ(TransparentDraws() > 0, draws) << "mode " << mode;
    }
    pRenderer->SetDisplayMode(0);
}

// The material's fog switch F over the scene's distance (D), height (H) and combined (C) fog.
// Height fog alone reaches a subset only when the fog level is above its lowest point (the unit
// cube's lowest y is -0.5 in its own coordinates, wherever it stands).
TEST_F(RendererShapePasses, FogSwitchesFollowTheSceneAndTheMaterial) {
    struct Case {
        bool bD, bH, bC, bF;
        float fLevel;
        bool bFog, bHeightFog, bPlane, bCombined;
    };
    const Case cases[] = {
        {false, true, false, true, 0.0f, true, true, false, false},
        {false, true, false, true, -1.0f, false, false, false, false},
        {false, true, true, true, 0.0f, true, true, false, false},
        {false, true, false, false, 0.0f, false, false, false, false},
        {true, false, false, true, 0.0f, true, false, true, false},
        {true, true, false, true, 0.0f, true, true, true, false},
        {true, true, true, true, -10.0f, true, true, true, true},
        {true, true, true, false, 0.0f, false, false, false, false},
        {true, false, true, true, 0.0f, true, false, true, false},
        {false, false, true, true, 0.0f, false, false, false, false},
    };
    GFXMaterial* material = UnlitMaterial();
    material->SetUseFog(true);
    // High above the fog level in the world: only the subset's own box counts.
    Object* shape = AddShape(Vector3(0.0f, 2.0f, -5.0f), nullptr, material);
    for (const Case& c : cases) {
        material->SetUseFog(c.bF);
        pRenderer->bDistanceFog = c.bD;
        pRenderer->bHeightFog = c.bH;
        pRenderer->bCombinedFog = c.bC;
        pRenderer->fHeightFogLevel = c.fLevel;
        const RenderInfo entry = EntryOf(shape);
        ASSERT_TRUE(pRenderer->SetupShapeDraw(pCamera, entry));
        const std::string name = std::string("D") + char('0' + c.bD) + " H" + char('0' + c.bH) + " C" +
                                 char('0' + c.bC) + " F" + char('0' + c.bF) + " level " + std::to_string(c.fLevel);
        EXPECT_EQ(pDevice->oDraw.bFog != 0, c.bFog) << name;
        EXPECT_EQ(pDevice->oDraw.bHeightFog != 0, c.bHeightFog) << name;
        EXPECT_EQ(pDevice->oStageInput.bHeightFogPlane != 0, c.bPlane) << name;
        EXPECT_EQ(pDevice->oStageInput.bHeightFogOption != 0, c.bCombined) << name;
    }
    pRenderer->ReleaseShapeDrawState();
}

// The subset's levels of detail are chosen by the entry's screen size.
TEST_F(RendererShapePasses, LevelOfDetailFollowsTheScreenSize) {
    GFXMesh* mesh = CubeMesh({Vector3(0.0f, 0.0f, 0.0f)});
    GFXMeshSubset* subset = mesh->GetSubsetAt(0);
    ASSERT_TRUE(subset->BuildIB());
    GFXIndexBuffer* coarse = nullptr;
    GFXIndexBuffer* coarser = nullptr;
    ASSERT_TRUE(GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, 12, &coarse));
    ASSERT_TRUE(GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, 6, &coarser));
    subset->AddLOD(coarse, 0.5f);
    subset->AddLOD(coarser, 0.1f);
    coarse->Release();
    coarser->Release();
    Object* shape = AddShape(kShapePassesAhead, mesh, UnlitMaterial());
    RenderInfo entry = EntryOf(shape);
    const struct {
        float fScreenSize;
        const GFXIndexBuffer* pExpected;
    } cases[] = {{1.0f, subset->GetIB()}, {0.6f, subset->GetIB()}, {0.3f, coarse}, {0.05f, coarser}};
    for (const auto& c : cases) {
        entry.fScreenSize = c.fScreenSize;
        ASSERT_TRUE(pRenderer->SetupShapeDraw(pCamera, entry));
        EXPECT_EQ(pDevice->oDraw.pIndexBuffer, c.pExpected) << "screen size " << c.fScreenSize;
    }
    pRenderer->ReleaseShapeDrawState();
}

// Per-pixel lighting is allowed only to a draw whose screen size lies strictly above the scene's
// minimum, whatever that minimum is.
TEST_F(RendererShapePasses, PerPixelLightingFromAboveTheScenesMinimumSize) {
    ASSERT_TRUE(pDevice->oInput.bProgrammableVertex && pDevice->oInput.bProgrammableFragment);
    Object* shape = AddShape(kShapePassesAhead, CubeMesh({Vector3(0.0f, 0.0f, 0.0f)}), UnlitMaterial());
    RenderInfo entry = EntryOf(shape);
    const struct {
        float fMinimum;
        float fScreenSize;
        bool bAllowed;
    } cases[] = {
        {0.03f, 0.5f, true}, {0.03f, 0.03f, false}, {0.03f, 0.01f, false}, {-1.0f, 0.0f, true}, {2.0f, 1.0f, false}};
    for (const auto& c : cases) {
        pScene->fPerPixelLightingMinScreenSize = c.fMinimum;
        entry.fScreenSize = c.fScreenSize;
        ASSERT_TRUE(pRenderer->SetupShapeDraw(pCamera, entry));
        EXPECT_EQ(pDevice->oDraw.bPerPixelLightingAllowed != 0, c.bAllowed) << c.fMinimum << " " << c.fScreenSize;
    }
    pRenderer->ReleaseShapeDrawState();
}

// Lightmap coordinates of another count than the vertices are drawn from the subset's unindexed
// copies; coordinates beside the vertices keep the indexed draw, as does a subset without a
// lightmap texture.
TEST_F(RendererShapePasses, LightmapsOfAnotherVertexCountDrawUnindexed) {
    const struct {
        const char* sName;
        u32 iLightMapVertices;
        bool bTexture;
        bool bUnindexed;
    } cases[] = {{"one per index", 36, true, true},
                 {"one per vertex", 8, true, false},
                 {"no lightmap texture", 36, false, false}};
    for (const auto& c : cases) {
        GFXMesh* mesh = CubeMesh({Vector3(0.0f, 0.0f, 0.0f)}, 8);
        GFXMeshSubset* subset = mesh->GetSubsetAt(0);
        // Twelve triangles over the eight corners.
        GFXIndexBuffer* indices = nullptr;
        ASSERT_TRUE(GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, 36, &indices));
        ASSERT_TRUE(indices->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone));
        for (u32 i = 0; i < 36; ++i) indices->SetLockedIndex(i, i % 8);
        indices->Unlock();
        subset->SetIB(indices);
        indices->Release();
        Object* shape = AddShape(kShapePassesAhead, mesh, UnlitMaterial());
        GFXVertexBuffer* coordinates = nullptr;
        ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kFormatTex, GFXVertexBuffer::kUsageStatic, 0,
                                            c.iLightMapVertices, &coordinates));
        Instance(shape).SetLightMapVB(0, coordinates);
        coordinates->Release();
        if (c.bTexture) Instance(shape).SetLightMapTexture(ShapePassesTexture());

        ASSERT_TRUE(pRenderer->SetupShapeDraw(pCamera, EntryOf(shape))) << c.sName;
        if (c.bUnindexed) {
            EXPECT_EQ(pDevice->oDraw.pIndexBuffer, nullptr) << c.sName;
            ASSERT_NE(subset->GetRuntimeUnindexedVB(), nullptr) << c.sName;
            EXPECT_EQ(pDevice->oDraw.pVertexBuffer, subset->GetRuntimeUnindexedVB()) << c.sName;
            EXPECT_EQ(pDevice->oDraw.pVertexBuffer->GetVertexCount(), 36u) << c.sName;
        } else {
            EXPECT_EQ(pDevice->oDraw.pIndexBuffer, subset->GetIB()) << c.sName;
            EXPECT_EQ(pDevice->oDraw.pVertexBuffer, subset->GetVB()) << c.sName;
        }
        pRenderer->ReleaseShapeDrawState();
        Remove(shape);
    }
}

// Normal mapping is taken away below the minimum size, kept above the fade size and faded
// linearly between; equal sizes leave no ramp.
TEST(RendererShapeFades, NormalMapAttenuationBySize) {
    const struct {
        float s, n0, n1, expected;
    } cases[] = {{0.05f, 0.1f, 0.3f, 1.0f}, {0.1f, 0.1f, 0.3f, 1.0f}, {0.15f, 0.1f, 0.3f, 0.75f},
                 {0.2f, 0.1f, 0.3f, 0.5f},  {0.3f, 0.1f, 0.3f, 0.0f}, {0.5f, 0.1f, 0.3f, 0.0f},
                 {0.2f, 0.2f, 0.2f, 1.0f},  {0.25f, 0.2f, 0.2f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Renderer::ComputeNormalMapAttenuation(c.s, c.n0, c.n1), c.expected, 1e-5f)
            << c.s << " in " << c.n0 << ".." << c.n1;
}

// Below the minimum size the specular becomes black at full weight; between the sizes it fades by
// weight, or, under an instance override, by the blended colour itself; above the fade size it
// stays.
TEST(RendererShapeFades, SpecularFadeBySize) {
    const struct {
        const char* sName;
        float s;
        u32 iMaterial, iOverride;
        bool bChanged;
        u32 iExpected;
    } cases[] = {
        {"above the fade size", 0.5f, 0xFFFFFFFFu, 0u, false, 0u},
        {"at the fade size", 0.3f, 0xFFFFFFFFu, 0u, false, 0u},
        {"below the minimum", 0.05f, 0xFFFFFFFFu, 0u, true, 0x000000FFu},
        {"half way", 0.2f, 0xFFFFFFFFu, 0u, true, 0x0000007Fu},
        {"a quarter in", 0.15f, 0xFFFFFFFFu, 0u, true, 0x000000BFu},
        {"override, below the minimum", 0.05f, 0x204060FFu, 0xFF0000FFu, true, 0x000000FFu},
        {"full override, half way", 0.2f, 0x204060FFu, 0xC8640AFFu, true, 0x653306FFu},
        {"half override, half way", 0.2f, 0x000000FFu, 0xC8C8C880u, true, 0x333333FFu},
    };
    for (const auto& c : cases) {
        GFXColor result(0x12345678u);
        EXPECT_EQ(Renderer::ComputeSpecularFade(c.s, 0.1f, 0.3f, GFXColor(c.iMaterial), GFXColor(c.iOverride), result),
                  c.bChanged)
            << c.sName;
        if (c.bChanged) {
            EXPECT_EQ(result.iRGBA, c.iExpected) << c.sName;
        }
    }
}

// An outlined material is drawn again as lines in the outline material: one more draw than
// without the outline, in both queues.
TEST_F(RendererShapePasses, OutlinedMaterialsAreDrawnTwice) {
    GFXMaterial* material = UnlitMaterial();
    Object* shape = AddShape(kShapePassesAhead, nullptr, material);
    const u32 opaque = OpaqueDraws();
    Instance(shape).SetOpacity(128);
    const u32 transparent = TransparentDraws();
    Instance(shape).SetOpacity(255);
    ASSERT_GT(opaque, 0u);
    ASSERT_GT(transparent, 0u);
    material->SetUseOutline(true);
    EXPECT_EQ(OpaqueDraws(), opaque + 1);
    Instance(shape).SetOpacity(128);
    EXPECT_EQ(TransparentDraws(), transparent + 1);
    // Nothing of the outline stays bound after the pass.
    EXPECT_EQ(pDevice->oDraw.pMaterial, nullptr);
    EXPECT_EQ(pDevice->oDraw.pVertexBuffer, nullptr);
}

// A transparent z-shell material with depth writes lays down its depth in a draw of its own from
// 8 vertices on; a smaller subset is drawn as without the switch, with the material's own depth
// writes.
TEST_F(RendererShapePasses, ZShellPrePassOnlyFromEightVertices) {
    ASSERT_TRUE(pDevice->oCaps.bZShellPrePass);
    const struct {
        u32 iVertices;
        bool bPrePass;
    } cases[] = {{36, true}, {8, true}, {7, false}, {6, false}};
    for (const auto& c : cases) {
        GFXMaterial* material = UnlitMaterial();
        material->SetUseDepthWrite(true);
        // New materials have the switch on.
        material->SetUseZShellForTransparency(false);
        Object* shape = AddShape(kShapePassesAhead, CubeMesh({Vector3()}, c.iVertices), material);
        Instance(shape).SetOpacity(128);
        const u32 plain = TransparentDraws();
        EXPECT_TRUE(pDevice->oInput.bDepthWrite) << c.iVertices << " vertices";
        material->SetUseZShellForTransparency(true);
        EXPECT_EQ(TransparentDraws(), plain + (c.bPrePass ? 1u : 0u)) << c.iVertices << " vertices";
        // The blended draw's depth writes are the last set.
        EXPECT_EQ(pDevice->oInput.bDepthWrite != 0, !c.bPrePass) << c.iVertices << " vertices";
        Remove(shape);
    }
}

// A sky box with only its top face draws that face alone; without faces nothing changes.
TEST_F(RendererShapePasses, SkyBoxDrawsTheFacesItHas) {
    const Matrix44 projection = pDevice->oInput.mProjection;
    EXPECT_EQ(DrawsOf([&] { EXPECT_FALSE(pRenderer->DrawSkyBox(pCamera)); }), 0u);
    EXPECT_EQ(std::memcmp(&pDevice->oInput.mProjection, &projection, sizeof(projection)), 0);

    pScene->SetSkyBoxTexturePositiveY(ShapePassesTexture());
    EXPECT_EQ(DrawsOf([&] { EXPECT_TRUE(pRenderer->DrawSkyBox(pCamera)); }), 1u);
    // The projection is the camera's again and the material keeps no face.
    EXPECT_EQ(std::memcmp(&pDevice->oInput.mProjection, &projection, sizeof(projection)), 0);
    EXPECT_EQ(pRenderer->GetSkyBoxMaterial()->GetMapSource(GFXMaterial::kSlotEffectMap0), nullptr);
    pScene->SetSkyBoxTexturePositiveY(nullptr);
}

// Three batchable subsets of one material are drawn as one batch: one GL draw, moved to the
// world on the processor, with the pixels of three draws. A mirrored object's subsets are refused
// by the batch and each drawn on its own, as without batching.
TEST_F(RendererShapePasses, BatchableSubsetsDrawAsOne) {
    const float s = std::sin(0.25f), c = std::cos(0.25f);
    const struct {
        const char* sName;
        Vector3 vScale;
        u32 iBatchedDraws;
    } cases[] = {{"turned", Vector3(1.0f, 1.0f, 1.0f), 1}, {"mirrored", Vector3(-1.0f, 1.0f, 1.0f), 3}};
    for (const auto& k : cases) {
        GFXMaterial* material = UnlitMaterial();
        material->SetDoubleSided(true);
        Object* shape = AddShape(kShapePassesAhead, QuadsMesh({-1.5f, 0.0f, 1.5f}), material);
        shape->GetTransform().SetRotation(Quaternion(0.0f, s, 0.0f, c), kGlobalSpace);
        shape->GetTransform().SetScale(k.vScale);
        shape->Update(true);
        pRenderer->SetupDisplayLists(pCamera, true);
        ASSERT_EQ(pRenderer->GetOpaqueQueue().GetCount(), 3u) << k.sName;
        for (const RenderInfo& entry : pRenderer->GetOpaqueQueue())
            ASSERT_TRUE(entry.iFlags & RenderInfo::kFlagBatchable) << k.sName;

        u32 draws[2] = {0, 0};
        std::vector<u32> images[2];
        for (const bool batching : {false, true}) {
            pRenderer->SetUseBatching(batching);
            images[batching] = OpaqueImage(draws[batching]);
        }
        EXPECT_EQ(draws[0], 3u) << k.sName;
        EXPECT_EQ(draws[1], k.iBatchedDraws) << k.sName;
        EXPECT_EQ(RecordedOpaqueDraws(), k.iBatchedDraws) << k.sName;
        u32 lit = 0, differing = 0;
        for (size_t i = 0; i < images[0].size(); ++i) {
            lit += images[1][i] != 0x000000FFu;
            differing += images[0][i] != images[1][i];
        }
        EXPECT_GT(lit, 100u) << k.sName;
        EXPECT_EQ(differing, 0u) << k.sName;
        // Nothing of the batch stays open or bound after the pass.
        EXPECT_EQ(pRenderer->GetCurrentBatchVertexBuffer(), nullptr) << k.sName;
        EXPECT_EQ(pDevice->oDraw.pVertexBuffer, nullptr) << k.sName;
        Remove(shape);
    }
    pRenderer->SetUseBatching(true);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
