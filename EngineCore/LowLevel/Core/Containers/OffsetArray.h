// An Array seen from a start offset: the elements stand in order from the offset on, and the slots
// before it are spare (default-constructed), left by removals at the front or opened ahead of
// insertions there. Removing the first element or inserting one before it then costs the same
// however many elements follow; indices count from the first element, as an Array's do. The
// element type must be relocatable bytewise (as for Array) and its default value must hold
// nothing, so that a spare slot can be built over or given back without a destructor call.
#pragma once

#include <cstring>
#include <new>
#include <utility>

#include "EngineCore/LowLevel/Core/Containers/Array.h"

namespace Velmora {
namespace EngineCore {

template <typename T, u8 Category = 0>
class OffsetArray {
public:
    OffsetArray() : iStart(0) {}
    OffsetArray(const OffsetArray& other) : iStart(0) { Copy(other); }
    OffsetArray& operator=(const OffsetArray& other) {
        if (this != &other) Copy(other);
        return *this;
    }

    u32 GetCount() const { return aSlots.GetCount() - iStart; }
    u32 GetCapacity() const { return aSlots.GetCapacity() - iStart; }
    bool IsEmpty() const { return GetCount() == 0; }
    T* GetItems() { return aSlots.GetItems() + iStart; }
    const T* GetItems() const { return aSlots.GetItems() + iStart; }
    T& operator[](u32 index) { return aSlots[iStart + index]; }
    const T& operator[](u32 index) const { return aSlots[iStart + index]; }
    T& GetAt(u32 index) { return aSlots[iStart + index]; }
    const T& GetAt(u32 index) const { return aSlots[iStart + index]; }
    T* begin() { return GetItems(); }
    T* end() { return aSlots.end(); }
    const T* begin() const { return GetItems(); }
    const T* end() const { return aSlots.end(); }

    // As Array's: the index of the new element, or 0xFFFFFFFF when the block cannot grow.
    u32 Add(const T& value) { return Local(aSlots.Add(value)); }
    u32 AddEmpty(u32 n, bool construct) { return Local(aSlots.AddEmpty(n, construct)); }

    bool InsertAt(u32 index, const T& value) {
        if (index > GetCount()) return false;
        if (index == GetCount()) return Add(value) != kInvalidIndex;
        if (index > 0) return aSlots.InsertAt(iStart + index, value);
        // value may be one of the elements, which opening the front moves.
        const T* source = &value;
        const u32 aliased = source >= begin() && source < end() ? static_cast<u32>(source - begin()) : kInvalidIndex;
        // Without room for spare slots, the elements move up as in an Array.
        if (!OpenFront()) return aSlots.InsertAt(iStart, value);
        if (aliased != kInvalidIndex) source = &(*this)[aliased];
        // The spare slot already holds a default value: only the assignment is left.
        --iStart;
        aSlots[iStart] = *source;
        return true;
    }

    // Opens a raw slot at index for the caller to construct.
    bool InsertEmptyAt(u32 index) {
        if (index > GetCount()) return false;
        if (index > 0 || !OpenFront()) return aSlots.InsertEmptyAt(iStart + index);
        --iStart;
        return true;
    }

    void SetAt(u32 index, const T& value) {
        if (index < GetCount()) aSlots[iStart + index] = value;
    }

    // Removes n elements from index; a range that runs past the end is ignored. Removed front
    // elements become spare slots, given back once they outnumber the elements twice over.
    void RemoveAt(u32 index, u32 n = 1) {
        if (n == 0 || index >= GetCount() || n > GetCount() - index) return;
        if (index > 0) {
            aSlots.RemoveAt(iStart + index, n);
            return;
        }
        for (u32 i = 0; i < n; ++i) {
            T& slot = aSlots[iStart + i];
            slot.~T();
            new (&slot) T();
        }
        iStart += n;
        if (iStart >= kMinimumSpare && iStart > 2 * GetCount()) DropSpare();
    }

    void RemoveAll(bool freeMemory = true, bool destroyElements = true) {
        aSlots.RemoveAll(freeMemory, destroyElements);
        iStart = 0;
    }

    // Releases the block when empty, or shrinks it to the elements.
    void FreeExtra() {
        DropSpare();
        aSlots.FreeExtra();
    }

    // Grows the block by the growth step (extra 0) or by extra slots.
    bool Grow(u32 extra = 0) { return aSlots.Grow(extra); }

    void Swap(OffsetArray& other) {
        aSlots.Swap(other.aSlots);
        std::swap(iStart, other.iStart);
    }

    void Copy(const OffsetArray& other) {
        if (this == &other) return;
        RemoveAll(false);
        const u32 count = other.GetCount();
        if (aSlots.GetCapacity() < count) aSlots.Grow(count - aSlots.GetCapacity());
        for (u32 i = 0; i < count; ++i) aSlots.Add(other[i]);
    }

    // Index of the first element equal to value, or 0xFFFFFFFF.
    u32 Find(const T& value) const {
        for (u32 i = 0; i < GetCount(); ++i) {
            if ((*this)[i] == value) return i;
        }
        return kInvalidIndex;
    }

private:
    // Fewer spare slots than this are never given back on their own.
    static constexpr u32 kMinimumSpare = 32;

    u32 Local(u32 index) const { return index == kInvalidIndex ? kInvalidIndex : index - iStart; }

    // Makes sure a spare slot stands before the first element: when there is none, as many are
    // opened as there are elements (at least 4), so that a run of insertions at the front moves
    // each element a bounded number of times. False when the block cannot be had.
    bool OpenFront() {
        if (iStart > 0) return true;
        const u32 count = GetCount();
        const u32 spare = count < 4 ? 4 : count;
        if (spare > 0xFFFFFFFFu - count) return false;
        Array<T, Category> slots;
        if (!slots.Grow(spare + count) || slots.AddEmpty(spare, true) == kInvalidIndex ||
            slots.AddEmpty(count, false) == kInvalidIndex)
            return false;
        if (count > 0)
            std::memcpy(static_cast<void*>(slots.GetItems() + spare), static_cast<const void*>(aSlots.GetItems()),
                        static_cast<size_t>(count) * sizeof(T));
        // The elements now live in the new block: the old one goes without their destruction.
        aSlots.RemoveAll(true, false);
        aSlots.Swap(slots);
        iStart = spare;
        return true;
    }

    // Gives the spare slots back, moving the elements to the front of the block.
    void DropSpare() {
        if (iStart == 0) return;
        aSlots.RemoveAt(0, iStart);
        iStart = 0;
    }

    Array<T, Category> aSlots;
    u32 iStart;
};

}  // namespace EngineCore
}  // namespace Velmora
