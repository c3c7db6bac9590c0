// ObjectShapeAttributes: the curve list, bounding volumes, the record section and the picking of
// mesh subsets.
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"

#include <cfloat>
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Holds what an object draws, one owned mesh instance and a list of curves, and derives from them
// its world bounds, its record section and its ray hits. A flags byte says which of the two the
// shape announces: creating or destroying the instance and adding a curve change it, and saving
// corrects it before it is written. For picking, GetPickingMesh gives the triangles that the two
// search methods then test. The world box and sphere are results kept by ComputeBoundingBox, so
// they stay as they were until it runs again.
const float kMinAxisSqrLength = 1e-10f;
// Mesh options that make the renderer draw every subset without a frustum test: the shape's box
// then has to hold the mesh whatever its orientation.
const u32 kUnculledMeshOptions = 0x02 | 0x10;

// The all-zero box stands for "no box". Extending by it would pull the local origin in: a mesh box
// from x = 2 to x = 3 would become one from 0 to 3.
bool IsEmptyBox(const Box& box) {
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    return box.min == zero && box.max == zero;
}
}  // namespace

ObjectShapeAttributes::ObjectShapeAttributes()
    : iFlags(0),
      pMeshInstance(nullptr),
      oWorldBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)),
      oWorldSphere(Vector3(0.0f, 0.0f, 0.0f), 0.0f) {}

ObjectShapeAttributes::~ObjectShapeAttributes() { DestroyMeshInstance(); }

bool ObjectShapeAttributes::CreateMeshInstance(GFXMesh* mesh) {
    // The old instance goes first, so a failed creation leaves the block with neither an instance
    // nor its flag.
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
    // CreateMeshInstance comes through here each time, so the pointer may be null at this point.
    GFXMeshInstance::Destroy(pMeshInstance);
    pMeshInstance = nullptr;
    iFlags &= ~kFlagHasMeshInstance;
}

GFXCurve* ObjectShapeAttributes::AddCurve() {
    const u32 index = aCurves.AddEmpty(1, true);
    if (index == kInvalidIndex) return nullptr;
    iFlags |= kFlagHasCurves;
    // The pointer goes straight into the list's storage, so do not keep it across a later add or
    // remove.
    return &aCurves[index];
}

void ObjectShapeAttributes::RemoveCurveAt(u32 index) {
    if (index < aCurves.GetCount()) aCurves.RemoveAt(index);
}

// Unlike DestroyMeshInstance, this keeps the instance and its flag. GetPickingMesh then fails
// because the mesh is null.
bool ObjectShapeAttributes::ResetMeshInstance() {
    if (!pMeshInstance) return false;
    pMeshInstance->ClearColorVBs();
    pMeshInstance->ClearMaterials();
    pMeshInstance->SetMesh(nullptr);
    return true;
}

bool ObjectShapeAttributes::CopyMeshInstance(const GFXMeshInstance* instance) {
    if (!instance) return true;
    // A missing instance is made without a mesh first and filled by the copy. If the copy fails,
    // the new instance stays.
    if (!pMeshInstance && !CreateMeshInstance(nullptr)) return false;
    return pMeshInstance->Copy(instance);
}

void ObjectShapeAttributes::OnObjectReinit() {
    if (pMeshInstance && (pMeshInstance->GetFlags() & GFXMeshInstance::kFlagSkinned))
        pMeshInstance->GetSkinningData()->SetInitialPose();
}

bool ObjectShapeAttributes::GetPickingMesh(MeshRayPicking::Mesh& mesh) const {
    if (!(iFlags & kFlagHasMeshInstance) || !pMeshInstance || !pMeshInstance->GetMesh()) return false;
    return pMeshInstance->GetMesh()->GetPickingView(mesh);
}

bool ObjectShapeAttributes::SearchIntersectingMeshSubsets(const MeshRayPicking::Mesh& mesh, const Ray3& ray,
                                                          Array<u32>& subsets, Array<float>* distances,
                                                          Array<u32>* triangles) const {
    const Transform& transform = GetObject()->GetTransform();
    Ray3 local(ray);
    // Both ends take the full inverse, translation included, because they are points and not
    // directions.
    transform.GlobalToLocal(local.start, true, true, true, true);
    transform.GlobalToLocal(local.end, true, true, true, true);
    // The caller's list may already hold distances. Only those added from here on are in local
    // units and get converted.
    const u32 first = distances ? distances->GetCount() : 0;
    if (!MeshRayPicking::SearchIntersectingSubsets(mesh, local, subsets, distances, triangles)) return false;
    if (!distances) return true;

    Vector3 direction = local.end - local.start;
    const float sqrLength = direction.GetSqrLength();
    // Hits are rebuilt by walking along this unit direction. A segment shorter than about 0.00001
    // has no usable direction, so zero is used instead of dividing by its length, and its hits
    // fall on the start point.
    direction = sqrLength > kMinAxisSqrLength ? direction * (1.0f / std::sqrt(sqrLength)) : Vector3(0.0f, 0.0f, 0.0f);
    for (u32 i = first; i < distances->GetCount(); ++i) {
        // The search gives squared local distances, which scale makes differ from world ones. With
        // a uniform scale of 2, a stored 9 is 3 local units from the start, 6 in the world, and is
        // written back as 36.
        Vector3 hit = local.start + direction * std::sqrt((*distances)[i]);
        transform.LocalToGlobal(hit, true, true, true, true);
        (*distances)[i] = (hit - ray.start).GetSqrLength();
    }
    return true;
}

bool ObjectShapeAttributes::SearchNearestIntersectingMeshSubset(const MeshRayPicking::Mesh& mesh, const Ray3& ray,
                                                                u32& subset, float* distance, u32* triangle) const {
    // The lists start empty, so entry i of each one describes the same hit.
    Array<u32> subsets;
    Array<float> distances;
    Array<u32> triangles;
    if (!SearchIntersectingMeshSubsets(mesh, ray, subsets, &distances, &triangles)) return false;
    u32 nearest = 0;
    for (u32 i = 1; i < distances.GetCount(); ++i) {
        // The strict comparison keeps the earlier hit when two are equally far.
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
    // An empty section counts as loaded and leaves the block as it was.
    if (file.GetCurrentSectionSize() != 0) {
        // Records before version 29 have no flags byte and are read as holding a mesh instance.
        u8 flags = kFlagHasMeshInstance;
        if (version >= 29) file >> flags;
        iFlags = flags;
        if (iFlags & kFlagHasMeshInstance) {
            if (!CreateMeshInstance(nullptr) || !pMeshInstance->Load(file, version)) {
                // Drops a partly read instance and clears its flag, so that the shape does not
                // announce it.
                DestroyMeshInstance();
                Log::Warning(Log::kCategoryLoadSave, "Could not load mesh instance data");
                loaded = false;
            }
        }
    }
    // Reached after a failed instance load too, so the section is closed either way.
    file.EndReadSection();
    return loaded;
}

bool ObjectShapeAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    // Load decides from these bits whether instance data follows, so they must match what is
    // really there before the byte is written.
    if (!pMeshInstance) iFlags &= ~kFlagHasMeshInstance;
    if (aCurves.GetCount() == 0) iFlags &= ~kFlagHasCurves;
    file << iFlags;
    bool saved = true;
    if ((iFlags & kFlagHasMeshInstance) && !pMeshInstance->Save(file)) {
        Log::Warning(Log::kCategoryLoadSave, "Could not save mesh instance data");
        // The result is false here as well, but the section is still ended below.
        saved = false;
    }
    file.EndWriteSection();
    return saved;
}

bool ObjectShapeAttributes::Copy(const Object* source) {
    const ObjectShapeAttributes* other =
        static_cast<const ObjectShapeAttributes*>(source->GetAttributes(Object::kTypeShape));
    // With nothing to copy, this block keeps the instance it already has.
    if (!other || !other->pMeshInstance) return true;
    return CopyMeshInstance(other->pMeshInstance);
}

bool ObjectShapeAttributes::SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                                      bool) {
    const GFXMesh* mesh = pMeshInstance ? pMeshInstance->GetMesh() : nullptr;
    if (!mesh) return false;
    const bool all = type == Resource::kTypeAll;
    bool found = false;
    if ((all || type == Resource::kTypeMesh) && mesh->AddReferenceTo(list, modifiedOnly)) found = true;
    if ((all || type == Resource::kTypeSkeleton) && (mesh->GetFlags() & GFXMesh::kFlagHasSkeleton) &&
        mesh->GetSkeleton() && mesh->GetSkeleton()->AddReferenceTo(list, modifiedOnly))
        found = true;
    const u32 count = mesh->GetSubsetCount();
    // Subsets and materials are counted separately, so the loop stops at the shorter of the two.
    for (u32 i = 0; i < count && i < pMeshInstance->GetMaterialCount(); ++i) {
        const GFXMaterial* material = pMeshInstance->GetMaterialAt(i);
        if (!material) continue;
        if ((all || type == Resource::kTypeMaterial) && material->AddReferenceTo(list, modifiedOnly)) found = true;
        // Asked whatever the type is, since a material can refer to resources of other kinds.
        if (material->SearchReferencedResources(type, list, modifiedOnly, false)) found = true;
    }
    return found;
}

bool ObjectShapeAttributes::ComputeBoundingBox(Box& box) {
    const GFXMesh* mesh = pMeshInstance ? pMeshInstance->GetMesh() : nullptr;
    if (!mesh && aCurves.GetCount() == 0) {
        box = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        oWorldBox = box;
        oWorldSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        return false;
    }
    // Empty until the mesh or a curve widens it.
    Box local(Vector3(FLT_MAX, FLT_MAX, FLT_MAX), Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    if (mesh) {
        local = mesh->GetBoundingBox();
        const GFXSkinningData* skinning = pMeshInstance->GetSkinningData();
        // The box of a skinned pose only widens the mesh's own box and never replaces it.
        if ((pMeshInstance->GetFlags() & GFXMeshInstance::kFlagSkinned) && skinning &&
            !IsEmptyBox(skinning->GetJointsBoundingBox())) {
            local.Extend(skinning->GetJointsBoundingBox().min);
            local.Extend(skinning->GetJointsBoundingBox().max);
        }
    }
    for (const GFXCurve& curve : aCurves) {
        local.Extend(curve.box.min);
        local.Extend(curve.box.max);
    }
    Vector3 corners[8];
    const Transform& transform = GetObject()->GetTransform();
    // All eight corners are moved, because under a rotation the old minimum and maximum need not
    // stay the extremes.
    for (unsigned i = 0; i < 8; ++i) {
        corners[i] = local.GetCorner(i);
        transform.LocalToGlobal(corners[i], true, true, true, false);
    }
    box = Box::Around(corners, 8);
    if (mesh && (pMeshInstance->GetMeshOptions() & kUnculledMeshOptions)) {
        const Vector3 center = box.GetCenter();
        // Half the diagonal reaches every corner from the center. A box of 2 by 4 by 4 has a
        // diagonal of 6, so the cube runs 3 each way.
        const float half = (box.max - box.min).GetLength() * 0.5f;
        const Vector3 extent(half, half, half);
        box = Box(center - extent, center + extent);
    }
    oWorldBox = box;
    // The sphere goes around the final box. For the cube of side 6 its radius is about 5.2, not 3.
    oWorldSphere = Sphere(box.GetCenter(), (box.max - box.min).GetLength() * 0.5f);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
