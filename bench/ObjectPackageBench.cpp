// The object package's transform rows and its parent getter: object.getTranslation and
// object.setTranslation from a Lua loop of 10^6 calls against bare Lua C functions taking the same
// path (the handle's entry, the object, one Transform call), the same rows through their native
// slots against the same operations called directly (with the engine's heap allocations counted
// per call), and object.getParent called 10^3 to 10^6 times inside one handler, where every call
// appends an entry to the script runtime's handle table until the handler ends.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <atomic>
#include <cstdint>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::NativeSetup;

namespace {

std::atomic<u64> gEngineAllocations{0};
bool CountEngineAllocation(u32) {
    gEngineAllocations.fetch_add(1, std::memory_order_relaxed);
    return false;
}

// The object a handle argument names, by the shortest path.

int BareGetTranslation(lua_State* state) {
    const Object* object = Velmora::Bench::BareObjectArgument(state);
    const Vector3 v = object ? object->GetTransform().GetTranslation() : Vector3();
    lua_pushnumber(state, v.x);
    lua_pushnumber(state, v.y);
    lua_pushnumber(state, v.z);
    return 3;
}

int BareSetTranslation(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectArgument(state);
    const Vector3 v(static_cast<float>(lua_tonumber(state, 2)), static_cast<float>(lua_tonumber(state, 3)),
                    static_cast<float>(lua_tonumber(state, 4)));
    if (object) {
        object->GetTransform().SetTranslation(v, kParentSpace);
        object->InvalidateBoundingVolumesInternal(true, true);
    }
    return 0;
}

// A running game holding a dummy object under a parent, and one handle on the child.
class ObjectSetup {
public:
    ObjectSetup() {
        if (!oNative.Stack()) return;
        ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
        pParent = factory->CreateObject(0u, 1);
        pObject = factory->CreateObject(0u, 2);
        if (!pParent || !pObject) return;
        AIScriptAPIObject::SetParent(pObject, pParent, false);
        iHandle = oNative.Stack()->CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
    }
    ~ObjectSetup() {
        if (pObject) pObject->Release();
        if (pParent) pParent->Release();
    }
    const NativeSetup& Native() const { return oNative; }
    Object* GetObject() const { return pObject; }
    bool IsReady() const { return iHandle != 0 && iHandle != AIStack::kInvalidHandle && pObject->GetParent(); }

    // A Lua state with f the given function and h the handle on the child.
    lua_State* NewLuaState(lua_CFunction function) const {
        return Velmora::Bench::NewHandleCallState(function, iHandle);
    }

private:
    NativeSetup oNative;
    Object* pParent = nullptr;
    Object* pObject = nullptr;
    u32 iHandle = 0;
};

void RunLoop(benchmark::State& bench, lua_CFunction function, const char* call) {
    ObjectSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no object");
    const std::string loop = std::string("local f, h = f, h for i = 1, 1000000 do ") + call + " end";
    Velmora::Bench::RunMillionCallLoop(bench, setup.NewLuaState(function), loop.c_str());
}

void BM_ObjectGetTranslation(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_object_getTranslation, "local x, y, z = f ( h, 1 )");
}
void BM_ObjectGetTranslationBare(benchmark::State& bench) {
    RunLoop(bench, BareGetTranslation, "local x, y, z = f ( h, 1 )");
}
void BM_ObjectSetTranslation(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_object_setTranslation, "f ( h, i, 2, 3, 1 )");
}
void BM_ObjectSetTranslationBare(benchmark::State& bench) {
    RunLoop(bench, BareSetTranslation, "f ( h, i, 2, 3, 1 )");
}

KVEX::AIVariable Number(float number) {
    KVEX::AIVariable value = {};
    value.SetNumberValue(number);
    return value;
}

// Allocations per call over the timed loop, from the engine's allocation hook.
class AllocationCount {
public:
    AllocationCount() {
        gEngineAllocations.store(0);
        Memory::SetFailureHook(&CountEngineAllocation);
    }
    void Record(benchmark::State& bench) {
        Memory::SetFailureHook(nullptr);
        bench.counters["allocs_per_call"] =
            static_cast<double>(gEngineAllocations.load()) / static_cast<double>(bench.iterations());
    }
};

void BM_ObjectNativeGetTranslation(benchmark::State& bench) {
    ObjectSetup setup;
    const KVEX::AINativeFunction get =
        setup.IsReady() ? setup.Native().Find("object", "getTranslation") : nullptr;
    if (!get) return bench.SkipWithError("object.getTranslation has no slot");
    const KVEX::AIVariable args[2] = {setup.Native().Handle(AIStack::kHandleObject, setup.GetObject()),
                                      Number(kParentSpace)};
    KVEX::AIVariable results[3];
    AllocationCount allocations;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(get(2, args, results));
        benchmark::DoNotOptimize(results);
    }
    allocations.Record(bench);
}

void BM_ObjectDirectGetTranslation(benchmark::State& bench) {
    ObjectSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no object");
    Object* object = setup.GetObject();
    AllocationCount allocations;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(object);
        benchmark::DoNotOptimize(AIScriptAPIObject::GetTranslation(object, kParentSpace));
    }
    allocations.Record(bench);
}

void BM_ObjectNativeSetTranslation(benchmark::State& bench) {
    ObjectSetup setup;
    const KVEX::AINativeFunction set =
        setup.IsReady() ? setup.Native().Find("object", "setTranslation") : nullptr;
    if (!set) return bench.SkipWithError("object.setTranslation has no slot");
    KVEX::AIVariable args[5] = {setup.Native().Handle(AIStack::kHandleObject, setup.GetObject()), Number(1.0f),
                                Number(2.0f), Number(3.0f), Number(kParentSpace)};
    AllocationCount allocations;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(set(5, args, nullptr));
        args[1].fNumber += 1.0f;
    }
    allocations.Record(bench);
}

void BM_ObjectDirectSetTranslation(benchmark::State& bench) {
    ObjectSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no object");
    Object* object = setup.GetObject();
    float x = 1.0f;
    AllocationCount allocations;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(object);
        AIScriptAPIObject::SetTranslation(object, x, 2.0f, 3.0f, kParentSpace);
        x += 1.0f;
    }
    allocations.Record(bench);
}

// N getParent calls in one handler, each adding an entry to the handle table; the handler's end
// empties it (keeping its storage, as between a game's handlers). Counters: the entries the table held at the end and
// their bytes.
void BM_ObjectGetParentInOneHandler(benchmark::State& bench) {
    ObjectSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no object");
    AIStack* stack = setup.Native().Stack();
    lua_State* state = setup.NewLuaState(AIScriptAPI_object_getParent);
    const std::string loop =
        "local f, h = f, h local p for i = 1, " + std::to_string(bench.range(0)) + " do p = f ( h ) end return p";
    if (luaL_loadstring(state, loop.c_str()) != 0) {
        lua_close(state);
        return bench.SkipWithError("the loop does not compile");
    }
    const int chunk = luaL_ref(state, LUA_REGISTRYINDEX);
    uintptr_t entries = 0;
    for (auto _ : bench) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(state, 0, 1, 0) != 0) bench.SkipWithError("the loop failed");
        // The last handle's value is its entry's position plus one: the table's length.
        entries = reinterpret_cast<uintptr_t>(lua_touserdata(state, -1));
        lua_settop(state, 0);
        bench.PauseTiming();
        // The next handler receives the child again: its handle takes the first entry, as h says.
        stack->ClearTemporaryHandles();
        stack->CreateTemporaryHandle(AIStack::kHandleObject, setup.GetObject(), false);
        bench.ResumeTiming();
    }
    lua_close(state);
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
    bench.counters["per_call"] = benchmark::Counter(static_cast<double>(bench.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    bench.counters["handles"] = static_cast<double>(entries);
    bench.counters["table_MB"] = static_cast<double>(entries * sizeof(Handle)) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_ObjectGetTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectGetTranslationBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectSetTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectSetTranslationBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectNativeGetTranslation);
BENCHMARK(BM_ObjectDirectGetTranslation);
BENCHMARK(BM_ObjectNativeSetTranslation);
BENCHMARK(BM_ObjectDirectSetTranslation);
BENCHMARK(BM_ObjectGetParentInOneHandler)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
