// The visibility sets of the leaves: lines of sight sampled between every two leaves against the
// terrain's heights and the triangle tree, the inner sectors' bits derived from their children's, and the share of leaf
// pairs the sets hide.
#include <cmath>

#include "EngineCore/HighLevel/Scene/Octree.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Segments stop this far before the sector looked at, so that its own walls do not hide it.
constexpr float kTargetClearance = 0.1f;

bool BoxesOverlap(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}

}  // namespace

bool SceneSectorManager::RebuildPVS() { return RebuildPVS(GetShapeMesh); }

bool SceneSectorManager::RebuildPVS(ShapeMeshGetter getMesh) {
    if (!pScene) return false;
    ResetProgress();
    // The tree as it stands, with its sets, comes back when the computation is stopped, so that
    // a stop never leaves sets half computed.
    SceneSectorManager previous;
    previous.Copy(this);

    if (!Sectorize()) return false;
    const u32 count = aSectors.GetCount();
    if (count < SceneSectorPVS::kMinSectorCount) return false;
    for (Sector& sector : aSectors) {
        if (sector.IsLeaf()) sector.oPVS.Create(count);
    }
    if (!CreateOctree(getMesh)) {
        DestroyOctree();
        Sectorize();
        SetProgress(count, GetStepCount(), GetPhase());
        SetStepText(String("Complete"));
        return true;
    }

    SetProgress(GetCurrentStep(), count, GetPhase());
    String text;
    for (u32 j = 0; j < count && !IsStopRequested(); ++j) {
        SetProgress(j, count, GetPhase());
        SetStepText(text.Format("Sector %d of %d", static_cast<int>(j), static_cast<int>(count)));
        if (!aSectors[j].IsLeaf()) continue;
        aSectors[j].oPVS.SetSectorVisible(j, true);
        const bool fromJ = BoxesOverlap(aSectors[j].oBox, oPVSComputationArea);
        for (u32 l = j + 1; l < count && !IsStopRequested(); ++l) {
            if (!aSectors[l].IsLeaf()) continue;
            if (fromJ) aSectors[j].oPVS.SetSectorVisible(l, ComputeIfSectorIsVisible(j, l));
            if (BoxesOverlap(aSectors[l].oBox, oPVSComputationArea))
                aSectors[l].oPVS.SetSectorVisible(j, ComputeIfSectorIsVisible(l, j));
        }
    }
    DestroyOctree();

    if (IsStopRequested()) {
        Copy(&previous);
        UpdateAllObjects();
        SetStepText(String("Cancelled"));
        return false;
    }
    RecursivelyUpdatePVS(0);
    iFlags |= kFlagPVSComputed;
    SetProgress(count, GetStepCount(), GetPhase());
    SetStepText(String("Complete"));
    return true;
}

bool SceneSectorManager::ComputeIfSectorIsVisible(u32 from, u32 to) const {
    if (from >= aSectors.GetCount() || to >= aSectors.GetCount()) return false;
    const Box& fromBox = aSectors[from].oBox;
    const Box& toBox = aSectors[to].oBox;
    // Overlapping bounding spheres: neighbours see each other.
    const float reach = ((fromBox.max - fromBox.min).GetLength() + (toBox.max - toBox.min).GetLength()) * 0.5f;
    if (reach * reach >= (fromBox.GetCenter() - toBox.GetCenter()).GetSqrLength()) return true;

    // Segments run from random points of the sector looked at to a grid of points over the part
    // of this sector inside the computation area, the outer rows of the grid left out.
    const float step = 1.0f / iPVSComputationResolution;
    Box region;
    for (unsigned k = 0; k < 3; ++k) {
        region.min[k] = fromBox.min[k] > oPVSComputationArea.min[k] ? fromBox.min[k] : oPVSComputationArea.min[k];
        region.max[k] = fromBox.max[k] < oPVSComputationArea.max[k] ? fromBox.max[k] : oPVSComputationArea.max[k];
    }
    const Vector3 regionSize = region.max - region.min;
    const Vector3 toSize = toBox.max - toBox.min;
    const float spread = 1.0f - 2.0f * step;
    const bool centred = std::fabs(spread) < 0.000001f;
    for (float a = step; a <= 1.0f - step; a += step) {
        for (float b = step; b <= 1.0f - step; b += step) {
            for (float c = step; c <= 1.0f - step; c += step) {
                if (IsStopRequested()) return false;
                const Vector3 end = region.min + Vector3(a * regionSize.x, b * regionSize.y, c * regionSize.z);
                Vector3 start;
                for (unsigned k = 0; k < 3; ++k)
                    start[k] = toBox.min[k] + (centred ? step : Math::Rand() * spread + step) * toSize[k];

                // Only what lies between the two sectors may hide one from the other: the segment
                // is cut where it enters this sector and shortly before it enters the other.
                float sqrDist;
                if (!Ray3(start, end).Intersect(fromBox, sqrDist)) continue;
                const Vector3 exit = start + (end - start).GetNormalized() * std::sqrt(sqrDist);
                if (!Ray3(exit, start).Intersect(toBox, sqrDist)) continue;
                const Vector3 back = start - exit;
                const Vector3 backwards = back.GetNormalized();
                // Over the terrain wherever it lies under the segment: nothing else is asked.
                if (IsSegmentAboveTerrain(exit, backwards, back.GetLength()) > 0) return true;
                if (!pOctree) continue;
                float length = std::sqrt(sqrDist) - kTargetClearance;
                if (length < 0.0f) length = 0.0f;
                const Ray3 between(exit, exit + backwards * length);
                if (!pOctree->CheckIntersection(between, false)) return true;
            }
        }
    }
    return false;
}

int SceneSectorManager::IsSegmentAboveTerrain(const Vector3& start, const Vector3& direction, float length) const {
    const Terrain* terrain = pScene ? pScene->GetTerrain() : nullptr;
    if (!terrain || terrain->GetChunkCount() == 0) return -1;
    // Unit steps while t < length; a float counter would stall past 2^24, so the steps are counted,
    // and a segment longer than any scene is walked over its first stretch only.
    const float kMaxSteps = 1048576.0f;
    const u32 steps = length > 0.0f ? u32(std::ceil(length < kMaxSteps ? length : kMaxSteps)) : 0u;
    bool over = false;
    for (u32 step = 0; step < steps; ++step) {
        const Vector3 point = start + direction * float(step);
        float height = 0.0f;
        if (!terrain->GetHeight(point.x, point.z, height)) continue;
        over = true;
        if (height >= point.y) return 0;
    }
    return over ? 1 : -1;
}

// The inner sectors below the given one are gathered parents first, then updated in the reverse
// order, so that every child is final before its parent reads it.
void SceneSectorManager::RecursivelyUpdatePVS(u32 sector) {
    const u32 count = aSectors.GetCount();
    if (sector >= count || aSectors[sector].IsLeaf()) return;
    Array<u32, Memory::kCategorySectoring> inner, pending, leaves;
    for (u32 i = 0; i < count; ++i) {
        if (aSectors[i].IsLeaf() && aSectors[i].oPVS.HasBits()) leaves.Add(i);
    }
    pending.Add(sector);
    while (pending.GetCount()) {
        const u32 next = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        const Sector& s = aSectors[next];
        if (s.IsLeaf() || s.iLowerChild >= count || inner.Add(next) == kInvalidIndex) continue;
        pending.Add(s.iLowerChild);
        pending.Add(s.iUpperChild);
    }
    for (u32 n = inner.GetCount(); n-- > 0;) {
        const u32 k = inner[n];
        const u32 upper = aSectors[k].iUpperChild, lower = aSectors[k].iLowerChild;
        for (u32 leaf : leaves) {
            SceneSectorPVS& set = aSectors[leaf].oPVS;
            set.SetSectorVisible(k, set.IsSectorVisible(upper) || set.IsSectorVisible(lower));
        }
    }
}

void SceneSectorManager::ClearPVS() {
    for (Sector& sector : aSectors) sector.oPVS.Destroy();
}

float SceneSectorManager::ComputePVSAverageGain() const {
    u64 hidden = 0, visible = 0;
    const u32 count = aSectors.GetCount();
    for (u32 i = 0; i < count; ++i) {
        const Sector& from = aSectors[i];
        if (!from.IsLeaf() || !from.oPVS.HasBits()) continue;
        for (u32 j = 0; j < count; ++j) {
            if (j == i || !aSectors[j].IsLeaf()) continue;
            if (from.oPVS.IsSectorVisible(j))
                ++visible;
            else
                ++hidden;
        }
    }
    const float total = static_cast<float>(hidden + visible);
    return total < 0.000001f ? 0.0f : static_cast<float>(hidden) / total;
}

}  // namespace EngineCore
}  // namespace Velmora
