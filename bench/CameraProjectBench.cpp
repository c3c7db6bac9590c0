// camera.projectPoint on a camera that does not change, 10^6 calls each: from a Lua loop through the
// package's binding and through its native slot from a C++ loop, against a bare Lua C function that
// finds the camera by the same handle path and multiplies the point by its view-projection matrix
// with no up-to-date step. The null device gives the camera a 640 x 480 view, so the binding's
// up-to-date step runs in full and finds nothing to recompute.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPICamera.h"
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPI_Camera.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kCalls = 1000000;

int BareProjectPoint(lua_State* state) {
    const AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const Handle* entry =
        stack ? stack->GetTemporaryHandle(static_cast<u32>(reinterpret_cast<uintptr_t>(lua_touserdata(state, 1))))
              : nullptr;
    const auto* object = entry && (entry->iKind & AIStack::kHandleKindMask) == AIStack::kHandleObject
                             ? static_cast<Object*>(entry->pObject)
                             : nullptr;
    Vector3 p(0.0f, 0.0f, 0.0f);
    if (object && (object->GetType() & Object::kTypeCamera)) {
        const auto* camera = static_cast<const ObjectCameraAttributes*>(object->GetAttributes(Object::kTypeCamera));
        p = camera->GetViewProjection().TransformVector44(Vector3(static_cast<float>(lua_tonumber(state, 2)),
                                                                  static_cast<float>(lua_tonumber(state, 3)),
                                                                  static_cast<float>(lua_tonumber(state, 4))));
    }
    lua_pushnumber(state, p.x);
    lua_pushnumber(state, p.y);
    lua_pushnumber(state, p.z);
    return 3;
}

// A running game holding one handle on a camera 10 units behind the origin, its matrices computed
// for the null device's 640 x 480 surface.
class CameraSetup : public Velmora::Bench::ObjectHandleSetup {
public:
    CameraSetup() {
        GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        if (!Native().Stack() || !device ||
            !device->Init(0, 0, 640, 480, false, true, 0, false, nullptr, false, false, false, true))
            return;
        bDevice = true;
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 1);
        if (!pObject) return;
        pObject->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 10.0f), kGlobalSpace);
        // Computed for a square view first: the package's own step must find the device's view.
        auto* camera = static_cast<ObjectCameraAttributes*>(pObject->GetAttributes(Object::kTypeCamera));
        camera->ComputeMatrices(1.0f, 0);
        AIScriptAPICamera::ProjectPoint(pObject, 0.0f, 0.0f, 0.0f);
        if (camera->GetAspectRatio() == 0.75f) Hold(pObject);
    }
    ~CameraSetup() {
        if (pObject) pObject->Release();
        if (bDevice) Kernel::GetInstance()->GetGFXDevice()->Shutdown();
    }

private:
    bool bDevice = false;
    Object* pObject = nullptr;
};

void RunLoop(benchmark::State& bench, lua_CFunction function) {
    CameraSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game, device or camera, or the camera misses the view");
    lua_State* state = Velmora::Bench::NewHandleCallState(function, setup.GetHandle());
    Velmora::Bench::RunMillionCallLoop(
        bench, state, "local f, h = f, h for i = 1, 1000000 do local x, y, z = f ( h, 1, 2, i * 0.00001 ) end");
}

void BM_CameraProjectPoint(benchmark::State& bench) { RunLoop(bench, AIScriptAPI_camera_projectPoint); }
void BM_CameraProjectPointBare(benchmark::State& bench) { RunLoop(bench, BareProjectPoint); }

void BM_CameraProjectPointNative(benchmark::State& bench) {
    CameraSetup setup;
    const KVEX::AINativeFunction project = setup.IsReady() ? setup.Native().Find("camera", "projectPoint") : nullptr;
    if (!project) return bench.SkipWithError("camera.projectPoint has no slot");
    KVEX::AIVariable args[4] = {setup.GetHandleArgument(), {}, {}, {}};
    args[1].SetNumberValue(1.0f);
    args[2].SetNumberValue(2.0f);
    KVEX::AIVariable results[3] = {};
    for (auto _ : bench) {
        for (int i = 1; i <= kCalls; ++i) {
            args[3].SetNumberValue(static_cast<float>(i) * 0.00001f);
            benchmark::DoNotOptimize(project(4, args, results));
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}

}  // namespace

BENCHMARK(BM_CameraProjectPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraProjectPointNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraProjectPointBare)->Unit(benchmark::kMillisecond);
