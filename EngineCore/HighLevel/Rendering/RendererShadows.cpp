// The camera pass's dynamic shadows: the shadow manager's lists started before the display lists
// are built, and its shadows drawn after the opaque shapes.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

void Renderer::PrepareShadows(Object* /*camera*/) {
    RendererShadowManager* shadows = pShadowManager;
    if (!shadows || !shadows->IsEnabled()) return;
    shadows->Reset();
    if (!pScene) return;
    shadows->SetMinCasterScreenSize(pScene->fDynamicShadowCastersMinScreenSize);
    shadows->SetMaxShadowDistance(pScene->fDynamicShadowsMaxDistance);
    shadows->SetShadowFadeDistance(pScene->fDynamicShadowsFadeDistance);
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
