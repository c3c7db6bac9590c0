// The render map resource: a texture the engine draws a camera into. It owns a colour texture and,
// on devices that render into textures, a depth texture and the device's render-to-texture object
// binding the two; both are sized at run time, their file only records the desired size.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;

class GFXRenderMap : public Resource {
public:
    static constexpr u8 kVersion = 1;
    static constexpr u16 kDefaultSize = 256;

    // A new render map (memory category "Textures"); false with an error logged when out of
    // memory. The resource factory makes its render maps with it.
    static bool Create(GFXRenderMap** out);

    // Desired size 256 x 256 and an unsized temporary texture from the kernel's resource factory
    // (none when the factory gives none).
    GFXRenderMap();
    // Destroys the render-to-texture object and releases both textures.
    ~GFXRenderMap() override;

    void Release() override { ReleaseObject(this); }

    // The upper bounds of the textures' size; the textures follow at the next sizing.
    void SetDesiredWidth(u16 width) { iDesiredWidth = width; }
    void SetDesiredHeight(u16 height) { iDesiredHeight = height; }
    u16 GetDesiredWidth() const { return iDesiredWidth; }
    u16 GetDesiredHeight() const { return iDesiredHeight; }

    // Sizes the textures to the power-of-two floor of the given size, bounded by the desired size.
    // Nothing changes when the colour texture has that size already. Otherwise the colour texture
    // is made anew (false, and no colour texture, when it cannot be) and, on a device rendering
    // into textures, the depth texture and the render-to-texture object with it; when either of
    // those cannot be made the map keeps its colour texture alone, after a warning. The flag is
    // not used.
    bool AdjustSizeToFrameBuffer(u16 width, u16 height, bool);
    bool AdjustSizeToDesiredSize() { return AdjustSizeToFrameBuffer(iDesiredWidth, iDesiredHeight, false); }

    // The colour texture, the depth texture (null without one) and the render-to-texture object
    // (0 without one) that the renderer draws into.
    GFXTexture* GetColorTexture() const { return pColorTexture; }
    GFXTexture* GetDepthTexture() const { return pDepthTexture; }
    GFXHardwareHandle GetRenderToTextureHandle() const { return hRenderToTexture; }
    u32 GetStoredWord() const { return iStoredWord; }

    // Reads the stored word and the desired size; a refused header or a short file fails and
    // changes nothing. The textures are not touched.
    bool Load() override;
    bool Reload() override { return Load() && FinishReload(); }
    bool Save(const String& path) override;
    // A render map refers to nothing.
    bool SearchReferencedResources(Type, ResourceRefList&, bool, bool) const override { return false; }

    // 1 for 0 and 1, the value itself for a power of two, else the largest power of two below it.
    static u16 GetPowerOfTwoFloor(u16 value);

private:
    // A temporary texture of the kernel's factory; null when it gives none.
    static GFXTexture* NewTemporaryTexture();
    static void ReleaseTexture(GFXTexture*& texture);
    void DestroyRenderToTextureObject();
    // Makes the depth texture and the render-to-texture object for the colour texture; warns and
    // leaves neither when one of them cannot be made.
    void CreateDepthAndRenderToTexture(u16 width, u16 height);

    // Read from and written to the file; nothing else reads it.
    u32 iStoredWord;
    u16 iDesiredWidth;
    u16 iDesiredHeight;
    GFXTexture* pColorTexture;
    GFXTexture* pDepthTexture;
    // The device keeps the address of this field to rebuild the object after a context loss.
    GFXHardwareHandle hRenderToTexture;
};

}  // namespace EngineCore
}  // namespace Velmora
