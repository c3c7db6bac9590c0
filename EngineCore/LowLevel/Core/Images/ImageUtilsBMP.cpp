// ImageUtils: reading 24-bit uncompressed BMP images from memory and writing binary PPM files.
#include <cstdio>
#include <cstring>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Reads and writes two simple picture formats through three independent functions that share only
// the constants here. The BMP reader checks the header against the caller's size, then copies rows
// from a buffer in memory without touching channel order, so its pixels stay blue, green, red. The
// two writers take rows with red first and at least 3 bytes per pixel, and drop bytes beyond the
// third. A false result from a writer can come after part of the file has been written.
constexpr u32 kHeaderSize = 54;  // file header and information header
constexpr u32 kBitCount = 24;
constexpr u32 kComponents = 3;

}  // namespace

bool ImageUtils::DecompressBMP(const u8* data, u32 size, u32 width, u32 height, u8* pixels) {
    if (!data || !pixels || size < kHeaderSize || width == 0 || height == 0) return false;
    const s32 storedWidth = static_cast<s32>(ByteOrder::ReadLE32(data + 18)),
              storedHeight = static_cast<s32>(ByteOrder::ReadLE32(data + 22));
    // A negative stored height would mean rows running from the top down, which the copy below
    // does not handle, so it is refused here.
    if (storedHeight <= 0 || static_cast<u32>(storedWidth) != width || static_cast<u32>(storedHeight) != height)
        return false;
    if (ByteOrder::ReadLE16(data + 28) != kBitCount || ByteOrder::ReadLE32(data + 30) != 0) return false;
    const u64 offset = ByteOrder::ReadLE32(data + 10);
    const u64 rowBytes = static_cast<u64>(width) * kComponents;
    // Stored rows are padded to a multiple of 4 bytes, while output rows are packed: a width of 5
    // gives 15 bytes of pixels and 16 stored.
    const u64 storedRow = (rowBytes + 3) & ~u64(3);
    // The image size field may be 0 in an uncompressed BMP, so the length worked out from the rows
    // is tested as well.
    if (offset + ByteOrder::ReadLE32(data + 34) > size || offset + storedRow * height > size) return false;
    // Stored rows run from the bottom of the picture up; row 0 of the pixels is the top.
    const u8* row = data + offset;
    for (u32 r = 0; r < height; ++r, row += storedRow) std::memcpy(pixels + (height - 1 - r) * rowBytes, row, rowBytes);
    return true;
}

bool ImageUtils::WriteBMP(const char* path, u32 width, u32 height, u32 bytesPerPixel, const u8* pixels) {
    if (!pixels || bytesPerPixel < 3) return false;
    const u64 rowSize = (static_cast<u64>(width) * 3 + 3) & ~u64(3);
    const u64 imageSize = rowSize * height;
    // Sizes and offsets in the header are 32 bits wide and the dimensions are signed, hence the
    // three limits.
    if (imageSize + 54 > 0xFFFFFFFFu || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
    File file;
    if (!file.OpenForSave(path, true, static_cast<u32>(imageSize + 54))) return false;
    file << static_cast<unsigned short>(0x4D42) << static_cast<unsigned int>(imageSize + 54)
         << static_cast<unsigned short>(0) << static_cast<unsigned short>(0) << 54u;
    file << 40u << static_cast<int>(width) << static_cast<int>(height) << static_cast<unsigned short>(1)
         << static_cast<unsigned short>(24) << 0u << static_cast<unsigned int>(imageSize) << 0 << 0 << 0u << 0u;
    const u8 padding[3] = {0, 0, 0};
    // The header carries a positive height, so the row written first, row 0 of the pixels, is the
    // bottom of the picture.
    for (u32 y = 0; y < height; ++y) {
        const u8* row = pixels + static_cast<size_t>(y) * width * bytesPerPixel;
        for (u32 x = 0; x < width; ++x, row += bytesPerPixel) {
            file << row[2] << row[1] << row[0];
        }
        // Fills the row up to its 4-byte boundary, 0 to 3 bytes: 1 for a width of 5, none for a
        // width of 4.
        file.WriteBuffer(padding, 1, static_cast<u32>(rowSize - static_cast<u64>(width) * 3));
    }
    return file.Close();
}

bool ImageUtils::WritePPM(const char* path, u32 width, u32 height, u32 bytesPerPixel, const u8* pixels) {
    if (!path || !pixels || bytesPerPixel < kComponents) return false;
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool written = std::fprintf(file, "P6\n%u %u\n255\n", width, height) > 0;
    const u64 count = static_cast<u64>(width) * height;
    if (bytesPerPixel == kComponents) {
        written = written && std::fwrite(pixels, kComponents, count, file) == count;
    } else {
        for (u64 i = 0; written && i < count; ++i)
            written = std::fwrite(pixels + i * bytesPerPixel, 1, kComponents, file) == kComponents;
    }
    // The close comes first in the condition so that it runs even after a failed write; it also
    // flushes buffered data, so its own failure counts.
    written = std::fclose(file) == 0 && written;
    return written;
}

}  // namespace EngineCore
}  // namespace Velmora
