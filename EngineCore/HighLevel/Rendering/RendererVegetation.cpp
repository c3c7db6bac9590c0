// The vegetation step of the camera pass: for each shown layer of the terrain, the last of its
// visible instances up to the layer's limit, drawn as grass quads through the device's grass path
// or as copies of the layer's model mesh, each copy with its own matrix, lights and level of detail.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns the terrain's visible vegetation into device draw calls, layer by layer.
// DrawTerrainVegetation sets the fog and ambient state, passes over the layers that are hidden or
// kept out of the reflection or refraction view being drawn, and hands each grass or model layer
// to its helper with the index of the first instance to draw. Both helpers run from that index to
// the end of the layer's list. They share one device whose state carries over between layers, so
// each sets the depth access and matrices it relies on.
const float kVegetationEpsilon = 1e-6f;
// Layer flags read here besides hidden: also drawn into reflection and into refraction views.
const u8 kLayerInReflections = 0x04, kLayerInRefractions = 0x08;

void SetIdentityModel(GFXDevice& device) {
    Matrix44 identity;
    identity.CreateIdentity();
    device.SetModelMatrix(&identity, &identity);
}
}  // namespace

// The matrix, colour access and fog are set before the checks for a terrain and its layers, so
// they change on the device even when nothing is drawn. Having nothing to draw still counts as
// success.
bool Renderer::DrawTerrainVegetation(Object* camera, bool) {
    GFXDevice& device = *pDevice;
    SetIdentityModel(device);
    device.SetColorBufferAcces(true);
    device.oDraw.bFog = !bHeightFog;
    device.oDraw.bHeightFog = bHeightFog;
    Terrain* terrain = pScene ? pScene->GetTerrain() : nullptr;
    if (!terrain || terrain->GetVegetationLayerCount() == 0) return true;
    device.oInput.cSceneAmbient = pScene->oAmbientColor;

    for (u32 i = 0; i < terrain->GetVegetationLayerCount(); ++i) {
        const TerrainVegetationLayer& layer = terrain->GetVegetationLayerAt(i);
        if (layer.iFlags & TerrainVegetationLayer::kFlagHidden) continue;
        if (bDrawingReflection && !(layer.iFlags & kLayerInReflections)) continue;
        if (bDrawingRefraction && !(layer.iFlags & kLayerInRefractions)) continue;
        const u32 visible = layer.aInstances.GetCount();
        // Taking the smaller count keeps visible - drawn from wrapping below zero. With 500
        // visible and a limit of 200, the helpers start at index 300 and draw 200; with 150
        // visible they start at 0 and draw them all.
        const u32 drawn = visible < layer.iMaxVisibleInstances ? visible : layer.iMaxVisibleInstances;
        if (layer.iType == TerrainVegetationLayer::kTypeGrass)
            DrawVegetationGrass(layer, visible - drawn);
        else if (layer.iType == TerrainVegetationLayer::kTypeObjectModel)
            DrawVegetationMeshes(camera, layer, visible - drawn);
    }
    return true;
}

void Renderer::DrawVegetationGrass(const TerrainVegetationLayer& layer, u32 first) {
    GFXDevice& device = *pDevice;
    device.SetDepthBufferAcces(true, true);
    // A mesh layer drawn earlier leaves its last copy's matrix on the device, and the grass must
    // not inherit it.
    SetIdentityModel(device);
    if (!device.DrawGrassBegin()) return;
    const u32 count = layer.aInstances.GetCount() - first;
    // A layer limit of 0 makes first equal to the instance count; indexing there would go past the
    // end, so only the begin and end calls run.
    if (count > 0)
        device.DrawGrass(&layer.aInstances[first], count, layer.GetGrassTexture(), layer.fGrassAlphaRef,
                         layer.fGrassWindAmplitude, layer.fGrassWindSpeed, layer.iGrassTextureFilteringMode);
    device.DrawGrassEnd();
}

// Goes through the subsets outside and the copies inside, so material and vertex buffer are set
// once per subset, while matrix, lights, projectors and index buffer are set for each copy.
void Renderer::DrawVegetationMeshes(Object* camera, const TerrainVegetationLayer& layer, u32 first) {
    GFXDevice& device = *pDevice;
    device.SetDepthBufferAcces(true, true);
    const ObjectModel* model = layer.GetMeshModel();
    Object* object = model ? model->GetDefaultObject() : nullptr;
    const ObjectShapeAttributes* shape =
        object ? static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape)) : nullptr;
    GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    const ObjectCameraAttributes* view = CameraAttributes(camera);
    // A null at any link from the layer to its mesh, or a camera without camera attributes, ends
    // up here and draws nothing.
    if (!mesh || !view) return;
    const Sphere& bounds = mesh->GetBoundingSphere();
    const bool interleaved = device.oCaps.bInterleavedRuntimeVertexBuffers != 0;

    for (u32 k = 0; k < mesh->GetSubsetCount(); ++k) {
        GFXMeshSubset* subset = mesh->GetSubsetAt(k);
        GFXMaterial* material = instance->GetMaterialAt(k) ? instance->GetMaterialAt(k) : pDefaultMaterial;
        SetupSkinning(mesh, instance, subset);
        if (MaterialNeedsTangents(material) && !subset->GetTangentVB()) subset->BuildTangentSpace();
        GFXMaterialDescriber::SetCurrentMaterial(device, material);
        device.oDraw.iPrimitiveType = u8(subset->GetPrimitiveType());
        device.SetCurrentVertexBuffer(interleaved ? instance->GetRuntimeInterleavedVB(k) : subset->GetVB());
        device.SetCurrentColorBuffer(nullptr);
        device.SetCurrentTangentBuffer(nullptr);
        device.SetCurrentLightMapCoordBuffer(nullptr);
        device.SetCurrentLightMapTexture(nullptr, nullptr);
        const bool lit = material && (material->GetMainFlags() & GFXMaterial::kFlagDynLightingReceiver);

        // Counts down without an unsigned index wrapping inside the body: with 500 instances and
        // first at 300, a runs from 499 to 300, and with first equal to the count the body never
        // runs.
        for (u32 a = layer.aInstances.GetCount(); a-- > first;) {
            const Matrix44& placement = layer.aInstances[a].mPlacement;
            const float w = placement.m[15];
            // A w of 1 keeps the translation as it is and a w of 2 halves it. A w near zero gives
            // a factor of 0 instead of a huge or infinite one.
            const float inverseW = std::fabs(w) < kVegetationEpsilon ? 0.0f : 1.0f / w;
            const Vector3 centre = placement.GetTranslation() * inverseW + bounds.center;
            // The third column's length serves as the copy's scale: a column (0, 0, 2) and a
            // radius of 1.5 give v a length of 3, the radius of the sphere measured on screen.
            const Vector3 v = placement.GetColumn3(2) * bounds.radius;
            const float screenSize = view->ComputeScreenSize(Sphere(centre, v.GetLength()));
            device.SetModelMatrix(&placement, nullptr);
            // Emptied for unlit materials too, so that no copy is drawn with the lights of the one
            // before.
            device.EmptyLightLists();
            // The box around the centre spans v each way, whatever the signs of its components.
            const Vector3 half(std::fabs(v.x) * 0.5f, std::fabs(v.y) * 0.5f, std::fabs(v.z) * 0.5f);
            const Box box(centre - half, centre + half);
            if (lit) SetupLighting(box);
            device.oInput.aProjectors.RemoveAll(false);
            device.oDraw.bProjectorsEnabled = SetupProjectors(box);
            GFXIndexBuffer* indices = subset->ChooseIB(screenSize);
            // Skips this copy only; another copy's screen size may choose a different index
            // buffer.
            if (subset->IndexesPastVertices(indices)) continue;
            device.SetCurrentIndexBuffer(indices);
            device.Draw(false, false, false, instance->GetOpacity() / 255.0f, 0.0f, 1.0f);
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
