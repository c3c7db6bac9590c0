// A running polygon trail of a scene object: two anchors fixed to the object are sampled at the
// trail's time step into a ring of segments that age and disappear; the front segment follows
// the anchors between two samples. Its play state, bounding box and object-file record.
#pragma once

#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Trails/GFXTrailDrawView.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXPolygonTrail;
class Transform;

class GFXPolygonTrailInstance : public GFXRenderable {
public:
    enum StateFlags : u8 { kStatePaused = 0x2, kStateRestartPending = 0x4 };

    // At most this many segments are sampled for the bounding box.
    static constexpr u32 kBoxSamples = 16;

    GFXPolygonTrailInstance();
    // Releases the trail and frees the ring.
    ~GFXPolygonTrailInstance() override;

    // Keeps one reference on the trail; a trail that does not start on its own stops the instance.
    void SetPolygonTrail(GFXPolygonTrail* trail);
    GFXPolygonTrail* GetPolygonTrail() const { return pTrail; }
    // The owning object's transform (not owned); null keeps the segments in object space.
    void SetTransform(Transform* transform) { pTransform = transform; }

    // One frame of time step: (re)makes the ring when the trail's size changed and restarts when
    // asked, samples the anchors, ages the segments and moves the front. Whether segments remain.
    bool RunOneFrame(float timeStep);
    // Empties the ring and restarts sampling.
    void Reinit();
    // Samples again after a pause or a stop (a stop restarts on the next frame).
    void Play();
    // Stops sampling and freezes the front segment; older segments go on ageing.
    void Pause();
    // Empties the ring and stops sampling until Play.
    void Stop();
    // Clamped to 0..1.
    void SetOpacity(float opacity);
    float GetOpacity() const { return fOpacity; }
    void SetAnchor0(const Vector3& anchor) { vAnchor0 = anchor; }
    void SetAnchor1(const Vector3& anchor) { vAnchor1 = anchor; }
    const Vector3& GetAnchor0() const { return vAnchor0; }
    const Vector3& GetAnchor1() const { return vAnchor1; }

    // A ring of the trail's segment max count (none for 0 or without a trail); false when out of
    // memory (capacity 0).
    bool CreateSegmentList();
    void DestroySegmentList();
    // Adds the time step to the accumulator; past the generation step, writes one new segment at
    // the anchors, over the oldest one when the ring is full.
    void CreateSomeSegments(float timeStep);
    // Keeps the box around the segments (around the anchors without any); smoothing sets how fast
    // it shrinks.
    void UpdateBoundingBox(float smoothing);

    // The record inside the object file: version, trail name and the two anchors. Load is true only
    // when the named trail is found.
    bool Load(File& file);
    bool Save(File& file) const;
    // The trail (type 20 or every type), then what the trail refers to.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly) const;

    u8 GetStateFlags() const { return iStateFlags; }
    bool HasState(u8 bits) const { return (iStateFlags & bits) != 0; }
    u16 GetCapacity() const { return iCapacity; }
    u16 GetSegmentCount() const { return iCount; }
    u16 GetHead() const { return iHead; }
    // The index-th live segment from the oldest (index below the segment count).
    const GFXPolygonTrailSegment& GetSegment(u16 index) const { return pSegments[(iHead + index) % iCapacity]; }
    // What the device's trail draw reads: the ring and the trail's colours, spacing, life, middle
    // key, flags and texture; an instance without a trail or ring gives no segment.
    void GetDrawView(GFXTrailDrawView& view) const;
    float GetGenerationAccumulator() const { return fAccumulator; }
    const Box& GetBoundingBox() const { return oBoundingBox; }

private:
    // An anchor where the segments keep their points.
    Vector3 Place(const Vector3& anchor) const;
    GFXPolygonTrailSegment& Newest() { return pSegments[(iHead + iCount - 1) % iCapacity]; }

    u8 iStateFlags;
    // One reference held.
    GFXPolygonTrail* pTrail;
    GFXPolygonTrailSegment* pSegments;
    u16 iCapacity;
    u16 iCount;
    // Ring index of the oldest live segment.
    u16 iHead;
    // Seconds since the last segment.
    float fAccumulator;
    float fOpacity;
    // Object space.
    Vector3 vAnchor0;
    Vector3 vAnchor1;
    Transform* pTransform;
    // World space.
    Box oBoundingBox;
};

}  // namespace EngineCore
}  // namespace Velmora
