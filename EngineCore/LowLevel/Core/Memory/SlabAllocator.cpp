// SlabAllocator: slab layout, the per-slab stacks of free items and the lists of slabs.
#include "EngineCore/LowLevel/Core/Memory/SlabAllocator.h"

#include <sanitizer/asan_interface.h>

#include <new>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

// Head of a slab; the stack of free item numbers follows it, then the items from iItemsOffset.
// Items at or past iFreshIndex have never been handed out: a new slab gives its items in address
// order without building its stack first.
struct SlabAllocator::Slab {
    Slab* pNext;
    Slab* pPrev;
    Slab* pNextRoom;
    Slab* pPrevRoom;
    u32 iUsedCount;
    u32 iFreeCount;
    u32 iFreshIndex;
    u16* FreeStack() { return reinterpret_cast<u16*>(this + 1); }
};

namespace {
constexpr u32 kItemsStart = 64;  // items start on a cache line of their own

u32 RoundUp(u32 value, u32 multiple) { return (value + multiple - 1) / multiple * multiple; }
}  // namespace

SlabAllocator::SlabAllocator()
    : pAllHead(nullptr),
      pRoomHead(nullptr),
      pSpare(nullptr),
      iItemSize(0),
      iStride(0),
      iItemsOffset(0),
      iItemsPerSlab(0),
      iUsedCount(0),
      iSlabCount(0),
      iCategory(0) {}

bool SlabAllocator::Init(u32 itemSize, u8 category) {
    if (iItemSize != 0 || itemSize == 0 || itemSize > kSlabBytes) return false;
    const u32 stride = RoundUp(itemSize, kItemAlignment);
    // The largest count whose head, stack and items fit; the stack's u16 entries bound it too.
    u32 count = (kSlabBytes - sizeof(Slab)) / (stride + sizeof(u16));
    if (count > 0xFFFF) count = 0xFFFF;
    while (count > 0 && RoundUp(sizeof(Slab) + count * sizeof(u16), kItemsStart) + count * stride > kSlabBytes) --count;
    if (count < 2) return false;
    iItemSize = itemSize;
    iStride = stride;
    iItemsPerSlab = count;
    iItemsOffset = RoundUp(sizeof(Slab) + count * sizeof(u16), kItemsStart);
    iCategory = category;
    return true;
}

void SlabAllocator::Shutdown() {
    while (pAllHead) {
        Slab* slab = pAllHead;
        for (u32 i = 0; i < slab->iUsedCount; ++i) Memory::UncountItem(iItemSize);
        iUsedCount -= slab->iUsedCount;
        Unlink(slab);
        GiveBack(slab);
    }
    while (pSpare) {
        Slab* slab = pSpare;
        pSpare = slab->pNext;
        GiveBack(slab);
    }
}

u8* SlabAllocator::ItemsOf(Slab* slab) const { return reinterpret_cast<u8*>(slab) + iItemsOffset; }

SlabAllocator::Slab* SlabAllocator::TakeSlab() {
    Slab* slab = pSpare;
    if (slab) {
        pSpare = slab->pNext;
    } else {
        void* block = Memory::AllocBackingBlock(kSlabBytes, kSlabBytes);
        if (!block) return nullptr;
        slab = new (block) Slab();
        ++iSlabCount;
        ASAN_POISON_MEMORY_REGION(ItemsOf(slab), iItemsPerSlab * iStride);
    }
    slab->iUsedCount = 0;
    slab->iFreeCount = 0;
    slab->iFreshIndex = 0;
    slab->pPrev = nullptr;
    slab->pNext = pAllHead;
    if (pAllHead) pAllHead->pPrev = slab;
    pAllHead = slab;
    LinkRoom(slab);
    return slab;
}

void SlabAllocator::Unlink(Slab* slab) {
    if (slab->iUsedCount != iItemsPerSlab) UnlinkRoom(slab);
    if (slab->pPrev) slab->pPrev->pNext = slab->pNext;
    else pAllHead = slab->pNext;
    if (slab->pNext) slab->pNext->pPrev = slab->pPrev;
}

void SlabAllocator::GiveBack(Slab* slab) {
    ASAN_UNPOISON_MEMORY_REGION(ItemsOf(slab), iItemsPerSlab * iStride);
    slab->~Slab();
    Memory::FreeBackingBlock(slab);
    --iSlabCount;
}

void SlabAllocator::LinkRoom(Slab* slab) {
    slab->pPrevRoom = nullptr;
    slab->pNextRoom = pRoomHead;
    if (pRoomHead) pRoomHead->pPrevRoom = slab;
    pRoomHead = slab;
}

void SlabAllocator::UnlinkRoom(Slab* slab) {
    if (slab->pPrevRoom) slab->pPrevRoom->pNextRoom = slab->pNextRoom;
    else pRoomHead = slab->pNextRoom;
    if (slab->pNextRoom) slab->pNextRoom->pPrevRoom = slab->pPrevRoom;
}

void* SlabAllocator::AllocItem() {
    if (iItemSize == 0 || !Memory::CountItem(iItemSize, iCategory)) return nullptr;
    Slab* slab = pRoomHead ? pRoomHead : TakeSlab();
    if (!slab) {
        Memory::UncountItem(iItemSize);
        return nullptr;
    }
    const u32 index = slab->iFreeCount != 0 ? slab->FreeStack()[--slab->iFreeCount] : slab->iFreshIndex++;
    if (++slab->iUsedCount == iItemsPerSlab) UnlinkRoom(slab);
    ++iUsedCount;
    u8* item = ItemsOf(slab) + index * iStride;
    ASAN_UNPOISON_MEMORY_REGION(item, iItemSize);
    return item;
}

void SlabAllocator::FreeItem(void* item) {
    if (!item) return;
    Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(item) & ~uintptr_t(kSlabBytes - 1));
    const u32 index = static_cast<u32>((static_cast<u8*>(item) - ItemsOf(slab)) / iStride);
    ASAN_POISON_MEMORY_REGION(item, iStride);
    Memory::UncountItem(iItemSize);
    --iUsedCount;
    if (slab->iUsedCount == iItemsPerSlab) LinkRoom(slab);
    slab->FreeStack()[slab->iFreeCount++] = static_cast<u16>(index);
    if (--slab->iUsedCount != 0) return;
    // Empty: kept for the next growth.
    Unlink(slab);
    slab->pNext = pSpare;
    pSpare = slab;
}

}  // namespace EngineCore
}  // namespace Velmora
