// The fast any-hit ray query that particles use: 10,000 rays among 1,000 collider shapes (unit boxes
// on a 40 x 25 lattice, 3 units apart), each ray from above the lattice, slanted down, 12 units
// long; about one in four meets a box. The yardstick asks ODE the same question of the same space:
// dSpaceCollide2 of a ray geometry with the world's space, the near callback colliding the pair
// with any contact allowed (the space culls by its hash grid, the engine by each geometry's box).
// The scene package's closest-hit query over the same field: scene.getFirstHitCollider for one
// frame's 1,000 of those rays, through the native slot and from a Lua loop, each frame ending as a
// handler call does (the handle table emptied), against ODE answering the same rays with
// dSpaceCollide2 and a near callback that keeps dCollide's nearest closest-hit contact.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::NativeSetup;

namespace {

constexpr int kColliders = 1000;
constexpr int kRays = 10000;
// The rays one frame of the scene package's benchmarks casts.
constexpr int kFrameRays = 1000;
constexpr float kRayLength = 12.0f;

struct BenchRay {
    Vector3 vOrigin;
    Vector3 vDirection;  // unit length
};

// Rays spread over the lattice by a fixed sequence, so both benchmarks ask the same questions.
std::vector<BenchRay> MakeRays() {
    std::vector<BenchRay> rays;
    u32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kRays; ++i) {
        const Vector3 origin(next() * 120.0f - 1.5f, 6.0f, next() * 75.0f - 1.5f);
        Vector3 direction(next() - 0.5f, -1.0f, next() - 0.5f);
        direction = direction * (1.0f / direction.GetLength());
        rays.push_back({origin, direction});
    }
    return rays;
}

// A scene of 1,000 collider boxes with their static geometry built, in a running game whose
// native table is filled.
class ColliderField {
public:
    ColliderField() {
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        GFXMesh* mesh = nullptr;
        if (!pScene || !GFXMesh::Create(&mesh)) return;
        GFXMeshGenerator::GetInstance()->GenerateBox(mesh->CreateSubset(), Vector3(1, 1, 1), Vector3(0, 0, 0));
        mesh->ComputeBoundingVolumes();
        for (int i = 0; i < kColliders; ++i) {
            Object* object = pScene->CreateObject(Object::kTypeShape | Object::kTypeCollider);
            static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape))->CreateMeshInstance(mesh);
            object->GetTransform().SetTranslation(Vector3(3.0f * float(i % 40), 0.0f, 3.0f * float(i / 40)),
                                                  kGlobalSpace);
            object->Update(true);
            static_cast<ObjectColliderAttributes*>(object->GetAttributes(Object::kTypeCollider))
                ->UpdateSceneStaticGeomData();
        }
        mesh->Release();
    }
    ~ColliderField() {
        if (pScene) pScene->Release();
    }
    SceneDynamicsManager* GetDynamics() const {
        return pScene && pScene->GetDynamicsManager()->GetObjectStaticGeoms().GetCount() == kColliders
                   ? pScene->GetDynamicsManager()
                   : nullptr;
    }
    Scene* GetScene() const { return pScene; }
    const NativeSetup& Native() const { return oNative; }

private:
    NativeSetup oNative;
    Scene* pScene = nullptr;
};

void BM_StaticGeomFastRays(benchmark::State& bench) {
    ColliderField field;
    SceneDynamicsManager* dynamics = field.GetDynamics();
    if (!dynamics) return bench.SkipWithError("the colliders were not built");
    const std::vector<BenchRay> rays = MakeRays();
    u32 hits = 0;
    for (auto _ : bench) {
        hits = 0;
        for (const BenchRay& ray : rays) {
            Vector3 normal;
            hits += dynamics->LaunchRayOnObjectStaticGeomFast(ray.vOrigin, ray.vDirection, kRayLength, normal);
        }
        benchmark::DoNotOptimize(hits);
    }
    bench.counters["hits"] = hits;
    bench.SetItemsProcessed(bench.iterations() * kRays);
}

// What ODE's near callbacks found for one ray: any contact, or the nearest closest-hit one.
struct ODERayResult {
    dReal fDepth;
    bool bHit;
};

void NearAnyHit(void* data, dGeomID ray, dGeomID other) {
    auto* result = static_cast<ODERayResult*>(data);
    if (result->bHit) return;
    dContactGeom contact;
    result->bHit = dCollide(ray, other, 1 | CONTACTS_UNIMPORTANT, &contact, sizeof(dContactGeom)) > 0;
}

void NearClosestHit(void* data, dGeomID ray, dGeomID other) {
    auto* result = static_cast<ODERayResult*>(data);
    dContactGeom contact;
    if (dCollide(ray, other, 1, &contact, sizeof(dContactGeom)) > 0 && contact.depth < result->fDepth) {
        result->fDepth = contact.depth;
        result->bHit = true;
    }
}

// ODE asked the first count rays of the field's space with dSpaceCollide2 and the near callback:
// any contact, or the closest hits the engine's query looks for.
void RunODESpaceRays(benchmark::State& bench, int count, bool closestHit, dNearCallback* near) {
    ColliderField field;
    SceneDynamicsManager* dynamics = field.GetDynamics();
    if (!dynamics) return bench.SkipWithError("the colliders were not built");
    const std::vector<BenchRay> rays = MakeRays();
    dGeomID ray = dCreateRay(nullptr, kRayLength);
    dGeomRaySetClosestHit(ray, closestHit ? 1 : 0);
    dGeomRaySetFirstContact(ray, closestHit ? 0 : 1);
    dGeomRaySetBackfaceCull(ray, 0);
    u32 hits = 0;
    for (auto _ : bench) {
        hits = 0;
        for (int i = 0; i < count; ++i) {
            const BenchRay& r = rays[i];
            dGeomRaySet(ray, r.vOrigin.x, r.vOrigin.y, r.vOrigin.z, r.vDirection.x, r.vDirection.y, r.vDirection.z);
            ODERayResult result{kRayLength, false};
            dSpaceCollide2(ray, reinterpret_cast<dGeomID>(dynamics->GetODESpace()), &result, near);
            hits += result.bHit;
        }
        benchmark::DoNotOptimize(hits);
    }
    dGeomDestroy(ray);
    bench.counters["hits"] = hits;
    bench.SetItemsProcessed(bench.iterations() * count);
}

void BM_StaticGeomODESpaceCollide2(benchmark::State& bench) { RunODESpaceRays(bench, kRays, false, &NearAnyHit); }

// The frame's end: the handle table emptied, the scene's handle made again (the first entry).
u32 NewFrameSceneHandle(const ColliderField& field) {
    field.Native().Stack()->ClearTemporaryHandles();
    return field.Native().Stack()->CreateTemporaryHandle(AIStack::kHandleScene, field.GetScene(), false);
}

void BM_GetFirstHitColliderNative(benchmark::State& bench) {
    ColliderField field;
    const KVEX::AINativeFunction native = field.Native().Find("scene", "getFirstHitCollider");
    if (!field.GetDynamics() || !native || !field.Native().Stack())
        return bench.SkipWithError("no colliders, slot or game");
    const std::vector<BenchRay> rays = MakeRays();
    KVEX::AIVariable args[8] = {};
    KVEX::AIVariable results[3] = {};
    u32 hits = 0;
    for (auto _ : bench) {
        args[0].SetHandleValue(NewFrameSceneHandle(field));
        args[7].SetNumberValue(kRayLength);
        hits = 0;
        for (int r = 0; r < kFrameRays; ++r) {
            const BenchRay& ray = rays[r];
            const float values[6] = {ray.vOrigin.x,    ray.vOrigin.y,    ray.vOrigin.z,
                                     ray.vDirection.x, ray.vDirection.y, ray.vDirection.z};
            for (int k = 0; k < 6; ++k) args[1 + k].SetNumberValue(values[k]);
            native(8, args, results);
            hits += results[0].iTag == KVEX::AIVariable::kTagHandle;
        }
        benchmark::DoNotOptimize(hits);
    }
    bench.counters["hits"] = hits;
    bench.SetItemsProcessed(bench.iterations() * kFrameRays);
}

// The frame's end for the Lua loop: nextFrame ( ) gives the scene's new handle.
ColliderField* gLuaField = nullptr;
int NextLuaFrame(lua_State* state) {
    AIStack::PushTemporaryHandle(state, NewFrameSceneHandle(*gLuaField));
    return 1;
}

void BM_GetFirstHitColliderLua(benchmark::State& bench) {
    ColliderField field;
    if (!field.GetDynamics() || !field.Native().Stack()) return bench.SkipWithError("no colliders or game");
    gLuaField = &field;
    const std::vector<BenchRay> rays = MakeRays();
    lua_State* state = luaL_newstate();
    lua_pushcfunction(state, AIScriptAPI_scene_getFirstHitCollider);
    lua_setglobal(state, "f");
    lua_pushcfunction(state, NextLuaFrame);
    lua_setglobal(state, "nextFrame");
    // The rays' six numbers each, one after another.
    lua_createtable(state, 6 * kFrameRays, 0);
    for (int r = 0; r < kFrameRays; ++r) {
        const float values[6] = {rays[r].vOrigin.x,    rays[r].vOrigin.y,    rays[r].vOrigin.z,
                                 rays[r].vDirection.x, rays[r].vDirection.y, rays[r].vDirection.z};
        for (int k = 0; k < 6; ++k) {
            lua_pushnumber(state, values[k]);
            lua_rawseti(state, -2, 6 * r + k + 1);
        }
    }
    lua_setglobal(state, "rays");
    lua_pushnumber(state, kRayLength);
    lua_setglobal(state, "length");
    const std::string loop =
        "local f, r, l, hits = f, rays, length, 0 local s = nextFrame ( ) "
        "for i = 0, 6 * " +
        std::to_string(kFrameRays - 1) +
        ", 6 do "
        "if f ( s, r[i + 1], r[i + 2], r[i + 3], r[i + 4], r[i + 5], r[i + 6], l ) "
        "then hits = hits + 1 end end return hits";
    const int chunk = Velmora::Bench::LoadLoop(bench, state, loop.c_str());
    if (chunk == LUA_NOREF) return;
    double hits = 0;
    for (auto _ : bench) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(state, 0, 1, 0) != 0) {
            bench.SkipWithError("the loop failed");
            break;
        }
        hits = lua_tonumber(state, -1);
        lua_pop(state, 1);
    }
    lua_close(state);
    gLuaField = nullptr;
    bench.counters["hits"] = hits;
    bench.SetItemsProcessed(bench.iterations() * kFrameRays);
}

void BM_GetFirstHitColliderODE(benchmark::State& bench) { RunODESpaceRays(bench, kFrameRays, true, &NearClosestHit); }

}  // namespace

BENCHMARK(BM_StaticGeomFastRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticGeomODESpaceCollide2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFirstHitColliderNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetFirstHitColliderLua)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetFirstHitColliderODE)->Unit(benchmark::kMicrosecond);
