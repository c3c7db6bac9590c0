// The "scene" package's ray rows, free of Lua so that the native bindings call them too: each builds
// a ray from the seven ray arguments, asks the scene's dynamics manager (colliders, terrain chunks)
// or the scene itself (sensors) for the first thing it meets, and lays out the row's results, the
// same fixed number on a hit, on a miss and for a scene handle that did not resolve (null).
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Object;
class Scene;

// The ray arguments as given: a start point, a direction of any length (made unit length when its
// squared length exceeds 1e-10, the zero vector otherwise) and the length along it.
struct AIScriptAPISceneRay {
    Vector3 vStart;
    Vector3 vDirection;
    float fLength = 0.0f;
};

// A row's results in order, each a number, nil, a boolean or the hit object (an object handle).
struct AIScriptAPISceneRayResults {
    enum Kind : u8 { kNumber, kNil, kFalse, kTrue, kObject };
    static constexpr u32 kMaxCount = 9;
    Kind aKinds[kMaxCount] = {};
    float aNumbers[kMaxCount] = {};
    Object* pObject = nullptr;
    u32 iCount = 0;
};

class AIScriptAPISceneRays {
public:
    // Colliders: the ray runs the length itself (backwards for a negative one), and a surface
    // exactly at its end is missed. Object, distance, surface identifier; the Ex rows add the hit
    // point and the normal; the WithID rows consider only subsets whose material has the low 8 bits
    // of surfaceID as identifier, and leave the identifier out.
    static AIScriptAPISceneRayResults GetFirstHitCollider(Scene* scene, const AIScriptAPISceneRay& ray);
    static AIScriptAPISceneRayResults GetFirstHitColliderEx(Scene* scene, const AIScriptAPISceneRay& ray);
    static AIScriptAPISceneRayResults GetFirstHitColliderWithID(Scene* scene, const AIScriptAPISceneRay& ray,
                                                                u32 surfaceID);
    static AIScriptAPISceneRayResults GetFirstHitColliderWithIDEx(Scene* scene, const AIScriptAPISceneRay& ray,
                                                                  u32 surfaceID);
    // The collider query's true, point, normal and distance, without the object.
    static AIScriptAPISceneRayResults LaunchRay(Scene* scene, const AIScriptAPISceneRay& ray);

    // Sensors and terrain: the ray runs at least 0.00001 forwards, and a hit counts only when the
    // length given is at least its distance (0 for a start inside a sensor). Identifier arguments keep their low 8 bits;
    // a range keeps both ends.
    static AIScriptAPISceneRayResults GetFirstHitSensor(Scene* scene, const AIScriptAPISceneRay& ray);
    static AIScriptAPISceneRayResults GetFirstHitSensorWithID(Scene* scene, const AIScriptAPISceneRay& ray,
                                                              u32 sensorID);
    static AIScriptAPISceneRayResults GetFirstHitSensorWithIDInRange(Scene* scene, const AIScriptAPISceneRay& ray,
                                                                     u32 minSensorID, u32 maxSensorID);
    // Chunk index, distance and a surface identifier that is always 0.
    static AIScriptAPISceneRayResults GetFirstHitTerrainChunk(Scene* scene, const AIScriptAPISceneRay& ray);
};

}  // namespace EngineCore
}  // namespace Velmora
