// ImageUtils: the PVR container (versions 2 and 3) and the PVRTC decoder (2 and 4 bits per pixel).
//
// PVRTC stores two low-resolution colour images, A and B, one texel per block, and a per-pixel
// modulation weight. A pixel's colour is A and B bilinearly upscaled to its position (the texels
// sit at block centres and the texture wraps), then blended with its weight. Blocks are 8 bytes:
// 32 bits of modulation data, then 32 bits of colour data (colour B in the top half, colour A and
// the modulation mode bit in the bottom half), stored in Morton order.
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kImageUtilsPVRSourcePath = "EngineCore/LowLevel/Core/ImageUtils_PVR";
constexpr u32 kPVRHeaderSize = 52;
constexpr u32 kVersion3 = 0x03525650;
constexpr u32 kVersion3Swapped = 0x50565203;
constexpr u32 kBlockBytes = 8;
constexpr u8 kPunchThrough = 0x10;  // flag beside a modulation weight: the pixel's alpha is 0

bool IsVersion3(u32 version) { return version == kVersion3 || version == kVersion3Swapped; }

bool IsPowerOfTwo(u32 value) { return value != 0 && (value & (value - 1)) == 0; }

u32 Log2(u32 powerOfTwo) {
    u32 bits = 0;
    while ((1u << bits) < powerOfTwo) ++bits;
    return bits;
}

// Where the stored data of a layout lives and how it is read.
struct PVRTCLayout {
    u32 iBlockWidth;  // 4 or 8 pixels
    u32 iWidth;       // stored size in pixels (at least 2 x 2 blocks)
    u32 iHeight;
    u32 iBlocksWide;
    u32 iBlocksHigh;
};

PVRTCLayout GetLayout(u32 width, u32 height, bool twoBitMode) {
    PVRTCLayout layout;
    layout.iBlockWidth = twoBitMode ? 8 : 4;
    layout.iWidth = width > 2 * layout.iBlockWidth ? width : 2 * layout.iBlockWidth;
    layout.iHeight = height > 8 ? height : 8;
    layout.iBlocksWide = layout.iWidth / layout.iBlockWidth;
    layout.iBlocksHigh = layout.iHeight / 4;
    return layout;
}

// Position of block (x, y) in the stored Morton order: the bits of y and x interleave (y in the
// lower place) as far as the smaller side reaches; the rest of the longer side's bits follow.
u32 BlockIndex(u32 x, u32 y, const PVRTCLayout& layout) {
    const u32 shared = Log2(layout.iBlocksWide < layout.iBlocksHigh ? layout.iBlocksWide : layout.iBlocksHigh);
    u32 index = 0;
    for (u32 bit = 0; bit < shared; ++bit)
        index |= (((y >> bit) & 1) << (2 * bit)) | (((x >> bit) & 1) << (2 * bit + 1));
    index |= ((layout.iBlocksWide > layout.iBlocksHigh ? x : y) >> shared) << (2 * shared);
    return index;
}

u8 Expand4To5(u32 value) { return static_cast<u8>((value << 1) | (value >> 3)); }
u8 Expand3To5(u32 value) { return static_cast<u8>((value << 2) | (value >> 1)); }

// Colours A and B of a block as R, G, B in 5 bits and alpha in 4 bits.
struct BlockColours {
    u8 aColours[2][4];
};

void UnpackColours(u32 colourWord, u8 colours[2][4]) {
    const u32 a = colourWord & 0xFFFF, b = colourWord >> 16;
    if (a & 0x8000) {
        colours[0][0] = static_cast<u8>((a >> 10) & 0x1F);
        colours[0][1] = static_cast<u8>((a >> 5) & 0x1F);
        colours[0][2] = Expand4To5((a >> 1) & 0xF);
        colours[0][3] = 0xF;
    } else {
        colours[0][0] = Expand4To5((a >> 8) & 0xF);
        colours[0][1] = Expand4To5((a >> 4) & 0xF);
        colours[0][2] = Expand3To5((a >> 1) & 0x7);
        colours[0][3] = static_cast<u8>(((a >> 12) & 0x7) << 1);
    }
    if (b & 0x8000) {
        colours[1][0] = static_cast<u8>((b >> 10) & 0x1F);
        colours[1][1] = static_cast<u8>((b >> 5) & 0x1F);
        colours[1][2] = static_cast<u8>(b & 0x1F);
        colours[1][3] = 0xF;
    } else {
        colours[1][0] = Expand4To5((b >> 8) & 0xF);
        colours[1][1] = Expand4To5((b >> 4) & 0xF);
        colours[1][2] = Expand4To5(b & 0xF);
        colours[1][3] = static_cast<u8>(((b >> 12) & 0x7) << 1);
    }
}

const u8 kStandardWeights[4] = {0, 3, 5, 8};
const u8 kPunchThroughWeights[4] = {0, 4, 4 | kPunchThrough, 8};

// Weights (in eighths of colour B) of a 4 x 4 block of the 4-bit format.
void ReadWeights4(u32 modulation, bool punchThrough, u8* weights, u32 stride) {
    const u8* table = punchThrough ? kPunchThroughWeights : kStandardWeights;
    for (u32 i = 0; i < 16; ++i) weights[(i >> 2) * stride + (i & 3)] = table[(modulation >> (2 * i)) & 3];
}

enum Fill { kFillNone, kFillBoth, kFillHorizontal, kFillVertical };

// Weights of an 8 x 4 block of the 2-bit format. In direct mode every pixel has one bit (colour
// A or B). In interpolated mode only the pixels with x + y even are stored, with two bits each;
// the others are filled later from their neighbours, across block borders, in the way the lowest
// stored bit (and, when it is set, bit 20) selects. Those two stored values lose their low bit.
Fill ReadWeights2(u32 modulation, bool interpolated, u8* weights, u32 stride) {
    if (!interpolated) {
        for (u32 i = 0; i < 32; ++i) weights[(i >> 3) * stride + (i & 7)] = ((modulation >> i) & 1) ? 8 : 0;
        return kFillNone;
    }
    Fill fill = kFillBoth;
    if (modulation & 1) fill = (modulation & (1u << 20)) ? kFillVertical : kFillHorizontal;
    modulation = (modulation & ~1u) | ((modulation >> 1) & 1);
    modulation = (modulation & ~(1u << 20)) | (((modulation >> 21) & 1) << 20);
    for (u32 y = 0; y < 4; ++y) {
        for (u32 x = y & 1; x < 8; x += 2)
            weights[y * stride + x] = kStandardWeights[(modulation >> (2 * (4 * y + x / 2))) & 3];
    }
    return fill;
}

// Fills the unstored pixels of an interpolated 2-bit block from their stored neighbours.
void FillWeights2(const PVRTCLayout& layout, u32 blockX, u32 blockY, Fill fill, u8* weights) {
    const u32 width = layout.iWidth, height = layout.iHeight;
    for (u32 y = 4 * blockY; y < 4 * blockY + 4; ++y) {
        const u32 up = (y + height - 1) % height, down = (y + 1) % height;
        for (u32 x = 8 * blockX + ((y + 1) & 1); x < 8 * blockX + 8; x += 2) {
            const u32 left = (x + width - 1) % width, right = (x + 1) % width;
            const u32 horizontal = weights[y * width + left] + weights[y * width + right];
            const u32 vertical = weights[up * width + x] + weights[down * width + x];
            u32 weight;
            if (fill == kFillHorizontal) {
                weight = (horizontal + 1) / 2;
            } else if (fill == kFillVertical) {
                weight = (vertical + 1) / 2;
            } else {
                weight = (horizontal + vertical + 2) / 4;
            }
            weights[y * width + x] = static_cast<u8>(weight);
        }
    }
}

// Each pixel blends the four nearest block texels of A and B (weights summing to 16 or 32), then
// mixes A and B by its modulation weight in eighths. The sum is normalised to 5 integer bits and
// 7 fraction bits (4 and 7 for alpha), and widened to 8 bits by repeating top bits.
// The loops walk the cells between four block centres, where the four texels stay the same: a
// cell starts half a block right of and below a block's corner and wraps at the texture's edge.
void BlendPixels(const PVRTCLayout& layout, const BlockColours* colours, const u8* weights, bool twoBitMode, u32 width,
                 u32 height, u8* pixels) {
    const u32 blockWidth = layout.iBlockWidth, normalise = twoBitMode ? 1 : 0;
    for (u32 cellY = 0; cellY < layout.iBlocksHigh; ++cellY) {
        const u32 row0 = cellY * layout.iBlocksWide, row1 = ((cellY + 1) % layout.iBlocksHigh) * layout.iBlocksWide;
        for (u32 cellX = 0; cellX < layout.iBlocksWide; ++cellX) {
            const u32 column1 = (cellX + 1) % layout.iBlocksWide;
            const BlockColours& topLeft = colours[row0 + cellX];
            const BlockColours& topRight = colours[row0 + column1];
            const BlockColours& bottomLeft = colours[row1 + cellX];
            const BlockColours& bottomRight = colours[row1 + column1];
            for (u32 fy = 0; fy < 4; ++fy) {
                u32 y = 4 * cellY + 2 + fy;
                if (y >= layout.iHeight) y -= layout.iHeight;
                if (y >= height) continue;
                // Left and right edges of the cell, blended vertically, for A (0..3) and B (4..7).
                u32 left[8], right[8];
                for (u32 k = 0; k < 8; ++k) {
                    const u32 colour = k >> 2, channel = k & 3;
                    left[k] = topLeft.aColours[colour][channel] * (4 - fy) + bottomLeft.aColours[colour][channel] * fy;
                    right[k] =
                        topRight.aColours[colour][channel] * (4 - fy) + bottomRight.aColours[colour][channel] * fy;
                }
                for (u32 fx = 0; fx < blockWidth; ++fx) {
                    u32 x = blockWidth * cellX + blockWidth / 2 + fx;
                    if (x >= layout.iWidth) x -= layout.iWidth;
                    if (x >= width) continue;
                    const u8 weight = weights[static_cast<u64>(y) * layout.iWidth + x];
                    const u16 b = weight & 0xF, a = static_cast<u16>(8 - b);
                    u8* out = pixels + (static_cast<u64>(y) * width + x) * 4;
                    u16 mixed[4];
                    for (u32 c = 0; c < 4; ++c) {
                        const u16 colourA = static_cast<u16>(left[c] * (blockWidth - fx) + right[c] * fx);
                        const u16 colourB = static_cast<u16>(left[c + 4] * (blockWidth - fx) + right[c + 4] * fx);
                        mixed[c] = static_cast<u16>((colourA * a + colourB * b) >> normalise);
                    }
                    for (u32 c = 0; c < 3; ++c) out[c] = static_cast<u8>((mixed[c] >> 4) | (mixed[c] >> 9));
                    out[3] = static_cast<u8>((mixed[3] >> 3) | (mixed[3] >> 7));
                    if (weight & kPunchThrough) out[3] = 0;
                }
            }
        }
    }
}
}  // namespace

u64 ImageUtils::GetPVRTCDataSize(u32 width, u32 height, bool twoBitMode) {
    const PVRTCLayout layout = GetLayout(width, height, twoBitMode);
    return static_cast<u64>(layout.iBlocksWide) * layout.iBlocksHigh * kBlockBytes;
}

bool ImageUtils::DecompressPVRTC(const u8* blocks, u32 size, bool twoBitMode, u32 width, u32 height, u8* pixels) {
    if (!blocks || !pixels || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return false;
    if (size < GetPVRTCDataSize(width, height, twoBitMode)) return false;
    const PVRTCLayout layout = GetLayout(width, height, twoBitMode);
    const u64 storedPixels = static_cast<u64>(layout.iWidth) * layout.iHeight;
    if (storedPixels > 0xFFFFFFFFu) return false;
    const u32 blockCount = layout.iBlocksWide * layout.iBlocksHigh;

    BlockColours* colours = nullptr;
    u8* weights = nullptr;
    u8* fills = nullptr;
    if (!AllocArray(colours, blockCount, false, kImageUtilsPVRSourcePath, __LINE__, Memory::kCategoryTextures) ||
        !AllocArray(weights, static_cast<u32>(storedPixels), false, kImageUtilsPVRSourcePath, __LINE__,
                    Memory::kCategoryTextures) ||
        !AllocArray(fills, blockCount, false, kImageUtilsPVRSourcePath, __LINE__, Memory::kCategoryTextures)) {
        FreeArray(colours, false);
        FreeArray(weights, false);
        return false;
    }

    // Colours and stored weights of every block, in picture order.
    for (u32 by = 0; by < layout.iBlocksHigh; ++by) {
        for (u32 bx = 0; bx < layout.iBlocksWide; ++bx) {
            const u8* block = blocks + static_cast<u64>(BlockIndex(bx, by, layout)) * kBlockBytes;
            const u32 modulation = ByteOrder::ReadLE32(block), colourWord = ByteOrder::ReadLE32(block + 4);
            const u32 index = by * layout.iBlocksWide + bx;
            UnpackColours(colourWord, colours[index].aColours);
            u8* blockWeights = weights + static_cast<u64>(4 * by) * layout.iWidth + bx * layout.iBlockWidth;
            if (twoBitMode) {
                fills[index] = static_cast<u8>(ReadWeights2(modulation, colourWord & 1, blockWeights, layout.iWidth));
            } else {
                ReadWeights4(modulation, colourWord & 1, blockWeights, layout.iWidth);
                fills[index] = kFillNone;
            }
        }
    }
    for (u32 by = 0; by < layout.iBlocksHigh; ++by) {
        for (u32 bx = 0; bx < layout.iBlocksWide; ++bx) {
            const Fill fill = static_cast<Fill>(fills[by * layout.iBlocksWide + bx]);
            if (fill != kFillNone) FillWeights2(layout, bx, by, fill, weights);
        }
    }

    BlendPixels(layout, colours, weights, twoBitMode, width, height, pixels);
    FreeArray(colours, false);
    FreeArray(weights, false);
    FreeArray(fills, false);
    return true;
}

bool ImageUtils::ReadHeaderInfosPVR(const u8* data, u32 size, u32& width, u32& height, u32& components, u32& format,
                                    u32& mipmapCount) {
    if (!data || size < kPVRHeaderSize) return false;
    bool twoBit, alpha;
    u32 levels;
    if (IsVersion3(ByteOrder::ReadLE32(data))) {
        width = ByteOrder::ReadLE32(data + 28);
        height = ByteOrder::ReadLE32(data + 24);
        levels = ByteOrder::ReadLE32(data + 44);
        const u32 pixelFormat = ByteOrder::ReadLE32(data + 8);
        if (pixelFormat > 3) {
            mipmapCount = levels > 1 ? levels : 1;
            components = 4;
            format = 0;
            return true;
        }
        twoBit = pixelFormat <= 1;
        alpha = (pixelFormat & 1) != 0;
    } else {
        height = ByteOrder::ReadLE32(data + 4);
        width = ByteOrder::ReadLE32(data + 8);
        levels = ByteOrder::ReadLE32(data + 12);
        const u32 type = ByteOrder::ReadLE32(data + 16) & 0xFF;
        twoBit = type == 12 || type == 24;
        alpha = ByteOrder::ReadLE32(data + 40) != 0;
    }
    mipmapCount = levels > 1 ? levels : 1;
    components = alpha ? 4 : 3;
    format = twoBit ? (alpha ? kPixelFormatPVRTC2RGBA : kPixelFormatPVRTC2RGB)
                    : (alpha ? kPixelFormatPVRTC4RGBA : kPixelFormatPVRTC4RGB);
    return true;
}

bool ImageUtils::ReadHeaderInfosPVR(const char* path, u32& width, u32& height, u32& components) {
    File file;
    if (!OpenImageFile(file, path)) return false;
    u32 words[13];
    for (u32& word : words) file >> word;
    if (IsVersion3(words[0])) {
        width = words[7];
        height = words[6];
        components = words[2] == 0 || words[2] == 2 ? 3 : 4;
    } else {
        width = words[2];
        height = words[1];
        components = words[10] != 0 ? 4 : 3;
    }
    return true;
}

bool ImageUtils::ReadHeaderInfosPVR(const u8* data, u32 size, u32& width, u32& height, u32& components) {
    u32 format, mipmapCount;
    return ReadHeaderInfosPVR(data, size, width, height, components, format, mipmapCount);
}

bool ImageUtils::DecompressPVR(const u8* data, u32 size, u32 width, u32 height, u8* pixels) {
    if (!pixels) return false;
    u32 headerWidth, headerHeight, components, format, mipmapCount;
    if (!ReadHeaderInfosPVR(data, size, headerWidth, headerHeight, components, format, mipmapCount)) return false;
    if (headerWidth != width || headerHeight != height) return false;
    u64 start = kPVRHeaderSize;
    if (IsVersion3(ByteOrder::ReadLE32(data))) {
        // Only the four PVRTC formats: other formats carry channel names in the high word.
        if (format == 0 || ByteOrder::ReadLE32(data + 12) != 0) return false;
        start += ByteOrder::ReadLE32(data + 48);
    } else {
        const u32 type = ByteOrder::ReadLE32(data + 16) & 0xFF;
        if (type != 12 && type != 13 && type != 24 && type != 25) return false;
    }
    if (start > size) return false;
    const u8* blocks = data + start;
    const u32 available = size - static_cast<u32>(start);
    const bool twoBit = format == kPixelFormatPVRTC2RGB || format == kPixelFormatPVRTC2RGBA;
    if (components == 4) return DecompressPVRTC(blocks, available, twoBit, width, height, pixels);

    const u64 blockSize = static_cast<u64>(width) * height * 4;
    if (blockSize > 0xFFFFFFFFu) return false;
    u8* rgba = nullptr;
    if (!AllocArray(rgba, static_cast<u32>(blockSize), false, kImageUtilsPVRSourcePath, __LINE__,
                    Memory::kCategoryTextures))
        return false;
    const bool decoded = DecompressPVRTC(blocks, available, twoBit, width, height, rgba) &&
                         Convert(width, height, rgba, kPixelFormatR8G8B8A8, pixels, kPixelFormatR8G8B8);
    FreeArray(rgba, false);
    return decoded;
}

}  // namespace EngineCore
}  // namespace Velmora
