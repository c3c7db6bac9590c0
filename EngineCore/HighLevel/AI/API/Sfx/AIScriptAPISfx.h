// The operations of the "sfx" package's particle emitter rows, free of Lua so that the native
// bindings call them too. Each takes the object a handle resolved to (null for none) and an
// emitter index: the object must carry the sfx attribute and the index be below its emitter
// count (a negative index, read as a huge unsigned one, is never). Otherwise setters do nothing
// and getters give their row's default. Setters store on the main thread; the emitter's frame step
// hands what it stored to the particle updater, and the live-particle readers read the list that
// step published, never the one the updater works on.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Types.h"

struct lua_State;

namespace Velmora {
namespace EngineCore {

class GFXParticleSystemInstance;
class Object;

// A live particle's position: three numbers, or three nils when there is no such particle.
struct AIScriptAPISfxParticlePosition {
    Vector3 vValue;
    bool bFound = false;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPISfxParticlePosition& value);

// A live particle's size: a number, or nil when there is no such particle.
struct AIScriptAPISfxParticleSize {
    float fValue = 0.0f;
    bool bFound = false;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPISfxParticleSize& value);

// A kill box: the three minimum bounds, then the three maximum ones.
int AIScriptAPIPushResult(lua_State* state, const Box& value);

class AIScriptAPISfx {
public:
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
    static AIScriptAPISfxParticlePosition GetParticleEmitterAliveParticlePositionAt(Object* object, u32 index,
                                                                                    u32 particle);
    static AIScriptAPISfxParticleSize GetParticleEmitterAliveParticleSizeAt(Object* object, u32 index, u32 particle);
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
};

}  // namespace EngineCore
}  // namespace Velmora
