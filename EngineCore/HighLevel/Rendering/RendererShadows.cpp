// The camera pass's dynamic shadows: the shadow manager's lists started before the display lists
// are built, with the terrain's nodes as receivers and casters, and its shadows drawn after the
// opaque shapes.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

void Renderer::PrepareShadows(Object* camera) {
    RendererShadowManager* shadows = pShadowManager;
    if (!shadows || !shadows->IsEnabled()) return;
    shadows->Reset();
    if (!pScene) return;
    shadows->SetMinCasterScreenSize(pScene->fDynamicShadowCastersMinScreenSize);
    shadows->SetMaxShadowDistance(pScene->fDynamicShadowsMaxDistance);
    shadows->SetShadowFadeDistance(pScene->fDynamicShadowsFadeDistance);

    // The terrain's nodes drawn this frame receive the shadows where the camera sees them and cast
    // them wherever they are.
    const Terrain* terrain = pScene->GetTerrain();
    if (!terrain || !camera) return;
    const u32 cameraSector = FindCameraSector(camera->GetGlobalPosition());
    const bool receives = (terrain->GetFlags() & Terrain::kFlagReceivesShadows) != 0;
    const bool casts = (terrain->GetFlags() & Terrain::kFlagCastsShadows) != 0;
    const TerrainChunkTree& tree = terrain->GetChunkTree();
    if ((!receives && !casts) || tree.GetActiveNodeCount() == 0) return;
    for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i) {
        const u32 index = tree.GetActiveNodeAt(i).iNode;
        const GFXMeshInstance* instance = tree.GetNodeMeshInstance(index);
        if (!instance) continue;
        Object* node = tree.GetNodeAt(index).pObject;
        if (receives && IsTerrainNodeInView(node, cameraSector)) shadows->AddShadowReceiver(node);
        if (casts) shadows->AddShadowCaster(node, instance->GetLightMask(), true);
    }
}

void Renderer::DrawShadows(Object* camera, bool main) {
    if (!main || !pShadowManager) return;
    pShadowManager->EnableNormalAttenuation(pScene && pScene->iShadowNormalAttenuation == 1);
    pShadowManager->Draw(camera);
}

void Renderer::HandleGraphicContextLoss() {
    if (pShadowManager) pShadowManager->HandleGraphicContextLoss();
}

}  // namespace EngineCore
}  // namespace Velmora
