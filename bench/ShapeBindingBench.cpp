// shape.setMeshOpacity and shape.getMeshOpacity from Lua against bare Lua C functions that take
// the same path (the handle's entry in the running game's table, the object's shape block, its
// mesh instance) and store or read the same byte: a Lua loop of 10^6 calls each.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "bench/BenchLuaLoop.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::QuietKernel;

namespace {

// The mesh instance of the object a handle argument names, by the shortest path.
GFXMeshInstance* BareInstance(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectArgument(state);
    if (!object || !(object->GetType() & Object::kTypeShape)) return nullptr;
    auto* shape = static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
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

// A running game holding one handle on a shape object that shows a mesh.
class ShapeSetup {
public:
    ShapeSetup() {
        Game* game = Game::Create();
        if (!game) return;
        oKernel->SetCurrentGame(game);
        game->Release();
        AIStack* stack = oKernel->GetCurrentAIStack();
        pObject = oKernel->GetObjectFactory()->CreateObject(Object::kTypeShape, 1);
        if (!stack || !pObject || !GFXMesh::Create(&pMesh)) return;
        static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape))->CreateMeshInstance(pMesh);
        iHandle = stack->CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
    }
    ~ShapeSetup() {
        if (pObject) pObject->Release();
        if (pMesh) pMesh->Release();
        oKernel->SetCurrentGame(nullptr);
    }
    u32 GetHandle() const { return iHandle; }

private:
    QuietKernel oKernel;
    Object* pObject = nullptr;
    GFXMesh* pMesh = nullptr;
    u32 iHandle = 0;
};

void RunLoop(benchmark::State& bench, lua_CFunction function, const char* call) {
    ShapeSetup setup;
    if (!setup.GetHandle()) return bench.SkipWithError("no game or no shape");
    lua_State* state = Velmora::Bench::NewHandleCallState(function, setup.GetHandle());
    const std::string loop = std::string("local f, h = f, h for i = 1, 1000000 do ") + call + " end";
    Velmora::Bench::RunMillionCallLoop(bench, state, loop.c_str());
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
