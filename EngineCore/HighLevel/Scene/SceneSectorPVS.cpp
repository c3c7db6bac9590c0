/*
 * Stores visibility bits in a counted heap block whose own length bounds reads and writes, so no
 * separate sector count is kept.
 */
#include "EngineCore/HighLevel/Scene/SceneSectorPVS.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kSceneSectorPVSSourcePath = "EngineCore/HighLevel/Scene/SceneSectorPVS.cpp";
}

// Old bits go first, so a failed call never leaves a set sized for another tree.
bool SceneSectorPVS::Create(u32 sectorCount) {
    Destroy();
    if (sectorCount < kMinSectorCount) return false;
    const u32 bytes = GetByteCountFor(sectorCount);
    if (!AllocArray(pBits, bytes, false, kSceneSectorPVSSourcePath, __LINE__, Memory::kCategoryDefault)) return false;
    std::memset(pBits, 0, bytes);
    return true;
}

void SceneSectorPVS::Destroy() { FreeArray(pBits, false); }

u32 SceneSectorPVS::GetByteCount() const { return pBits ? Memory::CountWord(pBits) : 0; }

void SceneSectorPVS::SetSectorVisible(u32 sector, bool visible) {
    // The bound counts whole bytes: a set for 10 sectors has 2, so sectors 10 to 15 pass and 16 is
    // refused.
    if (sector / 8 >= GetByteCount()) return;
    const u8 bit = static_cast<u8>(1u << (sector & 7));
    if (visible)
        pBits[sector / 8] |= bit;
    else
        pBits[sector / 8] &= static_cast<u8>(~bit);
}

bool SceneSectorPVS::IsSectorVisible(u32 sector) const {
    if (sector / 8 >= GetByteCount()) return true;
    return (pBits[sector / 8] >> (sector & 7)) & 1u;
}

}  // namespace EngineCore
}  // namespace Velmora
