// shape.setMeshOpacity and shape.getMeshOpacity from Lua against bare Lua C functions that take
// the same path (the handle's entry in the running game's table, the object's shape block, its
// mesh instance) and store or read the same byte: a Lua loop of 10^6 calls each.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "bench/BenchObjectBinding.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::ObjectBindingSetup;

namespace {

// The mesh instance of the object a handle argument names, by the shortest path.
GFXMeshInstance* BareInstance(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectOfType(state, 1, Object::kTypeShape);
    auto* shape = object ? static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape)) : nullptr;
    return shape ? shape->GetMeshInstance() : nullptr;
}

int BareSetOpacity(lua_State* state) {
    GFXMeshInstance* instance = BareInstance(state);
    const float opacity = static_cast<float>(lua_tonumber(state, 2));
    if (instance) instance->SetOpacity(static_cast<u8>((opacity > 0 ? (opacity < 1 ? opacity : 1) : 0) * 255.0f));
    return 0;
}

int BareGetOpacity(lua_State* state) {
    const GFXMeshInstance* instance = BareInstance(state);
    lua_pushnumber(state, instance ? instance->GetOpacity() * 0.003921569f : 0.0f);
    return 1;
}

// A handle on a shape object that shows a mesh.
void RunLoop(benchmark::State& bench, lua_CFunction function, const char* call) {
    ObjectBindingSetup setup(Object::kTypeShape);
    GFXMesh* mesh = nullptr;
    if (!setup.GetObject() || !GFXMesh::Create(&mesh)) return bench.SkipWithError("no game or no shape");
    static_cast<ObjectShapeAttributes*>(setup.GetObject()->GetAttributes(Object::kTypeShape))->CreateMeshInstance(mesh);
    const u32 handle = setup.MakeHandle();
    if (handle)
        Velmora::Bench::RunObjectBindingLoop(bench, handle, function, call);
    else
        bench.SkipWithError("no handle");
    // The object lets its instance go before the mesh.
    setup.ReleaseObject();
    mesh->Release();
}

void BM_ShapeSetMeshOpacity(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_shape_setMeshOpacity, "f ( h, 0.5 )");
}
void BM_ShapeSetMeshOpacityBare(benchmark::State& bench) { RunLoop(bench, BareSetOpacity, "f ( h, 0.5 )"); }
void BM_ShapeGetMeshOpacity(benchmark::State& bench) { RunLoop(bench, AIScriptAPI_shape_getMeshOpacity, "f ( h )"); }
void BM_ShapeGetMeshOpacityBare(benchmark::State& bench) { RunLoop(bench, BareGetOpacity, "f ( h )"); }

}  // namespace

BENCHMARK(BM_ShapeSetMeshOpacity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeSetMeshOpacityBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeGetMeshOpacity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeGetMeshOpacityBare)->Unit(benchmark::kMillisecond);
