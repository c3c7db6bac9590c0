// Fuzz target of the terrain section's records. Input: a leading byte that picks the record (chunk,
// material layer, vegetation layer or road layer), the section version, then one record. A loaded
// record must leave the cursor inside the data; saved again it must load back as the newest
// version to a record that saves the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/Terrain/TerrainChunk.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaterialLayer.h"
#include "EngineCore/HighLevel/Terrain/TerrainRoadLayer.h"
#include "EngineCore/HighLevel/Terrain/TerrainVegetationLayer.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::MemoryFile;

namespace {
constexpr u8 kNewestSectionVersion = 39;

bool SameSaved(MemoryFile& a, MemoryFile& b) {
    const Buffer& x = a.Get().GetStream();
    const Buffer& y = b.Get().GetStream();
    return x.GetSize() == y.GetSize() && std::memcmp(x.GetData(), y.GetData(), x.GetSize()) == 0;
}

// Loads the record, saves it, loads the saved record as the newest version and saves that again.
template <typename Record>
void RoundTrip(MemoryFile& input, u32 size, u8 version) {
    Record record;
    if (!record.Load(input.Get(), version) || input.Get().GetPosition() > size) std::abort();
    MemoryFile saved(Velmora::Fuzz::kSaveReserve);
    if (!saved.IsOpened() || !record.Save(saved.Get())) return;
    const u32 savedSize = saved.Get().GetStream().GetSize();
    saved.Get().SetPosition(0);
    Record again;
    if (!again.Load(saved.Get(), kNewestSectionVersion) || saved.Get().GetPosition() != savedSize) std::abort();
    MemoryFile resaved(Velmora::Fuzz::kSaveReserve);
    if (!resaved.IsOpened() || !again.Save(resaved.Get())) return;
    if (!SameSaved(saved, resaved)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x7FFFFFFFu) return 0;
    const u8 kind = data[0] & 3, version = data[1];
    MemoryFile file(data + 2, size - 2);
    if (!file.IsOpened()) return 0;
    const u32 recordSize = u32(size - 2);
    switch (kind) {
        case 0:
            RoundTrip<TerrainChunk>(file, recordSize, version);
            break;
        case 1:
            RoundTrip<TerrainMaterialLayer>(file, recordSize, version);
            break;
        case 2:
            RoundTrip<TerrainVegetationLayer>(file, recordSize, version);
            break;
        default:
            RoundTrip<TerrainRoadLayer>(file, recordSize, version);
            break;
    }
    return 0;
}
