// The player's start-up: KVEEngine executed headless on the demo game's pack until its first frame
// is drawn and it has shut down again (--frames 1), against a bare program that makes an EGL
// context on Mesa and swaps once: the difference is what the engine's start and stop cost.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "tools/ypktool/PackWriter.h"

extern char** environ;

namespace {

// The demo game's pack in a folder of its own, made once; "" when it cannot be written.
const std::string& DemoPackFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/velmora-player-start-XXXXXX";
        if (!mkdtemp(name)) return std::string();
        const std::string made = name;
        Velmora::Tools::PackWriter writer{Velmora::Tools::PackWriter::Options()};
        if (!writer.AddFolder(Velmora::EngineCore::String(VELMORA_BENCH_DEMO_GAME_DIR)) ||
            !writer.WriteToFile(Velmora::EngineCore::String((made + "/Demo.ypk").c_str())))
            return std::string();
        setenv("XDG_DATA_HOME", made.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        return made;
    }();
    return folder;
}

// Runs a program to its end; false unless it exits with status 0.
bool RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunTimed(benchmark::State& state, const std::vector<std::string>& arguments) {
    for (auto _ : state) {
        if (!RunProgram(arguments)) {
            state.SkipWithError(("the program failed: " + arguments[0]).c_str());
            return;
        }
    }
}

void BM_PlayerExecToFirstFrame(benchmark::State& state) {
    const std::string& folder = DemoPackFolder();
    if (folder.empty()) {
        state.SkipWithError("the demo pack cannot be written");
        return;
    }
    RunTimed(state, {VELMORA_BENCH_PLAYER, "--headless", "1", "-wd", folder + "/", "--frames", "1",
                     folder + "/Demo.ypk"});
}
BENCHMARK(BM_PlayerExecToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_BareEGLContextAndSwap(benchmark::State& state) { RunTimed(state, {VELMORA_BENCH_BARE_EGL}); }
BENCHMARK(BM_BareEGLContextAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
