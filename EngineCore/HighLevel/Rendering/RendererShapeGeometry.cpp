// A shape object's mesh drawn in one colour through the geometry material, and the hooks of
// passes that have nothing to draw in this player.
#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

// Draws one shape's mesh directly, outside the queues, in a single colour through the shared
// geometry material; the three pass hooks only return fixed results. DrawShapeObjectGeometry sets
// matrices and material once, then binds buffers and draws subset by subset. The material and the
// device state are shared with other draws, so it sets each colour and stream it depends on and
// does not rely on what was left there.
bool Renderer::DrawOccludersDepth(Object*, bool) { return true; }

bool Renderer::DrawNormalAndDepthPrepass(Object*, bool) { return true; }

bool Renderer::DrawEditionHelpers(Object*) { return false; }

bool Renderer::DrawShapeObjectGeometry(Object* camera, Object* shape, GFXColor color, bool wireframe, bool preLit,
                                       bool lit, bool halfDetail, bool depthWrite, float depthOffset,
                                       GFXVertexBuffer* colourStream) {
    const ObjectShapeAttributes* attributes =
        shape ? static_cast<ObjectShapeAttributes*>(shape->GetAttributes(Object::kTypeShape)) : nullptr;
    const ObjectCameraAttributes* cameraAttributes =
        camera ? static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera)) : nullptr;
    GFXMeshInstance* instance = attributes ? attributes->GetMeshInstance() : nullptr;
    GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    // Having nothing to draw also returns true, so the result does not tell a caller whether
    // anything was drawn.
    if (!mesh || !cameraAttributes || !pGeometryMaterial) return true;

    GFXDevice& device = *pDevice;
    const Transform& transform = shape->GetTransform();
    device.SetModelMatrix(&transform.GetLocalToGlobalMatrix(), &transform.GetGlobalToLocalMatrix());
    float screenSize = cameraAttributes->ComputeScreenSize(shape->GetBoundingBox());
    // A size of 1.5 becomes 0.75, which rules out the dynamic indices below and lets ChooseIB pick
    // for the smaller size.
    if (halfDetail) screenSize *= 0.5f;
    device.oDraw.bFog = 0;

    const GFXColor black(0x000000FFu);
    GFXMaterial& material = *pGeometryMaterial;
    // Unlit, the colour goes into the emissive part and diffuse is black, so lights do not change
    // it; lit, the two swap roles.
    material.SetEmissiveColor(lit ? black : color);
    material.SetAmbientColor(GFXColor(0x808080FFu));
    material.SetDiffuseColor(lit ? color : black);
    material.SetSpecularColor(black);
    material.SetUseDepthWrite(depthWrite);
    // Only the colour's alpha goes in here; the instance's opacity is passed to each Draw.
    material.SetOpacity(color.GetAlpha());
    material.SetPreLightingReceiver(preLit);
    material.SetPreLightingType(GFXMaterial::kPreLightingType1);
    GFXMaterialDescriber::SetCurrentMaterial(device, &material);

    for (u32 k = 0; k < mesh->GetSubsetCount(); ++k) {
        GFXMeshSubset* subset = mesh->GetSubsetAt(k);
        GFXIndexBuffer* dynamic = instance->GetRuntimeDynamicIB(k);
        GFXIndexBuffer* indices = screenSize >= 1.0f && dynamic ? dynamic : subset->ChooseIB(screenSize);
        // Skips this subset alone; the others are still drawn.
        if (subset->IndexesPastVertices(indices)) continue;
        SetupSkinning(mesh, instance, subset);
        device.oDraw.iPrimitiveType = u8(subset->GetPrimitiveType());
        device.SetCurrentVertexBuffer(subset->GetVB());
        device.SetCurrentIndexBuffer(indices);
        // A given colourStream takes the place of the instance's colours and serves every subset,
        // so it has to suit each of them. Without preLit no colours are bound.
        device.SetCurrentColorBuffer(preLit ? (colourStream ? colourStream : instance->GetColorVB(k)) : nullptr);
        device.SetCurrentTangentBuffer(nullptr);
        device.SetCurrentLightMapCoordBuffer(nullptr);
        device.SetCurrentLightMapTexture(nullptr, nullptr);
        device.Draw(wireframe, false, false, instance->GetOpacity() / 255.0f, depthOffset, 1.0f);
    }
    instance->UpdateRenderingTime();
    // The material outlives this call, so the switch must not stay on for its next user.
    material.SetPreLightingReceiver(false);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
