// The renderer's frame of the demo game's "Stage" scene (a lit, textured block on a floor inside a
// sky box) at 640 x 480 on Mesa's llvmpipe through the headless EGL target, against a frame that
// only begins, clears and ends. Each iteration waits until the frame is finished; the
// "of_budget" counter is the share of a 60 Hz frame (16.7 ms) it takes.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u16 kFrameWidth = 640;
constexpr u16 kFrameHeight = 480;
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// The kernel with its device drawing off screen, and the Stage scene loaded from the demo game's
// folder with its camera active; null scene when something does not start.
Scene* StartStage(GFXDevice*& device) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    kernel->SetWorkPath(String(VELMORA_BENCH_DEMO_GAME_DIR "/"));
    device = kernel->GetGFXDevice();
    if (!device->Init(0, 0, kFrameWidth, kFrameHeight, false, true, 0, false, nullptr, false, false, false, false))
        return nullptr;
    device->SetRenderTarget(device->GetMainRenderTarget());
    Scene* scene = kernel->GetSceneFactory()->GetScene(String("Stage"), String());
    if (scene && !scene->Load(false)) {
        scene->Release();
        return nullptr;
    }
    return scene;
}

void StopStage(Scene* scene, GFXDevice* device) {
    if (scene) scene->Release();
    if (device) device->SetRenderTarget(nullptr);
    Kernel::GetInstance()->SetWorkPath(String(""));
    Kernel::GetInstance()->Shutdown();
}

void ReportBudget(benchmark::State& state) {
    state.counters["of_budget"] = benchmark::Counter(double(state.iterations()) * kFrameBudgetSeconds,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

static void BM_RendererDemoStageFrame(benchmark::State& state) {
    GFXDevice* device = nullptr;
    Scene* scene = StartStage(device);
    Renderer* renderer = Kernel::GetInstance()->GetRenderer();
    if (!scene || !renderer || !scene->GetActiveCamera()) {
        state.SkipWithError("the Stage scene does not load");
    } else {
        // The first frame compiles the programs and uploads the buffers and textures.
        renderer->Draw(scene, true);
        device->Flush(true);
        for (auto _ : state) {
            renderer->Draw(scene, true);
            device->Flush(true);
        }
        ReportBudget(state);
    }
    StopStage(scene, device);
}
BENCHMARK(BM_RendererDemoStageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_RendererClearOnlyFrame(benchmark::State& state) {
    GFXDevice* device = nullptr;
    Scene* scene = StartStage(device);
    if (!device || !device->IsInitialized()) {
        state.SkipWithError("the graphics device does not start");
    } else {
        device->BeginScene(true, true, true);
        device->EndScene();
        device->Flush(true);
        for (auto _ : state) {
            device->BeginScene(true, true, true);
            device->EndScene();
            device->Flush(true);
        }
        ReportBudget(state);
    }
    StopStage(scene, device);
}
BENCHMARK(BM_RendererClearOnlyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
