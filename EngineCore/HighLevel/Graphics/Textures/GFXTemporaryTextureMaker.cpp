// Temporary texture resources for the graphics device, created from R8G8B8A8 pixels or white.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTemporaryTextureMaker.h"

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

GFXTemporaryTextureMaker* GFXTemporaryTextureMaker::GetInstance() {
    static GFXTemporaryTextureMaker oTheMaker;
    return &oTheMaker;
}

GFXTexture* GFXTemporaryTextureMaker::CreateTexture(u16 width, u16 height, const u8* pixels) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->CreateTemporaryResource(Resource::kTypeTexture) : nullptr;
    if (!resource) return nullptr;
    GFXTexture* texture = static_cast<GFXTexture*>(resource);
    const GFXTexture::Format format = pixels ? GFXTexture::kFormatR8G8B8A8 : GFXTexture::kFormatNone;
    if (!texture->CreateColor32(width, height, 1, GFXTexture::kUsageStatic, 0, GFXColor(0u), pixels, format, 1)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

void GFXTemporaryTextureMaker::ReleaseTexture(GFXTexture* texture) {
    if (texture) texture->Release();
}

const GFXRenderTexture* GFXTemporaryTextureMaker::Describe(const GFXTexture* texture) { return texture; }

}  // namespace EngineCore
}  // namespace Velmora
