// ImageUtils: layout conversion, alpha blit, rotation, mirroring, resampling, R5G6B5 packing.
#include <cstring>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kImageUtilsPixelsSourcePath = "EngineCore/LowLevel/Core/ImageUtils";

// The layouts a conversion reads or writes, with their aliases folded together.
enum Layout { kRGB = 1, kBGR = 2, kRGBA = 3, kBGRA = 5, kARGB = 7, kABGR = 9, kR5G6B5 = 22, kL = 32, kNone = 0 };

// Formats that differ in whether the fourth byte is alpha or padding share a layout, so
// conversions carry a padding byte along as if it were alpha. A format not listed gives kNone,
// which GetBytesPerPixel reports as 0 and Convert refuses.
Layout LayoutOf(ImageUtils::PixelFormat format) {
    switch (format) {
        case ImageUtils::kPixelFormatR8G8B8:
            return kRGB;
        case ImageUtils::kPixelFormatB8G8R8:
            return kBGR;
        case ImageUtils::kPixelFormatR8G8B8A8:
        case ImageUtils::kPixelFormatR8G8B8X8:
            return kRGBA;
        case ImageUtils::kPixelFormatB8G8R8A8:
        case ImageUtils::kPixelFormatB8G8R8X8:
            return kBGRA;
        case ImageUtils::kPixelFormatA8R8G8B8:
        case ImageUtils::kPixelFormatX8R8G8B8:
            return kARGB;
        case ImageUtils::kPixelFormatA8B8G8R8:
        case ImageUtils::kPixelFormatX8B8G8R8:
            return kABGR;
        case ImageUtils::kPixelFormatR5G6B5:
            return kR5G6B5;
        case ImageUtils::kPixelFormatL8:
            return kL;
        default:
            return kNone;
    }
}

// kNone falls through to 4 here, so callers test for it before they use the size.
constexpr u32 SizeOf(Layout layout) {
    return layout == kRGB || layout == kBGR ? 3 : layout == kL ? 1 : layout == kR5G6B5 ? 2 : 4;
}

// L is a template argument, so the switch is settled at compile time and costs nothing per pixel.
// The channels go into locals before WritePixel runs, which lets source and destination share the
// same bytes. Layouts without alpha read as opaque.
template <Layout L>
inline void ReadPixel(const u8* p, u8& r, u8& g, u8& b, u8& a) {
    switch (L) {
        case kRGB:
            r = p[0], g = p[1], b = p[2], a = 255;
            break;
        case kBGR:
            b = p[0], g = p[1], r = p[2], a = 255;
            break;
        case kRGBA:
            r = p[0], g = p[1], b = p[2], a = p[3];
            break;
        case kBGRA:
            b = p[0], g = p[1], r = p[2], a = p[3];
            break;
        case kARGB:
            a = p[0], r = p[1], g = p[2], b = p[3];
            break;
        case kABGR:
            a = p[0], b = p[1], g = p[2], r = p[3];
            break;
        default:
            r = g = b = p[0], a = 255;
            break;
    }
}

// The three-byte layouts drop alpha. There is no case for writing grey; ConverterTo returns null
// for that destination, so the default branch is left to R5G6B5.
template <Layout L>
inline void WritePixel(u8* p, u8 r, u8 g, u8 b, u8 a) {
    switch (L) {
        case kRGB:
            p[0] = r, p[1] = g, p[2] = b;
            break;
        case kBGR:
            p[0] = b, p[1] = g, p[2] = r;
            break;
        case kRGBA:
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
            break;
        case kBGRA:
            p[0] = b, p[1] = g, p[2] = r, p[3] = a;
            break;
        case kARGB:
            p[0] = a, p[1] = r, p[2] = g, p[3] = b;
            break;
        case kABGR:
            p[0] = a, p[1] = b, p[2] = g, p[3] = r;
            break;
        default: {  // grey to R5G6B5, the only conversion into that layout
            // Red stands for all three channels because the source is grey. Grey 200 gives 25, 50
            // and 25, packed as 0xCE59. The word is stored in the machine's own byte order, and
            // memcpy spares p from having to be aligned.
            const u16 word = static_cast<u16>(((r >> 3) << 11) | ((r >> 2) << 5) | (r >> 3));
            std::memcpy(p, &word, sizeof(word));
            break;
        }
    }
}

// One loop per pair of layouts. Pixels are visited backwards when they widen, so that an
// in-place conversion never overwrites a source pixel before reading it.
template <Layout S, Layout D>
void ConvertPixels(u32 count, const u8* source, u8* destination) {
    constexpr u32 kS = SizeOf(S), kD = SizeOf(D);
    u8 r, g, b, a;
    if (kD > kS) {
        // The test comes before the decrement, so the unsigned index stops cleanly at 0 and a
        // count of 0 does nothing. From RGB to RGBA, pixel 1 is read from bytes 3 to 5 and written
        // to 4 to 7, leaving pixel 0 in bytes 0 to 2 intact.
        for (u32 i = count; i-- > 0;) {
            ReadPixel<S>(source + static_cast<size_t>(i) * kS, r, g, b, a);
            WritePixel<D>(destination + static_cast<size_t>(i) * kD, r, g, b, a);
        }
    } else {
        // With equal or shrinking pixels, a write ends no later than the source pixel just read,
        // so going forwards is the order that works in place.
        for (u32 i = 0; i < count; ++i) {
            ReadPixel<S>(source + static_cast<size_t>(i) * kS, r, g, b, a);
            WritePixel<D>(destination + static_cast<size_t>(i) * kD, r, g, b, a);
        }
    }
}

// Convert picks the function once per image, which keeps format tests out of the pixel loop.
typedef void (*ConvertFunction)(u32, const u8*, u8*);

// Decides which destinations a source layout may go to; null marks a pair that is not supported. A
// new pair needs an entry here, a source case in Converter and matching cases in ReadPixel and
// WritePixel.
template <Layout S>
ConvertFunction ConverterTo(Layout destination) {
    switch (destination) {
        case kRGB:
            return &ConvertPixels<S, kRGB>;
        case kBGR:
            return &ConvertPixels<S, kBGR>;
        case kRGBA:
            return &ConvertPixels<S, kRGBA>;
        case kBGRA:
            return (S == kARGB || S == kABGR) ? nullptr : &ConvertPixels<S, kBGRA>;
        case kARGB:
            return S == kL ? nullptr : &ConvertPixels<S, kARGB>;
        case kABGR:
            return S == kL ? nullptr : &ConvertPixels<S, kABGR>;
        case kR5G6B5:
            // Names kL instead of S so that no colour source is ever instantiated with the R5G6B5
            // writer, which packs red into all three fields.
            return S == kL ? &ConvertPixels<kL, kR5G6B5> : nullptr;
        default:
            return nullptr;
    }
}

// Turns the runtime source layout into a template argument. BGRA and R5G6B5 have no case, in line
// with Convert refusing them as sources.
ConvertFunction Converter(Layout source, Layout destination) {
    switch (source) {
        case kRGB:
            return ConverterTo<kRGB>(destination);
        case kBGR:
            return ConverterTo<kBGR>(destination);
        case kRGBA:
            return ConverterTo<kRGBA>(destination);
        case kARGB:
            return ConverterTo<kARGB>(destination);
        case kABGR:
            return ConverterTo<kABGR>(destination);
        case kL:
            return ConverterTo<kL>(destination);
        default:
            return nullptr;
    }
}

// Packed colour R<<24 | G<<16 | B<<8 | A of a blit pixel; formats other than 2, 3 and 5 read 0.
u32 ReadBlitPixel(ImageUtils::PixelFormat format, const u8* p) {
    switch (format) {
        case ImageUtils::kPixelFormatB8G8R8:
            return (u32(p[2]) << 24) | (u32(p[1]) << 16) | (u32(p[0]) << 8) | 255u;
        case ImageUtils::kPixelFormatR8G8B8A8:
            return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
        case ImageUtils::kPixelFormatB8G8R8A8:
            return (u32(p[2]) << 24) | (u32(p[1]) << 16) | (u32(p[0]) << 8) | p[3];
        default:
            // Alpha 0 makes BitBlt skip the pixel when this is the source. When it is the
            // destination, Blend returns the source colour unchanged.
            return 0;
    }
}

void WriteBlitPixel(ImageUtils::PixelFormat format, u8* p, u32 c) {
    const u8 r = u8(c >> 24), g = u8(c >> 16), b = u8(c >> 8), a = u8(c);
    switch (format) {
        case ImageUtils::kPixelFormatB8G8R8:
            p[0] = b, p[1] = g, p[2] = r;
            break;
        case ImageUtils::kPixelFormatR8G8B8A8:
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
            break;
        case ImageUtils::kPixelFormatB8G8R8A8:
            p[0] = b, p[1] = g, p[2] = r, p[3] = a;
            break;
        default:
            break;
    }
}

// Puts s over d with alpha not premultiplied, both packed as in ReadBlitPixel. The weights are the
// source alpha and what the source lets through of the destination alpha. For alpha 128 over 255,
// m is 127; a channel of 200 over 100 becomes 150 and the resulting alpha is 255.
u32 Blend(u32 s, u32 d) {
    const u32 a = s & 0xFF, b = d & 0xFF;
    if (b == 0 || a == 255) return s;
    const u32 m = b * (255 - a) / 255;
    // The destination's share can round down to nothing, as with b = 1 and a = 10. Returning here
    // also keeps a + m above 0 for the divisions below.
    if (m == 0) return s;
    const float ws = float(a) / float(a + m), wd = float(m) / float(a + m);
    u32 result = a + m > 255 ? 255 : a + m;
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const u32 sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // Equal channels bypass the float sum, whose truncation could otherwise darken them by
        // one.
        const u32 channel = sc == dc ? dc : static_cast<u32>(float(dc) * wd + float(sc) * ws);
        result |= (channel & 0xFF) << shift;
    }
    return result;
}
// The mip-level path: each destination byte averages a 2x2 block, without floating point.
// Kb is the pixel size when known at compile time (0: bytesPerPixel).
template <u32 Kb>
void HalveImage(u32 width, u32 height, u32 bytesPerPixel, const u8* source, size_t stride, u8* destination) {
    // The width and height are those of the destination; the source must hold twice as many pixels
    // each way. A nonzero Kb gives the inner loop a constant length.
    const u32 size = Kb ? Kb : bytesPerPixel;
    for (u32 y = 0; y < height; ++y) {
        const u8* top = source + 2 * static_cast<size_t>(y) * stride;
        const u8* bottom = top + stride;
        u8* out = destination + static_cast<size_t>(y) * width * size;
        for (u32 x = 0; x < width; ++x, top += 2 * size, bottom += 2 * size) {
            // The sum of four bytes is at most 1020 and is held in an int. The shift rounds down:
            // 10, 11, 12 and 12 give 11.
            for (u32 c = 0; c < size; ++c) {
                *out++ = static_cast<u8>((top[c] + top[size + c] + bottom[c] + bottom[size + c]) >> 2);
            }
        }
    }
}
}  // namespace

u32 ImageUtils::GetBytesPerPixel(PixelFormat format) {
    const Layout layout = LayoutOf(format);
    return layout == kNone ? 0 : SizeOf(layout);
}

// Works in place when both pointers are equal and the buffer has room for the larger layout.
// Returns false, with the destination untouched, for null pointers, empty pictures and unsupported
// pairs.
bool ImageUtils::Convert(u32 width, u32 height, const u8* source, PixelFormat sourceFormat, u8* destination,
                         PixelFormat destinationFormat) {
    if (!source || !destination || width == 0 || height == 0) return false;
    // R8G8B8X8 shares a layout with R8G8B8A8, so refusing it as a source takes a test on the
    // format itself.
    const Layout from = LayoutOf(sourceFormat), to = LayoutOf(destinationFormat);
    // 4, 5 and 6 are never read, and only grey converts into R5G6B5.
    if (from == kNone || from == kR5G6B5 || from == kBGRA || sourceFormat == kPixelFormatR8G8B8X8) return false;
    // The converters count in 32 bits. A picture of 65536 x 65536 is one pixel over the limit.
    const u64 count = static_cast<u64>(width) * height;
    if (count > 0xFFFFFFFFull) return false;
    if (from == to) {
        // Aliases land here too, so the fourth byte is copied as it is. Partly overlapping buffers
        // are not allowed for memcpy.
        if (source != destination) std::memcpy(destination, source, count * SizeOf(from));
        return true;
    }
    const ConvertFunction convert = Converter(from, to);
    if (!convert) return false;
    convert(static_cast<u32>(count), source, destination);
    return true;
}

// Draws the source at (x, y) with alpha blending and clips it to the destination. Both pictures
// are tightly packed, and the last argument is ignored.
void ImageUtils::BitBlt(u32 sourceWidth, u32 sourceHeight, PixelFormat sourceFormat, const u8* source, s32 x, s32 y,
                        u32 destinationWidth, u32 destinationHeight, PixelFormat destinationFormat, u8* destination,
                        s32) {
    if (!source || !destination || sourceHeight == 0) return;
    const u32 sourceSize = GetBytesPerPixel(sourceFormat), destinationSize = GetBytesPerPixel(destinationFormat);
    for (u32 j = 0; j < sourceHeight; ++j) {
        // A negative offset wraps to a huge unsigned value and fails the range test until j brings
        // it back. With y = -2, rows 0 and 1 are skipped and row 2 lands on row 0.
        const u32 dy = static_cast<u32>(y) + j;
        if (dy >= destinationHeight) continue;
        for (u32 i = 0; i < sourceWidth; ++i) {
            const u32 dx = static_cast<u32>(x) + i;
            if (dx >= destinationWidth) continue;
            const u32 s = ReadBlitPixel(sourceFormat, source + (static_cast<size_t>(j) * sourceWidth + i) * sourceSize);
            // Without this skip, a transparent source pixel would replace the colour of a
            // destination pixel whose alpha is 0.
            if ((s & 0xFF) == 0) continue;
            u8* target = destination + (static_cast<size_t>(dy) * destinationWidth + dx) * destinationSize;
            WriteBlitPixel(destinationFormat, target, Blend(s, ReadBlitPixel(destinationFormat, target)));
        }
    }
}

// Turns the picture by a quarter; the result is height pixels wide and width pixels high, so the
// caller must swap its sizes. With rows abc and def, firstWay gives cf, be, ad, and the other way
// gives da, eb, fc. If the size is unusable or the copy cannot be allocated, the pixels stay as
// they were, with no report.
void ImageUtils::Rotate(u32 width, u32 height, u32 bytesPerPixel, u8* pixels, bool firstWay) {
    const u64 size = static_cast<u64>(width) * height * bytesPerPixel;
    if (!pixels || size == 0 || size > 0xFFFFFFFFull) return;
    u8* copy = nullptr;
    if (!AllocArray(copy, static_cast<u32>(size), false, kImageUtilsPixelsSourcePath, __LINE__,
                    Memory::kCategoryTextures))
        return;
    std::memcpy(copy, pixels, size);
    // k is the row and i the column of the turned picture, hence the row length of height in the
    // target offset.
    for (u32 k = 0; k < width; ++k) {
        for (u32 i = 0; i < height; ++i) {
            const u32 column = firstWay ? width - 1 - k : k;
            const u32 row = firstWay ? i : height - 1 - i;
            std::memcpy(pixels + (static_cast<size_t>(k) * height + i) * bytesPerPixel,
                        copy + (static_cast<size_t>(row) * width + column) * bytesPerPixel, bytesPerPixel);
        }
    }
    FreeArray(copy, false);
}

// The vertical flip works from a full copy and can fail on size or memory. The horizontal one
// swaps within the rows and returns true.
bool ImageUtils::Flip(u32 width, u32 height, u32 bytesPerPixel, u8* pixels, bool vertical) {
    const size_t rowSize = static_cast<size_t>(width) * bytesPerPixel;
    if (vertical) {
        const u64 size = static_cast<u64>(rowSize) * height;
        if (size > 0xFFFFFFFFull) return false;
        if (size == 0) return true;
        u8* copy = nullptr;
        if (!AllocArray(copy, static_cast<u32>(size), false, kImageUtilsPixelsSourcePath, __LINE__,
                        Memory::kCategoryTextures))
            return false;
        std::memcpy(copy, pixels, size);
        for (u32 r = 0; r < height; ++r) std::memcpy(pixels + r * rowSize, copy + (height - 1 - r) * rowSize, rowSize);
        FreeArray(copy, false);
        return true;
    }
    for (u32 r = 0; r < height; ++r) {
        u8* row = pixels + r * rowSize;
        // Stopping at half the width keeps pairs from being swapped back. With width 5, columns 0
        // and 4 then 1 and 3 trade places, and column 2 stays.
        for (u32 c = 0; c < width / 2; ++c) {
            u8* left = row + static_cast<size_t>(c) * bytesPerPixel;
            u8* right = row + static_cast<size_t>(width - 1 - c) * bytesPerPixel;
            // Swapping matching bytes keeps the channel order inside a pixel.
            for (u32 k = 0; k < bytesPerPixel; ++k) {
                const u8 t = left[k];
                left[k] = right[k];
                right[k] = t;
            }
        }
    }
    return true;
}

// Each output pixel is the plain average of four source pixels. sourceRowLength is in pixels; a
// value no larger than sourceWidth, such as 0, means the rows are tightly packed.
void ImageUtils::Resample(u32 sourceWidth, u32 sourceHeight, u32 bytesPerPixel, const u8* source, u32 destinationWidth,
                          u32 destinationHeight, u8* destination, u32 sourceRowLength) {
    if (destinationWidth == 0 || destinationHeight == 0 || sourceWidth == 0 || sourceHeight == 0) return;
    const size_t stride =
        static_cast<size_t>(sourceRowLength > sourceWidth ? sourceRowLength : sourceWidth) * bytesPerPixel;
    const size_t rowSize = static_cast<size_t>(destinationWidth) * bytesPerPixel;
    // An exact halving both ways picks the same four pixels as the general loop, so this path
    // saves the float work.
    if (sourceWidth == 2 * destinationWidth && sourceHeight == 2 * destinationHeight) {
        switch (bytesPerPixel) {
            case 1:
                HalveImage<1>(destinationWidth, destinationHeight, 1, source, stride, destination);
                break;
            case 3:
                HalveImage<3>(destinationWidth, destinationHeight, 3, source, stride, destination);
                break;
            case 4:
                HalveImage<4>(destinationWidth, destinationHeight, 4, source, stride, destination);
                break;
            default:
                HalveImage<0>(destinationWidth, destinationHeight, bytesPerPixel, source, stride, destination);
                break;
        }
        return;
    }
    // Steps in source pixels per output pixel. From 8 columns to 2 the step is 4, so the output
    // reads columns 0 and 1, then 4 and 5; those between do not contribute.
    const float sx = float(sourceWidth) / float(destinationWidth), sy = float(sourceHeight) / float(destinationHeight);
    const float lastX = float(sourceWidth - 1), lastY = float(sourceHeight - 1);
    // Truncates to a pixel index and holds it at the last row or column. From 2 columns to 4, the
    // outputs average columns 0 and 1 twice, then take column 1 alone twice.
    auto clamp = [](float v, float last) { return static_cast<u32>(v < last ? v : last); };
    for (u32 y = 0; y < destinationHeight; ++y) {
        const u32 y0 = clamp(float(y) * sy, lastY), y1 = clamp(float(y) * sy + 1.0f, lastY);
        u8* out = destination + y * rowSize;
        for (u32 x = 0; x < destinationWidth; ++x) {
            const u32 x0 = clamp(float(x) * sx, lastX), x1 = clamp(float(x) * sx + 1.0f, lastX);
            const u8* p00 = source + y0 * stride + static_cast<size_t>(x0) * bytesPerPixel;
            const u8* p10 = source + y0 * stride + static_cast<size_t>(x1) * bytesPerPixel;
            const u8* p01 = source + y1 * stride + static_cast<size_t>(x0) * bytesPerPixel;
            const u8* p11 = source + y1 * stride + static_cast<size_t>(x1) * bytesPerPixel;
            for (u32 c = 0; c < bytesPerPixel; ++c) *out++ = static_cast<u8>((p00[c] + p10[c] + p01[c] + p11[c]) >> 2);
        }
    }
}

// Reads red, green and blue from the first three bytes; bytesPerPixel is just the step and must be
// at least 3. The bytes 255, 128, 8 become 0xFC01. The pointers are not checked.
bool ImageUtils::CompressR5G6B5(u32 width, u32 height, u32 bytesPerPixel, const u8* source, u16* destination) {
    const u64 count = static_cast<u64>(width) * height;
    for (u64 i = 0; i < count; ++i) {
        const u8* p = source + i * bytesPerPixel;
        destination[i] = static_cast<u16>(((p[0] << 8) & 0xF800) | ((p[1] << 3) & 0x07E0) | (p[2] >> 3));
    }
    return true;
}

// The low bits stay 0 instead of repeating the top ones, so 0xFFFF becomes 248, 252, 248. A fourth
// byte per pixel is left unwritten. Output outgrows input while going forwards, so the buffers
// must not overlap.
bool ImageUtils::DecompressR5G6B5(u32 width, u32 height, u32 bytesPerPixel, const u16* source, u8* destination) {
    const u64 count = static_cast<u64>(width) * height;
    for (u64 i = 0; i < count; ++i) {
        const u16 v = source[i];
        u8* p = destination + i * bytesPerPixel;
        p[0] = static_cast<u8>((v >> 8) & 0xF8);
        p[1] = static_cast<u8>((v >> 3) & 0xFC);
        // The shift pushes the green and red bits past bit 7, where the mask drops them.
        p[2] = static_cast<u8>((v << 3) & 0xFF);
    }
    return true;
}

// Writes the identity colour table as size * size * size RGB triples, with red changing fastest
// and blue slowest; the destination needs three times that many bytes. With size 3 the steps are
// 0, 127 and 255, as 127.5 is truncated.
bool ImageUtils::CreateNeutral3DLUT(u32 size, u8* destination) {
    const float d = float(size) - 1.0f;
    // Size 1 would divide by zero; a scale of 0 makes its single entry black.
    const float scale = (d < 1e-6f && d > -1e-6f) ? 0.0f : (1.0f / d) * 255.0f;
    u8* out = destination;
    for (u32 b = 0; b < size; ++b) {
        for (u32 g = 0; g < size; ++g) {
            for (u32 r = 0; r < size; ++r) {
                *out++ = static_cast<u8>(float(r) * scale);
                *out++ = static_cast<u8>(float(g) * scale);
                *out++ = static_cast<u8>(float(b) * scale);
            }
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
