// Pack reads: opening every entry of a 200 MB pack of zlib entries against python3's zlib on the
// same streams, and the key XOR that unscrambles pack bytes against a plain memcpy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tools/ypktool/PackWriter.h"

using namespace Velmora::EngineCore;
using Velmora::Tools::PackWriter;

namespace {
constexpr u32 kEntryCount = 200;
constexpr u32 kEntrySize = 1024 * 1024;  // 200 entries of 1 MB: a 200 MB pack once decoded

// Text-like bytes that zlib shrinks about threefold.
std::string EntryContent(u32 seed) {
    // The largest index is 15 + 1 * 11 = 26, inside the 28 characters. Bit 20 decides whether the
    // second term counts; when it is 0 the pick stays among the first 16 letters, and this uneven
    // mix is what leaves zlib something to shrink.
    static const char kLetters[] = "etaoin shrdlucmfwypvbgkqjxz\n";
    std::string content(kEntrySize, ' ');
    // Unsigned arithmetic wraps, and the odd multiplier gives every entry number its own starting
    // state; entry 0 starts at 7.
    u32 state = seed * 2654435761u + 7;
    for (u32 i = 0; i < kEntrySize; ++i) {
        // The low bits of such a generator repeat after short cycles, so the letter is picked from
        // bit 16 upwards.
        state = state * 1664525u + 1013904223u;
        content[i] = kLetters[(state >> 24) % 16 + ((state >> 20) & 1) * ((state >> 16) % 12)];
    }
    return content;
}

// The pack in a scratch folder, plus the same zlib streams unscrambled in a side file for python.
struct BenchPack {
    BenchPack() {
        Crc32::Init();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/velmora-packbench-XXXXXX";
        sFolder = mkdtemp(folder);
        PackWriter::Options options;
        options.eStorage = PackWriter::kStorageCompressed;
        PackWriter writer(options);
        for (u32 i = 0; i < kEntryCount; ++i) {
            const std::string content = EntryContent(i);
            writer.AddEntry(String(("data/entry" + std::to_string(i) + ".bin").c_str()),
                            reinterpret_cast<const u8*>(content.data()), kEntrySize);
            // Room for data that does not shrink: 1,048,576 + 1,048 + 32 = 1,049,656 bytes, above
            // zlib's worst case for this size.
            std::vector<u8> stream(kEntrySize + kEntrySize / 1000 + 32);
            uLongf length = stream.size();
            // length goes in as the room available and comes back as the compressed size, which is
            // why only that many bytes are kept below.
            compress2(stream.data(), &length, reinterpret_cast<const Bytef*>(content.data()), kEntrySize, 9);
            aStreams.push_back(std::string(reinterpret_cast<const char*>(stream.data()), length));
        }
        writer.WriteToFile(String(PackPath().c_str()));
        FILE* side = std::fopen(StreamsPath().c_str(), "wb");
        for (const std::string& stream : aStreams) {
            const u32 size = static_cast<u32>(stream.size());
            // Each stream follows its size in 4 bytes. The python script unpacks the size as
            // little-endian, so the host must be little-endian too.
            std::fwrite(&size, 4, 1, side);
            std::fwrite(stream.data(), 1, size, side);
        }
        std::fclose(side);
    }
    // rmdir removes only an empty folder, so both files go first.
    ~BenchPack() {
        std::remove(PackPath().c_str());
        std::remove(StreamsPath().c_str());
        rmdir(sFolder.c_str());
    }
    std::string PackPath() const { return sFolder + "/bench.ypk"; }
    std::string StreamsPath() const { return sFolder + "/streams.bin"; }
    std::string sFolder;
    std::vector<std::string> aStreams;
};

// Built on first use and shared by the two cases that read it; its destructor removes the scratch
// files at normal exit.
BenchPack& GetPack() {
    static BenchPack pack;
    return pack;
}
}  // namespace

// Read, unscramble, CRC check and inflate of every entry.
static void BM_PackOpenEveryZlibEntry(benchmark::State& state) {
    BenchPack& data = GetPack();
    PakFile pak;
    // Loading the pack happens once, outside the timing; the loop measures only opening entries,
    // including building their names.
    if (!pak.LoadPakFile(String(data.PackPath().c_str()), false, nullptr, String(), 0, false)) {
        state.SkipWithError("the pack does not load");
        return;
    }
    pak.SetUsePakSystem(true);
    Buffer out;
    for (auto _ : state) {
        for (u32 i = 0; i < kEntryCount; ++i) {
            u32 size = 0;
            if (!pak.OpenFile(String(("data/entry" + std::to_string(i) + ".bin").c_str()), &out, size, 0, 0))
                state.SkipWithError("an entry does not open");
            benchmark::DoNotOptimize(out.GetData());
        }
    }
    // Counts decoded bytes, 200 * 1,048,576 = 209,715,200 per pass, not the compressed bytes read.
    // The python case counts the same way.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntryCount) * kEntrySize);
}
// Wall-clock time, to match the perf_counter that the python script reads.
BENCHMARK(BM_PackOpenEveryZlibEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// python3 reading the same zlib streams from a file, checking their CRC-32 and inflating them;
// the time is python's own, start-up excluded.
static void BM_PackPythonZlibSameStreams(benchmark::State& state) {
    BenchPack& data = GetPack();
    // The script uses single quotes because the shell wraps it in double quotes. Its 1048577 is
    // the starting output buffer, one byte more than kEntrySize; it is a literal, so change it
    // along with that constant.
    const std::string command =
        "python3 -c \"import sys,time,zlib,struct\n"
        "t=time.perf_counter()\n"
        "f=open(sys.argv[1],'rb')\n"
        "while True:\n"
        "  h=f.read(4)\n"
        "  if not h: break\n"
        "  s=f.read(struct.unpack('<I',h)[0]); zlib.crc32(s); zlib.decompress(s,15,1048577)\n"
        "print(time.perf_counter()-t)\" " +
        data.StreamsPath();
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = 0;
        // An empty or unreadable reply means that python failed, since the script prints its time
        // only at the very end.
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) state.SkipWithError("python3 failed");
        if (pipe) pclose(pipe);
        // Only the seconds python printed count; this needs UseManualTime on the registration.
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntryCount) * kEntrySize);
}
BENCHMARK(BM_PackPythonZlibSameStreams)->Unit(benchmark::kMillisecond)->UseManualTime();

static void BM_PackUnscramble(benchmark::State& state) {
    Buffer buffer;
    buffer.AddData(64 * 1024 * 1024, nullptr);
    // Writing the whole buffer first also brings its memory pages in before the timing starts.
    std::memset(buffer.GetData(), 0x5A, buffer.GetSize());
    const u8 key[4] = {0x12, 0x34, 0x56, 0x78};
    for (auto _ : state) {
        // The key is applied in place, so each pass works on the result of the one before.
        buffer.ApplyKey(4, key, 0, buffer.GetSize(), 3);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.GetSize()));
}
BENCHMARK(BM_PackUnscramble)->Unit(benchmark::kMillisecond);

static void BM_PackMemcpySameBytes(benchmark::State& state) {
    // The same 64 MiB as the unscramble case. Both vectors are filled here, so first-touch page
    // costs stay out of the loop.
    std::vector<u8> from(64 * 1024 * 1024, 0x5A), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume that the copied bytes are read, so it cannot drop the repeated
        // copies.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_PackMemcpySameBytes)->Unit(benchmark::kMillisecond);
