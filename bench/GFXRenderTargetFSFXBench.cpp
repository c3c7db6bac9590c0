// The render target's bloom and antialiasing filter per frame at 1280 x 720 on Mesa's llvmpipe,
// each with its copies of the frame, against one plain full-screen copy of the frame's copy
// texture onto the surface (wall-clock time: llvmpipe rasterises on threads).
#include <benchmark/benchmark.h>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "tests/support/DeviceTextureRecords.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u16 kWidth = 1280;
constexpr u16 kHeight = 720;

// The device on a headless 1280 x 720 surface whose main target has its effects switched on and a
// frame of stripes drawn.
class EffectScene {
public:
    EffectScene() : oMaker(oDevice) {
        Log::Enable(false);
        oDevice.SetTextureMaker(&oMaker);
        bReady = oDevice.Init(0, 0, kWidth, kHeight, false, true, 0, true, nullptr, false, false, false, false) &&
                 oDevice.SetRenderTarget(oDevice.GetMainRenderTarget());
        Log::Enable(true);
        if (!bReady) return;
        GFXResourceContext::SetDevice(&oDevice);
        pTarget = oDevice.GetMainRenderTarget();
        float* p = pTarget->aFSFXParameters;
        p[GFXRenderTarget::kFSFXParameterBloomExposure] = 0.8f;
        p[GFXRenderTarget::kFSFXParameterBloomThreshold] = 0.6f;
        p[GFXRenderTarget::kFSFXParameterBloomPasses] = 2.0f;
        p[GFXRenderTarget::kFSFXParameterBloomColoring] = 0.5f;
        p[GFXRenderTarget::kFSFXParameterBloomMotionBlur] = 0.3f;
        oDevice.SetupViewport(1.0f, nullptr);
        glDriver.glDisable(GL_SCISSOR_TEST);
        glDriver.glEnable(GL_SCISSOR_TEST);
        for (u16 x = 0; x < kWidth; x += 64) {
            glDriver.glScissor(x, 0, 32, kHeight);
            glDriver.glClearColor(float(x) / kWidth, 0.9f, 0.3f, 1.0f);
            glDriver.glClear(GL_COLOR_BUFFER_BIT);
        }
        glDriver.glDisable(GL_SCISSOR_TEST);
        if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentState();
        bReady = pTarget->CheckFSFXColorCopyTexture(0);
    }
    ~EffectScene() {
        Log::Enable(false);
        oDevice.Destroy2DQuadBuffers();
        oDevice.Shutdown();
        oDevice.SetTextureMaker(nullptr);
        GFXResourceContext::Clear();
        Log::Enable(true);
    }
    bool IsReady() const { return bReady; }

    GFXDevice oDevice;
    GFXRenderTarget* pTarget = nullptr;

private:
    Velmora::Test::DeviceTextureRecords oMaker;
    bool bReady = false;
};

template <typename Frame>
void PerFrame(benchmark::State& state, const Frame& frame) {
    EffectScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("no headless GL device with frame buffer objects");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame(scene));
        glDriver.glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

// Copy of the frame, bright pass, two blur iterations, combine and composite.
void BM_FSFX_Bloom(benchmark::State& state) {
    PerFrame(state, [](EffectScene& s) { return s.pTarget->PerformFSFX_Bloom(true); });
}
// Two copies of the frame, the luma pass and FXAA.
void BM_FSFX_FXAA(benchmark::State& state) {
    PerFrame(state, [](EffectScene& s) { return s.pTarget->PerformFSAA(); });
}
// The colour copy texture drawn once over the whole surface.
void BM_FSFX_PlainCopy(benchmark::State& state) {
    PerFrame(state, [](EffectScene& s) {
        const GFXRenderTexture* copy = reinterpret_cast<const GFXRenderTexture*>(s.pTarget->aFSFXColorCopyTextures[0]);
        s.oDevice.DrawSfxBegin();
        const bool drawn = s.oDevice.DrawSfxColorCopy(copy, false);
        s.oDevice.DrawSfxEnd();
        return drawn;
    });
}

BENCHMARK(BM_FSFX_Bloom)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FSFX_FXAA)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FSFX_PlainCopy)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
