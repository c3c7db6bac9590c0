// Test-side writer of TGA texture files: the TGA 2.0 footer with a developer area, the engine's
// slice block there, and whole 24-bit files of a 3D texture (colour look-up tables) whose texels
// a function gives.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Velmora {
namespace Test {

typedef std::vector<uint8_t> TGABytes;

// Appends block and a TGA 2.0 footer whose developer-area offset is blockOffset (where the block
// starts when 0).
inline TGABytes TGAWithFooter(TGABytes file, uint32_t blockOffset, const TGABytes& block) {
    const uint32_t offset = blockOffset ? blockOffset : static_cast<uint32_t>(file.size());
    file.insert(file.end(), block.begin(), block.end());
    for (int i = 0; i < 4; ++i) file.push_back(0);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(offset >> (8 * i)));
    const char signature[] = "TRUEVISION-XFILE.";
    file.insert(file.end(), signature, signature + 18);
    return file;
}

// The engine's developer-area block: "KVEX", a zero byte, the slice count.
inline TGABytes TGASliceBlock(uint16_t slices) {
    return TGABytes{'K', 'V', 'E', 'X', 0, static_cast<uint8_t>(slices), static_cast<uint8_t>(slices >> 8)};
}

// A raw 24-bit file of a size x size x size 3D texture, its slices stacked from the bottom row
// up, written top row first: the texel at (r, g, b) along (x, y, slice) has the colour texel gives
// as R, G, B bytes.
inline TGABytes VolumeTGAFile(uint16_t size, const std::function<uint32_t(int x, int y, int slice)>& texel) {
    const uint32_t height = uint32_t(size) * size;
    TGABytes file(18, 0);
    file[2] = 2;
    file[12] = static_cast<uint8_t>(size);
    file[13] = static_cast<uint8_t>(size >> 8);
    file[14] = static_cast<uint8_t>(height);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = 24;
    file[17] = 0x20;
    for (uint32_t row = height; row-- > 0;) {
        for (int x = 0; x < size; ++x) {
            const uint32_t rgb = texel(x, int(row % size), int(row / size));
            file.push_back(static_cast<uint8_t>(rgb));
            file.push_back(static_cast<uint8_t>(rgb >> 8));
            file.push_back(static_cast<uint8_t>(rgb >> 16));
        }
    }
    return TGAWithFooter(file, 0, TGASliceBlock(size));
}

}  // namespace Test
}  // namespace Velmora
