// The "dynamics" package: its tables and bindings, each one call of AIScriptAPIDynamics.
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPIDynamics.h"

namespace Velmora {
namespace EngineCore {

int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIDynamicsNumber& value) {
    if (value.bValid) return PushNumberResult(state, value.fValue);
    lua_pushnil(state);
    return 1;
}

int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIDynamicsVector& value) {
    if (value.bValid) return AIScriptAPIPushResult(state, value.oValue);
    for (int i = 0; i < 3; ++i) lua_pushnil(state);
    return 3;
}

namespace {
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

constexpr AIScriptAPI_Dynamics::AIScriptAPI_Dynamics() : AIScriptAPIPackage("dynamics", kFunctions, kConstants) {}

const AIScriptAPI_Dynamics AIScriptAPI_Dynamics::oInstance;

int AIScriptAPI_dynamics_getBodyType(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetBodyType>(state);
}
int AIScriptAPI_dynamics_createSphereBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateSphereBody>(state);
}
int AIScriptAPI_dynamics_createBoxBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateBoxBody>(state);
}
int AIScriptAPI_dynamics_createCapsuleBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateCapsuleBody>(state);
}
int AIScriptAPI_dynamics_createCompositeBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateCompositeBody>(state);
}
int AIScriptAPI_dynamics_addCompositeBodySphereGeometry(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddCompositeBodySphereGeometry>(state);
}
int AIScriptAPI_dynamics_addCompositeBodyBoxGeometry(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddCompositeBodyBoxGeometry>(state);
}
int AIScriptAPI_dynamics_addCompositeBodyCapsuleGeometry(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddCompositeBodyCapsuleGeometry>(state);
}
int AIScriptAPI_dynamics_finalizeCompositeBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::FinalizeCompositeBody>(state);
}
int AIScriptAPI_dynamics_destroyBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::DestroyBody>(state);
}
int AIScriptAPI_dynamics_setOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetOffset>(state);
}
int AIScriptAPI_dynamics_getOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetOffset>(state);
}
int AIScriptAPI_dynamics_setMass(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetMass>(state);
}
int AIScriptAPI_dynamics_getMass(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetMass>(state);
}
int AIScriptAPI_dynamics_setKinematic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetKinematic>(state);
}
int AIScriptAPI_dynamics_isKinematic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::IsKinematic>(state);
}
int AIScriptAPI_dynamics_setFriction(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kFriction>>(state);
}
int AIScriptAPI_dynamics_getFriction(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kFriction>>(state);
}
int AIScriptAPI_dynamics_setBounce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounce>>(state);
}
int AIScriptAPI_dynamics_getBounce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounce>>(state);
}
int AIScriptAPI_dynamics_setBounceThreshold(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounceThreshold>>(state);
}
int AIScriptAPI_dynamics_getBounceThreshold(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounceThreshold>>(state);
}
int AIScriptAPI_dynamics_setLinearDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetLinearDamping>(state);
}
int AIScriptAPI_dynamics_setLinearDampingEx(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetLinearDampingEx>(state);
}
int AIScriptAPI_dynamics_getLinearDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLinearDamping>(state);
}
int AIScriptAPI_dynamics_setAngularDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetAngularDamping>(state);
}
int AIScriptAPI_dynamics_setAngularDampingEx(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetAngularDampingEx>(state);
}
int AIScriptAPI_dynamics_getAngularDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetAngularDamping>(state);
}
int AIScriptAPI_dynamics_addForce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddForce>(state);
}
int AIScriptAPI_dynamics_addTorque(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddTorque>(state);
}
int AIScriptAPI_dynamics_addLinearImpulse(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddLinearImpulse>(state);
}
int AIScriptAPI_dynamics_addAngularImpulse(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddAngularImpulse>(state);
}
int AIScriptAPI_dynamics_getAngularVelocity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetAngularVelocity>(state);
}
int AIScriptAPI_dynamics_setAngularVelocity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetAngularVelocity>(state);
}
int AIScriptAPI_dynamics_setAngularSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>>(state);
}
int AIScriptAPI_dynamics_getAngularSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>>(state);
}
int AIScriptAPI_dynamics_getLinearVelocity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLinearVelocity>(state);
}
int AIScriptAPI_dynamics_setLinearVelocity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetLinearVelocity>(state);
}
int AIScriptAPI_dynamics_getLinearSpeed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLinearSpeed>(state);
}
int AIScriptAPI_dynamics_setLinearSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>>(state);
}
int AIScriptAPI_dynamics_getLinearSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>>(state);
}
int AIScriptAPI_dynamics_setGuardBox(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetGuardBox>(state);
}
int AIScriptAPI_dynamics_enableDynamics(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableDynamics>(state);
}
int AIScriptAPI_dynamics_enableCollisions(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableCollisions>(state);
}
int AIScriptAPI_dynamics_enableRotations(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableRotations>(state);
}
int AIScriptAPI_dynamics_enableGuardBox(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableGuardBox>(state);
}
int AIScriptAPI_dynamics_enableGravity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableGravity>(state);
}
int AIScriptAPI_dynamics_enableAutoIdle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableAutoIdle>(state);
}
int AIScriptAPI_dynamics_setCollisionCategoryBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetCollisionCategoryBit>(state);
}
int AIScriptAPI_dynamics_getCollisionCategoryBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetCollisionCategoryBit>(state);
}
int AIScriptAPI_dynamics_setCollisionMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetCollisionMaskBit>(state);
}
int AIScriptAPI_dynamics_getCollisionMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetCollisionMaskBit>(state);
}
int AIScriptAPI_dynamics_setAutoIdleLinearThreshold(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleLinearThreshold>>(state);
}
int AIScriptAPI_dynamics_setAutoIdleAngularThreshold(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleAngularThreshold>>(state);
}
int AIScriptAPI_dynamics_setAutoIdleTime(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleTime>>(state);
}
int AIScriptAPI_dynamics_setIdle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetIdle>(state);
}
int AIScriptAPI_dynamics_isIdle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::IsIdle>(state);
}
int AIScriptAPI_dynamics_getLastCollisionTime(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionTime>(state);
}
int AIScriptAPI_dynamics_getLastCollisionContactCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionContactCount>(state);
}
int AIScriptAPI_dynamics_getLastCollisionContactPositionAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionContactPositionAt>(state);
}
int AIScriptAPI_dynamics_getLastCollisionContactNormalAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionContactNormalAt>(state);
}
int AIScriptAPI_dynamics_getLastCollisionContactObjectAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionContactObjectAt>(state);
}
int AIScriptAPI_dynamics_setCenterOfGravityOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetCenterOfGravityOffset>(state);
}
int AIScriptAPI_dynamics_getCenterOfGravityOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetCenterOfGravityOffset>(state);
}
int AIScriptAPI_dynamics_setSoftness(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kSoftness>>(state);
}
int AIScriptAPI_dynamics_getSoftness(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kSoftness>>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
