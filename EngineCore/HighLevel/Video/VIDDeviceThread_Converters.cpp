// The pixel converters of camera formats: one traversal of the source in the order the flags
// choose, one pixel rule per converter.
#include "EngineCore/HighLevel/Video/VIDDeviceThread.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Calls write(source unit, destination unit) over count units in rows of rowUnits, in the order
// the flags choose; a last partial row is visited as the rows before it.
template <typename Write>
void Traverse(u32 count, u32 rowUnits, bool horizontalFlip, bool verticalFlip, Write write) {
    // A row length of zero would divide by zero below.
    if (count == 0 || rowUnits == 0) return;
    u32 out = 0;
    if (horizontalFlip && verticalFlip) {
        // Counting from count down to 1 and passing i - 1 avoids a test for i >= 0, which an
        // unsigned index would never fail.
        for (u32 i = count; i > 0; --i) write(i - 1, out++);
        return;
    }
    if (!horizontalFlip && !verticalFlip) {
        for (u32 i = 0; i < count; ++i) write(i, out++);
        return;
    }
    // Rounded up so that a partial row counts. Ten units in rows of four make three rows. Vertical
    // flip alone visits 8 9, then 4 to 7, then 0 to 3; horizontal flip alone visits 3 to 0, 7 to
    // 4, then 9 8.
    const u32 rows = (count + rowUnits - 1) / rowUnits;
    for (u32 r = 0; r < rows; ++r) {
        const u32 row = verticalFlip ? rows - 1 - r : r;
        const u32 first = row * rowUnits;
        const u32 end = first + rowUnits < count ? first + rowUnits : count;
        for (u32 i = 0; i < end - first; ++i) write(horizontalFlip ? end - 1 - i : first + i, out++);
    }
}

u8 Clamp(int value) { return static_cast<u8>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

void YUVToRGB(int y, int u, int v, u8* out) {
    // The factors are fixed point with 16 fraction bits, so 76283 is about 1.164. For y = 235 and
    // neutral chroma, 76283 * 219 shifted right by 16 gives 254 in all three channels, and y = 16
    // gives 0. Extreme chroma can leave the byte range, hence the clamp.
    const int c = y - 16, d = u - 128, e = v - 128;
    out[0] = Clamp((76283 * c + 104595 * e) >> 16);
    out[1] = Clamp((76283 * c - 25624 * d - 53280 * e) >> 16);
    out[2] = Clamp((76283 * c + 132251 * d) >> 16);
}

void RGB16ToRGB(const u8* s, u8* d) {
    // Each field is moved to the top of its byte and the low bits stay zero, so 0xFFFF becomes
    // 248, 252, 248 and not full white. For blue the cast to u8 discards the higher fields.
    const u32 p = s[0] | (static_cast<u32>(s[1]) << 8);
    d[0] = static_cast<u8>((p >> 8) & 0xF8);
    d[1] = static_cast<u8>((p >> 3) & 0xFC);
    d[2] = static_cast<u8>(p << 3);
}

template <u32 SourceSize, u32 DestinationSize, typename Pixel>
void Convert(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip, bool verticalFlip, int width,
             Pixel pixel) {
    // The width is checked while still signed, since a negative one would turn into a huge row
    // length.
    if (!source || !destination || width <= 0) return;
    // Trailing bytes that do not make a whole pixel are ignored: 7 bytes of a two-byte format give
    // 3 pixels. The destination must hold that many pixels of DestinationSize bytes.
    Traverse(sourceSize / SourceSize, static_cast<u32>(width), horizontalFlip, verticalFlip,
             [&](u32 from, u32 to) { pixel(source + from * SourceSize, destination + to * DestinationSize); });
}

}  // namespace

void VIDDeviceThread::YUY2ToRGB24(const u8*, u32, u8*, bool, bool, int) {}

void VIDDeviceThread::YUY2ToRGBA32(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip,
                                   bool verticalFlip, int width) {
    // A width below 2 would leave no pair in a row.
    if (!verticalFlip || !source || !destination || width < 2) return;
    const bool reversed = horizontalFlip;
    // A unit is a pair of pixels sharing U and V.
    Traverse(sourceSize / 4, static_cast<u32>(width) / 2, horizontalFlip, true, [&](u32 from, u32 to) {
        const u8* s = source + from * 4;
        u8* d = destination + to * 8;
        // Traverse reverses only the order of the pairs, so the two luma bytes are swapped here as
        // well. Pixels 0 1 and 2 3 then come out as 3 2 1 0.
        YUVToRGB(reversed ? s[2] : s[0], s[1], s[3], d);
        YUVToRGB(reversed ? s[0] : s[2], s[1], s[3], d + 4);
    });
}

void VIDDeviceThread::RGB16ToRGB24(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip,
                                   bool verticalFlip, int width) {
    Convert<2, 3>(source, sourceSize, destination, horizontalFlip, verticalFlip, width, RGB16ToRGB);
}

void VIDDeviceThread::RGB16ToRGBA32(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip,
                                    bool verticalFlip, int width) {
    Convert<2, 4>(source, sourceSize, destination, horizontalFlip, verticalFlip, width, RGB16ToRGB);
}

void VIDDeviceThread::RGB24ToRGB24(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip,
                                   bool verticalFlip, int width) {
    // The bytes 10, 20, 30 become 30, 20, 10.
    Convert<3, 3>(source, sourceSize, destination, horizontalFlip, verticalFlip, width,
                  [](const u8* s, u8* d) { d[0] = s[2], d[1] = s[1], d[2] = s[0]; });
}

void VIDDeviceThread::RGB24ToRGB32(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip,
                                   bool verticalFlip, int width) {
    Convert<3, 4>(source, sourceSize, destination, horizontalFlip, verticalFlip, width,
                  [](const u8* s, u8* d) { d[0] = s[2], d[1] = s[1], d[2] = s[0]; });
}

}  // namespace EngineCore
}  // namespace Velmora
