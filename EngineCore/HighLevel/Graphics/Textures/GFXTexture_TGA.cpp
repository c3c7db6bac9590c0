// Textures from TGA files: 24- and 32-bit true colour, raw or run-length encoded, scaled up to
// powers of two within the device's limit, with the engine's developer block that stacks the
// slices of a 3D texture vertically.
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture_TGA.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

const char* const kGFXTextureTGASourcePath = "EngineCore/HighLevel/Graphics/GFXTexture_TGA";
constexpr u32 kHeaderSize = 18;
constexpr u8 kTypeTrueColor = 2;
constexpr u8 kTypeTrueColorRLE = 10;
constexpr u8 kDescriptorTopFirst = 0x20;
constexpr u32 kFooterSize = 18;
const char kFooterSignature[kFooterSize] = "TRUEVISION-XFILE.";
// "KVEX", a zero byte, then the u16 slice count.
constexpr u32 kSliceBlockSize = 7;

u32 BytesPerPixel(const GFXTexture_TGAHeader& header) { return header.iPixelDepth == 32 ? 4 : 3; }

GFXTexture_TGAHeader ReadHeader(const u8* data) {
    GFXTexture_TGAHeader header;
    header.iIDLength = data[0];
    header.iColorMapType = data[1];
    header.iImageType = data[2];
    std::memcpy(header.aColorMapInfo, data + 3, sizeof(header.aColorMapInfo));
    header.iXOrigin = ByteOrder::ReadLE16(data + 8);
    header.iYOrigin = ByteOrder::ReadLE16(data + 10);
    header.iWidth = static_cast<s16>(ByteOrder::ReadLE16(data + 12));
    header.iHeight = static_cast<s16>(ByteOrder::ReadLE16(data + 14));
    header.iPixelDepth = data[16];
    header.iImageDescriptor = data[17];
    return header;
}

// Each dimension raised to a power of two (0 gives 2), then halved while above the limit.
u32 TextureSize(u32 size, u32 limit) {
    u32 result = 2;
    if (size == 1) result = 1;
    while (result < size) result *= 2;
    while (result > limit && result > 1) result /= 2;
    return result;
}

// The slice count from the TGA 2.0 footer and the engine's block in the developer area; 1 when
// there is none, when it is 0, or when it is above the height. A count that does not divide the
// height leaves the rows beyond its last whole slice out of the texture.
u32 SliceCount(const u8* data, u32 size, u32 idLength, u32 height) {
    if (size < kFooterSize + 4) return 1;
    if (std::memcmp(data + size - kFooterSize, kFooterSignature, kFooterSize) != 0) return 1;
    const u32 offset = ByteOrder::ReadLE32(data + size - kFooterSize - 4);
    if (offset <= kHeaderSize + idLength || offset >= size || size - offset < kSliceBlockSize) return 1;
    if (std::memcmp(data + offset, "KVEX", 5) != 0) return 1;
    const u32 slices = ByteOrder::ReadLE16(data + offset + 5);
    if (slices == 0 || slices > height) return 1;
    return slices;
}

// A block of bytes in the texture category, freed when it goes out of scope.
class PixelBlock {
public:
    PixelBlock() : pBytes(nullptr) {}
    ~PixelBlock() { FreeArray(pBytes, false); }
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;

    // Zero-filled, so that rows the data does not reach come out black.
    bool Allocate(u64 size) {
        if (size == 0 || size > 0xFFFFFFFFu ||
            !AllocArray(pBytes, static_cast<u32>(size), false, kGFXTextureTGASourcePath, __LINE__,
                        Memory::kCategoryTextures))
            return false;
        std::memset(pBytes, 0, static_cast<size_t>(size));
        return true;
    }
    u8* Get() const { return pBytes; }

private:
    u8* pBytes;
};

}  // namespace

bool GFXTexture_DecodeTGA(const u8* data, u32 size, u8* output, const GFXTexture_TGAHeader& header) {
    if (!output || header.iWidth <= 0 || header.iHeight <= 0) return false;
    if (header.iPixelDepth != 24 && header.iPixelDepth != 32) return false;
    if (header.iImageType != kTypeTrueColor && header.iImageType != kTypeTrueColorRLE) return false;
    if (!data) size = 0;
    const u32 width = static_cast<u32>(header.iWidth);
    const u32 height = static_cast<u32>(header.iHeight);
    const u32 pixelSize = BytesPerPixel(header);
    const size_t rowSize = static_cast<size_t>(width) * pixelSize;
    const u64 pixelCount = static_cast<u64>(width) * height;
    const u8* in = data;
    const u8* end = data + size;

    // The file's first row goes to the last output row, and so on upwards.
    u64 written = 0;
    const auto store = [&](const u8* pixel) {
        const u32 row = static_cast<u32>(written / width);
        const u32 column = static_cast<u32>(written % width);
        u8* out = output + (height - 1 - row) * rowSize + static_cast<size_t>(column) * pixelSize;
        out[0] = pixel[2];
        out[1] = pixel[1];
        out[2] = pixel[0];
        if (pixelSize == 4) out[3] = pixel[3];
        ++written;
    };
    if (header.iImageType == kTypeTrueColor) {
        while (written < pixelCount && static_cast<u32>(end - in) >= pixelSize) {
            store(in);
            in += pixelSize;
        }
    } else {
        // Packets run on across rows; they stop at the end of the data and of the output.
        while (written < pixelCount && in < end) {
            const u8 packet = *in++;
            const u32 count = (packet & 0x7F) + 1u;
            if (packet & 0x80) {
                if (static_cast<u32>(end - in) < pixelSize) break;
                for (u32 k = 0; k < count && written < pixelCount; ++k) store(in);
                in += pixelSize;
            } else {
                for (u32 k = 0; k < count && written < pixelCount && static_cast<u32>(end - in) >= pixelSize; ++k) {
                    store(in);
                    in += pixelSize;
                }
            }
        }
    }
    // The output's first row is the bottom of the picture whichever way the file stores it.
    if ((header.iImageDescriptor & kDescriptorTopFirst) == 0) ImageUtils::Flip(width, height, pixelSize, output, true);
    return true;
}

bool GFXTexture::CreateFromFileTGA(const String& path) {
    if (path.IsEmpty()) return false;
    File file;
    if (!file.OpenForLoad(path.GetText(), true, " ", true, nullptr, false)) return false;
    const u8* data = file.GetStream().GetData();
    const u32 size = file.GetStream().GetSize();
    if (size <= 17) {
        Log::WarningF(Log::kCategoryLoadSave, "Invalid size image file : '%s'", path.GetText());
        return false;
    }
    const GFXTexture_TGAHeader header = ReadHeader(data);
    if (header.iImageType != kTypeTrueColor && header.iImageType != kTypeTrueColorRLE) {
        Log::WarningF(Log::kCategoryLoadSave, "Unknown TGA image format (%d) : '%s'", header.iImageType,
                      path.GetText());
        return false;
    }
    if (header.iColorMapType != 0 || (header.iPixelDepth != 24 && header.iPixelDepth != 32)) {
        Log::WarningF(Log::kCategoryLoadSave, "Unknown TGA image format (%d/%d) : '%s'", header.iColorMapType,
                      header.iPixelDepth, path.GetText());
        return false;
    }
    // The sizes are signed: 0 and anything from 32768 up (65535 among them) name no image.
    const u32 storedWidth = static_cast<u16>(header.iWidth), storedHeight = static_cast<u16>(header.iHeight);
    if (header.iWidth <= 0 || header.iHeight <= 0) {
        Log::WarningF(Log::kCategoryLoadSave, "Invalid TGA image size (%ux%u) : '%s'", storedWidth, storedHeight,
                      path.GetText());
        return false;
    }
    // A file whose data cannot hold its pixels is refused before its image is allocated.
    if (!ImageUtils::IsTGADataLongEnough(data, size)) {
        Log::WarningF(Log::kCategoryLoadSave, "Truncated TGA image file (%ux%u) : '%s'", storedWidth, storedHeight,
                      path.GetText());
        return false;
    }
    if (header.iXOrigin != 0 || header.iYOrigin != 0)
        Log::WarningF(Log::kCategoryLoadSave, "TGA internal offset not supported, image wil be incorrect : '%s'",
                      path.GetText());

    const GFXDevice* device = Device();
    if (!device || !device->IsInitialized()) {
        Log::Warning(Log::kCategoryNone, "Graphic device not initialized");
        return false;
    }
    const u32 limit = device->oCaps.iMaxTextureSize;
    const u32 imageWidth = static_cast<u32>(header.iWidth);
    const u32 imageHeight = static_cast<u32>(header.iHeight);
    const u32 textureWidth = TextureSize(imageWidth, limit);
    const u32 textureHeight = TextureSize(imageHeight, limit);
    const u32 pixelSize = BytesPerPixel(header);

    PixelBlock output;
    if (!output.Allocate(static_cast<u64>(textureWidth) * textureHeight * pixelSize)) return false;
    const u32 pixelStart = kHeaderSize + header.iIDLength;
    const u8* pixels = data + (pixelStart < size ? pixelStart : size);
    const u32 pixelBytes = pixelStart < size ? size - pixelStart : 0;
    if (textureWidth == imageWidth && textureHeight == imageHeight) {
        GFXTexture_DecodeTGA(pixels, pixelBytes, output.Get(), header);
    } else {
        Log::WarningF(Log::kCategoryLoadSave, "Resizing texture '%s' from %dx%d to %dx%d", path.GetText(),
                      imageWidth, imageHeight, textureWidth, textureHeight);
        PixelBlock image;
        if (!image.Allocate(static_cast<u64>(imageWidth) * imageHeight * pixelSize)) return false;
        GFXTexture_DecodeTGA(pixels, pixelBytes, image.Get(), header);
        ImageUtils::Resample(imageWidth, imageHeight, pixelSize, image.Get(), textureWidth, textureHeight,
                             output.Get(), 0);
    }

    const u32 slices = SliceCount(data, size, header.iIDLength, textureHeight);
    return CreateFromMemory(pixelSize == 4 ? kFormatR8G8B8A8 : kFormatR8G8B8, kUsageStatic, kFlagCompressOnDevice,
                            static_cast<u16>(textureWidth), static_cast<u16>(textureHeight / slices),
                            static_cast<u16>(slices), output.Get(), 0, 0);
}

}  // namespace EngineCore
}  // namespace Velmora
