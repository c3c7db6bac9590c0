// Occlusion culling in whole frames on Mesa's llvmpipe (320 x 240, the occlusion queries offered
// as on the vendors the device trusts with them): 1,000 unit cubes in view, about half of them
// behind a wall that is a dynamic occluder, with culling on (first argument 1) against the same
// scene with culling off (0), the renderer merging the small cubes into batches (second argument
// 1) or drawing each on its own (0); with a third argument of 1 the wall stands behind every cube,
// in view but hiding none, so that every query is paid for and none saves a draw. Each iteration
// draws one frame and waits until it is finished.
// Counters per frame: "blocking_reads" counts reads of a query's sample count made while the
// driver had not reported it available (each would stall on the GPU; must be 0), "queries" the
// query results read, "culled" the shapes left out of the display lists and "hidden" the objects
// whose last reading found them hidden.
#include <benchmark/benchmark.h>

#include <map>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Caps.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "bench/BenchCubePositions.h"

using namespace Velmora::EngineCore;

namespace {

const u32 kOcclusionCandidates = 1000;
const u16 kOcclusionWidth = 320;
const u16 kOcclusionHeight = 240;

// The driver's query reads, watched: the last availability each query reported, and the reads of
// a sample count that came before the query was reported available.
struct QueryReadWatch {
    static void (*pRead)(GLuint, GLenum, GLuint*);
    static std::map<GLuint, bool> oAvailable;
    static u64 iBlockingReads;
    static u64 iQueries;

    static void Read(GLuint query, GLenum name, GLuint* out) {
        pRead(query, name, out);
        if (name == GL_QUERY_RESULT_AVAILABLE_ARB) {
            oAvailable[query] = *out != 0;
        } else if (name == GL_QUERY_RESULT_ARB) {
            ++iQueries;
            if (!oAvailable[query]) ++iBlockingReads;
            oAvailable[query] = false;
        }
    }
};
void (*QueryReadWatch::pRead)(GLuint, GLenum, GLuint*) = nullptr;
std::map<GLuint, bool> QueryReadWatch::oAvailable;
u64 QueryReadWatch::iBlockingReads = 0;
u64 QueryReadWatch::iQueries = 0;

// A started kernel drawing off screen, and a scene of cubes spread through the view from 20 to 150
// units away, behind a wall 10 units ahead that covers the middle half of the view.
class OcclusionScene {
public:
    explicit OcclusionScene(bool wallBehind) {
        Kernel* kernel = Kernel::GetInstance();
        bReady = kernel->Init(Kernel::kModeRuntime);
        GFXDevice* device = kernel->GetGFXDevice();
        GFXDeviceGL_SetVendorGateOverride(GFXDeviceCaps::kVendorNVIDIA);
        bReady = bReady && device &&
                 device->Init(0, 0, kOcclusionWidth, kOcclusionHeight, false, true, 0, false, nullptr, false, false,
                              false, false);
        GFXDeviceGL_SetVendorGateOverride(0);
        if (!bReady || !device->oCaps.bOcclusionQueries) {
            bReady = false;
            return;
        }
        GFXRenderTarget* target = device->GetMainRenderTarget();
        kernel->SetMainRenderTarget(target);
        device->SetRenderTarget(target);

        pScene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        pCamera = pScene->CreateObject(Object::kTypeCamera);
        pCamera->SetFlags(pCamera->GetFlags() | Object::kFlagVisible);
        pScene->SetActiveCamera(pCamera);
        pCube = Box(Vector3(1.0f, 1.0f, 1.0f));
        // Behind the cubes the wall stays as tall as the view, so that it is in view wherever it is.
        pWall = wallBehind ? Box(Vector3(200.0f, 160.0f, 0.5f)) : Box(Vector3(6.0f, 12.0f, 0.5f));
        bReady = pCube && pWall;
        if (!bReady) return;

        Object* wall = AddShape(pWall, Vector3(0.0f, 0.0f, wallBehind ? -170.0f : -10.0f));
        GFXMeshInstance* instance = Instance(wall);
        instance->SetMeshOptions(instance->GetMeshOptions() | GFXMeshInstance::kMeshOptionDynamicOccluder);
        for (const Vector3& at : Velmora::Bench::CubePositions(kOcclusionCandidates)) AddShape(pCube, at);
        pRenderer = kernel->GetRenderer();
        bReady = pRenderer != nullptr;
    }
    ~OcclusionScene() {
        if (QueryReadWatch::pRead) glDriver.glGetQueryObjectuivARB = QueryReadWatch::pRead;
        QueryReadWatch::pRead = nullptr;
        if (pScene) pScene->Release();
        if (pCube) pCube->Release();
        if (pWall) pWall->Release();
        Kernel::GetInstance()->Shutdown();
    }
    bool Ready() const { return bReady; }

    void Watch() {
        QueryReadWatch::pRead = glDriver.glGetQueryObjectuivARB;
        glDriver.glGetQueryObjectuivARB = QueryReadWatch::Read;
        QueryReadWatch::oAvailable.clear();
        QueryReadWatch::iBlockingReads = QueryReadWatch::iQueries = 0;
    }
    void DrawFrame() {
        pRenderer->Draw(pScene, true);
        Kernel::GetInstance()->GetGFXDevice()->Flush(true);
    }

    bool bReady = false;
    Scene* pScene = nullptr;
    Object* pCamera = nullptr;
    GFXMesh* pCube = nullptr;
    GFXMesh* pWall = nullptr;
    Renderer* pRenderer = nullptr;

private:
    static GFXMesh* Box(const Vector3& size) {
        Resource* resource = Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeMesh);
        GFXMesh* mesh = static_cast<GFXMesh*>(resource);
        if (!mesh) return nullptr;
        GFXMeshGenerator::GetInstance()->GenerateBox(mesh->CreateSubset(), size, Vector3(0.0f, 0.0f, 0.0f));
        mesh->ComputeBoundingVolumes();
        return mesh;
    }
    static GFXMeshInstance* Instance(Object* object) {
        return static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape))->GetMeshInstance();
    }
    Object* AddShape(GFXMesh* mesh, const Vector3& at) {
        Object* shape = pScene->CreateObject(Object::kTypeShape);
        shape->SetFlags(shape->GetFlags() | Object::kFlagVisible);
        static_cast<ObjectShapeAttributes*>(shape->GetAttributes(Object::kTypeShape))->CreateMeshInstance(mesh);
        shape->GetTransform().SetTranslation(at, kGlobalSpace);
        shape->Update(true);
        return shape;
    }
};

void BM_RendererOcclusionFrame(benchmark::State& state) {
    OcclusionScene scene(state.range(2) != 0);
    if (!scene.Ready()) {
        state.SkipWithError("no headless device with occlusion queries");
        return;
    }
    scene.pRenderer->GetOcclusionManager()->Enable(state.range(0) != 0);
    scene.pRenderer->SetUseBatching(state.range(1) != 0);
    // The counts settle after two readings.
    for (int i = 0; i < 3; ++i) scene.DrawFrame();
    scene.Watch();
    u64 visible = 0;
    for (auto _ : state) {
        scene.DrawFrame();
        visible += scene.pRenderer->GetVisibleShapes().GetCount();
    }
    const double frames = double(state.iterations());
    state.counters["blocking_reads"] = double(QueryReadWatch::iBlockingReads) / frames;
    state.counters["queries"] = double(QueryReadWatch::iQueries) / frames;
    state.counters["culled"] = double(kOcclusionCandidates + 1) - double(visible) / frames;
    const auto* camera = static_cast<ObjectCameraAttributes*>(scene.pCamera->GetAttributes(Object::kTypeCamera));
    state.counters["hidden"] = camera->GetOcclusionData().oHiddenObjects.GetCount();
}
BENCHMARK(BM_RendererOcclusionFrame)
    ->Args({1, 1, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 0, 1})
    ->Args({0, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
