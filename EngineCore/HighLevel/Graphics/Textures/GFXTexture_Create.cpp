// Texture creation from memory: the size check against the device, conversion and decompression
// of pixels the device cannot take, level generation on the processor, and the family of creators
// that choose a format and pixels for the general one.
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Turns a size, a format and optional pixels into a device texture. The Create functions for
// single kinds pick the format and usage and end in CreateFromMemory, directly or through
// CreateWhite, which supplies pixels of 0xFF. CreateFromMemory has StoreDescription check and
// record the request, then settles the level count, converts the pixels, generates the smaller
// levels and makes the device object, in that order, as each step relies on the fields the earlier
// ones set. A failure after the description is stored clears it again.
typedef ImageUtils::PixelFormat PixelFormat;

// Subtracting 1 and masking clears the lowest set bit, so only a single-bit value gives 0: 64 & 63
// is 0, but 96 & 95 is 64. Zero would pass the mask and is excluded by hand.
bool IsPowerOfTwo(u32 value) { return value != 0 && (value & (value - 1)) == 0; }

// Levels of a full chain for one dimension: halvings down to 1, plus one; 0 when not a power of two.
u32 ChainLength(u32 value) {
    if (!IsPowerOfTwo(value)) return 0;
    u32 levels = 1;
    // 8 goes to 4, 2 and 1, which makes 4 levels. The largest power of two in 16 bits, 32768,
    // gives 16, so the result fits the 8-bit level count.
    while (value > 1) {
        value /= 2;
        ++levels;
    }
    return levels;
}

// A block of bytes in the texture category, freed when it goes out of scope.
class TextureBlock {
public:
    TextureBlock() : pBytes(nullptr) {}
    ~TextureBlock() { FreeArray(pBytes, false); }
    // A copy would free the same array a second time.
    TextureBlock(const TextureBlock&) = delete;
    TextureBlock& operator=(const TextureBlock&) = delete;

    // Takes the size in 64 bits so that a product of dimensions too large for 32 bits is refused
    // here instead of being cut to a small block.
    bool Allocate(u64 size) {
        return size != 0 && size <= 0xFFFFFFFFu &&
               AllocArray(pBytes, static_cast<u32>(size), false, "EngineCore/HighLevel/Graphics/GFXTexture", __LINE__,
                          Memory::kCategoryTextures);
    }
    u8* Get() const { return pBytes; }

private:
    u8* pBytes;
};

// Writes pixels of format source as target into block: a plain conversion, or the decompression
// of DXT blocks. The image is width x (height x depth).
bool ConvertPixels(const u8* pixels, u32 source, u32 target, u32 width, u32 rows, u8* block) {
    if (source >= GFXTexture::kFormatDXT1 && source <= GFXTexture::kFormatDXT5) {
        // The decompressors take 16-bit sizes, and rows is height times depth: 1024 x 128 is
        // 131072, which the casts below would wrap.
        if (width > 0xFFFF || rows > 0xFFFF) return false;
        const u16 w = static_cast<u16>(width);
        const u16 h = static_cast<u16>(rows);
        const PixelFormat output = static_cast<PixelFormat>(target);
        if (source == GFXTexture::kFormatDXT1) return ImageUtils::DecompressDXT1(w, h, pixels, block, output);
        if (source == GFXTexture::kFormatDXT3) return ImageUtils::DecompressDXT3(w, h, pixels, block, output);
        return ImageUtils::DecompressDXT5(w, h, pixels, block, output);
    }
    // The casts here and above carry the number over unchanged, so the texture formats and the
    // image formats must be numbered alike.
    return ImageUtils::Convert(width, rows, pixels, static_cast<PixelFormat>(source), block,
                               static_cast<PixelFormat>(target));
}

}  // namespace

bool GFXTexture::StoreDescription(const GFXDevice& device, Format format, Usage usage, u32 flags, u16 width, u16 height,
                                  u16 depth, u8 levelCount, u32 borderColor) {
    // An empty size or an unknown format describes no texture (the null back end would accept it).
    if (width == 0 || height == 0 || depth == 0 || format == kFormatNone || format > kFormatReserved41) return false;
    const GFXDeviceCaps& caps = device.oCaps;
    // Depth takes no part in this test or in the size limits below.
    const bool powersOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    if (powersOfTwo) {
        if (width > caps.iMaxTextureSize || height > caps.iMaxTextureSize) return false;
    } else {
        if (!caps.bNonPowerOfTwoTextures && !caps.bRectangleTextures) {
            Log::Warning(Log::kCategoryNone, "Graphic device does not support non power of two textures");
            return false;
        }
        // Full support for such sizes takes precedence over rectangle textures. A 300 x 200
        // texture is held to the rectangle limit only on a device that has nothing but rectangles.
        const u32 limit = caps.bNonPowerOfTwoTextures ? caps.iMaxTextureSize : caps.iMaxRectangleTextureSize;
        if (width > limit || height > limit) return false;
    }
    // The members are written only after the last check, so a refused request leaves them as they
    // were.
    iFormat = format;
    eUsage = usage;
    iCreationFlags = flags;
    iWidth = width;
    iHeight = height;
    iDepth = depth;
    iLevelCount = levelCount;
    cBorderColor = GFXColor(borderColor);
    // Set for every size that is not a power of two, even where the device takes such sizes as
    // normal textures. CreateFromMemory then keeps one level and does not ask for compression.
    bRectangle = powersOfTwo ? 0 : 1;
    return true;
}

bool GFXTexture::CreateFromMemory(Format format, Usage usage, u32 flags, u16 width, u16 height, u16 depth,
                                  const u8* pixels, u8 levelCount, u32 borderColor) {
    GFXDevice* device = Device();
    if (!device || !device->IsInitialized()) {
        Log::Warning(Log::kCategoryNone, "Graphic device not initialized");
        return false;
    }
    // Comes before StoreDescription so that Destroy still finds the old description. A device that
    // is not ready leaves the old texture alone; a request refused after this point does not bring
    // it back.
    if (iFormat != kFormatNone) Destroy();
    if (!StoreDescription(*device, format, usage, flags, width, height, depth, levelCount, borderColor)) return false;

    // Levels beyond the full chain would be read past the pixels, so a request is held to it.
    const u32 chain = ChainLength(width) > ChainLength(height) ? ChainLength(width) : ChainLength(height);
    // The longer side sets the chain: 256 x 64 has 9 levels, the short side staying at 1 for the
    // last ones. A request for 0 or for 12 levels both become 9.
    if (iLevelCount == 0 || iLevelCount > chain) iLevelCount = static_cast<u8>(chain);
    // Placed after the chain is settled because it overrides it: without pixels there is nothing
    // to shrink, and rectangle and 3D textures get a single level.
    if (!pixels || bRectangle || depth >= 2 || iLevelCount == 0) iLevelCount = 1;

    const GFXDeviceCaps& caps = device->oCaps;
    // The slices of a 3D texture are converted as one tall image, 64 x 64 x 4 as 64 x 256.
    const u32 rows = static_cast<u32>(height) * depth;
    TextureBlock block;
    const u8* data = pixels;
    // The format of the bytes in data, which can differ from iFormat, the format the texture is to
    // have on the device.
    u32 dataFormat = format;
    bool created = true;
    // kFlagUploadAsIs skips the conversion only; the smaller levels are still generated further
    // down.
    if (pixels && (flags & kFlagUploadAsIs) == 0) {
        u32 target = format;
        if (format == kFormatR8G8B8 || format == kFormatR8G8B8A8) {
            // When the device is to compress, target keeps the source format and only iFormat
            // changes to a DXT format, so the raw pixels are passed on without conversion.
            // Otherwise they are converted to the format the device prefers for 24 or 32 bits,
            // unless that is the one they have.
            const bool rgb = format == kFormatR8G8B8;
            // A 3D texture is never compressed: its device never gets the compression flag.
            if (caps.bDXTTextures && (flags & kFlagCompressOnDevice) && !bRectangle && depth < 2)
                iFormat = rgb ? kFormatDXT1 : kFormatDXT5;
            else
                target = rgb ? caps.i24BitColorTextureFormat : caps.i32BitColorTextureFormat;
        } else if (!caps.bDXTTextures && format == kFormatDXT1) {
            // Without DXT support the blocks are unpacked here: DXT1 to the 24-bit format, DXT3
            // and DXT5, which carry full alpha, to the 32-bit one.
            target = caps.i24BitColorTextureFormat;
        } else if (!caps.bDXTTextures && (format == kFormatDXT3 || format == kFormatDXT5)) {
            target = caps.i32BitColorTextureFormat;
        }
        if (target != format) {
            iFormat = static_cast<u8>(target);
            // Twice the top level holds any full chain. The worst case is one texel wide: 8 x 1
            // needs 8 + 4 + 2 + 1 = 15 texels of the 16 reserved. The product is formed in 64 bits
            // so that Allocate can refuse it.
            const u64 size = (iLevelCount > 1 ? 2u : 1u) * static_cast<u64>(width) * rows *
                             GetTexelSize(static_cast<Format>(target));
            // A failed allocation stops the conversion from writing through a null block; created
            // then carries the failure past the later steps to the common cleanup.
            created = block.Allocate(size) && ConvertPixels(pixels, format, target, width, rows, block.Get());
            data = block.Get();
            dataFormat = target;
        }
    }

    const u32 levelBytes = GetLevelBytes(static_cast<Format>(iFormat));
    // Compressed blocks cannot be resampled texel by texel, so formats from kFormatDXT1 up go on
    // with the levels the caller's pixels hold.
    if (created && iLevelCount > 1 && dataFormat < kFormatDXT1 && levelBytes != 0) {
        // Depth is left out because a texture with more than one slice has been held to one level
        // above.
        const size_t top = static_cast<size_t>(width) * height * levelBytes;
        // A conversion has already left the top level in a block with room for the others.
        // Unconverted pixels belong to the caller and have no such room, so they are copied first.
        if (!block.Get()) {
            if (!block.Allocate(2 * static_cast<u64>(top))) {
                Log::WarningF(Log::kCategoryNone, "Could not allocate memory for texture (%dx%d)", width, height);
                created = false;
            } else {
                std::memcpy(block.Get(), pixels, top);
                data = block.Get();
            }
        }
        u32 levelWidth = width;
        u32 levelHeight = height;
        u8* level = block.Get();
        // Each level is made from the one before and stored right behind it. For 8 x 2 at 4 bytes
        // the levels start at 0, 64, 80 and 88: 64 bytes, then 4 x 1, 2 x 1 and 1 x 1. The test of
        // created keeps the loop from running on a null block.
        for (u32 i = 1; created && i < iLevelCount; ++i) {
            const u32 nextWidth = levelWidth > 1 ? levelWidth / 2 : 1;
            const u32 nextHeight = levelHeight > 1 ? levelHeight / 2 : 1;
            // Must use the size of the current level, so the width and height are replaced only
            // after the resampling.
            u8* next = level + static_cast<size_t>(levelWidth) * levelHeight * levelBytes;
            ImageUtils::Resample(levelWidth, levelHeight, levelBytes, level, nextWidth, nextHeight, next, 0);
            level = next;
            levelWidth = nextWidth;
            levelHeight = nextHeight;
        }
    }

    if (created && !CreateDeviceObject(*device, data, dataFormat)) {
        // A texture without its device object draws as the white stand-in: never in silence (the
        // null back end makes no device objects of some kinds, by design).
        const String& name = GetName();
        if (device->GetDriver() == GFXDevice::kDriverGL)
            Log::WarningF(Log::kCategoryRendering, "Texture \"%s\" (%u x %u) : the device could not create it%s",
                          name.IsEmpty() ? "(unnamed)" : name.GetText(), static_cast<unsigned>(width),
                          static_cast<unsigned>(height),
                          GFXDeviceContext::GetCurrent() ? "" : " (no graphics context is current)");
        created = false;
    }
    // Clears the description stored earlier, so that the object does not claim a format or size
    // without a device texture. With iFormat at kFormatNone the next creation also skips Destroy.
    if (!created) {
        iFormat = kFormatNone;
        eUsage = kUsageStatic;
        iCreationFlags = 0;
        iWidth = 0;
        iHeight = 0;
        iDepth = 0;
        iLevelCount = 0;
        bRectangle = 0;
        return false;
    }
    // Reached only with a device object made, so failed creations are not counted.
    CountDeviceMemory();
    return true;
}

bool GFXTexture::CreateWhite(Format format, u32 bytesPerTexel, u16 width, u16 height, u16 depth, u32 flags,
                             GFXColor borderColor) {
    TextureBlock white;
    // The first cast makes the whole product 64-bit. A zero dimension gives size 0, which Allocate
    // refuses.
    const u64 size = static_cast<u64>(width) * height * depth * bytesPerTexel;
    if (!white.Allocate(size)) return false;
    std::memset(white.Get(), 0xFF, static_cast<size_t>(size));
    // Asks for exactly 1 level, since 0 would mean a full chain here, where pixels are present.
    return CreateFromMemory(format, kUsageStatic, flags, width, height, depth, white.Get(), 1, borderColor.iRGBA);
}

namespace {
// Clamps because a plain cast would turn 256 into 0, a request for the full chain, and 257 into 1.
u8 LevelCountArgument(u32 levelCount) { return static_cast<u8>(levelCount > 255 ? 255 : levelCount); }
}  // namespace

// The pattern of the depth creators: a static texture gets pixels of 0xFF, while other usages up
// to kUsageRenderBuffer pass null. The level count of 0 then ends as 1, because a chain is not
// built without pixels.
bool GFXTexture::CreateDepth16(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor) {
    if (usage == kUsageStatic) return CreateWhite(kFormatDepth16, 2, width, height, depth, flags, borderColor);
    if (usage > kUsageRenderBuffer) return false;
    return CreateFromMemory(kFormatDepth16, usage, flags, width, height, depth, nullptr, 0, borderColor.iRGBA);
}

bool GFXTexture::CreateDepth24(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor) {
    if (usage == kUsageStatic) return CreateWhite(kFormatDepth24, 3, width, height, depth, flags, borderColor);
    if (usage > kUsageRenderBuffer) return false;
    return CreateFromMemory(kFormatDepth24, usage, flags, width, height, depth, nullptr, 0, borderColor.iRGBA);
}

bool GFXTexture::CreateDepth24Stencil8(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor) {
    if (usage == kUsageStatic) return CreateWhite(kFormatDepth24Stencil8, 3, width, height, depth, flags, borderColor);
    if (usage > kUsageRenderBuffer) return false;
    return CreateFromMemory(kFormatDepth24Stencil8, usage, flags, width, height, depth, nullptr, 0, borderColor.iRGBA);
}

// At 4 bytes a texel, a static 1024 x 1024 texture fills a temporary block of 4 MB, freed on
// return.
bool GFXTexture::CreateDepth32(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor) {
    if (usage == kUsageStatic) return CreateWhite(kFormatDepth32, 4, width, height, depth, flags, borderColor);
    if (usage > kUsageRenderBuffer) return false;
    return CreateFromMemory(kFormatDepth32, usage, flags, width, height, depth, nullptr, 0, borderColor.iRGBA);
}

// Given pixels are used for a static texture only, in the format the caller names, so the 16 bits
// bind just the other cases. Dynamic and render target textures ignore both pixels and
// pixelFormat.
bool GFXTexture::CreateColor16(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor,
                               const u8* pixels, Format pixelFormat, u32 levelCount) {
    if (usage == kUsageStatic && pixels)
        return CreateFromMemory(pixelFormat, usage, flags, width, height, depth, pixels, LevelCountArgument(levelCount),
                                borderColor.iRGBA);
    if (usage == kUsageStatic) return CreateWhite(kFormatR5G6B5, 3, width, height, depth, flags, borderColor);
    if (usage != kUsageDynamic && usage != kUsageRenderTarget) return false;
    const GFXDevice* device = Device();
    // The 0 used without a device is not acted on: CreateFromMemory tests the device before it
    // looks at the format.
    const Format preferred = static_cast<Format>(device ? device->oCaps.i16BitColorTextureFormat : 0);
    return CreateFromMemory(preferred, usage, flags, width, height, depth, nullptr, 0, borderColor.iRGBA);
}

bool GFXTexture::CreateColor24(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor,
                               const u8* pixels, Format pixelFormat, u32 levelCount) {
    if (usage == kUsageStatic && pixels)
        return CreateFromMemory(pixelFormat, usage, flags, width, height, depth, pixels, LevelCountArgument(levelCount),
                                borderColor.iRGBA);
    // The white pixels pass through the same conversion as a caller's, so the texture may end up
    // in the device's preferred 24-bit format, or compressed if the flags ask for it.
    if (usage == kUsageStatic) return CreateWhite(kFormatR8G8B8, 3, width, height, depth, flags, borderColor);
    if (usage != kUsageDynamic && usage != kUsageRenderTarget) return false;
    const GFXDevice* device = Device();
    const Format preferred = static_cast<Format>(device ? device->oCaps.i24BitColorTextureFormat : 0);
    return CreateFromMemory(preferred, usage, flags, width, height, depth, nullptr, 0, borderColor.iRGBA);
}

bool GFXTexture::CreateColor32(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor,
                               const u8* pixels, Format pixelFormat, u32 levelCount) {
    if (usage == kUsageStatic && pixels)
        return CreateFromMemory(pixelFormat, usage, flags, width, height, depth, pixels, LevelCountArgument(levelCount),
                                borderColor.iRGBA);
    const GFXDevice* device = Device();
    // Looked up before the usage is examined because the static texture without pixels needs it
    // too, unlike in the 16-bit and 24-bit creators.
    const Format preferred = static_cast<Format>(device ? device->oCaps.i32BitColorTextureFormat : 0);
    if (usage == kUsageStatic) return CreateWhite(preferred, 4, width, height, depth, flags, borderColor);
    // Here a dynamic texture does take pixels, but pixelFormat is not passed on: they must already
    // be in the device's preferred 32-bit format.
    if (usage == kUsageDynamic)
        return CreateFromMemory(preferred, usage, flags, width, height, depth, pixels,
                                pixels ? LevelCountArgument(levelCount) : 0, borderColor.iRGBA);
    if (usage == kUsageRenderTarget)
        return CreateFromMemory(preferred, usage, flags, width, height, depth, nullptr, 0, borderColor.iRGBA);
    return false;
}

// The unnamed format argument is ignored, here and in the two creators below, so the pixels must
// already have the layout the name states: 2 bytes a texel here, 1 in the others.
bool GFXTexture::CreateLuminanceAlpha16(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor,
                                        const u8* pixels, Format, u32 levelCount) {
    return CreateSingleFormat(kFormatL8A8, 2, width, height, depth, usage, flags, borderColor, pixels, levelCount);
}

bool GFXTexture::CreateLuminance8(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor,
                                  const u8* pixels, Format, u32 levelCount) {
    return CreateSingleFormat(kFormatL8, 1, width, height, depth, usage, flags, borderColor, pixels, levelCount);
}

bool GFXTexture::CreateAlpha8(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor,
                              const u8* pixels, Format, u32 levelCount) {
    return CreateSingleFormat(kFormatA8, 1, width, height, depth, usage, flags, borderColor, pixels, levelCount);
}

// bytesPerTexel sizes only the white fill; given pixels are measured by format. Pixels passed with
// a dynamic or render target usage are not used.
bool GFXTexture::CreateSingleFormat(Format format, u32 bytesPerTexel, u16 width, u16 height, u16 depth, Usage usage,
                                    u32 flags, GFXColor borderColor, const u8* pixels, u32 levelCount) {
    if (usage == kUsageStatic && pixels)
        return CreateFromMemory(format, usage, flags, width, height, depth, pixels, LevelCountArgument(levelCount),
                                borderColor.iRGBA);
    if (usage == kUsageStatic) return CreateWhite(format, bytesPerTexel, width, height, depth, flags, borderColor);
    if (usage != kUsageDynamic && usage != kUsageRenderTarget) return false;
    return CreateFromMemory(format, usage, flags, width, height, depth, nullptr, 0, borderColor.iRGBA);
}

bool GFXTexture::CreateYUV(u16 width, u16 height, u16 depth, Usage usage, u32 flags, GFXColor borderColor,
                           const u8* pixels, Format pixelFormat, u32 levelCount) {
    // Unlike the other creators this has no static form and no white fill. Null pixels are
    // accepted and give a texture with one level.
    if (usage != kUsageDynamic) return false;
    return CreateFromMemory(pixelFormat, usage, flags, width, height, depth, pixels, LevelCountArgument(levelCount),
                            borderColor.iRGBA);
}

}  // namespace EngineCore
}  // namespace Velmora
