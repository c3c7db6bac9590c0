// GFXIndexBuffer: the system and GPU copies of the indices, locks, the index range, narrowing,
// triangle reordering and the file record.
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"

#include <cstring>
#include <new>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXBufferData.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXTriangleOrder.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Keeps indices of 2 or 4 bytes in a system block, which is the authority, and mirrors them in an
// optional GPU copy. Access goes through Lock and Unlock: the lock fixes a byte range, the locked
// accessors work relative to it, and the end of a write lock sends that range to the GPU. There is
// one set of lock fields for each buffer, so locks do not nest. Operations that replace the block
// free it while the count and index size still describe it, and only then store the new values.
const char* const kGFXIndexBufferSourcePath = "EngineCore/LowLevel/Graphics/GFXIndexBuffer";
const u32 kRecordMarker = 0xFFFFFFFFu;
const u8 kRecordVersion = 1;

// Copying bytes avoids any demand on the alignment of data. An index size other than 2 or 4 reads
// no memory and gives 0xFFFFFFFF.
u32 ReadIndex(const u8* data, u8 size, u32 i) {
    if (size == 4) {
        u32 value;
        std::memcpy(&value, data + u64(i) * 4, 4);
        return value;
    }
    if (size == 2) {
        u16 value;
        std::memcpy(&value, data + u64(i) * 2, 2);
        return value;
    }
    return 0xFFFFFFFFu;
}

void WriteIndex(u8* data, u8 size, u32 i, u32 value) {
    if (size == 4) {
        std::memcpy(data + u64(i) * 4, &value, 4);
    } else if (size == 2) {
        // Only the low 16 bits are kept, so 0x10001 is stored as 1; callers have to make sure that
        // values fit.
        const u16 low = u16(value);
        std::memcpy(data + u64(i) * 2, &low, 2);
    }
}

}  // namespace

// A minimum of 0 with a maximum of 0xFFFFFFFF stands for an unknown range, which IsRangePast lets
// through.
GFXIndexBuffer::GFXIndexBuffer()
    : iIndexCount(0),
      iDrawCount(0),
      iShadowDrawCount(0),
      iMinIndex(0),
      iMaxIndex(0xFFFFFFFFu),
      iIndexSize(4),
      eUsage(kUsageStatic),
      eLockMode(kLockNone),
      eLockOption(kLockOptionNone),
      pIndexData(nullptr),
      pLockPointer(nullptr),
      iLockOffset(0),
      iLockSize(0),
      iHardwareHint(0),
      hHardware(0),
      bRangePastReported(false) {
    GFXResourceContext::Register(this, true);
}

GFXIndexBuffer::~GFXIndexBuffer() {
    FreeIndexData();
    GFXResourceContext::Register(this, false);
}

bool GFXIndexBuffer::CreateEmpty(GFXIndexBuffer** out) {
    *out = static_cast<GFXIndexBuffer*>(
        Memory::OptimizedMalloc(sizeof(GFXIndexBuffer), Memory::kCategoryMeshes, kGFXIndexBufferSourcePath, __LINE__));
    if (!*out) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate index buffer");
        return false;
    }
    // The memory comes from the engine's allocator, so the object is constructed in place.
    new (*out) GFXIndexBuffer();
    return true;
}

// When the index data cannot be allocated the result is false but *out still holds a constructed
// buffer, which the caller has to release. Only a failure in CreateEmpty leaves it null.
bool GFXIndexBuffer::Create(u8 indexSize, Usage usage, u32 hardwareHint, u32 count, GFXIndexBuffer** out) {
    if (!CreateEmpty(out)) return false;
    GFXIndexBuffer* buffer = *out;
    buffer->iIndexSize = indexSize;
    buffer->eUsage = usage;
    buffer->iHardwareHint = hardwareHint;
    buffer->iIndexCount = count;
    buffer->iDrawCount = count;
    buffer->iShadowDrawCount = count;
    return buffer->AllocIndexData();
}

bool GFXIndexBuffer::AllocIndexData() {
    // The product is formed in 64 bits so that Alloc can refuse a size beyond 32 bits instead of
    // receiving a wrapped one. A size of 0 counts as success with no block.
    const u64 size = u64(iIndexCount) * iIndexSize;
    pIndexData = GFXBufferData::Alloc(size, nullptr, 0, kGFXIndexBufferSourcePath, __LINE__);
    if (size > 0 && !pIndexData) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate Index buffer data");
        return false;
    }
    // The result is ignored on purpose of the design: without a GPU copy the buffer still works
    // from its system block.
    AllocDeviceData(false);
    return true;
}

void GFXIndexBuffer::FreeIndexData() {
    GFXBufferData::Free(pIndexData, GetDataSize());
    pLockPointer = nullptr;
    FreeDeviceData();
}

bool GFXIndexBuffer::AllocDeviceData(bool upload) {
    if (!GFXBufferData::CreateDeviceCopy(GFXBufferData::kIndices, hHardware, eUsage, iIndexSize, iIndexCount, 0,
                                         pIndexData))
        return false;
    // An empty write lock over the whole buffer is enough to upload, because Unlock sends the
    // locked range whether or not it was changed.
    if (upload && Lock(kLockWrite, 0, 0, kLockOptionNone)) Unlock();
    return true;
}

void GFXIndexBuffer::FreeDeviceData() { GFXBufferData::DestroyDeviceCopy(GFXBufferData::kIndices, hHardware, GetDataSize()); }

bool GFXIndexBuffer::UpdateDeviceData() {
    return GFXBufferData::UpdateDeviceCopy(GFXBufferData::kIndices, hHardware, iLockOffset, iLockSize, pLockPointer,
                                           eLockOption);
}

// The mode, option and range are stored even when the lock fails. The null pointer then marks the
// failure, and Unlock sends nothing for it.
bool GFXIndexBuffer::Lock(LockMode mode, u32 first, u32 count, LockOption option) {
    if (iIndexCount == 0) Log::Warning(Log::kCategoryDebug, "Locking an empty index buffer");
    eLockMode = mode;
    eLockOption = option;
    pLockPointer = GFXBufferData::LockRange(pIndexData, iIndexCount, iIndexSize, first, count, iLockOffset, iLockSize);
    return pLockPointer != nullptr;
}

// A read lock sends nothing. The upload has to come before the fields below are cleared, because
// it uses them, and the range update scans the whole block rather than the locked part.
void GFXIndexBuffer::Unlock(bool updateRange) {
    if (pLockPointer && eLockMode != kLockRead) {
        GFXBufferData::EndWriteLock(GFXBufferData::kIndices, hHardware, iLockOffset, iLockSize, pLockPointer,
                                    eLockOption);
        if (updateRange && pIndexData) UpdateMinMax();
    }
    eLockMode = kLockNone;
    eLockOption = kLockOptionNone;
    pLockPointer = nullptr;
    iLockOffset = 0;
    iLockSize = 0;
}

u32 GFXIndexBuffer::GetLockedIndex(u32 i) const { return ReadIndex(pLockPointer, iIndexSize, i); }

// The index i counts from the start of the lock, and neither accessor checks it or the lock
// pointer, so a successful lock must be in force.
void GFXIndexBuffer::SetLockedIndex(u32 i, u32 value) { WriteIndex(pLockPointer, iIndexSize, i, value); }

void GFXIndexBuffer::UpdateMinMax() {
    if (!pIndexData) return;
    bRangePastReported = false;
    iMinIndex = 0;
    iMaxIndex = 0xFFFFFFFFu;
    if (iIndexSize != 4 && iIndexSize != 2) return;
    // The starting values are reversed so that the first index replaces both. The indices 5, 2, 9
    // give a minimum of 2 and a maximum of 9.
    iMinIndex = 0xFFFFFFFFu;
    iMaxIndex = 0;
    for (u32 i = 0; i < iIndexCount; ++i) {
        const u32 index = ReadIndex(pIndexData, iIndexSize, i);
        if (index < iMinIndex) iMinIndex = index;
        if (index > iMaxIndex) iMaxIndex = index;
    }
}

bool GFXIndexBuffer::IsRangePast(u32 vertexCount) {
    // With 100 vertices a maximum of 99 is still in range and 100 is past it. An empty buffer or
    // an unknown range counts as not past.
    if (iIndexCount == 0 || iMaxIndex == 0xFFFFFFFFu || iMaxIndex < vertexCount) return false;
    if (!bRangePastReported)
        Log::WarningF(Log::kCategoryRendering, "Index %u reaches past the %u vertices: the subset is not drawn",
                      iMaxIndex, vertexCount);
    // The warning appears once, although the test may run for every draw; UpdateMinMax clears the
    // flag when the indices are examined again.
    bRangePastReported = true;
    return true;
}

bool GFXIndexBuffer::Resize(u32 count) {
    if (count == iIndexCount) return true;
    if (count == 0) {
        FreeIndexData();
        return true;
    }
    // The new copy is filled before the old one goes, so that a failure changes nothing.
    const u64 size = u64(count) * iIndexSize;
    u8* data = nullptr;
    if (size > 0) {
        data =
            GFXBufferData::Alloc(size, pIndexData, pIndexData ? GetDataSize() : 0, kGFXIndexBufferSourcePath, __LINE__);
        if (!data) {
            Log::Error(Log::kCategoryNone, "Not enough memory to allocate Index buffer data");
            return false;
        }
    }
    // The old block and GPU copy go while iIndexCount still gives their size, which the allocator
    // and the device statistics need.
    FreeIndexData();
    pIndexData = data;
    iIndexCount = count;
    iDrawCount = count;
    iShadowDrawCount = count;
    AllocDeviceData(false);
    // AllocDeviceData was told not to upload, so this lock sends the kept and the zero-filled
    // indices.
    if (Lock(kLockWrite, 0, 0, kLockOptionNone)) Unlock();
    return true;
}

bool GFXIndexBuffer::ChangeUsage(Usage usage) {
    if (usage == eUsage) return true;
    // The contents of a dynamic buffer are expected to change, so its range is set to unknown
    // instead of being scanned.
    if (usage == kUsageDynamic) {
        iMinIndex = 0;
        iMaxIndex = 0xFFFFFFFFu;
    } else {
        UpdateMinMax();
    }
    // The old copy must go first, since CreateDeviceCopy refuses while a handle is set. The new
    // one is filled from the system block, and a usage of system memory only leaves the buffer
    // without a copy.
    FreeDeviceData();
    eUsage = usage;
    AllocDeviceData(true);
    return true;
}

// Needs a lock over the whole buffer for reading and writing. The flag is set when the order
// changed and otherwise left as it was, so an earlier change is not forgotten. Ten indices make 3
// triangles, and the tenth is not touched.
void GFXIndexBuffer::ReorderTriangles(bool& changed) {
    // Whole triangles only: a trailing partial triangle stays where it is.
    const u32 triangles = iIndexCount / 3;
    std::vector<u32> indices(size_t(triangles) * 3);
    for (u32 i = 0; i < triangles * 3; ++i) indices[i] = GetLockedIndex(i);
    if (!GFXReorderTriangles(indices.data(), triangles)) return;
    for (u32 i = 0; i < triangles * 3; ++i) SetLockedIndex(i, indices[i]);
    changed = true;
}

bool GFXIndexBuffer::Optimize(bool reorderTriangles) {
    if (iIndexCount == 0) return false;
    bool changed = false;
    // Narrowing needs every index to be at most 0xFFFF; a single 0x10000 stops the scan and keeps
    // 4 bytes.
    if (iIndexSize == 4 && Lock(kLockRead, 0, 0, kLockOptionNone)) {
        bool fits = true;
        for (u32 i = 0; i < iIndexCount && fits; ++i) fits = GetLockedIndex(i) <= 0xFFFFu;
        // The narrow copy is made before the wide one goes, so that a failure loses nothing.
        const u32 narrowSize = iIndexCount * 2;
        u8* narrow = nullptr;
        if (fits) {
            narrow = GFXBufferData::Alloc(narrowSize, nullptr, 0, kGFXIndexBufferSourcePath, __LINE__);
            if (!narrow) Log::Error(Log::kCategoryNone, "Not enough memory to allocate Index buffer data");
            for (u32 i = 0; narrow && i < iIndexCount; ++i) WriteIndex(narrow, 2, i, GetLockedIndex(i));
        }
        Unlock();
        if (narrow) {
            // Runs before iIndexSize becomes 2, so that the wide block is freed with its own size.
            FreeIndexData();
            iIndexSize = 2;
            pIndexData = narrow;
            AllocDeviceData(false);
            // Uploads, and finds the range of a static buffer.
            if (Lock(kLockWrite, 0, 0, kLockOptionNone)) Unlock();
            changed = true;
        }
    }
    if (reorderTriangles && Lock(kLockReadWrite, 0, 0, kLockOptionNone)) {
        ReorderTriangles(changed);
        Unlock();
    }
    return changed;
}

bool GFXIndexBuffer::CopyRange(GFXIndexBuffer* source, u32 sourceFirst, u32 destinationFirst, u32 count,
                               const u32* offset) {
    // A buffer cannot be its own source, because the second lock would overwrite the fields of the
    // first.
    if (!source || source == this) return false;
    const bool sourceLocked = source->Lock(kLockRead, sourceFirst, count, kLockOptionNone);
    if (!sourceLocked || !Lock(kLockWrite, destinationFirst, count, kLockOptionNone)) {
        Unlock();
        source->Unlock();
        return false;
    }
    // A count of 0 stands for each buffer's own remainder; copy what both ranges hold.
    const u32 sourceCount = source->iLockSize / source->iIndexSize;
    const u32 destinationCount = iLockSize / iIndexSize;
    // With a count of 0, 30 indices left in the source and 20 in the destination, 20 are copied. A
    // count other than 0 must fit in both buffers, or a lock fails.
    const u32 n = sourceCount < destinationCount ? sourceCount : destinationCount;
    if (!offset && iIndexSize == source->iIndexSize) {
        std::memcpy(pLockPointer, source->pLockPointer, size_t(n) * iIndexSize);
    } else {
        // Goes index by index when the sizes differ or an offset moves the indices to other
        // vertices: with an offset of 100, index 3 becomes 103.
        for (u32 i = 0; i < n; ++i) SetLockedIndex(i, source->GetLockedIndex(i) + (offset ? *offset : 0));
    }
    Unlock();
    source->Unlock();
    return true;
}

bool GFXIndexBuffer::Load(File& file) {
    FreeIndexData();
    u32 count = 0;
    file >> count;
    // A record starts either with the marker, followed by a version and the count, or directly
    // with the count.
    if (count == kRecordMarker) {
        u8 version = 0;
        file >> version >> count;
    }
    u8 size = 0;
    file >> size;
    iIndexCount = count;
    iDrawCount = count;
    iShadowDrawCount = count;
    if (count == 0) return true;
    const u32 limit = file.GetReadLimit();
    const u32 available = file.GetPosition() < limit ? limit - file.GetPosition() : 0;
    // The 64-bit product is compared with the bytes left before anything is allocated. In 32 bits
    // a count of 0x80000001 with 2-byte indices would wrap to 2 and pass.
    if ((size != 2 && size != 4) || u64(count) * size > available) {
        Log::Warning(Log::kCategoryLoadSave, "Index buffer record holds an invalid index size or count");
        iIndexCount = iDrawCount = iShadowDrawCount = 0;
        return false;
    }
    iIndexSize = size;
    if (!AllocIndexData()) return false;
    if (!Lock(kLockWrite, 0, 0, kLockOptionNone)) {
        Log::Warning(Log::kCategoryLoadSave, "Could not lock index buffer data while attempting to load it");
        return false;
    }
    file.ReadBuffer(pLockPointer, iIndexSize, iIndexCount);
    Unlock();
    return true;
}

bool GFXIndexBuffer::Save(File& file) {
    if (!Lock(kLockRead, 0, 0, kLockOptionNone)) {
        Unlock();
        Log::Warning(Log::kCategoryLoadSave, "Could not lock index buffer data while attempting to save it");
        return false;
    }
    // Written only after the lock has succeeded, so a failed lock adds nothing to the file. The
    // order of the fields must match Load.
    file << kRecordMarker << kRecordVersion << iIndexCount << iIndexSize;
    file.WriteBuffer(pLockPointer, iIndexSize, iIndexCount);
    Unlock();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
