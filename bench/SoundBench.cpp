// Sound: decoding a minute of stereo Ogg Vorbis from memory, against oggdec over the same file,
// and the sound device's frame update with 16 music streams playing on OpenAL Soft's null output.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Sound/OGGMemoryFile.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

using namespace Velmora::EngineCore;

namespace {

// Both sides of the comparison depend on this path: sox writes the file here, Minute() reads it
// into memory and oggdec decodes it from disk.
const char* const kMinutePath = "/tmp/velmora-sound-bench-60s.ogg";

// 60 s of a stereo chord at 44100 Hz, made by sox once.
const std::vector<unsigned char>& Minute() {
    // Filled by the first call that succeeds and kept for the whole run, so pointers into it stay
    // valid for streams opened on it. An empty vector means failure, and the next call tries sox
    // again.
    static std::vector<unsigned char> bytes;
    if (!bytes.empty()) return bytes;
    const std::string make =
        std::string("sox -n -r 44100 -c 2 ") + kMinutePath + " synth 60 sine 440 sine 660 > /dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return bytes;
    if (FILE* file = std::fopen(kMinutePath, "rb")) {
        unsigned char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
    }
    return bytes;
}

void BM_OGGMemoryFileRead(benchmark::State& state) {
    const std::vector<unsigned char>& ogg = Minute();
    if (ogg.empty()) {
        state.SkipWithError("sox failed");
        return;
    }
    std::vector<unsigned char> piece(16384);
    int64_t decoded = 0;
    for (auto _ : state) {
        // A fresh file object each iteration starts again from the first byte, so the cost of
        // opening is part of the measured time.
        OGGMemoryFile file;
        file.Open(ogg.data(), static_cast<u32>(ogg.size()));
        // Zero or a negative result ends the loop. The byte counts add up over all iterations, as
        // SetBytesProcessed expects a total.
        for (s32 got = file.Read(piece.data(), 16384); got > 0; got = file.Read(piece.data(), 16384)) decoded += got;
    }
    state.SetBytesProcessed(decoded);
}
BENCHMARK(BM_OGGMemoryFileRead)->Unit(benchmark::kMillisecond);

// oggdec over the same file, its start-up included.
void BM_OggdecRaw(benchmark::State& state) {
    // Called for its side effect too: the file must be on disk before oggdec runs.
    if (Minute().empty()) {
        state.SkipWithError("sox failed");
        return;
    }
    const std::string command = std::string("oggdec -Q -R -o /dev/null ") + kMinutePath;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("oggdec failed");
            break;
        }
        // The decoding happens in a child process, so wall time is measured by hand and
        // UseManualTime reports it.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_OggdecRaw)->UseManualTime()->Unit(benchmark::kMillisecond);

class BenchMusic : public SNDPlayableMusic {
public:
    u32 GetStream() const override { return iStream; }
    u32 iStream = 0;
};

void BM_SNDDeviceUpdate16Streams(benchmark::State& state) {
    const std::vector<unsigned char>& ogg = Minute();
    // Set before Init so that OpenAL Soft finds it when the device opens; the final 0 keeps a
    // driver already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    SNDDevice device;
    if (ogg.empty() || !device.Init()) {
        state.SkipWithError("no Ogg file or no OpenAL output");
        return;
    }
    BenchMusic musics[16];
    for (BenchMusic& music : musics) {
        device.StreamOpen(music.iStream, String("music"), ogg.data(), static_cast<u32>(ogg.size()));
        device.Play(&music, 1.0f, true, 1.0f, 0.0f);
    }
    const Vector3 origin = {0, 0, 0}, forward = {0, 0, -1}, up = {0, 1, 0};
    for (auto _ : state) device.Update(origin, forward, up);
    // Streams are closed before Shutdown, while the device and the musics still exist.
    for (BenchMusic& music : musics) device.StreamClose(music.iStream);
    device.Shutdown();
}
BENCHMARK(BM_SNDDeviceUpdate16Streams)->Unit(benchmark::kMicrosecond);

}  // namespace
