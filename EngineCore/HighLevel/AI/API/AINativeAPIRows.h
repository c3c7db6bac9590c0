// The rows of the native API table, made at compile time from the script packages' .def files
// (AINativeAPIPackages.def): each row's package, function and 32-bit identifier, and whether a
// native binding serves it. A row's position is its slot. A row whose identifier is written AUTO
// gets the FNV-1a hash of "package.function"; the lookup from identifier to slot is an
// open-addressing table made here as well, and the build fails when two rows share an identifier.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct AINativeAPIRow {
    const char* szPackage;
    // Null for an identifier reserved in the package's range, which no function has.
    const char* szFunction;
    u32 iIdentifier;
    bool bNative;
};

// 32-bit FNV-1a of a NUL-terminated text.
constexpr u32 AINativeAPIHash(const char* text) {
    u32 hash = 2166136261u;
    for (; *text; ++text) {
        hash ^= static_cast<u8>(*text);
        hash *= 16777619u;
    }
    return hash;
}

namespace AINativeAPIRowTable {
// Written in a row's identifier column: the identifier is the hash of the row's key.
constexpr u64 AUTO = u64(1) << 32;
constexpr u32 Identifier(u64 written, const char* key) {
    return written == AUTO ? AINativeAPIHash(key) : static_cast<u32>(written);
}

#define AINATIVE_HAS_NO_NATIVE false
#define AINATIVE_HAS_UNLISTED(function) false
#define AINATIVE_HAS_NATIVE(function) true
#define AINATIVE_ROW(name, native, identifier) \
    {AINATIVE_PACKAGE, #name, Identifier(identifier, AINATIVE_PACKAGE "." #name), AINATIVE_HAS_##native},
#define AINATIVE_RESERVED(package, identifier) {package, nullptr, identifier, false},
inline constexpr AINativeAPIRow kRows[] = {
#include "EngineCore/HighLevel/AI/API/AINativeAPIPackages.def"
};
#undef AINATIVE_HAS_NO_NATIVE
#undef AINATIVE_HAS_UNLISTED
#undef AINATIVE_HAS_NATIVE
#undef AINATIVE_ROW
#undef AINATIVE_RESERVED

constexpr u32 kRowCount = static_cast<u32>(sizeof(kRows) / sizeof(kRows[0]));

// The lookup: at least twice as many buckets as rows, probed linearly from the identifier's
// Fibonacci hash; a bucket holds the slot plus one (0: empty).
constexpr u32 BucketBits(u32 rows) {
    u32 bits = 4;
    while ((1u << bits) < 2 * rows) ++bits;
    return bits;
}
constexpr u32 kBucketBits = BucketBits(kRowCount);
constexpr u32 kBucketMask = (1u << kBucketBits) - 1;
constexpr u32 Bucket(u32 identifier) { return (identifier * 0x9E3779B1u) >> (32 - kBucketBits); }

struct SlotIndex {
    struct Entry {
        u32 iIdentifier;
        u32 iSlotPlusOne;
    };
    Entry aEntries[1u << kBucketBits];
    bool bUnique;
};

// The identifiers the table knows: those of the functions with a native binding, and those reserved
// in a package's range. A script function without a binding keeps its row (and its package's order)
// but no identifier a plug-in could wait on.
constexpr bool IsKnownRow(const AINativeAPIRow& row) { return row.bNative || !row.szFunction; }

constexpr SlotIndex MakeSlotIndex() {
    SlotIndex index{};
    index.bUnique = true;
    for (u32 slot = 0; slot < kRowCount; ++slot) {
        if (!IsKnownRow(kRows[slot])) continue;
        const u32 identifier = kRows[slot].iIdentifier;
        u32 bucket = Bucket(identifier);
        while (index.aEntries[bucket].iSlotPlusOne != 0) {
            if (index.aEntries[bucket].iIdentifier == identifier) index.bUnique = false;
            bucket = (bucket + 1) & kBucketMask;
        }
        index.aEntries[bucket] = {identifier, slot + 1};
    }
    return index;
}
inline constexpr SlotIndex kSlotIndex = MakeSlotIndex();
static_assert(kSlotIndex.bUnique, "two rows of the native API table share an identifier");
}  // namespace AINativeAPIRowTable

constexpr u32 kAINativeAPISlotCount = AINativeAPIRowTable::kRowCount;

inline const AINativeAPIRow& GetAINativeAPIRow(u32 slot) { return AINativeAPIRowTable::kRows[slot]; }

// The slot of an identifier, kInvalidIndex for one the table does not know (IsKnownRow).
inline u32 FindAINativeAPISlot(u32 identifier) {
    using namespace AINativeAPIRowTable;
    for (u32 bucket = Bucket(identifier);; bucket = (bucket + 1) & kBucketMask) {
        const SlotIndex::Entry& entry = kSlotIndex.aEntries[bucket];
        if (entry.iSlotPlusOne == 0) return kInvalidIndex;
        if (entry.iIdentifier == identifier) return entry.iSlotPlusOne - 1;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
