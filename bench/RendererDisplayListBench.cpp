// The render queues of a camera pass over 10,000 unit-cube shapes spread in front of the camera
// (about half of them in view): the whole display-list setup (visibility tests, subsets into
// the queues, sorting), against the bare frustum test of the same boxes.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

using namespace Velmora::EngineCore;

namespace {

// Sets both the number of shapes built and the items counted per iteration, so the two benchmarks
// report rates over the same amount of work.
const u32 kDisplayListShapes = 10000;

// A started kernel drawing on a small llvmpipe surface, and a scene of kDisplayListShapes shapes
// sharing one cube mesh, seen by a camera at the origin looking down -Z.
class DisplayListScene {
public:
    // Each stage stores its outcome in bReady and returns on failure, so later stages can rely on
    // the device and mesh. Callers must check Ready() before using the renderer or the boxes.
    DisplayListScene() {
        Kernel* kernel = Kernel::GetInstance();
        bReady = kernel->Init(Kernel::kModeRuntime);
        GFXDevice* device = kernel->GetGFXDevice();
        bReady =
            bReady && device && device->Init(0, 0, 64, 64, false, true, 0, false, nullptr, false, false, false, false);
        if (!bReady) return;
        GFXRenderTarget* target = device->GetMainRenderTarget();
        kernel->SetMainRenderTarget(target);
        device->SetRenderTarget(target);

        pScene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        pCamera = pScene->CreateObject(Object::kTypeCamera);
        pCamera->SetFlags(pCamera->GetFlags() | Object::kFlagVisible);
        pScene->SetActiveCamera(pCamera);
        pMesh = static_cast<GFXMesh*>(kernel->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeMesh));
        // A missing mesh short-circuits the test, so no subset is requested from a null pointer.
        bReady = pMesh && GFXMeshGenerator::GetInstance()->GenerateBox(pMesh->CreateSubset(), Vector3(1, 1, 1),
                                                                       Vector3(0, 0, 0));
        if (!bReady) return;
        pMesh->ComputeBoundingVolumes();
        // The fixed start value makes the generator repeat the same sequence for each scene, which
        // keeps the two benchmarks comparable.
        u32 seed = 12345;
        auto next = [&seed](float low, float high) {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly, so the fraction stays below
            // 1. For example, a shifted value of 8388608 is half of 1 << 24, and next(-60, 60)
            // gives -60 + 60 = 0.
            return low + (high - low) * float(seed >> 8) / float(1u << 24);
        };
        for (u32 i = 0; i < kDisplayListShapes; ++i) {
            Object* shape = pScene->CreateObject(Object::kTypeShape);
            shape->SetFlags(shape->GetFlags() | Object::kFlagVisible);
            static_cast<ObjectShapeAttributes*>(shape->GetAttributes(Object::kTypeShape))->CreateMeshInstance(pMesh);
            shape->GetTransform().SetTranslation(Vector3(next(-60, 60), next(-30, 30), next(-150, -2)), kGlobalSpace);
            shape->Update(true);
            // Taken after the move and the update, as a copy, so the reference loop reads a plain
            // array and no scene objects.
            aBoxes.push_back(shape->GetBoundingBox());
        }
        pRenderer = kernel->GetRenderer();
        // The benchmarks never set the camera up again: the display-list setup and GetFrustum()
        // both use the renderer as these calls leave it.
        bReady = pRenderer && pRenderer->Draw(pScene, true) && pRenderer->SetupCamera(pCamera, nullptr, nullptr);
    }
    // Also runs after a failed setup, hence the null checks. The scene, whose shapes use the mesh,
    // goes first, and the kernel shuts down last.
    ~DisplayListScene() {
        if (pScene) pScene->Release();
        if (pMesh) pMesh->Release();
        Kernel::GetInstance()->Shutdown();
    }
    bool Ready() const { return bReady; }

    bool bReady = false;
    Scene* pScene = nullptr;
    Object* pCamera = nullptr;
    GFXMesh* pMesh = nullptr;
    Renderer* pRenderer = nullptr;
    std::vector<Box> aBoxes;
};

void BM_RendererSetupDisplayLists(benchmark::State& state) {
    DisplayListScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("no headless device");
        return;
    }
    // The scene is built before this loop, so its cost is not timed.
    for (auto _ : state) {
        scene.pRenderer->SetupDisplayLists(scene.pCamera, true);
        benchmark::DoNotOptimize(scene.pRenderer->GetOpaqueQueue().GetCount());
    }
    state.counters["visible"] = scene.pRenderer->GetVisibleShapes().GetCount();
    // Counts shapes submitted, not shapes found visible: 100 iterations make 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * kDisplayListShapes);
}
BENCHMARK(BM_RendererSetupDisplayLists)->Unit(benchmark::kMicrosecond);

// The reference: the frustum's box test alone over the same boxes.
void BM_RendererFrustumIntersectFastReference(benchmark::State& state) {
    DisplayListScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("no headless device");
        return;
    }
    // Fetched once outside the loop, leaving only the box tests to be timed.
    const Frustum frustum = scene.pRenderer->GetFrustum();
    u32 visible = 0;
    for (auto _ : state) {
        // Restarting at zero makes the reported counter the result of one pass, not a sum over the
        // iterations.
        visible = 0;
        for (const Box& box : scene.aBoxes) visible += frustum.IntersectFast(box) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * kDisplayListShapes);
}
BENCHMARK(BM_RendererFrustumIntersectFastReference)->Unit(benchmark::kMicrosecond);

}  // namespace
