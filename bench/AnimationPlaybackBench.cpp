// animation.setPlaybackLevel and animation.getPlaybackCursor, 10^6 calls each on an object with an
// animation controller: from a Lua loop through the package's bindings and through their native
// slots from a C++ loop, against bare Lua C functions that find the controller by the same handle
// path and change the level or read the cursor directly.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPI_Animation.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kCalls = 1000000;

AnimController* BareController(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectArgument(state);
    return object && (object->GetFlags() & Object::kFlagHasAnimController) ? object->GetAnimController() : nullptr;
}

int BareSetPlaybackLevel(lua_State* state) {
    if (AnimController* controller = BareController(state))
        controller->ChangePlaybackLevel(static_cast<u8>(lua_tonumber(state, 2)),
                                        static_cast<float>(lua_tonumber(state, 3)), 0.0f);
    return 0;
}

int BareGetPlaybackCursor(lua_State* state) {
    const AnimController* controller = BareController(state);
    const u8 layer = static_cast<u8>(lua_tonumber(state, 2));
    lua_pushnumber(state,
                   controller && layer < AnimController::kLayerCount ? controller->GetLayer(layer).fCursor : 0.0f);
    return 1;
}

// A running game holding one handle on a dummy with an animation controller (no bank: the calls
// touch the layers only).
class AnimatedSetup : public Velmora::Bench::ObjectHandleSetup {
public:
    AnimatedSetup() {
        if (!Native().Stack()) return;
        Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 1);
        Hold(object);
        if (object && object->CreateAnimController()) MakeHandle();
    }
};

const char kLevelLoop[] = "local f, h = f, h for i = 1, 1000000 do f ( h, 1, i * 0.000001 ) end";
const char kCursorLoop[] = "local f, h = f, h for i = 1, 1000000 do local c = f ( h, 0 ) end";

void RunLoop(benchmark::State& bench, lua_CFunction function, const char* loop) {
    AnimatedSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or animated object");
    Velmora::Bench::RunMillionCallLoop(bench, Velmora::Bench::NewHandleCallState(function, setup.GetHandle()), loop);
}

void BM_AnimationSetPlaybackLevel(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_animation_setPlaybackLevel, kLevelLoop);
}
void BM_AnimationSetPlaybackLevelBare(benchmark::State& bench) { RunLoop(bench, BareSetPlaybackLevel, kLevelLoop); }
void BM_AnimationGetPlaybackCursor(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_animation_getPlaybackCursor, kCursorLoop);
}
void BM_AnimationGetPlaybackCursorBare(benchmark::State& bench) { RunLoop(bench, BareGetPlaybackCursor, kCursorLoop); }

// Through the native slot: the level set, or the cursor read, 10^6 times from a C++ loop.
void RunNative(benchmark::State& bench, const char* function, bool level) {
    AnimatedSetup setup;
    const KVEX::AINativeFunction call = setup.IsReady() ? setup.Native().Find("animation", function) : nullptr;
    if (!call) return bench.SkipWithError("the row has no slot");
    KVEX::AIVariable args[3] = {setup.GetHandleArgument(), {}, {}};
    args[1].SetNumberValue(level ? 1.0f : 0.0f);
    KVEX::AIVariable results[1] = {};
    for (auto _ : bench) {
        for (int i = 1; i <= kCalls; ++i) {
            if (level) args[2].SetNumberValue(static_cast<float>(i) * 0.000001f);
            benchmark::DoNotOptimize(call(level ? 3 : 2, args, results));
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}
void BM_AnimationSetPlaybackLevelNative(benchmark::State& bench) { RunNative(bench, "setPlaybackLevel", true); }
void BM_AnimationGetPlaybackCursorNative(benchmark::State& bench) { RunNative(bench, "getPlaybackCursor", false); }

}  // namespace

BENCHMARK(BM_AnimationSetPlaybackLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationSetPlaybackLevelNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationSetPlaybackLevelBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationGetPlaybackCursor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationGetPlaybackCursorNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationGetPlaybackCursorBare)->Unit(benchmark::kMillisecond);
