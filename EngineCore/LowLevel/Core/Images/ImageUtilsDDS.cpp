// ImageUtils: DDS headers, DDS decoding and the S3TC (DXT1, DXT3, DXT5) block decoders.
#include <cstring>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Parses DDS headers and turns the first picture level into 8-bit pixels with red first. Decoding
// starts by reading the header, which must agree with the caller's dimensions and yields the
// format that picks the path. Uncompressed pixels are reordered directly, while DXT data goes
// through one shared block loop that builds a colour palette, and where needed an alpha table, for
// each 4 x 4 block. The public DXT decoders use that same loop and let the caller choose the
// output channel order. They receive no source length, so the length has to be checked before they
// are called.
const char* const kImageUtilsDDSSourcePath = "EngineCore/LowLevel/Core/ImageUtils_DXT";
constexpr u32 kHeaderReadSize = 125;  // the last field read ends at byte 92; 125 is the accepted minimum
constexpr u32 kPixelDataOffset = 128;
constexpr u32 kDDZSizeFieldsEnd = 20;  // magic, two fields, height, width
constexpr u32 kFlagAlphaPixels = 0x01;
constexpr u32 kFlagFourCC = 0x04;
constexpr u32 kFlagRGB = 0x40;
constexpr u32 kFourCCDXT1 = 0x31545844;
constexpr u32 kFourCCDXT3 = 0x33545844;
constexpr u32 kFourCCDXT5 = 0x35545844;

// Where R, G, B and alpha go in a pixel of an output layout (alpha -1: none).
struct ChannelLayout {
    u32 iSize;
    int iRed, iGreen, iBlue, iAlpha;
};

// Formats with an unused X byte share the layout of their alpha twins, so that byte is filled with
// alpha too. Formats not listed, the DXT ones included, return false and leave the layout unset.
bool GetChannelLayout(ImageUtils::PixelFormat format, ChannelLayout& layout) {
    switch (format) {
        case ImageUtils::kPixelFormatR8G8B8:
            layout = {3, 0, 1, 2, -1};
            return true;
        case ImageUtils::kPixelFormatB8G8R8:
            layout = {3, 2, 1, 0, -1};
            return true;
        case ImageUtils::kPixelFormatR8G8B8A8:
        case ImageUtils::kPixelFormatR8G8B8X8:
            layout = {4, 0, 1, 2, 3};
            return true;
        case ImageUtils::kPixelFormatB8G8R8A8:
        case ImageUtils::kPixelFormatB8G8R8X8:
            layout = {4, 2, 1, 0, 3};
            return true;
        case ImageUtils::kPixelFormatA8R8G8B8:
        case ImageUtils::kPixelFormatX8R8G8B8:
            layout = {4, 1, 2, 3, 0};
            return true;
        case ImageUtils::kPixelFormatA8B8G8R8:
        case ImageUtils::kPixelFormatX8B8G8R8:
            layout = {4, 3, 2, 1, 0};
            return true;
        default:
            return false;
    }
}

enum BlockKind { kDXT1, kDXT3, kDXT5 };

// The four colours of a colour block as R, G, B, A. The 5- and 6-bit channels of the two stored
// colours are widened by repeating their top bits, so that full intensity is 255. In a DXT1
// block whose c0 <= c1 the fourth colour is transparent black, as graphics hardware decodes the
// same texture.
void BuildPalette(const u8* block, BlockKind kind, u8 palette[4][4]) {
    const u16 c0 = ByteOrder::ReadLE16(block), c1 = ByteOrder::ReadLE16(block + 2);
    const u16 colours[2] = {c0, c1};
    for (int i = 0; i < 2; ++i) {
        const u32 red = (colours[i] >> 11) & 0x1F, green = (colours[i] >> 5) & 0x3F, blue = colours[i] & 0x1F;
        // Repeating the top bits keeps both ends exact: 31 becomes 248 | 7 = 255 and 0 stays 0,
        // while 16 becomes 128 | 4 = 132.
        palette[i][0] = static_cast<u8>(red << 3 | red >> 2);
        palette[i][1] = static_cast<u8>(green << 2 | green >> 4);
        palette[i][2] = static_cast<u8>(blue << 3 | blue >> 2);
        palette[i][3] = 255;
    }
    // The order of the two stored colours selects the mode in DXT1 only; DXT3 and DXT5 colour
    // blocks have four opaque colours whatever the order.
    const bool fourColours = kind != kDXT1 || c0 > c1;
    for (int c = 0; c < 3; ++c) {
        const int p0 = palette[0][c], p1 = palette[1][c];
        if (fourColours) {
            // The added 1 rounds the thirds to the nearest value: 255 and 0 give 511 / 3 = 170
            // here and 256 / 3 = 85 for the next entry.
            palette[2][c] = static_cast<u8>((2 * p0 + p1 + 1) / 3);
            palette[3][c] = static_cast<u8>((p0 + 2 * p1 + 1) / 3);
        } else {
            palette[2][c] = static_cast<u8>((p0 + p1) / 2);
            palette[3][c] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = fourColours ? 255 : 0;
}

// The 16 alpha values of a DXT3 or DXT5 alpha block, row by row.
void DecodeAlpha(const u8* block, BlockKind kind, u8 alpha[16]) {
    if (kind == kDXT3) {
        for (int y = 0; y < 4; ++y) {
            const u16 row = ByteOrder::ReadLE16(block + 2 * y);
            // Multiplying by 17 spreads 4 bits over the full range: 15 becomes 255 and 8 becomes
            // 136. The lowest 4 bits belong to the leftmost pixel.
            for (int x = 0; x < 4; ++x) alpha[4 * y + x] = static_cast<u8>(((row >> (4 * x)) & 0xF) * 17);
        }
        return;
    }
    const int a0 = block[0], a1 = block[1];
    int values[8] = {a0, a1};
    // The order of the end values selects the mode. With a0 = 255 and a1 = 0, six steps lie
    // between them, from 1533 / 7 = 219 down to 258 / 7 = 36. Otherwise there are four steps, and
    // the last two entries are fixed at 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) values[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) values[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        values[6] = 0;
        values[7] = 255;
    }
    // The 16 indices of 3 bits fill 48 bits. They are taken as two groups of 24 bits, each
    // covering two rows of four pixels, so no index straddles a group.
    for (int half = 0; half < 2; ++half) {
        const u8* bytes = block + 2 + 3 * half;
        const u32 bits = u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16);
        for (int i = 0; i < 8; ++i) alpha[8 * half + i] = static_cast<u8>(values[(bits >> (3 * i)) & 7]);
    }
}

// Walks the blocks left to right and top to bottom, writing tightly packed rows with row 0 first.
// The source must hold as many bytes as GetDXTDataSize gives, and the output width * height pixels
// of the chosen layout; neither is checked here.
bool DecompressBlocks(BlockKind kind, u16 width, u16 height, const u8* blocks, u8* pixels,
                      ImageUtils::PixelFormat output) {
    ChannelLayout layout;
    if (!GetChannelLayout(output, layout)) return false;
    if (height == 0 || width == 0) return true;
    const u32 blockSize = kind == kDXT1 ? 8 : 16;
    const size_t stride = static_cast<size_t>(width) * layout.iSize;
    // Partial blocks at the right and bottom edges are stored whole, so the counts round up: a
    // width of 5 takes 2 blocks. The breaks in the pixel loops drop what lies outside the picture.
    const u32 blocksWide = (width + 3u) / 4, blocksHigh = (height + 3u) / 4;
    u8 palette[4][4];
    u8 alpha[16];
    for (u32 by = 0; by < blocksHigh; ++by) {
        for (u32 bx = 0; bx < blocksWide; ++bx, blocks += blockSize) {
            // In DXT3 and DXT5 the 8 bytes of alpha come before the colour block.
            const u8* colour = kind == kDXT1 ? blocks : blocks + 8;
            BuildPalette(colour, kind, palette);
            if (kind != kDXT1 && layout.iAlpha >= 0) DecodeAlpha(blocks, kind, alpha);
            const u32 indices = ByteOrder::ReadLE32(colour + 4);
            for (u32 y = 0; y < 4; ++y) {
                const u32 row = 4 * by + y;
                if (row >= height) break;
                for (u32 x = 0; x < 4; ++x) {
                    const u32 column = 4 * bx + x;
                    if (column >= width) break;
                    // Each pixel has a 2-bit index, row by row from the lowest bits: x = 1, y = 2
                    // is pixel 9, at bits 18 and 19.
                    const u8* entry = palette[(indices >> (2 * (4 * y + x))) & 3];
                    u8* pixel = pixels + row * stride + static_cast<size_t>(column) * layout.iSize;
                    pixel[layout.iRed] = entry[0];
                    pixel[layout.iGreen] = entry[1];
                    pixel[layout.iBlue] = entry[2];
                    // DXT1 has no alpha block; its alpha comes from the palette entry, which is 0
                    // only for the transparent fourth colour.
                    if (layout.iAlpha >= 0) pixel[layout.iAlpha] = kind == kDXT1 ? entry[3] : alpha[4 * y + x];
                }
            }
        }
    }
    return true;
}
}  // namespace

bool ImageUtils::ReadHeaderInfosDDS(const u8* data, u32 size, u32& width, u32& height, u32& components) {
    u32 format, mipmapCount;
    return ReadHeaderInfosDDS(data, size, width, height, components, format, mipmapCount);
}

// Width, height and mipmap count are set before the format is examined, so they may have changed
// even when the result is false. A format of 0 stands for a layout that was not recognised.
bool ImageUtils::ReadHeaderInfosDDS(const u8* data, u32 size, u32& width, u32& height, u32& components, u32& format,
                                    u32& mipmapCount) {
    if (!data || size < kHeaderReadSize || std::memcmp(data, "DDS ", 4) != 0) return false;
    width = ByteOrder::ReadLE32(data + 16);
    height = ByteOrder::ReadLE32(data + 12);
    const u32 levels = ByteOrder::ReadLE32(data + 28);
    // A stored count of 0 or 1 both mean a single level.
    mipmapCount = levels > 1 ? levels : 1;
    components = 0;
    format = 0;
    const u32 flags = ByteOrder::ReadLE32(data + 80), fourCC = ByteOrder::ReadLE32(data + 84),
              bitCount = ByteOrder::ReadLE32(data + 88);
    // The RGB flag wins over the FourCC flag when both are set. Just two uncompressed layouts are
    // accepted: 32 bits with alpha and 24 bits without.
    if (flags & kFlagRGB) {
        if ((flags & kFlagAlphaPixels) && bitCount == 32) {
            components = 4;
            format = kPixelFormatA8R8G8B8;
        } else if (!(flags & kFlagAlphaPixels) && bitCount == 24) {
            components = 3;
            format = kPixelFormatR8G8B8;
        }
    } else if (flags & kFlagFourCC) {
        if (fourCC == kFourCCDXT1) {
            // DXT1 counts as 3 components, which matches DecompressDDS decoding it without alpha.
            components = 3;
            format = kPixelFormatDXT1;
        } else if (fourCC == kFourCCDXT3) {
            components = 4;
            format = kPixelFormatDXT3;
        } else if (fourCC == kFourCCDXT5) {
            components = 4;
            format = kPixelFormatDXT5;
        }
    }
    return format != 0 && components != 0;
}

bool ImageUtils::ReadHeaderInfosDDS(const char* path, u32& width, u32& height, u32& components) {
    File file;
    if (!OpenImageFile(file, path)) return false;
    const Buffer& stream = file.GetStream();
    return ReadHeaderInfosDDS(stream.GetData(), stream.GetSize(), width, height, components);
}

bool ImageUtils::ReadHeaderInfosDDZ(const char* path, u32& width, u32& height, u32&) {
    File file;
    if (!OpenImageFile(file, path)) return false;
    signed char magic[4];
    for (signed char& c : magic) file >> c;
    if (std::memcmp(magic, "DDZ ", 4) != 0) {
        Log::WarningF(Log::kCategoryLoadSave, "The file \"%s\" doesn't appear to be a valid .ddz file !", path);
        return false;
    }
    // The size fields must be there: reads past the end would give zeros.
    if (file.GetStream().GetSize() < kDDZSizeFieldsEnd) return false;
    u32 skipped;
    // Height is stored before width, so the order of these reads matters.
    file >> skipped >> skipped >> height >> width;
    return true;
}

// The output must hold width * height pixels of the component count that ReadHeaderInfosDDS
// reports: 3 bytes each for DXT1 and 24-bit data, 4 for the rest.
bool ImageUtils::DecompressDDS(const u8* data, u32 size, u32 width, u32 height, u8* pixels) {
    u32 headerWidth, headerHeight, components, format, levels;
    // The size test must come before the subtraction below, which would wrap for a shorter buffer.
    if (!pixels || size < kPixelDataOffset) return false;
    if (!ReadHeaderInfosDDS(data, size, headerWidth, headerHeight, components, format, levels)) return false;
    if (headerWidth != width || headerHeight != height) return false;
    const u8* stored = data + kPixelDataOffset;
    const u64 available = size - kPixelDataOffset;
    const u64 count = static_cast<u64>(width) * height;
    if (format == kPixelFormatA8R8G8B8 || format == kPixelFormatR8G8B8) {
        if (available < count * components) return false;
        for (u64 i = 0; i < count; ++i, stored += components, pixels += components) {
            // Stored pixels have blue first, so red and blue change places; alpha keeps its
            // position.
            pixels[0] = stored[2];
            pixels[1] = stored[1];
            pixels[2] = stored[0];
            if (components == 4) pixels[3] = stored[3];
        }
        return true;
    }
    // The block decoders take 16-bit dimensions, and a larger value would be cut off by the casts
    // below.
    if (width > 0xFFFF || height > 0xFFFF) return false;
    const PixelFormat blockFormat = static_cast<PixelFormat>(format);
    // Just the first level has to be present. Data after it, such as smaller mipmap levels, is
    // copied along but not decoded.
    if (available < GetDXTDataSize(width, height, blockFormat)) return false;
    u8* copy = nullptr;
    if (!AllocArray(copy, static_cast<u32>(available), false, kImageUtilsDDSSourcePath, __LINE__,
                    Memory::kCategoryTextures))
        return false;
    std::memcpy(copy, stored, available);
    bool result;
    if (format == kPixelFormatDXT1) {
        result = DecompressDXT1(static_cast<u16>(width), static_cast<u16>(height), copy, pixels, kPixelFormatR8G8B8);
    } else if (format == kPixelFormatDXT3) {
        result = DecompressDXT3(static_cast<u16>(width), static_cast<u16>(height), copy, pixels, kPixelFormatR8G8B8A8);
    } else {
        result = DecompressDXT5(static_cast<u16>(width), static_cast<u16>(height), copy, pixels, kPixelFormatR8G8B8A8);
    }
    // The copy belongs to this function, so the three decoding branches store their result and
    // meet here instead of returning.
    FreeArray(copy, false);
    return result;
}

bool ImageUtils::DecompressDDZ(const u8*, u32, u32, u32, u8*) { return false; }

bool ImageUtils::DecompressDXT1(u16 width, u16 height, const u8* blocks, u8* pixels, PixelFormat output) {
    return DecompressBlocks(kDXT1, width, height, blocks, pixels, output);
}

bool ImageUtils::DecompressDXT3(u16 width, u16 height, const u8* blocks, u8* pixels, PixelFormat output) {
    return DecompressBlocks(kDXT3, width, height, blocks, pixels, output);
}

bool ImageUtils::DecompressDXT5(u16 width, u16 height, const u8* blocks, u8* pixels, PixelFormat output) {
    return DecompressBlocks(kDXT5, width, height, blocks, pixels, output);
}

// Gives the bytes of one level, with partial blocks counted whole: 5 x 5 pixels take 2 * 2 blocks,
// 32 bytes in DXT1 and 64 in DXT3 or DXT5. Any format other than DXT1 is counted at 16 bytes per
// block.
u64 ImageUtils::GetDXTDataSize(u32 width, u32 height, PixelFormat format) {
    const u64 blocks = ((static_cast<u64>(width) + 3) / 4) * ((static_cast<u64>(height) + 3) / 4);
    return blocks * (format == kPixelFormatDXT1 ? 8 : 16);
}

bool ImageUtils::CompressDXT1(u32, u32, u32, const u8*, u8*) { return true; }
bool ImageUtils::CompressDXT5(u32, u32, u32, const u8*, u8*) { return true; }

}  // namespace EngineCore
}  // namespace Velmora
