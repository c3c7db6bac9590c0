// Loading a sound bank of 100 Ogg Vorbis sounds (one second of mono tone each, made by sox) on
// OpenAL Soft's null output: the time until every sound has decoded and become a sample, the
// factory's pending list polled as fast as it will go, and the peak of the engine's counted memory
// above what it held before (each sound is held twice while it decodes: its file and its PCM).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kSoundCount = 100;

// The work folder with Resources/Sounds/Tone<i>.snd and Resources/SoundBanks/Bank.snb; empty when
// sox failed.
std::string MakeWorkFolder() {
    char pattern[] = "/tmp/velmora-soundbank-bench-XXXXXX";
    if (!mkdtemp(pattern)) return std::string();
    const std::string root = pattern;
    const std::string sounds = root + "/Resources/Sounds", banks = root + "/Resources/SoundBanks";
    const std::string make = "mkdir -p " + sounds + " " + banks;
    if (std::system(make.c_str()) != 0) return std::string();
    for (u32 i = 0; i < kSoundCount; ++i) {
        const std::string tone = "sox -n -t ogg -r 22050 -c 1 " + sounds + "/Tone" + std::to_string(i) +
                                 ".snd synth 1 sine " + std::to_string(200 + 10 * i) + " > /dev/null 2>&1";
        if (std::system(tone.c_str()) != 0) return std::string();
    }
    File file;
    const std::string bank = banks + "/Bank.snb";
    if (!file.OpenForSave(bank.c_str(), true, 4096)) return std::string();
    file << String("WbX") << static_cast<u8>(2) << kSoundCount;
    for (u32 i = 0; i < kSoundCount; ++i) file << i << String(("Tone" + std::to_string(i)).c_str());
    return file.Close() ? root + "/" : std::string();
}

void BM_SoundBankLoad100Ogg(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string work = MakeWorkFolder();
    if (work.empty()) {
        state.SkipWithError("sox failed");
        return;
    }
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    Log::Enable(false);
    kernel->SetWorkPath(String(work.c_str()));
    SNDDevice* device = kernel->GetSNDDevice();
    ResourceFactory* factory = kernel->GetResourceFactory();
    if (!device || !device->Init()) {
        state.SkipWithError("no sound device");
    } else {
        u32 peak = 0;
        for (auto _ : state) {
            const u32 before = Memory::GetAllocSize();
            u32 highest = before;
            SoundBank* bank = nullptr;
            SoundBank::Create(&bank);
            bank->SetName(String("Bank"));
            bank->Load();
            highest = std::max(highest, Memory::GetAllocSize());
            while (factory->FlushLoadPendingResources() != 0) {
                highest = std::max(highest, Memory::GetAllocSize());
                std::this_thread::yield();
            }
            state.PauseTiming();
            if (bank->GetSoundCount() != kSoundCount) state.SkipWithError("the bank lost sounds");
            bank->Release();
            peak = std::max(peak, highest - before);
            state.ResumeTiming();
        }
        state.counters["peak_bytes"] = static_cast<double>(peak);
    }
    Log::Enable(true);
    kernel->Shutdown();
    const std::string remove = "rm -rf " + work;
    if (std::system(remove.c_str()) != 0) state.SkipWithError("could not remove the work folder");
}
BENCHMARK(BM_SoundBankLoad100Ogg)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
