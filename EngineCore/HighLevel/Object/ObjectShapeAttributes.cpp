// ObjectShapeAttributes: bounding volumes, the record section and the picking of mesh subsets.
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"

#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const float kMinSqrLength = 1e-10f;
}  // namespace

ObjectShapeAttributes::ObjectShapeAttributes()
    : iFlags(0),
      pMeshInstance(nullptr),
      oWorldBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)),
      oWorldSphere(Vector3(0.0f, 0.0f, 0.0f), 0.0f) {}

ObjectShapeAttributes::~ObjectShapeAttributes() { DestroyMeshInstance(); }

bool ObjectShapeAttributes::CreateMeshInstance(GFXMesh* mesh) {
    DestroyMeshInstance();
    if (!GFXMeshInstance::Create(&pMeshInstance)) {
        pMeshInstance = nullptr;
        return false;
    }
    pMeshInstance->SetMesh(mesh);
    iFlags |= kFlagHasMeshInstance;
    return true;
}

void ObjectShapeAttributes::DestroyMeshInstance() {
    GFXMeshInstance::Destroy(pMeshInstance);
    pMeshInstance = nullptr;
    iFlags &= ~kFlagHasMeshInstance;
}

bool ObjectShapeAttributes::ResetMeshInstance() {
    if (!pMeshInstance) return false;
    pMeshInstance->ClearColorVBs();
    pMeshInstance->ClearMaterials();
    pMeshInstance->SetMesh(nullptr);
    return true;
}

void ObjectShapeAttributes::OnObjectReinit() {
    if (pMeshInstance && (pMeshInstance->GetFlags() & GFXMeshInstance::kFlagSkinned))
        pMeshInstance->GetSkinningData()->SetInitialPose();
}

bool ObjectShapeAttributes::SearchIntersectingMeshSubsets(const MeshRayPicking::Mesh& mesh, const Ray3& ray,
                                                          Array<u32>& subsets, Array<float>* distances,
                                                          Array<u32>* triangles) const {
    const Transform& transform = GetObject()->GetTransform();
    Ray3 local(ray);
    transform.GlobalToLocal(local.start, true, true, true, true);
    transform.GlobalToLocal(local.end, true, true, true, true);
    const u32 first = distances ? distances->GetCount() : 0;
    if (!MeshRayPicking::SearchIntersectingSubsets(mesh, local, subsets, distances, triangles)) return false;
    if (!distances) return true;

    Vector3 direction = local.end - local.start;
    const float sqrLength = direction.GetSqrLength();
    direction = sqrLength > kMinSqrLength ? direction * (1.0f / std::sqrt(sqrLength)) : Vector3(0.0f, 0.0f, 0.0f);
    for (u32 i = first; i < distances->GetCount(); ++i) {
        Vector3 hit = local.start + direction * std::sqrt((*distances)[i]);
        transform.LocalToGlobal(hit, true, true, true, true);
        (*distances)[i] = (hit - ray.start).GetSqrLength();
    }
    return true;
}

bool ObjectShapeAttributes::SearchNearestIntersectingMeshSubset(const MeshRayPicking::Mesh& mesh, const Ray3& ray,
                                                                u32& subset, float* distance, u32* triangle) const {
    Array<u32> subsets;
    Array<float> distances;
    Array<u32> triangles;
    if (!SearchIntersectingMeshSubsets(mesh, ray, subsets, &distances, &triangles)) return false;
    u32 nearest = 0;
    for (u32 i = 1; i < distances.GetCount(); ++i) {
        if (distances[i] < distances[nearest]) nearest = i;
    }
    subset = subsets[nearest];
    if (distance) *distance = distances[nearest];
    if (triangle) *triangle = triangles[nearest];
    return true;
}

bool ObjectShapeAttributes::Load(File& file, u8 version) {
    if (!file.BeginReadSection()) return false;
    bool loaded = true;
    if (file.GetCurrentSectionSize() != 0) {
        u8 flags = kFlagHasMeshInstance;
        if (version >= 29) file >> flags;
        iFlags = flags;
        if (iFlags & kFlagHasMeshInstance) {
            // Mesh instances are not part of the engine yet: the instance record is left to the end
            // of the section and reported as one that failed to load.
            iFlags &= ~kFlagHasMeshInstance;
            Log::Warning(Log::kCategoryLoadSave, "Could not load mesh instance data");
            loaded = false;
        }
    }
    file.EndReadSection();
    return loaded;
}

bool ObjectShapeAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    if (!pMeshInstance) iFlags &= ~kFlagHasMeshInstance;
    // Curves are not kept by the shape yet.
    iFlags &= ~kFlagHasCurves;
    // The mesh instance record is not written yet, so the byte never announces one.
    const u8 written = iFlags & ~kFlagHasMeshInstance;
    file << written;
    file.EndWriteSection();
    return true;
}

bool ObjectShapeAttributes::ComputeBoundingBox(Box& box) {
    // Without a mesh instance or curves there is nothing to bound.
    box = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    oWorldBox = box;
    oWorldSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
    return false;
}

}  // namespace EngineCore
}  // namespace Velmora
