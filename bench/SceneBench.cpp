// Scene benchmarks: one frame over 8192 objects spread on a grid around an active camera (a
// quarter with distance activation, a quarter with frustum activation, an eighth with zone
// activation, an eighth with distance clipping and the rest without rules), and the spatial
// queries.
#include <benchmark/benchmark.h>

#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"

using namespace Velmora::EngineCore;

// Times one scene frame over a fixed grid of objects with mixed activation rules, then sphere and
// segment searches over a second, smaller grid. Each benchmark starts the kernel, fills a
// temporary scene and updates all objects before its timed loop, and releases the scene before the
// kernel shuts down. The frame benchmark does this inline because it also needs zones and an
// active camera; the searches share QueryScene, and the two sphere variants differ only in the
// type passed to RunSphereQuery.
static void BM_SceneFrame(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    const u32 objectCount = 8192;
    // Indexed by i % 8, so each entry stands for 1,024 objects. As a row has 128 objects, a
    // multiple of 8, the rule depends on the column alone and forms stripes along z.
    const u32 ruleFlags[8] = {Object::kFlagDistanceActivation,
                              Object::kFlagDistanceActivation,
                              Object::kFlagFrustumActivation,
                              Object::kFlagFrustumActivation,
                              Object::kFlagZoneActivation,
                              Object::kFlagDistanceClipping,
                              0,
                              0};
    for (u32 i = 0; i < objectCount; ++i) {
        Object* object = scene->CreateObject(Object::kTypeDummy);
        object->SetFlags(object->GetFlags() | ruleFlags[i % 8]);
        // The farthest corner, (-256, -128), is about 286 units from the camera, so the grid has
        // objects nearer than 150, between the two distances and beyond 200.
        object->SetActivationDistances(150.0f, 200.0f);
        // 64 rows of 128 objects, 4 apart: x runs from -256 to 252 and z from -128 to 124. Object
        // 130 is column 2 of row 1, at (-248, -124).
        const float x = static_cast<float>(i % 128) * 4.0f - 256.0f;
        const float z = static_cast<float>(i / 128) * 4.0f - 128.0f;
        object->GetTransform().SetTranslation(Vector3(x, 0.0f, z), kGlobalSpace);
    }
    // The two zones split the grid at x = 0 and only the western one stays enabled. The
    // zone-activated columns lie at x = -240, -208 and so on, never on the border, so each half
    // holds 512 of them.
    scene->CreateActivationZone("west", Vector3(-256.0f, -10.0f, -128.0f), Vector3(0.0f, 10.0f, 128.0f));
    scene->CreateActivationZone("closed", Vector3(0.0f, -10.0f, -128.0f), Vector3(256.0f, 10.0f, 128.0f));
    scene->SetActivationZoneEnabled("closed", false);
    Object* camera = scene->CreateObject(Object::kTypeCamera);
    camera->GetTransform().SetTranslation(Vector3(0.0f, 2.0f, 0.0f), kGlobalSpace);
    scene->SetActiveCamera(camera);
    // The transforms are updated first, so that the camera's matrices start from the position set
    // above.
    scene->UpdateAllObjects();
    static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera))->ComputeMatrices(1.0f, 0);

    u32 frame = 0;
    for (auto _ : state) {
        // The frame number rises with each iteration, so no frame repeats the number of the one
        // before.
        scene->RunOneFrame(1.0f / 60.0f, frame++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene->GetObjectCount()));
    // The rate times the iterations, inverted, gives seconds per object: 8,000 objects in a frame
    // of 8 ms would read as 1 microsecond.
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(scene->GetObjectCount()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene->Release();
    kernel->Shutdown();
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

// Spatial queries over 4096 objects of mixed types on a 16 x 16 x 16 grid, spaced 4 apart: the
// sphere query over every object and over the shapes' set, and the segment query across the grid.
namespace {
struct QueryScene {
    QueryScene() {
        kernel = Kernel::GetInstance();
        kernel->Init(Kernel::kModeRuntime);
        scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        // Shapes appear twice, which makes 2,048 shapes, 1,024 dummies and 1,024 lights.
        const u32 types[4] = {Object::kTypeDummy, Object::kTypeShape, Object::kTypeLight, Object::kTypeShape};
        for (u32 i = 0; i < 4096; ++i) {
            Object* object = scene->CreateObject(types[i % 4]);
            // x changes fastest, then y, then z, each from 0 to 15 before scaling: i = 273 gives
            // (1, 1, 1), placed at (4, 4, 4).
            const Vector3 position(float(i % 16), float(i / 16 % 16), float(i / 256));
            object->GetTransform().SetTranslation(position * 4.0f, kGlobalSpace);
        }
        scene->UpdateAllObjects();
    }
    ~QueryScene() {
        scene->Release();
        kernel->Shutdown();
    }
    Kernel* kernel;
    Scene* scene;
};

void RunSphereQuery(benchmark::State& state, u32 type) {
    QueryScene query;
    Array<Object*, 0> found;
    // Well inside the grid, which spans 0 to 60 on each axis: 56 object positions lie within the
    // radius, at offsets of 2 and 6 from the centre.
    const Sphere sphere(Vector3(30.0f, 30.0f, 30.0f), 9.0f);
    for (auto _ : state) {
        found.RemoveAll(false);
        benchmark::DoNotOptimize(query.scene->SearchCollidingObjects(type, sphere, found));
    }
    state.counters["found"] = static_cast<double>(found.GetCount());
    // Counts the objects in the scene, not those found, so the rate stays comparable between the
    // types searched.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(query.scene->GetObjectCount()));
}
}  // namespace

static void BM_SceneSearchCollidingSphere(benchmark::State& state) { RunSphereQuery(state, Object::kTypeAll); }
BENCHMARK(BM_SceneSearchCollidingSphere)->Unit(benchmark::kMicrosecond);

static void BM_SceneSearchCollidingSphereShapes(benchmark::State& state) { RunSphereQuery(state, Object::kTypeShape); }
BENCHMARK(BM_SceneSearchCollidingSphereShapes)->Unit(benchmark::kMicrosecond);

static void BM_SceneSearchCollidingSegment(benchmark::State& state) {
    QueryScene query;
    Array<Object*, 0> found;
    // Starts outside the grid at x = -2 and runs askew to all three axes, so it does not follow a
    // single row of objects.
    const Ray3 segment(Vector3(-2.0f, 1.0f, 3.0f), Vector3(62.0f, 58.0f, 61.0f));
    for (auto _ : state) {
        found.RemoveAll(false);
        benchmark::DoNotOptimize(query.scene->SearchCollidingObjects(Object::kTypeAll, segment, found));
    }
    state.counters["found"] = static_cast<double>(found.GetCount());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(query.scene->GetObjectCount()));
}
BENCHMARK(BM_SceneSearchCollidingSegment)->Unit(benchmark::kMicrosecond);
