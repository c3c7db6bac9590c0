// The texture resource: one 2D or 3D texture, or one depth render buffer, on the graphics device,
// with the description that the device and the draw code read (format, size, levels, usage).
// Textures are made here from pixels in memory or empty; each one registers with the kernel so
// that its device object can be freed and rebuilt after a loss of the graphic context.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceDataHolder.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

class GFXDevice;
class GFXTexture_JPGDecoder;
struct GFXTexture_DDSHeader;

// The GFXRenderTexture base holds the usage, the rectangle flag, the device handle, the size, the
// levels and the format, so that a texture is given as it is to the device's off-screen rendering and
// texture units; the device frees and rebuilds its object through GFXDeviceDataHolder after a
// context loss.
class GFXTexture : public Resource, public GFXRenderTexture, public GFXDeviceDataHolder {
public:
    enum Format : u8 {
        kFormatNone = 0,
        kFormatR8G8B8 = 1,
        kFormatB8G8R8 = 2,
        kFormatR8G8B8A8 = 3,
        kFormatR8G8B8X8 = 4,
        kFormatB8G8R8A8 = 5,
        kFormatB8G8R8X8 = 6,
        kFormatA8R8G8B8 = 7,
        kFormatX8R8G8B8 = 8,
        kFormatA8B8G8R8 = 9,
        kFormatX8B8G8R8 = 10,
        kFormatDXT1 = 11,
        kFormatDXT3 = 12,
        kFormatDXT5 = 13,
        kFormatDepth32 = 14,
        kFormatDepth24 = 15,
        kFormatDepth16 = 16,
        kFormatDepth24Stencil8 = 17,
        kFormatPVRTC2RGB = 18,
        kFormatPVRTC4RGB = 19,
        kFormatPVRTC2RGBA = 20,
        kFormatPVRTC4RGBA = 21,
        kFormatR5G6B5 = 22,
        kFormatETC1 = 23,
        kFormatReserved24 = 24,
        kFormatReserved25 = 25,
        kFormatReserved26 = 26,
        kFormatA4R4G4B4 = 27,
        kFormatReserved28 = 28,
        kFormatATCRGB = 29,
        kFormatATCRGBA = 30,
        kFormatL8A8 = 31,
        kFormatL8 = 32,
        kFormatA8 = 33,
        kFormatReserved34 = 34,
        kFormatReserved35 = 35,
        kFormatReserved36 = 36,
        kFormatReserved37 = 37,
        kFormatReserved38 = 38,
        kFormatReserved39 = 39,
        kFormatReserved40 = 40,
        kFormatReserved41 = 41
    };
    enum Usage : u8 { kUsageStatic = 0, kUsageDynamic = 1, kUsageRenderTarget = 2, kUsageRenderBuffer = 3 };
    // Creation flags: the device may store 8-bit RGB or RGBA pixels as DXT1 or DXT5; either of the
    // two upload bits hands the pixels over without conversion or decompression.
    enum CreationFlags : u32 { kFlagCompressOnDevice = 0x1, kFlagUploadAsIs = 0xC };

    // Allocates and constructs an empty texture (memory category "Textures"); false, with an error
    // logged, when out of memory. The resource factory makes its textures with it.
    static bool CreateEmpty(GFXTexture** out);

    // An empty texture: format 0, depth 1, registered for context loss.
    GFXTexture();
    // Destroys the content and leaves the context-loss list.
    ~GFXTexture() override;

    void Release() override { ReleaseObject(this); }

    // Looks for an image file of the texture's name under the override path, then under the work
    // path, and loads the first one that loads; true even when none does (the texture stays empty).
    bool Load() override;
    // Load again from scratch, then the resource's reload step.
    bool Reload() override;
    // Textures are never written: false.
    bool Save(const String&) override { return false; }
    // A JPEG decode runs on a worker until this takes it over on the main thread; true once nothing
    // is pending, false while the worker still runs.
    bool FinishLoading() override;
    bool IsLoading() const override { return pPendingDecoder != nullptr; }

    // Loads one file by its ending, compared without regard to case; any other ending logs
    // "Unknown texture file format" and fails.
    bool CreateFromFile(const String& path);
    // Starts decoding a JPEG file on a worker (the texture stays empty until FinishLoading); the
    // size is raised to powers of two, then halved until the device takes it.
    bool CreateFromFileJPG(const String& path);
    // Formats without a loader on this platform: false.
    bool CreateFromFileBMP(const String&) { return false; }
    bool CreateFromFileTPL(const String&) { return false; }
    bool CreateFromFileGXT(const String&) { return false; }

    // The general creator: discards the previous content, checks the size against the device,
    // converts or decompresses pixels the device cannot take, generates the levels (a level count
    // of 0 asks for the full chain) and creates the device object. Pixels may be null.
    bool CreateFromMemory(Format format, Usage usage, u32 flags, u16 width, u16 height, u16 depth, const u8* pixels,
                          u8 levelCount, u32 borderColor);
    // The image-file loaders: a DDS file, a DDZ file (a DDS header followed by the pixel data in
    // one zlib stream) and a 24- or 32-bit TGA file, raw or run-length encoded, whose developer
    // area may cut it into the slices of a 3D texture. False, the texture left empty, when the
    // file is missing or not usable; the reason is logged as a warning.
    bool CreateFromFileDDS(const String& path);
    bool CreateFromFileDDZ(const String& path);
    bool CreateFromFileTGA(const String& path);
    // Data compressed for mobile chips, handed to the device as it is with all its levels: PVRTC
    // and ETC1 in a PVR file (versions 2 and 3), ATC in a KTX file. Each one returns false at once,
    // without opening the file, on a device that does not take its compression.
    bool CreateFromFilePVR(const String& path);
    bool CreateFromFileETC(const String& path);
    bool CreateFromFileATC(const String& path);
    // Brings dataSize bytes of a DDS image into the order the device takes (in place) and creates
    // the texture with the image's levels.
    bool CreateFromDDSHeader(const GFXTexture_DDSHeader* header, int dataSize);
    // The depth creators: with usage 0 an all-white image is uploaded; usages 1 to 3 create the
    // texture (a render buffer for 3) without pixels.
    bool CreateDepth16(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor);
    bool CreateDepth24(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor);
    bool CreateDepth24Stencil8(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor);
    bool CreateDepth32(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor);
    // The colour creators: with usage 0 the caller's pixels (in pixelFormat, with their level
    // count), or an all-white image when there are none; other usages as each one documents.
    // Usages 1 and 2: the device's preferred 16-bit format, without pixels.
    bool CreateColor16(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor, const u8* pixels,
                       Format pixelFormat, u32 levelCount);
    // Usages 1 and 2: the device's preferred 24-bit format, without pixels.
    bool CreateColor24(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor, const u8* pixels,
                       Format pixelFormat, u32 levelCount);
    // Usage 1: the device's preferred 32-bit format with the caller's pixels; usage 2: that format
    // without pixels. The white image is in the preferred 32-bit format.
    bool CreateColor32(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor, const u8* pixels,
                       Format pixelFormat, u32 levelCount);
    // Format 31, 32 or 33 with the caller's pixels for usage 0; without pixels for usages 1 and 2.
    bool CreateLuminanceAlpha16(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor,
                                const u8* pixels, Format pixelFormat, u32 levelCount);
    bool CreateLuminance8(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor,
                          const u8* pixels, Format pixelFormat, u32 levelCount);
    bool CreateAlpha8(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor, const u8* pixels,
                      Format pixelFormat, u32 levelCount);
    // Usage 1 only: the caller's format, pixels and level count.
    bool CreateYUV(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor, const u8* pixels,
                   Format pixelFormat, u32 levelCount);

    // Frees the device data and empties the description; usage, depth, flags and border colour
    // stay.
    void Destroy();
    // Destroys the device object, keeping the description so that it can be rebuilt.
    void FreeDeviceData() override;
    // Rebuilds the device object of a described texture that has none, from the description and
    // without pixels (no copy of them is kept). The argument is not used.
    bool AllocDeviceData(bool upload) override;
    // Nothing to do: false.
    bool UpdateDeviceData() { return false; }
    // Replaces texels of a 2D texture: a rectangle of level 0 for a level count of 1, or every
    // level (pixels one level after the other) for a whole-texture update, that is x, y, width
    // and height all 0. A width or height of 0 means the texture's. z and depth are not used.
    bool UpdateData(const u8* pixels, u16 x, u16 y, u16 z, u16 width, u16 height, u16 depth, u16 levelCount);

    // Bytes per texel of the format; 0 for the compressed formats and the formats without one.
    u32 GetTexelSize() const { return GetTexelSize(static_cast<Format>(iFormat)); }
    static u32 GetTexelSize(Format format);
    // The top level's device bytes plus, for each further level, the previous figure / 4.
    u32 ComputeDeviceMemoryUsed() const override;
    u32 ComputeSystemMemoryUsed() const override { return Resource::ComputeSystemMemoryUsed(); }

    Format GetFormat() const { return static_cast<Format>(iFormat); }
    u8 GetLevelCount() const { return iLevelCount; }
    bool IsRectangle() const { return bRectangle != 0; }
    Usage GetUsage() const { return static_cast<Usage>(eUsage); }
    u16 GetWidth() const { return iWidth; }
    u16 GetHeight() const { return iHeight; }
    u16 GetDepth() const { return iDepth; }
    u32 GetCreationFlags() const { return iCreationFlags; }
    GFXColor GetBorderColor() const { return cBorderColor; }
    GFXHardwareHandle GetDeviceHandle() const { return hHardware; }
    GFXHardwareHandle GetPixelBufferHandle() const { return hPixelBuffer; }

private:
    // Bytes per texel of the image that levels are generated from; 0 when they never are.
    static u32 GetLevelBytes(Format format);
    static GFXDevice* Device();
    // Checks the size against the device and stores the description; false when it does not fit.
    bool StoreDescription(const GFXDevice& device, Format format, Usage usage, u32 flags, u16 width, u16 height,
                          u16 depth, u8 levelCount, u32 borderColor);
    // Creates the device object from data in dataFormat, filling the three handles.
    bool CreateDeviceObject(GFXDevice& device, const void* data, u32 dataFormat);
    // Adds the device bytes to the statistics while a device object exists; FreeDeviceData takes
    // them off again.
    void CountDeviceMemory();
    // A creator's common shape: an all-white image of bytesPerTexel for usage 0 without pixels.
    bool CreateWhite(Format format, u32 bytesPerTexel, u16 width, u16 height, u16 depth, u32 flags,
                     GFXColor borderColor);
    // The luminance and alpha creators: one format for every usage.
    bool CreateSingleFormat(Format format, u32 bytesPerTexel, u16 width, u16 height, u16 depth, Usage usage, u32 flags,
                            GFXColor borderColor, const u8* pixels, u32 levelCount);

    // Waits for a pending JPEG decode and takes it over.
    void WaitForPendingDecoder();

    u32 iCreationFlags;
    GFXColor cBorderColor;
    GFXHardwareHandle hPixelBuffer;
    // A second device-side handle, filled and freed by the device.
    GFXHardwareHandle hAuxiliary;
    // The JPEG decode in progress, owned by the texture, and the file it reads (for the warnings).
    GFXTexture_JPGDecoder* pPendingDecoder;
    String sPendingPath;
};

// A qsort comparison of two path Strings: a file name holding '@' first, then the newest file.
int GFXTexture_SortFunc_FirstByDate(const void* a, const void* b);

}  // namespace EngineCore
}  // namespace Velmora
