// light.setColor and light.getColor from Lua against bare Lua C functions that take the same path
// (the handle's entry in the running game's table, the object's light block) and do the same unit
// conversion and store or read of the colour: a Lua loop of 10^6 calls each.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "bench/BenchObjectBinding.h"

using namespace Velmora::EngineCore;

namespace {

ObjectLightAttributes* BareLight(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectArgument(state, Object::kTypeLight);
    return object ? static_cast<ObjectLightAttributes*>(object->GetAttributes(Object::kTypeLight)) : nullptr;
}

// x 255 truncated, the low 16 bits as a signed value clamped to 0..255.
u8 BareByte(lua_State* state, int index) {
    const s16 value = static_cast<s16>(static_cast<s64>(static_cast<float>(lua_tonumber(state, index)) * 255.0f));
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<u8>(value);
}

int BareSetColor(lua_State* state) {
    ObjectLightAttributes* light = BareLight(state);
    if (light) light->SetColor(GFXColor(BareByte(state, 2), BareByte(state, 3), BareByte(state, 4), 255));
    return 0;
}

int BareGetColor(lua_State* state) {
    const ObjectLightAttributes* light = BareLight(state);
    const GFXColor color = light ? light->GetColor() : GFXColor(0u);
    lua_pushnumber(state, color.GetRed() * 0.003921569f);
    lua_pushnumber(state, color.GetGreen() * 0.003921569f);
    lua_pushnumber(state, color.GetBlue() * 0.003921569f);
    return 3;
}

void RunLoop(benchmark::State& bench, lua_CFunction function, const char* call) {
    Velmora::Bench::ObjectBindingSetup setup(Object::kTypeLight);
    const u32 handle = setup.MakeHandle();
    if (!handle) return bench.SkipWithError("no game or no light");
    Velmora::Bench::RunObjectBindingLoop(bench, handle, function, call);
}

void BM_LightSetColor(benchmark::State& bench) { RunLoop(bench, AIScriptAPI_light_setColor, "f ( h, 1, 0.5, 0.25 )"); }
void BM_LightSetColorBare(benchmark::State& bench) { RunLoop(bench, BareSetColor, "f ( h, 1, 0.5, 0.25 )"); }
void BM_LightGetColor(benchmark::State& bench) { RunLoop(bench, AIScriptAPI_light_getColor, "f ( h )"); }
void BM_LightGetColorBare(benchmark::State& bench) { RunLoop(bench, BareGetColor, "f ( h )"); }

}  // namespace

BENCHMARK(BM_LightSetColor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightSetColorBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightGetColor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightGetColorBare)->Unit(benchmark::kMillisecond);
