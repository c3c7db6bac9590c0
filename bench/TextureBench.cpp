// Texture creation on the null graphics device: a 2048x2048 RGBA texture with the processor's
// chain of levels against a memcpy of the same bytes, and a 2048x2048 JPEG texture loaded from its
// file (decode on the worker, take-over, chain) to be read against BM_JPEGDecode2048, the decode
// alone; and the refusal of a 218-byte TGA file that declares 16384x16384 pixels (a cut file is
// refused from its header and size, before its image would be allocated: well under 10 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

using namespace Velmora::EngineCore;

namespace {

const u32 kSide = 2048;

std::vector<u8> Picture(u32 components) {
    std::vector<u8> pixels(static_cast<size_t>(kSide) * kSide * components);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<u8>((i * 2654435761u) >> 24);
    return pixels;
}

// A started kernel with a null device that takes 2048x2048 textures, and an empty texture.
class NullDeviceTexture {
public:
    NullDeviceTexture() : pTexture(nullptr) {
        Kernel* kernel = Kernel::GetInstance();
        bReady = kernel->Init(Kernel::kModeRuntime) &&
                 kernel->GetGFXDevice()->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true);
        if (!bReady) return;
        GFXDevice* device = kernel->GetGFXDevice();
        device->oCaps.iMaxTextureSize = kSide;
        device->oCaps.bDXTTextures = 0;
        bReady = GFXTexture::CreateEmpty(&pTexture);
    }
    ~NullDeviceTexture() {
        if (pTexture) pTexture->Release();
        Kernel::GetInstance()->Shutdown();
    }
    bool Ready() const { return bReady; }
    GFXTexture& Texture() { return *pTexture; }

private:
    bool bReady;
    GFXTexture* pTexture;
};

}  // namespace

static void BM_TextureCreateFromMemory2048(benchmark::State& state) {
    NullDeviceTexture setup;
    const std::vector<u8> pixels = Picture(4);
    if (!setup.Ready()) {
        state.SkipWithError("no null device");
        return;
    }
    for (auto _ : state) {
        if (!setup.Texture().CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, kSide, kSide, 1,
                                              pixels.data(), 0, 0))
            state.SkipWithError("creation failed");
    }
    state.SetBytesProcessed(state.iterations() * pixels.size());
    state.counters["levels"] = setup.Texture().GetLevelCount();
}
BENCHMARK(BM_TextureCreateFromMemory2048)->Unit(benchmark::kMillisecond);

static void BM_TextureMemcpy2048(benchmark::State& state) {
    const std::vector<u8> pixels = Picture(4);
    std::vector<u8> copy(pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixels.size());
}
BENCHMARK(BM_TextureMemcpy2048)->Unit(benchmark::kMillisecond);

static void BM_TextureJPEGLoad2048(benchmark::State& state) {
    NullDeviceTexture setup;
    const std::vector<u8> pixels = Picture(3);
    std::vector<u8> jpeg(pixels.size());
    u32 size = static_cast<u32>(jpeg.size());
    char pathName[] = "/tmp/velmora-texturebench-XXXXXX";
    const int descriptor = mkstemp(pathName);
    if (!setup.Ready() || descriptor < 0 ||
        !ImageUtils::CompressJPG(kSide, kSide, 3, pixels.data(), jpeg.data(), size, 90, false)) {
        state.SkipWithError("no null device or no JPEG file");
        return;
    }
    FILE* out = fdopen(descriptor, "wb");
    fwrite(jpeg.data(), 1, size, out);
    fclose(out);
    const std::string path = std::string(pathName) + ".jpg";
    rename(pathName, path.c_str());
    for (auto _ : state) {
        if (!setup.Texture().CreateFromFileJPG(String(path.c_str()))) state.SkipWithError("load failed");
        while (!setup.Texture().FinishLoading()) {
        }
    }
    if (setup.Texture().GetWidth() != kSide) state.SkipWithError("the texture is not 2048 wide");
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_TextureJPEGLoad2048)->Unit(benchmark::kMillisecond);

static void BM_TextureTGATruncatedRefusal(benchmark::State& state) {
    NullDeviceTexture setup;
    std::vector<u8> tga(218, 0xFF);
    std::memset(tga.data(), 0, 18);
    tga[2] = static_cast<u8>(state.range(0));
    tga[13] = tga[15] = 0x40;  // 16384 wide and high
    tga[16] = 32;
    char pathName[] = "/tmp/velmora-texturebench-XXXXXX";
    const int descriptor = mkstemp(pathName);
    if (!setup.Ready() || descriptor < 0) {
        state.SkipWithError("no null device or no file");
        return;
    }
    FILE* out = fdopen(descriptor, "wb");
    fwrite(tga.data(), 1, tga.size(), out);
    fclose(out);
    const std::string path = std::string(pathName) + ".tga";
    rename(pathName, path.c_str());
    for (auto _ : state) {
        if (setup.Texture().CreateFromFileTGA(String(path.c_str()))) state.SkipWithError("the file was taken");
    }
    unlink(path.c_str());
}
// Image type 2 (raw) and 10 (run-length).
BENCHMARK(BM_TextureTGATruncatedRefusal)->Arg(2)->Arg(10)->Unit(benchmark::kMicrosecond);
