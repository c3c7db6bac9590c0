// Polygon trail instance: the segment ring, the frame step, the play state, the bounding box and
// the record.
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"

#include <cmath>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Simulates one ribbon from a shared trail resource, keeping its segments in a ring where iHead is
// the oldest and iCount the number alive. A frame step rebuilds the ring if the trail's capacity
// changed, or carries out a pending restart; otherwise it appends a segment when due, ages and
// retires old ones, moves the newest with the anchors and refreshes the bounding box. Play, Pause
// and Stop set state flags that the next step acts on, and the draw view exposes the ring without
// copying it.
const char* const kGFXPolygonTrailInstanceSourcePath = "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance";
constexpr u8 kRecordVersion = 1;
}  // namespace

GFXPolygonTrailInstance::GFXPolygonTrailInstance()
    : iStateFlags(0),
      pTrail(nullptr),
      pSegments(nullptr),
      iCapacity(0),
      iCount(0),
      iHead(0),
      fAccumulator(0.0f),
      fOpacity(1.0f),
      vAnchor0(0.0f, 0.0f, 0.0f),
      vAnchor1(0.0f, 0.0f, -1.0f),
      pTransform(nullptr),
      oBoundingBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)) {}

GFXPolygonTrailInstance::~GFXPolygonTrailInstance() {
    if (pTrail) pTrail->Release();
    DestroySegmentList();
}

// A trail without the auto-start flag stops the instance until Play is called; one with it leaves
// the play state as it was. The ring's memory is not touched here: the next RunOneFrame resizes or
// frees it.
void GFXPolygonTrailInstance::SetPolygonTrail(GFXPolygonTrail* trail) {
    if (trail == pTrail) return;
    if (pTrail) pTrail->Release();
    pTrail = trail;
    if (!pTrail) return;
    pTrail->AddRef();
    if (!pTrail->HasFlag(GFXPolygonTrail::kFlagAutoStart)) Stop();
}

bool GFXPolygonTrailInstance::CreateSegmentList() {
    const u16 capacity = pTrail ? pTrail->GetSettings().iSegmentMaxCount : 0;
    // Zero segments counts as success with no block, so RunOneFrame comes back here on each frame
    // and returns false.
    if (capacity == 0) return true;
    const u32 size = capacity * static_cast<u32>(sizeof(GFXPolygonTrailSegment));
    void* block = Memory::OptimizedMalloc(size, Memory::kCategoryTrails, kGFXPolygonTrailInstanceSourcePath, __LINE__);
    if (!block) return false;
    pSegments = static_cast<GFXPolygonTrailSegment*>(block);
    iCapacity = capacity;
    return true;
}

void GFXPolygonTrailInstance::DestroySegmentList() {
    if (pSegments) Memory::OptimizedFree(pSegments, iCapacity * static_cast<u32>(sizeof(GFXPolygonTrailSegment)));
    pSegments = nullptr;
    iCapacity = iCount = iHead = 0;
}

Vector3 GFXPolygonTrailInstance::Place(const Vector3& anchor) const {
    Vector3 p = anchor;
    if (pTransform) pTransform->LocalToGlobal(p, true, true, true, true);
    return p;
}

void GFXPolygonTrailInstance::Reinit() {
    fAccumulator = 0.0f;
    iCount = 0;
    iHead = 0;
    // The count must already be 0 here, so that the box collapses onto the two anchors instead of
    // sampling old segments.
    UpdateBoundingBox(1.0f);
    iStateFlags &= ~kStateRestartPending;
}

void GFXPolygonTrailInstance::Play() { iStateFlags &= ~kStatePaused; }

void GFXPolygonTrailInstance::Pause() {
    iStateFlags |= kStatePaused;
    // Closing the newest segment keeps RunOneFrame from dragging it to the anchors after Play; it
    // stays where the pause left it.
    if (iCount != 0) Newest().iClosed = 1;
}

void GFXPolygonTrailInstance::Stop() {
    iStateFlags |= kStatePaused | kStateRestartPending;
    iCount = 0;
}

void GFXPolygonTrailInstance::SetOpacity(float opacity) {
    fOpacity = !(opacity > 0.0f) ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
}

bool GFXPolygonTrailInstance::RunOneFrame(float timeStep) {
    if (!pTrail) {
        DestroySegmentList();
        return false;
    }
    const GFXPolygonTrail::Settings& s = pTrail->GetSettings();
    if (iCapacity != s.iSegmentMaxCount || !pSegments) {
        DestroySegmentList();
        if (!CreateSegmentList()) return false;
        Reinit();
        return false;
    }
    if (iStateFlags & kStateRestartPending) {
        Reinit();
        return false;
    }
    // A pause stops new segments and the tracking of the anchors, but the segments alive go on
    // ageing until none is left.
    const bool paused = (iStateFlags & kStatePaused) != 0;
    if (!paused) CreateSomeSegments(timeStep);
    if (iCount == 0) return false;

    // Segments are appended at age 0, so the ones past their life lead the ring.
    const u16 live = iCount;
    for (u16 i = 0; i < live; ++i) pSegments[(iHead + i) % iCapacity].fAge += timeStep;
    while (iCount != 0 && pSegments[iHead].fAge > s.fLifeTime) {
        --iCount;
        iHead = static_cast<u16>(iHead + 1 == iCapacity ? 0 : iHead + 1);
    }
    if (iCount == 0) return false;

    if (!paused) {
        // The open end follows the anchors between two generation steps; once another segment is
        // appended, this one keeps its last position.
        GFXPolygonTrailSegment& front = Newest();
        if (!front.iClosed) {
            front.vPoint0 = Place(vAnchor0);
            front.vPoint1 = Place(vAnchor1);
        }
    }
    UpdateBoundingBox(timeStep);
    return true;
}

void GFXPolygonTrailInstance::CreateSomeSegments(float timeStep) {
    if (iCapacity == 0 || !pTrail) return;
    fAccumulator += timeStep;
    if (!(fAccumulator > pTrail->GetSettings().fGenerationStep)) return;
    // Starting again from 0 drops the remainder and allows at most one segment a call. With a step
    // of 0.1 and frames of 0.04 the sum reaches 0.12 on the third frame, so segments come 0.12
    // apart.
    fAccumulator = 0.0f;
    // In a full ring this slot is the oldest one: with capacity 4, head 1 and count 4, (1 + 4) % 4
    // is 1, so slot 1 is overwritten and the head moves to 2.
    GFXPolygonTrailSegment& segment = pSegments[(iHead + iCount) % iCapacity];
    if (iCount < iCapacity) {
        ++iCount;
    } else {
        iHead = static_cast<u16>(iHead + 1 == iCapacity ? 0 : iHead + 1);
    }
    segment.iClosed = 0;
    segment.fAge = 0.0f;
    segment.vPoint0 = Place(vAnchor0);
    segment.vPoint1 = Place(vAnchor1);
}

void GFXPolygonTrailInstance::UpdateBoundingBox(float smoothing) {
    if (iCount == 0) {
        const Vector3 a = Place(vAnchor0);
        oBoundingBox = Box(a, a);
        oBoundingBox.Extend(Place(vAnchor1));
        return;
    }
    Box box(pSegments[iHead].vPoint0, pSegments[iHead].vPoint0);
    const float span = static_cast<float>(iCount) - 2.0f;
    const s32 last = static_cast<s32>(iCount) - 1;
    // A fixed number of random segments is sampled, so the cost does not grow with the ring. With
    // ten alive the span is 8, and a draw of 0.5 picks offset 1 + 4 = 5.
    for (u32 i = 0; i < kBoxSamples; ++i) {
        s32 offset = 1;
        if (std::fabs(span) >= 1e-6f) offset = 1 + static_cast<s32>(span * Math::Rand());
        // One segment, or a draw of exactly 1, stays among the live ones.
        offset = offset < 0 ? 0 : (offset > last ? last : offset);
        const GFXPolygonTrailSegment& segment = pSegments[(iHead + offset) % iCapacity];
        box.Extend(segment.vPoint0);
        box.Extend(segment.vPoint1);
    }
    for (u32 axis = 0; axis < 3; ++axis) {
        float& oldMin = oBoundingBox.min[axis];
        float& oldMax = oBoundingBox.max[axis];
        const float newMin = box.min[axis], newMax = box.max[axis];
        // The box grows at once but shrinks by a fraction, so samples that miss an outlying
        // segment do not snap it inwards: a maximum of 10 against a new 6 with smoothing 0.25
        // becomes 9.
        oldMin = newMin > oldMin ? oldMin + (newMin - oldMin) * smoothing : newMin;
        oldMax = newMax < oldMax ? oldMax + (newMax - oldMax) * smoothing : newMax;
    }
}

void GFXPolygonTrailInstance::GetDrawView(GFXTrailDrawView& view) const {
    view = GFXTrailDrawView();
    if (!pTrail || !pSegments) return;
    const GFXPolygonTrail::Settings& s = pTrail->GetSettings();
    // Borrowed memory: the pointer holds only until the ring is freed or rebuilt, and readers must
    // wrap from iFirst at iCapacity.
    view.pSegments = pSegments;
    view.iCapacity = iCapacity;
    view.iFirst = iHead;
    view.iCount = iCount;
    view.iFlags = s.iFlags & (GFXTrailDrawView::kFlagAdditiveBlending | GFXTrailDrawView::kFlagTextureWrapping);
    view.pTexture = pTrail->GetTexture();
    view.oStartColor = s.oStartColor;
    view.oMiddleColor = s.oMiddleColor;
    view.oEndColor = s.oEndColor;
    view.fEndSpacing = s.fEndSpacing;
    view.fLifeTime = s.fLifeTime;
    view.iMiddleTime = s.iMiddleTime;
}

bool GFXPolygonTrailInstance::Load(File& file) {
    if (!file.BeginReadSection()) return false;
    RecordReader reader(file);
    u8 version = 0;
    String name;
    reader.Read(version);
    reader.Read(name);
    bool found = false;
    if (!reader.IsShort() && !name.IsEmpty()) {
        Resource* trail = ResourceFactory::GetPackResource(Resource::kTypeTrail, name);
        if (trail) {
            SetPolygonTrail(static_cast<GFXPolygonTrail*>(trail));
            // SetPolygonTrail holds its own reference, so the one from the lookup goes back.
            trail->Release();
            found = true;
        }
    }
    // The anchors are read even when no trail was found, so they can change although the result is
    // false.
    reader.Read(vAnchor0);
    reader.Read(vAnchor1);
    file.EndReadSection();
    return found;
}

bool GFXPolygonTrailInstance::Save(File& file) const {
    if (!file.BeginWriteSection()) return false;
    file << kRecordVersion << (pTrail ? pTrail->GetName() : String()) << vAnchor0 << vAnchor1;
    file.EndWriteSection();
    return true;
}

bool GFXPolygonTrailInstance::SearchReferencedResources(Resource::Type type, ResourceRefList& list,
                                                        bool modifiedOnly) const {
    if (!pTrail) return false;
    bool added = false;
    if (type == Resource::kTypeTrail || type == Resource::kTypeAll) added = pTrail->AddReferenceTo(list, modifiedOnly);
    // Asked even when the trail itself was added, so a search for all types also reaches the
    // texture.
    if (pTrail->SearchReferencedResources(type, list, modifiedOnly, false)) added = true;
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
