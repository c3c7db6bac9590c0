// The operations of the "camera" package, free of Lua so that native bindings call them too. Each
// takes the object a handle resolved to (null for none) and works on its camera block; an object
// without the camera bit counts as none: setters then do nothing and getters give their defaults
// (0, except an aspect-ratio scale of 1, "" for the render map and nil for the mesh handles).
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

struct lua_State;
namespace KVEX {
struct AIVariable;
}

namespace Velmora {
namespace EngineCore {

class Object;
class ObjectCameraAttributes;

// Two numbers given back together (UV offset and scale, the addressing modes).
struct AIScriptAPICameraPair {
    float fFirst = 0.0f;
    float fSecond = 0.0f;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPICameraPair& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPICameraPair& value);

// Brings the camera's matrices up to date for the graphics device's current output: at the
// device's viewport rotation, for an aspect of 1 when the camera draws into a render map, else
// for the main render target's viewport. Without a device, a surface, a size or a viewport width
// of at least 0.001 the camera keeps the matrices it has.
void AIScriptAPI_Camera_EnsureCameraIsUpToDate(Object* object);

class AIScriptAPICamera {
public:
    // The camera block of an object with the camera bit; null otherwise.
    static ObjectCameraAttributes* GetCamera(Object* object);

    // Projection. Angles are degrees, stored as radians. A setter stores and marks the projection
    // and view out of date only when the value differs (NaN always does); nothing is clamped.
    static void SetFieldOfView(Object* object, float degrees);
    static float GetFieldOfView(Object* object);
    static void SetMinViewDistance(Object* object, float distance);
    static float GetMinViewDistance(Object* object);
    static void SetMaxViewDistance(Object* object, float distance);
    static float GetMaxViewDistance(Object* object);
    static void SetAspectRatioScale(Object* object, float scale);
    static float GetAspectRatioScale(Object* object);
    // Each positive margin widens its side of the frustum the next time it is rebuilt.
    static void SetFrustumMargins(Object* object, float left, float right, float top, float bottom);

    // World points to normalised screen space and back, turned by the viewport rotation; frustum
    // tests against the six planes (a point on a plane is inside, a sphere touching one from
    // outside is not). Each first brings the camera up to date.
    static Vector3 ProjectPoint(Object* object, float x, float y, float z);
    static Vector3 UnprojectPoint(Object* object, float x, float y, float z);
    static bool IsPointInFrustum(Object* object, float x, float y, float z);
    static bool IsSphereInFrustum(Object* object, float x, float y, float z, float radius);

    // The render map by resource name: "" removes it, a name that finds none keeps the current one.
    static void SetRenderMap(Object* object, StringView name);
    static String GetRenderMapName(Object* object);

    // Post-effect values, clamped on the way in (fmaxf then fminf: NaN gives the lower bound).
    static void SetMotionBlurFactor(Object* object, float value);
    static float GetMotionBlurFactor(Object* object);
    static void SetVelocityBlurFactor(Object* object, float value);
    static float GetVelocityBlurFactor(Object* object);
    static void SetDepthBlurFactor(Object* object, float value);
    static float GetDepthBlurFactor(Object* object);
    static void SetDepthBlurFocusRangeMin(Object* object, float value);
    static float GetDepthBlurFocusRangeMin(Object* object);
    static void SetDepthBlurFocusRangeMax(Object* object, float value);
    static float GetDepthBlurFocusRangeMax(Object* object);
    static void SetDistortionFactor(Object* object, float value);
    static float GetDistortionFactor(Object* object);
    static void SetDistortionAmplitude(Object* object, float value);
    static float GetDistortionAmplitude(Object* object);
    static void SetDistortionFrequency(Object* object, float value);
    static float GetDistortionFrequency(Object* object);
    static void SetDistortionTiling(Object* object, float value);
    static float GetDistortionTiling(Object* object);
    static void SetDistortionMapFactor(Object* object, float value);
    static float GetDistortionMapFactor(Object* object);
    static void SetDistortionMapAmplitude(Object* object, float value);
    static float GetDistortionMapAmplitude(Object* object);

    // The distortion map's placement: offset each in [-64, 64], scale each in [0, 64], addressing
    // modes as the low 8 bits of the integers given.
    static void SetDistortionMapUVOffset(Object* object, float u, float v);
    static AIScriptAPICameraPair GetDistortionMapUVOffset(Object* object);
    static void SetDistortionMapUVScale(Object* object, float u, float v);
    static AIScriptAPICameraPair GetDistortionMapUVScale(Object* object);
    static void SetDistortionMapAddressingMode(Object* object, u32 modeU, u32 modeV);
    static AIScriptAPICameraPair GetDistortionMapAddressingMode(Object* object);

    // The distortion map by resource name and kind (1 texture, 5 pixel map, others ignored); ""
    // removes a map of either kind, a name that finds none keeps the current one.
    static void SetDistortionMap(Object* object, StringView name, u32 kind);
    // A new empty temporary mesh becomes the distortion mesh; its handle (kind 16, not owned), or
    // nil, the camera then left without one, when none could be made.
    static AIScriptAPIHandleResult CreateDistortionMesh(Object* object);
    static AIScriptAPIHandleResult GetDistortionMesh(Object* object);
    static void EnableDistortionMesh(Object* object, bool enable);
    static void SetDistortionMeshClearFlag(Object* object, bool clear);
    // Components 0 to 1, each stored as the byte trunc(clamp(c x 255, 0, 255)).
    static void SetDistortionMeshClearColor(Object* object, float r, float g, float b);
};

}  // namespace EngineCore
}  // namespace Velmora
