// Full-screen passes per second at 1280 x 720 on Mesa's llvmpipe: the copy, gamma, colour grading,
// depth-aware blur and ambient occlusion passes through the device, reading 1280 x 720 rectangle
// textures as the effect chain's frame copies are, against glBlitFramebuffer of the same texture
// onto the surface (wall-clock time: llvmpipe rasterises on threads). The milliseconds per pass are
// 1000 / items_per_second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/support/DeviceTextureRecords.h"

using namespace Velmora::EngineCore;

namespace {

// The frame, depth and normal textures, the surface and the blit rectangles share this size, so
// each pass reads and writes 1280 x 720 = 921600 pixels without scaling.
constexpr u32 kWidth = 1280;
constexpr u32 kHeight = 720;
// Sixteen steps fit a byte exactly when multiplied by 17: entry 15 gives 15 * 17 = 255.
constexpr u32 kTableSize = 16;
// One glFinish is shared by this many passes, which spreads the cost of the wait. Item counts must
// be multiplied by it, as both timing loops here do.
constexpr int kPassesPerBatch = 8;

// A 1280 x 720 rectangle texture of the texels.
bool MakeFrameTexture(GFXDevice& device, GFXRenderTexture& texture, const std::vector<u8>& texels) {
    GFXDevice::HardwareHandle pixelBuffer = 0;
    // The whole description is assigned before the hardware texture is made. Assigning it
    // afterwards would overwrite the handle that the call stores in hHardware.
    texture = {0, 1, 0, u16(kWidth), u16(kHeight), 1, 1, 3};
    return device.CreateHardwareTexture2D(texture.hHardware, 3, kWidth, kHeight, 1, 0, 0, texels.data(), 3,
                                          pixelBuffer, 0, GFXColor(0u));
}

// The device on a headless 1280 x 720 surface with the frame texture, a 16 x 16 x 16 table, and a
// packed depth (a surface 5 to 7 units away) and normals for the depth passes.
class SfxScene {
public:
    // Each later creation step is chained onto bReady, so after one failure the rest are skipped
    // and their handles stay zero. The destructor relies on this when it decides what to destroy.
    SfxScene() : oMaker(oDevice) {
        Log::Enable(false);
        bReady = oDevice.Init(0, 0, kWidth, kHeight, false, true, 0, false, nullptr, false, false, false, false) &&
                 oDevice.SetRenderTarget(oDevice.GetMainRenderTarget());
        Log::Enable(true);
        // Leaving here keeps all four texture handles at zero and the projection unset. The
        // destructor still runs, so it has to cope with a scene in this state.
        if (!bReady) return;
        GFXResourceContext::SetDevice(&oDevice);
        std::vector<u8> texels(size_t(kWidth) * kHeight * 4);
        // A row is 5120 bytes and 5120 * 7 is a multiple of 256, so i * 7 alone would make every
        // row identical. The division adds a slow drift: byte 0 is 0, while byte 5120, the start
        // of the second row, is 1.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = u8(i * 7 + i / 4093);
        GFXDevice::HardwareHandle pixelBuffer = 0;
        bReady = MakeFrameTexture(oDevice, oFrame, texels);
        std::vector<u8> table;
        for (u32 k = 0; k < kTableSize; ++k)
            for (u32 j = 0; j < kTableSize; ++j)
                for (u32 i = 0; i < kTableSize; ++i) {
                    // With i running fastest and k slowest, the texel at (i, j, k) holds its own
                    // coordinates as colour. For example (1, 2, 3) becomes 17, 34, 51, 255.
                    const u8 texel[4] = {u8(i * 17), u8(j * 17), u8(k * 17), 255};
                    table.insert(table.end(), texel, texel + 4);
                }
        oTable = {0, 0, 0, u16(kTableSize), u16(kTableSize), u16(kTableSize), 1, 3};
        bReady = bReady && oDevice.CreateHardwareTexture3D(oTable.hHardware, 3, kTableSize, kTableSize, kTableSize,
                                                           1, 0, 0, table.data(), 3, pixelBuffer, 0, 0);
        std::vector<u8> depth(texels.size()), normals(texels.size());
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x) {
                const size_t at = (size_t(y) * kWidth + x) * 4;
                // The distance swings between 5.1 and 6.9 and is divided by 100, the same range
                // that the blur and ambient occlusion passes are given.
                const float linear = (6 + 0.9f * std::sin(x * 0.05f) * std::cos(y * 0.04f)) / 100;
                const float scaled[3] = {linear, linear * 255, linear * 65025};
                // Each byte stores the part of the depth that the byte before it was too coarse to
                // hold. At x = 0 the depth is 0.06: the products 0.06, 15.3 and 3901.5 leave the
                // fractions 0.06, 0.3 and 0.5, stored as 15, 76 and 127. The fourth byte keeps the
                // vector's initial zero.
                for (int c = 0; c < 3; ++c) depth[at + c] = u8((scaled[c] - std::floor(scaled[c])) * 255);
                // The sine term moves the value between 67 and 187, so the conversion to a byte
                // cannot wrap.
                normals[at] = u8(127 + 60 * std::sin(x * 0.03f + y * 0.02f));
                normals[at + 1] = u8(127 + 60 * std::cos(y * 0.03f - x * 0.01f));
                normals[at + 2] = 230;
                normals[at + 3] = 255;
            }
        bReady = bReady && MakeFrameTexture(oDevice, oDepth, depth) && MakeFrameTexture(oDevice, oNormals, normals);
        oDevice.SetTextureMaker(&oMaker);
        // 0.5236 radians is half of a 60 degree vertical field of view, giving a of about 1.732.
        // The horizontal factor is narrowed by the aspect ratio: 1.732 * 720 / 1280 is about
        // 0.974.
        const float a = 1 / std::tan(0.5236f);
        mProjection.CreateIdentity();
        mProjection.m[0] = a * kHeight / kWidth;
        mProjection.m[5] = a;
        // These terms are an OpenGL perspective with near 1 and far 100: -(100 + 1) / 99 here and
        // -2 * 100 * 1 / 99 in m[14]. A point at z = -1 lands on depth -1 and one at z = -100 on
        // depth 1.
        mProjection.m[10] = -101.0f / 99;
        mProjection.m[11] = -1;
        mProjection.m[14] = -200.0f / 99;
        mProjection.m[15] = 0;
    }
    // Textures, the noise texture and the quad buffers go while the device is still running;
    // Shutdown comes last. Handles still at zero are skipped, which covers a constructor that
    // stopped early.
    ~SfxScene() {
        GFXDevice::HardwareHandle pixelBuffer = 0;
        if (oFrame.hHardware) oDevice.DestroyHardwareTexture2D(oFrame.hHardware, pixelBuffer, 0);
        if (oTable.hHardware) oDevice.DestroyHardwareTexture3D(oTable.hHardware, pixelBuffer, 0);
        for (GFXRenderTexture* texture : {&oDepth, &oNormals})
            if (texture->hHardware) oDevice.DestroyHardwareTexture2D(texture->hHardware, pixelBuffer, 0);
        oDevice.ReleaseNoiseTexture();
        oDevice.SetTextureMaker(nullptr);
        oDevice.Destroy2DQuadBuffers();
        GFXResourceContext::Clear();
        Log::Enable(false);
        oDevice.Shutdown();
        Log::Enable(true);
    }
    bool IsReady() const { return bReady; }

    GFXDevice oDevice;
    GFXRenderTexture oFrame = {};
    GFXRenderTexture oTable = {};
    GFXRenderTexture oDepth = {};
    GFXRenderTexture oNormals = {};
    Matrix44 mProjection;

private:
    // Declared after oDevice because it is constructed from it. Members are destroyed in reverse,
    // so it goes before the device does, and the destructor has already detached it by then.
    Velmora::Test::DeviceTextureRecords oMaker;
    bool bReady = false;
};

// Runs one pass type on a scene of its own, built outside the timed loop. The callable must issue
// exactly one pass, because the item count assumes kPassesPerBatch of them between DrawSfxBegin
// and DrawSfxEnd.
template <typename Pass>
void ThroughDevice(benchmark::State& state, const Pass& pass) {
    SfxScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    GFXDevice& device = scene.oDevice;
    for (auto _ : state) {
        device.DrawSfxBegin();
        for (int i = 0; i < kPassesPerBatch; ++i) benchmark::DoNotOptimize(pass(scene));
        device.DrawSfxEnd();
        // GL only queues the draws; without this wait inside the loop the time would cover
        // submission rather than rasterising.
        glDriver.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kPassesPerBatch);
}

void BM_SfxPass_Copy(benchmark::State& state) {
    ThroughDevice(state, [](SfxScene& s) { return s.oDevice.DrawSfxColorCopy(&s.oFrame, false); });
}
void BM_SfxPass_Gamma(benchmark::State& state) {
    ThroughDevice(state, [](SfxScene& s) { return s.oDevice.DrawSfxGamma(&s.oFrame, 2.2f); });
}
void BM_SfxPass_ColorGrading(benchmark::State& state) {
    ThroughDevice(state,
                  [](SfxScene& s) { return s.oDevice.DrawSfxColorGrading(&s.oFrame, 1.0f, &s.oTable, nullptr, 1.0f, 1); });
}
void BM_SfxPass_SmartBlur(benchmark::State& state) {
    ThroughDevice(state, [](SfxScene& s) {
        return s.oDevice.DrawSfxSmartBlurU(&s.oFrame, GFXDevice::kSfxBlendReplace, 1.0f, 1.0f, &s.oDepth, 0.0f, 100.0f,
                                           0.5f);
    });
}
void BM_SfxPass_AmbientOcclusion(benchmark::State& state) {
    const u32 samples = u32(state.range(0));
    // The sample count comes from the benchmark's argument and is captured by value, so the same
    // pass can be timed at 8 and at 32 samples.
    ThroughDevice(state, [samples](SfxScene& s) {
        return s.oDevice.DrawSfxSSAO(GFXColor(0x334D80FFu), GFXDevice::kSfxBlendModulate, 1.0f, 0.6f, 1.5f, 0.02f, 4.0f,
                                     9.0f, samples, &s.oDepth, &s.oNormals, nullptr, 100.0f, s.mProjection);
    });
}

// The frame texture attached to a frame buffer, blitted onto the surface.
void BM_SfxPass_BlitFramebuffer(benchmark::State& state) {
    typedef void (*BlitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    const BlitFramebuffer blit =
        reinterpret_cast<BlitFramebuffer>(Velmora::Platform::Linux::GetGLProcAddress("glBlitFramebuffer"));
    SfxScene scene;
    // Both entry points are tested because either may be null, and they are called directly below.
    if (!scene.IsReady() || !blit || !glDriver.glGenFramebuffersEXT) {
        state.SkipWithError("no headless GL device with frame buffer blits");
        return;
    }
    const GLenum kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9;
    GLuint framebuffer = 0;
    glDriver.glGenFramebuffersEXT(1, &framebuffer);
    glDriver.glBindFramebufferEXT(kReadFramebuffer, framebuffer);
    // Rectangle textures have no mipmaps, so level 0 is the only valid one to attach.
    glDriver.glFramebufferTexture2DEXT(kReadFramebuffer, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE_ARB,
                                       GFXDeviceGL_GetGLName(scene.oFrame.hHardware), 0);
    // Only the draw side goes back to the surface; the read side stays on the texture's frame
    // buffer, which sets the direction of the blit.
    glDriver.glBindFramebufferEXT(kDrawFramebuffer, 0);
    for (auto _ : state) {
        for (int i = 0; i < kPassesPerBatch; ++i)
            blit(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glDriver.glFinish();
    }
    // This target rebinds both the read and the draw side, so the frame buffer is no longer bound
    // when it is deleted.
    glDriver.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDriver.glDeleteFramebuffersEXT(1, &framebuffer);
    // The calls above went straight to GL, so the context must drop its record of what it last
    // sent before the device is used again.
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentState();
    state.SetItemsProcessed(state.iterations() * kPassesPerBatch);
}

// The time column is for a whole batch: 40 ms there means 40 / 8 = 5 ms a pass, or 200 items per
// second.
BENCHMARK(BM_SfxPass_Copy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SfxPass_Gamma)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SfxPass_ColorGrading)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SfxPass_SmartBlur)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SfxPass_AmbientOcclusion)->Arg(8)->Arg(32)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SfxPass_BlitFramebuffer)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
