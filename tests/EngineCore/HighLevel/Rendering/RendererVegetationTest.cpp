// The vegetation step of the camera pass: the last visible instances of a layer up to its limit,
// as grass quads in the device's grass buffer (in order) and as model copies (from the last one
// backwards) whose matrices reach GL; hidden layers and the reflection and refraction flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

constexpr u32 kVegetationAnchors = 500;
constexpr u32 kVegetationLimit = 200;

class RendererVegetation : public RendererSceneFixture {
protected:
    void SetUp() override {
        RendererSceneFixture::SetUp();
        ASSERT_TRUE(pScene->CreateTerrain());
        pTerrain = pScene->GetTerrain();
        ASSERT_TRUE(pDevice->BeginScene(true, true, true));
    }
    void TearDown() override {
        if (pDevice && pDevice->oInput.bInScene) pDevice->EndScene();
        pRenderer->bDrawingReflection = pRenderer->bDrawingRefraction = false;
        if (pModel) pModel->Release();
        RendererSceneFixture::TearDown();
    }
    // A layer of the type with 500 visible instances and a limit of 200: instance i stands at
    // (i / 100, 0, -5) with i in its green and alpha bytes.
    TerrainVegetationLayer& AddLayer(u8 type) {
        u32 index = kInvalidIndex;
        EXPECT_TRUE(pTerrain->AddVegetationLayer(index));
        pTerrain->SetVegetationLayerTypeAt(index, type);
        TerrainVegetationLayer& layer = pTerrain->GetVegetationLayerAt(index);
        for (u32 i = 0; i < kVegetationAnchors; ++i) {
            GFXEntityAnchor anchor;
            anchor.mPlacement.CreateIdentity();
            anchor.mPlacement.SetColumn3(3, Vector3(float(i) / 100.0f, 0.0f, -5.0f));
            anchor.cColor = GFXColor(((i & 0xFFu) << 16) | (i >> 8));
            layer.aInstances.Add(anchor);
        }
        layer.iMaxVisibleInstances = kVegetationLimit;
        return layer;
    }
    // A mesh layer whose model is a shape showing a unit cube.
    TerrainVegetationLayer& AddMeshLayer() {
        TerrainVegetationLayer& layer = AddLayer(TerrainVegetationLayer::kTypeObjectModel);
        pModel = Kernel::GetInstance()->GetObjectModelFactory()->CreateObjectModel(Object::kTypeShape);
        EXPECT_NE(pModel, nullptr);
        if (!pModel) return layer;
        EXPECT_TRUE(Shape(pModel->GetDefaultObject()).CreateMeshInstance(CubeMesh({Vector3(0.0f, 0.0f, 0.0f)})));
        layer.SetMeshModel(pModel);
        return layer;
    }
    // The instances in the device's grass buffer after the step, by the index in their colour.
    std::vector<u32> GrassInBuffer() {
        const GFXDevice::InternalDatas& internal = pDevice->oInternal;
        const u32 written = internal.nGrassNextVertex - internal.nGrassBaseVertex;
        std::vector<u32> indices;
        GFXVertexBuffer* buffer = internal.pGrassBuffer;
        if (!buffer || written == 0 || written % kVegetationLimit) return indices;
        const u32 perEntity = written / kVegetationLimit;
        if (!buffer->Lock(GFXVertexBuffer::kLockRead, internal.nGrassBaseVertex, written,
                          GFXVertexBuffer::kLockOptionNone))
            return indices;
        for (u32 e = 0; e < kVegetationLimit; ++e) {
            const u8* colour = buffer->GetLockedComponent<u8>(GFXVertexBuffer::kColor, e * perEntity);
            indices.push_back(u32(colour[1]) | u32(colour[3]) << 8);
        }
        buffer->Unlock();
        return indices;
    }
    // The x of the model matrices the step hands GL, in order (x 100 to give the instance).
    std::vector<u32> RecordedMeshInstances() {
        pRenderer->DrawTerrainVegetation(pCamera, true);
        Velmora::Test::RecordingGLDriver recorder;
        GFXDeviceContext::GetCurrent()->ForgetSentState();
        pRenderer->DrawTerrainVegetation(pCamera, true);
        std::vector<u32> instances;
        for (const std::string& call : recorder.GetCalls("glMultMatrixf")) {
            std::vector<float> m;
            const char* p = call.c_str() + call.find('{') + 1;
            char* end = nullptr;
            while (m.size() < 16) {
                m.push_back(std::strtof(p, &end));
                p = end + 2;
            }
            if (m[14] == -5.0f) instances.push_back(u32(m[12] * 100.0f + 0.5f));
        }
        return instances;
    }
    static std::vector<u32> Range(u32 from, u32 to, bool backwards) {
        std::vector<u32> out;
        for (u32 i = from; i <= to; ++i) out.push_back(i);
        if (backwards) std::reverse(out.begin(), out.end());
        return out;
    }

    Terrain* pTerrain = nullptr;
    ObjectModel* pModel = nullptr;
};

TEST_F(RendererVegetation, GrassDrawsTheLastInstancesUpToTheLimitInOrder) {
    AddLayer(TerrainVegetationLayer::kTypeGrass);
    EXPECT_TRUE(pRenderer->DrawTerrainVegetation(pCamera, true));
    EXPECT_EQ(GrassInBuffer(), Range(300, 499, false));
}

TEST_F(RendererVegetation, MeshesDrawTheLastInstancesFromTheLastBackwards) {
    AddMeshLayer();
    EXPECT_EQ(RecordedMeshInstances(), Range(300, 499, true));
}

// A hidden layer is never drawn; reflection and refraction views draw a layer only with its flag
// for them.
TEST_F(RendererVegetation, HiddenLayersAndTheReflectionAndRefractionFlags) {
    TerrainVegetationLayer& layer = AddMeshLayer();
    const struct {
        u8 iFlags;
        bool bReflection, bRefraction, bDrawn;
    } cases[] = {
        {0x00, false, false, true}, {0x02, false, false, false}, {0x00, true, false, false},
        {0x04, true, false, true},  {0x08, true, false, false},  {0x00, false, true, false},
        {0x08, false, true, true},  {0x06, true, false, false},
    };
    for (const auto& c : cases) {
        layer.iFlags = c.iFlags;
        pRenderer->bDrawingReflection = c.bReflection;
        pRenderer->bDrawingRefraction = c.bRefraction;
        const u32 before = pDevice->oStatistics.iDrawCalls;
        EXPECT_TRUE(pRenderer->DrawTerrainVegetation(pCamera, true));
        EXPECT_EQ(pDevice->oStatistics.iDrawCalls - before, c.bDrawn ? kVegetationLimit : 0u)
            << int(c.iFlags) << c.bReflection << c.bRefraction;
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
