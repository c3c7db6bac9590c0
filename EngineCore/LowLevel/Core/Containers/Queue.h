// Fixed-capacity ring buffer. A full queue refuses new elements; the owner decides what to drop.
#pragma once

#include <new>
#include <type_traits>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

// Elements fill iCount consecutive slots from iHead, wrapping at iCapacity, so neither end moves
// the others. The block is raw memory: Push constructs in place and Release frees without running
// destructors, so RemoveAll has to come first. With capacity 0, requested or left by a failed
// allocation, the queue is both empty and full and refuses every Push.
template <typename T, u8 Category = 0>
class Queue {
public:
    explicit Queue(u32 capacity = 0) : pItems(nullptr), iCount(0), iCapacity(0), iHead(0) { Allocate(capacity); }
    ~Queue() {
        RemoveAll();
        Release();
    }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    u32 GetCount() const { return iCount; }
    u32 GetCapacity() const { return iCapacity; }
    u32 GetHead() const { return iHead; }
    bool IsEmpty() const { return iCount == 0; }
    bool IsFull() const { return iCount == iCapacity; }

    bool Push(const T& value) {
        // Also keeps a zero capacity from reaching the modulo below.
        if (iCount == iCapacity) return false;
        // With capacity 4, head 3 and 2 elements, the new one lands in slot (3 + 2) % 4 = 1.
        T* slot = pItems + (iHead + iCount) % iCapacity;
        // The assignment needs a constructed object, which a slot not used before does not hold.
        new (slot) T();
        *slot = value;
        ++iCount;
        return true;
    }

    // Drops the oldest element; its slot is left as it is.
    void Pop() {
        if (iCount == 0) return;
        iHead = (iHead + 1) % iCapacity;
        --iCount;
    }

    // Element at queue position i (0 = oldest), or null.
    T* ItemAt(u32 i) { return i < iCount ? pItems + (iHead + i) % iCapacity : nullptr; }
    const T* ItemAt(u32 i) const { return i < iCount ? pItems + (iHead + i) % iCapacity : nullptr; }

    void RemoveAll() {
        if (!std::is_trivially_destructible<T>::value) {
            for (u32 i = 0; i < iCount; ++i) ItemAt(i)->~T();
        }
        // Reset after the loop, because ItemAt gives null from iCount on.
        iCount = 0;
        iHead = 0;
    }

    void SetCapacity(u32 capacity) {
        // The elements go even when the capacity stays the same.
        RemoveAll();
        if (capacity == iCapacity) return;
        Release();
        Allocate(capacity);
    }

private:
    void Allocate(u32 capacity) {
        if (capacity == 0) return;
        pItems = static_cast<T*>(Memory::AllocCountedBlock(capacity, sizeof(T), Category,
                                                           "EngineCore/LowLevel/Core/Queue", __LINE__));
        if (pItems) iCapacity = capacity;
    }
    void Release() {
        Memory::FreeCountedBlock(pItems, sizeof(T));
        pItems = nullptr;
        iCapacity = 0;
    }

    T* pItems;
    u32 iCount;
    u32 iCapacity;
    u32 iHead;
};

}  // namespace EngineCore
}  // namespace Velmora
