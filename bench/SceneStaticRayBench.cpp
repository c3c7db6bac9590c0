// The fast any-hit ray query that particles use: 10,000 rays among 1,000 collider shapes (unit boxes
// on a 40 x 25 lattice, 3 units apart), each ray from above the lattice, slanted down, 12 units
// long; about one in four meets a box. The yardstick asks ODE the same question of the same space:
// dSpaceCollide2 of a ray geometry with the world's space, the near callback colliding the pair
// with any contact allowed (the space culls by its hash grid, the engine by each geometry's box).
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::QuietKernel;

namespace {

constexpr int kColliders = 1000;
constexpr int kRays = 10000;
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

// A scene of 1,000 collider boxes with their static geometry built.
class ColliderField {
public:
    ColliderField() {
        pScene = oKernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        GFXMesh* mesh = nullptr;
        if (!pScene || !GFXMesh::Create(&mesh)) return;
        GFXMeshGenerator::GetInstance()->GenerateBox(mesh->CreateSubset(), Vector3(1, 1, 1), Vector3(0, 0, 0));
        mesh->ComputeBoundingVolumes();
        for (int i = 0; i < kColliders; ++i) {
            Object* object = pScene->CreateObject(Object::kTypeShape | Object::kTypeCollider);
            static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape))->CreateMeshInstance(mesh);
            object->GetTransform().SetTranslation(Vector3(3.0f * float(i % 40), 0.0f, 3.0f * float(i / 40)), kGlobalSpace);
            object->Update(true);
            static_cast<ObjectColliderAttributes*>(object->GetAttributes(Object::kTypeCollider))->UpdateSceneStaticGeomData();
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

private:
    QuietKernel oKernel;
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

struct AnyHit {
    bool bHit;
};

void NearAnyHit(void* data, dGeomID ray, dGeomID other) {
    auto* result = static_cast<AnyHit*>(data);
    if (result->bHit) return;
    dContactGeom contact;
    result->bHit = dCollide(ray, other, 1 | CONTACTS_UNIMPORTANT, &contact, sizeof(dContactGeom)) > 0;
}

void BM_StaticGeomODESpaceCollide2(benchmark::State& bench) {
    ColliderField field;
    SceneDynamicsManager* dynamics = field.GetDynamics();
    if (!dynamics) return bench.SkipWithError("the colliders were not built");
    const std::vector<BenchRay> rays = MakeRays();
    dGeomID ray = dCreateRay(nullptr, kRayLength);
    dGeomRaySetClosestHit(ray, 0);
    dGeomRaySetFirstContact(ray, 1);
    dGeomRaySetBackfaceCull(ray, 0);
    u32 hits = 0;
    for (auto _ : bench) {
        hits = 0;
        for (const BenchRay& r : rays) {
            dGeomRaySet(ray, r.vOrigin.x, r.vOrigin.y, r.vOrigin.z, r.vDirection.x, r.vDirection.y, r.vDirection.z);
            AnyHit result{false};
            dSpaceCollide2(ray, reinterpret_cast<dGeomID>(dynamics->GetODESpace()), &result, &NearAnyHit);
            hits += result.bHit;
        }
        benchmark::DoNotOptimize(hits);
    }
    dGeomDestroy(ray);
    bench.counters["hits"] = hits;
    bench.SetItemsProcessed(bench.iterations() * kRays);
}

}  // namespace

BENCHMARK(BM_StaticGeomFastRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticGeomODESpaceCollide2)->Unit(benchmark::kMillisecond);
