// The renderer on llvmpipe with hardware occlusion queries offered (the vendor gate opened as for
// the vendors the device trusts with them), real boxes made by the mesh generator, unlit
// materials of one colour, and the camera's occlusion bookkeeping at hand.
#pragma once

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Caps.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"

namespace Velmora {
namespace EngineCore {

class RendererOcclusionFixture : public RendererSceneFixture {
protected:
    void SetUp() override {
        GFXDeviceGL_SetVendorGateOverride(GFXDeviceCaps::kVendorNVIDIA);
        RendererSceneFixture::SetUp();
        GFXDeviceGL_SetVendorGateOverride(0);
        ASSERT_TRUE(pDevice->oCaps.bOcclusionQueries);
        pOcclusion = pRenderer->GetOcclusionManager();
        ASSERT_NE(pOcclusion, nullptr);
    }
    void TearDown() override {
        // The camera's queries go while the device that made them is still there.
        if (pCamera) Camera(pCamera).ClearOcclusionData();
        RendererSceneFixture::TearDown();
    }

    ObjectCameraAttributes::OcclusionData& Occlusion() { return Camera(pCamera).GetOcclusionData(); }
    // How many readings in a row found the object hidden (0: not in the table).
    u32 HiddenCount(const Object* object) {
        const PointerHashTable<u32>& hidden = Occlusion().oHiddenObjects;
        u32 index = 0;
        return hidden.SearchIndex(object, index) ? hidden.GetValueAt(index) : 0;
    }
    bool Culled(const Object* object) { return pOcclusion->IsCulled(&Camera(pCamera), object); }

    // A mesh of one generated box.
    GFXMesh* BoxMesh(const Vector3& size, const Vector3& centre = Vector3(0.0f, 0.0f, 0.0f)) {
        GFXMesh* mesh = NewResource<GFXMesh>(Resource::kTypeMesh);
        EXPECT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(mesh->CreateSubset(), size, centre));
        mesh->ComputeBoundingVolumes();
        return mesh;
    }
    GFXMaterial* ColorMaterial(u32 rgba) {
        GFXMaterial* material = NewMaterial();
        material->SetEmissiveColor(GFXColor(rgba));
        material->SetAmbientColor(GFXColor(0x000000FFu));
        material->SetDiffuseColor(GFXColor(0x000000FFu));
        material->SetSpecularColor(GFXColor(0x000000FFu));
        return material;
    }
    // A shape whose mesh hides what lies behind it from the queries.
    Object* AddOccluder(const Vector3& at, GFXMesh* mesh, GFXMaterial* material) {
        Object* object = AddShape(at, mesh, material);
        Instance(object).SetMeshOptions(Instance(object).GetMeshOptions() |
                                        GFXMeshInstance::kMeshOptionDynamicOccluder);
        return object;
    }

    RendererOcclusionManager* pOcclusion = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
