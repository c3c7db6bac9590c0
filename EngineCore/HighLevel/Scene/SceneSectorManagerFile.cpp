// The sectoring section of the scene file: the settings, the tree with its visibility sets and
// the max area.
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Bytes of a sector entry without its visibility bytes.
constexpr u32 kSectorEntrySize = 45;

void ReadBox(File& file, Box& box) { file >> box.min >> box.max; }
void WriteBox(File& file, const Box& box) { file << box.min << box.max; }

u32 RemainingBytes(const File& file) {
    const u32 size = file.GetStream().GetSize();
    return file.GetPosition() < size ? size - file.GetPosition() : 0;
}

}  // namespace

// A section without sectors keeps the current tree, and with it its leaf count.
bool SceneSectorManager::Load(File& file, u8 version) {
    if (version >= 30) file >> iFlags;
    file >> iMaxDepth >> iMinLeafObjects >> vMinLeafSize;
    if (version >= 35) {
        u16 reserved = 0;
        file >> iPVSComputationResolution >> reserved;
        ReadBox(file, oPVSComputationArea);
    }
    u32 count = 0;
    file >> count;
    if (count == 0) return true;
    // The flags just read stay as stored.
    aSectors.RemoveAll(true);
    iLeafCount = 0;
    if (count > RemainingBytes(file) / kSectorEntrySize || !LoadSectors(file, count)) {
        Clear();
        Log::WarningF(Log::kCategoryNone,
                      "Scene '%s' sector tree of %u sectors dropped: no tree in its records, or no memory",
                      pScene ? pScene->GetName().GetText() : "", count);
        return true;
    }
    if (version >= 39) ReadBox(file, oMaxArea);
    return true;
}

bool SceneSectorManager::LoadSectors(File& file, u32 count) {
    if (aSectors.AddEmpty(count, true) == kInvalidIndex) return false;
    for (u32 i = 0; i < count; ++i) {
        Sector& sector = aSectors[i];
        u32 visibilityBytes = 0;
        file >> sector.iParent >> sector.iUpperChild >> sector.iLowerChild >> sector.iSplitAxis >>
            sector.fSplitPosition >> visibilityBytes;
        if (visibilityBytes > RemainingBytes(file)) return false;
        // A set is kept only at the size Save writes, so that each set costs its own bytes of file;
        // bytes of any other size (or of a set that cannot be made) are skipped.
        const bool keep = visibilityBytes != 0 && visibilityBytes == SceneSectorPVS::GetByteCountFor(count) &&
                          sector.oPVS.Create(count);
        if (keep)
            file.ReadBuffer(sector.oPVS.GetBytes(), 1, visibilityBytes);
        else
            file.SetPosition(file.GetPosition() + visibilityBytes);
        ReadBox(file, sector.oBox);

        if (i == 0 ? sector.iParent != kInvalidIndex : sector.iParent >= i) return false;
        const u32 depth = i == 0 ? 0u : aSectors[sector.iParent].iDepth + 1u;
        if (depth > 0xFFFFu) return false;
        sector.iDepth = static_cast<u16>(depth);
        if (sector.iUpperChild == kInvalidIndex && sector.iLowerChild == kInvalidIndex) {
            sector.iSplitAxis = kAxisNone;
            ++iLeafCount;
        } else if (sector.iSplitAxis < kAxisX || sector.iSplitAxis > kAxisZ) {
            return false;
        }
    }
    // Each inner sector's children come after it, are distinct and name it as their parent.
    for (u32 i = 0; i < count; ++i) {
        const Sector& sector = aSectors[i];
        if (sector.iUpperChild == kInvalidIndex && sector.iLowerChild == kInvalidIndex) continue;
        const u32 upper = sector.iUpperChild, lower = sector.iLowerChild;
        if (upper <= i || upper >= count || lower <= i || lower >= count || upper == lower) return false;
        if (aSectors[upper].iParent != i || aSectors[lower].iParent != i) return false;
    }
    return true;
}

bool SceneSectorManager::Save(File& file) {
    const u32 count = aSectors.GetCount();
    const u16 reserved = 1;
    file << iFlags << iMaxDepth << iMinLeafObjects << vMinLeafSize << iPVSComputationResolution << reserved;
    WriteBox(file, oPVSComputationArea);
    file << count;
    for (const Sector& sector : aSectors) {
        const u32 visibilityBytes = sector.oPVS.GetByteCount();
        file << sector.iParent << sector.iUpperChild << sector.iLowerChild << sector.iSplitAxis << sector.fSplitPosition
             << visibilityBytes;
        if (visibilityBytes) file.WriteBuffer(sector.oPVS.GetBytes(), 1, visibilityBytes);
        WriteBox(file, sector.oBox);
    }
    WriteBox(file, oMaxArea);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
