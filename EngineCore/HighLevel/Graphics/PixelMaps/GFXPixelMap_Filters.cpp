// Pixel map filters: convolution of the canvas with a square window of weights.
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMapChannels.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXPixelMapChannels;

namespace {
const float kLaplace[9] = {-1.0f, -1.0f, -1.0f, -1.0f, 8.0f, -1.0f, -1.0f, -1.0f, -1.0f};
const float kSharpen[9] = {-0.125f, -0.125f, -0.125f, -0.125f, 2.0f, -0.125f, -0.125f, -0.125f, -0.125f};

// Sizes an array to count entries without clearing them; false when it cannot hold them.
template <typename T>
bool SizeArray(Array<T>& array, u64 count) {
    if (count > 0xFFFFFFFFu) return false;
    const u32 n = static_cast<u32>(count);
    array.RemoveAll(false);
    if (array.GetCapacity() < n && !array.Grow(n - array.GetCapacity())) return false;
    return array.AddEmpty(n, false) != kInvalidIndex;
}

s32 Clamp(s32 value, s32 high) { return value < 0 ? 0 : (value > high ? high : value); }
}  // namespace

void GFXPixelMap::ApplyCustomKernel(u16 radius, const float* weights) {
    if (!IsLocked() || !weights || iWidth == 0 || iHeight == 0) return;
    const u32 count = static_cast<u32>(iWidth) * iHeight;
    if (!SizeArray(aUploadScratch, count)) return;
    for (u32 i = 0; i < count; ++i) aUploadScratch[i] = aPixels[i];
    const s32 r = radius, side = 2 * r + 1;
    const s32 lastColumn = iWidth - 1, lastRow = iHeight - 1;
    for (s32 y = 0; y <= lastRow; ++y) {
        for (s32 x = 0; x <= lastColumn; ++x) {
            float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (s32 j = -r; j <= r; ++j) {
                const u32 row = static_cast<u32>(Clamp(y + j, lastRow)) * iWidth;
                for (s32 i = -r; i <= r; ++i) {
                    const float w = weights[(j + r) * side + (i + r)];
                    const u32 entry = aUploadScratch[row + static_cast<u32>(Clamp(x + i, lastColumn))].iRGBA;
                    // Weight, sample, unit, in that order: single precision rounds each step.
                    for (u32 channel = 0; channel < 4; ++channel)
                        sums[channel] += w * static_cast<float>(Channel(entry, channel)) * kUnit;
                }
            }
            u32 result = 0;
            for (u32 channel = 0; channel < 4; ++channel) {
                const float sum = sums[channel] < 0.0f ? 0.0f : (sums[channel] > 1.0f ? 1.0f : sums[channel]);
                result = WithChannel(result, channel, static_cast<u32>(sum * 255.0f));
            }
            aPixels[static_cast<u32>(x + y * iWidth)].iRGBA = result;
        }
    }
}

void GFXPixelMap::ApplyFilterBox(u16 radius) {
    if (!IsLocked() || radius == 0) return;
    // Past the canvas's longer side the window only repeats edge pixels, while its weights grow
    // with the square of the radius: 65535 would ask for billions of them.
    const u16 longest = iWidth > iHeight ? iWidth : iHeight;
    if (radius > longest) radius = longest;
    const u64 side = 2 * static_cast<u64>(radius) + 1;
    if (!SizeArray(aKernelScratch, side * side)) return;
    const float weight = 1.0f / static_cast<float>(side * side);
    for (u32 i = 0; i < aKernelScratch.GetCount(); ++i) aKernelScratch[i] = weight;
    ApplyCustomKernel(radius, aKernelScratch.GetItems());
}

void GFXPixelMap::ApplyFilterLaplace() { ApplyCustomKernel(1, kLaplace); }

void GFXPixelMap::ApplyFilterSharpen() { ApplyCustomKernel(1, kSharpen); }

}  // namespace EngineCore
}  // namespace Velmora
