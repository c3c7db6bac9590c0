// Binding a texture record to a texture unit of a context.
#include "EngineCore/LowLevel/Graphics/Stages/GFXTextureBinding.h"

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

namespace GFXTextureBinding {

// Decides whether a texture can be sampled and puts its GL names and target bits on a context's
// unit. BindTexture relies on IsBindable, so null or unsuitable textures clear the unit.
bool IsBindable(const GFXRenderTexture* texture) {
    return texture && texture->hHardware && texture->eUsage != GFXRenderTexture::kUsageDepthRenderBuffer;
}

void BindTexture(GFXDeviceContext& context, u32 unit, const GFXRenderTexture* texture) {
    typedef GFXDeviceContext::TextureUnit Unit;
    const u32* names = nullptr;
    u8 targets = 0;
    if (IsBindable(texture)) {
        names = reinterpret_cast<const GFXHardwareObject*>(texture->hHardware)->aGLNames;
        if (texture->bRectangle) targets |= Unit::kTargetRectangle;
        if (texture->iDepth > 1) targets |= Unit::kTarget3D;
    }
    context.SetUnitTexture(unit, names, targets);
    // The count only grows here: binding unit 2 raises it to 3, and binding unit 0 afterwards
    // leaves it at 3. Cleared units count too.
    if (context.iTextureUnitsToApply < unit + 1) context.iTextureUnitsToApply = unit + 1;
}

}  // namespace GFXTextureBinding

}  // namespace EngineCore
}  // namespace Velmora
