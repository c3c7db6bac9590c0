// The terrain base step of the camera pass on llvmpipe: the material and lights of each display
// mode, the fog switches of a node by the scene's fog and the node's lowest point, the node's
// texture mapping, the light-map mapping put back after each node, wireframe and the sixth mode's
// switch as they reach GL, and the pass of a frame drawing the terrain.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"
#include "tests/support/RecordingGLDriver.h"
#include "tests/support/TerrainGrid.h"

namespace Velmora {
namespace EngineCore {
namespace {

class RendererTerrainBase : public RendererSceneFixture {
protected:
    // Two chunks of 4 units side by side (x 0 and 4, z 0, heights -1 to 1 in their boxes), every
    // leaf active for the camera 10 units in front of them.
    void SetUp() override {
        RendererSceneFixture::SetUp();
        ASSERT_TRUE(pScene->CreateTerrain());
        pTerrain = pScene->GetTerrain();
        Velmora::Test::BuildTerrainGrid(*pTerrain, 2, 1, 4.0f, -1.0f, 1.0f);
        ASSERT_TRUE(pTerrain->RebuildChunkTree());
        MoveTo(pCamera, Vector3(2.0f, 0.0f, 10.0f));
        ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
        pTerrain->GetChunkTree().SetScreenSizeThreshold(0.0f);
        Array<Object*> viewers;
        viewers.Add(pCamera);
        pTerrain->GetChunkTree().Update(viewers);
        ASSERT_EQ(pTerrain->GetChunkTree().GetActiveNodeCount(), 2u);
        ASSERT_TRUE(pDevice->BeginScene(true, true, true));
    }
    void TearDown() override {
        if (pDevice && pDevice->oInput.bInScene) pDevice->EndScene();
        pRenderer->SetDisplayMode(0);
        RendererSceneFixture::TearDown();
    }
    // Draw calls of the terrain base step.
    u32 TerrainDraws(bool main = true) {
        const u32 before = pDevice->oStatistics.iDrawCalls;
        EXPECT_TRUE(pRenderer->DrawTerrainBase(pCamera, main));
        return pDevice->oStatistics.iDrawCalls - before;
    }
    // The GL calls of the step.
    std::vector<std::string> RecordedCalls() {
        Velmora::Test::RecordingGLDriver recorder;
        pRenderer->DrawTerrainBase(pCamera, true);
        return recorder.GetCalls();
    }
    u32 DirectionalLights() const { return pDevice->oInput.aDirectionalLights[0].GetCount(); }

    Terrain* pTerrain = nullptr;
};

// Modes 0 and 3 light the terrain by the scene with its own colours; the others by one grey light
// of the camera with fixed colours. Every mode draws both nodes.
TEST_F(RendererTerrainBase, TheMaterialFollowsTheDisplayMode) {
    pTerrain->SetMaterialEmissive(GFXColor(0x102030FFu));
    pTerrain->SetMaterialDiffuse(GFXColor(0xA0B0C0FFu));
    const GFXMaterial& material = *pRenderer->GetTerrainMaterial();
    for (u32 mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        pRenderer->SetDisplayMode(mode);
        pDevice->oInput.cSceneAmbient = GFXColor(0x000000FFu);
        EXPECT_EQ(TerrainDraws(), 2u);
        const bool sceneLit = mode == 0 || mode == 3;
        const u32 flags = material.GetMainFlags();
        EXPECT_EQ((flags & GFXMaterial::kFlagPreLightingReceiver) != 0, sceneLit);
        EXPECT_EQ(material.GetEmissiveColor().iRGBA, sceneLit ? 0x102030FFu : 0x000000FFu);
        EXPECT_EQ(material.GetDiffuseColor().iRGBA, sceneLit ? 0xA0B0C0FFu : 0x444444FFu);
        EXPECT_EQ(material.GetTextureEffectType(), sceneLit ? 1u : 0u);
        EXPECT_EQ(DirectionalLights(), sceneLit ? 0u : 1u);
        EXPECT_EQ(pDevice->oInput.cSceneAmbient.iRGBA, sceneLit ? 0x000000FFu : 0x404044FFu);
        if (!sceneLit && DirectionalLights() == 1) {
            const GFXLight& light = *pDevice->oInput.aDirectionalLights[0][0];
            EXPECT_EQ(light.cColor.iRGBA, 0x808080FFu);
            // The camera is not turned: -(Z + X/2 + Y/2) normalised.
            const float n = 1.0f / std::sqrt(1.5f);
            EXPECT_NEAR(light.vPosition.x, -0.5f * n, 1e-5f);
            EXPECT_NEAR(light.vPosition.y, -0.5f * n, 1e-5f);
            EXPECT_NEAR(light.vPosition.z, -n, 1e-5f);
        }
        // The maps are the node's for the draw only.
        EXPECT_FALSE(flags & GFXMaterial::kFlagEffectMap0Texture);
    }
}

// Per-pixel lighting of the draws: the main camera's, and the terrain's switch.
TEST_F(RendererTerrainBase, PerPixelLightingNeedsTheMainCameraAndTheTerrainsSwitch) {
    const GFXMaterial& material = *pRenderer->GetTerrainMaterial();
    EXPECT_TRUE(pTerrain->GetPerPixelLighting());
    for (const bool main : {true, false})
        for (const bool perPixel : {true, false}) {
            pTerrain->SetPerPixelLighting(perPixel);
            TerrainDraws(main);
            EXPECT_EQ((material.GetMainFlags() & GFXMaterial::kFlagPerPixelDynLighting) != 0, main && perPixel)
                << main << perPixel;
        }
}

// Fog by the scene's distance (D), height (H) and combined (C) switches; height fog alone only
// reaches a node whose lowest point (-1) lies below the fog level.
TEST_F(RendererTerrainBase, FogSwitchesFollowTheSceneAndTheNodesLowestPoint) {
    struct Case {
        bool bD, bH, bC;
        float fLevel;
        bool bFog, bHeightFog, bPlane, bCombined;
    };
    const Case cases[] = {
        {false, false, false, 0.0f, false, false, false, false},
        {true, false, false, 0.0f, true, false, true, false},
        {false, true, false, 0.5f, true, true, false, false},
        {false, true, false, -1.5f, false, false, false, false},
        {true, true, false, -1.5f, true, true, true, false},
        {true, true, true, -1.5f, true, true, true, true},
        {true, false, true, 0.0f, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bD << c.bH << c.bC << " level " << c.fLevel);
        pRenderer->bDistanceFog = c.bD;
        pRenderer->bHeightFog = c.bH;
        pRenderer->bCombinedFog = c.bC;
        pRenderer->fHeightFogLevel = c.fLevel;
        TerrainDraws();
        EXPECT_EQ(pDevice->oDraw.bFog != 0, c.bFog);
        EXPECT_EQ(pDevice->oDraw.bHeightFog != 0, c.bHeightFog);
        EXPECT_EQ(pDevice->oStageInput.bHeightFogPlane != 0, c.bPlane);
        EXPECT_EQ(pDevice->oStageInput.bHeightFogOption != 0, c.bCombined);
    }
}

// A node drawn with an ancestor's maps maps its square of them; a scale u of 1 (its own maps)
// switches the mapping off, whatever the offset says.
TEST_F(RendererTerrainBase, TheNodeMappingIsOffForAScaleOfOne) {
    typedef GFXMaterialTypes::TextureMappingModifier Mapping;
    const u8 all = Mapping::kWaveScaleU | Mapping::kWaveScaleV | Mapping::kWaveOffsetU | Mapping::kWaveOffsetV;
    struct Case {
        Vector2 vOffset, vScale;
        u8 iFlags;
    };
    const Case cases[] = {
        {Vector2(0.0f, 0.5f), Vector2(0.25f, 0.25f), all},
        {Vector2(0.5f, 0.5f), Vector2(1.0f, 0.5f), 0},
        {Vector2(0.5f, 0.5f), Vector2(1.0f + 5e-7f, 1.0f), 0},
        {Vector2(0.0f, 0.0f), Vector2(0.5f, 1.0f), all},
    };
    for (const Case& c : cases) {
        Mapping mapping;
        mapping.iWaveFlags = Mapping::kWaveScaleU;
        Renderer::SetupTerrainNodeMapping(mapping, c.vOffset, c.vScale);
        EXPECT_EQ(mapping.iWaveFlags, c.iFlags) << c.vScale.x;
        if (!c.iFlags) continue;
        EXPECT_FLOAT_EQ(mapping.oScaleUWave.Evaluate(3.0f), c.vScale.x);
        EXPECT_FLOAT_EQ(mapping.oScaleVWave.Evaluate(3.0f), c.vScale.y);
        EXPECT_FLOAT_EQ(mapping.oOffsetUWave.Evaluate(3.0f), c.vOffset.x);
        EXPECT_FLOAT_EQ(mapping.oOffsetVWave.Evaluate(3.0f), c.vOffset.y);
    }
    // The pass gives the material's effect map 0 the mapping of the nodes it draws: their own.
    TerrainDraws();
    const GFXMaterial& material = *pRenderer->GetTerrainMaterial();
    ASSERT_NE(material.GetEffectMap0Modifier(), nullptr);
    EXPECT_EQ(material.GetEffectMap0Modifier()->iWaveFlags, 0u);
}

// With flag 0x2 the light-map mapping is put back to none after each node; without it the
// device's mapping is left alone.
TEST_F(RendererTerrainBase, TheLightMapMappingIsPutBackWithFlagTwo) {
    for (const u32 flags : {0u, Terrain::kFlagLightMapFollowsMapping}) {
        pTerrain->SetFlags(flags);
        pDevice->SetLightMapMappingModifier(Vector2(0.5f, 0.25f), Vector2(0.5f, 0.5f));
        TerrainDraws();
        EXPECT_EQ(pDevice->oInput.oLightMapMappingModifier.iWaveFlags == 0, flags != 0) << flags;
    }
    pDevice->SetLightMapMappingModifier(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
}

// Display mode 1 draws lines; the others fill (mode 5 passes the device's third switch, which the
// device does not read). Each mode change reaches GL as a polygon mode; both nodes are drawn.
TEST_F(RendererTerrainBase, ModeOneDrawsTheTerrainAsLines) {
    // Every mode drawn once on llvmpipe: the recorded draws take their programs from the cache.
    for (const u32 mode : {1u, 5u, 0u}) {
        pRenderer->SetDisplayMode(mode);
        TerrainDraws();
    }
    const std::string line = Velmora::Test::RecordingGLDriver::Call("glPolygonMode", GL_FRONT_AND_BACK, GL_LINE);
    const std::string fill = Velmora::Test::RecordingGLDriver::Call("glPolygonMode", GL_FRONT_AND_BACK, GL_FILL);
    const struct {
        u32 iMode;
        const std::string* pSent;
    } steps[] = {{1, &line}, {0, &fill}, {1, &line}, {5, &fill}};
    for (const auto& step : steps) {
        pRenderer->SetDisplayMode(step.iMode);
        std::vector<std::string> modes, draws;
        for (const std::string& call : RecordedCalls()) {
            if (call.rfind("glPolygonMode(", 0) == 0) modes.push_back(call);
            if (call.rfind("glDrawElements(", 0) == 0) draws.push_back(call);
        }
        EXPECT_EQ(modes, std::vector<std::string>{*step.pSent}) << step.iMode;
        EXPECT_EQ(draws.size(), 2u) << step.iMode;
    }
}

// Nodes outside the frustum are left out before any state work; the camera pass draws the terrain
// and marks that the camera's view holds dynamic occluders.
TEST_F(RendererTerrainBase, TheCameraPassDrawsTheNodesInView) {
    MoveTo(pCamera, Vector3(2.0f, 0.0f, 10.0f));
    pCamera->GetTransform().SetRotation(Quaternion(0.0f, 1.0f, 0.0f, 0.0f), kGlobalSpace);
    pCamera->Update(true);
    ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
    EXPECT_EQ(TerrainDraws(), 0u);
    MoveTo(pCamera, Vector3(2.0f, 0.0f, 10.0f));
    pCamera->GetTransform().SetRotation(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), kGlobalSpace);
    pCamera->Update(true);
    Camera(pCamera).GetOcclusionData().bOccludersInView = false;
    const u32 before = pDevice->oStatistics.iDrawCalls;
    ASSERT_TRUE(pRenderer->Draw(pCamera, nullptr, nullptr));
    EXPECT_GE(pDevice->oStatistics.iDrawCalls - before, 2u);
    EXPECT_TRUE(Camera(pCamera).GetOcclusionData().bOccludersInView);
}

// The drawn nodes are the terrain's shadow receivers (flag 4) where the camera sees them and its
// casters (flag 8) wherever they are.
TEST_F(RendererTerrainBase, DrawnNodesReceiveAndCastShadowsByTheTerrainsFlags) {
    RendererShadowManager& shadows = *pRenderer->GetShadowManager();
    const bool wasEnabled = shadows.IsEnabled();
    shadows.Enable(true);
    const TerrainChunkTree& tree = pTerrain->GetChunkTree();
    std::vector<Object*> drawn;
    for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i) drawn.push_back(tree.GetNodeAt(tree.GetActiveNodeAt(i).iNode).pObject);
    const auto receivers = [&] { return std::vector<Object*>(shadows.GetReceivers().begin(), shadows.GetReceivers().end()); };
    const auto casters = [&] {
        std::vector<Object*> out;
        for (const auto& caster : shadows.GetCasters()) {
            EXPECT_TRUE(caster.bTerrain);
            out.push_back(caster.pObject);
        }
        return out;
    };
    for (const u32 flags : {0u, Terrain::kFlagReceivesShadows, Terrain::kFlagCastsShadows,
                            Terrain::kFlagReceivesShadows | Terrain::kFlagCastsShadows}) {
        pTerrain->SetFlags(flags);
        pRenderer->PrepareShadows(pCamera);
        const bool receives = flags & Terrain::kFlagReceivesShadows, casts = flags & Terrain::kFlagCastsShadows;
        EXPECT_EQ(receivers(), receives ? drawn : std::vector<Object*>()) << flags;
        EXPECT_EQ(casters(), casts ? drawn : std::vector<Object*>()) << flags;
    }
    // Turned away, the camera sees no node: they still cast.
    pCamera->GetTransform().SetRotation(Quaternion(0.0f, 1.0f, 0.0f, 0.0f), kGlobalSpace);
    pCamera->Update(true);
    ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
    pRenderer->PrepareShadows(pCamera);
    EXPECT_TRUE(receivers().empty());
    EXPECT_EQ(casters(), drawn);
    shadows.Enable(wasEnabled);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
