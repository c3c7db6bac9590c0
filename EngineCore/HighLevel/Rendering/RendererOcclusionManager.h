// Occlusion culling of the main camera pass: the query candidates of a camera's display lists
// drawn as invisible boxes inside hardware occlusion queries once the occluders are in the depth
// buffer, their results polled at the camera's next display-list setup, and per camera the
// number of readings in a row that found each object hidden.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXMaterial;
class GFXMesh;
class Object;
class ObjectCameraAttributes;
class Renderer;

class RendererOcclusionManager {
public:
    // Makes the unit box mesh and its material (dark blue, double-sided, writing depth only while
    // debug drawing is on).
    RendererOcclusionManager();
    ~RendererOcclusionManager();
    RendererOcclusionManager(const RendererOcclusionManager&) = delete;
    RendererOcclusionManager& operator=(const RendererOcclusionManager&) = delete;

    void SetRenderer(Renderer* renderer) { pRenderer = renderer; }

    // Culling on (the game's hardware occlusion option).
    void Enable(bool enable) { bEnabled = enable; }
    bool IsEnabled() const { return bEnabled; }
    // The query boxes drawn in dark blue, writing depth.
    void EnableDebugDraw(bool enable);
    bool IsDebugDrawEnabled() const { return bDebugDraw; }
    // An object is culled once more readings in a row than this found it hidden.
    u32 GetCullThreshold() const { return iCullThreshold; }
    // Objects whose bounding sphere radius is above half of it get no query.
    void SetOccludeeMaxSize(float size) { fOccludeeMaxSize = size; }
    float GetOccludeeMaxSize() const { return fOccludeeMaxSize; }

    // Culling is on and the camera's readings found the object hidden more times in a row than the
    // cull threshold.
    bool IsCulled(const ObjectCameraAttributes* camera, const Object* object) const;

    // A query candidate for the camera's next submission (ignored while it is collecting).
    void AddQuery(ObjectCameraAttributes* camera, Object* object) const;
    // Draws the camera's candidates' boxes, each inside a query of its own.
    void SubmitQueries(ObjectCameraAttributes* camera);
    // Reads the results that are ready, never waiting; a late result is read at the next call.
    void CollectResults(ObjectCameraAttributes* camera);
    // The device's current per-draw input drawn once with the object's box transform.
    void DrawObjectAABox(Object* object);

    // The transform that takes the unit box centred at the origin onto the object's bounding box.
    static Matrix44 ComputeBoxTransform(const Object* object);

private:
    Renderer* pRenderer;
    bool bEnabled;
    bool bDebugDraw;
    u32 iCullThreshold;
    float fOccludeeMaxSize;
    GFXMesh* pBoxMesh;
    GFXMaterial* pBoxMaterial;
    // The query ids of the current submission and one box transform per id. The instanced draw
    // takes the GL query names, which are 32-bit: the pooled handles are narrowed once, here.
    Array<u32> aQueryIds;
    Array<Matrix44> aInstanceMatrices;
};

}  // namespace EngineCore
}  // namespace Velmora
