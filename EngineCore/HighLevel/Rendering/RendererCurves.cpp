// The camera pass's curve step: the curves of the visible shapes, each a line strip of as many
// segments per span as its object's size on screen warrants, faded with its object.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Renderables/GFXCurve.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Segments per span of a curve that fills the view.
const float kCurveSegmentsPerScreen = 32.0f;
}  // namespace

u32 Renderer::ComputeCurveSegments(float screenSize) {
    // The nearest whole number, a half going down.
    const float segments = std::ceil(screenSize * kCurveSegmentsPerScreen - 0.5f);
    return segments > 0.0f ? u32(segments) : 0u;
}

bool Renderer::DrawCurves(Object*, bool) {
    if (aCurvesQueue.GetCount() == 0) return true;
    GFXDevice& device = *pDevice;
    if (!device.DrawCurveBegin()) return true;
    for (const RenderInfo& entry : aCurvesQueue) {
        const Transform& transform = entry.pObject->GetTransform();
        device.SetModelMatrix(&transform.GetLocalToGlobalMatrix(), &transform.GetGlobalToLocalMatrix());
        GFXCurve& curve = *entry.pCurve;
        device.DrawCurve(curve, curve.GetStartColor(), curve.GetEndColor(), ComputeCurveSegments(entry.fScreenSize),
                         entry.fOpacity);
    }
    device.DrawCurveEnd();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
