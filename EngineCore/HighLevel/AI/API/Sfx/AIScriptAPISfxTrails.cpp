// The "sfx" package's polygon trail operations: counting an sfx object's trails, placing their
// anchors, setting their opacity and starting, pausing or stopping them.
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Calls act on every trail of the object, first to last.
template <typename Act>
void ForEachTrail(Object* object, Act act) {
    const ObjectSfxAttributes* sfx = AIScriptAPISfx::GetSfxAttributes(object);
    // A null attribute stops the loop before its first pass, so the start, pause and stop calls
    // for all trails do nothing on an object that is not sfx.
    for (u32 i = 0; sfx && i < sfx->GetPolygonTrailCount(); ++i) act(*sfx->GetPolygonTrailAt(i));
}

// Runs act on the trail at the index, when there is one.
template <typename Act>
void OnTrail(Object* object, u32 index, Act act) {
    // The object is known to be non-null once a trail has been found, which is what lets the
    // anchor setters dereference it inside act.
    if (GFXPolygonTrailInstance* trail = AIScriptAPISfx::GetTrail(object, index)) act(*trail);
}
}  // namespace

// The index goes to the attribute without a check against the count, so callers test the result
// for null, as OnTrail and GetTrailOpacityAt do.
GFXPolygonTrailInstance* AIScriptAPISfx::GetTrail(Object* object, u32 index) {
    const ObjectSfxAttributes* sfx = GetSfxAttributes(object);
    return sfx ? sfx->GetPolygonTrailAt(index) : nullptr;
}

u32 AIScriptAPISfx::GetTrailCount(Object* object) {
    const ObjectSfxAttributes* sfx = GetSfxAttributes(object);
    return sfx ? sfx->GetPolygonTrailCount() : 0;
}

void AIScriptAPISfx::SetTrailAnchor0At(Object* object, u32 index, float x, float y, float z, u32 space) {
    OnTrail(object, index, [&](GFXPolygonTrailInstance& trail) {
        // The anchor is stored in the object's local space as a point, hence the true. It is
        // converted once, with the transform as it is now.
        trail.SetAnchor0(ToLocalSpace(*object, Vector3(x, y, z), space, true));
    });
}
// Each anchor has its own call and may be given in a different space, since both end up local.
void AIScriptAPISfx::SetTrailAnchor1At(Object* object, u32 index, float x, float y, float z, u32 space) {
    OnTrail(object, index, [&](GFXPolygonTrailInstance& trail) {
        trail.SetAnchor1(ToLocalSpace(*object, Vector3(x, y, z), space, true));
    });
}

void AIScriptAPISfx::SetTrailOpacityAt(Object* object, u32 index, float opacity) {
    OnTrail(object, index, [&](GFXPolygonTrailInstance& trail) { trail.SetOpacity(opacity); });
}
float AIScriptAPISfx::GetTrailOpacityAt(Object* object, u32 index) {
    const GFXPolygonTrailInstance* trail = GetTrail(object, index);
    // A trail that does not exist reads as 1.0, the same as one whose opacity is really 1. Use
    // GetTrailCount to tell them apart.
    return trail ? trail->GetOpacity() : 1.0f;
}

void AIScriptAPISfx::StartTrailAt(Object* object, u32 index) {
    OnTrail(object, index, [](GFXPolygonTrailInstance& trail) { trail.Play(); });
}
void AIScriptAPISfx::PauseTrailAt(Object* object, u32 index) {
    OnTrail(object, index, [](GFXPolygonTrailInstance& trail) { trail.Pause(); });
}
void AIScriptAPISfx::StopTrailAt(Object* object, u32 index) {
    OnTrail(object, index, [](GFXPolygonTrailInstance& trail) { trail.Stop(); });
}
void AIScriptAPISfx::StartAllTrails(Object* object) {
    ForEachTrail(object, [](GFXPolygonTrailInstance& trail) { trail.Play(); });
}
void AIScriptAPISfx::PauseAllTrails(Object* object) {
    ForEachTrail(object, [](GFXPolygonTrailInstance& trail) { trail.Pause(); });
}
void AIScriptAPISfx::StopAllTrails(Object* object) {
    ForEachTrail(object, [](GFXPolygonTrailInstance& trail) { trail.Stop(); });
}

}  // namespace EngineCore
}  // namespace Velmora
