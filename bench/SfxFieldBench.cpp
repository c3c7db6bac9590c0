// The "sfx" package's force field rows: sfx.setParticleVortexFieldStrength from Lua, 10^6 calls,
// against a bare Lua C function taking the same path (the handle's entry, the object's sfx block)
// and making the same store; and a vortex field added and removed again on an object with 16
// emitters through the rows' operations, each attaching to or detaching from every emitter.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchSfxObject.h"

using namespace Velmora::EngineCore;

namespace {

const u32 kFieldBenchEmitters = 16;

int BareSetVortexStrength(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectArgument(state, Object::kTypeSfx);
    auto* sfx = object ? static_cast<ObjectSfxAttributes*>(object->GetAttributes(Object::kTypeSfx)) : nullptr;
    const u32 index = static_cast<u32>(lua_tonumber(state, 2));
    if (sfx && index < sfx->GetParticleVortexFieldCount())
        sfx->SetParticleVortexFieldStrength(index, static_cast<float>(lua_tonumber(state, 3)));
    return 0;
}

// A running game holding one handle on an sfx object with 16 emitters and one vortex field.
class SfxFieldSetup {
public:
    SfxFieldSetup() {
        if (!oBase.GetHandle()) return;
        ObjectSfxAttributes* sfx = oBase.GetSfx();
        for (u32 i = 0; i < kFieldBenchEmitters; ++i)
            if (!sfx->CreateParticleEmitter(oBase.GetSystem())) return;
        bReady = sfx->AddParticleVortexField() >= 0;
    }
    u32 GetHandle() const { return bReady ? oBase.GetHandle() : 0; }
    Object* GetObject() const { return oBase.GetObject(); }

private:
    Velmora::Bench::BenchSfxObject oBase;
    bool bReady = false;
};

void RunVortexStrengthLoop(benchmark::State& bench, lua_CFunction function) {
    SfxFieldSetup setup;
    if (!setup.GetHandle()) return bench.SkipWithError("no game or no vortex field");
    Velmora::Bench::RunMillionCallLoop(bench, Velmora::Bench::NewHandleCallState(function, setup.GetHandle()),
                                       "local f, h = f, h for i = 1, 1000000 do f ( h, 0, 0.5 ) end");
}

void BM_SfxSetVortexStrength(benchmark::State& bench) {
    RunVortexStrengthLoop(bench, AIScriptAPI_sfx_setParticleVortexFieldStrength);
}
void BM_SfxSetVortexStrengthBare(benchmark::State& bench) { RunVortexStrengthLoop(bench, BareSetVortexStrength); }

// One iteration: a vortex added behind the present one and removed again, on 16 emitters.
void BM_SfxAddRemoveFieldOn16Emitters(benchmark::State& bench) {
    SfxFieldSetup setup;
    if (!setup.GetHandle()) return bench.SkipWithError("no game or no emitters");
    Object* object = setup.GetObject();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(AIScriptAPISfx::AddParticleVortexField(object));
        AIScriptAPISfx::RemoveParticleVortexField(object, 1);
    }
    bench.SetItemsProcessed(bench.iterations() * 2);
}

}  // namespace

BENCHMARK(BM_SfxSetVortexStrength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SfxSetVortexStrengthBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SfxAddRemoveFieldOn16Emitters)->Unit(benchmark::kNanosecond);
