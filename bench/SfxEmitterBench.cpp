// The "sfx" package's emitter rows from Lua: sfx.setParticleEmitterGenerationRateAt, 10^6 calls,
// against a bare Lua C function taking the same path (the handle's entry, the object's sfx block,
// the emitter at the index) and storing the same clamped factor; and the positions of 8,192 live
// particles read through sfx.getParticleEmitterAliveParticlePositionAt, against a plain loop over
// the emitter's front list.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchSfxObject.h"

using namespace Velmora::EngineCore;

namespace {

// Compares two sfx script calls, one that writes an emitter setting and one that reads particle
// positions, with the least work that gives the same effect. Both sides of a pair start from an
// SfxSetup, whose emitter is brought to a full, steady set of particles before timing. The rate
// pair differs only in the C function that RunRateLoop puts behind the same Lua loop. The position
// pair sets a Lua loop against a C++ loop over the particle array, both summing x, y and z.
const u32 kLiveParticles = 8192;

// The emitter a handle and an index argument name, by the shortest path.
GFXParticleSystemInstance* BareEmitter(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectArgument(state, Object::kTypeSfx);
    if (!object) return nullptr;
    auto* sfx = static_cast<ObjectSfxAttributes*>(object->GetAttributes(Object::kTypeSfx));
    // Lua's stack counts from 1: the emitter index is argument 2 and the rate is argument 3. A
    // value that is not a number reads as 0 and so names the first emitter.
    return sfx ? sfx->GetParticleEmitterAt(static_cast<u32>(lua_tonumber(state, 2))) : nullptr;
}

int BareSetGenerationRate(lua_State* state) {
    GFXParticleSystemInstance* emitter = BareEmitter(state);
    // A missing emitter is skipped silently, so the loop would time an empty call; RunRateLoop
    // checks the setup beforehand for that reason.
    if (emitter) emitter->SetGenerationRateFactor(static_cast<float>(lua_tonumber(state, 3)));
    return 0;
}

// A running game holding one handle on an sfx object whose one emitter keeps 8,192 live particles.
class SfxSetup {
public:
    SfxSetup() {
        GFXParticleSystem* system = oBase.GetSystem();
        if (!oBase.GetHandle()) return;
        system->SetSystemUseSynchronousUpdate(true);
        system->SetParticleMaxCount(kLiveParticles);
        // All 8,192 particles are there from the start and a rate of 0 adds none. The two frames
        // below take about 0.033 s of the 1 s life time, so none expires, and nothing advances the
        // emitter afterwards.
        system->SetParticleInitialyAlive(1.0f);
        system->SetParticleGenerationRate(0.0f);
        system->SetParticleLifeTime(1.0f);
        pEmitter = oBase.GetSfx()->CreateParticleEmitter(system);
        // The restart, then the burst.
        for (int frame = 0; pEmitter && frame < 2; ++frame) pEmitter->RunOneFrame(1.0f / 60.0f, true, nullptr);
    }
    // Reports 0 when the emitter could not be created, even if the object has a handle, so callers
    // need just one test.
    u32 GetHandle() const { return pEmitter ? oBase.GetHandle() : 0; }
    const GFXParticleSystemInstance* GetEmitter() const { return pEmitter; }

private:
    Velmora::Bench::BenchSfxObject oBase;
    GFXParticleSystemInstance* pEmitter = nullptr;
};

void RunRateLoop(benchmark::State& bench, lua_CFunction function) {
    SfxSetup setup;
    if (!setup.GetHandle()) return bench.SkipWithError("no game or no emitter");
    // Copying the globals f and h into locals spares the loop two global table lookups per call.
    Velmora::Bench::RunMillionCallLoop(bench, Velmora::Bench::NewHandleCallState(function, setup.GetHandle()),
                                       "local f, h = f, h for i = 1, 1000000 do f ( h, 0, 0.5 ) end");
}

void BM_SfxSetGenerationRate(benchmark::State& bench) {
    RunRateLoop(bench, AIScriptAPI_sfx_setParticleEmitterGenerationRateAt);
}
void BM_SfxSetGenerationRateBare(benchmark::State& bench) { RunRateLoop(bench, BareSetGenerationRate); }

void BM_SfxReadParticlePositions(benchmark::State& bench) {
    SfxSetup setup;
    // The order matters: a non-zero handle implies an emitter, so the second test can dereference
    // it.
    if (!setup.GetHandle() || setup.GetEmitter()->GetParticleCount() != kLiveParticles)
        return bench.SkipWithError("no emitter with 8,192 live particles");
    lua_State* state = Velmora::Bench::NewHandleCallState(AIScriptAPI_sfx_getParticleEmitterAliveParticlePositionAt,
                                                          setup.GetHandle());
    // The chunk calls count once per run, because Lua evaluates a for limit a single time; its
    // cost is spread over 8,192 reads.
    lua_pushcfunction(state, AIScriptAPI_sfx_getParticleEmitterAliveParticleCountAt);
    lua_setglobal(state, "count");
    if (luaL_loadstring(state,
                        "local f, h, s = f, h, 0 for p = 0, count ( h, 0 ) - 1 do"
                        " local x, y, z = f ( h, 0, p ) s = s + x + y + z end return s") != 0) {
        lua_close(state);
        return bench.SkipWithError("the loop does not compile");
    }
    // luaL_ref pops the compiled chunk and keeps it in the registry. lua_pcall consumes the
    // function it calls, so each iteration pushes it again from there instead of compiling anew.
    const int chunk = luaL_ref(state, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(state, 0, 1, 0) != 0) bench.SkipWithError("the loop failed");
        benchmark::DoNotOptimize(lua_tonumber(state, -1));
        // Success leaves the sum and failure leaves a message, one value either way, so a single
        // pop keeps the stack level.
        lua_pop(state, 1);
    }
    bench.SetItemsProcessed(bench.iterations() * kLiveParticles);
    lua_close(state);
}

void BM_SfxReadParticlePositionsPlainLoop(benchmark::State& bench) {
    SfxSetup setup;
    const GFXParticleSystemInstance* emitter = setup.GetEmitter();
    if (!emitter || emitter->GetParticleCount() != kLiveParticles)
        return bench.SkipWithError("no emitter with 8,192 live particles");
    for (auto _ : bench) {
        const GFXParticle* particles = emitter->GetParticles();
        float sum = 0.0f;
        for (u32 p = 0; p < emitter->GetParticleCount(); ++p)
            sum += particles[p].vPosition.x + particles[p].vPosition.y + particles[p].vPosition.z;
        // Handing over the sum keeps the compiler from removing the loop as unused work.
        benchmark::DoNotOptimize(sum);
    }
    bench.SetItemsProcessed(bench.iterations() * kLiveParticles);
}

}  // namespace

// With a million calls in the Lua loop, one millisecond per pass means one nanosecond per call.
BENCHMARK(BM_SfxSetGenerationRate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SfxSetGenerationRateBare)->Unit(benchmark::kMillisecond);
// A pass covers 8,192 particles, so 8.192 microseconds would be one nanosecond per particle.
BENCHMARK(BM_SfxReadParticlePositions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SfxReadParticlePositionsPlainLoop)->Unit(benchmark::kMicrosecond);
