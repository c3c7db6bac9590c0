// The "shape" package's vertex colours and curves. shape.setMeshSubsetVertexColor over the 10,000
// vertices of a locked colour buffer from a Lua loop through the package's binding, against a bare
// Lua C function that finds the buffer by the same handle path (object, shape block, mesh instance,
// the subset's colour buffer) and writes the same four bytes. shape.evaluateCurve at 10,000 factors
// along a Catmull-Rom curve of 100 points from a Lua loop, against Curve3::Evaluate by arc length at
// the same factors in a C++ loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using S = AIScriptAPIShape;

namespace {

constexpr u32 kColorVertices = 10000;
constexpr u32 kCurvePoints = 100;
constexpr u32 kSamples = 10000;

// A running game holding one handle on a shape that shows a mesh of one subset of 10,000 vertices,
// with a colour buffer for it locked for writing, and a Catmull-Rom curve of 100 points.
class ColorsCurvesSetup {
public:
    ColorsCurvesSetup() {
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeShape, 1);
        if (!pObject || !oNative.Stack() || !GFXMesh::Create(&pMesh)) return;
        GFXMeshSubset* subset = pMesh->CreateSubset();
        GFXVertexBuffer* vertices = nullptr;
        if (!subset || !GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex,
                                                GFXVertexBuffer::kUsageStatic, 0, kColorVertices, &vertices))
            return;
        subset->SetVB(vertices);
        vertices->Release();
        auto* shape = static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape));
        if (!shape->CreateMeshInstance(pMesh) || !S::CreateMeshSubsetVertexColorBuffer(pObject, 0) ||
            !S::LockMeshSubsetVertexColorBuffer(pObject, 0, GFXVertexBuffer::kLockWrite) ||
            !S::AddCurve(pObject, Curve3::kCurveTypeCatmullRom))
            return;
        for (u32 i = 0; i < kCurvePoints; ++i)
            S::AddCurvePoint(pObject, 0, float(i), float(i % 7) * 0.5f, float((i * 13) % 5));
        iHandle = oNative.Stack()->CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
    }
    ~ColorsCurvesSetup() {
        if (pObject) pObject->Release();
        if (pMesh) pMesh->Release();
    }
    bool IsReady() const { return iHandle != 0 && iHandle != AIStack::kInvalidHandle; }
    u32 GetHandle() const { return iHandle; }
    GFXCurve* GetCurve() const {
        return static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape))->GetCurveAt(0);
    }
    // The colour of vertex 9,999, as the loops leave it.
    u32 GetLastColor() const {
        const u8* c = S::GetMeshInstance(pObject)->GetColorVB(0)->GetLockedComponent<u8>(GFXVertexBuffer::kColor,
                                                                                         kColorVertices - 1);
        return (u32(c[0]) << 24) | (u32(c[1]) << 16) | (u32(c[2]) << 8) | c[3];
    }

private:
    Velmora::Bench::NativeSetup oNative;
    Object* pObject = nullptr;
    GFXMesh* pMesh = nullptr;
    u32 iHandle = 0;
};

int BareSetVertexColor(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectArgument(state, Object::kTypeShape);
    const auto* shape =
        object ? static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape)) : nullptr;
    const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    if (!instance || !(instance->GetFlags() & GFXMeshInstance::kFlagHasColorVBs)) return 0;
    const GFXVertexBuffer* buffer = instance->GetColorVB(static_cast<u32>(lua_tonumber(state, 2)));
    const u32 vertex = static_cast<u32>(lua_tonumber(state, 3));
    if (!buffer || !buffer->GetLockPointer() || vertex >= buffer->GetVertexCount()) return 0;
    u8* color = buffer->GetLockedComponent<u8>(GFXVertexBuffer::kColor, vertex);
    for (int c = 0; c < 4; ++c) color[c] = static_cast<u8>(static_cast<s64>(lua_tonumber(state, 4 + c)));
    return 0;
}

void RunColorLoop(benchmark::State& bench, lua_CFunction function) {
    ColorsCurvesSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no shape");
    lua_State* state = Velmora::Bench::NewHandleCallState(function, setup.GetHandle());
    Velmora::Bench::RunCallLoop(bench, state,
                                "local f, h = f, h for i = 0, 9999 do f ( h, 0, i, 255, 128, 0, 255 ) end",
                                static_cast<int>(kColorVertices));
    bench.counters["last_color"] = static_cast<double>(setup.GetLastColor());
}

void BM_ShapeSetMeshSubsetVertexColor(benchmark::State& bench) {
    RunColorLoop(bench, AIScriptAPI_shape_setMeshSubsetVertexColor);
}
void BM_ShapeSetMeshSubsetVertexColorBare(benchmark::State& bench) { RunColorLoop(bench, BareSetVertexColor); }

// 10,000 factors spread over the curve, each call's seven results kept in locals.
void BM_ShapeEvaluateCurve(benchmark::State& bench) {
    ColorsCurvesSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no shape");
    lua_State* state = Velmora::Bench::NewHandleCallState(AIScriptAPI_shape_evaluateCurve, setup.GetHandle());
    Velmora::Bench::RunCallLoop(bench, state,
                                "local f, h = f, h for i = 0, 9999 do"
                                " local x, y, z, r, g, b, a = f ( h, 0, i / 9999 ) end",
                                static_cast<int>(kSamples));
}

void BM_Curve3EvaluateByArcLength(benchmark::State& bench) {
    ColorsCurvesSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no shape");
    GFXCurve* curve = setup.GetCurve();
    curve->GetLength();
    for (auto _ : bench) {
        for (u32 i = 0; i < kSamples; ++i) benchmark::DoNotOptimize(curve->Evaluate(float(i) / 9999.0f, true));
    }
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * kSamples);
}

}  // namespace

BENCHMARK(BM_ShapeSetMeshSubsetVertexColor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeSetMeshSubsetVertexColorBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeEvaluateCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curve3EvaluateByArcLength)->Unit(benchmark::kMillisecond);
