// The "sfx" package: its tables and bindings, each one call of AIScriptAPISfx, and how its kill
// box results reach Lua.
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Lets Lua scripts drive an sfx object's effects: a script call goes through a row of kFunctions
// to a binding below, which hands its lua_State to AIScriptAPIBinding, instantiated for one
// AIScriptAPISfx operation, and returns the result count that comes back. The tables and the
// bindings' declarations expand from the same .def file, so a row, its declaration and its
// definition have to agree by name. The package object joins both tables under the name scripts
// use. The bindings keep nothing between calls, so any order of calls that matters is a matter for
// AIScriptAPISfx.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The same .def is read again with a different macro set, so function rows must expand to nothing
// in this pass. The .def also has to undefine what it consumes, because the header has already
// given AISCRIPTAPI_FUNCTION two different bodies before this file gives it a third. The end row
// marks where the table stops and must stay last; it also keeps the array from being empty if the
// .def had no constants.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// The arguments are a literal and two arrays with static storage, so the constructor can run
// during compilation. It has to stand above oInstance, since a constexpr constructor can take part
// in constant evaluation only once it is defined. Being private, it keeps code outside the class
// from constructing a second package.
constexpr AIScriptAPI_Sfx::AIScriptAPI_Sfx() : AIScriptAPIPackage("sfx", kFunctions, kConstants) {}

// Constant initialisation means that what the constructor stores is in place before any dynamic
// initialiser runs, so another translation unit can reach this object during its own start-up
// whatever the link order. Giving the constructor work that can't be done at compile time would
// lose that.
const AIScriptAPI_Sfx AIScriptAPI_Sfx::oInstance;

// This overload lets the binding template return a Box like a simpler result. It isn't recursive:
// the calls inside pick the overload for the type of min and max. Six values fit in the 20 free
// stack slots Lua guarantees to a C function on entry, so no lua_checkstack is needed for them.
int AIScriptAPIPushResult(lua_State* state, const Box& value) {
    // The minimum goes first because Lua hands results to the script in the order they were
    // pushed. The count this call returns is dropped, and the constant in the return below takes
    // its place.
    AIScriptAPIPushResult(state, value.min);
    // Lua reads the returned number as how many values on top of the stack are results: 3 + 3 = 6
    // here. If a corner came to push four values while the constant stayed at 3, the sum would be
    // 7 for 8 pushed values, and Lua would discard the first minimum value and shift the rest.
    return 3 + AIScriptAPIPushResult(state, value.max);
}

// The operation is a template argument, so it is fixed at compile time and the wrapper keeps the
// plain int(lua_State*) form that Lua requires of a C function. Arguments are read and results
// pushed inside the template, not here. No type is given that could pick an overload, so the
// operation's name must stand for a single function.
int AIScriptAPI_sfx_getParticleEmitterCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterCount>(state);
}
int AIScriptAPI_sfx_startParticleEmitterAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::StartParticleEmitterAt>(state);
}
// The one-emitter and all-emitters forms are separate operations, not one with an optional
// position. There is no loop at this level; going through the emitters is up to AIScriptAPISfx.
int AIScriptAPI_sfx_startAllParticleEmitters(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::StartAllParticleEmitters>(state);
}
int AIScriptAPI_sfx_stopParticleEmitterAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::StopParticleEmitterAt>(state);
}
int AIScriptAPI_sfx_stopAllParticleEmitters(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::StopAllParticleEmitters>(state);
}
int AIScriptAPI_sfx_pauseParticleEmitterAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::PauseParticleEmitterAt>(state);
}
int AIScriptAPI_sfx_pauseAllParticleEmitters(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::PauseAllParticleEmitters>(state);
}
// Not the same operation as SetParticleEmitterPositionAt further down, although the names are
// close; the same holds for rotation and orientation. Replacing one by the other would change what
// existing scripts get.
int AIScriptAPI_sfx_setParticleEmitterTranslationAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterTranslationAt>(state);
}
int AIScriptAPI_sfx_setParticleEmitterRotationAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterRotationAt>(state);
}
int AIScriptAPI_sfx_setParticleEmitterUniformScaleAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterUniformScaleAt>(state);
}
int AIScriptAPI_sfx_setParticleEmitterGenerationRateAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterGenerationRateAt>(state);
}
// The factor bindings differ by a word or two, and a wrapper's type doesn't depend on its
// operation. A wrapper bound to the wrong factor would therefore still compile and show up only
// when a script runs.
int AIScriptAPI_sfx_setParticleEmitterLifeTimeFactorAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterLifeTimeFactorAt>(state);
}
int AIScriptAPI_sfx_setParticleEmitterInitialSpeedFactorAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterInitialSpeedFactorAt>(state);
}
int AIScriptAPI_sfx_setParticleEmitterInitialCountFactorAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterInitialCountFactorAt>(state);
}
// The script's value isn't clamped or checked in the wrapper, so any limit on it belongs in the
// operation, where the native binding gets it too.
int AIScriptAPI_sfx_setParticleEmitterMaxCountLimitAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterMaxCountLimitAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterUniformScaleAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterUniformScaleAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterGenerationRateAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterGenerationRateAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterLifeTimeFactorAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterLifeTimeFactorAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterInitialSpeedFactorAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterInitialSpeedFactorAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterInitialCountFactorAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterInitialCountFactorAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterMaxCountLimitAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterMaxCountLimitAt>(state);
}
// The count, position and size of live particles come from three separate calls. Nothing ties them
// together here, so a count read earlier isn't remembered when a position or size is asked for.
int AIScriptAPI_sfx_getParticleEmitterAliveParticleCountAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterAliveParticleCountAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterAliveParticlePositionAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterAliveParticlePositionAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterAliveParticleSizeAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterAliveParticleSizeAt>(state);
}
int AIScriptAPI_sfx_setParticleEmitterOpacityAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterOpacityAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterOpacityAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterOpacityAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterNameAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterNameAt>(state);
}
// The Box overload above serves results only. How a script passes the bounds in is settled by this
// operation's parameters.
int AIScriptAPI_sfx_setParticleEmitterKillBoxAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterKillBoxAt>(state);
}
// The result passes through the Box overload above, so a script receives six values and needs six
// variables to keep them: the first three are the minimum bounds, the last three the maximum.
int AIScriptAPI_sfx_getParticleEmitterKillBoxAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterKillBoxAt>(state);
}
// The switch and the bounds are separate operations. Any link between them, such as one changing
// the other, would have to be in AIScriptAPISfx.
int AIScriptAPI_sfx_setParticleEmitterUseKillBoxAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterUseKillBoxAt>(state);
}
int AIScriptAPI_sfx_getParticleEmitterUseKillBoxAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterUseKillBoxAt>(state);
}
// The custom force names carry no At suffix, unlike the kill box ones. The spelling has to follow
// the .def row, since the declaration is generated from it.
int AIScriptAPI_sfx_setParticleEmitterUseCustomForce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterUseCustomForce>(state);
}
int AIScriptAPI_sfx_getParticleEmitterUseCustomForce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterUseCustomForce>(state);
}
int AIScriptAPI_sfx_setParticleEmitterCustomForce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterCustomForce>(state);
}
int AIScriptAPI_sfx_getParticleEmitterCustomForce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleEmitterCustomForce>(state);
}
// This and the orientation binding are the hidden placement rows. On the script side they are
// declared from the .def like the others; only their native twins need declarations by hand.
int AIScriptAPI_sfx_setParticleEmitterPositionAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterPositionAt>(state);
}
int AIScriptAPI_sfx_setParticleEmitterOrientationAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleEmitterOrientationAt>(state);
}

// Adding, removing and clearing are separate operations for each kind of field, so clearing the
// attractors makes no call that concerns vortices or turbulence.
int AIScriptAPI_sfx_addParticleAttractorField(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::AddParticleAttractorField>(state);
}
int AIScriptAPI_sfx_removeParticleAttractorField(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::RemoveParticleAttractorField>(state);
}
int AIScriptAPI_sfx_removeAllParticleAttractorFields(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::RemoveAllParticleAttractorFields>(state);
}
// Of the three kinds of field, only attractors have a count binding here. A script that needs the
// number of vortex or turbulence fields has to keep track of it itself.
int AIScriptAPI_sfx_getParticleAttractorFieldCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleAttractorFieldCount>(state);
}
int AIScriptAPI_sfx_getParticleAttractorFieldShapeType(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleAttractorFieldShapeType>(state);
}
int AIScriptAPI_sfx_setParticleAttractorFieldStrength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleAttractorFieldStrength>(state);
}
int AIScriptAPI_sfx_getParticleAttractorFieldStrength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleAttractorFieldStrength>(state);
}
int AIScriptAPI_sfx_setParticleAttractorFieldPointPosition(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleAttractorFieldPointPosition>(state);
}
int AIScriptAPI_sfx_getParticleAttractorFieldPointPosition(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleAttractorFieldPointPosition>(state);
}
int AIScriptAPI_sfx_addParticleVortexField(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::AddParticleVortexField>(state);
}
int AIScriptAPI_sfx_removeParticleVortexField(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::RemoveParticleVortexField>(state);
}
int AIScriptAPI_sfx_removeAllParticleVortexFields(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::RemoveAllParticleVortexFields>(state);
}
int AIScriptAPI_sfx_setParticleVortexFieldStrength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleVortexFieldStrength>(state);
}
int AIScriptAPI_sfx_getParticleVortexFieldStrength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleVortexFieldStrength>(state);
}
int AIScriptAPI_sfx_setParticleVortexFieldOrbitalSpeed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleVortexFieldOrbitalSpeed>(state);
}
int AIScriptAPI_sfx_getParticleVortexFieldOrbitalSpeed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleVortexFieldOrbitalSpeed>(state);
}
// Orbital speed, radial pull and axial drop each come as a value and a damping, with a setter and
// getter for both. The names differ only by the Damping suffix, so check both the wrapper's name
// and its template argument when editing one.
int AIScriptAPI_sfx_setParticleVortexFieldOrbitalSpeedDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleVortexFieldOrbitalSpeedDamping>(state);
}
int AIScriptAPI_sfx_getParticleVortexFieldOrbitalSpeedDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleVortexFieldOrbitalSpeedDamping>(state);
}
int AIScriptAPI_sfx_setParticleVortexFieldRadialPull(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleVortexFieldRadialPull>(state);
}
int AIScriptAPI_sfx_getParticleVortexFieldRadialPull(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleVortexFieldRadialPull>(state);
}
int AIScriptAPI_sfx_setParticleVortexFieldRadialPullDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleVortexFieldRadialPullDamping>(state);
}
int AIScriptAPI_sfx_getParticleVortexFieldRadialPullDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleVortexFieldRadialPullDamping>(state);
}
int AIScriptAPI_sfx_setParticleVortexFieldAxialDrop(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleVortexFieldAxialDrop>(state);
}
int AIScriptAPI_sfx_getParticleVortexFieldAxialDrop(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleVortexFieldAxialDrop>(state);
}
int AIScriptAPI_sfx_setParticleVortexFieldAxialDropDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleVortexFieldAxialDropDamping>(state);
}
int AIScriptAPI_sfx_getParticleVortexFieldAxialDropDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleVortexFieldAxialDropDamping>(state);
}
// The vortex position has no getter among these bindings, unlike the attractor's point position,
// so a script that needs it again must keep what it set.
int AIScriptAPI_sfx_setParticleVortexFieldPosition(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleVortexFieldPosition>(state);
}
int AIScriptAPI_sfx_addParticleTurbulenceField(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::AddParticleTurbulenceField>(state);
}
int AIScriptAPI_sfx_removeParticleTurbulenceField(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::RemoveParticleTurbulenceField>(state);
}
int AIScriptAPI_sfx_removeAllParticleTurbulenceFields(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::RemoveAllParticleTurbulenceFields>(state);
}
int AIScriptAPI_sfx_setParticleTurbulenceFieldStrength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleTurbulenceFieldStrength>(state);
}
int AIScriptAPI_sfx_getParticleTurbulenceFieldStrength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleTurbulenceFieldStrength>(state);
}
int AIScriptAPI_sfx_setParticleTurbulenceFieldFrequency(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetParticleTurbulenceFieldFrequency>(state);
}
int AIScriptAPI_sfx_getParticleTurbulenceFieldFrequency(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetParticleTurbulenceFieldFrequency>(state);
}
int AIScriptAPI_sfx_getTrailCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetTrailCount>(state);
}
// The anchor number is part of the function name, not an argument, so a script that moves both
// anchors makes two calls.
int AIScriptAPI_sfx_setTrailAnchor0At(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetTrailAnchor0At>(state);
}
int AIScriptAPI_sfx_setTrailAnchor1At(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetTrailAnchor1At>(state);
}
int AIScriptAPI_sfx_setTrailOpacityAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::SetTrailOpacityAt>(state);
}
int AIScriptAPI_sfx_getTrailOpacityAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::GetTrailOpacityAt>(state);
}
// A trail has the same three playback controls as an emitter, but through operations of its own,
// so starting, pausing or stopping emitters makes no trail call from here.
int AIScriptAPI_sfx_startTrailAt(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISfx::StartTrailAt>(state); }
int AIScriptAPI_sfx_pauseTrailAt(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISfx::PauseTrailAt>(state); }
int AIScriptAPI_sfx_stopTrailAt(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISfx::StopTrailAt>(state); }
int AIScriptAPI_sfx_startAllTrails(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::StartAllTrails>(state);
}
int AIScriptAPI_sfx_pauseAllTrails(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::PauseAllTrails>(state);
}
int AIScriptAPI_sfx_stopAllTrails(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISfx::StopAllTrails>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
