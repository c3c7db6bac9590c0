// The renderer's life: its settings, its managers and the materials and mesh it draws with.
#include "EngineCore/HighLevel/Rendering/Renderer.h"

#include <initializer_list>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Rendering/RendererEffectManager.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kRendererSourcePath = "EngineCore/HighLevel/Rendering/Renderer";
const u32 kDefaultMaxLightsPerMaterial = 128;
const u32 kDefaultBatchVertexLimit = 32;
const u32 kDefaultBatchIndexLimit = 32;
// The room the queues start with, so that a usual frame allocates nothing for them.
const u32 kQueueStartRoom = 128;
const float kSkyBoxSize = 2.0f;

// Needs the kernel instance to exist. Without a resource factory it returns null, so whoever calls
// it has to test the result.
Resource* CreateTemporary(Resource::Type type) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    return factory ? factory->CreateTemporaryResource(type) : nullptr;
}

// The cast is unchecked and relies on the factory returning the class that belongs to the
// requested type; null passes through unchanged.
GFXMaterial* CreateMaterial() { return static_cast<GFXMaterial*>(CreateTemporary(Resource::kTypeMaterial)); }

// Takes the pointer by reference so that the member itself becomes null; a second call on the same
// member then does nothing.
template <typename T>
void ReleaseResource(T*& resource) {
    if (resource) resource->Release();
    resource = nullptr;
}
}  // namespace

// The pointers start out null because the body fills them in stages: first the materials, the mesh
// and the batching buffers, then the managers, which therefore receive a renderer that already has
// its resources.
Renderer::Renderer()
    : pDevice(Kernel::GetInstance()->GetGFXDevice()),
      pScene(nullptr),
      pEffectManager(nullptr),
      pDefaultMaterial(nullptr),
      pOutlineMaterial(nullptr),
      pGeometryMaterial(nullptr),
      pTerrainMaterial(nullptr),
      pSkyBoxMesh(nullptr),
      pSkyBoxMaterial(nullptr),
      pOceanMaterial(nullptr),
      oTerrainCameraLight(),
      iDisplayMode(0),
      iStereoMode(kStereoModeNone),
      cDefaultClearColor(0x000000FFu),
      iMaxLightsPerMaterial(kDefaultMaxLightsPerMaterial),
      iBatchVertexLimit(kDefaultBatchVertexLimit),
      bUseSoftParticles(false),
      bUseLowResolutionParticles(false),
      bUseBatching(true),
      pShadowManager(nullptr),
      pHUDManager(nullptr),
      pOcclusionManager(nullptr),
      pReflectionManager(nullptr),
      pBatchIB(nullptr),
      aBatchVBs{nullptr, nullptr, nullptr, nullptr},
      pCurrentBatchVB(nullptr),
      pCurrentBatchIB(nullptr),
      iBatchIndexLimit(kDefaultBatchIndexLimit),
      bBatchOpen(false) {
    // Every plane gets the same values, so the frustum is defined but encloses no view until real
    // planes are set.
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i) oFrustum.SetPlane(i, Plane(0.0f, 1.0f, 0.0f, 0.0f));
    // The fog and pass fields are missing from the initialiser list; this call gives them their
    // first values.
    ResetFogBlock();
    CreateInternalResources();
    // Each manager is linked back to the renderer only if its allocation succeeds; a failure does
    // not stop the remaining ones from being created.
    if (Alloc(pEffectManager, true, kRendererSourcePath, __LINE__, 0)) pEffectManager->SetRenderer(this);
    if (Alloc(pShadowManager, true, kRendererSourcePath, __LINE__, 0)) pShadowManager->SetRenderer(this);
    if (Alloc(pHUDManager, true, kRendererSourcePath, __LINE__, 0)) pHUDManager->SetRenderer(this);
    if (Alloc(pOcclusionManager, true, kRendererSourcePath, __LINE__, 0)) pOcclusionManager->SetRenderer(this);
    if (Alloc(pReflectionManager, true, kRendererSourcePath, __LINE__, 0)) pReflectionManager->SetRenderer(this);
}

// Resources go before the managers, so a manager's teardown already finds the renderer's material
// and mesh pointers null.
Renderer::~Renderer() {
    DestroyInternalResources();
    if (pEffectManager) Free(pEffectManager);
    if (pShadowManager) Free(pShadowManager);
    if (pHUDManager) Free(pHUDManager);
    if (pOcclusionManager) Free(pOcclusionManager);
    if (pReflectionManager) Free(pReflectionManager);
}

// Also clears the reflection and refraction flags, so a call in the middle of such a pass would
// lose its state.
void Renderer::ResetFogBlock() {
    bDrawingReflection = false;
    bDrawingRefraction = false;
    bFogAlreadySet = false;
    bDistanceFog = false;
    bHeightFog = false;
    bCombinedFog = false;
    fHeightFogLevel = 0.0f;
    fHeightFogDensityFactor = 1.0f;
    fDistanceFogStart = 0.0f;
}

// Any creation may yield null, hence the test before each setup. The geometry, terrain and ocean
// materials get no settings here.
void Renderer::CreateInternalResources() {
    pDefaultMaterial = CreateMaterial();
    pOutlineMaterial = CreateMaterial();
    pGeometryMaterial = CreateMaterial();
    pTerrainMaterial = CreateMaterial();
    pSkyBoxMaterial = CreateMaterial();
    pOceanMaterial = CreateMaterial();
    pSkyBoxMesh = static_cast<GFXMesh*>(CreateTemporary(Resource::kTypeMesh));
    // A subset without a material shows up magenta.
    if (pDefaultMaterial) pDefaultMaterial->SetEmissiveColor(GFXColor(0xFF00FFFFu));
    if (pOutlineMaterial) {
        // Colours are packed as red, green, blue, alpha from the high byte down: 0x000000FF is
        // opaque black.
        pOutlineMaterial->SetAmbientColor(GFXColor(0x000000FFu));
        pOutlineMaterial->SetDiffuseColor(GFXColor(0x000000FFu));
    }
    if (GFXMaterial* sky = pSkyBoxMaterial) {
        // The sky is lit by its emissive colour alone: 0x7F is 127 of 255, about half grey. Black
        // ambient, diffuse and specular keep scene lights from changing it.
        sky->SetEmissiveColor(GFXColor(0x7F7F7FFFu));
        sky->SetAmbientColor(GFXColor(0x000000FFu));
        sky->SetDiffuseColor(GFXColor(0x000000FFu));
        sky->SetSpecularColor(GFXColor(0x000000FFu));
        // Clamping keeps filtering at a face's border from blending in texels of the opposite
        // edge, which would show as seams.
        sky->SetTextureAddressingMode(GFXMaterial::kAddressingClamp);
        sky->SetTextureFilteringMode(GFXMaterial::kFilteringBilinearNoMipmap);
        sky->SetTextureEffectType(GFXMaterial::kEffectNone);
        // The box is tiny compared with a scene; if it wrote depth, it could hide geometry drawn
        // after it.
        sky->SetUseDepthWrite(false);
        sky->SetUseFog(false);
        // The camera sits inside the box and sees the inner sides of its faces.
        sky->SetDoubleSided(true);
    }
    if (pSkyBoxMesh)
        GFXMeshGenerator::GetInstance()->GenerateVRCube(pSkyBoxMesh, Vector3(kSkyBoxSize, kSkyBoxSize, kSkyBoxSize));
    CreateBatchingBuffers();
    // Six queues with room for 128 entries each, 768 in total.
    for (Array<RenderInfo>* queue : {&aOpaqueQueue, &aAlphaQueue, &aParticlesBeforeOcean, &aParticlesAfterOcean,
                                     &aTrailsBeforeOcean, &aTrailsAfterOcean})
        queue->Grow(kQueueStartRoom);
}

void Renderer::DestroyInternalResources() {
    ReleaseResource(pDefaultMaterial);
    ReleaseResource(pOutlineMaterial);
    ReleaseResource(pGeometryMaterial);
    ReleaseResource(pTerrainMaterial);
    ReleaseResource(pSkyBoxMesh);
    ReleaseResource(pSkyBoxMaterial);
    ReleaseResource(pOceanMaterial);
    DestroyBatchingBuffers();
    // The list must match the one in CreateInternalResources. Entries hold plain pointers, so
    // emptying a queue releases nothing they refer to.
    for (Array<RenderInfo>* queue : {&aOpaqueQueue, &aAlphaQueue, &aParticlesBeforeOcean, &aParticlesAfterOcean,
                                     &aTrailsBeforeOcean, &aTrailsAfterOcean})
        queue->RemoveAll(true);
}

}  // namespace EngineCore
}  // namespace Velmora
