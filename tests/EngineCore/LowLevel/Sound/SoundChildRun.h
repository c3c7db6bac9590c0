// Sound tests that need one of OpenAL Soft's outputs run in a child of the test program, since
// OpenAL picks its output once per process: the parent runs one disabled test in a child with the
// environment it sets (the output, its settings file) and reads what the output wrote with sox. The
// children run their frames in real time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

// Where the child says it passed.
inline const char* SoundChildDoneVariable() { return "VELMORA_SOUND_CHILD_DONE"; }

// Runs one disabled test of this program in a child with extra environment settings; true when it
// ran to its end and passed (the child's output is the failure's text otherwise).
inline bool RunChildTest(const std::string& test, const std::string& environment, const TemporaryFolder& folder) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return false;
    self[length] = '\0';
    const std::string done = folder / "done";
    const std::string command = environment + " " + SoundChildDoneVariable() + "=" + done + " " + self +
                                " --gtest_also_run_disabled_tests --gtest_filter=" + test + " > " +
                                (folder / "child.log") + " 2>&1";
    const bool passed = std::system(command.c_str()) == 0 && std::ifstream(done).good();
    if (!passed) ADD_FAILURE() << TemporaryFolder::ReadFile(folder / "child.log");
    return passed;
}

// Runs the child with OpenAL Soft writing 44100 Hz into the wave file it gives back, in the
// folder, and more environment settings.
inline bool RunChildOnWaveOutput(const std::string& test, const std::string& environment, TemporaryFolder& folder,
                                 std::string& wave) {
    wave = folder / "out.wav";
    folder.WriteFile("alsoft.conf", "[general]\nfrequency = 44100\n[wave]\nfile = " + wave + "\n");
    return RunChildTest(test, "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + (folder / "alsoft.conf") + " " + environment,
                        folder);
}

// In the child: mounts the pack whose path the parent put in the variable in the kernel's file
// manager; false when the variable is unset or the pack does not load.
inline bool MountChildPack(const char* variable, const char* owner) {
    const char* path = std::getenv(variable);
    EngineCore::PakFile* pak = nullptr;
    if (!path || !EngineCore::Alloc(pak, true, owner, __LINE__, 0)) return false;
    if (!pak->LoadPakFile(EngineCore::String(path), false, nullptr, EngineCore::String(), 0, false)) {
        EngineCore::Free(pak);
        return false;
    }
    EngineCore::Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
    pak->SetUsePakSystem(true);
    return true;
}

// The child's frames for a while: about every 10 ms, the time step since the last one goes to
// frame, then the kernel's sound device hears from the origin, looking down -Z.
inline void RunRealTimeFrames(int milliseconds, const std::function<void(float)>& frame) {
    EngineCore::SNDDevice* device = EngineCore::Kernel::GetInstance()->GetSNDDevice();
    auto last = std::chrono::steady_clock::now();
    const auto end = last + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = std::chrono::steady_clock::now();
        frame(std::chrono::duration<float>(now - last).count());
        last = now;
        device->Update(EngineCore::Vector3(0, 0, 0), EngineCore::Vector3(0, 0, -1), EngineCore::Vector3(0, 1, 0));
    }
}

// Called by the child at the end of a test that passed.
inline void MarkChildDone(const std::string& report = "done") {
    if (const char* done = std::getenv(SoundChildDoneVariable())) std::ofstream(done) << report << "\n";
}

// One figure of `sox FILE -n EFFECTS stat`.
inline double SoxStat(const std::string& file, const std::string& effects, const std::string& name) {
    std::string text;
    EXPECT_TRUE(RunToolText("sox " + file + " -n " + effects + " stat 2>&1", text));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && line.compare(0, name.size(), name) == 0)
            return std::atof(line.c_str() + colon + 1);
    }
    ADD_FAILURE() << "no " << name << " in " << text;
    return -1.0;
}

// The RMS level of a band of the output's first channel in a cut timed from the first sound (the
// silence before it taken away): "0.35 0.4" and "400-480" for 0.4 s from 0.35 s, 400 to 480 Hz.
inline double SoxBandLevel(const std::string& wave, const std::string& cut, const std::string& band) {
    return SoxStat(wave, "remix 1 silence 1 0.01 1% trim " + cut + " sinc " + band, "RMS     amplitude");
}

}  // namespace Test
}  // namespace Velmora
