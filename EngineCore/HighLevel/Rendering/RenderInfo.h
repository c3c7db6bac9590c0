// One entry of the renderer's render queues (one mesh subset of a shape, one curve, one particle
// emitter or one trail), the light entry the light sorting uses, and the qsort comparators that
// give every queue its drawing order.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXLight.h"

namespace Velmora {
namespace EngineCore {

class GFXCurve;
class GFXMaterial;
class GFXMeshInstance;
class GFXParticleSystemInstance;
class GFXPolygonTrailInstance;
class Object;

struct RenderInfo {
    enum Flags : u8 {
        // Small and plain enough to be merged with its neighbours into one draw.
        kFlagBatchable = 0x2,
        // The mesh instance has a colour vertex buffer for the subset.
        kFlagHasColorVB = 0x4
    };
    // The key of a trail, the default particle priority and the default material priority.
    static constexpr u16 kDefaultKey = 127;
    // Added to the key of an opaque subset of a dynamic occluder: occluders are drawn first.
    static constexpr u16 kDynamicOccluderKey = 256;

    u8 iFlags;
    // The vertex format of the buffer the subset is drawn from; 0 for the other kinds.
    u8 iVertexFormat;
    // Higher keys are drawn first.
    u16 iKey;
    Object* pObject;
    // The material drawn (the renderer's default one for a subset without material); null for
    // the other kinds.
    GFXMaterial* pMaterial;
    // What is drawn, by kind of queue.
    union {
        GFXMeshInstance* pMeshInstance;
        GFXCurve* pCurve;
        GFXParticleSystemInstance* pParticles;
        GFXPolygonTrailInstance* pTrail;
    };
    // The mesh subset's index; 0 for the other kinds.
    u32 iSubset;
    // Squared distance from the camera to the object's bounding-sphere centre; 0 for curves and
    // trails.
    float fDistance;
    // The object's box on the camera's screen, 0..1; 0 for particles and trails.
    float fScreenSize;
    // The object's distance-clipping fade.
    float fOpacity;
};

// A visible light while the lights are sorted: 0 for a directional light, else its squared
// distance to the camera.
struct RenderLightInfo {
    float fSortValue;
    Object* pObject;
    GFXLight oLight;
};

// qsort comparators over RenderInfo (the last over RenderLightInfo). Each criterion is looked at
// only when the ones before it are equal; addresses settle what the values leave open.
// Opaque queue: key descending, distance ascending (front to back), object, subset.
int RenderInfo_SortFunc(const void* a, const void* b);
// Opaque queue of devices that sort by material: key descending, material, distance ascending,
// object, subset.
int RenderInfo_SortFunc_FirstByMaterial(const void* a, const void* b);
// Alpha queue: key descending, distance descending (back to front), object, subset.
int RenderInfoWithAlpha_SortFunc(const void* a, const void* b);
// Particle queues: key descending, distance descending, object.
int RenderInfo_SortFunc_Particles(const void* a, const void* b);
// Trail queues: key descending, object.
int RenderInfo_SortFunc_Trails(const void* a, const void* b);
// Lights: sort value ascending (directional lights first, then the nearest), object.
int RenderInfo_SortFunc_Lights(const void* a, const void* b);

}  // namespace EngineCore
}  // namespace Velmora
