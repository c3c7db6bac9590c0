// sensor.getBoxCenterAt in global space on a moved, turned and scaled object, 10^6 calls each:
// from a Lua loop through the package's binding and through its native slot from a C++ loop,
// against a bare Lua C function that finds the sensor by the same handle path and carries the
// box's centre to global space by the object's transform.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPISensor.h"
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPI_Sensor.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::ObjectHandleSetup;

namespace {

constexpr int kCalls = 1000000;

int BareGetBoxCenter(lua_State* state) {
    const Object* object = Velmora::Bench::BareObjectArgument(state);
    const auto* sensors =
        object ? static_cast<const ObjectSensorAttributes*>(object->GetAttributes(Object::kTypeSensor)) : nullptr;
    const u32 index = static_cast<u32>(lua_tonumber(state, 2));
    if (!sensors || index >= sensors->GetSensorCount()) {
        for (int i = 0; i < 3; ++i) lua_pushnil(state);
        return 3;
    }
    const ObjectSensorAttributes::Sensor& sensor = sensors->GetSensorAt(index);
    Vector3 centre = (sensor.vFirst + sensor.vBoxMax) * 0.5f;
    object->GetTransform().LocalToGlobal(centre, true, true, true, true);
    lua_pushnumber(state, centre.x);
    lua_pushnumber(state, centre.y);
    lua_pushnumber(state, centre.z);
    return 3;
}

// A running game holding one handle on an object with a box sensor, the object moved, turned and
// scaled and its transform up to date.
class SensorSetup : public ObjectHandleSetup {
public:
    SensorSetup() {
        Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 1);
        Hold(object);
        if (!object || !AIScriptAPISensor::Add(object, kObjectSensorShapeTypeBox)) return;
        AIScriptAPISensor::SetBoxSizeAt(object, 0, 2.0f, 4.0f, 6.0f);
        AIScriptAPISensor::SetBoxCenterAt(object, 0, 1.0f, -2.0f, 0.5f, kLocalSpace);
        Transform& transform = object->GetTransform();
        transform.SetTranslation(Vector3(3.0f, 1.0f, -7.0f), kGlobalSpace);
        transform.SetRotation(Quaternion(0.2f, 0.4f, -0.1f, 0.89f), kGlobalSpace);
        transform.SetScale(Vector3(2.0f, 0.5f, 1.5f));
        object->Update(true);
        MakeHandle();
    }
};

void RunLoop(benchmark::State& bench, lua_CFunction function) {
    SensorSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no sensor object");
    lua_State* state = Velmora::Bench::NewHandleCallState(function, setup.GetHandle());
    Velmora::Bench::RunMillionCallLoop(bench, state,
                                       "local f, h = f, h for i = 1, 1000000 do local x, y, z = f ( h, 0, 0 ) end");
}

void BM_SensorGetBoxCenterAtGlobal(benchmark::State& bench) { RunLoop(bench, AIScriptAPI_sensor_getBoxCenterAt); }
void BM_SensorGetBoxCenterAtGlobalBare(benchmark::State& bench) { RunLoop(bench, BareGetBoxCenter); }

void BM_SensorGetBoxCenterAtGlobalNative(benchmark::State& bench) {
    SensorSetup setup;
    const KVEX::AINativeFunction get = setup.IsReady() ? setup.Native().Find("sensor", "getBoxCenterAt") : nullptr;
    if (!get) return bench.SkipWithError("sensor.getBoxCenterAt has no slot");
    KVEX::AIVariable args[3] = {setup.GetHandleArgument(), {}, {}};
    args[1].SetNumberValue(0.0f);
    args[2].SetNumberValue(0.0f);
    KVEX::AIVariable results[3] = {};
    for (auto _ : bench) {
        for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(get(3, args, results));
    }
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}

}  // namespace

BENCHMARK(BM_SensorGetBoxCenterAtGlobal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SensorGetBoxCenterAtGlobalNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SensorGetBoxCenterAtGlobalBare)->Unit(benchmark::kMillisecond);
