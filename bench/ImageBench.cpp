// Pixel conversion and mip-level halving of a 4096x4096 image against a plain memcpy of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"

using namespace Velmora::EngineCore;

namespace {
// 4096 x 4096 is 16,777,216 pixels: 48 MiB at three bytes per pixel and 64 MiB at four.
constexpr u32 kSide = 4096;

std::vector<u8> MakeImage(u32 bytesPerPixel) {
    std::vector<u8> image(static_cast<size_t>(kSide) * kSide * bytesPerPixel);
    // Multiplication binds tighter than the shift, and the cast keeps the low eight bits, so each
    // byte is bits 24 to 31 of the product. For i = 1 that is 158, for i = 2 it is 60. The
    // contents vary from byte to byte yet are the same on every run.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<u8>(i * 2654435761u >> 24);
    return image;
}
}  // namespace

static void BM_ImageMemcpy(benchmark::State& state) {
    const std::vector<u8> source = MakeImage(4);
    // The vector zero-fills its storage, so the destination's memory has been written once before
    // the loop starts.
    std::vector<u8> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        // Nothing reads the destination afterwards. ClobberMemory makes the compiler assume the
        // memory is observed, so the copy has to be carried out.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ImageMemcpy)->Unit(benchmark::kMillisecond);

static void BM_ImageConvertRGBToBGRA(benchmark::State& state) {
    const std::vector<u8> source = MakeImage(3);
    // The output has four bytes per pixel against three in the source, so it cannot be sized from
    // source.size() as in the other benchmarks.
    std::vector<u8> destination(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        ImageUtils::Convert(kSide, kSide, source.data(), ImageUtils::kPixelFormatR8G8B8, destination.data(),
                            ImageUtils::kPixelFormatB8G8R8A8);
        benchmark::ClobberMemory();
    }
    // Counts the 64 MiB written, not the 48 MiB read, which makes the rate comparable with the
    // memcpy of a four-byte image.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(destination.size()));
}
BENCHMARK(BM_ImageConvertRGBToBGRA)->Unit(benchmark::kMillisecond);

static void BM_ImageConvertARGBToRGBA(benchmark::State& state) {
    const std::vector<u8> source = MakeImage(4);
    std::vector<u8> destination(source.size());
    for (auto _ : state) {
        ImageUtils::Convert(kSide, kSide, source.data(), ImageUtils::kPixelFormatA8R8G8B8, destination.data(),
                            ImageUtils::kPixelFormatR8G8B8A8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(destination.size()));
}
BENCHMARK(BM_ImageConvertARGBToRGBA)->Unit(benchmark::kMillisecond);

static void BM_ImageResampleHalving(benchmark::State& state) {
    const std::vector<u8> source = MakeImage(4);
    // Halving both sides leaves a quarter of the pixels: 2048 x 2048 x 4 bytes is 16 MiB, exactly
    // source.size() / 4.
    std::vector<u8> destination(source.size() / 4);
    for (auto _ : state) {
        ImageUtils::Resample(kSide, kSide, 4, source.data(), kSide / 2, kSide / 2, destination.data(), 0);
        benchmark::ClobberMemory();
    }
    // The rate is based on the 64 MiB read, although only 16 MiB are written per iteration.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ImageResampleHalving)->Unit(benchmark::kMillisecond);

// Run-length TGA decoding of a 2048x2048 picture made by ImageMagick, against ImageMagick's own
// decode of the same file to raw pixels (a whole process per run, started by the shell).
namespace {
// Holds the picture both as a file on disk and as bytes in memory: one decoder needs the path, the
// other a buffer. The file lives as long as the object, so the object must outlast each command
// that uses sPath.
struct TGAFile {
    TGAFile() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/velmora-tga-XXXXXX";
        sFolder = mkdtemp(folder);
        sPath = sFolder + "/picture.tga";
        const std::string make =
            "convert -size 2048x2048 -seed 3 plasma:fractal -blur 0x4 -depth 8 -compress RLE " + sPath;
        bOk = std::system(make.c_str()) == 0;
        FILE* file = std::fopen(sPath.c_str(), "rb");
        if (!file) return;
        // The length is found by seeking to the end, and the position must return to the start
        // before the read.
        std::fseek(file, 0, SEEK_END);
        aBytes.resize(static_cast<size_t>(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        // A failed command keeps bOk false, and the short-circuit then skips the read. A read
        // shorter than the file clears it too.
        bOk = bOk && std::fread(aBytes.data(), 1, aBytes.size(), file) == aBytes.size();
        std::fclose(file);
    }
    ~TGAFile() {
        // The file goes first because rmdir removes only an empty directory.
        std::remove(sPath.c_str());
        rmdir(sFolder.c_str());
    }
    std::string sFolder, sPath;
    std::vector<u8> aBytes;
    bool bOk = false;
};
}  // namespace

static void BM_ImageDecodeTGARunLength(benchmark::State& state) {
    TGAFile tga;
    if (!tga.bOk) {
        state.SkipWithError("ImageMagick could not make the picture");
        return;
    }
    // These three are filled in from the header, and the pixel buffer is sized from them, so the
    // header read has to precede the allocation.
    u32 width, height, bytesPerPixel;
    ImageUtils::ReadHeaderInfosTGA(tga.aBytes.data(), static_cast<u32>(tga.aBytes.size()), width, height,
                                   bytesPerPixel);
    std::vector<u8> pixels(static_cast<size_t>(width) * height * bytesPerPixel);
    for (auto _ : state) {
        ImageUtils::DecompressTGA(tga.aBytes.data(), static_cast<u32>(tga.aBytes.size()), width, height, pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ImageDecodeTGARunLength)->Unit(benchmark::kMillisecond);

static void BM_ImageDecodeTGARunLengthImageMagick(benchmark::State& state) {
    TGAFile tga;
    // Raw pixels go to /dev/null, so the run includes process start, reading the file and
    // decoding, but no storing of the output.
    const std::string decode = "convert " + tga.sPath + " -depth 8 rgb:/dev/null";
    for (auto _ : state) {
        if (std::system(decode.c_str()) != 0) state.SkipWithError("ImageMagick failed");
    }
}
// The work is done in a child process, whose CPU time is not counted as this one's, so wall time
// is used. The iteration count is fixed at five rather than chosen by the library.
BENCHMARK(BM_ImageDecodeTGARunLengthImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
