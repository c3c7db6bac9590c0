// group.getSubObjectAt over a group of 1,000 members, each index once per pass and 10^3 passes
// (10^6 calls): from a Lua loop through the package's binding and through its native slot from a
// C++ loop, against a bare Lua C function that finds the group by the same handle path, reads the
// member and hands out its handle the same way. Every call appends a handle to the running game's
// table; the table is emptied after each pass, as the end of a handler call empties it, inside the
// timed part.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Group/AIScriptAPI_Group.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::NativeSetup;

namespace {

constexpr u32 kMembers = 1000;
constexpr u32 kPasses = 1000;

// A running game with a scene holding a group of kMembers dummies.
class GroupSetup {
public:
    GroupSetup() {
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        pGroup = pScene ? pScene->CreateObject(Object::kTypeGroup) : nullptr;
        ObjectGroupAttributes* group = pGroup ? pGroup->GetGroupAttributes() : nullptr;
        for (u32 i = 0; group && i < kMembers; ++i) {
            Object* member = pScene->CreateObject(0);
            if (!member || !group->AddSubObject(member, false, kInvalidIndex)) break;
        }
        bReady = group && group->GetSubObjectCount() == kMembers && oNative.Stack();
    }
    ~GroupSetup() {
        if (oNative.Stack()) oNative.Stack()->ClearTemporaryHandles();
        if (pScene) pScene->Release();
    }
    bool IsReady() const { return bReady; }
    const NativeSetup& Native() const { return oNative; }
    // The table emptied, then the group's handle made again (it takes the first entry).
    KVEX::AIVariable FreshGroupHandle() const { return oNative.FreshHandle(AIStack::kHandleObject, pGroup); }

private:
    NativeSetup oNative;
    Scene* pScene = nullptr;
    Object* pGroup = nullptr;
    bool bReady = false;
};

GroupSetup* gGroupSetup = nullptr;

// Lua's view of the end of a pass: the table emptied, the group's new handle returned.
int NextGroupPass(lua_State* state) {
    AIStack::PushTemporaryHandle(state, gGroupSetup->FreshGroupHandle().GetHandleValue());
    return 1;
}

int BareGetSubObjectAt(lua_State* state) {
    const Object* object = Velmora::Bench::BareObjectArgument(state, Object::kTypeGroup);
    const ObjectGroupAttributes* group = object ? object->GetGroupAttributes() : nullptr;
    const u32 index = static_cast<u32>(lua_tonumber(state, 2));
    if (!group || index >= group->GetSubObjectCount()) {
        lua_pushnil(state);
        return 1;
    }
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    AIStack::PushTemporaryHandle(
        state, stack->CreateTemporaryHandle(AIStack::kHandleObject, group->GetSubObjectAt(index), false));
    return 1;
}

void RunLoop(benchmark::State& bench, lua_CFunction function) {
    GroupSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no group");
    gGroupSetup = &setup;
    Velmora::Bench::RunThousandPassLoop(bench, function, NextGroupPass);
    gGroupSetup = nullptr;
}

void BM_GroupGetSubObjectAtScript(benchmark::State& bench) { RunLoop(bench, AIScriptAPI_group_getSubObjectAt); }
void BM_GroupGetSubObjectAtBare(benchmark::State& bench) { RunLoop(bench, BareGetSubObjectAt); }

void BM_GroupGetSubObjectAtNative(benchmark::State& bench) {
    GroupSetup setup;
    const KVEX::AINativeFunction get = setup.IsReady() ? setup.Native().Find("group", "getSubObjectAt") : nullptr;
    if (!get) return bench.SkipWithError("group.getSubObjectAt has no slot");
    KVEX::AIVariable args[2] = {setup.FreshGroupHandle(), {}};
    KVEX::AIVariable result = {};
    for (auto _ : bench) {
        for (u32 pass = 0; pass < kPasses; ++pass) {
            for (u32 i = 0; i < kMembers; ++i) {
                args[1].SetNumberValue(static_cast<float>(i));
                benchmark::DoNotOptimize(get(2, args, &result));
            }
            args[0] = setup.FreshGroupHandle();
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kPasses * kMembers);
}

}  // namespace

BENCHMARK(BM_GroupGetSubObjectAtScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupGetSubObjectAtNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupGetSubObjectAtBare)->Unit(benchmark::kMillisecond);
