// The "sfx" package's native bindings, each one call of AIScriptAPISfx as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.h"

namespace Velmora {
namespace EngineCore {

// A live particle's position: three numbers, or three nils when there is no such particle.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPISfxParticlePosition& value) {
    if (value.bFound) return AIScriptAPIWriteNativeResult(results, value.vValue);
    for (int i = 0; i < 3; ++i) WriteNativeNil(results[i]);
    return 3;
}
// A live particle's size: a number, or nil.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPISfxParticleSize& value) {
    return value.bFound ? WriteNativeNumber(results[0], value.fValue) : WriteNativeNil(results[0]);
}
// A kill box: the minimum bounds, then the maximum ones.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const Box& value) {
    AIScriptAPIWriteNativeResult(results, value.min);
    return 3 + AIScriptAPIWriteNativeResult(results + 3, value.max);
}

int KVEX_AIScriptAPI_sfx_getParticleEmitterCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterCount>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_startParticleEmitterAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::StartParticleEmitterAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_startAllParticleEmitters(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::StartAllParticleEmitters>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_stopParticleEmitterAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::StopParticleEmitterAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_stopAllParticleEmitters(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::StopAllParticleEmitters>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_pauseParticleEmitterAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::PauseParticleEmitterAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_pauseAllParticleEmitters(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::PauseAllParticleEmitters>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterTranslationAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterTranslationAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterRotationAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterRotationAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterUniformScaleAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterUniformScaleAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterGenerationRateAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterGenerationRateAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterLifeTimeFactorAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterLifeTimeFactorAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterInitialSpeedFactorAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterInitialSpeedFactorAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterInitialCountFactorAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterInitialCountFactorAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterMaxCountLimitAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterMaxCountLimitAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterUniformScaleAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterUniformScaleAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterGenerationRateAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterGenerationRateAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterLifeTimeFactorAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterLifeTimeFactorAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterInitialSpeedFactorAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterInitialSpeedFactorAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterInitialCountFactorAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterInitialCountFactorAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterMaxCountLimitAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterMaxCountLimitAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterAliveParticleCountAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterAliveParticleCountAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterAliveParticlePositionAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterAliveParticlePositionAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterAliveParticleSizeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterAliveParticleSizeAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterOpacityAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterOpacityAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterOpacityAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterOpacityAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterNameAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterKillBoxAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterKillBoxAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterKillBoxAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterKillBoxAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterUseKillBoxAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterUseKillBoxAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterUseKillBoxAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterUseKillBoxAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterUseCustomForce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterUseCustomForce>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterUseCustomForce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterUseCustomForce>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterCustomForce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterCustomForce>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterCustomForce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterCustomForce>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterPositionAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterPositionAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterOrientationAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterOrientationAt>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
