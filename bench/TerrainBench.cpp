// Reading the geometry maps of 1,000 terrain chunk records (33 x 33 samples, heights as two-byte
// offsets, interior normals left out and rebuilt after loading) against reading the same bytes
// from the same file as plain bytes; and the same records with every normal stored (/0), for the
// share of the rebuild.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

using namespace Velmora::EngineCore;

namespace {
constexpr u32 kChunkCount = 1000;
constexpr u8 kChunkSize = 33;

// The chunks' records, one after the other, in a file of a scratch folder.
struct ChunkRecordFile {
    explicit ChunkRecordFile(bool omitInterior = true) {
        char folder[] = "/tmp/velmora-bench-XXXXXX";
        sFolder = mkdtemp(folder);
        sPath = sFolder + "/chunks.bin";
        File file;
        file.OpenForSave(sPath.c_str(), true, 4u << 20);
        for (u32 chunk = 0; chunk < kChunkCount; ++chunk) {
            TerrainGeometryMap map;
            map.SetSize(kChunkSize);
            map.SetUnitSize(2);
            map.SetFlags(omitInterior ? TerrainGeometryMap::kFlagInteriorNormalsOmitted : 0);
            for (u8 r = 0; r < kChunkSize; ++r)
                for (u8 c = 0; c < kChunkSize; ++c)
                    map.SetHeight(
                        c, r,
                        40.0f * std::sin(0.05f * (c + chunk % 31 * 32)) * std::cos(0.07f * (r + chunk / 31 * 32)));
            map.ComputeNormals(false);
            map.Save(file);
        }
        iBytes = file.GetStream().GetSize();
        file.Close();
    }
    ~ChunkRecordFile() {
        std::remove(sPath.c_str());
        rmdir(sFolder.c_str());
    }
    std::string sFolder;
    std::string sPath;
    u32 iBytes = 0;
};
}  // namespace

static void BM_TerrainChunkRecordsLoad(benchmark::State& state) {
    ChunkRecordFile data(state.range(0) != 0);
    std::vector<TerrainGeometryMap> maps(kChunkCount);
    for (auto _ : state) {
        File file;
        file.OpenForLoad(data.sPath.c_str());
        for (TerrainGeometryMap& map : maps) {
            if (!map.Load(file)) state.SkipWithError("a chunk record did not load");
        }
        benchmark::DoNotOptimize(maps.back().GetElement(16, 16));
        file.Close();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(data.iBytes));
    state.counters["chunks"] = kChunkCount;
}
BENCHMARK(BM_TerrainChunkRecordsLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

static void BM_TerrainChunkRecordsPlainRead(benchmark::State& state) {
    ChunkRecordFile data;
    std::vector<u8> bytes(data.iBytes);
    for (auto _ : state) {
        File file;
        file.OpenForLoad(data.sPath.c_str());
        file.ReadBuffer(bytes.data(), 1, data.iBytes);
        benchmark::DoNotOptimize(bytes.data());
        file.Close();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(data.iBytes));
}
BENCHMARK(BM_TerrainChunkRecordsPlainRead)->Unit(benchmark::kMillisecond);
