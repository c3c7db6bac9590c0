// The potentially visible set of one sector: one bit per sector of the tree, set when that sector
// may be seen from inside this one. Bit t lives in byte t / 8 at bit t % 8, least significant first,
// which is also its order in the scene file.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class SceneSectorPVS {
public:
    // Trees of fewer sectors carry no sets.
    static constexpr u32 kMinSectorCount = 8;

    SceneSectorPVS() : pBits(nullptr) {}
    ~SceneSectorPVS() { Destroy(); }
    SceneSectorPVS(const SceneSectorPVS&) = delete;
    SceneSectorPVS& operator=(const SceneSectorPVS&) = delete;

    // Bytes of a set for a tree of sectorCount sectors.
    static u32 GetByteCountFor(u32 sectorCount) { return sectorCount / 8 + ((sectorCount & 7) ? 1 : 0); }

    // Replaces the bits by a cleared set for sectorCount sectors; false (and no bits) below
    // kMinSectorCount or when the allocation fails.
    bool Create(u32 sectorCount);
    void Destroy();
    bool HasBits() const { return pBits != nullptr; }
    u32 GetByteCount() const;
    u8* GetBytes() { return pBits; }
    const u8* GetBytes() const { return pBits; }

    // Does nothing without bits or for a sector beyond the set.
    void SetSectorVisible(u32 sector, bool visible);
    // A set without bits, or a sector beyond it, restricts nothing: true.
    bool IsSectorVisible(u32 sector) const;

private:
    // A counted block: its byte count sits ahead of the first byte.
    u8* pBits;
};

}  // namespace EngineCore
}  // namespace Velmora
