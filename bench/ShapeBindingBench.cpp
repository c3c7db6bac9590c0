// shape.setMeshOpacity and shape.getMeshOpacity from Lua against bare Lua C functions that take
// the same path (the handle's entry in the running game's table, the object's shape block, its
// mesh instance) and store or read the same byte: a Lua loop of 10^6 calls each. The same for
// shape.overrideSkeletonJointRotation with unchanged values and shape.getSkeletonJointTranslation
// on a skinned instance of a three-joint skeleton, against bare functions that find the joint by
// its name's key and lock the pose the same way: 10^5 calls each. And
// shape.overrideMeshSubsetMaterialDiffuse against a bare function storing the same override, 10^6
// calls each, then shape.overrideMeshMaterialDiffuse on a mesh of 64 subsets against 64 calls of
// the per-subset row, 10^4 times each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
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
    Object* object = Velmora::Bench::BareObjectArgument(state, Object::kTypeShape);
    if (!object) return nullptr;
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

// A clamped unit number as a channel byte.
u8 BareChannel(lua_State* state, int index) {
    const float value = static_cast<float>(lua_tonumber(state, index));
    return static_cast<u8>((value > 0 ? (value < 1 ? value : 1) : 0) * 255.0f);
}

// The diffuse override of a subset of the mesh, stored as the row stores it.
int BareOverrideSubsetDiffuse(lua_State* state) {
    GFXMeshInstance* instance = BareInstance(state);
    const u32 subset = static_cast<u32>(lua_tonumber(state, 2));
    const GFXColor color(BareChannel(state, 3), BareChannel(state, 4), BareChannel(state, 5), BareChannel(state, 6));
    if (instance && instance->GetMesh() && subset < instance->GetMesh()->GetSubsetCount())
        instance->SetOverriddenDiffuse(subset, color);
    return 0;
}

// The joint of a skinned instance's pose that a name argument keys, by the shortest path; null
// otherwise.
GFXSkinningData* BareJoint(lua_State* state, int nameArgument, u32& index) {
    GFXMeshInstance* instance = BareInstance(state);
    GFXSkinningData* pose = instance ? instance->GetSkinningData() : nullptr;
    size_t length = 0;
    const char* name = lua_tolstring(state, nameArgument, &length);
    if (!pose || !pose->GetSkeleton() || !name) return nullptr;
    if (!pose->GetSkeleton()->SearchJointIndex(AIScriptAPISubItemKey(StringView(name, u32(length))), index))
        return nullptr;
    index &= 0xFF;
    return index < pose->GetJointCount() ? pose : nullptr;
}

// The override in local space: stored and rebuilt only when it differs from the stored one.
int BareOverrideRotation(lua_State* state) {
    Quaternion q;
    q.SetAngles(float(lua_tonumber(state, 3)) * 0.017453292f, float(lua_tonumber(state, 4)) * 0.017453292f,
                float(lua_tonumber(state, 5)) * 0.017453292f);
    q.w = -q.w;
    const float factor = float(lua_tonumber(state, 7));
    const float weight = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    u32 index = 0;
    GFXSkinningData* pose = BareJoint(state, 2, index);
    if (!pose) return 0;
    pose->Lock(GFXSkinningData::kLockWrite);
    GFXSkinningData::Joint& joint = pose->GetJointAt(index);
    const auto same = [](float a, float b) { return std::fabs(a - b) < 0.000001f; };
    const Quaternion& stored = joint.qRotationOverride;
    if (!same(joint.fRotationOverrideWeight, weight) || !same(stored.x, q.x) || !same(stored.y, q.y) ||
        !same(stored.z, q.z) || !same(stored.w, q.w)) {
        joint.fRotationOverrideWeight = weight;
        joint.qRotationOverride = q;
        pose->SetChanged();
    }
    pose->Unlock();
    static_cast<Object*>(Kernel::GetInstance()
                             ->GetCurrentAIStack()
                             ->GetTemporaryHandle(u32(reinterpret_cast<uintptr_t>(lua_touserdata(state, 1))))
                             ->pObject)
        ->InvalidateBoundingVolumesInternal(true, false);
    return 0;
}

// The joint's translation in local space.
int BareGetTranslation(lua_State* state) {
    u32 index = 0;
    GFXSkinningData* pose = BareJoint(state, 2, index);
    if (!pose) {
        for (int i = 0; i < 3; ++i) lua_pushnil(state);
        return 3;
    }
    pose->Lock(GFXSkinningData::kLockRead);
    const Vector3 at = pose->GetJointAt(index).vTranslation;
    pose->Unlock();
    lua_pushnumber(state, at.x);
    lua_pushnumber(state, at.y);
    lua_pushnumber(state, at.z);
    return 3;
}

// A running game holding one handle on a shape object that shows a mesh of the subsets asked for,
// skinned by a skeleton of three joints ("Hips", "LeftLeg" and "RightLeg" under it) when asked.
class ShapeSetup {
public:
    explicit ShapeSetup(bool skinned = false, u32 subsets = 0) {
        Game* game = Game::Create();
        if (!game) return;
        oKernel->SetCurrentGame(game);
        game->Release();
        AIStack* stack = oKernel->GetCurrentAIStack();
        pObject = oKernel->GetObjectFactory()->CreateObject(Object::kTypeShape, 1);
        if (!stack || !pObject || !GFXMesh::Create(&pMesh)) return;
        if (skinned && !AddSkeleton()) return;
        for (u32 i = 0; i < subsets; ++i)
            if (!pMesh->CreateSubset()) return;
        auto* shape = static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape));
        shape->CreateMeshInstance(pMesh);
        const GFXMeshInstance* instance = shape->GetMeshInstance();
        const bool posed = instance && (instance->GetFlags() & GFXMeshInstance::kFlagSkinned) &&
                           instance->GetSkinningData() && instance->GetSkinningData()->GetJointCount() == 3;
        if (skinned && !posed) return;
        iHandle = stack->CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
    }
    ~ShapeSetup() {
        if (pObject) pObject->Release();
        if (pMesh) pMesh->Release();
        if (pSkeleton) pSkeleton->Release();
        oKernel->SetCurrentGame(nullptr);
    }
    u32 GetHandle() const { return iHandle; }
    // The left leg's rotation override weight: what the override calls reached.
    float GetLeftLegOverrideWeight() const {
        const auto* shape = static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape));
        u32 index = 0;
        pSkeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(String("LeftLeg")), index);
        return shape->GetMeshInstance()->GetSkinningData()->GetJointAt(index).fRotationOverrideWeight;
    }
    // The diffuse override of the last subset: what the override calls stored.
    u32 GetLastDiffuseOverride() const {
        const auto* shape = static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape));
        const GFXMeshInstance* instance = shape->GetMeshInstance();
        const u32 count = instance->GetOverriddenParamsCount();
        return count ? instance->GetOverriddenParams(count - 1)->cDiffuse.iRGBA : 0;
    }

private:
    bool AddSkeleton() {
        if (!GFXSkeleton::Create(&pSkeleton)) return false;
        const char* const names[] = {"Hips", "LeftLeg", "RightLeg"};
        for (const char* name : names)
            if (!pSkeleton->AddEmptyJoint(String(name))) return false;
        // Joints are kept in the order of their keys.
        for (u32 i = 1; i < 3; ++i) {
            u32 index = 0;
            if (!pSkeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(names[i])), index)) return false;
            pSkeleton->GetJointAt(index).iParentKey = GFXSkeleton::ComputeJointKey(String(names[0]));
            pSkeleton->GetJointAt(index).vLocalTranslation = Vector3(i == 1 ? 0.25f : -0.25f, 0.0f, 0.0f);
        }
        pSkeleton->ComputeAbsoluteValues();
        pMesh->SetSkeleton(pSkeleton);
        return true;
    }

    QuietKernel oKernel;
    Object* pObject = nullptr;
    GFXMesh* pMesh = nullptr;
    GFXSkeleton* pSkeleton = nullptr;
    u32 iHandle = 0;
};

void RunLoop(benchmark::State& bench, lua_CFunction function, const char* call, bool skinned = false) {
    ShapeSetup setup(skinned);
    if (!setup.GetHandle()) return bench.SkipWithError("no game, no shape or no pose");
    lua_State* state = Velmora::Bench::NewHandleCallState(function, setup.GetHandle());
    const int calls = skinned ? 100000 : 1000000;
    const std::string loop = "local f, h = f, h for i = 1, " + std::to_string(calls) + " do " + call + " end";
    Velmora::Bench::RunCallLoop(bench, state, loop.c_str(), calls);
    if (skinned) bench.counters["override_weight"] = setup.GetLeftLegOverrideWeight();
}

// A loop of calls of f on a mesh of that many subsets; counter diffuse: the last subset's override.
void RunOverrideLoop(benchmark::State& bench, lua_CFunction function, const char* call, u32 subsets, int calls) {
    ShapeSetup setup(false, subsets);
    if (!setup.GetHandle()) return bench.SkipWithError("no game or no shape");
    lua_State* state = Velmora::Bench::NewHandleCallState(function, setup.GetHandle());
    const std::string loop = "local f, h = f, h for i = 1, " + std::to_string(calls) + " do " + call + " end";
    Velmora::Bench::RunCallLoop(bench, state, loop.c_str(), calls);
    bench.counters["diffuse"] = static_cast<double>(setup.GetLastDiffuseOverride());
}

constexpr const char* kSubsetDiffuse = "f ( h, 0, 1, 0.5, 0, 1 )";
void BM_ShapeOverrideSubsetDiffuse(benchmark::State& bench) {
    RunOverrideLoop(bench, AIScriptAPI_shape_overrideMeshSubsetMaterialDiffuse, kSubsetDiffuse, 1, 1000000);
}
void BM_ShapeOverrideSubsetDiffuseBare(benchmark::State& bench) {
    RunOverrideLoop(bench, BareOverrideSubsetDiffuse, kSubsetDiffuse, 1, 1000000);
}
void BM_ShapeOverrideMeshDiffuse64(benchmark::State& bench) {
    RunOverrideLoop(bench, AIScriptAPI_shape_overrideMeshMaterialDiffuse, "f ( h, 1, 0.5, 0, 1 )", 64, 10000);
}
void BM_ShapeOverrideMeshDiffuse64SubsetCalls(benchmark::State& bench) {
    RunOverrideLoop(bench, AIScriptAPI_shape_overrideMeshSubsetMaterialDiffuse,
                    "for s = 0, 63 do f ( h, s, 1, 0.5, 0, 1 ) end", 64, 10000);
}

void BM_ShapeSetMeshOpacity(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_shape_setMeshOpacity, "f ( h, 0.5 )");
}
void BM_ShapeSetMeshOpacityBare(benchmark::State& bench) { RunLoop(bench, BareSetOpacity, "f ( h, 0.5 )"); }
void BM_ShapeGetMeshOpacity(benchmark::State& bench) { RunLoop(bench, AIScriptAPI_shape_getMeshOpacity, "f ( h )"); }
void BM_ShapeGetMeshOpacityBare(benchmark::State& bench) { RunLoop(bench, BareGetOpacity, "f ( h )"); }

// The same override every call, so that after the first one nothing is stored or rebuilt.
constexpr const char* kSameOverride = "f ( h, 'LeftLeg', 0, 90, 0, 2, 0.5 )";
constexpr const char* kReadTranslation = "f ( h, 'LeftLeg', 2 )";
void BM_ShapeOverrideJointRotation(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_shape_overrideSkeletonJointRotation, kSameOverride, true);
}
void BM_ShapeOverrideJointRotationBare(benchmark::State& bench) {
    RunLoop(bench, BareOverrideRotation, kSameOverride, true);
}
void BM_ShapeGetJointTranslation(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_shape_getSkeletonJointTranslation, kReadTranslation, true);
}
void BM_ShapeGetJointTranslationBare(benchmark::State& bench) {
    RunLoop(bench, BareGetTranslation, kReadTranslation, true);
}

}  // namespace

BENCHMARK(BM_ShapeOverrideJointRotation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeOverrideJointRotationBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeGetJointTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeGetJointTranslationBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeSetMeshOpacity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeSetMeshOpacityBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeGetMeshOpacity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeGetMeshOpacityBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeOverrideSubsetDiffuse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeOverrideSubsetDiffuseBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeOverrideMeshDiffuse64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeOverrideMeshDiffuse64SubsetCalls)->Unit(benchmark::kMillisecond);
