// Mesh subset: its record inside mesh files. Versions 1 to 10 are read (joint names before 7, no
// tangents before 8, no box before 9); the version 10 layout is written.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Flags whose data exists only at run time.
const u32 kRuntimeFlags = GFXMeshSubset::kFlagHasCullingTree | GFXMeshSubset::kFlagHasRuntimeUnindexedData;

// Bounds the loops below whose count comes from the file, so that a damaged count ends with the
// data instead of running on.
bool DataLeft(const File& file) { return file.GetPosition() < file.GetReadLimit(); }

// A buffer that could not be read: an empty one keeps the record readable.
void SaveVertices(File& file, GFXVertexBuffer* buffer) {
    // A null buffer takes the same path as a failed save. Something must be written here because
    // Load reads a vertex buffer at this place without checking that one was there.
    if (!buffer || !buffer->Save(file)) file << u32(0) << u8(0) << u8(0);
}

void SaveIndices(File& file, GFXIndexBuffer* buffer) {
    if (!buffer || !buffer->Save(file)) file << u32(0) << u8(4);
}

// The largest index, or -1 for a buffer without indices; false when it cannot be read.
bool ReadMaxIndex(GFXIndexBuffer* buffer, s64& maxIndex) {
    // Starting at -1 lets an empty buffer fit even zero vertices (-1 < 0). The 64-bit type keeps
    // the largest 32-bit index positive in the comparison.
    maxIndex = -1;
    if (buffer->GetIndexCount() == 0) return true;
    if (!buffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        buffer->Unlock();
        return false;
    }
    const u32 count = buffer->GetIndexCount();
    for (u32 i = 0; i < count; ++i) {
        const s64 index = buffer->GetLockedIndex(i);
        if (index > maxIndex) maxIndex = index;
    }
    buffer->Unlock();
    return true;
}

// Whether every index of the buffer addresses one of vertexCount vertices.
bool IndicesFit(GFXIndexBuffer* buffer, u32 vertexCount) {
    s64 maxIndex = -1;
    // With 4 vertices a largest index of 3 fits and 4 does not. A buffer that cannot be read
    // counts as not fitting.
    return ReadMaxIndex(buffer, maxIndex) && maxIndex < s64(vertexCount);
}

}  // namespace

// The reads follow the order in which Save writes, and each optional part is read only when its
// flag is still set. A flag that the version rules out therefore has to be cleared before its part
// is tested, or the following reads would start at the wrong position.
bool GFXMeshSubset::Load(File& file, u8 version) {
    ReleaseAll();
    u32 flags = 0, type = 0;
    file >> flags >> type;
    // Run-time flags found in a file are masked out, since the data they announce is never part of
    // the record.
    iFlags = flags & ~kRuntimeFlags;
    ePrimitiveType = PrimitiveType(type);

    LoadVB(file, version);
    if (iFlags & kFlagIndexed) LoadIB(file, version);
    if (version < 8) iFlags &= ~u32(kFlagHasTangentBuffer);
    // Version 1 has a string at this place. It is read only to move the file position past it.
    if (version == 1) {
        String discarded;
        file >> discarded;
    }
    // With the flag cleared up to version 5 no joint list is read, so the joint names that
    // LoadSkinningInfos handles come from version 6 alone.
    if (version <= 5) iFlags &= ~u32(kFlagSkinned);
    if (iFlags & kFlagHasTangentBuffer) LoadTangentSpaceVB(file, version);
    if (iFlags & kFlagHasLOD) LoadLODInfos(file, version);
    if (iFlags & kFlagSkinned) LoadSkinningInfos(file, version);
    if (version >= 9) LoadBoundingBox(file, version);
    // Runs last because it checks the indices, tangents and levels of detail against the vertices,
    // so all of them must have been loaded.
    DropInvalidBuffers();
    return true;
}

// SetVB keeps its own reference, so the one from creation is given back. If no empty buffer can be
// made, the current one stays.
void GFXMeshSubset::EmptyVB() {
    GFXVertexBuffer* empty = nullptr;
    if (!GFXVertexBuffer::CreateEmpty(&empty)) return;
    SetVB(empty);
    empty->Release();
}

// The vertex buffer is checked first, because emptying it changes the count that the other buffers
// are measured against.
void GFXMeshSubset::DropInvalidBuffers() {
    if (pVertexBuffer && pVertexBuffer->GetVertexCount() > 0 && !pVertexBuffer->GetVertexData()) EmptyVB();
    if (pIndexBuffer && !IndicesFit(pIndexBuffer, GetStoredVertexCount())) {
        // Its vertices drawn as a plain list would be other triangles: the subset draws nothing.
        Log::Warning(Log::kCategoryLoadSave, "Mesh subset index buffer addresses missing vertices: dropped");
        SetIB(nullptr);
        RemoveAllLOD();
        if (pVertexBuffer) EmptyVB();
    }
    // Fetched only now, since either step above may have put an empty vertex buffer in place.
    const u32 vertexCount = GetStoredVertexCount();
    // Tangents are matched to vertices by number, so a different count makes them useless.
    if (pTangentBuffer && pVertexBuffer && pTangentBuffer->GetVertexCount() != vertexCount) RemoveTangentSpace();
    // Goes from the last level to the first, so that RemoveAt does not shift levels still to be
    // checked: three levels are visited as 2, 1, 0.
    for (u32 i = aLODInfos.GetCount(); i-- > 0;) {
        if (IndicesFit(aLODInfos[i].pIndexBuffer, vertexCount)) continue;
        Log::Warning(Log::kCategoryLoadSave, "Mesh subset level of detail addresses missing vertices: dropped");
        // The array entry owns this reference, so it is released before RemoveAt discards the
        // pointer.
        aLODInfos[i].pIndexBuffer->Release();
        aLODInfos.RemoveAt(i);
    }
}

// The old buffer goes first, so a failed creation leaves none. A buffer that fails to load is
// still set, and the result only reports the failure.
bool GFXMeshSubset::LoadVB(File& file, u8) {
    SetVB(nullptr);
    GFXVertexBuffer* buffer = nullptr;
    if (!GFXVertexBuffer::CreateEmpty(&buffer)) return false;
    const bool read = buffer->Load(file);
    SetVB(buffer);
    buffer->Release();
    return read;
}

bool GFXMeshSubset::LoadIB(File& file, u8) {
    GFXIndexBuffer* buffer = nullptr;
    if (!GFXIndexBuffer::CreateEmpty(&buffer)) return false;
    const bool read = buffer->Load(file);
    SetIB(buffer);
    buffer->Release();
    return read;
}

// The buffer is created straight into the member, which keeps the creation reference; there is no
// setter and no Release here as in LoadVB.
bool GFXMeshSubset::LoadTangentSpaceVB(File& file, u8 version) {
    if (version < 8) return true;
    RemoveTangentSpace();
    if (!GFXVertexBuffer::CreateEmpty(&pTangentBuffer)) {
        pTangentBuffer = nullptr;
        return false;
    }
    iFlags |= kFlagHasTangentBuffer;
    return pTangentBuffer->Load(file);
}

bool GFXMeshSubset::LoadLODInfos(File& file, u8) {
    u32 count = 0;
    file >> count;
    // Each level takes some bytes, so a count larger than the data stops where the data ends.
    for (u32 i = 0; i < count && DataLeft(file); ++i) {
        GFXLODInfo info;
        file >> info.fThreshold;
        info.pIndexBuffer = nullptr;
        if (!GFXIndexBuffer::CreateEmpty(&info.pIndexBuffer)) return false;
        // A level that is unreadable, empty or not added is released and skipped, and the loop
        // goes on with the next. An added level hands its creation reference to aLODInfos.
        if (!info.pIndexBuffer->Load(file) || info.pIndexBuffer->GetIndexCount() == 0 ||
            aLODInfos.Add(info) == 0xFFFFFFFFu) {
            info.pIndexBuffer->Release();
        }
    }
    return true;
}

bool GFXMeshSubset::LoadSkinningInfos(File& file, u8 version) {
    u32 count = 0;
    file >> count;
    for (u32 i = 0; i < count && DataLeft(file); ++i) {
        if (version >= 7) {
            u32 id = 0;
            file >> id;
            AddInfluencingJoint(id);
        } else {
            String name;
            file >> name;
            AddInfluencingJoint(name);
        }
    }
    return true;
}

bool GFXMeshSubset::LoadBoundingBox(File& file, u8) {
    file >> oBoundingBox.min >> oBoundingBox.max;
    return true;
}

// Flags of empty lists are cleared before the flags are written, because Load decides from them
// alone which parts follow. The parts must stay in the order that Load reads.
bool GFXMeshSubset::Save(File& file) {
    if (aInfluencingJoints.IsEmpty()) iFlags &= ~u32(kFlagSkinned);
    if (aLODInfos.IsEmpty()) iFlags &= ~u32(kFlagHasLOD);
    CheckNullAreaPolygons();
    file << (iFlags & ~kRuntimeFlags) << u32(ePrimitiveType);
    SaveVB(file);
    if (iFlags & kFlagIndexed) SaveIB(file);
    if (iFlags & kFlagHasTangentBuffer) SaveTangentSpaceVB(file);
    if (iFlags & kFlagHasLOD) SaveLODInfos(file);
    if (iFlags & kFlagSkinned) SaveSkinningInfos(file);
    // Written without a flag, as Load reads a box from version 9 on whatever the flags say.
    SaveBoundingBox(file);
    return true;
}

bool GFXMeshSubset::SaveVB(File& file) {
    SaveVertices(file, pVertexBuffer);
    return true;
}

bool GFXMeshSubset::SaveIB(File& file) {
    SaveIndices(file, pIndexBuffer);
    return true;
}

bool GFXMeshSubset::SaveTangentSpaceVB(File& file) {
    SaveVertices(file, pTangentBuffer);
    return true;
}

bool GFXMeshSubset::SaveLODInfos(File& file) {
    file << aLODInfos.GetCount();
    for (const GFXLODInfo& info : aLODInfos) {
        file << info.fThreshold;
        // If an empty buffer is written in place of a level's own, LoadLODInfos reads past it and
        // drops that level for having no indices.
        SaveIndices(file, info.pIndexBuffer);
    }
    return true;
}

bool GFXMeshSubset::SaveSkinningInfos(File& file) {
    file << aInfluencingJoints.GetCount();
    for (const GFXJointInfo& joint : aInfluencingJoints) file << joint.iJointID;
    return true;
}

bool GFXMeshSubset::SaveBoundingBox(File& file) {
    file << oBoundingBox.min << oBoundingBox.max;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
