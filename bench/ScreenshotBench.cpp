// A 1280x720 screenshot saved as JPEG from a frame on Mesa's llvmpipe (the read-back, the rows'
// encoding at quality 90 and the hand-over to the host's callback) against libjpeg-turbo encoding
// the same picture from memory alone, and the read-back alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "Platform/Linux/LinuxGL.h"

using namespace Velmora::EngineCore;

namespace {

const u32 kWidth = 1280;
const u32 kHeight = 720;

// Smooth gradients with a fine texture, closer to a rendered frame than noise or flat colour.
std::vector<u8> Frame(u32 components) {
    std::vector<u8> pixels(size_t(kWidth) * kHeight * components);
    for (u32 y = 0; y < kHeight; ++y) {
        for (u32 x = 0; x < kWidth; ++x) {
            u8* p = &pixels[(size_t(y) * kWidth + x) * components];
            const u8 grain = u8(((x * 7 + y * 13) * 2654435761u) >> 29);
            p[0] = u8(x * 255 / kWidth + grain);
            p[1] = u8(y * 255 / kHeight + grain);
            p[2] = u8((x + y) / 8);
            if (components == 4) p[3] = 255;
        }
    }
    return pixels;
}

// A started kernel drawing on a 1280x720 llvmpipe surface holding Frame, and a game with its
// default user whose saved files the host throws away.
class ScreenshotSetup {
public:
    ScreenshotSetup() {
        Kernel* kernel = Kernel::GetInstance();
        bReady = kernel->Init(Kernel::kModeRuntime);
        GFXDevice* device = kernel->GetGFXDevice();
        bReady = bReady && device &&
                 device->Init(0, 0, kWidth, kHeight, false, true, 0, false, nullptr, false, false, false, false);
        if (!bReady) return;
        GFXRenderTarget* target = device->GetMainRenderTarget();
        kernel->SetMainRenderTarget(target);
        device->SetRenderTarget(target);
        DrawFrame();
        device->SetupViewport(1.0f, nullptr);
        pGame = Game::Create();
        bReady = pGame && pGame->CreatePlayer(pGame->GetDefaultPlayerID(), 0, 0);
        if (pGame) pGame->SetPlayerFileSaveCallback(&Keep, this);
    }
    ~ScreenshotSetup() {
        if (pGame) pGame->Release();
        Kernel::GetInstance()->Shutdown();
    }
    bool Ready() const { return bReady; }
    Game& GetGame() { return *pGame; }
    u32 GetLastSize() const { return iLastSize; }

private:
    static void DrawFrame() {
        typedef void (*WindowPos)(GLint, GLint);
        typedef void (*DrawPixels)(GLsizei, GLsizei, GLenum, GLenum, const void*);
        const WindowPos windowPos =
            reinterpret_cast<WindowPos>(Velmora::Platform::Linux::GetGLProcAddress("glWindowPos2i"));
        const DrawPixels drawPixels =
            reinterpret_cast<DrawPixels>(Velmora::Platform::Linux::GetGLProcAddress("glDrawPixels"));
        const std::vector<u8> pixels = Frame(4);
        glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        windowPos(0, 0);
        drawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glDriver.glFinish();
    }
    static bool Keep(GamePlayer*, const String&, const Buffer& content, void* owner) {
        static_cast<ScreenshotSetup*>(owner)->iLastSize = content.GetSize();
        return true;
    }

    bool bReady = false;
    Game* pGame = nullptr;
    u32 iLastSize = 0;
};

}  // namespace

static void BM_ScreenshotJPEG1280x720(benchmark::State& state) {
    ScreenshotSetup setup;
    if (!setup.Ready()) {
        state.SkipWithError("no headless OpenGL device");
        return;
    }
    const String name("shot.jpg");
    for (auto _ : state) {
        if (!setup.GetGame().TakeScreenshot(name, false, 0, 0)) state.SkipWithError("screenshot failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
    state.counters["jpeg_bytes"] = setup.GetLastSize();
}
BENCHMARK(BM_ScreenshotJPEG1280x720)->Unit(benchmark::kMillisecond);

// The capture alone: the frame read back into a pixel buffer.
static void BM_ScreenshotReadBack1280x720(benchmark::State& state) {
    ScreenshotSetup setup;
    GFXPixelBuffer* buffer = nullptr;
    if (!setup.Ready() || !GFXPixelBuffer::Create(kWidth * kHeight, GFXPixelBuffer::kFormatRGB, &buffer)) {
        state.SkipWithError("no headless OpenGL device");
        return;
    }
    GFXRenderTarget* target = Kernel::GetInstance()->GetMainRenderTarget();
    for (auto _ : state) {
        if (!target->CopyToPixelBuffer(buffer, 0, 0, kWidth, kHeight)) state.SkipWithError("read-back failed");
        benchmark::ClobberMemory();
    }
    buffer->Release();
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
}
BENCHMARK(BM_ScreenshotReadBack1280x720)->Unit(benchmark::kMillisecond);

// libjpeg-turbo alone: the same picture, RGB rows bottom first as the read-back gives them, quality
// 90 into a memory destination it grows itself.
static void BM_LibjpegTurboEncode1280x720(benchmark::State& state) {
    const std::vector<u8> pixels = Frame(3);
    unsigned long size = 0;
    for (auto _ : state) {
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* output = nullptr;
        size = 0;
        jpeg_mem_dest(&info, &output, &size);
        info.image_width = kWidth;
        info.image_height = kHeight;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < kHeight) {
            JSAMPROW row = const_cast<u8*>(&pixels[size_t(kHeight - 1 - info.next_scanline) * kWidth * 3]);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::free(output);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
    state.counters["jpeg_bytes"] = double(size);
}
BENCHMARK(BM_LibjpegTurboEncode1280x720)->Unit(benchmark::kMillisecond);
