// Mesh: the "msh" file. Versions 1 and 2 hold no bounding volume, 3 to 8 a sphere, 9 and 10 a
// sphere and a box; the version 10 layout is written.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The flags and primitive type that open every subset record.
const u32 kSmallestSubsetRecord = 8;

// Reads past the end of the data give zeros and move the cursor beyond it.
bool ReadPastEnd(const File& file) { return file.GetPosition() > file.GetReadLimit(); }

// A string record; false when the file ends inside it (the file layer would give an empty one).
bool ReadWholeString(File& file, String& text) {
    const u32 start = file.GetPosition();
    u32 count = 0;
    file >> count;
    if (ReadPastEnd(file) || count > file.GetReadLimit() - file.GetPosition()) return false;
    file.SetPosition(start);
    file >> text;
    return true;
}
}  // namespace

bool GFXMesh::Load() {
    File file;
    if (!OpenForLoad(file, true, nullptr, false)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    return LoadFromFile(file);
}

bool GFXMesh::LoadFromFile(File& file) {
    u8 version = 0;
    if (!CheckHeader(file, version, kVersion)) {
        file.Close();
        return false;
    }
    // The file's flags say whether a skeleton is linked.
    SetSkeleton(nullptr);
    file >> iMeshFlags;
    if (version >= 3) file >> oBoundingSphere.center >> oBoundingSphere.radius;
    if (version >= 9) file >> oBoundingBox.min >> oBoundingBox.max;
    if (!ReadSubsets(file, version)) {
        file.Close();
        Log::WarningF(Log::kCategoryLoadSave, "Mesh '%s' is truncated", GetName().GetText());
        return false;
    }
    String skeletonName;
    const bool truncated = (iMeshFlags & kFlagHasSkeleton) && !ReadWholeString(file, skeletonName);
    file.Close();
    if (truncated) {
        Log::WarningF(Log::kCategoryLoadSave, "Mesh '%s' is truncated", GetName().GetText());
        return false;
    }
    if (!skeletonName.IsEmpty()) LinkSkeleton(skeletonName);

    // Older files have no box, and their subsets none either.
    if (version <= 8) ComputeBoundingVolumes();
    if (aSubsets.IsEmpty()) {
        Log::WarningF(Log::kCategoryLoadSave, "Mesh '%s' has no subsets", GetName().GetText());
        oBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        oBoundingBox = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    }
    SetModified(version < kVersion);
    return true;
}

bool GFXMesh::ReadSubsets(File& file, u8 version) {
    u32 count = 0;
    file >> count;
    DestroyAllSubsets();
    if (ReadPastEnd(file)) return false;
    const u32 bytesLeft = file.GetReadLimit() - file.GetPosition();
    if (count > bytesLeft / kSmallestSubsetRecord) return false;
    if (count > 0) aSubsets.Grow(count);
    for (u32 i = 0; i < count; ++i) {
        if (file.GetPosition() >= file.GetReadLimit()) return false;
        GFXMeshSubset* subset = CreateSubset();
        if (!subset || !subset->Load(file, version)) return false;
        // A record the data ends inside is no subset.
        if (ReadPastEnd(file)) {
            DestroySubsetAt(aSubsets.GetCount() - 1);
            return false;
        }
    }
    return true;
}

void GFXMesh::LinkSkeleton(const String& name) {
    Resource* skeleton = ResourceFactory::GetPackResource(kTypeSkeleton, name);
    if (!skeleton) {
        iMeshFlags &= ~u32(kFlagHasSkeleton);
        Log::Warning(Log::kCategoryLoadSave, "Could not load skeleton");
        return;
    }
    SetSkeleton(static_cast<GFXSkeleton*>(skeleton));
    skeleton->Release();
}

bool GFXMesh::Reload() {
    DestroyAllSubsets();
    SetSkeleton(nullptr);
    return Load() && FinishReload();
}

bool GFXMesh::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    file << iMeshFlags;
    ComputeBoundingVolumes();
    file << oBoundingSphere.center << oBoundingSphere.radius << oBoundingBox.min << oBoundingBox.max;
    file << aSubsets.GetCount();
    for (GFXMeshSubset* subset : aSubsets) {
        if (!subset->Save(file)) {
            file.Close();
            FinishSave();
            return false;
        }
    }
    if (iMeshFlags & kFlagHasSkeleton) file << (pSkeleton ? pSkeleton->GetName() : String());
    const bool written = file.Close();
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
