// Users' environment files of 10,000 variables: the content built and compressed at level 9 (a
// save without the disk) and the file inflated and read back into the table (a load), against
// python3's zlib.compress(level 9) and zlib.decompress of the same content bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ClientCore/Engine/PlayerEnvironmentFile.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::PlayerEnvironmentFile;

namespace {
constexpr u32 kVariableCount = 10000;

// Numbers, strings and booleans in turn, as a game's save holds them.
const PlayerEnvironmentFile::VariableTable& Variables() {
    static PlayerEnvironmentFile::VariableTable variables;
    if (variables.GetCount() == 0) {
        for (u32 i = 0; i < kVariableCount; ++i) {
            AIVariable value;
            if (i % 3 == 0) value.SetNumberValue(static_cast<float>(i) * 1.25f);
            if (i % 3 == 1) value.SetStringValue(String(("item " + std::to_string(i * 7919 % 1000)).c_str()));
            if (i % 3 == 2) value.SetBooleanValue(i % 2 == 0);
            variables.Add(String(("variable_" + std::to_string(i)).c_str()), value);
        }
    }
    return variables;
}

const Buffer& Content() {
    static Buffer content;
    if (content.GetSize() == 0) PlayerEnvironmentFile::BuildContent(Variables(), content);
    return content;
}

// The content in a file for python, made once and removed at exit.
struct ContentFile {
    ContentFile() : sPath("/tmp/velmora-bench-environment-" + std::to_string(getpid())) {
        Content().DumpToFile(sPath.c_str());
    }
    ~ContentFile() { std::remove(sPath.c_str()); }
    std::string sPath;
};

const std::string& ContentPath() {
    static ContentFile file;
    return file.sPath;
}

// python3 timing 20 rounds of one zlib call over the content: processor seconds per round (as the
// CPU column of the engine's cases), start-up excluded.
double PythonSeconds(const char* call) {
    const std::string command = std::string(
                                    "python3 -c \"import sys,time,zlib\n"
                                    "d=open(sys.argv[1],'rb').read(); c=zlib.compress(d,9)\n"
                                    "t=time.process_time()\n"
                                    "for _ in range(20): ") +
                                call + "\nprint((time.process_time()-t)/20)\" " + ContentPath();
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pipe) pclose(pipe);
    return seconds;
}
}  // namespace

static void BM_EnvironmentSave10000Variables(benchmark::State& state) {
    Variables();
    for (auto _ : state) {
        Buffer content, file;
        PlayerEnvironmentFile::BuildContent(Variables(), content);
        if (!PlayerEnvironmentFile::Pack(content, file)) state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(file.GetData());
    }
    state.counters["content_bytes"] = Content().GetSize();
}
BENCHMARK(BM_EnvironmentSave10000Variables)->Unit(benchmark::kMillisecond);

static void BM_EnvironmentLoad10000Variables(benchmark::State& state) {
    Buffer file;
    PlayerEnvironmentFile::Pack(Content(), file);
    for (auto _ : state) {
        PlayerEnvironmentFile::VariableTable variables;
        if (!PlayerEnvironmentFile::Read(file.GetData(), file.GetSize(), variables)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(variables.GetCount());
    }
    state.counters["file_bytes"] = file.GetSize();
    state.counters["ratio"] = static_cast<double>(Content().GetSize()) / file.GetSize();
}
BENCHMARK(BM_EnvironmentLoad10000Variables)->Unit(benchmark::kMillisecond);

static void BM_EnvironmentPythonZlibCompressSameContent(benchmark::State& state) {
    for (auto _ : state) {
        const double seconds = PythonSeconds("zlib.compress(d,9)");
        if (seconds < 0) state.SkipWithError("python3 failed");
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_EnvironmentPythonZlibCompressSameContent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

static void BM_EnvironmentPythonZlibDecompressSameContent(benchmark::State& state) {
    for (auto _ : state) {
        const double seconds = PythonSeconds("zlib.decompress(c)");
        if (seconds < 0) state.SkipWithError("python3 failed");
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_EnvironmentPythonZlibDecompressSameContent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
