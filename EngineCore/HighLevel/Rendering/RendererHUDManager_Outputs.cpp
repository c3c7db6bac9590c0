// The queued HUD trees' offscreen outputs: the components of every enabled output drawn into its
// render map, before the frame's scene passes.
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDOutput.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

// Walks the queued HUD trees and draws each enabled offscreen output whose render map has a colour
// texture. For each one, DrawOffscreenOutput saves the viewport, lets the renderer pick a route to
// the map, and draws the visible top-level elements in a 2D pass. On the direct route the pass
// lands in the map itself; on the copy route it lands in the current target and is copied over
// afterwards. The result of each output is ignored here, so one that fails does not stop the next.
void RendererHUDManager::DrawOffscreenOutputs() {
    GFXDevice* device = pRenderer ? pRenderer->GetDevice() : nullptr;
    if (!device || !device->oInput.pCurrentRenderTarget) return;
    for (HUDTree* tree : aTrees) {
        for (u32 i = 0; tree && i < tree->GetOffscreenOutputCount(); ++i) {
            const HUDOutput* output = tree->GetOffscreenOutputAt(i);
            if (output->IsEnabled() && output->GetRenderMap() && output->GetRenderMap()->GetColorTexture())
                DrawOffscreenOutput(*device, *output);
        }
    }
}

// The caller must have checked that a render target is current and that the output's map has a
// colour texture, since both are used here without a test.
bool RendererHUDManager::DrawOffscreenOutput(GFXDevice& device, const HUDOutput& output) {
    GFXRenderTarget* target = device.oInput.pCurrentRenderTarget;
    GFXRenderMap* map = output.GetRenderMap();
    float savedViewport[4];
    for (int i = 0; i < 4; ++i) savedViewport[i] = target->aViewport[i];
    const Renderer::RenderMapRoute route = pRenderer->BeginRenderMapRoute(map);
    if (route == Renderer::kRenderMapUnusable) return false;
    const bool begun = device.BeginScene(true, true, true);
    if (begun) {
        device.oDraw.bVerticalFlip = route == Renderer::kRenderMapDirect && device.oCaps.bOriginAtTop;
        ComputeAspect();
        if (device.Draw2DBegin(false, GuardedDivide(f2DAspectScale, device.oInternal.fPixelAspectRatio))) {
            device.SetColorBufferAcces(true);
            device.SetDepthBufferAcces(false, false);
            for (HUDElement* element : output.GetTopLevelElements())
                if (element->IsVisible() && element->GetOpacity() != 0)
                    DrawTreeElement(element, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 1.0f, nullptr, 0.0f, 0.0f,
                                    0.0f, 0.0f);
            device.Draw2DEnd();
        }
        // The flip belongs to this map only, so it is cleared before later draws can inherit it.
        device.oDraw.bVerticalFlip = 0;
        device.EndScene();
        // The copy has to come after EndScene, when the whole image is in the target.
        if (route == Renderer::kRenderMapByCopy) target->CopyToTexture(map->GetColorTexture());
    }
    if (route == Renderer::kRenderMapDirect) device.DisableRenderToTexture();
    for (int i = 0; i < 4; ++i) target->aViewport[i] = savedViewport[i];
    return begun;
}

}  // namespace EngineCore
}  // namespace Velmora
