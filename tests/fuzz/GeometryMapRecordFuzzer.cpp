// Fuzz target of the terrain geometry-map record loader. Input: one record. A loaded map is looked
// up across and beyond its fractions; one of at most 64 samples per side (larger ones cost too
// many runs for what they add) is then given normals and relaxed coordinates, copied, saved and
// loaded again, which must give back the heights it holds. The same bytes are also read as a
// mask-map record and looked up.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::MemoryFile;

namespace {
const float kFractions[] = {-0.5f, 0.0f, 0.3f, 0.999f, 1.0f, 2.0f};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    {
        MemoryFile file(data, size);
        TerrainMaskMap mask;
        if (file.IsOpened() && mask.Load(file.Get())) {
            for (float u : kFractions)
                for (float v : kFractions)
                    if (!(mask.GetInterpolatedValue(u, v) >= 0.0f)) std::abort();
        }
    }

    MemoryFile file(data, size);
    if (!file.IsOpened()) return 0;
    TerrainGeometryMap map;
    if (!map.Load(file.Get())) return 0;
    if (map.GetElementCount() != u32(map.GetSize()) * map.GetSize()) std::abort();
    for (float c : kFractions) {
        for (float r : kFractions) {
            volatile float height = map.GetInterpolatedHeight(c, r);
            (void)height;
            map.GetInterpolatedNormal(c, r);
        }
    }
    if (map.GetSize() > 64) return 0;
    map.ComputeNormals(false);
    map.ComputeRelaxedUVs(2);
    map.GetInterpolatedRelaxedUV(0.5f, 0.5f);
    TerrainGeometryMap copy;
    copy.Copy(map);

    MemoryFile saved(Velmora::Fuzz::kSaveReserve);
    if (!saved.IsOpened() || !map.Save(saved.Get())) return 0;
    saved.Get().SetPosition(0);
    TerrainGeometryMap again;
    if (!again.Load(saved.Get()) || again.GetSize() != map.GetSize()) std::abort();
    for (u8 r = 0; r < map.GetSize(); ++r)
        for (u8 c = 0; c < map.GetSize(); ++c)
            if (!SameBits(again.GetElement(c, r).fHeight, map.GetElement(c, r).fHeight)) std::abort();
    return 0;
}
