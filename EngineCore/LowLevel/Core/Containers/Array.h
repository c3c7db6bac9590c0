// The engine's growable contiguous container. Elements are relocated bytewise (never through
// copy constructors), so every element type must be relocatable by copying its bytes.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

template <typename T, u8 Category = 0>
class Array {
public:
    Array() : pItems(nullptr), iCount(0), iCapacity(0) {}
    Array(const Array& other) : pItems(nullptr), iCount(0), iCapacity(0) { Copy(other); }
    Array& operator=(const Array& other) {
        if (this != &other) Copy(other);
        return *this;
    }
    ~Array() {
        DestroyRange(0, iCount);
        iCount = 0;
        FreeExtra();
    }

    u32 GetCount() const { return iCount; }
    u32 GetCapacity() const { return iCapacity; }
    bool IsEmpty() const { return iCount == 0; }
    T* GetItems() { return pItems; }
    const T* GetItems() const { return pItems; }
    T& operator[](u32 index) { return pItems[index]; }
    const T& operator[](u32 index) const { return pItems[index]; }
    T& GetAt(u32 index) { return pItems[index]; }
    const T& GetAt(u32 index) const { return pItems[index]; }
    T* begin() { return pItems; }
    T* end() { return pItems + iCount; }
    const T* begin() const { return pItems; }
    const T* end() const { return pItems + iCount; }

    // Appends value; returns its index, or 0xFFFFFFFF when the block cannot grow.
    u32 Add(const T& value) {
        const T* source = &value;
        if (iCount == iCapacity) {
            const u32 aliased = IndexOf(source);
            if (!GrowOneStep()) return kInvalidIndex;
            if (aliased != kInvalidIndex) source = pItems + aliased;
        }
        const u32 index = iCount;
        T* slot = new (pItems + index) T();
        *slot = *source;
        iCount = index + 1;
        return index;
    }

    // Appends n slots, default-constructed when construct is set, raw otherwise; returns the index
    // of the first one, or 0xFFFFFFFF (and nothing added) when the block cannot grow.
    u32 AddEmpty(u32 n, bool construct) {
        const u32 first = iCount;
        if (n > iCapacity - iCount) {
            u32 capacity = iCapacity;
            while (n > capacity - iCount) {
                const u32 next = GrowthStep(capacity);
                if (next <= capacity) return kInvalidIndex;
                capacity = next;
            }
            if (!ChangeBlock(capacity)) return kInvalidIndex;
        }
        if (construct) {
            for (u32 i = 0; i < n; ++i) new (pItems + first + i) T();
        }
        iCount += n;
        return first;
    }

    // Appends value unless an equal element is present. False only when one was present.
    bool AddIfNotPresent(const T& value) {
        for (u32 i = 0; i < iCount; ++i) {
            if (pItems[i] == value) return false;
        }
        Add(value);
        return true;
    }

    bool InsertAt(u32 index, const T& value) {
        if (index >= iCount) {
            if (index > iCount) return false;
            return Add(value) != kInvalidIndex;
        }
        u32 aliased = IndexOf(&value);
        if (!InsertEmptyAt(index)) return false;
        const T* source = &value;
        if (aliased != kInvalidIndex) source = pItems + (aliased >= index ? aliased + 1 : aliased);
        new (pItems + index) T();
        pItems[index] = *source;
        return true;
    }

    // Opens a raw slot at index for the caller to construct.
    bool InsertEmptyAt(u32 index) {
        if (index > iCount) return false;
        if (iCount == iCapacity && !GrowOneStep()) return false;
        std::memmove(static_cast<void*>(pItems + index + 1), static_cast<const void*>(pItems + index),
                     static_cast<size_t>(iCount - index) * sizeof(T));
        ++iCount;
        return true;
    }

    void SetAt(u32 index, const T& value) {
        if (index < iCount) pItems[index] = value;
    }

    // Removes n elements from index; a range that runs past the end is ignored.
    void RemoveAt(u32 index, u32 n = 1) {
        if (n == 0 || index >= iCount || n > iCount - index) return;
        DestroyRange(index, n);
        std::memmove(static_cast<void*>(pItems + index), static_cast<const void*>(pItems + index + n),
                     static_cast<size_t>(iCount - index - n) * sizeof(T));
        iCount -= n;
    }

    // Removes the elements at count indices, given ascending and without repeats, in one pass
    // from the first of them; the others keep their order. A list that breaks those rules or runs
    // past the end is ignored.
    void RemoveAtMany(const u32* indices, u32 count) {
        for (u32 i = 0; i < count; ++i) {
            if (indices[i] >= iCount || (i > 0 && indices[i] <= indices[i - 1])) return;
        }
        if (count == 0) return;
        u32 write = indices[0];
        for (u32 i = 0; i < count; ++i) {
            DestroyRange(indices[i], 1);
            const u32 begin = indices[i] + 1;
            const u32 end = i + 1 < count ? indices[i + 1] : iCount;
            std::memmove(static_cast<void*>(pItems + write), static_cast<const void*>(pItems + begin),
                         static_cast<size_t>(end - begin) * sizeof(T));
            write += end - begin;
        }
        iCount = write;
    }

    void RemoveAll(bool freeMemory = true, bool destroyElements = true) {
        if (destroyElements) DestroyRange(0, iCount);
        iCount = 0;
        if (freeMemory) FreeExtra();
    }

    // Releases the block when empty, or shrinks it to the live elements.
    void FreeExtra() {
        if (iCount == 0) {
            if (pItems) Memory::FreeCountedBlock(pItems, sizeof(T));
            pItems = nullptr;
            iCapacity = 0;
        } else if (iCount < iCapacity) {
            ChangeBlock(iCount);
        }
    }

    // Grows the block by the growth step (extra 0) or by extra slots.
    bool Grow(u32 extra = 0) {
        u32 capacity;
        if (extra == 0) {
            capacity = NextCapacity();
        } else {
            if (extra > 0xFFFFFFFFu - iCapacity) return false;
            capacity = iCapacity + extra;
        }
        return ChangeBlock(capacity);
    }

    // Appends every element of other (reserving room for twice the own count first); returns the
    // old count.
    u32 Append(const Array& other) {
        const u32 oldCount = iCount;
        const u32 otherCount = other.iCount;
        const u64 wanted = 2ull * iCount + otherCount;
        if (iCapacity < wanted && wanted <= 0xFFFFFFFFu) Grow(static_cast<u32>(wanted - iCapacity));
        for (u32 i = 0; i < otherCount; ++i) Add(other.pItems[i]);
        return oldCount;
    }

    // Exchanges the contents of the two arrays without moving any element.
    void Swap(Array& other) {
        std::swap(pItems, other.pItems);
        std::swap(iCount, other.iCount);
        std::swap(iCapacity, other.iCapacity);
    }

    void Copy(const Array& other) {
        if (this == &other) return;
        DestroyRange(0, iCount);
        iCount = 0;
        if (iCapacity < other.iCount) Grow(other.iCount - iCapacity);
        for (u32 i = 0; i < other.iCount; ++i) Add(other.pItems[i]);
    }

    // Index of the first element equal to value, or 0xFFFFFFFF.
    u32 Find(const T& value) const {
        for (u32 i = 0; i < iCount; ++i) {
            if (pItems[i] == value) return i;
        }
        return kInvalidIndex;
    }

    // The capacity after one growth step: doubling up to 1024 elements, then half as much again
    // each step, so that a long run of appends copies every element a bounded number of times
    // while a large block keeps at most a third of itself spare. Capped at the largest count; at
    // the cap the step returns capacity unchanged.
    static u32 GrowthStep(u32 capacity) {
        if (capacity < 1024) return capacity == 0 ? 4 : capacity * 2;
        const u32 half = capacity / 2;
        if (capacity > 0xFFFFFFFFu - half) return 0xFFFFFFFFu;
        return capacity + half;
    }

private:
    u32 NextCapacity() const { return GrowthStep(iCapacity); }
    // The growth step, kept out of line so that appending stays small and fast.
    __attribute__((noinline)) bool GrowOneStep() { return ChangeBlock(NextCapacity()); }

    // Index of the element that address points into, or 0xFFFFFFFF when it is not one of ours.
    u32 IndexOf(const T* address) const {
        if (!pItems || address < pItems || address >= pItems + iCount) return kInvalidIndex;
        return static_cast<u32>(address - pItems);
    }

    void DestroyRange(u32 first, u32 n) {
        if (std::is_trivially_destructible<T>::value) return;
        for (u32 i = 0; i < n; ++i) pItems[first + i].~T();
    }

    // Moves the live elements bytewise into a block of the given capacity (the heap may extend or
    // remap the block in place). On allocation failure the array is left exactly as it was.
    bool ChangeBlock(u32 capacity) {
        if (capacity < iCount) return false;
        T* block = static_cast<T*>(Memory::ReallocCountedBlock(pItems, capacity, sizeof(T), Category,
                                                               "EngineCore/LowLevel/Core/Array", __LINE__));
        if (!block) return false;
        pItems = block;
        iCapacity = capacity;
        return true;
    }

    T* pItems;
    u32 iCount;
    u32 iCapacity;
};

}  // namespace EngineCore
}  // namespace Velmora
