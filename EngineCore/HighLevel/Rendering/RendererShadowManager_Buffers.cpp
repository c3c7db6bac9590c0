// The shadow buffers: the render targets the shadow maps are drawn into, made at the active map
// size as the prepared sources need them, and destroyed whenever their size or count changes.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
GFXTexture* CreateTexture() {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    return factory ? static_cast<GFXTexture*>(factory->CreateTemporaryResource(Resource::kTypeTexture)) : nullptr;
}

// A colour render target of size x size without pixels.
GFXTexture* CreateColorTarget(u16 size, GFXColor border) {
    GFXTexture* texture = CreateTexture();
    if (texture && !texture->CreateColor32(size, size, 1, GFXTexture::kUsageRenderTarget, 0, border, nullptr,
                                           GFXTexture::kFormatNone, 1)) {
        texture->Release();
        texture = nullptr;
    }
    return texture;
}

GFXTexture* CreateDepthTarget(u16 size, GFXTexture::Usage usage, u32 flags, GFXColor border) {
    GFXTexture* texture = CreateTexture();
    if (texture && !texture->CreateDepth16(size, size, 1, usage, flags, border)) {
        texture->Release();
        texture = nullptr;
    }
    return texture;
}

void ReleaseTexture(GFXTexture*& texture) {
    if (texture) texture->Release();
    texture = nullptr;
}
}  // namespace

bool RendererShadowManager::IsDepthMap(const GFXTexture* depth) {
    const GFXTexture::Format format = depth ? depth->GetFormat() : GFXTexture::kFormatNone;
    const bool depthFormat = format == GFXTexture::kFormatDepth16 || format == GFXTexture::kFormatDepth24 ||
                             format == GFXTexture::kFormatDepth32 || format == GFXTexture::kFormatDepth24Stencil8;
    return depthFormat && depth->GetUsage() != GFXTexture::kUsageRenderBuffer;
}

bool RendererShadowManager::CreateShadowBuffer() {
    GFXDevice* device = GetDevice();
    const ShadowBuffer empty = {nullptr, nullptr, 0};
    const u32 index = aShadowBuffers.Add(empty);
    if (index == kInvalidIndex || !device) return false;
    ShadowBuffer& buffer = aShadowBuffers[index];
    const GFXDeviceCaps& caps = device->oCaps;
    const u16 size = iActiveShadowMapSize;

    if (caps.bFrameBufferObjects && caps.bDepthTextures) {
        // A depth map, sampled with depth comparison.
        buffer.pDepthTexture = CreateDepthTarget(size, GFXTexture::kUsageRenderTarget, 2, GFXColor(0xFFFFFFFFu));
        bool made = buffer.pDepthTexture != nullptr;
        if (made && !caps.bDepthOnlyRenderToTexture) {
            buffer.pColorTexture = CreateColorTarget(size, GFXColor(0u));
            made = buffer.pColorTexture != nullptr;
        }
        if (made)
            made = device->CreateRenderToTextureObject(buffer.pColorTexture, buffer.pDepthTexture, nullptr,
                                                       buffer.hRenderToTexture);
        if (made) {
            Log::MessageF(Log::kCategoryRendering, "Created depth shadow texture : %dx%d", size, size);
            return true;
        }
    } else if (caps.bFrameBufferObjects && device->oInput.bProgrammableFragment) {
        // The caster programs pack the depth into the colour channels; the depth texture only
        // serves the depth test. Beyond the map's edges the receivers read the border, white:
        // the farthest depth, so nothing outside the map is shadowed.
        buffer.pColorTexture = CreateColorTarget(size, GFXColor(0xFFFFFFFFu));
        if (buffer.pColorTexture)
            buffer.pDepthTexture = CreateDepthTarget(size, GFXTexture::kUsageRenderBuffer, 0, GFXColor(0u));
        if (buffer.pDepthTexture && device->CreateRenderToTextureObject(buffer.pColorTexture, buffer.pDepthTexture,
                                                                        nullptr, buffer.hRenderToTexture)) {
            Log::MessageF(Log::kCategoryRendering, "Created packed depth shadow texture : %dx%d", size, size);
            return true;
        }
    }
    ReleaseTexture(aShadowBuffers[index].pColorTexture);
    ReleaseTexture(aShadowBuffers[index].pDepthTexture);
    return false;
}

void RendererShadowManager::DestroyShadowBuffer(u32 index) {
    if (index >= aShadowBuffers.GetCount()) return;
    ShadowBuffer& buffer = aShadowBuffers[index];
    // The object goes before the textures it renders into.
    if (buffer.hRenderToTexture != 0) {
        if (GFXDevice* device = GetDevice()) device->DestroyRenderToTextureObject(buffer.hRenderToTexture);
        buffer.hRenderToTexture = 0;
    }
    ReleaseTexture(buffer.pColorTexture);
    ReleaseTexture(buffer.pDepthTexture);
    aShadowBuffers.RemoveAt(index);
}

void RendererShadowManager::DestroyShadowBuffers() {
    while (aShadowBuffers.GetCount() > 0) DestroyShadowBuffer(aShadowBuffers.GetCount() - 1);
}

bool RendererShadowManager::SetupShadowBuffers() {
    u32 base = 0;
    for (u32 i = 0; i < nPreparedSources; ++i) {
        ShadowSource& source = aSources[i];
        for (u32 map = 0; map < source.iMapCount && map < kMaxMaps; ++map) {
            const u32 index = base + map;
            if (index >= aShadowBuffers.GetCount() && !CreateShadowBuffer()) {
                DestroyShadowBuffers();
                return false;
            }
            source.aBufferIndices[map] = index;
        }
        // Without separate buffers each source's maps are drawn and applied before the next
        // source reuses the same buffers.
        base = bSeparateBuffersPerSource ? base + source.iMapCount : 0;
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
