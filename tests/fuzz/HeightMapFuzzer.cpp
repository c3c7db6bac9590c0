// Fuzz target of the height-map resource loader. Input: a whole "hmp" file (engine header, then
// the sizes, reserved bytes, count and values). A map that loads is looked up across and beyond
// its fractions, saved, and loaded again, which must give back its sizes and values.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    if (Velmora::Fuzz::WriteScratchFile("Resources/HeightMaps/Fuzz.hmp", data, size).empty()) return 0;

    TerrainHeightMap* map = nullptr;
    if (!TerrainHeightMap::Create(&map)) return 0;
    map->SetName(String("Fuzz"));
    if (map->Load()) {
        const float fractions[] = {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 3.0f};
        for (float u : fractions)
            for (float v : fractions) {
                volatile float value = map->GetInterpolatedValue(u, v);
                (void)value;
            }
        float low, high;
        map->FindValueRange(low, high);
        map->SetValue(u16(map->GetWidth() - 1), u16(map->GetHeight() - 1), 1.0f);
        TerrainHeightMap* again = nullptr;
        if (map->Save(String()) && TerrainHeightMap::Create(&again)) {
            again->SetName(String("Fuzz"));
            if (!again->Load() || again->GetWidth() != map->GetWidth() || again->GetHeight() != map->GetHeight() ||
                again->GetValueCount() != map->GetValueCount() ||
                (map->GetValueCount() &&
                 std::memcmp(again->GetValues(), map->GetValues(), map->GetValueCount() * sizeof(float)) != 0))
                std::abort();
            again->Release();
        }
    }
    map->Release();
    return 0;
}
