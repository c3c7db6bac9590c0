// ImageUtils: the TGA codec (24 and 32 bits, uncompressed and run-length).
#include <cstring>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kImageUtilsTGASourcePath = "EngineCore/LowLevel/Core/ImageUtils_TGA";
constexpr u32 kTGAHeaderSize = 18;
constexpr u8 kTypeColour = 2;
constexpr u8 kTypeColourRLE = 10;
constexpr u8 kTypeGrey = 3;
constexpr u8 kTypeGreyRLE = 11;
// Image types 8 and up hold run-length packets.
constexpr u8 kTypeRunLengthFlag = 8;
// Length of the record that WriteTGAMetaData appends and ReadTGAMetaData looks for in the file's
// last bytes; the fixed offsets in both depend on it.
constexpr u32 kMetaDataSize = 33;
constexpr u8 kDescriptorTopLeft = 0x20;
// A packet header stores the pixel count minus one in its low seven bits, so 0x00 means 1 pixel
// and 0x7F means 128.
constexpr u32 kMaxPacket = 128;

// Copies one stored B,G,R(,A) pixel to R,G,B(,A).
inline void StorePixel(const u8* stored, u8* out, u32 size) {
    out[0] = stored[2];
    out[1] = stored[1];
    out[2] = stored[0];
    if (size == 4) out[3] = stored[3];
}

// Moves the caller's out past the written pixel, since out is a reference. Colours are swapped
// into the stored order unless they already have it; a grey byte has no order to swap.
inline void EmitPixel(const u8* pixel, u8*& out, u32 size, bool alreadyBGR) {
    if (alreadyBGR || size == 1) {
        std::memcpy(out, pixel, size);
    } else {
        out[0] = pixel[2];
        out[1] = pixel[1];
        out[2] = pixel[0];
        if (size == 4) out[3] = pixel[3];
    }
    out += size;
}

// Run-length packets for one row: runs of up to 128 equal pixels, and groups of up to 128
// pixels that start no run. No packet crosses the row's end.
void EncodeRow(const u8* row, u32 width, u32 size, u32* runs, u8*& out, bool alreadyBGR) {
    // First pass: each run's length is kept at the index where the run starts. Entries inside a
    // run keep old values, and the second pass never lands on them. For A A A B C, runs[0] is 3,
    // runs[3] and runs[4] are 1.
    for (u32 s = 0; s < width;) {
        u32 length = 1;
        while (s + length < width && length < kMaxPacket &&
               std::memcmp(row + static_cast<size_t>(s + length) * size, row + static_cast<size_t>(s) * size, size) ==
                   0)
            ++length;
        runs[s] = length;
        s += length;
    }
    // Second pass: A A A B C becomes 0x82 A, then 0x01 B C. The high bit marks a run.
    for (u32 s = 0; s < width;) {
        if (runs[s] >= 2) {
            *out++ = static_cast<u8>(0x80 | (runs[s] - 1));
            EmitPixel(row + static_cast<size_t>(s) * size, out, size, alreadyBGR);
            s += runs[s];
            continue;
        }
        // runs[s] is 1 here, so count ends at 1 or more and count - 1 cannot wrap.
        u32 count = 0;
        while (s + count < width && count < kMaxPacket && runs[s + count] == 1) ++count;
        *out++ = static_cast<u8>(count - 1);
        for (u32 k = 0; k < count; ++k) EmitPixel(row + static_cast<size_t>(s + k) * size, out, size, alreadyBGR);
        s += count;
    }
}
}  // namespace

// Tells whether the size in the header is possible for the stored bytes, without reading a packet.
// DecompressTGA still has to check each packet as it goes.
bool ImageUtils::IsTGADataLongEnough(const u8* data, u32 size) {
    if (!data || size < kTGAHeaderSize) return false;
    // data[0] is the length of the ID field between the header and the pixels. An ID longer than
    // the remaining data gives 0 stored bytes instead of a wrapped difference.
    const u64 stored = size - kTGAHeaderSize >= data[0] ? size - kTGAHeaderSize - data[0] : 0;
    const u64 pixels = static_cast<u64>(ByteOrder::ReadLE16(data + 12)) * ByteOrder::ReadLE16(data + 14);
    const u32 pixelSize = data[16] >> 3;
    // A packet takes at least one header byte and one pixel, and gives at most 128 pixels. With 24
    // bits and 10 stored bytes, 10 / 4 = 2 packets allow up to 256 pixels.
    if (data[2] & kTypeRunLengthFlag) return pixels <= stored / (1 + pixelSize) * kMaxPacket;
    return pixels * pixelSize <= stored;
}

bool ImageUtils::ReadHeaderInfosTGA(const u8* data, u32 size, u32& width, u32& height, u32& bytesPerPixel) {
    if (!IsTGADataLongEnough(data, size)) return false;
    width = ByteOrder::ReadLE16(data + 12);
    height = ByteOrder::ReadLE16(data + 14);
    bytesPerPixel = data[16] >> 3;
    return true;
}

// Gives R,G,B(,A) rows with the bottom row first. pixels must hold width x height x 3 or 4 bytes,
// by the depth in data[16]. When a run-length image fails, the rows before the failure may already
// be written.
bool ImageUtils::DecompressTGA(const u8* data, u32 size, u32 width, u32 height, u8* pixels) {
    if (!data || !pixels || size < kTGAHeaderSize || width == 0 || height == 0) return false;
    if (ByteOrder::ReadLE16(data + 12) != static_cast<u16>(width) ||
        ByteOrder::ReadLE16(data + 14) != static_cast<u16>(height))
        return false;
    if (data[16] != 24 && data[16] != 32) return false;
    const u32 pixelSize = data[16] / 8;
    const bool topLeft = (data[17] & kDescriptorTopLeft) != 0;
    const size_t rowSize = static_cast<size_t>(width) * pixelSize;
    const u8* in = data + kTGAHeaderSize + data[0];
    const u8* end = data + size;
    if (in > end) return false;
    const u64 pixelCount = static_cast<u64>(width) * height;

    if (data[2] == kTypeColour) {
        if (static_cast<u64>(end - in) < pixelCount * pixelSize) return false;
        for (u32 k = 0; k < height; ++k) {
            // A top-left image stores its top row first, so with height 4 the stored row 0 lands
            // in output row 3.
            u8* out = pixels + (topLeft ? height - 1 - k : k) * rowSize;
            for (u32 x = 0; x < width; ++x, in += pixelSize, out += pixelSize) StorePixel(in, out, pixelSize);
        }
        return true;
    }

    // Run-length: packets fill the stored rows one after the other and may cross row ends.
    u32 row = 0, column = 0;
    u8* out = pixels + (topLeft ? height - 1 : 0) * rowSize;
    while (row < height) {
        if (in >= end) return false;
        const u8 header = *in++;
        const u32 count = (header & 0x7F) + 1u;
        const bool run = (header & 0x80) != 0;
        // A run needs one stored pixel, a group needs count of them: with 24 bits, 0x82 needs 3
        // bytes and 0x02 needs 9.
        if (static_cast<u64>(end - in) < static_cast<u64>(run ? 1 : count) * pixelSize) return false;
        // The row test drops pixels that the last packet holds beyond the image, so they are not
        // written past the buffer.
        for (u32 k = 0; k < count && row < height; ++k) {
            StorePixel(in, out, pixelSize);
            if (!run) in += pixelSize;
            out += pixelSize;
            // out is computed anew for each row, because the rows of a top-left image are filled
            // from the end of the buffer towards its start.
            if (++column == width) {
                column = 0;
                if (++row < height) out = pixels + (topLeft ? height - 1 - row : row) * rowSize;
            }
        }
        // A run's pixel stays at in while it is repeated, and is stepped over once here.
        if (run) in += pixelSize;
    }
    return true;
}

namespace {
// The TGA encoding shared by CompressTGA and WriteTGA; grey images (1 byte per pixel) are
// copied as they are. destination holds at least 18 + width x height x (bytesPerPixel + 1) bytes.
bool EncodeTGA(u32 width, u32 height, u32 bytesPerPixel, const u8* pixels, u8* destination, u32& size, bool runLength,
               bool alreadyBGR) {
    // The header has two bytes for each dimension.
    if (width > 0xFFFF || height > 0xFFFF) return false;
    u32* runs = nullptr;
    if (runLength && !AllocArray(runs, width, false, kImageUtilsTGASourcePath, __LINE__, Memory::kCategoryTextures))
        return false;

    // Zeroing sets the ID length to 0, so the pixels start at byte 18, and clears the top-left
    // bit, so the first row is the bottom one, as DecompressTGA returns it.
    std::memset(destination, 0, kTGAHeaderSize);
    if (bytesPerPixel == 1)
        destination[2] = runLength ? kTypeGreyRLE : kTypeGrey;
    else
        destination[2] = runLength ? kTypeColourRLE : kTypeColour;
    // Low byte first: a width of 640 (0x0280) is stored as 0x80, 0x02.
    destination[12] = static_cast<u8>(width), destination[13] = static_cast<u8>(width >> 8);
    destination[14] = static_cast<u8>(height), destination[15] = static_cast<u8>(height >> 8);
    destination[16] = static_cast<u8>(bytesPerPixel * 8);
    u8* out = destination + kTGAHeaderSize;
    const size_t rowSize = static_cast<size_t>(width) * bytesPerPixel;
    for (u32 y = 0; y < height; ++y) {
        const u8* row = pixels + y * rowSize;
        if (runLength) {
            EncodeRow(row, width, bytesPerPixel, runs, out, alreadyBGR);
        } else if (alreadyBGR || bytesPerPixel == 1) {
            std::memcpy(out, row, rowSize);
            out += rowSize;
        } else {
            for (u32 x = 0; x < width; ++x)
                EmitPixel(row + static_cast<size_t>(x) * bytesPerPixel, out, bytesPerPixel, false);
        }
    }
    FreeArray(runs, false);
    size = static_cast<u32>(out - destination);
    return true;
}

// Each packet holds at least one pixel, so headers add at most one byte per pixel. A 3 x 1 image
// of 24 bits needs no more than 18 + 3 x 4 = 30 bytes.
u64 WorstCaseSize(u32 width, u32 height, u32 bytesPerPixel) {
    return kTGAHeaderSize + static_cast<u64>(width) * height * (bytesPerPixel + 1);
}
}  // namespace

// The capacity of destination cannot be checked here, so the caller must provide the worst case.
// Grey images are refused, unlike in WriteTGA.
bool ImageUtils::CompressTGA(u32 width, u32 height, u32 bytesPerPixel, const u8* pixels, u8* destination, u32& size,
                             bool runLength, bool alreadyBGR) {
    if (!pixels || !destination || (bytesPerPixel != 3 && bytesPerPixel != 4)) return false;
    return EncodeTGA(width, height, bytesPerPixel, pixels, destination, size, runLength, alreadyBGR);
}

// On true the file stays open so that the caller can read its stream; an empty file is logged,
// closed and refused.
bool ImageUtils::OpenImageFile(File& file, const char* path) {
    if (!file.OpenForLoad(path, true)) return false;
    if (file.GetStream().GetSize() > 0) return true;
    Log::WarningF(Log::kCategoryLoadSave, "Null size image file : '%s'", path);
    file.Close();
    return false;
}

bool ImageUtils::ReadHeaderInfosTGA(const char* path, u32& width, u32& height, u32& bytesPerPixel) {
    File file;
    if (!OpenImageFile(file, path)) return false;
    // A file shorter than the header has no size to give.
    const Buffer& stream = file.GetStream();
    return ReadHeaderInfosTGA(stream.GetData(), stream.GetSize(), width, height, bytesPerPixel);
}

bool ImageUtils::WriteTGA(const char* path, u32 width, u32 height, u32 bytesPerPixel, const u8* pixels, bool runLength,
                          bool alreadyBGR) {
    if (!pixels || (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4)) return false;
    const u64 worstCase = WorstCaseSize(width, height, bytesPerPixel);
    Buffer encoded;
    u32 size = 0;
    if (worstCase > 0xFFFFFFFFu || !encoded.Reserve(static_cast<u32>(worstCase))) return false;
    // Encoding ends before the file is opened for saving, so a failed encoding leaves the file at
    // path alone.
    if (!EncodeTGA(width, height, bytesPerPixel, pixels, encoded.GetData(), size, runLength, alreadyBGR)) return false;
    File file;
    if (!file.OpenForSave(path, true, size)) return false;
    file.WriteBuffer(encoded.GetData(), 1, size);
    return file.Close();
}

// Encodes the image again as run-length and replaces the file. Only pixels are carried over, so an
// earlier record disappears, and a tag below 2 adds no new one. Grey images fail, as DecompressTGA
// takes 24 and 32 bits only.
bool ImageUtils::WriteTGAMetaData(const char* path, u32 tag) {
    File file;
    if (!file.OpenForLoad(path, true) || file.GetStream().GetSize() == 0) return false;
    u32 width, height, bytesPerPixel;
    const Buffer& stream = file.GetStream();
    if (!ReadHeaderInfosTGA(stream.GetData(), stream.GetSize(), width, height, bytesPerPixel)) return false;
    const u64 pixelBytes = static_cast<u64>(width) * height * bytesPerPixel;
    if (pixelBytes == 0 || pixelBytes > 0xFFFFFFFFu) return false;
    u8* pixels = nullptr;
    if (!AllocArray(pixels, static_cast<u32>(pixelBytes), false, kImageUtilsTGASourcePath, __LINE__,
                    Memory::kCategoryTextures))
        return false;
    Buffer encoded;
    u32 size = 0;
    bool ok = DecompressTGA(stream.GetData(), stream.GetSize(), width, height, pixels) &&
              encoded.Reserve(static_cast<u32>(WorstCaseSize(width, height, bytesPerPixel) + kMetaDataSize)) &&
              CompressTGA(width, height, bytesPerPixel, pixels, encoded.GetData(), size, true, false);
    FreeArray(pixels, false);
    file.Close();
    if (!ok) return false;
    // The encoder wrote through the raw pointer, so the buffer must learn its length before
    // AddData appends and GetSize is read.
    encoded.SetDataSize(size);
    if (tag >= 2) {
        // The low 16 bits of the tag go to bytes 5 and 6, low byte first: 0x0102 is stored as
        // 0x02, 0x01.
        u8 record[kMetaDataSize] = {'K', 'V', 'E', 'X', 0, static_cast<u8>(tag), static_cast<u8>(tag >> 8)};
        const u32 offset = size;
        // The record's last 26 bytes form a TGA 2.0 footer: bytes 7 to 10 stay 0 for no extension
        // area, and bytes 11 to 14 point the developer area at the start of this record.
        std::memcpy(record + 11, &offset, 4);
        std::memcpy(record + 15, "TRUEVISION-XFILE", 16);
        record[31] = 0x2E;
        encoded.AddData(kMetaDataSize, record);
    }
    return FileUtils::WriteFileSafely(String(path), encoded.GetData(), encoded.GetSize());
}

bool ImageUtils::ReadTGAMetaData(const char* path, u32& tag) {
    File file;
    if (!file.OpenForLoad(path, true)) return false;
    const Buffer& stream = file.GetStream();
    const u32 size = stream.GetSize();
    // The size test comes first so that the subtraction cannot wrap. tag is left unchanged on
    // false.
    if (size < kMetaDataSize || std::memcmp(stream.GetData() + size - kMetaDataSize, "KVEX", 4) != 0) return false;
    // 28 bytes from the end is byte 5 of the 33-byte record, where WriteTGAMetaData puts the tag.
    const u8* value = stream.GetData() + size - 28;
    tag = static_cast<u32>(value[0] | (value[1] << 8));
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
