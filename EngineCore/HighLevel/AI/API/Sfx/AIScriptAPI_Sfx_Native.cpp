// The "sfx" package's native bindings, each one call of AIScriptAPISfx as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.h"

namespace Velmora {
namespace EngineCore {

// A kill box: the minimum bounds, then the maximum ones.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const Box& value) {
    // Fills results[0] to results[2]. The returned count is ignored, so both constants in the next
    // line rely on a corner taking exactly three slots.
    AIScriptAPIWriteNativeResult(results, value.min);
    // Unlike the Lua stack, the array doesn't advance by itself, so the second corner needs an
    // explicit offset. The maximum lands in results[3] to results[5] and the return is 3 + 3 = 6.
    // The offset and the added constant must change together: a smaller offset would overwrite
    // part of the minimum, a larger one would leave a gap that the count doesn't cover. No
    // capacity is passed in, so the caller's array must have room for six entries.
    return 3 + AIScriptAPIWriteNativeResult(results + 3, value.max);
}

// The names argc, args and results come from the AISCRIPTAPI_NATIVE_PARAMETERS macro, so renaming
// a parameter there breaks the bodies here. There is no lua_State on this path: arguments come in
// through args and values go out through results. The return value is the template's own, passed
// on unchanged.
int KVEX_AIScriptAPI_sfx_getParticleEmitterCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterCount>(argc, args, results);
}
// Script and native bindings name the same AIScriptAPISfx function, so a change in its behaviour
// reaches both callers. A new operation needs a wrapper in each of the two .cpp files as well as
// its declarations.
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
// The pause-all request stays one operation, as in the Lua binding. A native caller doesn't have
// to ask for the emitter count and go through the positions itself.
int KVEX_AIScriptAPI_sfx_pauseAllParticleEmitters(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::PauseAllParticleEmitters>(argc, args, results);
}
// Declared through the .def expansion in the header, unlike the position binding further down,
// which the header declares by hand. The two remain different operations on the native side as
// well.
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
// The wrapper does no scaling or conversion of its own, so a factor given by native code and one
// given by a script meet the same rules in the operation.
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
// Getters have the same signature as setters. What differs is what the operation returns, which
// the template turns into entries of results and a count, so a caller should go by the returned
// count and not assume a fixed number of entries.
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
// Each query about live particles is a fresh call into AIScriptAPISfx. No snapshot is held here
// between reading the count and reading a particle's position or size.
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
// Takes the same path as the numeric getters; nothing in the wrapper is particular to a name. Any
// handling special to its result type belongs to the template and its result writers.
int KVEX_AIScriptAPI_sfx_getParticleEmitterNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterNameAt>(argc, args, results);
}
// Setting the bounds doesn't use the Box writer at the top, which handles results only; the
// incoming values are taken from args.
int KVEX_AIScriptAPI_sfx_setParticleEmitterKillBoxAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterKillBoxAt>(argc, args, results);
}
// The getter that the Box writer at the top exists for. A caller must supply at least six result
// entries, and finds the minimum in the first three and the maximum in the last three, the same
// order a script sees.
int KVEX_AIScriptAPI_sfx_getParticleEmitterKillBoxAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterKillBoxAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleEmitterUseKillBoxAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterUseKillBoxAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleEmitterUseKillBoxAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleEmitterUseKillBoxAt>(argc, args, results);
}
// Whether the force is used and what the force is are set by two operations. A native caller that
// wants both makes two calls, since neither wrapper calls the other.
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
// Native code calls this one by its C++ name, not through an identifier. Renaming it therefore
// means updating the hand-written declaration in the header and the callers, and the .def rows
// won't point out a mismatch.
int KVEX_AIScriptAPI_sfx_setParticleEmitterPositionAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterPositionAt>(argc, args, results);
}
// The same hand-written declaration applies as for the position binding. If this signature changed
// alone, the definition would become a separate overload and callers of the declared one would
// fail at link time.
int KVEX_AIScriptAPI_sfx_setParticleEmitterOrientationAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleEmitterOrientationAt>(argc, args, results);
}

// Whatever the operation returns for a new field is passed on as results and a count. The wrapper
// records nothing about the field, so a caller that wants to address it later must keep its
// position.
int KVEX_AIScriptAPI_sfx_addParticleAttractorField(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::AddParticleAttractorField>(argc, args, results);
}
// Removal is by a single call, and the wrapper doesn't adjust positions the caller may be holding.
// How the remaining fields are numbered afterwards is decided in AIScriptAPISfx.
int KVEX_AIScriptAPI_sfx_removeParticleAttractorField(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::RemoveParticleAttractorField>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_removeAllParticleAttractorFields(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::RemoveAllParticleAttractorFields>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleAttractorFieldCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleAttractorFieldCount>(argc, args, results);
}
// Reports the kind of shape an attractor has, which is what the package's attractor shape constant
// relates to. That constant sits in the table in AIScriptAPI_Sfx.cpp, not here.
int KVEX_AIScriptAPI_sfx_getParticleAttractorFieldShapeType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleAttractorFieldShapeType>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleAttractorFieldStrength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleAttractorFieldStrength>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleAttractorFieldStrength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleAttractorFieldStrength>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleAttractorFieldPointPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleAttractorFieldPointPosition>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleAttractorFieldPointPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleAttractorFieldPointPosition>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_addParticleVortexField(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::AddParticleVortexField>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_removeParticleVortexField(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::RemoveParticleVortexField>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_removeAllParticleVortexFields(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::RemoveAllParticleVortexFields>(argc, args, results);
}
// Attractor, vortex and turbulence fields each have a strength operation of their own. The same
// position can therefore mean a different field depending on which wrapper is called.
int KVEX_AIScriptAPI_sfx_setParticleVortexFieldStrength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleVortexFieldStrength>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleVortexFieldStrength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleVortexFieldStrength>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleVortexFieldOrbitalSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleVortexFieldOrbitalSpeed>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleVortexFieldOrbitalSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleVortexFieldOrbitalSpeed>(argc, args, results);
}
// A damping is set apart from the value it goes with. Setting an orbital speed makes no damping
// call from here, so a caller changing both must make both calls.
int KVEX_AIScriptAPI_sfx_setParticleVortexFieldOrbitalSpeedDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleVortexFieldOrbitalSpeedDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleVortexFieldOrbitalSpeedDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleVortexFieldOrbitalSpeedDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleVortexFieldRadialPull(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleVortexFieldRadialPull>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleVortexFieldRadialPull(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleVortexFieldRadialPull>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleVortexFieldRadialPullDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleVortexFieldRadialPullDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleVortexFieldRadialPullDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleVortexFieldRadialPullDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleVortexFieldAxialDrop(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleVortexFieldAxialDrop>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleVortexFieldAxialDrop(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleVortexFieldAxialDrop>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleVortexFieldAxialDropDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleVortexFieldAxialDropDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleVortexFieldAxialDropDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleVortexFieldAxialDropDamping>(argc, args, results);
}
// Write only at this level, as in the Lua binding: no wrapper here returns a vortex position.
int KVEX_AIScriptAPI_sfx_setParticleVortexFieldPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleVortexFieldPosition>(argc, args, results);
}
// Turbulence has the smallest set of the three kinds of field: add, remove, clear, and a setter
// and getter each for strength and frequency. There is no position or count wrapper for it.
int KVEX_AIScriptAPI_sfx_addParticleTurbulenceField(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::AddParticleTurbulenceField>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_removeParticleTurbulenceField(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::RemoveParticleTurbulenceField>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_removeAllParticleTurbulenceFields(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::RemoveAllParticleTurbulenceFields>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleTurbulenceFieldStrength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleTurbulenceFieldStrength>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleTurbulenceFieldStrength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleTurbulenceFieldStrength>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setParticleTurbulenceFieldFrequency(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetParticleTurbulenceFieldFrequency>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getParticleTurbulenceFieldFrequency(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetParticleTurbulenceFieldFrequency>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getTrailCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetTrailCount>(argc, args, results);
}
// Anchor 0 and anchor 1 go to separate operations, so between the two calls a trail can have one
// anchor updated and the other not yet. The wrappers do nothing to group them.
int KVEX_AIScriptAPI_sfx_setTrailAnchor0At(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetTrailAnchor0At>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_setTrailAnchor1At(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetTrailAnchor1At>(argc, args, results);
}
// The trail opacity pair is also declared by hand in the header and called by name from native
// code. The emitter opacity pair above is declared through the .def instead, so the two pairs are
// maintained in different places.
int KVEX_AIScriptAPI_sfx_setTrailOpacityAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::SetTrailOpacityAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_getTrailOpacityAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::GetTrailOpacityAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_startTrailAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::StartTrailAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_pauseTrailAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::PauseTrailAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_stopTrailAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::StopTrailAt>(argc, args, results);
}
// The all-trails forms end the set as single calls. What happens when the object has no trails is
// left to the operation, since the wrapper makes the call without looking at the trail count.
int KVEX_AIScriptAPI_sfx_startAllTrails(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::StartAllTrails>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_pauseAllTrails(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::PauseAllTrails>(argc, args, results);
}
int KVEX_AIScriptAPI_sfx_stopAllTrails(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISfx::StopAllTrails>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
