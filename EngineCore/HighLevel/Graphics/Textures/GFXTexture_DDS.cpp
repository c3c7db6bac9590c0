// Textures from DDS files and from DDZ files (the same header, then the pixel data in one zlib
// stream): the seven accepted layouts, the byte reorders the device needs and the creation with
// the file's levels.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture_DDS.h"

#include <cstring>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureDataBlock.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/Compressor.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXTexture_DDSHeader Header;

constexpr u32 kMinimumFileSize = 125;
constexpr u32 kDataOffset = 128;
constexpr u32 kFlagLinearSize = 0x80000;
constexpr u32 kPixelAlpha = 0x01;
constexpr u32 kPixelFourCC = 0x04;
constexpr u32 kPixelRGB = 0x40;
// Deflate never inflates one input byte into more than this many output bytes.
constexpr u64 kMaxInflateRatio = 1032;
// The driver that takes A4R4G4B4 texels as they are stored.
constexpr u32 kDriverStoredA4R4G4B4 = 4;

const char* const kDDSLayoutWarning =
    "The file \"%s\" doesn't appear to be R5G6B5, R8G8B8, A8R8G8B8, A4R4G4B4, DXT1, DXT3, or DXT5 !";
const char* const kDDZLayoutWarning = "The file \"%s\" doesn't appear to be R8G8B8, A8R8G8B8, DXT1, DXT3, or DXT5 !";

// The header fields the loaders read, from the first 128 bytes of the file.
struct FileFields {
    u32 iFlags;
    u32 iHeight;
    u32 iWidth;
    u32 iPitchOrLinearSize;
    u32 iMipMapCount;
    u32 eLayout;
};

u32 RecogniseLayout(const u8* header) {
    const u32 pixelFlags = ByteOrder::ReadLE32(header + 80);
    const u32 bitCount = ByteOrder::ReadLE32(header + 88);
    if (pixelFlags & kPixelRGB) {
        if ((pixelFlags & kPixelAlpha) == 0) {
            if (bitCount == 24) return Header::kLayoutR8G8B8;
            if (bitCount == 16) return Header::kLayoutR5G6B5;
        } else {
            if (bitCount == 16 && ByteOrder::ReadLE32(header + 104) != 0x8000) return Header::kLayoutA4R4G4B4;
            if (bitCount == 32) return Header::kLayoutA8R8G8B8;
        }
        return Header::kLayoutNone;
    }
    if (pixelFlags & kPixelFourCC) {
        const u8* code = header + 84;
        if (code[0] != 'D' || code[1] != 'X' || code[2] != 'T') return Header::kLayoutNone;
        if (code[3] == '5') return Header::kLayoutDXT5;
        if (code[3] == '3') return Header::kLayoutDXT3;
        if (code[3] == '1') return Header::kLayoutDXT1;
    }
    return Header::kLayoutNone;
}

FileFields ReadFields(const u8* header) {
    FileFields fields;
    fields.iFlags = ByteOrder::ReadLE32(header + 8);
    fields.iHeight = ByteOrder::ReadLE32(header + 12);
    fields.iWidth = ByteOrder::ReadLE32(header + 16);
    fields.iPitchOrLinearSize = ByteOrder::ReadLE32(header + 20);
    fields.iMipMapCount = ByteOrder::ReadLE32(header + 28);
    fields.eLayout = RecogniseLayout(header);
    return fields;
}

bool IsDXT(u32 layout) {
    return layout == Header::kLayoutDXT1 || layout == Header::kLayoutDXT3 || layout == Header::kLayoutDXT5;
}

// Bytes per texel of the uncompressed layouts, bytes per 4 x 4 block of the DXT ones.
u32 LayoutUnitSize(u32 layout) {
    switch (layout) {
        case Header::kLayoutDXT1:
            return 8;
        case Header::kLayoutDXT3:
        case Header::kLayoutDXT5:
            return 16;
        case Header::kLayoutR8G8B8:
            return 3;
        case Header::kLayoutA8R8G8B8:
            return 4;
        case Header::kLayoutR5G6B5:
        case Header::kLayoutA4R4G4B4:
            return 2;
        default:
            return 0;
    }
}

GFXTexture::Format LayoutFormat(u32 layout) {
    switch (layout) {
        case Header::kLayoutDXT1:
            return GFXTexture::kFormatDXT1;
        case Header::kLayoutDXT3:
            return GFXTexture::kFormatDXT3;
        case Header::kLayoutDXT5:
            return GFXTexture::kFormatDXT5;
        case Header::kLayoutR8G8B8:
            return GFXTexture::kFormatR8G8B8;
        case Header::kLayoutA8R8G8B8:
            return GFXTexture::kFormatR8G8B8A8;
        case Header::kLayoutR5G6B5:
            return GFXTexture::kFormatR5G6B5;
        case Header::kLayoutA4R4G4B4:
            return GFXTexture::kFormatA4R4G4B4;
        default:
            return GFXTexture::kFormatNone;
    }
}

// Levels of a full chain down to 1 x 1.
u32 FullChain(u32 width, u32 height) {
    u32 size = width > height ? width : height;
    u32 levels = 1;
    while (size > 1) {
        size /= 2;
        ++levels;
    }
    return levels;
}

// Bytes of levelCount levels of the layout, DXT blocks rounded up on each level.
u64 LayoutDataSize(u32 layout, u32 width, u32 height, u32 levelCount) {
    const u64 unit = LayoutUnitSize(layout);
    u64 size = 0;
    for (u32 level = 0; level < levelCount; ++level) {
        const u64 levelWidth = (width >> level) ? (width >> level) : 1;
        const u64 levelHeight = (height >> level) ? (height >> level) : 1;
        if (IsDXT(layout))
            size += ((levelWidth + 3) / 4) * ((levelHeight + 3) / 4) * unit;
        else
            size += levelWidth * levelHeight * unit;
    }
    return size;
}

// The part of loading that DDS and DDZ files share: the header, its checks and the data block.
class ImageFile {
public:
    explicit ImageFile(const String& path) : sPath(path), oFields() {}

    // Opens the file, checks its magic and layout and reads the size fields; false with the
    // warning that applies.
    bool Open(const char* magic, const char* magicWarning, const char* layoutWarning) {
        if (sPath.IsEmpty()) return false;
        if (!oFile.OpenForLoad(sPath.GetText(), true, " ", true, nullptr, false)) return false;
        if (GetSize() < kMinimumFileSize) return false;
        u8 header[kDataOffset] = {};
        std::memcpy(header, GetData(), GetSize() < kDataOffset ? GetSize() : kDataOffset);
        if (std::memcmp(header, magic, 4) != 0) {
            Log::WarningF(Log::kCategoryLoadSave, magicWarning, sPath.GetText());
            return false;
        }
        oFields = ReadFields(header);
        // The device's limit is checked here, so that a lying size never gets as far as the
        // allocation of its data.
        const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        if (!device || !device->IsInitialized()) {
            Log::Warning(Log::kCategoryNone, "Graphic device not initialized");
            return false;
        }
        const u32 limit = device->oCaps.iMaxTextureSize < 0xFFFF ? device->oCaps.iMaxTextureSize : 0xFFFF;
        if (oFields.eLayout == Header::kLayoutNone) {
            Log::WarningF(Log::kCategoryLoadSave, layoutWarning, sPath.GetText());
            return false;
        }
        if (oFields.iWidth == 0 || oFields.iHeight == 0 || oFields.iWidth > limit || oFields.iHeight > limit) {
            Log::WarningF(Log::kCategoryLoadSave, "The file \"%s\" has a size of %ux%u, not from 1 to %u !",
                          sPath.GetText(), oFields.iWidth, oFields.iHeight, limit);
            return false;
        }
        return true;
    }

    // The description of the image, pointing at a zero-filled block that holds every level
    // named, or headerSize bytes when that is larger.
    bool AllocateData(u64 headerSize, Header& header, GFXTextureDataBlock& block, u32& dataSize) {
        const u32 mipMaps = oFields.iMipMapCount < 2 ? 1 : oFields.iMipMapCount;
        const u32 chain = FullChain(oFields.iWidth, oFields.iHeight);
        const u32 levelCount = mipMaps < chain ? mipMaps : chain;
        const u64 needed = LayoutDataSize(oFields.eLayout, oFields.iWidth, oFields.iHeight, levelCount);
        const u64 size = headerSize > needed ? headerSize : needed;
        if (size > 0x7FFFFFFF || !block.Allocate(static_cast<u32>(size))) return false;
        header.iWidth = static_cast<u16>(oFields.iWidth);
        header.iHeight = static_cast<u16>(oFields.iHeight);
        header.eLayout = oFields.eLayout;
        header.iLevelCount = static_cast<u8>(levelCount);
        header.pData = block.Get();
        dataSize = static_cast<u32>(size);
        return true;
    }

    const FileFields& Fields() const { return oFields; }
    const String& Path() const { return sPath; }
    const u8* GetData() const { return oFile.GetStream().GetData(); }
    u32 GetSize() const { return oFile.GetStream().GetSize(); }
    // Bytes after the header.
    u32 GetBodySize() const { return GetSize() > kDataOffset ? GetSize() - kDataOffset : 0; }
    const u8* GetBody() const { return GetData() + kDataOffset; }

private:
    const String& sPath;
    File oFile;
    FileFields oFields;
};

}  // namespace

bool GFXTexture::CreateFromFileDDS(const String& path) {
    ImageFile file(path);
    if (!file.Open("DDS ", "The file \"%s\" doesn't appear to be a valid .dds file !", kDDSLayoutWarning)) return false;
    const FileFields& fields = file.Fields();
    if (fields.iWidth < 8 || fields.iHeight < 8)
        Log::WarningF(Log::kCategoryLoadSave,
                      "The file \"%s\" has a width and/or height smaller than 8, this may crash on some systems",
                      path.GetText());

    // What the header says the data takes counts only as far as the file holds it.
    u64 headerSize = (fields.iFlags & kFlagLinearSize) ? fields.iPitchOrLinearSize
                                                       : static_cast<u64>(fields.iPitchOrLinearSize) * fields.iHeight;
    if (fields.iMipMapCount > 1) headerSize *= 2;
    if (headerSize > file.GetBodySize()) headerSize = file.GetBodySize();

    Header header;
    GFXTextureDataBlock block;
    u32 dataSize = 0;
    if (!file.AllocateData(headerSize, header, block, dataSize)) return false;
    const u32 available = file.GetBodySize() < dataSize ? file.GetBodySize() : dataSize;
    if (available) std::memcpy(block.Get(), file.GetBody(), available);
    return CreateFromDDSHeader(&header, static_cast<int>(dataSize));
}

bool GFXTexture::CreateFromFileDDZ(const String& path) {
    ImageFile file(path);
    if (!file.Open("DDZ ", "The file \"%s\" doesn't appear to be a valid .ddz file !", kDDZLayoutWarning)) return false;
    const FileFields& fields = file.Fields();
    // The stream may fill what the header's linear size names, as far as deflate can expand the
    // bytes there are.
    u64 headerSize = fields.iPitchOrLinearSize;
    if (fields.iMipMapCount > 1) headerSize *= 2;
    const u64 inflatable = kMaxInflateRatio * file.GetBodySize();
    if (headerSize > inflatable) headerSize = inflatable;

    Header header;
    GFXTextureDataBlock block;
    u32 dataSize = 0;
    if (!file.AllocateData(headerSize, header, block, dataSize)) return false;
    u32 inflated = dataSize;
    if (!Compressor::DecompressZLIB(file.GetBody(), file.GetBodySize(), block.Get(), &inflated)) return false;
    return CreateFromDDSHeader(&header, static_cast<int>(dataSize));
}

bool GFXTexture::CreateFromDDSHeader(const GFXTexture_DDSHeader* header, int dataSize) {
    if (!header || !header->pData || dataSize <= 0) return false;
    const Format format = LayoutFormat(header->eLayout);
    if (format == kFormatNone || header->iWidth == 0 || header->iHeight == 0) return false;
    const u32 levelCount = header->iLevelCount ? header->iLevelCount : 1;
    if (static_cast<u64>(dataSize) < LayoutDataSize(header->eLayout, header->iWidth, header->iHeight, levelCount))
        return false;

    u8* data = header->pData;
    const u32 size = static_cast<u32>(dataSize);
    if (header->eLayout == Header::kLayoutA4R4G4B4 && GFXDeviceContext::eDeviceDriver != kDriverStoredA4R4G4B4) {
        // A, R, G, B nibbles (high first in the little-endian word) become R, G, B, A.
        for (u32 i = 0; i + 2 <= size; i += 2) {
            const u8 b0 = data[i];
            const u8 b1 = data[i + 1];
            data[i] = static_cast<u8>(b0 << 4 | b1 >> 4);
            data[i + 1] = static_cast<u8>(b1 << 4 | b0 >> 4);
        }
    } else if (header->eLayout == Header::kLayoutA8R8G8B8 || header->eLayout == Header::kLayoutR8G8B8) {
        // B, G, R(, A) becomes R, G, B(, A).
        const u32 texel = header->eLayout == Header::kLayoutA8R8G8B8 ? 4 : 3;
        for (u32 i = 0; i + texel <= size; i += texel) {
            const u8 blue = data[i];
            data[i] = data[i + 2];
            data[i + 2] = blue;
        }
    }
    return CreateFromMemory(format, kUsageStatic, 0, header->iWidth, header->iHeight, 1, data,
                            static_cast<u8>(levelCount), 0);
}

}  // namespace EngineCore
}  // namespace Velmora
