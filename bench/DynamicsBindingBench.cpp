// dynamics.addForce, dynamics.getLinearVelocity and dynamics.setHingeJointAxisAngleLimitMin on one
// body, 10^6 calls each from a Lua loop through the package's bindings, against bare Lua C
// functions that find the controller by the same handle path and add the force, push the velocity
// (with no space conversion) or store the limit under the name's key.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::NativeSetup;

namespace {

// The controller of the object handle at index 1, or null.
DYNController* BareController(lua_State* state) {
    // The flag is tested before the getter is called, so an object without a controller gives
    // null, as does a handle that finds no object.
    const Object* object = Velmora::Bench::BareObjectArgument(state);
    return object && (object->GetFlags() & Object::kFlagHasDYNController) ? object->GetDYNController() : nullptr;
}

int BareAddForce(lua_State* state) {
    // Indices 2 to 4 are the force's x, y and z. The loop's fifth argument is not read here.
    // Without a controller the call does nothing and still returns no results.
    if (DYNController* controller = BareController(state))
        controller->AddForce(Vector3(static_cast<float>(lua_tonumber(state, 2)), static_cast<float>(lua_tonumber(state, 3)),
                                     static_cast<float>(lua_tonumber(state, 4))));
    return 0;
}

int BareGetLinearVelocity(lua_State* state) {
    const DYNController* controller = BareController(state);
    // Without a controller a default vector is pushed, so the Lua caller gets three numbers in
    // either case.
    const Vector3 v = controller ? controller->GetLinearVelocity() : Vector3();
    lua_pushnumber(state, v.x);
    lua_pushnumber(state, v.y);
    lua_pushnumber(state, v.z);
    // The count tells Lua how many values on top of the stack are results; the first pushed, x, is
    // the first result.
    return 3;
}

int BareSetHingeJointAxisAngleLimitMin(lua_State* state) {
    size_t length = 0;
    // The pointer belongs to Lua and holds while the string is on the stack, which covers its use
    // below. Taking the length here spares a scan for the terminator.
    const char* name = lua_tolstring(state, 2, &length);
    // The script passes degrees and the controller is given radians: the factor is pi / 180, so 90
    // becomes about 1.5708.
    if (DYNController* controller = BareController(state))
        controller->SetHingeJointAxisAngleLimitMin(AIScriptAPISubItemKey(StringView(name, static_cast<u32>(length))),
                                                   static_cast<float>(lua_tonumber(state, 3)) * 0.017453292f);
    return 0;
}

// A running game holding one handle on an object with a box body description and a hinge joint
// named "hinge".
class BodySetup {
public:
    // Each early return leaves iHandle at 0, which IsReady reports as a failed setup. The handle
    // is made last, so a usable one implies that the object and its controller exist.
    BodySetup() {
        if (!oNative.Stack()) return;
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 1);
        if (!pObject || !pObject->CreateDYNController()) return;
        pObject->GetDYNController()->CreateBoxBody(Vector3(1.0f, 1.0f, 1.0f));
        // Three different components, so the velocity loop reads back a vector that is not all
        // zero.
        pObject->GetDYNController()->SetLinearVelocity(Vector3(1.0f, 2.0f, 3.0f));
        // The key is made from the name by the same function as in the bare setter, so both refer
        // to the same joint. The 5 is the length of "hinge" and must change with it.
        pObject->GetDYNController()->CreateHingeJoint(AIScriptAPISubItemKey(StringView("hinge", 5)), nullptr);
        iHandle = oNative.Stack()->CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
    }
    // The destructor's body runs before the members are destroyed, so the object is released while
    // oNative still exists. The null check covers a setup that stopped before the object was made.
    ~BodySetup() {
        if (pObject) pObject->Release();
    }
    u32 GetHandle() const { return iHandle; }
    bool IsReady() const { return iHandle != 0 && iHandle != AIStack::kInvalidHandle; }

private:
    // Declared first, so it is constructed before the object is requested and destroyed after the
    // other members.
    NativeSetup oNative;
    Object* pObject = nullptr;
    u32 iHandle = 0;
};

// Sets up a body for this run, hands its handle and the function under test to a Lua state, and
// runs the loop text there. The setup is a local, so the handle's object outlives the whole loop.
void RunLoop(benchmark::State& bench, lua_CFunction function, const char* loop) {
    BodySetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no body");
    lua_State* state = Velmora::Bench::NewHandleCallState(function, setup.GetHandle());
    Velmora::Bench::RunMillionCallLoop(bench, state, loop);
}

// Copying the globals f and h into locals first keeps a million global lookups out of the
// measurement. The y component grows with i from 0.00001 to 10, while x stays 0 and z stays 1.
const char* const kAddForceLoop = "local f, h = f, h for i = 1, 1000000 do f ( h, 0, i * 0.00001, 1, 0 ) end";
// The three results are assigned to locals, so the cost of returning them is part of each call.
// The bare function ignores the 0.
const char* const kGetVelocityLoop = "local f, h = f, h for i = 1, 1000000 do local x, y, z = f ( h, 0 ) end";
// The name must match the joint made in BodySetup. The limit rises from 0.0001 to 100 degrees,
// about 1.745 radians.
const char* const kAngleLimitLoop = "local f, h = f, h for i = 1, 1000000 do f ( h, 'hinge', i * 0.0001 ) end";

// Each binding and its bare counterpart run the same loop text, so the loop's own cost is in both
// times and their difference comes from the functions called.
void BM_DynamicsAddForce(benchmark::State& bench) { RunLoop(bench, AIScriptAPI_dynamics_addForce, kAddForceLoop); }
void BM_DynamicsAddForceBare(benchmark::State& bench) { RunLoop(bench, BareAddForce, kAddForceLoop); }
void BM_DynamicsGetLinearVelocity(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_dynamics_getLinearVelocity, kGetVelocityLoop);
}
void BM_DynamicsGetLinearVelocityBare(benchmark::State& bench) {
    RunLoop(bench, BareGetLinearVelocity, kGetVelocityLoop);
}
void BM_DynamicsSetHingeJointAxisAngleLimitMin(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_dynamics_setHingeJointAxisAngleLimitMin, kAngleLimitLoop);
}
void BM_DynamicsSetHingeJointAxisAngleLimitMinBare(benchmark::State& bench) {
    RunLoop(bench, BareSetHingeJointAxisAngleLimitMin, kAngleLimitLoop);
}

}  // namespace

BENCHMARK(BM_DynamicsAddForce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicsAddForceBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicsGetLinearVelocity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicsGetLinearVelocityBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicsSetHingeJointAxisAngleLimitMin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicsSetHingeJointAxisAngleLimitMinBare)->Unit(benchmark::kMillisecond);
