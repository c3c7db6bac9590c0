// The device's records of its GPU objects: hardware handles and the name blocks behind them, the
// live-object lists, the frame buffer tables and the state of off-screen rendering.
#pragma once

#include <cstdint>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// A buffer, render buffer, 2D or 3D texture, pixel buffer or frame buffer object is known by the
// address of its GFXHardwareObject; a cube texture or an occlusion query by its GL name. 0 is no
// object.
typedef uintptr_t GFXHardwareHandle;

struct GFXHardwareObject {
    static constexpr u32 kContextCount = 1;
    // One GL name per rendering context.
    u32 aGLNames[kContextCount];
    // The GL target a texture was created on (GL_TEXTURE_2D or GL_TEXTURE_RECTANGLE_ARB); 0 for
    // the other objects.
    u32 eTarget;
};

// What the device reads of a texture resource: off-screen rendering attaches it and sizes the
// viewport by it, the texture units bind it.
struct GFXRenderTexture {
    enum Usage : u32 { kUsageDynamic = 1, kUsageRenderTexture = 2, kUsageDepthRenderBuffer = 3 };

    u32 eUsage;
    u8 bRectangle;
    // A texture handle, or a render buffer handle for kUsageDepthRenderBuffer.
    GFXHardwareHandle hHardware;
    // The size in texels (a depth above 1 is a 3D texture) and the mipmap levels.
    u16 iWidth;
    u16 iHeight;
    u16 iDepth;
    u8 iLevelCount;
    // The texture resource's pixel format number (0 for none).
    u8 iFormat;
};

// One frame buffer object: its attachments and the owner's variable that holds its handle.
struct GFXFBOData {
    const GFXRenderTexture* pColor;
    const GFXRenderTexture* pDepth;
    const GFXRenderTexture* pColor2;
    GFXHardwareHandle* pOwnerHandle;
};

struct GFXDeviceResources {
    typedef Array<GFXHardwareHandle, Memory::kCategoryBuffers> BufferList;
    typedef Array<GFXHardwareHandle, Memory::kCategoryTextures> TextureList;
    typedef PointerHashTable<GFXFBOData, Memory::kCategoryBuffers> FBOTable;

    BufferList aVertexBuffers;
    BufferList aIndexBuffers;
    TextureList aRenderBuffers;
    TextureList aTextures2D;
    TextureList aTextures3D;
    TextureList aTexturesCube;

    // Keyed by handle value.
    FBOTable oFramebuffers;
    FBOTable oRenderToTextures;

    // Colour, depth and second colour of the active target, read to size the viewport.
    const GFXRenderTexture* aRenderToTexture[3] = {};
    const GFXRenderTexture* aFramebuffer[3] = {};
    GFXHardwareHandle hActiveRenderToTexture = 0;
    GFXHardwareHandle hActiveFramebuffer = 0;
    // The GL frame buffer bound before each was enabled.
    u32 iRenderToTexturePreviousBinding = 0;
    u32 iFramebufferPreviousBinding = 0;
};

}  // namespace EngineCore
}  // namespace Velmora
