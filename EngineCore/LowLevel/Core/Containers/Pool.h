// Fixed array of equal-sized items threaded on a free list and a used list: constant-time
// allocation and release without touching the heap.
#pragma once

#include <cstddef>
#include <new>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

template <typename T, u8 Category = 0>
class Pool {
    struct Slot {
        Slot* pNext;
        Slot* pPrev;
        alignas(T) unsigned char aItem[sizeof(T)];  // the item, constructed in place
        T* Item() { return reinterpret_cast<T*>(aItem); }
    };

public:
    Pool() : pSlots(nullptr), pUsedHead(nullptr), pFreeHead(nullptr), iCapacity(0), iUsedCount(0) {}
    ~Pool() {
        for (u32 i = 0; i < iCapacity; ++i) pSlots[i].Item()->~T();
        Memory::FreeCountedBlock(pSlots, sizeof(Slot));
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Allocates capacity slots, constructs their items and threads them in address order onto the
    // free list. Returns false when the block cannot be had.
    bool Init(u32 capacity) {
        if (pSlots || capacity == 0) return false;
        pSlots = static_cast<Slot*>(Memory::AllocCountedBlock(capacity, sizeof(Slot), Category,
                                                              "EngineCore/LowLevel/Core/Pool", __LINE__));
        if (!pSlots) return false;
        iCapacity = capacity;
        for (u32 i = 0; i < capacity; ++i) {
            Slot* slot = pSlots + i;
            new (slot->aItem) T();
            slot->pNext = i + 1 < capacity ? slot + 1 : nullptr;
            slot->pPrev = i > 0 ? slot - 1 : nullptr;
        }
        pFreeHead = pSlots;
        pUsedHead = nullptr;
        iUsedCount = 0;
        return true;
    }

    u32 GetCapacity() const { return iCapacity; }
    u32 GetUsedCount() const { return iUsedCount; }
    // Bounds of the slot block (both null before Init): every item handed out lies inside.
    const void* GetBlockBegin() const { return pSlots; }
    const void* GetBlockEnd() const { return pSlots + iCapacity; }

    T* AllocItem() {
        Slot* slot = pFreeHead;
        if (!slot) return nullptr;
        pFreeHead = slot->pNext;
        if (pFreeHead) pFreeHead->pPrev = nullptr;
        slot->pPrev = nullptr;
        slot->pNext = pUsedHead;
        if (pUsedHead) pUsedHead->pPrev = slot;
        pUsedHead = slot;
        ++iUsedCount;
        return slot->Item();
    }

    // Calls visit with every item in use, the most recently taken first.
    template <typename Visit>
    void ForEachUsed(Visit visit) const {
        for (const Slot* slot = pUsedHead; slot; slot = slot->pNext) visit(*reinterpret_cast<const T*>(slot->aItem));
    }

    // Whether address lies inside this pool's block while any item is in use.
    bool Contains(const void* address) const {
        if (iUsedCount == 0) return false;
        const char* p = static_cast<const char*>(address);
        const char* first = reinterpret_cast<const char*>(pSlots);
        return p >= first && p < first + static_cast<size_t>(iCapacity) * sizeof(Slot);
    }

    // Returns an item to the free list; it is neither destroyed nor cleared.
    void FreeItem(T* item) {
        Slot* slot = reinterpret_cast<Slot*>(reinterpret_cast<char*>(item) - offsetof(Slot, aItem));
        if (slot->pPrev) slot->pPrev->pNext = slot->pNext;
        else pUsedHead = slot->pNext;
        if (slot->pNext) slot->pNext->pPrev = slot->pPrev;
        slot->pPrev = nullptr;
        slot->pNext = pFreeHead;
        if (pFreeHead) pFreeHead->pPrev = slot;
        pFreeHead = slot;
        --iUsedCount;
    }

private:
    Slot* pSlots;
    Slot* pUsedHead;
    Slot* pFreeHead;
    u32 iCapacity;
    u32 iUsedCount;
};

}  // namespace EngineCore
}  // namespace Velmora
