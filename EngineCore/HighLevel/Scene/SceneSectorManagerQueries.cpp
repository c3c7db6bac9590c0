// Filing objects into the sector tree, finding sectors and marking them by frustum.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"

namespace Velmora {
namespace EngineCore {

namespace {

bool ContainsPoint(const Box& box, const Vector3& p) {
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
           p.z <= box.max.z;
}

}  // namespace

u32 SceneSectorManager::FindBestSector(const Box& box) const {
    if (aSectors.GetCount() == 0) return kInvalidIndex;
    return IsWithin(box, aSectors[0].oBox) ? RecursivelyFindBestSector(0, box) : kInvalidIndex;
}

// Every stored tree has its children after their parent, so the descent always ends.
u32 SceneSectorManager::RecursivelyFindBestSector(u32 start, const Box& box) const {
    if (start >= aSectors.GetCount()) return kInvalidIndex;
    u32 index = start;
    for (;;) {
        const Sector& sector = aSectors[index];
        if (sector.IsLeaf()) return index;
        const unsigned a = sector.iSplitAxis - 1u;
        const float p = sector.fSplitPosition;
        if (box.min[a] + kContainEpsilon >= p)
            index = sector.iUpperChild;
        else if (p >= box.max[a] - kContainEpsilon)
            index = sector.iLowerChild;
        else
            return index;
    }
}

void SceneSectorManager::UpdateObject(Object* object, const Box* box) {
    if (!object || aSectors.GetCount() == 0) return;
    object->SetSectorIndex(static_cast<s32>(FindBestSector(box ? *box : object->GetBoundingBox())));
}

void SceneSectorManager::UpdateAllObjects() {
    if (!pScene) return;
    for (u32 i = 0; i < pScene->GetObjectCount(); ++i) UpdateObject(pScene->GetObjectAt(i), nullptr);
}

u32 SceneSectorManager::FindSector(const Vector3& point) const {
    if (aSectors.GetCount() == 0 || !ContainsPoint(aSectors[0].oBox, point)) return kInvalidIndex;
    return RecursivelyFindSector(0, point);
}

u32 SceneSectorManager::RecursivelyFindSector(u32 start, const Vector3& point) const {
    if (start >= aSectors.GetCount()) return kInvalidIndex;
    u32 index = start;
    for (;;) {
        const Sector& sector = aSectors[index];
        if (sector.IsLeaf()) return index;
        if (ContainsPoint(aSectors[sector.iUpperChild].oBox, point))
            index = sector.iUpperChild;
        else if (ContainsPoint(aSectors[sector.iLowerChild].oBox, point))
            index = sector.iLowerChild;
        else
            return index;
    }
}

bool SceneSectorManager::AreSectorsOverlapping(u32 a, u32 b) const {
    const u32 count = aSectors.GetCount();
    if (a == b || a >= count || b >= count) return true;
    if (aSectors[a].iDepth < aSectors[b].iDepth) {
        const u32 t = a;
        a = b;
        b = t;
    }
    const u16 depth = aSectors[b].iDepth;
    while (aSectors[a].iDepth > depth) a = aSectors[a].iParent;
    return a == b;
}

bool SceneSectorManager::IsInValidPVSArea(const Vector3& point) const {
    return ContainsPoint(oPVSComputationArea, point);
}

// One pass over the tree in index order: parents come before their children, so a sector is
// reached exactly when its parent was reached in this pass and the frustum touches its box. A
// sector left out gets a mark other than the pass's, so that an old mark never matches a later
// pass after the counter wraps.
bool SceneSectorManager::MarkSectorsInFrustum(const Frustum& frustum) {
    const u32 count = aSectors.GetCount();
    if (count == 0) return false;
    const u8 mark = ++iFrustumMark;
    const u8 unreached = static_cast<u8>(mark - 1u);
    for (u32 i = 0; i < count; ++i) {
        Sector& sector = aSectors[i];
        const bool parentReached = i == 0 || aSectors[sector.iParent].iFrustumMark == mark;
        sector.iFrustumMark = parentReached && frustum.IntersectFast(sector.oBox) ? mark : unreached;
    }
    return true;
}

bool SceneSectorManager::IsSectorInFrustum(u32 sector) const {
    return sector >= aSectors.GetCount() || aSectors[sector].iFrustumMark == iFrustumMark;
}

}  // namespace EngineCore
}  // namespace Velmora
