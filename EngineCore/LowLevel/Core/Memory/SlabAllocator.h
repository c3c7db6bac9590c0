// Equal-sized items carved from aligned slabs: allocation and release in constant time with no
// heap call per item. Slabs are taken as the items need them and kept once empty, for the next
// growth: like a pool, the allocator holds the most it has needed until Shutdown, so that a count
// that falls and rises again (a scene cleared and loaded again) finds its memory still in the
// process, rather than handed back to the system and faulted in again page by page.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// One owner thread. Every item handed out counts in the memory front as a block of the item size
// in the allocator's category, and is refused whenever the front's failure hook refuses such a
// block. While an item is free its bytes are poisoned for AddressSanitizer.
class SlabAllocator {
public:
    // Bytes of one slab, which is also its alignment: an item's slab is found from its address.
    static constexpr u32 kSlabBytes = 256 * 1024;
    static constexpr u32 kItemAlignment = 16;

    SlabAllocator();
    // Gives every slab back, the empty ones kept included; items still in use are gone with them
    // (and no longer counted).
    ~SlabAllocator() { Shutdown(); }
    SlabAllocator(const SlabAllocator&) = delete;
    SlabAllocator& operator=(const SlabAllocator&) = delete;

    // Sets the item size and the category the items count in; false when already set, or when the
    // size is 0 or too large for a slab to hold two items.
    bool Init(u32 itemSize, u8 category);
    void Shutdown();

    // Room for one item (aligned to kItemAlignment, not constructed); null when no slab can be had.
    void* AllocItem();
    // Takes back an item this allocator handed out (not destroyed).
    void FreeItem(void* item);

    u32 GetItemSize() const { return iItemSize; }
    u32 GetItemsPerSlab() const { return iItemsPerSlab; }
    u32 GetUsedCount() const { return iUsedCount; }
    // Slabs held, counting the empty ones kept for the next growth.
    u32 GetSlabCount() const { return iSlabCount; }

private:
    struct Slab;

    u8* ItemsOf(Slab* slab) const;
    // A kept empty slab, or a new one; linked in as a slab with room.
    Slab* TakeSlab();
    // Off the list of slabs holding items (and of those with room).
    void Unlink(Slab* slab);
    void GiveBack(Slab* slab);
    void LinkRoom(Slab* slab);
    void UnlinkRoom(Slab* slab);

    Slab* pAllHead;   // every slab holding items
    Slab* pRoomHead;  // those of them with a free item
    Slab* pSpare;     // the empty slabs kept for the next growth, linked through pNext
    u32 iItemSize;
    u32 iStride;
    u32 iItemsOffset;
    u32 iItemsPerSlab;
    u32 iUsedCount;
    u32 iSlabCount;
    u8 iCategory;
};

}  // namespace EngineCore
}  // namespace Velmora
