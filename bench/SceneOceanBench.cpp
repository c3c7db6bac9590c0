// The ocean: the wave step (spectrum, heights, slopes, normal map and its levels) at N = 128 and
// 256 against FFTW's three single-precision inverse transforms of the same size, and the frame's
// update on the main thread at N = 128 (heights, normals and the hand-over to the updater).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <thread>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

using namespace Velmora::EngineCore;

namespace {

// A scene with an ocean of size n built for devices with programs (normals and a normal map).
Scene* OceanScene(u16 n) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    kernel->GetGFXDevice()->oInput.bProgrammableVertex = 1;
    kernel->GetGFXDevice()->oInput.bProgrammableFragment = 1;
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    scene->vOceanWind = Vector2(6.0f, 3.0f);
    Object* camera = scene->CreateObject(Object::kTypeCamera);
    camera->GetTransform().SetTranslation(Vector3(0.3f, 4.0f, 0.7f), kGlobalSpace);
    scene->SetActiveCamera(camera);
    scene->CreateOcean(n, 1.0f, 20.0f);
    return scene;
}

void CloseOceanScene(Scene* scene) {
    scene->Release();
    Kernel::GetInstance()->Shutdown();
}

void BM_OceanWaveStep(benchmark::State& state) {
    Scene* scene = OceanScene(u16(state.range(0)));
    for (auto _ : state) {
        scene->SetOceanBusy(true);
        scene->UpdateOceanPrimaryData(Vector3());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
    CloseOceanScene(scene);
}
BENCHMARK(BM_OceanWaveStep)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

// The reference: FFTW's backward 2D transform three times (heights and the two slopes).
void BM_OceanFftwThreeInverse2D(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    fftwf_complex* in = fftwf_alloc_complex(n * n);
    fftwf_complex* out = fftwf_alloc_complex(n * n);
    fftwf_plan plan = fftwf_plan_dft_2d(n, n, in, out, FFTW_BACKWARD, FFTW_MEASURE);
    for (int i = 0; i < n * n; ++i) {
        in[i][0] = float(i % 7) - 3.0f;
        in[i][1] = float(i % 5) - 2.0f;
    }
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) fftwf_execute(plan);
        benchmark::DoNotOptimize(out[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(BM_OceanFftwThreeInverse2D)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

// The main thread's part of a frame: each timed update finds the previous step done.
void BM_OceanUpdateMainThread(benchmark::State& state) {
    Scene* scene = OceanScene(128);
    for (auto _ : state) {
        state.PauseTiming();
        while (scene->IsOceanBusy()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        state.ResumeTiming();
        scene->UpdateOcean(1.0f / 60.0f);
    }
    while (scene->IsOceanBusy()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    CloseOceanScene(scene);
}
BENCHMARK(BM_OceanUpdateMainThread)->Unit(benchmark::kMicrosecond);

}  // namespace
