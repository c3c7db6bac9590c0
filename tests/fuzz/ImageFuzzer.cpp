// Fuzz target of the image decoders. Input: one byte choosing the decoder (its value modulo 9),
// then what that decoder reads:
//   0 TGA, 1 DDS, 3 JPEG, 4 PVR, 7 BMP: a whole file, decoded at the size its header gives;
//   2 DXT: a byte (block format, output layout), u16 width, u16 height, the blocks;
//   5 PVRTC: a byte (bit 0: 2 bits per pixel), u16 width, u16 height, the blocks;
//   6 ETC1: u16 width, u16 height, the blocks;
//   8 a file on disk, through every header reader that takes a path.
// Pixel buffers have exactly the size the decoder's contract names, so any write past it shows.
#include <cstdint>
#include <memory>
#include <string>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

namespace {

// Images above this many pixels are not decoded (a caller would refuse them as well).
constexpr u64 kMaxPixels = 1u << 22;

// A pixel buffer of width x height x bytesPerPixel bytes, null when that is too large or empty.
std::unique_ptr<u8[]> Pixels(u32 width, u32 height, u32 bytesPerPixel) {
    const u64 pixels = static_cast<u64>(width) * height;
    if (pixels == 0 || pixels > kMaxPixels || bytesPerPixel == 0) return nullptr;
    return std::unique_ptr<u8[]>(new u8[pixels * bytesPerPixel]);
}

void DecodeTGA(const u8* data, u32 size) {
    u32 width = 0, height = 0, bytesPerPixel = 0;
    if (!ImageUtils::ReadHeaderInfosTGA(data, size, width, height, bytesPerPixel)) return;
    if (auto pixels = Pixels(width, height, bytesPerPixel))
        ImageUtils::DecompressTGA(data, size, width, height, pixels.get());
}

void DecodeDDS(const u8* data, u32 size) {
    u32 width = 0, height = 0, components = 0, format = 0, mipmaps = 0;
    if (!ImageUtils::ReadHeaderInfosDDS(data, size, width, height, components, format, mipmaps)) return;
    if (auto pixels = Pixels(width, height, components))
        ImageUtils::DecompressDDS(data, size, width, height, pixels.get());
}

void DecodeDXT(InputCursor& input) {
    const u8 choice = input.TakeU8();
    const ImageUtils::PixelFormat format =
        static_cast<ImageUtils::PixelFormat>(ImageUtils::kPixelFormatDXT1 + (choice & 0x0F) % 3);
    const ImageUtils::PixelFormat output = static_cast<ImageUtils::PixelFormat>(1 + (choice >> 4) % 10);
    const u16 width = input.TakeU16();
    const u16 height = input.TakeU16();
    if (input.GetRestSize() < ImageUtils::GetDXTDataSize(width, height, format)) return;
    auto pixels = Pixels(width, height, ImageUtils::GetBytesPerPixel(output));
    if (!pixels) return;
    switch (format) {
        case ImageUtils::kPixelFormatDXT1:
            ImageUtils::DecompressDXT1(width, height, input.GetRest(), pixels.get(), output);
            break;
        case ImageUtils::kPixelFormatDXT3:
            ImageUtils::DecompressDXT3(width, height, input.GetRest(), pixels.get(), output);
            break;
        default:
            ImageUtils::DecompressDXT5(width, height, input.GetRest(), pixels.get(), output);
            break;
    }
}

void DecodeJPEG(const u8* data, u32 size) {
    u32 width = 0, height = 0;
    if (!ImageUtils::ReadHeaderInfosJPG(data, size, width, height)) return;
    if (auto pixels = Pixels(width, height, 3)) ImageUtils::DecompressJPG(data, size, width, height, pixels.get());
    // Another size than the stream's goes through the resampling.
    if (auto pixels = Pixels(7, 5, 3)) ImageUtils::DecompressJPG(data, size, 7, 5, pixels.get());
}

void DecodePVR(const u8* data, u32 size) {
    u32 width = 0, height = 0, components = 0, format = 0, mipmaps = 0;
    if (!ImageUtils::ReadHeaderInfosPVR(data, size, width, height, components, format, mipmaps)) return;
    if (auto pixels = Pixels(width, height, components))
        ImageUtils::DecompressPVR(data, size, width, height, pixels.get());
}

void DecodePVRTC(InputCursor& input) {
    const bool twoBitMode = (input.TakeU8() & 1) != 0;
    const u32 width = input.TakeU16();
    const u32 height = input.TakeU16();
    if (auto pixels = Pixels(width, height, 4))
        ImageUtils::DecompressPVRTC(input.GetRest(), static_cast<u32>(input.GetRestSize()), twoBitMode, width, height,
                                    pixels.get());
}

void DecodeETC1(InputCursor& input) {
    const u16 width = input.TakeU16();
    const u16 height = input.TakeU16();
    if (auto pixels = Pixels(width, height, 3))
        ImageUtils::DecompressETC1(width, height, input.GetRest(), static_cast<u32>(input.GetRestSize()), pixels.get(),
                                   ImageUtils::kPixelFormatR8G8B8);
}

void DecodeBMP(const u8* data, u32 size) {
    // The size a caller takes from the information header.
    if (size < 26) return;
    const u32 width = data[18] | data[19] << 8 | data[20] << 16 | static_cast<u32>(data[21]) << 24;
    const u32 height = data[22] | data[23] << 8 | data[24] << 16 | static_cast<u32>(data[25]) << 24;
    if (auto pixels = Pixels(width, height, 3)) ImageUtils::DecompressBMP(data, size, width, height, pixels.get());
}

void ReadHeadersFromFile(const u8* data, u32 size) {
    const std::string path = Velmora::Fuzz::WriteScratchFile("image.bin", data, size);
    if (path.empty()) return;
    u32 width = 0, height = 0, components = 0, tag = 0;
    ImageUtils::ReadHeaderInfosTGA(path.c_str(), width, height, components);
    ImageUtils::ReadHeaderInfosDDS(path.c_str(), width, height, components);
    ImageUtils::ReadHeaderInfosDDZ(path.c_str(), width, height, components);
    ImageUtils::ReadHeaderInfosJPG(path.c_str(), width, height);
    ImageUtils::ReadHeaderInfosPVR(path.c_str(), width, height, components);
    ImageUtils::ReadTGAMetaData(path.c_str(), tag);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    InputCursor input(data, size);
    const u8 decoder = input.TakeU8() % 9;
    const u8* rest = input.GetRest();
    const u32 restSize = static_cast<u32>(input.GetRestSize());
    switch (decoder) {
        case 0:
            DecodeTGA(rest, restSize);
            break;
        case 1:
            DecodeDDS(rest, restSize);
            break;
        case 2:
            DecodeDXT(input);
            break;
        case 3:
            DecodeJPEG(rest, restSize);
            break;
        case 4:
            DecodePVR(rest, restSize);
            break;
        case 5:
            DecodePVRTC(input);
            break;
        case 6:
            DecodeETC1(input);
            break;
        case 7:
            DecodeBMP(rest, restSize);
            break;
        default:
            ReadHeadersFromFile(rest, restSize);
            break;
    }
    return 0;
}
