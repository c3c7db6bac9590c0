// The "dynamics" package's native bindings, each one call of AIScriptAPIDynamics as its script
// twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPIDynamics.h"
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.h"

namespace Velmora {
namespace EngineCore {

int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIDynamicsNumber& value) {
    return value.bValid ? WriteNativeNumber(results[0], value.fValue) : WriteNativeNil(results[0]);
}

int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIDynamicsVector& value) {
    if (value.bValid) return AIScriptAPIWriteNativeResult(results, value.oValue);
    for (int i = 0; i < 3; ++i) WriteNativeNil(results[i]);
    return 3;
}

int KVEX_AIScriptAPI_dynamics_getBodyType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetBodyType>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createSphereBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateSphereBody>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createBoxBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateBoxBody>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createCapsuleBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateCapsuleBody>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createCompositeBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateCompositeBody>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addCompositeBodySphereGeometry(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddCompositeBodySphereGeometry>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addCompositeBodyBoxGeometry(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddCompositeBodyBoxGeometry>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addCompositeBodyCapsuleGeometry(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddCompositeBodyCapsuleGeometry>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_finalizeCompositeBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::FinalizeCompositeBody>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_destroyBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::DestroyBody>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setMass(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetMass>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getMass(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetMass>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setKinematic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetKinematic>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_isKinematic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::IsKinematic>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setFriction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kFriction>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getFriction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kFriction>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setBounce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounce>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getBounce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounce>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setBounceThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounceThreshold>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getBounceThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounceThreshold>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setLinearDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetLinearDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setLinearDampingEx(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetLinearDampingEx>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLinearDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLinearDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAngularDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetAngularDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAngularDampingEx(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetAngularDampingEx>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getAngularDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetAngularDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addForce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddForce>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addTorque(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddTorque>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addLinearImpulse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddLinearImpulse>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addAngularImpulse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddAngularImpulse>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getAngularVelocity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetAngularVelocity>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAngularVelocity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetAngularVelocity>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAngularSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getAngularSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLinearVelocity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLinearVelocity>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setLinearVelocity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetLinearVelocity>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLinearSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLinearSpeed>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setLinearSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLinearSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setGuardBox(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetGuardBox>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableDynamics(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableDynamics>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableCollisions(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableCollisions>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableRotations(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableRotations>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableGuardBox(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableGuardBox>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableGravity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableGravity>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableAutoIdle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableAutoIdle>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setCollisionCategoryBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetCollisionCategoryBit>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getCollisionCategoryBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetCollisionCategoryBit>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setCollisionMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetCollisionMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getCollisionMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetCollisionMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAutoIdleLinearThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleLinearThreshold>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAutoIdleAngularThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleAngularThreshold>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAutoIdleTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleTime>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setIdle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetIdle>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_isIdle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::IsIdle>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLastCollisionTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionTime>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLastCollisionContactCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionContactCount>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLastCollisionContactPositionAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionContactPositionAt>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLastCollisionContactNormalAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionContactNormalAt>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLastCollisionContactObjectAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionContactObjectAt>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setCenterOfGravityOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetCenterOfGravityOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getCenterOfGravityOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetCenterOfGravityOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setSoftness(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kSoftness>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getSoftness(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kSoftness>>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
