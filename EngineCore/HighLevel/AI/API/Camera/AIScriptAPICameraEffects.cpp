// The "camera" package's output rows: the render map the camera draws into, the values of its
// full-screen effects, the distortion map and the distortion mesh.
#include <cmath>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPICamera.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Controls what a camera draws into and how its full-screen effects look. Each operation resolves
// the object to its camera block through GetCamera and then reads or writes that block directly,
// so the block is the only state kept here. Simple values go through the SetEffect and GetEffect
// templates. Maps are looked up by name, handed to the camera and then released, in that order,
// because the lookup's reference must last until the camera has taken its own.
const float kUnbounded = INFINITY;

// NaN gives the lower bound.
float Clamped(float value, float low, float high) { return std::fminf(std::fmaxf(value, low), high); }

// A field of the camera block, stored clamped to [Low, High] and read back as stored.
template <float ObjectCameraAttributes::*Field>
void SetEffect(Object* object, float value, float low, float high) {
    // The field is a template argument, so one body serves every clamped value and the limits come
    // from the caller.
    if (ObjectCameraAttributes* camera = AIScriptAPICamera::GetCamera(object)) camera->*Field = Clamped(value, low, high);
}
// Also serves the unclamped frequency and tiling getters, since reading needs no limits.
template <float ObjectCameraAttributes::*Field>
float GetEffect(Object* object) {
    const ObjectCameraAttributes* camera = AIScriptAPICamera::GetCamera(object);
    return camera ? camera->*Field : 0.0f;
}

AIScriptAPICameraPair PairOf(const Vector2& value) { return {value.x, value.y}; }

// The false marks the handle as not owned: it adds no reference, so the mesh lives only as long as
// others, such as the camera, hold it.
AIScriptAPIHandleResult MeshHandle(GFXMesh* mesh) { return {AIStack::kHandleMesh, mesh, false}; }
}  // namespace

void AIScriptAPICamera::SetRenderMap(Object* object, StringView name) {
    ObjectCameraAttributes* camera = GetCamera(object);
    if (!camera) return;
    // An empty name is a request to remove, so it is handled before the lookup, where a failure
    // means keeping the current map.
    if (name.GetCharCount() == 0) {
        camera->SetRenderMap(nullptr);
        return;
    }
    auto* map = static_cast<GFXRenderMap*>(AIScriptAPIGetResource(Resource::kTypeRenderMap, name));
    if (!map) return;
    camera->SetRenderMap(map);
    // Gives back the lookup's reference. Doing this before SetRenderMap could destroy a map that
    // nothing else holds.
    map->Release();
}

String AIScriptAPICamera::GetRenderMapName(Object* object) {
    const ObjectCameraAttributes* camera = GetCamera(object);
    // No camera and no render map both give an empty string, so the caller cannot tell the two
    // apart.
    return camera && camera->GetRenderMap() ? camera->GetRenderMap()->GetName() : String();
}

// Generates a setter and getter that share one field, so the getter returns the clamped value and
// not the one passed in. With limits 0 and 1, setting 1.5 reads back as 1, and -0.2 or NaN as 0.
#define AISCRIPTAPI_CAMERA_EFFECT(Name, field, low, high)                                                   \
    void AIScriptAPICamera::Set##Name(Object* object, float value) {                                        \
        SetEffect<&ObjectCameraAttributes::field>(object, value, low, high);                                \
    }                                                                                                       \
    float AIScriptAPICamera::Get##Name(Object* object) { return GetEffect<&ObjectCameraAttributes::field>(object); }
// The limits in these rows are the only range check the values get. The two focus ranges use
// kUnbounded as the upper one, so only negative values and NaN are changed, both to 0. Nothing
// here keeps the range's minimum below its maximum.
AISCRIPTAPI_CAMERA_EFFECT(MotionBlurFactor, fMotionBlurFactor, 0.0f, 1.0f)
AISCRIPTAPI_CAMERA_EFFECT(VelocityBlurFactor, fVelocityBlurFactor, 0.0f, 1.0f)
AISCRIPTAPI_CAMERA_EFFECT(DepthBlurFactor, fDepthBlurFactor, 0.0f, 1.0f)
AISCRIPTAPI_CAMERA_EFFECT(DepthBlurFocusRangeMin, fDepthBlurFocusRangeMin, 0.0f, kUnbounded)
AISCRIPTAPI_CAMERA_EFFECT(DepthBlurFocusRangeMax, fDepthBlurFocusRangeMax, 0.0f, kUnbounded)
AISCRIPTAPI_CAMERA_EFFECT(DistortionFactor, fDistortionFactor, 0.0f, 1.0f)
AISCRIPTAPI_CAMERA_EFFECT(DistortionAmplitude, fDistortionAmplitude, 0.0f, 1.0f)
AISCRIPTAPI_CAMERA_EFFECT(DistortionMapFactor, fDistortionMapFactor, 0.0f, 1.0f)
AISCRIPTAPI_CAMERA_EFFECT(DistortionMapAmplitude, fDistortionMapAmplitude, 0.0f, 1.0f)
#undef AISCRIPTAPI_CAMERA_EFFECT

// Frequency and tiling take any value, NaN included.
void AIScriptAPICamera::SetDistortionFrequency(Object* object, float value) {
    if (ObjectCameraAttributes* camera = GetCamera(object)) camera->fDistortionFrequency = value;
}
float AIScriptAPICamera::GetDistortionFrequency(Object* object) {
    return GetEffect<&ObjectCameraAttributes::fDistortionFrequency>(object);
}
void AIScriptAPICamera::SetDistortionTiling(Object* object, float value) {
    if (ObjectCameraAttributes* camera = GetCamera(object)) camera->fDistortionTiling = value;
}
float AIScriptAPICamera::GetDistortionTiling(Object* object) {
    return GetEffect<&ObjectCameraAttributes::fDistortionTiling>(object);
}

void AIScriptAPICamera::SetDistortionMapUVOffset(Object* object, float u, float v) {
    // Each axis is clamped by itself: (100, -3) is stored as (64, -3). NaN becomes -64 here, the
    // lower bound, and not 0.
    if (ObjectCameraAttributes* camera = GetCamera(object))
        camera->vDistortionMapUVOffset = Vector2(Clamped(u, -64.0f, 64.0f), Clamped(v, -64.0f, 64.0f));
}
AIScriptAPICameraPair AIScriptAPICamera::GetDistortionMapUVOffset(Object* object) {
    const ObjectCameraAttributes* camera = GetCamera(object);
    return camera ? PairOf(camera->vDistortionMapUVOffset) : AIScriptAPICameraPair();
}
void AIScriptAPICamera::SetDistortionMapUVScale(Object* object, float u, float v) {
    // With a lower bound of 0, a negative scale cannot mirror the map: (-2, 3) is stored as (0,
    // 3).
    if (ObjectCameraAttributes* camera = GetCamera(object))
        camera->vDistortionMapUVScale = Vector2(Clamped(u, 0.0f, 64.0f), Clamped(v, 0.0f, 64.0f));
}
AIScriptAPICameraPair AIScriptAPICamera::GetDistortionMapUVScale(Object* object) {
    const ObjectCameraAttributes* camera = GetCamera(object);
    return camera ? PairOf(camera->vDistortionMapUVScale) : AIScriptAPICameraPair();
}
void AIScriptAPICamera::SetDistortionMapAddressingMode(Object* object, u32 modeU, u32 modeV) {
    if (ObjectCameraAttributes* camera = GetCamera(object)) {
        // Only the low byte survives, so 257 is stored as 1. The mode is not checked against a
        // list of known ones.
        camera->iDistortionMapAddressingModeU = static_cast<u8>(modeU & 0xFF);
        camera->iDistortionMapAddressingModeV = static_cast<u8>(modeV & 0xFF);
    }
}
AIScriptAPICameraPair AIScriptAPICamera::GetDistortionMapAddressingMode(Object* object) {
    const ObjectCameraAttributes* camera = GetCamera(object);
    if (!camera) return AIScriptAPICameraPair();
    // A byte from 0 to 255 converts to float exactly, so the stored mode is read back without
    // rounding.
    return {static_cast<float>(camera->iDistortionMapAddressingModeU),
            static_cast<float>(camera->iDistortionMapAddressingModeV)};
}

void AIScriptAPICamera::SetDistortionMap(Object* object, StringView name, u32 kind) {
    ObjectCameraAttributes* camera = GetCamera(object);
    if (!camera) return;
    // Tested before the kind, so an empty name removes the map even when the kind is one the
    // switch would ignore.
    if (name.GetCharCount() == 0) {
        camera->SetDistortionMapTexture(nullptr);
        return;
    }
    // The kind is cut to its low byte as the addressing modes are, so 261 selects the same case as
    // 5.
    switch (kind & 0xFF) {
        case ObjectCameraAttributes::kDistortionMapTexture:
            // The resource type asked for must match the cast, which is unchecked. The same holds
            // for the pixel map case below.
            if (auto* texture = static_cast<GFXTexture*>(AIScriptAPIGetResource(Resource::kTypeTexture, name))) {
                camera->SetDistortionMapTexture(texture);
                texture->Release();
            }
            break;
        case ObjectCameraAttributes::kDistortionMapPixelMap:
            if (auto* pixelMap = static_cast<GFXPixelMap*>(AIScriptAPIGetResource(Resource::kTypePixelMap, name))) {
                camera->SetDistortionMapPixelMap(pixelMap);
                pixelMap->Release();
            }
            break;
        default: break;
    }
}

AIScriptAPIHandleResult AIScriptAPICamera::CreateDistortionMesh(Object* object) {
    ObjectCameraAttributes* camera = GetCamera(object);
    // Leaving before the factory is used means no mesh is made that no camera would take.
    if (!camera) return MeshHandle(nullptr);
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    auto* mesh = factory ? static_cast<GFXMesh*>(factory->CreateTemporaryResource(Resource::kTypeMesh)) : nullptr;
    // Called with null as well, so a failed creation drops the previous mesh instead of leaving it
    // in place under a nil result.
    camera->SetDistortionMesh(mesh);
    // The camera holds its own reference now.
    if (mesh) mesh->Release();
    // The pointer outlives the Release above because of the camera's reference. Replacing the
    // camera's mesh later can leave this handle pointing at a destroyed one.
    return MeshHandle(mesh);
}

AIScriptAPIHandleResult AIScriptAPICamera::GetDistortionMesh(Object* object) {
    const ObjectCameraAttributes* camera = GetCamera(object);
    // Hands out the camera's mesh without taking a reference.
    return MeshHandle(camera ? camera->GetDistortionMesh() : nullptr);
}

void AIScriptAPICamera::EnableDistortionMesh(Object* object, bool enable) {
    // Changes only the flag: the mesh stays attached when disabled, and enabling does not create
    // one.
    if (ObjectCameraAttributes* camera = GetCamera(object)) camera->bDistortionMeshEnabled = enable ? 1 : 0;
}

void AIScriptAPICamera::SetDistortionMeshClearFlag(Object* object, bool clear) {
    if (ObjectCameraAttributes* camera = GetCamera(object)) camera->bDistortionMeshClear = clear ? 1 : 0;
}

void AIScriptAPICamera::SetDistortionMeshClearColor(Object* object, float r, float g, float b) {
    ObjectCameraAttributes* camera = GetCamera(object);
    if (!camera) return;
    const float components[3] = {r, g, b};
    // Clamping comes before the cast because converting an out-of-range float to a byte is
    // undefined. A component of 0.5 gives 127.5 and is stored as 127, 1.2 gives 306 and is stored
    // as 255, and NaN is stored as 0. Only elements 0 to 2 are written.
    for (int i = 0; i < 3; ++i)
        camera->aDistortionMeshClearColor[i] = static_cast<u8>(std::trunc(Clamped(components[i] * 255.0f, 0.0f, 255.0f)));
}

}  // namespace EngineCore
}  // namespace Velmora
