// Image codecs: JPEG decoding of a 2048x2048 picture against libjpeg driven directly, and the
// PVRTC and ETC1 block decoders (items are pixels: time per pixel x 1e6 = time per megapixel).
#include <cstdio>
#include <vector>

// clang-format off
#include <jpeglib.h>  // after <cstdio>, which it needs
#include <benchmark/benchmark.h>
// clang-format on

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"

using namespace Velmora::EngineCore;

namespace {
constexpr u32 kSide = 2048;

// Builds tightly packed three-byte pixels: two smooth ramps and a checkerboard, with noise added
// so that the encoder does not get purely flat areas.
std::vector<u8> MakePicture(u32 width, u32 height) {
    std::vector<u8> pixels(static_cast<size_t>(width) * height * 3);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            // Rows have no padding. At width 2048, pixel x = 2, y = 1 starts at byte (2048 + 2) *
            // 3 = 6150.
            u8* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            // The products are formed before the exclusive or, and the shift keeps the top five of
            // 32 bits, so noise is 0 to 31. For x = 1, y = 0 it is 19.
            const u32 noise = (x * 2654435761u ^ y * 40503u) >> 27;
            // The ramp reaches 254 at x = 2047, and the cast keeps the low eight bits, so with
            // noise 31 the sum 285 is stored as 29.
            p[0] = static_cast<u8>(x * 255 / width + noise);
            p[1] = static_cast<u8>(y * 255 / height + noise);
            // Squares are 64 pixels wide and alternate between 0 and 160. With noise the largest
            // value is 191, so this channel does not wrap.
            p[2] = static_cast<u8>(((x / 64 + y / 64) & 1) * 160 + noise);
        }
    return pixels;
}

std::vector<u8> MakeJPEG(u32 width, u32 height) {
    const std::vector<u8> pixels = MakePicture(width, height);
    std::vector<u8> jpeg(pixels.size());
    // size enters the call as the byte count of the buffer, which is as large as the raw pixels.
    // The resize afterwards trims the vector to the value the call leaves in it.
    u32 size = static_cast<u32>(jpeg.size());
    ImageUtils::CompressJPG(width, height, 3, pixels.data(), jpeg.data(), size, 90, false);
    jpeg.resize(size);
    return jpeg;
}

std::vector<u8> RandomBytes(size_t count) {
    std::vector<u8> bytes(count);
    // The state restarts at 1 on each call, so equal counts give equal bytes.
    u32 state = 1;
    for (u8& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the byte is taken from
        // bits 16 to 23. The first state is 1103527590, which gives 198.
        byte = static_cast<u8>(state >> 16);
    }
    return bytes;
}
}  // namespace

static void BM_JPEGDecode2048(benchmark::State& state) {
    const std::vector<u8> jpeg = MakeJPEG(kSide, kSide);
    std::vector<u8> pixels(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state) {
        if (!ImageUtils::DecompressJPG(jpeg.data(), static_cast<u32>(jpeg.size()), kSide, kSide, pixels.data()))
            state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    // One item is one pixel, 4,194,304 per iteration.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_JPEGDecode2048)->Unit(benchmark::kMillisecond);

// The same decode written against libjpeg alone, with its own memory source and error manager.
static void BM_JPEGDecode2048Libjpeg(benchmark::State& state) {
    const std::vector<u8> jpeg = MakeJPEG(kSide, kSide);
    std::vector<u8> pixels(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        // The error manager has to be attached before jpeg_create_decompress, which may already
        // report through it. The standard one ends the process on a fatal error, so no result is
        // checked below.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        // The memory source reads from the buffer without copying it, so jpeg must stay alive and
        // unchanged until the decode ends.
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // output_height is valid only after jpeg_start_decompress, and jpeg_read_scanlines
        // advances output_scanline, which ends the loop.
        while (info.output_scanline < info.output_height) {
            // Rows are stored bottom up: the first scanline goes to row 2047, at byte 2047 * 2048
            // * 3 = 12,576,768, and the last to row 0.
            JSAMPROW row = &pixels[static_cast<size_t>(info.output_height - 1 - info.output_scanline) * kSide * 3];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_JPEGDecode2048Libjpeg)->Unit(benchmark::kMillisecond);

// The texture loader's path: a 1500x1000 picture decoded to 2048x1024.
static void BM_JPEGDecodeToPowerOfTwo(benchmark::State& state) {
    const std::vector<u8> jpeg = MakeJPEG(1500, 1000);
    // The buffer is sized for the requested 2048 x 1024, not for the encoded 1500 x 1000.
    std::vector<u8> pixels(static_cast<size_t>(2048) * 1024 * 3);
    for (auto _ : state) {
        ImageUtils::DecompressJPG(jpeg.data(), static_cast<u32>(jpeg.size()), 2048, 1024, pixels.data());
        benchmark::ClobberMemory();
    }
    // Counts the 1,500,000 encoded pixels, not the 2,097,152 written, so the time per item is per
    // source pixel.
    state.SetItemsProcessed(state.iterations() * 1500 * 1000);
}
BENCHMARK(BM_JPEGDecodeToPowerOfTwo)->Unit(benchmark::kMillisecond);

static void BM_PVRTCDecode2048(benchmark::State& state) {
    // The argument is the number of bits per pixel: 2 selects the two-bit format and any other
    // value the four-bit one.
    const bool twoBit = state.range(0) == 2;
    const std::vector<u8> blocks = RandomBytes(ImageUtils::GetPVRTCDataSize(kSide, kSide, twoBit));
    std::vector<u8> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        ImageUtils::DecompressPVRTC(blocks.data(), static_cast<u32>(blocks.size()), twoBit, kSide, kSide,
                                    pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PVRTCDecode2048)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);

static void BM_ETC1Decode2048(benchmark::State& state) {
    // ETC1 packs 4 x 4 pixels into 8 bytes, half a byte per pixel, so the picture takes 2,097,152
    // bytes.
    const std::vector<u8> blocks = RandomBytes(static_cast<size_t>(kSide) * kSide / 2);
    std::vector<u8> pixels(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state) {
        ImageUtils::DecompressETC1(kSide, kSide, blocks.data(), static_cast<u32>(blocks.size()), pixels.data(),
                                   ImageUtils::kPixelFormatR8G8B8);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ETC1Decode2048)->Unit(benchmark::kMillisecond);
