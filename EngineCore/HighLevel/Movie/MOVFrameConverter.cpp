// Frame conversion: full-range Y'CbCr to 8-bit R, G, B in 16.16 fixed point, one template per
// byte order and horizontal chroma sharing so that the row loop vectorises.
#include "EngineCore/HighLevel/Movie/MOVFrameConverter.h"


namespace Velmora {
namespace EngineCore {

namespace {

inline s32 Clamp(s32 value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// The factors are scaled by 65536, so 91881 stands for about 1.402. With luma 100 and v 50 the
// product shifts down to 70 and red is 170. Chroma arrives already centred on zero.
inline s32 Red(s32 luma, s32 v) { return Clamp(luma + ((v * 91881) >> 16)); }
// Each product is shifted on its own before the sum, exactly as ConvertRow does for pixel pairs;
// shifting the sum instead could differ by one between the two paths.
inline s32 Green(s32 luma, s32 u, s32 v) { return Clamp(luma - (((u * 22553) >> 16) + ((v * 46801) >> 16))); }
inline s32 Blue(s32 luma, s32 u) { return Clamp(luma + ((u * 116129) >> 16)); }

// One output row from one source row; Cb and Cr are the row's chroma samples, one per pair of
// pixels (ShiftX 1) or one per pixel. 4-byte texels are written as whole little-endian words that
// keep their alpha byte, so that the loop vectorises.
template <u32 R, u32 G, u32 B, u32 Size, u32 ShiftX>
void ConvertRow(const u8* __restrict y, const u8* __restrict cb, const u8* __restrict cr, u8* __restrict out,
                u32 pixels) {
    if (Size == 4) {
        // Removes the three colour bytes from a full mask and leaves the fourth. With R, G, B at
        // 3, 2, 1 the mask is 0x000000FF, so byte 0 of each texel survives.
        constexpr u32 kAlphaMask = 0xFFFFFFFFu ^ (0xFFu << (8 * R)) ^ (0xFFu << (8 * G)) ^ (0xFFu << (8 * B));
        // The frame buffer is a heap block and rows start at multiples of 4 bytes.
        u32* __restrict words = reinterpret_cast<u32*>(out);
        if (ShiftX) {
            // Two pixels per chroma sample.
            for (u32 i = 0; i < pixels / 2; ++i) {
                // Chroma is stored around 128; subtracting it gives a signed range of -128 to 127.
                // The largest product, 128 times 116129, fits well within 32 bits.
                const s32 u = static_cast<s32>(cb[i]) - 128;
                const s32 v = static_cast<s32>(cr[i]) - 128;
                // The three chroma terms are worked out once and shared by both pixels of the
                // pair; only the luma differs between them.
                const s32 red = (v * 91881) >> 16;
                const s32 green = ((u * 22553) >> 16) + ((v * 46801) >> 16);
                const s32 blue = (u * 116129) >> 16;
                const s32 l0 = y[2 * i], l1 = y[2 * i + 1];
                words[2 * i] = (words[2 * i] & kAlphaMask) | (static_cast<u32>(Clamp(l0 + red)) << (8 * R)) |
                               (static_cast<u32>(Clamp(l0 - green)) << (8 * G)) |
                               (static_cast<u32>(Clamp(l0 + blue)) << (8 * B));
                words[2 * i + 1] = (words[2 * i + 1] & kAlphaMask) | (static_cast<u32>(Clamp(l1 + red)) << (8 * R)) |
                                   (static_cast<u32>(Clamp(l1 - green)) << (8 * G)) |
                                   (static_cast<u32>(Clamp(l1 + blue)) << (8 * B));
            }
            return;
        }
        // Reached only with ShiftX 0, where each pixel has its own chroma sample.
        for (u32 x = 0; x < pixels; ++x) {
            const s32 luma = y[x];
            const s32 u = static_cast<s32>(cb[x >> ShiftX]) - 128;
            const s32 v = static_cast<s32>(cr[x >> ShiftX]) - 128;
            words[x] = (words[x] & kAlphaMask) | (static_cast<u32>(Red(luma, v)) << (8 * R)) |
                       (static_cast<u32>(Green(luma, u, v)) << (8 * G)) | (static_cast<u32>(Blue(luma, u)) << (8 * B));
        }
        return;
    }
    // Texels of other sizes are written byte by byte, since a whole word would run into the next
    // texel.
    for (u32 x = 0; x < pixels; ++x) {
        const s32 luma = y[x];
        const s32 u = static_cast<s32>(cb[x >> ShiftX]) - 128;
        const s32 v = static_cast<s32>(cr[x >> ShiftX]) - 128;
        u8* texel = out + x * Size;
        texel[R] = static_cast<u8>(Red(luma, v));
        texel[G] = static_cast<u8>(Green(luma, u, v));
        texel[B] = static_cast<u8>(Blue(luma, u));
    }
}

template <u32 R, u32 G, u32 B, u32 Size>
void ConvertRows(const MOVFrameConverter::Planes& p, u32 pixels, u32 height, u8* out, u32 pitch) {
    for (u32 r = 0; r < height; ++r) {
        // Flips the picture: with height 4, output row 0 reads source row 3, whose chroma row is 1
        // when the vertical shift is 1.
        const s32 row = static_cast<s32>(height - 1 - r);
        const s32 chromaRow = row >> p.iChromaShiftY;
        // The offset is computed as a signed value because the stride may be negative.
        const u8* y = p.pY + static_cast<ptrdiff_t>(row) * p.iYStride;
        const u8* cb = p.pCb + static_cast<ptrdiff_t>(chromaRow) * p.iCStride;
        const u8* cr = p.pCr + static_cast<ptrdiff_t>(chromaRow) * p.iCStride;
        u8* line = out + static_cast<size_t>(r) * pitch;
        // Turns the run-time shift into a template argument, once per row, so the pixel loop holds
        // no such test. Any shift other than 0 is handled as 1.
        if (p.iChromaShiftX)
            ConvertRow<R, G, B, Size, 1>(y, cb, cr, line, pixels);
        else
            ConvertRow<R, G, B, Size, 0>(y, cb, cr, line, pixels);
    }
}

}  // namespace

// The size is passed through as given. With 3-byte texels an alpha index of 3 lies outside the
// texel, which is why the alpha functions below accept 4-byte texels only.
MOVFrameConverter::Layout MOVFrameConverter::GetLayout(u8 format, u32 texelSize) {
    const u8 size = static_cast<u8>(texelSize);
    switch (format) {
        case 9:
        case 10:
            return {3, 2, 1, 0, size};
        case 2:
        case 5:
        case 6:
            return {2, 1, 0, 3, size};
        case 7:
        case 8:
            return {1, 2, 3, 0, size};
        default:
            return {0, 1, 2, 3, size};
    }
}

void MOVFrameConverter::Convert(const Planes& planes, u32 width, u32 height, u8* out, u32 pitch,
                                const Layout& layout) {
    // Rounds down to an even count, which the pair loop relies on: 7 becomes 6, and a width of 1
    // converts nothing.
    const u32 pixels = (width / 2) * 2;
    if (pixels == 0 || height == 0) return;
    // Packs the three positions at two bits each, so 2, 1, 0 gives 36. Alpha is left out because
    // the other three determine it.
    const u32 order = (layout.iR << 4) | (layout.iG << 2) | layout.iB;
    if (layout.iTexelSize == 4) {
        switch (order) {
            case (3 << 4) | (2 << 2) | 1:
                return ConvertRows<3, 2, 1, 4>(planes, pixels, height, out, pitch);
            case (2 << 4) | (1 << 2) | 0:
                return ConvertRows<2, 1, 0, 4>(planes, pixels, height, out, pitch);
            case (1 << 4) | (2 << 2) | 3:
                return ConvertRows<1, 2, 3, 4>(planes, pixels, height, out, pitch);
            default:
                return ConvertRows<0, 1, 2, 4>(planes, pixels, height, out, pitch);
        }
    }
    if (layout.iTexelSize == 3) {
        // Blue at byte 0 is enough to tell the two supported 3-byte orders apart. Texel sizes
        // other than 3 and 4 write nothing.
        if (layout.iB == 0) return ConvertRows<2, 1, 0, 3>(planes, pixels, height, out, pitch);
        return ConvertRows<0, 1, 2, 3>(planes, pixels, height, out, pitch);
    }
}

// Works on colours already in the buffer, so it has to follow Convert for the same frame.
void MOVFrameConverter::ApplyColorKey(u8* out, u32 width, u32 height, u32 pitch, const Layout& layout,
                                      const GFXColor& key) {
    if (layout.iTexelSize != 4) return;
    const s32 tolerance = key.GetAlpha();
    const s32 k[3] = {key.GetRed(), key.GetGreen(), key.GetBlue()};
    s32 low[3], high[3];
    for (u32 c = 0; c < 3; ++c) {
        // The key's alpha is the tolerance, cut so that the limits stay within 0 to 255: a
        // component of 10 with tolerance 20 gives 0 to 30, and 250 gives 230 to 255.
        low[c] = k[c] - (tolerance < k[c] ? tolerance : k[c]);
        high[c] = k[c] + (tolerance < 255 - k[c] ? tolerance : 255 - k[c]);
    }
    for (u32 r = 0; r < height; ++r) {
        u8* texel = out + static_cast<size_t>(r) * pitch;
        for (u32 x = 0; x < width; ++x, texel += 4) {
            const s32 red = texel[layout.iR], green = texel[layout.iG], blue = texel[layout.iB];
            const bool inside = red >= low[0] && red <= high[0] && green >= low[1] && green <= high[1] &&
                                blue >= low[2] && blue <= high[2];
            // Alpha is written for each texel, inside the key or not, so nothing remains from the
            // previous frame's key.
            texel[layout.iA] = inside ? 0 : 255;
        }
    }
}

void MOVFrameConverter::FillAlpha(u8* out, u32 texelCount, const Layout& layout) {
    if (layout.iTexelSize != 4) return;
    // Counts texels, not bytes: a caller with a byte size divides it by 4 first.
    for (u32 i = 0; i < texelCount; ++i) out[i * 4 + layout.iA] = 255;
}

}  // namespace EngineCore
}  // namespace Velmora
