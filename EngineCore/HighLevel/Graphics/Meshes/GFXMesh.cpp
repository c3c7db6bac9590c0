// Mesh: its subsets, the skeleton link, the operations forwarded to every subset, memory use and
// the copy.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps the list of subsets as raw pointers that the mesh owns, and one counted reference to a
// skeleton shared with others. Subsets enter through CreateSubset and are destroyed when removed,
// so a pointer obtained from the mesh is valid only until then. Geometry operations run through
// ForEachSubset, which combines the results and marks the mesh modified. SetSkeleton is where the
// reference, the skeleton flag and the subsets' joint indices change together, and the destructor
// and Copy go through it too.
const char* const kGFXMeshSourcePath = "EngineCore/HighLevel/Graphics/Meshes/GFXMesh";
}  // namespace

bool GFXMesh::Create(GFXMesh** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kGFXMeshSourcePath, __LINE__, Memory::kCategoryMeshes)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate mesh.");
        return false;
    }
    return true;
}

GFXMesh::GFXMesh()
    : Resource(kTypeMesh),
      iMeshFlags(0),
      oBoundingSphere(Vector3(0.0f, 0.0f, 0.0f), 0.0f),
      oBoundingBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)),
      pSkeleton(nullptr) {
    // This is a flag of the resource in iFlags, apart from iMeshFlags, which holds the mesh's own
    // bits and is what Copy carries over.
    iFlags |= kFlagSavable;
}

GFXMesh::~GFXMesh() {
    DestroyAllSubsets();
    SetSkeleton(nullptr);
}

GFXMeshSubset* GFXMesh::CreateSubset() {
    GFXMeshSubset* subset = nullptr;
    if (!GFXMeshSubset::Create(&subset)) return nullptr;
    // The list is what owns a subset, so one that could not be added is destroyed here or it would
    // leak.
    if (aSubsets.Add(subset) == 0xFFFFFFFFu) {
        GFXMeshSubset::Destroy(subset);
        return nullptr;
    }
    return subset;
}

u32 GFXMesh::DestroySubsetAt(u32 index) {
    if (index >= aSubsets.GetCount()) return aSubsets.GetCount();
    // The pointer is read from its slot, so the subset is destroyed before RemoveAt closes the
    // gap.
    GFXMeshSubset::Destroy(aSubsets[index]);
    aSubsets.RemoveAt(index);
    return aSubsets.GetCount();
}

void GFXMesh::DestroyAllSubsets() {
    for (GFXMeshSubset* subset : aSubsets) GFXMeshSubset::Destroy(subset);
    aSubsets.RemoveAll(true);
}

void GFXMesh::SetSkeleton(GFXSkeleton* skeleton) {
    // Besides saving work, this protects the reference: releasing the last one on the same
    // skeleton could destroy it before AddRef below. It also means that relinking the current
    // skeleton does not resolve the joints again.
    if (skeleton == pSkeleton) return;
    if (pSkeleton) pSkeleton->Release();
    pSkeleton = skeleton;
    if (!skeleton) {
        iMeshFlags &= ~u32(kFlagHasSkeleton);
        return;
    }
    skeleton->AddRef();
    iMeshFlags |= kFlagHasSkeleton;
    for (u32 i = 0; i < aSubsets.GetCount(); ++i) {
        GFXMeshSubset* subset = aSubsets[i];
        subset->ComputeInfluencingJointsIndices(*skeleton);
        // Joint indices are bytes, so the count is judged as one.
        const u8 jointCount = u8(subset->GetInfluencingJoints().GetCount());
        if ((subset->GetFlags() & GFXMeshSubset::kFlagSkinned) && jointCount > kMaxHardwareSkinningJoints) {
            Log::WarningF(Log::kCategoryRendering,
                          "Detected %d skeleton joints for subset %d of mesh '%s', skinning will be performed on the CPU",
                          int(jointCount), int(i), GetName().GetText());
        }
    }
}

bool GFXMesh::Optimize() {
    for (GFXMeshSubset* subset : aSubsets) {
        GFXVertexBuffer* vertices = subset->GetVB();
        if (!vertices) continue;
        // Cutting the weights can leave joints that no vertex uses any more, so unused joints are
        // dropped at the end. A subset without an index buffer gets one first, because the welding
        // step works on it.
        vertices->OptimizeSkinningData(4);
        if (!subset->GetIB()) subset->BuildIB();
        subset->OptimizeIB();
        subset->RemoveUnusedInfluencingJoints();
    }
    SetModified(true);
    return true;
}

bool GFXMesh::ForEachSubset(bool (GFXMeshSubset::*operation)()) {
    bool all = true;
    // The call stands left of &&, so it runs even after an earlier failure; swapped, the first
    // false would skip the remaining subsets. A mesh without subsets gives true.
    for (GFXMeshSubset* subset : aSubsets) all = (subset->*operation)() && all;
    SetModified(true);
    return all;
}

bool GFXMesh::ForEachSubset(bool (GFXMeshSubset::*operation)(float), float scale) {
    bool all = true;
    for (GFXMeshSubset* subset : aSubsets) all = (subset->*operation)(scale) && all;
    SetModified(true);
    return all;
}

bool GFXMesh::ComputeNormals() { return ForEachSubset(&GFXMeshSubset::ComputeNormals); }
bool GFXMesh::ComputeAverageNormals() { return ForEachSubset(&GFXMeshSubset::ComputeAverageNormals); }
bool GFXMesh::AverageNormals() { return ForEachSubset(&GFXMeshSubset::AverageNormals); }
bool GFXMesh::ComputeTexCoordsCubic(float scale) { return ForEachSubset(&GFXMeshSubset::ComputeTexCoordsCubic, scale); }
bool GFXMesh::ComputeTexCoordsPlanar(float scale) {
    return ForEachSubset(&GFXMeshSubset::ComputeTexCoordsPlanar, scale);
}
bool GFXMesh::ComputeTexCoordsSpherical(float scale) {
    return ForEachSubset(&GFXMeshSubset::ComputeTexCoordsSpherical, scale);
}
bool GFXMesh::ComputeTexCoordsCylindrical(float scale) {
    return ForEachSubset(&GFXMeshSubset::ComputeTexCoordsCylindrical, scale);
}

u32 GFXMesh::ComputeDeviceMemoryUsed() const {
    u32 bytes = Resource::ComputeDeviceMemoryUsed();
    // Only the subsets are added to the resource's own figure; the linked skeleton is a separate
    // object and is not counted.
    for (const GFXMeshSubset* subset : aSubsets) bytes += subset->ComputeDeviceMemoryUsed();
    return bytes;
}

u32 GFXMesh::ComputeSystemMemoryUsed() const {
    u32 bytes = Resource::ComputeSystemMemoryUsed();
    for (const GFXMeshSubset* subset : aSubsets) bytes += subset->ComputeSystemMemoryUsed();
    return bytes;
}

bool GFXMesh::Copy(const GFXMesh* source) {
    if (!source) return false;
    // Emptying this mesh first would lose what a copy onto itself reads.
    if (source == this) return true;
    // Starting from an empty list lets CreateSubset append in the source's order.
    DestroyAllSubsets();
    iMeshFlags = source->iMeshFlags;
    oBoundingSphere = source->oBoundingSphere;
    oBoundingBox = source->oBoundingBox;
    for (const GFXMeshSubset* from : source->aSubsets) {
        GFXMeshSubset* to = CreateSubset();
        if (to) to->Copy(from);
    }
    // Comes after the subsets exist, since linking a new skeleton resolves the joints of those in
    // the list. If both meshes already share the skeleton, this returns at once, and the flags
    // copied above already carry the right skeleton bit.
    SetSkeleton(source->pSkeleton);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
