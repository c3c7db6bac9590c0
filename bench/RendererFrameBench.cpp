// The renderer's frame of the demo game's "Stage" scene (a lit, textured block on a floor inside a
// sky box) at 640 x 480 on Mesa's llvmpipe through the headless EGL target, against a frame that
// only begins, clears and ends, and with dynamic shadows: the block casts onto the floor from the
// light turned to fall slantwise, in three cascades, hard and soft; and the reference frame, those
// shadows with a mirror and an emitter of 5,000 particles; and the "Hills" terrain scene, with and
// without its terrain. Each iteration waits until the frame is finished; the "of_budget" counter is
// the share of a 60 Hz frame (16.7 ms) it takes.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/StageShadowMaterials.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u16 kFrameWidth = 640;
constexpr u16 kFrameHeight = 480;
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// The kernel with its device drawing off screen, and a scene (the Stage by default) loaded from the
// demo game's folder with its camera active; null scene when something does not start.
Scene* StartStage(GFXDevice*& device, const char* name = "Stage") {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    kernel->SetWorkPath(String(VELMORA_BENCH_DEMO_GAME_DIR "/"));
    device = kernel->GetGFXDevice();
    if (!device->Init(0, 0, kFrameWidth, kFrameHeight, false, true, 0, false, nullptr, false, false, false, false))
        return nullptr;
    device->SetRenderTarget(device->GetMainRenderTarget());
    Scene* scene = kernel->GetSceneFactory()->GetScene(String(name), String());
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

// One frame drawn and finished, then the measured frames.
void MeasureFrames(benchmark::State& state, Renderer* renderer, Scene* scene, GFXDevice* device) {
    renderer->Draw(scene, true);
    device->Flush(true);
    for (auto _ : state) {
        renderer->Draw(scene, true);
        device->Flush(true);
    }
    ReportBudget(state);
}

// The block casts and the floor receives the light's shadows, the light turned to fall slantwise.
void CastStageShadows(Scene* scene) {
    for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
        Object* object = scene->GetObjectAt(i);
        if (!(object->GetType() & Object::kTypeLight)) continue;
        auto* light = static_cast<ObjectLightAttributes*>(object->GetAttributes(Object::kTypeLight));
        light->SetFlags(light->GetFlags() | ObjectLightAttributes::kFlagCastsShadows);
        object->GetTransform().SetRotation(Quaternion().SetAngles(2.3561945f, 0.0f, 0.0f), kGlobalSpace);
        object->Update(true);
    }
    Velmora::Test::MarkStageShadowMaterials(*scene);
    scene->oShadowAmbientColor = GFXColor(0x404040FFu);
}

// An emitter of 5,000 particles above the block, updated with the frame; null when it cannot be
// made.
constexpr u16 kReferenceParticles = 5000;

GFXParticleSystemInstance* AddStageParticles(Scene* scene, GFXParticleSystem*& system) {
    system = nullptr;
    if (!GFXParticleSystem::Create(&system)) return nullptr;
    system->SetParticleMaxCount(kReferenceParticles);
    system->SetParticleInitialyAlive(1.0f);
    system->SetParticleGenerationRate(1.0f);
    system->SetParticleLifeTime(1.0f);
    system->SetParticleInitialSpeed(0.2f);
    system->SetEmitterType(GFXParticleSystem::kEmitterTypeSphere);
    system->SetSystemUseSynchronousUpdate(true);
    Object* emitterObject = scene->CreateObject(Object::kTypeSfx);
    if (!emitterObject) return nullptr;
    for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
        const auto* shape =
            static_cast<const ObjectShapeAttributes*>(scene->GetObjectAt(i)->GetAttributes(Object::kTypeShape));
        if (shape && shape->GetWorldBox().max.y > 1.0f) {
            const Box& box = shape->GetWorldBox();
            emitterObject->GetTransform().SetTranslation(
                Vector3((box.min.x + box.max.x) * 0.5f, box.max.y + 1.0f, (box.min.z + box.max.z) * 0.5f),
                kGlobalSpace);
            emitterObject->Update(true);
            break;
        }
    }
    auto* sfx = static_cast<ObjectSfxAttributes*>(emitterObject->GetAttributes(Object::kTypeSfx));
    return sfx ? sfx->CreateParticleEmitter(system) : nullptr;
}

// A mirror lying on the floor, facing up, whose reflection map (512 x 512, the ocean's size) the
// frame draws before its main view; false when it cannot be made.
bool AddStageMirror(Scene* scene) {
    float floorTop = 0.0f;
    for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
        const auto* shape =
            static_cast<const ObjectShapeAttributes*>(scene->GetObjectAt(i)->GetAttributes(Object::kTypeShape));
        if (shape && shape->GetWorldBox().max.y <= 1.0f) floorTop = shape->GetWorldBox().max.y;
    }
    Object* mirror = scene->CreateObject(Object::kTypeReflector);
    GFXRenderMap* map = nullptr;
    if (!mirror || !GFXRenderMap::Create(&map)) return false;
    mirror->SetFlags(mirror->GetFlags() | Object::kFlagVisible);
    mirror->GetTransform().SetTranslation(Vector3(0.0f, floorTop + 0.01f, 0.0f), kGlobalSpace);
    // Its plane's normal, the negated Z axis, turned to point up.
    mirror->GetTransform().SetRotation(Quaternion().SetAngles(-1.5707963f, 0.0f, 0.0f), kGlobalSpace);
    mirror->GetTransform().SetScale(Vector3(50.0f, 50.0f, 1.0f));
    mirror->Update(true);
    map->SetDesiredWidth(512);
    map->SetDesiredHeight(512);
    const bool sized = map->AdjustSizeToDesiredSize();
    auto* reflector = static_cast<ObjectReflectorAttributes*>(mirror->GetAttributes(Object::kTypeReflector));
    if (reflector) reflector->SetReflectionRenderMap(map);
    map->Release();
    return sized && reflector && reflector->GetPlane().GetNormal().y > 0.99f;
}

void RunShadowFrames(benchmark::State& state, bool soft) {
    GFXDevice* device = nullptr;
    Scene* scene = StartStage(device);
    Renderer* renderer = Kernel::GetInstance()->GetRenderer();
    if (!scene || !renderer || !scene->GetActiveCamera()) {
        state.SkipWithError("the Stage scene does not load");
    } else {
        CastStageShadows(scene);
        RendererShadowManager* shadows = renderer->GetShadowManager();
        shadows->SetShadowCascadeCount(3);
        shadows->EnableSoftShadows(soft);
        // The first frames compile the programs, make the buffers and switch the method.
        for (int i = 0; i < 2; ++i) renderer->Draw(scene, true);
        device->Flush(true);
        for (auto _ : state) {
            renderer->Draw(scene, true);
            device->Flush(true);
        }
        ReportBudget(state);
    }
    StopStage(scene, device);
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
        MeasureFrames(state, renderer, scene, device);
    }
    StopStage(scene, device);
}
BENCHMARK(BM_RendererDemoStageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Hills (a terrain of 4 x 4 chunks from a height map, with baked maps) after a second of
// frames, every node's textures loaded by then; and the same frame with the terrain taken away.
static void RunHillsFrames(benchmark::State& state, bool withTerrain) {
    GFXDevice* device = nullptr;
    Scene* scene = StartStage(device, "Hills");
    Renderer* renderer = Kernel::GetInstance()->GetRenderer();
    if (!scene || !renderer || !scene->GetActiveCamera() || !scene->GetTerrain()) {
        state.SkipWithError("the Hills scene does not load");
    } else {
        for (u32 frame = 0; frame < 60; ++frame) {
            scene->RunOneFrame(float(kFrameBudgetSeconds), frame);
            renderer->Draw(scene, true);
        }
        if (!withTerrain) scene->DestroyTerrain();
        MeasureFrames(state, renderer, scene, device);
    }
    StopStage(scene, device);
}

static void BM_RendererDemoHillsFrame(benchmark::State& state) { RunHillsFrames(state, true); }
BENCHMARK(BM_RendererDemoHillsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_RendererDemoHillsFrameWithoutTerrain(benchmark::State& state) { RunHillsFrames(state, false); }
BENCHMARK(BM_RendererDemoHillsFrameWithoutTerrain)->Unit(benchmark::kMillisecond)->UseRealTime();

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

static void BM_RendererShadowFrameHard(benchmark::State& state) { RunShadowFrames(state, false); }
BENCHMARK(BM_RendererShadowFrameHard)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_RendererShadowFrameSoft(benchmark::State& state) { RunShadowFrames(state, true); }
BENCHMARK(BM_RendererShadowFrameSoft)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference frame: the Stage scene with its block's hard shadows in three cascades, a mirror on
// the floor and an emitter of 5,000 particles, the scene's objects run before each frame is drawn;
// "particles" is the mean number alive, "reflectors" the reflectors drawn per frame.
static void BM_RendererReferenceFrame(benchmark::State& state) {
    GFXDevice* device = nullptr;
    Scene* scene = StartStage(device);
    Renderer* renderer = Kernel::GetInstance()->GetRenderer();
    GFXParticleSystem* system = nullptr;
    GFXParticleSystemInstance* emitter = scene ? AddStageParticles(scene, system) : nullptr;
    if (!scene || !renderer || !scene->GetActiveCamera() || !emitter || !AddStageMirror(scene)) {
        state.SkipWithError("the reference scene does not load");
    } else {
        CastStageShadows(scene);
        renderer->GetShadowManager()->SetShadowCascadeCount(3);
        u32 frame = 0;
        double alive = 0.0, views = 0.0;
        // The first frames compile the programs, make the buffers and fill the emitter.
        for (; frame < 30; ++frame) {
            scene->RunOneFrame(float(kFrameBudgetSeconds), frame);
            renderer->Draw(scene, true);
        }
        device->Flush(true);
        for (auto _ : state) {
            scene->RunOneFrame(float(kFrameBudgetSeconds), frame++);
            renderer->Draw(scene, true);
            device->Flush(true);
            alive += emitter->GetParticleCount();
            views += renderer->GetReflectionManager()->GetReflectors().GetCount();
        }
        state.counters["particles"] = alive / double(state.iterations());
        state.counters["reflectors"] = views / double(state.iterations());
        ReportBudget(state);
    }
    if (system) system->Release();
    StopStage(scene, device);
}
BENCHMARK(BM_RendererReferenceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
