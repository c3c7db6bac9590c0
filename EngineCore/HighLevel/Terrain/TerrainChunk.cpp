// Terrain chunk: its object and mesh, the back-to-front sort of its vegetation anchors, and Copy.
#include "EngineCore/HighLevel/Terrain/TerrainChunk.h"

#include <algorithm>
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

// Manages a chunk's scene object, the draw order of its vegetation and the copying of its data.
// The chunk owns one reference on its object, given back here or when SetObject replaces it;
// without an object, SetMesh and UpdateVegetationLayer do nothing. UpdateVegetationLayer writes a
// squared distance into each anchor's sort key, sorts by it and remembers the view point, which
// helps decide whether the next call sorts again. Copy brings over the anchors but not their keys,
// as the next sort computes them anew.
TerrainChunk::~TerrainChunk() {
    if (pObject) pObject->Release();
}

// No reference is added here, so the caller must not release the one it hands over. Null just
// detaches the chunk from its object.
void TerrainChunk::SetObject(Object* object) {
    if (pObject) pObject->Release();
    pObject = object;
}

void TerrainChunk::SetMesh(GFXMesh* mesh) {
    if (!pObject) return;
    ObjectShapeAttributes* shape = static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape));
    if (!shape || !shape->CreateMeshInstance(mesh)) return;
    GFXMaterial* material = static_cast<GFXMaterial*>(
        Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeMaterial));
    if (!material) return;
    material->SetDynLightingShadowCaster(true);
    material->SetDynLightingShadowReceiver(true);
    pObject->Update(true);
    if (GFXMeshInstance* instance = shape->GetMeshInstance()) instance->SetMaterial(0, material);
    // Gives back the reference from creation, whether or not there was an instance to take the
    // material.
    material->Release();
}

int TerrainChunk::VegetationAnchorSortFunc(const EntityAnchor& a, const EntityAnchor& b) {
    if (b.sortKey < a.sortKey) return -1;
    if (a.sortKey < b.sortKey) return 1;
    return 0;
}

namespace {
// The horizontal unit direction from one point to another; zero when they nearly coincide.
Vector3 HorizontalDirection(const Vector3& from, const Vector3& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float squared = dx * dx + dz * dz;
    // Within 0.00001 units there is no usable direction, and the division could be by zero. The
    // zero vector makes the caller's dot product 0, below 0.9, so the anchors get sorted.
    if (!(squared > 1e-10f)) return Vector3(0.0f, 0.0f, 0.0f);
    const float length = std::sqrt(squared);
    return Vector3(dx / length, 0.0f, dz / length);
}
}  // namespace

void TerrainChunk::UpdateVegetationLayer(const Vector3& viewPoint, u32 entry) {
    if (!pObject || entry >= oVegetationInfos.GetCount()) return;
    VegetationInfos& infos = oVegetationInfos.GetValueAt(entry);
    const Vector3 position = pObject->GetTransform().ComputeGlobalTranslation();
    const Vector3& last = infos.lastViewPoint;
    const bool atOrigin = viewPoint.x == 0.0f && viewPoint.y == 0.0f && viewPoint.z == 0.0f;
    if (!atOrigin) {
        const float boxX = oBoundingBox.min.x - oBoundingBox.max.x, boxZ = oBoundingBox.min.z - oBoundingBox.max.z;
        const float diagonal = boxX * boxX + boxZ * boxZ;
        const float vx = viewPoint.x - position.x, vz = viewPoint.z - position.z;
        const float distance = vx * vx + position.y * position.y + vz * vz;
        const float mx = viewPoint.x - last.x, mz = viewPoint.z - last.z;
        const float moved = mx * mx + mz * mz;
        if (diagonal > distance) {
            if (!(moved > 1e-4f)) return;
        } else {
            const Vector3 toView = HorizontalDirection(position, viewPoint);
            const Vector3 toLast = HorizontalDirection(position, last);
            const float dot = toView.x * toLast.x + toView.z * toLast.z;
            // The cone is about 26 degrees wide to each side. On an unchanged bearing, a 16 by 16
            // chunk has a squared diagonal of 512, so it sorts again after a move of 23 units
            // (529) but not of 22 (484).
            if (!(dot < 0.9f) && !(moved > diagonal)) return;
        }
    }
    for (EntityAnchor& anchor : infos.anchors) {
        const float dx = viewPoint.x - (position.x + anchor.position.x);
        const float dy = viewPoint.y - (position.y + anchor.position.y);
        const float dz = viewPoint.z - (position.z + anchor.position.z);
        anchor.sortKey = dx * dx + dy * dy + dz * dz;
    }
    // Keys 1, 9, 4 end up as 9, 4, 1. Equal keys compare as not less either way, which std::sort
    // requires.
    std::sort(infos.anchors.begin(), infos.anchors.end(),
              [](const EntityAnchor& a, const EntityAnchor& b) { return VegetationAnchorSortFunc(a, b) < 0; });
    // Stored only after a real sort, so many small steps add up until they pass the limit.
    infos.lastViewPoint = viewPoint;
}

bool TerrainChunk::Copy(const TerrainChunk& other) {
    // Clearing the vegetation table below would otherwise wipe the source.
    if (this == &other) return true;
    iFlags = other.iFlags;
    if (pObject && other.pObject)
        pObject->GetTransform().SetTranslation(other.pObject->GetTransform().ComputeGlobalTranslation(), kGlobalSpace);
    oBoundingBox = other.oBoundingBox;
    oGeometryMap.Copy(other.oGeometryMap);
    sAlbedoTextureName = other.sAlbedoTextureName;
    sNormalTextureName = other.sNormalTextureName;
    sLightTextureName = other.sLightTextureName;
    oVegetationInfos.RemoveAll(true);
    for (u32 i = 0; i < other.oVegetationInfos.GetCount(); ++i) {
        const u32 layer = other.oVegetationInfos.GetKeyAt(i);
        u32 index;
        // The table is searched by layer, so the new entry's position is looked up, not assumed to
        // equal i.
        if (!oVegetationInfos.AddEmpty(layer) || !oVegetationInfos.SearchIndex(layer, index)) continue;
        const AnchorArray& anchors = other.oVegetationInfos.GetValueAt(i).anchors;
        AnchorArray& copy = oVegetationInfos.GetValueAt(index).anchors;
        if (copy.AddEmpty(anchors.GetCount(), false) == kInvalidIndex) continue;
        for (u32 a = 0; a < anchors.GetCount(); ++a) {
            copy[a] = anchors[a];
            copy[a].sortKey = 0.0f;
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
