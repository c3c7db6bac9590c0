// The sector tree's making: the root box (over a terrain, its ground with the shapes' heights), the
// objects and terrain chunks inside a box, the split axes and the recursive split; the settings,
// clearing and copy.
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"

#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

const Box kDefaultArea(Vector3(-9999.0f, -9999.0f, -9999.0f), Vector3(9999.0f, 9999.0f, 9999.0f));

bool IsAllZero(const Box& box) {
    return box.min.x == 0.0f && box.min.y == 0.0f && box.min.z == 0.0f && box.max.x == 0.0f && box.max.y == 0.0f &&
           box.max.z == 0.0f;
}

// One box found inside: counted, taken into the bounds of those inside (the first one replaces the
// all-zero bounds) and, when points is given, its corners appended.
void CountInsideBox(const Box& item, u32& inside, Box& insideBox, Array<Vector3, Memory::kCategorySectoring>* points) {
    if (inside++ == 0) {
        insideBox = item;
    } else {
        insideBox.Extend(item.min);
        insideBox.Extend(item.max);
    }
    if (points) {
        points->Add(item.min);
        points->Add(item.max);
    }
}

bool Overlaps(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}

struct PendingSector {
    u32 iSector;
    u32 iDepthLeft;
    // Index in the pending shape lists of the parent's near shapes.
    u32 iShapes;
};

}  // namespace

SceneSectorManager::SceneSectorManager()
    : pScene(nullptr),
      iFlags(0),
      iMaxDepth(10),
      iMinLeafObjects(0),
      vMinLeafSize(16.0f, 16.0f, 16.0f),
      oMaxArea(kDefaultArea),
      oPVSComputationArea(kDefaultArea),
      iPVSComputationResolution(8),
      iFrustumMark(0),
      iLeafCount(0),
      pOctree(nullptr) {}

SceneSectorManager::~SceneSectorManager() {
    DestroyOctree();
    Clear();
}

bool SceneSectorManager::IsWithin(const Box& inner, const Box& outer) {
    const float e = kContainEpsilon;
    return outer.min.x <= inner.min.x + e && outer.min.y <= inner.min.y + e && outer.min.z <= inner.min.z + e &&
           inner.max.x - e <= outer.max.x && inner.max.y - e <= outer.max.y && inner.max.z - e <= outer.max.z;
}

void SceneSectorManager::SetPVSComputationResolution(u16 resolution) {
    if (resolution < 5)
        iPVSComputationResolution = 4;
    else
        iPVSComputationResolution = resolution < 512 ? resolution : 512;
}

void SceneSectorManager::Clear() {
    aSectors.RemoveAll(true);
    iLeafCount = 0;
    iFlags &= ~kFlagPVSComputed;
}

bool SceneSectorManager::AddRootSector(const Box& box) {
    if (aSectors.AddEmpty(1, true) == kInvalidIndex) return false;
    aSectors[0].oBox = box;
    return true;
}

bool SceneSectorManager::Sectorize() {
    if (!pScene) return false;
    Clear();
    // A full tree of the max depth holds 2^(depth + 1) - 1 sectors.
    const u32 fullTree = iMaxDepth + 1u < 32u ? (1u << (iMaxDepth + 1u)) : kMaxReservedSectors;
    aSectors.Grow(fullTree < kMaxReservedSectors ? fullTree : kMaxReservedSectors);
    if (AddRootSector(ComputeRootSectorBoundingBox())) RecursivelySectorize(0, iMaxDepth);
    aSectors.FreeExtra();
    UpdateAllObjects();
    if (Terrain* terrain = pScene->GetTerrain()) terrain->GetChunkTree().UpdateNodesSectors();
    Log::MessageF(Log::kCategoryNone, "Scene '%s' successfully sectorized (%d sectors)", pScene->GetName().GetText(),
                  static_cast<int>(aSectors.GetCount()));
    return true;
}

// Builds depth first on an explicit stack, so that the sectors come out in the order of a
// recursive build (a parent, then its upper child's subtree, then its lower child's) whatever the
// depth setting.
void SceneSectorManager::RecursivelySectorize(u32 sector, u32 depthLeft) {
    if (sector >= aSectors.GetCount()) return;
    Array<PendingSector, Memory::kCategorySectoring> pending;
    // The near shapes of each split sector whose children are still pending, shared by both
    // children, so that a sector looks only at the shapes its parent could see rather than at
    // all of them. List 0 stands for every shape.
    Array<ShapeList, Memory::kCategorySectoring> shapeLists;
    Array<u32, Memory::kCategorySectoring> listUsers;
    if (pending.Add(PendingSector{sector, depthLeft, 0}) == kInvalidIndex ||
        shapeLists.AddEmpty(1, true) == kInvalidIndex || listUsers.Add(0) == kInvalidIndex) {
        ++iLeafCount;
        return;
    }
    bool limitReached = false;
    while (pending.GetCount()) {
        const PendingSector next = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        float position = 0.0f;
        ShapeList near;
        const ShapeList* shapes = next.iShapes == 0 ? nullptr : &shapeLists[next.iShapes];
        // Over a terrain the tree is cut across the ground first, and along the height only where
        // it cannot be.
        const bool overTerrain = pScene->GetTerrain() != nullptr;
        u8 axis = next.iDepthLeft > 0 ? FindSplitAxis(next.iSector, true, true, shapes, position, &near, overTerrain)
                                      : u8(kAxisNone);
        // The parent's list is dropped once both children have read it; it is then the last one,
        // the lists of the upper child's subtree being gone already.
        if (next.iShapes != 0 && --listUsers[next.iShapes] == 0 && next.iShapes + 1 == shapeLists.GetCount()) {
            shapeLists.RemoveAt(next.iShapes);
            listUsers.RemoveAt(next.iShapes);
        }
        if (axis != kAxisNone && aSectors.GetCount() > kMaxSectorCount - 2) {
            limitReached = true;
            axis = kAxisNone;
        }
        // Room for both children on the stack is taken before splitting, so that a split sector
        // always has its children built.
        const u32 slot = axis != kAxisNone ? pending.AddEmpty(2, false) : kInvalidIndex;
        if (slot != kInvalidIndex && SplitSector(next.iSector, axis, position)) {
            u32 list = shapeLists.AddEmpty(1, true);
            if (list != kInvalidIndex && listUsers.Add(2) != kInvalidIndex) {
                shapeLists[list] = near;
            } else {
                // Without room for the list the children look at every shape.
                if (list != kInvalidIndex) shapeLists.RemoveAt(list);
                list = 0;
            }
            // The lower child sits below the upper one, whose subtree is therefore built first.
            const Sector& split = aSectors[next.iSector];
            pending[slot] = PendingSector{split.iLowerChild, next.iDepthLeft - 1, list};
            pending[slot + 1] = PendingSector{split.iUpperChild, next.iDepthLeft - 1, list};
            continue;
        }
        if (slot != kInvalidIndex) pending.RemoveAt(slot, 2);
        ++iLeafCount;
    }
    if (limitReached)
        Log::WarningF(Log::kCategoryNone, "Scene '%s' sector tree reached its limit of %u sectors",
                      pScene ? pScene->GetName().GetText() : "", kMaxSectorCount);
}

bool SceneSectorManager::SplitSector(u32 sector, u8 axis, float position) {
    // Past the reserved room the tree doubles its storage rather than growing it step by step.
    const u32 capacity = aSectors.GetCapacity();
    if (aSectors.GetCount() + 2 > capacity && capacity < kMaxSectorCount) {
        const u32 extra = capacity < kMaxSectorCount - capacity ? capacity : kMaxSectorCount - capacity;
        aSectors.Grow(extra > 2 ? extra : 2);
    }
    const u32 upper = aSectors.AddEmpty(2, true);
    if (upper == kInvalidIndex) return false;
    const u32 lower = upper + 1;
    Sector& parent = aSectors[sector];
    parent.iUpperChild = upper;
    parent.iLowerChild = lower;
    parent.iSplitAxis = axis;
    parent.fSplitPosition = position;
    for (u32 child : {upper, lower}) {
        Sector& s = aSectors[child];
        s.iParent = sector;
        s.iDepth = static_cast<u16>(parent.iDepth + 1);
        s.oBox = parent.oBox;
    }
    aSectors[upper].oBox.min[axis - 1u] = position;
    aSectors[lower].oBox.max[axis - 1u] = position;
    return true;
}

Box SceneSectorManager::ComputeRootSectorBoundingBox() const {
    const Box zero(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    if (!pScene) return zero;
    Box box(Vector3(9999.0f, 9999.0f, 9999.0f), Vector3(-9999.0f, -9999.0f, -9999.0f));
    const Scene::ObjectFastAccessCache::ObjectSet& shapes =
        pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kShapes);
    const Terrain* terrain = pScene->GetTerrain();
    const bool overTerrain = terrain && terrain->GetChunkCount() > 0;
    if (overTerrain) {
        // The terrain's box, a tenth taller each way, holds the shapes (only their heights when
        // the tree keeps to the terrain's ground).
        box = terrain->GetBoundingBox();
        const float margin = 0.1f * std::fabs(box.max.y - box.min.y);
        box.min.y -= margin;
        box.max.y += margin;
    }
    const bool heightsOnly = overTerrain && GetConstraintToTerrainHBounds();
    for (u32 i = 0; i < shapes.GetCount(); ++i) {
        Object* shape = shapes.GetValueAt(i);
        if (shape->GetState() & Object::kStateBoundingVolumesOutOfDate) shape->UpdateBoundingVolumes();
        const Box& item = shape->GetBoundingBox();
        if (heightsOnly) {
            box.min.y = item.min.y < box.min.y ? item.min.y : box.min.y;
            box.max.y = item.max.y > box.max.y ? item.max.y : box.max.y;
        } else {
            box.Extend(item.min);
            box.Extend(item.max);
        }
    }
    // Over a terrain the tree holds its ground and the shapes; elsewhere the lights' ranges too.
    if (overTerrain) return ClampRootBox(box);
    // Dynamic point lights light what lies within their range: the tree covers them too.
    const Scene::ObjectFastAccessCache::ObjectSet& lights =
        pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kLights);
    for (u32 i = 0; i < lights.GetCount(); ++i) {
        Object* object = lights.GetValueAt(i);
        const ObjectLightAttributes* light =
            static_cast<const ObjectLightAttributes*>(object->GetAttributes(Object::kTypeLight));
        if (!light || light->GetType() != ObjectLightAttributes::kTypePoint ||
            !(light->GetFlags() & ObjectLightAttributes::kFlagDynamic))
            continue;
        if (object->GetState() & Object::kStateBoundingVolumesOutOfDate) object->UpdateBoundingVolumes();
        box.Extend(object->GetBoundingBox().min);
        box.Extend(object->GetBoundingBox().max);
    }
    if (box.max.x < box.min.x || box.max.y < box.min.y || box.max.z < box.min.z) return zero;
    return ClampRootBox(box);
}

Box SceneSectorManager::ClampRootBox(Box box) const {
    if (IsAllZero(box)) return box;
    for (unsigned axis = 0; axis < 3; ++axis) {
        const float size = std::fabs(box.max[axis] - box.min[axis]);
        if (vMinLeafSize[axis] > size) {
            const float widen = (vMinLeafSize[axis] - size) * 0.5f;
            box.min[axis] -= widen;
            box.max[axis] += widen;
        }
        box.min[axis] = box.min[axis] > oMaxArea.min[axis] ? box.min[axis] : oMaxArea.min[axis];
        box.max[axis] = box.max[axis] < oMaxArea.max[axis] ? box.max[axis] : oMaxArea.max[axis];
    }
    return box;
}

void SceneSectorManager::ComputeBoxStatistics(const Box& box, u32& objectsInside, u32& chunksInside,
                                              u32& objectsOverlapping, u32& chunksOverlapping, Box& objectsInsideBox,
                                              Box& chunksInsideBox,
                                              Array<Vector3, Memory::kCategorySectoring>* points) const {
    ComputeShapeStatistics(box, nullptr, objectsInside, objectsOverlapping, objectsInsideBox, points, nullptr);
    ComputeChunkStatistics(box, chunksInside, chunksOverlapping, chunksInsideBox, points);
}

void SceneSectorManager::ComputeChunkStatistics(const Box& box, u32& chunksInside, u32& chunksOverlapping,
                                                Box& chunksInsideBox,
                                                Array<Vector3, Memory::kCategorySectoring>* points) const {
    chunksInside = 0;
    chunksOverlapping = 0;
    chunksInsideBox = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    const Terrain* terrain = pScene ? pScene->GetTerrain() : nullptr;
    for (u32 i = 0; terrain && i < terrain->GetChunkCount(); ++i) {
        const Box& chunk = terrain->GetChunkAt(i).GetBoundingBox();
        if (!IsWithin(chunk, box)) {
            if (Overlaps(box, chunk)) ++chunksOverlapping;
            continue;
        }
        CountInsideBox(chunk, chunksInside, chunksInsideBox, points);
    }
}

bool SceneSectorManager::FindTerrainHeightMaxInBox(const Box& box, float& height) const {
    const float start = 1.17549435e-38f;
    height = start;
    const Terrain* terrain = pScene ? pScene->GetTerrain() : nullptr;
    if (!terrain) return false;
    for (u32 i = 0; i < terrain->GetChunkCount(); ++i) {
        const Box& chunk = terrain->GetChunkAt(i).GetBoundingBox();
        if (IsWithin(chunk, box) && chunk.max.y > height) height = chunk.max.y;
    }
    return height != start;
}

void SceneSectorManager::ComputeShapeStatistics(const Box& box, const ShapeList* shapeList, u32& objectsInside,
                                                u32& objectsOverlapping, Box& objectsInsideBox,
                                                Array<Vector3, Memory::kCategorySectoring>* points,
                                                ShapeList* near) const {
    objectsInside = 0;
    objectsOverlapping = 0;
    objectsInsideBox = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    if (!pScene) return;
    const Scene::ObjectFastAccessCache::ObjectSet& shapes =
        pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kShapes);
    const u32 count = shapeList ? shapeList->GetCount() : shapes.GetCount();
    // Room for every shape at once: past its doubling steps a list grows by a fixed step, which
    // would copy a long list again and again.
    if (near && near->GetCapacity() - near->GetCount() < count)
        near->Grow(count - (near->GetCapacity() - near->GetCount()));
    for (u32 n = 0; n < count; ++n) {
        const Box& item = shapeList ? (*shapeList)[n] : shapes.GetValueAt(n)->GetBoundingBox();
        if (!IsWithin(item, box)) {
            if (Overlaps(box, item)) {
                ++objectsOverlapping;
                if (near) near->Add(item);
            }
            continue;
        }
        if (near) near->Add(item);
        CountInsideBox(item, objectsInside, objectsInsideBox, points);
    }
}

u8 SceneSectorManager::FindBestSplitAxis(u32 sector, bool allowHorizontal, bool allowVertical,
                                         float& splitPosition) const {
    return FindSplitAxis(sector, allowHorizontal, allowVertical, nullptr, splitPosition, nullptr, false);
}

u8 SceneSectorManager::FindSplitAxis(u32 sector, bool allowHorizontal, bool allowVertical, const ShapeList* shapes,
                                     float& splitPosition, ShapeList* near, bool groundFirst) const {
    if (sector >= aSectors.GetCount()) return kAxisNone;
    const Box& box = aSectors[sector].oBox;
    const bool adaptive = UseAdaptiveSplits();
    Array<Vector3, Memory::kCategorySectoring> points;
    Array<Vector3, Memory::kCategorySectoring>* corners = adaptive ? &points : nullptr;
    u32 inside = 0, overlapping = 0;
    Box insideBox;
    ComputeShapeStatistics(box, shapes, inside, overlapping, insideBox, corners, near);
    u32 chunksInside = 0, chunksOverlapping = 0;
    Box chunksBox;
    ComputeChunkStatistics(box, chunksInside, chunksOverlapping, chunksBox, corners);
    inside += chunksInside;
    if (iMinLeafObjects != 0 && inside <= iMinLeafObjects) return kAxisNone;
    if (adaptive && inside == 0) return kAxisNone;

    if (!groundFirst) return ChooseSplit(box, allowHorizontal, allowVertical, corners, splitPosition);
    const u8 axis = ChooseSplit(box, allowHorizontal, false, corners, splitPosition);
    return axis != kAxisNone ? axis : ChooseSplit(box, false, allowVertical, corners, splitPosition);
}

u8 SceneSectorManager::ChooseSplit(const Box& box, bool allowHorizontal, bool allowVertical,
                                   const Array<Vector3, Memory::kCategorySectoring>* points,
                                   float& splitPosition) const {
    const Vector3 size(std::fabs(box.max.x - box.min.x), std::fabs(box.max.y - box.min.y),
                       std::fabs(box.max.z - box.min.z));
    u8 axis;
    if (allowHorizontal && allowVertical) {
        if (size.x > size.y)
            axis = size.x > size.z ? kAxisX : kAxisZ;
        else
            axis = size.y > size.z ? kAxisY : kAxisZ;
    } else if (allowHorizontal) {
        axis = size.x > size.z ? kAxisX : kAxisZ;
    } else if (allowVertical) {
        axis = kAxisY;
    } else {
        return kAxisNone;
    }
    const unsigned a = axis - 1u;

    float ratio = 0.5f;
    if (points && points->GetCount()) {
        const float centre = box.GetCenter()[a];
        float best = (box.max - box.min).GetLength();
        for (const Vector3& point : *points) {
            const float distance = std::fabs(point[a] - centre);
            if (distance < best) {
                ratio = (point[a] - box.min[a]) / size[a];
                best = distance;
            }
        }
        if (ratio < 0.05f || ratio > 0.95f) return kAxisNone;
    }
    if (vMinLeafSize[a] > size[a] * ratio) return kAxisNone;
    splitPosition = box.min[a] + size[a] * ratio;
    return axis;
}

bool SceneSectorManager::Copy(const SceneSectorManager* source) {
    if (source == this) return true;
    Clear();
    if (!source) return true;
    iFlags = source->iFlags;
    iMinLeafObjects = source->iMinLeafObjects;
    iMaxDepth = source->iMaxDepth;
    vMinLeafSize = source->vMinLeafSize;
    iLeafCount = source->iLeafCount;
    iPVSComputationResolution = source->iPVSComputationResolution;
    oPVSComputationArea = source->oPVSComputationArea;
    oMaxArea = source->oMaxArea;
    const u32 count = source->aSectors.GetCount();
    if (count == 0 || aSectors.AddEmpty(count, true) == kInvalidIndex) {
        iLeafCount = 0;
        return true;
    }
    for (u32 i = 0; i < count; ++i) {
        const Sector& from = source->aSectors[i];
        Sector& to = aSectors[i];
        to.iParent = from.iParent;
        to.iUpperChild = from.iUpperChild;
        to.iLowerChild = from.iLowerChild;
        to.iDepth = from.iDepth;
        to.iSplitAxis = from.iSplitAxis;
        to.fSplitPosition = from.fSplitPosition;
        to.oBox = from.oBox;
        if (!from.oPVS.HasBits() || !to.oPVS.Create(count)) continue;
        const u32 bytes =
            from.oPVS.GetByteCount() < to.oPVS.GetByteCount() ? from.oPVS.GetByteCount() : to.oPVS.GetByteCount();
        std::memcpy(to.oPVS.GetBytes(), from.oPVS.GetBytes(), bytes);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
