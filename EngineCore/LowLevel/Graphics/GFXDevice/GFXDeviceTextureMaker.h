// How the graphics device makes the textures it owns: texture resources live above the device,
// so the layer that holds the resource factory gives the device a maker before it initialises.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;
struct GFXRenderTexture;

class GFXDeviceTextureMaker {
public:
    // A new temporary texture of width x height texels with one level: from pixels of format 3
    // (bytes R, G, B, A), or all white in the device's 32-bit colour format when pixels is null.
    // Null when it cannot be made.
    virtual GFXTexture* CreateTexture(u16 width, u16 height, const u8* pixels) = 0;
    // What the full-screen effects draw into: 32-bit or 16-bit colour in the device's preferred
    // format, or 24-bit depth.
    enum EffectKind : u8 { kEffectColor32 = 0, kEffectColor16 = 1, kEffectDepth24 = 2 };
    // Usage 2 makes a texture that off-screen drawing attaches and passes sample; usage 3 a depth
    // render buffer that is never sampled.
    enum EffectUsage : u8 { kEffectRenderTexture = 2, kEffectRenderBuffer = 3 };
    // A new temporary texture of width x height texels with one level and no pixels. Null when it
    // cannot be made.
    virtual GFXTexture* CreateEffectTexture(u16 width, u16 height, EffectKind kind, EffectUsage usage) = 0;
    // Drops the device's reference to a texture made here.
    virtual void ReleaseTexture(GFXTexture* texture) = 0;
    // What the device binds of a texture made here (its GL names, target, size and levels).
    virtual const GFXRenderTexture* Describe(const GFXTexture* texture) = 0;

protected:
    ~GFXDeviceTextureMaker() = default;
};

}  // namespace EngineCore
}  // namespace Velmora
