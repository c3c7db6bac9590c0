// Terrain frame update: the chunk tree's refinement for the viewing cameras, then the vegetation
// layers' instance lists for the first camera, chunks taken farthest first.
#include <cmath>
#include <cstdlib>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The radius of one instance of the layer: the grass quad's diagonal, or the bounding sphere of
// the model's mesh; false when a model layer has no meshed shape.
bool InstanceRadius(const TerrainVegetationLayer& layer, float& radius) {
    // A grass layer needs no model, so the lookups below are skipped. A 3 by 4 quad gives a radius
    // of 5.
    if (layer.iType == TerrainVegetationLayer::kTypeGrass) {
        radius = std::sqrt(layer.vGrassSize.x * layer.vGrassSize.x + layer.vGrassSize.y * layer.vGrassSize.y);
        return true;
    }
    const ObjectModel* model = layer.GetMeshModel();
    const Object* object = model ? model->GetDefaultObject() : nullptr;
    // Each link from the model to its mesh may be null, and a missing one makes the caller drop
    // the whole layer for this chunk. The type bit is tested before the attributes are cast to
    // shape attributes.
    if (!object || !(object->GetType() & Object::kTypeShape)) return false;
    const auto* shape = static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    const GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    if (!mesh) return false;
    radius = mesh->GetBoundingSphere().radius;
    return true;
}

// 255 up to the half distance, fading linearly to 0 at the view distance; a view distance that is
// not a finite number fades to 0.
u8 VegetationFade(float squared, float half, float inverseHalf) {
    // Both arguments are squared distances. With a view distance of 100, half is 5000, so fading
    // starts near 71 units, not at 50. A squared distance of 7500 gives 255 * (1 - 0.5) = 127.5,
    // truncated to 127.
    if (squared <= half) return 255;
    const float fade = std::trunc(255.0f * (1.0f - (squared - half) * inverseHalf));
    // The negated comparison also catches NaN, which would otherwise reach the cast to u8.
    return !(fade > 0.0f) ? 0 : fade >= 255.0f ? 255 : u8(fade);
}
}  // namespace

// The farther chunk compares as smaller, so qsort puts it first. Squared distances of 900 and 100
// return -1. Comparing instead of subtracting keeps differences below one from being lost in the
// int result.
int Terrain::ChunkSortFunc(const void* a, const void* b) {
    const float da = static_cast<const SortedChunk*>(a)->fDistance, db = static_cast<const SortedChunk*>(b)->fDistance;
    return da > db ? -1 : da < db ? 1 : 0;
}

// Hides a chunk only when the visibility bits of its own sector say so. With no scene, object,
// known viewer sector, valid own sector or bits, it answers false and the chunk goes on to the
// frustum test.
bool Terrain::IsChunkHiddenFromSector(const TerrainChunk& chunk, u32 sector) const {
    const Object* object = chunk.GetObject();
    const SceneSectorManager* sectors = pScene ? pScene->GetSectorManager() : nullptr;
    if (!object || !sectors || sector == kInvalidIndex) return false;
    const s32 own = object->GetSectorIndex();
    // The sign is tested before the conversion to u32, and the count bounds the index used for
    // GetSector.
    if (own < 0 || u32(own) >= sectors->GetSectorCount()) return false;
    const SceneSectorPVS& pvs = sectors->GetSector(u32(own)).oPVS;
    return pvs.HasBits() && !pvs.IsSectorVisible(sector);
}

void Terrain::Update(const Array<Object*, 0>& viewers) {
    if (viewers.IsEmpty()) return;
    // The tree is refined before the vegetation check, so terrain without vegetation layers still
    // follows its viewers.
    oChunkTree.Update(viewers);
    if (aVegetationLayers.IsEmpty()) return;
    // The lists are emptied before the first viewer is checked. A null first viewer therefore
    // leaves no instances from the previous frame.
    for (TerrainVegetationLayer& layer : aVegetationLayers) layer.aInstances.RemoveAll(false);

    const Object* viewer = viewers[0];
    if (!viewer) return;
    const Vector3 p = viewer->GetTransform().ComputeGlobalTranslation();
    const auto* camera = static_cast<const ObjectCameraAttributes*>(viewer->GetAttributes(Object::kTypeCamera));
    const Frustum frustum = camera ? camera->GetFrustum() : Frustum();
    const SceneSectorManager* sectors = pScene ? pScene->GetSectorManager() : nullptr;
    const u32 sector = sectors ? sectors->FindSector(p) : kInvalidIndex;

    aSortedChunks.RemoveAll(false);
    for (u32 i = 0; i < aChunks.GetCount(); ++i) {
        if (IsChunkHiddenFromSector(aChunks[i], sector)) continue;
        const int r = frustum.Intersect(aChunks[i].GetBoundingBox());
        if (r == Frustum::kOutside) continue;
        // Squared distance is enough for ordering and saves a root. The flag records that the
        // whole box lies inside the frustum, which lets AddVegetationInstances skip its plane
        // tests, and the index leads back to the chunk after sorting.
        const SortedChunk sorted = {(GetChunkPosition(i) - p).GetSqrLength(),
                                    u8(r == Frustum::kInside ? kSortedChunkInside : 0), i};
        aSortedChunks.Add(sorted);
    }
    if (aSortedChunks.GetCount() > 1)
        std::qsort(aSortedChunks.GetItems(), aSortedChunks.GetCount(), sizeof(SortedChunk), ChunkSortFunc);
    for (const SortedChunk& sorted : aSortedChunks) {
        const u32 entries = aChunks[sorted.iChunk].GetVegetationInfos().GetCount();
        for (u32 j = 0; j < entries; ++j) AddVegetationInstances(sorted, j, p, frustum);
    }
}

// Appends the visible instances of one vegetation entry of a chunk to its layer's list. Chunks
// arrive farthest first, so each list is filled in that chunk order, while anchors within a chunk
// keep their stored order.
void Terrain::AddVegetationInstances(const SortedChunk& sorted, u32 entry, const Vector3& p, const Frustum& frustum) {
    TerrainChunk& chunk = aChunks[sorted.iChunk];
    const u32 key = chunk.GetVegetationInfos().GetKeyAt(entry);
    // The entry's key is the layer index, and a key beyond the current layers is ignored.
    if (key >= aVegetationLayers.GetCount()) return;
    TerrainVegetationLayer& layer = aVegetationLayers[key];
    const Vector3 c = GetChunkPosition(sorted.iChunk);
    const float view = layer.fGrassViewDistance;
    const float half = view * view * 0.5f;
    // A view distance near zero would make the reciprocal huge or infinite, so zero is used and
    // the fade stays at 255.
    const float inverseHalf = std::fabs(half) < 1e-6f ? 0.0f : 1.0f / half;
    const Box& box = chunk.GetBoundingBox();
    // Distance from the viewer to the chunk position, less half the box diagonal. At distance 120
    // with a diagonal of 60 the reach is 90, so a layer with a view distance of 100 is still
    // processed. A negative reach counts as zero below.
    const float reach = (p - c).GetLength() - 0.5f * (box.max - box.min).GetLength();
    float radius = 0.0f;
    if (!InstanceRadius(layer, radius)) return;
    if ((reach > 0.0f ? reach : 0.0f) > view) return;

    // Runs after the cheap rejections and before the anchors are read, so the loop sees the entry
    // as this update leaves it.
    chunk.UpdateVegetationLayer(p, entry);
    const bool inside = (sorted.iFlags & kSortedChunkInside) != 0;
    for (const TerrainChunk::EntityAnchor& anchor : chunk.GetVegetationInfos().GetValueAt(entry).anchors) {
        const Vector3 w = c + anchor.position;
        const float d2 = (p - w).GetSqrLength();
        if (d2 > view * view) continue;
        bool culled = false;
        // The test uses the anchor point with a margin of two radii. With a radius of 0.5, an
        // anchor 0.9 behind a plane stays and one 1.1 behind is dropped.
        for (u32 k = 0; !inside && !culled && k < Frustum::kPlaneCount; ++k)
            culled = frustum.GetPlane(k).GetDistance(w) < -2.0f * radius;
        if (culled) continue;
        const u32 index = layer.aInstances.AddEmpty(1, false);
        // When no slot can be added, the rest of this entry is abandoned and the instances already
        // added remain.
        if (index == kInvalidIndex) return;
        GFXEntityAnchor& instance = layer.aInstances[index];
        // The anchor's alpha carries its scale, and its axes are signed bytes in which 127 stands
        // for one. Alpha 255, axis byte 127 and a grass size of 2 give 127 * (1 / 127) * 2 = 2.
        const float s = float(anchor.color.GetAlpha()) / 255.0f / 127.0f;
        const float scales[3] = {s * layer.vGrassSize.x, s * layer.vGrassSize.y, s * layer.vGrassSize.x};
        const s8* axes[3] = {anchor.axisX, anchor.axisY, anchor.axisZ};
        float* m = instance.mPlacement.m;
        // The scaled axes fill the first three groups of four floats, and the world position goes
        // into elements 12 to 14.
        for (u32 row = 0; row < 3; ++row) {
            for (u32 k = 0; k < 3; ++k) m[4 * row + k] = float(axes[row][k]) * scales[row];
            m[4 * row + 3] = 0.0f;
        }
        m[12] = w.x;
        m[13] = w.y;
        m[14] = w.z;
        m[15] = 1.0f;
        // The low byte is alpha. Its scale has already gone into the matrix, so the fade can
        // replace it while the colour bytes stay.
        instance.cColor = GFXColor((anchor.color.iRGBA & 0xFFFFFF00u) | VegetationFade(d2, half, inverseHalf));
    }
}

}  // namespace EngineCore
}  // namespace Velmora
