// The 16- or 32-bit vertex indices of indexed triangle lists: a system copy read and written
// through a lock and, when the usage and the device allow, a GPU copy refreshed at each write
// unlock. Tracks the smallest and largest index, narrows itself to 16 bits when every index fits,
// reorders triangles to share vertices, and reads and writes its file record.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceDataHolder.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

class File;

class GFXIndexBuffer : public RefCounter, public GFXDeviceDataHolder {
public:
    enum Usage : u8 { kUsageStatic = 0, kUsageDynamic = 1, kUsageSystemMemory = 2 };
    enum LockMode : u8 { kLockNone = 0, kLockRead = 1, kLockWrite = 2, kLockReadWrite = 3 };
    enum LockOption : u8 { kLockOptionNone = 0, kLockOptionDiscard = 1 };

    // count zero-filled indices of indexSize bytes (2 or 4), with a GPU copy when the usage and
    // the device allow. False when the object (out null) or its data (out holding the object)
    // could not be allocated.
    static bool Create(u8 indexSize, Usage usage, u32 hardwareHint, u32 count, GFXIndexBuffer** out);
    // 32-bit indices, none stored.
    static bool CreateEmpty(GFXIndexBuffer** out);
    void Release() override { ReleaseObject(this); }

    // Records a lock of count indices (0: up to the last index) from first. False, with no lock
    // pointer, when the range is empty or does not lie within the data.
    bool Lock(LockMode mode, u32 first, u32 count, LockOption option);
    // Unlock(usage is static).
    void Unlock() { Unlock(eUsage == kUsageStatic); }
    // Uploads the locked range after a write lock, recomputing the index range when asked.
    void Unlock(bool updateRange);
    void UpdateMinMax();
    // Keeps the leading indices; the new ones are zero. 0 frees both copies, keeping the count.
    bool Resize(u32 count);
    bool ChangeUsage(Usage usage);
    bool AllocIndexData();
    void FreeIndexData();
    // Creates the GPU copy (false for usage 2 or when the device cannot); upload sends every index.
    bool AllocDeviceData(bool upload) override;
    void FreeDeviceData() override;
    // Uploads the current lock range; false without a GPU copy.
    bool UpdateDeviceData();
    // Narrows 32-bit indices to 16 bits when all fit, then, when asked, moves triangles next to a
    // later one that shares the most indices with them. True when anything changed.
    bool Optimize(bool reorderTriangles);
    // Copies count indices of source from sourceFirst to destinationFirst, adding *offset when
    // given; a 16-bit destination keeps the low 16 bits.
    bool CopyRange(GFXIndexBuffer* source, u32 sourceFirst, u32 destinationFirst, u32 count, const u32* offset);

    bool Load(File& file);
    bool Save(File& file);

    u32 GetIndexCount() const { return iIndexCount; }
    u32 GetDrawCount() const { return iDrawCount; }
    void SetDrawCount(u32 count) { iDrawCount = count; }
    u32 GetShadowDrawCount() const { return iShadowDrawCount; }
    void SetShadowDrawCount(u32 count) { iShadowDrawCount = count; }
    u32 GetMinIndex() const { return iMinIndex; }
    u32 GetMaxIndex() const { return iMaxIndex; }
    void SetIndexRange(u32 minIndex, u32 maxIndex) {
        iMinIndex = minIndex;
        iMaxIndex = maxIndex;
    }
    // Whether the range recorded at the last write unlock reaches vertexCount or beyond (an
    // unknown range does not); the first answer true for a recorded range logs a warning.
    bool IsRangePast(u32 vertexCount);
    u8 GetIndexSize() const { return iIndexSize; }
    u8 GetUsage() const { return eUsage; }
    u8 GetLockMode() const { return eLockMode; }
    u8* GetIndexData() const { return pIndexData; }
    u8* GetLockPointer() const { return pLockPointer; }
    u32 GetLockOffset() const { return iLockOffset; }
    u32 GetLockSize() const { return iLockSize; }
    u32 GetHardwareHint() const { return iHardwareHint; }
    GFXHardwareHandle GetHardwareHandle() const { return hHardware; }

    // Index i of the locked range (counted from the lock's first index); no bounds check.
    u32 GetLockedIndex(u32 i) const;
    void SetLockedIndex(u32 i, u32 value);

private:
    GFXIndexBuffer();
    ~GFXIndexBuffer() override;
    friend class RefCounter;

    u32 GetDataSize() const { return iIndexCount * iIndexSize; }
    void ReorderTriangles(bool& changed);

    u32 iIndexCount;
    u32 iDrawCount;
    u32 iShadowDrawCount;
    u32 iMinIndex;
    u32 iMaxIndex;
    u8 iIndexSize;
    u8 eUsage;
    u8 eLockMode;
    u8 eLockOption;
    u8* pIndexData;
    u8* pLockPointer;
    u32 iLockOffset;
    u32 iLockSize;
    u32 iHardwareHint;
    GFXHardwareHandle hHardware;
    // Set once the recorded range was reported past the vertices; cleared when it is recomputed.
    bool bRangePastReported;
};

}  // namespace EngineCore
}  // namespace Velmora
