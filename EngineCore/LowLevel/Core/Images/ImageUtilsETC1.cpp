// ImageUtils: the ETC1 block decoder (Ericsson Texture Compression, 4 x 4 pixels in 8 bytes).
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Decodes ETC1 blocks into packed 3-byte pixels, red first. The input length is checked once, then
// each block is read as two big-endian words: the high one gives two base colours, two modifier
// tables and the split direction, the low one a 2-bit index per pixel. A pixel is its half's base
// colour with one signed modifier added to all three channels.
constexpr u32 kBlockSize = 8;
constexpr u32 kETC1Components = 3;

// Intensity modifiers per table codeword; pixel index values 0..3 select +small, +large,
// -small, -large.
const int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

// Needed because a modifier of up to 183 can push a channel outside 0 to 255.
u8 Clamp(int value) { return static_cast<u8>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

u8 Expand4(u32 value) { return static_cast<u8>(value * 17); }
u8 Expand5(u32 value) { return static_cast<u8>((value << 3) | (value >> 2)); }

// The base colours of the two sub-blocks, 8 bits per channel.
void DecodeBaseColours(u32 high, u8 base[2][3]) {
    const bool differential = (high & 2) != 0;
    for (int c = 0; c < 3; ++c) {
        const u32 shift = 24 - 8 * c;  // red in bits 24..31, green 16..23, blue 8..15
        if (differential) {
            const u32 first = (high >> (shift + 3)) & 0x1F;
            // The second colour is stored as a signed 3-bit difference from the first: 3 stays 3,
            // 4 becomes -4 and 7 becomes -1.
            const int delta = static_cast<int>((high >> shift) & 7) - (((high >> shift) & 4) ? 8 : 0);
            base[0][c] = Expand5(first);
            base[1][c] = Expand5(static_cast<u32>(static_cast<int>(first) + delta) & 0x1F);
        } else {
            base[0][c] = Expand4((high >> (shift + 4)) & 0xF);
            base[1][c] = Expand4((high >> shift) & 0xF);
        }
    }
}

void DecodeBlock(const u8* block, u8* out, size_t stride) {
    const u32 high = ByteOrder::ReadBE32(block), low = ByteOrder::ReadBE32(block + 4);
    u8 base[2][3];
    DecodeBaseColours(high, base);
    const u32 tables[2] = {(high >> 5) & 7, (high >> 2) & 7};
    const bool flipped = (high & 1) != 0;
    for (u32 y = 0; y < 4; ++y) {
        u8* pixel = out + y * stride;
        for (u32 x = 0; x < 4; ++x, pixel += kETC1Components) {
            // A flipped block is split into top and bottom halves, otherwise into left and right
            // ones.
            const u32 sub = flipped ? y >> 1 : x >> 1;
            const u32 bit = 4 * x + y;  // indices run down the columns
            // The two index bits lie 16 apart: pixel x = 1, y = 2 uses bits 22 and 6.
            const u32 index = (((low >> (16 + bit)) & 1) << 1) | ((low >> bit) & 1);
            // With table 0, index 1 adds 8 and index 3 subtracts 8.
            const int magnitude = kModifiers[tables[sub]][index & 1];
            const int modifier = (index & 2) ? -magnitude : magnitude;
            for (u32 c = 0; c < kETC1Components; ++c) pixel[c] = Clamp(base[sub][c] + modifier);
        }
    }
}
}  // namespace

bool ImageUtils::DecompressETC1(u16 width, u16 height, const u8* blocks, u32 size, u8* pixels, PixelFormat) {
    if (!blocks || !pixels) return false;
    // The division rounds down, so the blocks cover the whole picture when both dimensions are
    // multiples of 4.
    const u32 blocksWide = width / 4u, blocksHigh = height / 4u;
    if (static_cast<u64>(blocksWide) * blocksHigh * kBlockSize > size) return false;
    const size_t stride = static_cast<size_t>(width) * kETC1Components;
    for (u32 by = 0; by < blocksHigh; ++by) {
        for (u32 bx = 0; bx < blocksWide; ++bx, blocks += kBlockSize)
            DecodeBlock(blocks, pixels + 4 * by * stride + static_cast<size_t>(bx) * 4 * kETC1Components, stride);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
