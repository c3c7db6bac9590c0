// The operations of the "sfx" package's rows (particle emitters, force fields, polygon trails),
// free of Lua so that the native bindings call them too. Each takes the object a handle resolved
// to (null for none) and an index into one of its lists: the object must carry the sfx attribute
// and the index be below that list's count (a negative index, read as a huge unsigned one, is
// never). Otherwise setters do nothing and getters give their row's default. Setters store on the
// main thread; fields added or removed while the updater runs wait in the emitters' pending lists;
// the emitter's frame step hands what it stored to the particle updater, and the live-particle
// readers read the list that step published, never the one the updater works on.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIOptionalResults.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Types.h"

struct lua_State;

namespace Velmora {
namespace EngineCore {

class GFXParticleSystemInstance;
class GFXPolygonTrailInstance;
class Object;
class ObjectSfxAttributes;

// A vector result (a live particle's position, an attractor's point): three numbers, or three nils
// when there is nothing to read.
using AIScriptAPISfxVector = AIScriptAPIOptionalVector;

// A number result (a live particle's size, a field's parameter): a number, or nil when there is
// nothing to read.
using AIScriptAPISfxNumber = AIScriptAPIOptionalNumber;

// A kill box: the three minimum bounds, then the three maximum ones.
int AIScriptAPIPushResult(lua_State* state, const Box& value);

class AIScriptAPISfx {
public:
    // The sfx attribute of an object that carries it; null otherwise (and for no object).
    static ObjectSfxAttributes* GetSfxAttributes(Object* object);
    // A point (with translation) or a direction (without) brought from a script space into the
    // object's local space, rotation, scale and shear applied: 0 global, 1 parent, any other value
    // local already.
    static Vector3 ToLocalSpace(const Object& object, Vector3 v, u32 space, bool point);
    // A local point brought out into a script space with all four parts: 0 global, 1 parent, any
    // other value as it is.
    static Vector3 FromLocalSpace(const Object& object, Vector3 v, u32 space);

    // The emitter at the index of an object with the sfx attribute; null otherwise.
    static GFXParticleSystemInstance* GetParticleEmitter(Object* object, u32 index);

    // 0 without the sfx attribute.
    static u32 GetParticleEmitterCount(Object* object);

    // Play clears the stop and pause; a stopped emitter then restarts from time 0 with its burst,
    // a paused one goes on. Stop clears the live particles at once; Pause stops emission only.
    // The "All" forms walk the list first to last.
    static void StartParticleEmitterAt(Object* object, u32 index);
    static void StartAllParticleEmitters(Object* object);
    static void StopParticleEmitterAt(Object* object, u32 index);
    static void StopAllParticleEmitters(Object* object);
    static void PauseParticleEmitterAt(Object* object, u32 index);
    static void PauseAllParticleEmitters(Object* object);

    // Placement in the object's local space. Spaces: 0 global, 1 parent, any other local. A point
    // goes through the whole conversion (translation, rotation, scale and shear). Angles are
    // degrees, made a quaternion with w negated; a global one goes through the object's global
    // rotation, a parent one through the inverse of its own rotation (when it has one).
    static void SetParticleEmitterTranslationAt(Object* object, u32 index, float x, float y, float z, u32 space);
    static void SetParticleEmitterRotationAt(Object* object, u32 index, float x, float y, float z, u32 space);
    // The same, taken as already local.
    static void SetParticleEmitterPositionAt(Object* object, u32 index, float x, float y, float z);
    static void SetParticleEmitterOrientationAt(Object* object, u32 index, float x, float y, float z);

    // Factors, stored clamped: scale and count factor at least 0, generation rate 0 to 1, life
    // time at least 0.0001, speed at least 0 (kept x 8, read back / 8), opacity 0 to 1. Getters
    // give 1 on failure.
    static void SetParticleEmitterUniformScaleAt(Object* object, u32 index, float scale);
    static float GetParticleEmitterUniformScaleAt(Object* object, u32 index);
    static void SetParticleEmitterGenerationRateAt(Object* object, u32 index, float rate);
    static float GetParticleEmitterGenerationRateAt(Object* object, u32 index);
    static void SetParticleEmitterLifeTimeFactorAt(Object* object, u32 index, float factor);
    static float GetParticleEmitterLifeTimeFactorAt(Object* object, u32 index);
    static void SetParticleEmitterInitialSpeedFactorAt(Object* object, u32 index, float factor);
    static float GetParticleEmitterInitialSpeedFactorAt(Object* object, u32 index);
    static void SetParticleEmitterInitialCountFactorAt(Object* object, u32 index, float factor);
    static float GetParticleEmitterInitialCountFactorAt(Object* object, u32 index);
    // The integer argument's low 16 bits (70000 keeps 4464, -1 65535).
    static void SetParticleEmitterMaxCountLimitAt(Object* object, u32 index, u32 limit);
    static u32 GetParticleEmitterMaxCountLimitAt(Object* object, u32 index);
    static void SetParticleEmitterOpacityAt(Object* object, u32 index, float opacity);
    static float GetParticleEmitterOpacityAt(Object* object, u32 index);

    // The live particles of the last published frame; a particle index at or past their count
    // gives no particle.
    static u32 GetParticleEmitterAliveParticleCountAt(Object* object, u32 index);
    static AIScriptAPISfxVector GetParticleEmitterAliveParticlePositionAt(Object* object, u32 index, u32 particle);
    static AIScriptAPISfxNumber GetParticleEmitterAliveParticleSizeAt(Object* object, u32 index, u32 particle);
    // The name of the emitter's particle system; "" on failure.
    static String GetParticleEmitterNameAt(Object* object, u32 index);

    // The kill box, stored as given (no reordering, no change of space); read back as stored, or
    // +/-10000 on failure (a new emitter holds +/-9999).
    static void SetParticleEmitterKillBoxAt(Object* object, u32 index, float minX, float minY, float minZ, float maxX,
                                            float maxY, float maxZ);
    static Box GetParticleEmitterKillBoxAt(Object* object, u32 index);
    static void SetParticleEmitterUseKillBoxAt(Object* object, u32 index, bool use);
    static bool GetParticleEmitterUseKillBoxAt(Object* object, u32 index);
    // The custom force, a direction brought into local space (rotation, scale and shear, never the
    // translation) and read back in local space; (0, 0, 0) on failure.
    static void SetParticleEmitterUseCustomForce(Object* object, u32 index, bool use);
    static bool GetParticleEmitterUseCustomForce(Object* object, u32 index);
    static void SetParticleEmitterCustomForce(Object* object, u32 index, float x, float y, float z, u32 space);
    static Vector3 GetParticleEmitterCustomForce(Object* object, u32 index);

    // Force fields: each kind keeps its own list; a field belongs to the object and acts on every
    // emitter it had when the field was added. Adding appends a field with its defaults (false
    // when it cannot be made); removing an index at or past the count does nothing, and the later
    // fields of that kind move down one. Getters give nil on failure, counts 0.
    // The attractor's shape kind is the low 8 bits of the integer argument (258 makes 2).
    static bool AddParticleAttractorField(Object* object, u32 shapeType);
    static void RemoveParticleAttractorField(Object* object, u32 index);
    static void RemoveAllParticleAttractorFields(Object* object);
    static u32 GetParticleAttractorFieldCount(Object* object);
    static AIScriptAPISfxNumber GetParticleAttractorFieldShapeType(Object* object, u32 index);
    static void SetParticleAttractorFieldStrength(Object* object, u32 index, float strength);
    static AIScriptAPISfxNumber GetParticleAttractorFieldStrength(Object* object, u32 index);
    // The point is stored in local space; read back in the space asked for.
    static void SetParticleAttractorFieldPointPosition(Object* object, u32 index, float x, float y, float z, u32 space);
    static AIScriptAPISfxVector GetParticleAttractorFieldPointPosition(Object* object, u32 index, u32 space);

    // Vortex dampings are clamped to 0..1, the other parameters stored as given; the axis keeps
    // its (0, 1, 0).
    static bool AddParticleVortexField(Object* object);
    static void RemoveParticleVortexField(Object* object, u32 index);
    static void RemoveAllParticleVortexFields(Object* object);
    static void SetParticleVortexFieldStrength(Object* object, u32 index, float strength);
    static AIScriptAPISfxNumber GetParticleVortexFieldStrength(Object* object, u32 index);
    static void SetParticleVortexFieldOrbitalSpeed(Object* object, u32 index, float speed);
    static AIScriptAPISfxNumber GetParticleVortexFieldOrbitalSpeed(Object* object, u32 index);
    static void SetParticleVortexFieldOrbitalSpeedDamping(Object* object, u32 index, float damping);
    static AIScriptAPISfxNumber GetParticleVortexFieldOrbitalSpeedDamping(Object* object, u32 index);
    static void SetParticleVortexFieldRadialPull(Object* object, u32 index, float pull);
    static AIScriptAPISfxNumber GetParticleVortexFieldRadialPull(Object* object, u32 index);
    static void SetParticleVortexFieldRadialPullDamping(Object* object, u32 index, float damping);
    static AIScriptAPISfxNumber GetParticleVortexFieldRadialPullDamping(Object* object, u32 index);
    static void SetParticleVortexFieldAxialDrop(Object* object, u32 index, float drop);
    static AIScriptAPISfxNumber GetParticleVortexFieldAxialDrop(Object* object, u32 index);
    static void SetParticleVortexFieldAxialDropDamping(Object* object, u32 index, float damping);
    static AIScriptAPISfxNumber GetParticleVortexFieldAxialDropDamping(Object* object, u32 index);
    // Stored in local space; there is no getter.
    static void SetParticleVortexFieldPosition(Object* object, u32 index, float x, float y, float z, u32 space);

    // The frequency is kept at least 0.000001.
    static bool AddParticleTurbulenceField(Object* object);
    static void RemoveParticleTurbulenceField(Object* object, u32 index);
    static void RemoveAllParticleTurbulenceFields(Object* object);
    static void SetParticleTurbulenceFieldStrength(Object* object, u32 index, float strength);
    static AIScriptAPISfxNumber GetParticleTurbulenceFieldStrength(Object* object, u32 index);
    static void SetParticleTurbulenceFieldFrequency(Object* object, u32 index, float frequency);
    static AIScriptAPISfxNumber GetParticleTurbulenceFieldFrequency(Object* object, u32 index);

    // Polygon trails, addressed by their position in the object's list. Anchors are points brought
    // into local space and shape the ribbon from the next segment on. Opacity is clamped to 0..1
    // and reads 1 on failure. Start leaves the pause; pause cuts the ribbon at its newest segment;
    // stop pauses and empties it. The "All" forms walk the list first to last.
    static GFXPolygonTrailInstance* GetTrail(Object* object, u32 index);
    static u32 GetTrailCount(Object* object);
    static void SetTrailAnchor0At(Object* object, u32 index, float x, float y, float z, u32 space);
    static void SetTrailAnchor1At(Object* object, u32 index, float x, float y, float z, u32 space);
    static void SetTrailOpacityAt(Object* object, u32 index, float opacity);
    static float GetTrailOpacityAt(Object* object, u32 index);
    static void StartTrailAt(Object* object, u32 index);
    static void PauseTrailAt(Object* object, u32 index);
    static void StopTrailAt(Object* object, u32 index);
    static void StartAllTrails(Object* object);
    static void PauseAllTrails(Object* object);
    static void StopAllTrails(Object* object);
};

}  // namespace EngineCore
}  // namespace Velmora
