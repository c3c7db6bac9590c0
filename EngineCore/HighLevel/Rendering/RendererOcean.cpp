// The ocean step of the camera pass: the scene's ocean surface with its material, fog switches,
// scrolling maps, the reflector's reflection and refraction maps and, where the render target can
// copy the frame, its depth and colour copies; never drawn into a reflection or refraction view.
#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXOceanDrawView.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Draws the scene's ocean for one camera. DrawOcean first sets the device state, fog switches and
// model matrix, then has SetupOceanMaterial fill the shared ocean material and make it current.
// Next it gathers the surface's textures and parameters into one view structure, and finally draws
// each subset of the ocean mesh with that same structure. Values at or below the small constant
// here count as zero when fog density and depth attenuation are tested.
const float kOceanEpsilon = 1e-6f;

// Lets a reflector without one of its maps pass as a null texture instead of needing a test at
// each use.
const GFXTexture* RenderMapTexture(const GFXRenderMap* map) { return map ? map->GetColorTexture() : nullptr; }
}  // namespace

// Rewrites the material's settings from the scene on each call, so a change of the ocean flags or
// fog density shows in the next draw. It uses pScene and pOceanMaterial untested; DrawOcean checks
// both first.
void Renderer::SetupOceanMaterial() {
    const Scene& scene = *pScene;
    GFXMaterial& material = *pOceanMaterial;
    material.SetTextureEffectType(GFXMaterial::TextureEffectType(0));
    material.SetEmissiveColor(GFXColor(0x000000FFu));
    material.SetAmbientColor(GFXColor(0x000000FFu));
    material.SetDiffuseColor(GFXColor(0x808080FFu));
    material.SetSpecularColor(GFXColor(0x808080FFu));
    material.SetUseDepthWrite(true);
    material.SetPreLightingReceiver(true);
    material.SetPreLightingType(GFXMaterial::kPreLightingType1);
    material.SetEffectMap0AlphaMode(GFXMaterial::kAlphaModeOption3);
    // Fog on the material needs both the ocean flag and a density above the threshold, so a
    // density of 0 turns it off even with the flag set.
    material.SetUseFog((scene.GetOceanFlags() & Scene::kOceanFlagRendered) && scene.fFogDensity > kOceanEpsilon);
    GFXMaterialDescriber::SetCurrentMaterial(*pDevice, &material);
}

// Every path returns true, so the result does not tell whether an ocean was drawn. Reflection and
// refraction views are left out because the ocean itself samples those maps.
bool Renderer::DrawOcean(Object* camera, bool) {
    if (bDrawingReflection || bDrawingRefraction || !pScene || !pScene->HasOcean() || !pOceanMaterial) return true;
    const ObjectCameraAttributes* view = CameraAttributes(camera);
    if (!view) return true;
    const Scene& scene = *pScene;
    GFXDevice& device = *pDevice;
    const float time = device.GetTime();
    device.SetColorBufferAcces(true);
    device.SetDepthBufferAcces(true, true);
    device.oStageInput.aJointMatrices.RemoveAll(false);

    const bool oceanFog = (scene.GetOceanFlags() & Scene::kOceanFlagRendered) != 0;
    // The ocean's own flag gates the fog: with it clear, the ocean gets none even when the scene
    // has height or distance fog on.
    device.oDraw.bFog = oceanFog && (bHeightFog || bDistanceFog);
    device.oDraw.bHeightFog = bHeightFog;
    device.oStageInput.bHeightFogPlane = bDistanceFog;
    device.oStageInput.bHeightFogOption = bCombinedFog && bHeightFog && bDistanceFog;

    Matrix44 model, inverse;
    model.CreateIdentity();
    inverse.CreateIdentity();
    model.SetColumn3(3, scene.vOceanOrigin);
    // The model matrix is a pure translation, so its inverse is the same translation negated and
    // no general inversion is needed.
    inverse.SetColumn3(3, -scene.vOceanOrigin);
    device.SetModelMatrix(&model, &inverse);

    // The ocean takes no lights or projectors from these lists, so whatever an earlier draw left
    // in them is removed.
    device.EmptyLightLists();
    device.oInput.aProjectors.RemoveAll(false);
    SetupOceanMaterial();

    // Value initialisation clears the structure, so the depth texture and the framebuffer
    // refraction switch stay off unless the block below sets them.
    GFXOceanDrawView ocean = GFXOceanDrawView();
    const ObjectReflectorAttributes* reflector =
        scene.GetOceanReflector()
            ? static_cast<ObjectReflectorAttributes*>(scene.GetOceanReflector()->GetAttributes(Object::kTypeReflector))
            : nullptr;
    ocean.pReflection = reflector ? RenderMapTexture(reflector->GetReflectionRenderMap()) : nullptr;
    ocean.pRefraction = reflector ? RenderMapTexture(reflector->GetRefractionRenderMap()) : nullptr;
    const bool framebufferRefraction = scene.GetOceanUseFramebufferForRefraction();
    GFXRenderTarget* target = device.oInput.pCurrentRenderTarget;
    // The depth copy is requested only if something uses it. With attenuation 0 and framebuffer
    // refraction off, no copy is asked for and the reflector's refraction map stays in use.
    if (target && (scene.fOceanDepthAttenuationFactor > kOceanEpsilon || framebufferRefraction)) {
        ocean.pDepth = target->GetFSFXDepthCopyTexture(false);
        // Framebuffer refraction also depends on the depth copy. When the target cannot supply
        // one, the refraction map of the reflector, if there is one, is kept.
        if (ocean.pDepth && framebufferRefraction) {
            ocean.pRefraction = target->GetFSFXColorCopyTexture(true);
            ocean.bFramebufferRefraction = ocean.pRefraction != nullptr;
        }
    }
    ocean.fDepthAttenuation = scene.fOceanDepthAttenuationFactor;
    ocean.fNear = view->GetNearDistance();
    ocean.fFar = view->GetFarDistance();
    ocean.cUnderwaterFogColor = scene.GetOceanUnderwaterFogColor();
    ocean.fUnderwaterFogDensity = scene.GetOceanUnderwaterFogDensity();
    ocean.cSurfaceColor = scene.GetOceanReflectionColor();
    ocean.pNormalMap = scene.GetOceanNormalMap();
    // The offset is computed from the absolute time, not added up per frame, so it does not depend
    // on the frame rate: a speed of 0.02 gives 0.2 after 10 seconds. The foam map scrolls the same
    // way with its own speed.
    ocean.vNormalMapOffset = scene.GetOceanNormalMapScrollingSpeed() * time;
    ocean.fNormalMapTiling = scene.GetOceanNormalMapTiling();
    ocean.pFoamMap = scene.GetOceanFoamMap();
    ocean.vFoamMapOffset = scene.GetOceanFoamMapScrollingSpeed() * time;
    ocean.fFoamMapTiling = scene.GetOceanFoamMapTiling();
    ocean.fWavesAmplitude = scene.GetOceanWavesAmplitude();
    ocean.fReflectionNoiseScale = scene.fOceanReflectionNoiseScale;
    ocean.fRefractionNoiseScale = scene.fOceanRefractionNoiseScale;
    ocean.fFresnelPower = scene.fOceanFresnelPower;
    ocean.fFresnelBias = scene.fOceanFresnelBias;
    ocean.fSurfaceColorMaxDistance = scene.fOceanSurfaceColorMaxDistance;
    ocean.bWireframe = iDisplayMode == 1;

    GFXMeshInstance* instance = scene.GetOceanMeshInstance();
    GFXMesh* mesh = instance->GetMesh();
    for (u32 k = 0; mesh && k < mesh->GetSubsetCount(); ++k) {
        GFXMeshSubset* subset = mesh->GetSubsetAt(k);
        // Runs for each subset, after the joint matrices were emptied above, so the ocean does not
        // start with joints of an earlier object.
        SetupSkinning(mesh, instance, subset);
        GFXVertexBuffer* vertices = subset->GetVB();
        GFXIndexBuffer* indices = subset->ChooseIB(1.0f);
        // A subset whose indices reach beyond its vertices is skipped, as drawing it would read
        // outside the vertex buffer; the other subsets are still drawn.
        if (subset->IndexesPastVertices(indices)) continue;
        device.oDraw.iPrimitiveType = u8(subset->GetPrimitiveType());
        device.SetCurrentVertexBuffer(vertices);
        device.SetCurrentIndexBuffer(indices);
        // Colours come from the same vertex buffer when it has them. Otherwise null is set, so the
        // colour buffer of an earlier draw is not used.
        device.SetCurrentColorBuffer(vertices && vertices->HasComponent(GFXVertexBuffer::kColor) ? vertices : nullptr);
        device.SetCurrentTangentBuffer(nullptr);
        device.SetCurrentLightMapCoordBuffer(nullptr);
        device.SetCurrentLightMapTexture(nullptr, nullptr);
        device.DrawOcean(ocean);
    }
    // Reached even if the mesh is null or all its subsets were skipped, so the time is updated
    // whenever the ocean step gets past its first checks.
    instance->UpdateRenderingTime();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
