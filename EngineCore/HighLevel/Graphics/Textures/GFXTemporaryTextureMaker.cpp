// Temporary texture resources for the graphics device, created from R8G8B8A8 pixels or white, and
// the empty colour and depth textures the full-screen effects draw into.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTemporaryTextureMaker.h"

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

// Gives the graphics device its textures as temporary resources of the kernel's factory. Both
// creators follow the same path: ask the factory for an empty texture, fill it through one of the
// texture's own creators, and release it again if that fails. The caller therefore gets either a
// finished texture or null, and hands a finished one back through ReleaseTexture.
GFXTemporaryTextureMaker* GFXTemporaryTextureMaker::GetInstance() {
    static GFXTemporaryTextureMaker oTheMaker;
    return &oTheMaker;
}

GFXTexture* GFXTemporaryTextureMaker::CreateTexture(u16 width, u16 height, const u8* pixels) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->CreateTemporaryResource(Resource::kTypeTexture) : nullptr;
    if (!resource) return nullptr;
    GFXTexture* texture = static_cast<GFXTexture*>(resource);
    // Null pixels go with format none, which makes CreateColor32 upload an all-white image for the
    // static usage.
    const GFXTexture::Format format = pixels ? GFXTexture::kFormatR8G8B8A8 : GFXTexture::kFormatNone;
    if (!texture->CreateColor32(width, height, 1, GFXTexture::kUsageStatic, 0, GFXColor(0u), pixels, format, 1)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

GFXTexture* GFXTemporaryTextureMaker::CreateEffectTexture(u16 width, u16 height, EffectKind kind, EffectUsage usage) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->CreateTemporaryResource(Resource::kTypeTexture) : nullptr;
    if (!resource) return nullptr;
    GFXTexture* texture = static_cast<GFXTexture*>(resource);
    // The cast carries the number over unchanged, so the values of EffectUsage must stay equal to
    // those of GFXTexture::Usage.
    const GFXTexture::Usage use = static_cast<GFXTexture::Usage>(usage);
    // Stays false for a kind that none of the branches handles, so such a request ends in the
    // release below and returns null.
    bool created = false;
    if (kind == kEffectColor32)
        created = texture->CreateColor32(width, height, 1, use, 0, GFXColor(0u), nullptr, GFXTexture::kFormatNone, 1);
    else if (kind == kEffectColor16)
        created = texture->CreateColor16(width, height, 1, use, 0, GFXColor(0u), nullptr, GFXTexture::kFormatNone, 1);
    else if (kind == kEffectDepth24)
        created = texture->CreateDepth24(width, height, 1, use, 0, GFXColor(0u));
    if (!created) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

void GFXTemporaryTextureMaker::ReleaseTexture(GFXTexture* texture) {
    if (texture) texture->Release();
}

// The conversion to the base class needs the full GFXTexture definition, which this file includes.
// The result points into the same object, so it is valid only as long as the texture is, and null
// stays null.
const GFXRenderTexture* GFXTemporaryTextureMaker::Describe(const GFXTexture* texture) { return texture; }

}  // namespace EngineCore
}  // namespace Velmora
