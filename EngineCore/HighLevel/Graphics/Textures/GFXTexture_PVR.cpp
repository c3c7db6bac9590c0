// Texture files whose data is already compressed for mobile graphics chips: PVRTC (.pvr) and ETC1
// (.etc) in the PVR container, versions 2 and 3, and ATC (.atc) in the KTX container. Each loader
// runs only on a device that takes its compression; the data goes to the device unchanged, in a
// zero-filled block sized for the texture's levels, so that a short file never reaches the
// device with unset bytes.
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureDataBlock.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

const u32 kPVRHeaderSize = 52;
const u32 kKTXHeaderSize = 64;
const u32 kPVR3Version = 0x03525650;
const u32 kPVR3VersionSwapped = 0x50565203;
const u32 kATCRGB = 0x8C92;
const u32 kATCRGBA = 0x8C93;
const u8 kKTXIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// Which of the two PVR-container loaders reads the file.
enum class PVRKind { kPVRTC, kETC1 };

u32 Levels(u32 width, u32 height) {
    u32 size = width > height ? width : height;
    u32 levels = 1;
    while (size > 1) {
        size /= 2;
        ++levels;
    }
    return levels;
}

// Bytes of one level of a compressed format: PVRTC counts at least 2 x 2 blocks, ETC1 and ATC
// whole 4 x 4 blocks.
u64 CompressedLevelSize(GFXTexture::Format format, u64 width, u64 height) {
    switch (format) {
        case GFXTexture::kFormatPVRTC2RGB:
        case GFXTexture::kFormatPVRTC2RGBA:
            return (width > 16 ? width : 16) * (height > 8 ? height : 8) / 4;
        case GFXTexture::kFormatPVRTC4RGB:
        case GFXTexture::kFormatPVRTC4RGBA:
            return (width > 8 ? width : 8) * (height > 8 ? height : 8) / 2;
        case GFXTexture::kFormatATCRGBA:
            return ((width + 3) / 4) * ((height + 3) / 4) * 16;
        default:
            return ((width + 3) / 4) * ((height + 3) / 4) * 8;
    }
}

// The bytes the device reads for levelCount levels (0: the whole chain, as the creator counts).
u64 CompressedDataSize(GFXTexture::Format format, u32 width, u32 height, u32 levelCount) {
    const u32 chain = Levels(width, height);
    const u32 levels = levelCount == 0 || levelCount > chain ? chain : levelCount;
    u64 size = 0;
    for (u32 level = 0; level < levels; ++level) {
        const u64 w = (width >> level) ? (width >> level) : 1;
        const u64 h = (height >> level) ? (height >> level) : 1;
        size += CompressedLevelSize(format, w, h);
    }
    return size;
}

GFXDevice* Device() { return Kernel::GetInstance()->GetGFXDevice(); }

// A size the device can hold: larger ones are refused before anything is allocated for them.
bool FitsDevice(u32 width, u32 height) {
    const GFXDevice* device = Device();
    return device && width != 0 && height != 0 && width <= device->oCaps.iMaxTextureSize &&
           height <= device->oCaps.iMaxTextureSize && width <= 0xFFFF && height <= 0xFFFF;
}

bool LoadPVRContainer(GFXTexture& texture, const String& path, PVRKind kind) {
    if (path.IsEmpty()) return false;
    File file;
    if (!file.OpenForLoad(path.GetText(), true, " ", true, nullptr, false)) return false;
    const Buffer& stream = file.GetStream();
    const u8* bytes = stream.GetData();
    const u32 size = stream.GetSize();
    if (size <= kPVRHeaderSize) return false;

    const bool pvrtc = kind == PVRKind::kPVRTC;
    const char* const compressionWarning =
        pvrtc ? "The file \"%s\" doesn't appear to be compressed using PVRTC2 or PVRTC4 !"
              : "The file \"%s\" doesn't appear to be compressed using ETC1 !";
    GFXTexture::Format format = GFXTexture::kFormatNone;
    u32 width, height, levelCount, dataOffset, dataSize;
    const u32 version = ByteOrder::ReadLE32(bytes);
    if (version == kPVR3Version || version == kPVR3VersionSwapped) {
        const u32 pixelFormat = ByteOrder::ReadLE32(bytes + 8);
        static const GFXTexture::Format kPVRTCFormats[] = {GFXTexture::kFormatPVRTC2RGB, GFXTexture::kFormatPVRTC2RGBA,
                                                           GFXTexture::kFormatPVRTC4RGB, GFXTexture::kFormatPVRTC4RGBA};
        if (pvrtc && pixelFormat <= 3) format = kPVRTCFormats[pixelFormat];
        if (!pvrtc && pixelFormat == 6) format = GFXTexture::kFormatETC1;
        height = ByteOrder::ReadLE32(bytes + 24);
        width = ByteOrder::ReadLE32(bytes + 28);
        levelCount = ByteOrder::ReadLE32(bytes + 44);
        const u32 metadata = ByteOrder::ReadLE32(bytes + 48);
        // Metadata past the end of the file says the file is cut short: nothing of it is used.
        if (metadata > size - kPVRHeaderSize) return false;
        dataOffset = kPVRHeaderSize + metadata;
        dataSize = size - dataOffset;
    } else {
        if (std::memcmp(bytes + 44, "PVR!", 4) != 0) {
            Log::WarningF(Log::kCategoryLoadSave,
                          pvrtc ? "The file \"%s\" doesn't appear to be a valid .pvr file !"
                                : "The file \"%s\" doesn't appear to be a valid .etc file !",
                          path.GetText());
            return false;
        }
        height = ByteOrder::ReadLE32(bytes + 4);
        width = ByteOrder::ReadLE32(bytes + 8);
        levelCount = ByteOrder::ReadLE32(bytes + 12) + 1;
        const u8 pixelType = bytes[16];
        const bool alpha = ByteOrder::ReadLE32(bytes + 40) != 0;
        if (pvrtc && (pixelType == 12 || pixelType == 24))
            format = alpha ? GFXTexture::kFormatPVRTC2RGBA : GFXTexture::kFormatPVRTC2RGB;
        if (pvrtc && (pixelType == 13 || pixelType == 25))
            format = alpha ? GFXTexture::kFormatPVRTC4RGBA : GFXTexture::kFormatPVRTC4RGB;
        if (!pvrtc && pixelType == 0x36) format = GFXTexture::kFormatETC1;
        dataOffset = kPVRHeaderSize;
        const u32 declared = ByteOrder::ReadLE32(bytes + 20);
        dataSize = declared < size - dataOffset ? declared : size - dataOffset;
    }
    if (format == GFXTexture::kFormatNone) {
        Log::WarningF(Log::kCategoryLoadSave, compressionWarning, path.GetText());
        return false;
    }
    if (!FitsDevice(width, height)) return false;

    const u8 levels = static_cast<u8>(levelCount);
    GFXTextureDataBlock block;
    const u64 blockSize = CompressedDataSize(format, width, height, levels);
    if (block.Allocate(blockSize))
        std::memcpy(block.Get(), bytes + dataOffset, dataSize < blockSize ? dataSize : blockSize);
    file.Close();
    return texture.CreateFromMemory(format, GFXTexture::kUsageStatic, GFXTexture::kFlagCompressOnDevice,
                                    static_cast<u16>(width), static_cast<u16>(height), 1, block.Get(), levels, 0);
}

}  // namespace

bool GFXTexture::CreateFromFilePVR(const String& path) {
    const GFXDevice* device = Device();
    if (!device || !device->oCaps.bPVRTCTextures) return false;
    return LoadPVRContainer(*this, path, PVRKind::kPVRTC);
}

bool GFXTexture::CreateFromFileETC(const String& path) {
    const GFXDevice* device = Device();
    if (!device || !device->oCaps.bETCTextures) return false;
    return LoadPVRContainer(*this, path, PVRKind::kETC1);
}

bool GFXTexture::CreateFromFileATC(const String& path) {
    const GFXDevice* device = Device();
    if (!device || !device->oCaps.bATCTextures || path.IsEmpty()) return false;
    File file;
    if (!file.OpenForLoad(path.GetText(), true, " ", true, nullptr, false)) return false;
    const Buffer& stream = file.GetStream();
    const u8* bytes = stream.GetData();
    const u32 size = stream.GetSize();
    if (size <= kKTXHeaderSize) return false;
    if (std::memcmp(bytes, kKTXIdentifier, sizeof(kKTXIdentifier)) != 0) {
        Log::WarningF(Log::kCategoryLoadSave, "The file \"%s\" doesn't appear to be a valid .atc file !",
                      path.GetText());
        return false;
    }
    const u32 internalFormat = ByteOrder::ReadLE32(bytes + 28);
    if (internalFormat != kATCRGB && internalFormat != kATCRGBA) {
        Log::WarningF(Log::kCategoryLoadSave, "The file \"%s\" doesn't appear to be compressed using ATC !",
                      path.GetText());
        return false;
    }
    const Format format = internalFormat == kATCRGB ? kFormatATCRGB : kFormatATCRGBA;
    const u32 width = ByteOrder::ReadLE32(bytes + 36);
    const u32 height = ByteOrder::ReadLE32(bytes + 40);
    const u32 levelCount = ByteOrder::ReadLE32(bytes + 56);
    if (!FitsDevice(width, height)) return false;

    const u8 levels = static_cast<u8>(levelCount);
    GFXTextureDataBlock block;
    const u64 blockSize = CompressedDataSize(format, width, height, levels);
    if (block.Allocate(blockSize)) {
        // Each level is its size, then its bytes; a level that would pass the block ends the
        // reading, and one that passes the end of the file refuses the file as cut short.
        const u32 keyValueSize = ByteOrder::ReadLE32(bytes + 60);
        u64 offset = static_cast<u64>(kKTXHeaderSize) + keyValueSize;
        u64 filled = 0;
        for (u32 level = 0; level < levelCount; ++level) {
            if (offset + 4 > size) return false;
            const u32 imageSize = ByteOrder::ReadLE32(bytes + offset);
            offset += 4;
            if (imageSize > size - offset) return false;
            if (imageSize > blockSize - filled) break;
            std::memcpy(block.Get() + filled, bytes + offset, imageSize);
            filled += imageSize;
            offset += imageSize;
        }
    }
    file.Close();
    return CreateFromMemory(format, kUsageStatic, kFlagCompressOnDevice, static_cast<u16>(width),
                            static_cast<u16>(height), 1, block.Get(), levels, 0);
}

}  // namespace EngineCore
}  // namespace Velmora
