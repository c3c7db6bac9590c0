// The graphics device's texture maker on a running kernel: the device's own textures are
// temporary texture resources of the kernel's resource factory.
#pragma once

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceTextureMaker.h"

namespace Velmora {
namespace EngineCore {

class GFXTemporaryTextureMaker : public GFXDeviceTextureMaker {
public:
    // The one maker of the process; it keeps no state.
    static GFXTemporaryTextureMaker* GetInstance();

    GFXTexture* CreateTexture(u16 width, u16 height, const u8* pixels) override;
    GFXTexture* CreateEffectTexture(u16 width, u16 height, EffectKind kind, EffectUsage usage) override;
    void ReleaseTexture(GFXTexture* texture) override;
    const GFXRenderTexture* Describe(const GFXTexture* texture) override;
};

}  // namespace EngineCore
}  // namespace Velmora
