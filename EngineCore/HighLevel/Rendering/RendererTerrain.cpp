// The terrain steps of the camera pass: the base (each active node of the chunk tree with its baked
// albedo, normal and light maps, lit by the scene in display modes 0 and 3 and by a light of the
// camera's own in the others) and the roads, which draw nothing.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Serves both as the tolerance for a scale of 1 and as the shortest vector that is still
// normalized.
const float kTerrainEpsilon = 1e-6f;
typedef GFXMaterialTypes::TextureMappingModifier TerrainMapping;

// The scene-lit display modes; the others light the terrain from the camera.
bool IsSceneLitMode(u32 displayMode) { return displayMode == 0 || displayMode == 3; }

// The translation goes into column 3 of an identity matrix, so the result neither turns nor
// scales.
Matrix44 TranslationMatrix(const Vector3& t) {
    Matrix44 m;
    m.CreateIdentity();
    m.SetColumn3(3, t);
    return m;
}

// With no amplitude the wave stays at its base, which lets a fixed number pass through the
// animated mapping.
void SetConstantWave(Wave& wave, float value) {
    wave.type = Wave::kWaveTypeConstant;
    wave.amplitude = 0.0f;
    wave.base = value;
}

}  // namespace

// Only scale.x decides whether the node is mapped. Within 1e-6 of 1 the flags are cleared and the
// offset is not applied either. The clearing matters because one material serves all nodes: the
// flags of the node before would otherwise remain.
void Renderer::SetupTerrainNodeMapping(TerrainMapping& mapping, const Vector2& offset, const Vector2& scale) {
    if (std::fabs(scale.x - 1.0f) < kTerrainEpsilon) {
        mapping.iWaveFlags = 0;
        return;
    }
    mapping.iWaveFlags =
        TerrainMapping::kWaveScaleU | TerrainMapping::kWaveScaleV | TerrainMapping::kWaveOffsetU | TerrainMapping::kWaveOffsetV;
    SetConstantWave(mapping.oScaleUWave, scale.x);
    SetConstantWave(mapping.oScaleVWave, scale.y);
    SetConstantWave(mapping.oOffsetUWave, offset.x);
    SetConstantWave(mapping.oOffsetVWave, offset.y);
}

bool Renderer::DrawTerrainBase(Object* camera, bool main) { return DrawTerrainBase_BakedLayers(camera, main); }

bool Renderer::DrawTerrainBase_TiledLayers(Object*, bool) { return true; }

// Runs once per pass, ahead of the node loop. In the scene-lit modes it sets only the material and
// leaves lights and projectors to the loop; in the others it also fills the light list, which the
// loop then leaves alone for all nodes.
void Renderer::SetupTerrainMaterial(Object* camera, const Terrain& terrain) {
    GFXDevice& device = *pDevice;
    GFXMaterial& material = *pTerrainMaterial;
    if (IsSceneLitMode(iDisplayMode)) {
        material.SetUsePerPixelDynLighting(true);
        material.SetPreLightingReceiver(true);
        material.SetPreLightingType(GFXMaterial::kPreLightingType2);
        material.SetNormalMapUseEffectMap0UVs(true);
        material.SetEmissiveColor(terrain.GetMaterialEmissive());
        material.SetAmbientColor(terrain.GetMaterialAmbient());
        material.SetDiffuseColor(terrain.GetMaterialDiffuse());
        material.SetSpecularColor(terrain.GetMaterialSpecular());
        material.SetAlphaReference(127);
        material.SetTextureEffectType(GFXMaterial::kEffectNone);
        material.SetTextureAddressingMode(GFXMaterial::kAddressingClamp);
        material.SetTextureFilteringMode(GFXMaterial::TextureFilteringMode(terrain.GetTextureFilteringMode()));
    } else {
        // Lights and projectors left from earlier draws are dropped, so that the camera's light is
        // the only one in the lists.
        device.EmptyLightLists();
        device.oInput.aProjectors.RemoveAll(false);
        // The light points against the sum of the camera's z axis and half its x and y axes. With
        // axes along the world's the sum is (0.5, 0.5, 1), of length about 1.22, giving a
        // direction of about (-0.41, -0.41, -0.82).
        const Transform& view = camera->GetTransform();
        Vector3 direction = -(view.GetZAxis(kGlobalSpace) + view.GetXAxis(kGlobalSpace) * 0.5f +
                              view.GetYAxis(kGlobalSpace) * 0.5f);
        const float length = direction.GetLength();
        if (length > kTerrainEpsilon) direction = direction * (1.0f / length);
        oTerrainCameraLight.iType = GFXLight::kTypeDirectional;
        oTerrainCameraLight.iFlags = 0;
        // A directional light has no place, so vPosition carries its direction.
        oTerrainCameraLight.vPosition = direction;
        oTerrainCameraLight.fInvRange = 0.0f;
        oTerrainCameraLight.cColor = GFXColor(0x808080FFu);
        // The light is a member of the renderer, so its address is still valid when the nodes are
        // drawn after this function returns.
        device.AddLight(&oTerrainCameraLight);
        device.oInput.cSceneAmbient = GFXColor(0x404044FFu);
        material.SetUsePerPixelDynLighting(false);
        material.SetPreLightingReceiver(false);
        material.SetEmissiveColor(GFXColor(0x000000FFu));
        material.SetAmbientColor(GFXColor(0x000000FFu));
        material.SetDiffuseColor(GFXColor(0x444444FFu));
        material.SetSpecularColor(GFXColor(0x000000FFu));
        material.SetTextureEffectType(GFXMaterial::TextureEffectType(0));
    }
    GFXMaterialDescriber::SetCurrentMaterial(device, &material);
}

// Sets all four fog switches in each case, so nothing carries over from the node before.
void Renderer::SetupTerrainNodeFog(const Box& box) {
    GFXDevice& device = *pDevice;
    GFXDevice::DrawInputs& draw = device.oDraw;
    if (bHeightFog && bDistanceFog) {
        draw.bFog = draw.bHeightFog = 1;
        device.oStageInput.bHeightFogPlane = 1;
        device.oStageInput.bHeightFogOption = bCombinedFog;
    } else if (bHeightFog) {
        // With height fog alone, only nodes reaching below the fog level get it: at level 10 a box
        // starting at y = 4 is fogged, one starting at 12 is not.
        draw.bFog = draw.bHeightFog = fHeightFogLevel > box.min.y;
        device.oStageInput.bHeightFogPlane = device.oStageInput.bHeightFogOption = 0;
    } else {
        draw.bFog = device.oStageInput.bHeightFogPlane = bDistanceFog;
        draw.bHeightFog = device.oStageInput.bHeightFogOption = 0;
    }
}

// The sector test comes first, and a node it rejects skips the frustum test.
bool Renderer::IsTerrainNodeInView(const Object* object, u32 cameraSector) const {
    return IsSectorSeenFrom(cameraSector, u32(object->GetSectorIndex())) && IsInFrustum(object);
}

// Draws the active nodes one by one with a single shared material, whose maps and mapping are
// rewritten for each node. The main flag matters only for per-pixel lighting.
bool Renderer::DrawTerrainBase_BakedLayers(Object* camera, bool main) {
    Terrain* terrain = pScene ? pScene->GetTerrain() : nullptr;
    ObjectCameraAttributes* view = CameraAttributes(camera);
    // Having no terrain, camera attributes or material counts as success: there is simply nothing
    // to draw.
    if (!terrain || !view || !pTerrainMaterial) return true;
    GFXDevice& device = *pDevice;
    device.SetColorBufferAcces(true);
    device.SetDepthBufferAcces(true, true);
    device.oStageInput.aJointMatrices.RemoveAll(false);
    SetupTerrainMaterial(camera, *terrain);
    GFXMaterial& material = *pTerrainMaterial;
    const bool sceneLit = IsSceneLitMode(iDisplayMode);
    const u32 flags = terrain->GetFlags();

    // The sector depends on the camera alone, so it is looked up once for all nodes.
    const u32 cameraSector = FindCameraSector(camera->GetGlobalPosition());

    const TerrainChunkTree& tree = terrain->GetChunkTree();
    for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i) {
        const TerrainChunkTree::ActiveNode& entry = tree.GetActiveNodeAt(i);
        const GFXMeshInstance* instance = tree.GetNodeMeshInstance(entry.iNode);
        if (!instance) continue;
        Object* node = tree.GetNodeAt(entry.iNode).pObject;
        if (!IsTerrainNodeInView(node, cameraSector)) continue;
        GFXMesh* mesh = instance->GetMesh();

        // The node's size on screen later picks the index buffer of each of its subsets.
        const float screenSize = view->ComputeScreenSize(node->GetBoundingBox());
        if (!view->GetOcclusionData().bCollecting) view->GetOcclusionData().bOccludersInView = true;
        const Vector3 position = node->GetGlobalPosition();
        // A pure translation is undone by the opposite one, so no general inversion is needed:
        // (100, 0, 50) pairs with (-100, 0, -50).
        const Matrix44 model = TranslationMatrix(position), inverse = TranslationMatrix(-position);
        device.SetModelMatrix(&model, &inverse);
        SetupTerrainNodeFog(node->GetBoundingBox());

        GFXTexture* lightMap = entry.aTextures[TerrainChunkTree::kMapLight];
        if (sceneLit) {
            // Emptied even when dynamic lighting is off, or the lights of the node before would
            // still shine on this one.
            device.EmptyLightLists();
            if (flags & Terrain::kFlagDynamicLighting) SetupLighting(node->GetBoundingBox());
            device.oInput.aProjectors.RemoveAll(false);
            device.oDraw.bProjectorsEnabled = SetupProjectors(node->GetBoundingBox());
            material.SetEffectMap0Texture(entry.aTextures[TerrainChunkTree::kMapAlbedo]);
            material.SetNormalMapTexture(entry.aTextures[TerrainChunkTree::kMapNormal]);
            if (material.CreateEffectMap0Modifier())
                SetupTerrainNodeMapping(*material.GetEffectMap0Modifier(), entry.vUVOffset, entry.vUVScale);
            if (lightMap && (flags & Terrain::kFlagLightMapFollowsMapping))
                device.SetLightMapMappingModifier(entry.vUVOffset, entry.vUVScale);
        }
        // Replaces the value from SetupTerrainMaterial in every display mode, so a change there
        // alone has no effect on the nodes.
        material.SetUsePerPixelDynLighting(main && terrain->GetPerPixelLighting());
        // Made current again because the maps, the mapping and the lighting switch may have
        // changed since the last node.
        GFXMaterialDescriber::SetCurrentMaterial(device, &material);

        const bool tangents = MaterialNeedsTangents(&material);
        for (u32 k = 0; k < mesh->GetSubsetCount(); ++k) {
            GFXMeshSubset* subset = mesh->GetSubsetAt(k);
            // Tangents are built on first need; a subset that already has its buffer is not
            // rebuilt.
            if (tangents && !subset->GetTangentVB()) subset->BuildTangentSpace();
            GFXIndexBuffer* indices = subset->ChooseIB(screenSize);
            // Indices beyond the vertex buffer would make the device read outside it, so such a
            // subset is left out.
            if (subset->IndexesPastVertices(indices)) continue;
            device.oDraw.iPrimitiveType = u8(subset->GetPrimitiveType());
            device.SetCurrentVertexBuffer(subset->GetVB());
            device.SetCurrentIndexBuffer(indices);
            device.SetCurrentColorBuffer(nullptr);
            device.SetCurrentTangentBuffer(subset->GetTangentVB());
            // The light map coordinates come from the subset's own vertex buffer. Without a light
            // map, buffer and texture are both set to null, so those of an earlier node don't stay
            // bound.
            device.SetCurrentLightMapCoordBuffer(lightMap ? subset->GetVB() : nullptr);
            device.SetCurrentLightMapTexture(lightMap, lightMap);
            device.Draw(iDisplayMode == 1, false, iDisplayMode == 5, 1.0f, 0.0f, 1.0f);
        }
        // The light map mapping is device state, not part of the material. It goes back to offset
        // 0 and scale 1 after each node, so that the next draw doesn't inherit it.
        if (flags & Terrain::kFlagLightMapFollowsMapping)
            device.SetLightMapMappingModifier(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    }
    // The material outlives the pass, so it lets go of the last node's maps, which come from the
    // chunk tree.
    material.SetEffectMap0Texture(nullptr);
    material.SetNormalMapTexture(nullptr);
    return true;
}

// Only leaves device state behind: an identity model matrix, which is its own inverse, colour
// access, and exactly one of the two fog switches on, chosen by bHeightFog.
bool Renderer::DrawTerrainRoads(Object*, bool) {
    GFXDevice& device = *pDevice;
    Matrix44 identity;
    identity.CreateIdentity();
    device.SetModelMatrix(&identity, &identity);
    device.SetColorBufferAcces(true);
    device.oDraw.bFog = !bHeightFog;
    device.oDraw.bHeightFog = bHeightFog;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
