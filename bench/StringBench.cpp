// String against std::string: appending piece by piece and the churn of short-lived small strings.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Strings/String.h"

using Velmora::EngineCore::String;

namespace {

// Ten characters, so 10 pieces build a string of 100 characters and 100 pieces one of 1,000.
const char* const kPiece = "0123456789";

void BM_StringAppend(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Starts empty in every iteration with no capacity reserved, so the growth on the way and
        // the final destruction are part of the measured time.
        String s;
        for (int i = 0; i < pieces; ++i) s += kPiece;
        benchmark::DoNotOptimize(s.GetBuffer());
    }
    // Counts appended pieces, not strings, which makes the rates for 10 and 100 pieces comparable
    // per append.
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_StringAppend)->Arg(10)->Arg(100);

void BM_StdStringAppend(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < pieces; ++i) s += kPiece;
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_StdStringAppend)->Arg(10)->Arg(100);

// Gives 256 distinct names by padding the numbers 0 to 255 with leading zeros: a length of 8
// yields 00000000 up to 00000255.
std::vector<std::string> Names(size_t length) {
    std::vector<std::string> names;
    for (int i = 0; i < 256; ++i) {
        char text[64];
        std::snprintf(text, sizeof(text), "%0*d", static_cast<int>(length), i);
        names.emplace_back(text);
    }
    return names;
}

// Build, copy, extend and drop names of a given length (std::string keeps up to 15 characters inline).
void BM_StringSmallChurn(benchmark::State& state) {
    // Prepared before the timed loop, so formatting the names costs the measurement nothing.
    const std::vector<std::string> names = Names(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (const std::string& name : names) {
            String s(name.c_str());
            String copy(s);
            copy += ".ext";
            benchmark::DoNotOptimize(copy.GetBuffer());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_StringSmallChurn)->Arg(8)->Arg(24)->Arg(100);

void BM_StdStringSmallChurn(benchmark::State& state) {
    const std::vector<std::string> names = Names(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (const std::string& name : names) {
            // Built from the character pointer, as in the String version, so that both classes
            // start from the same input.
            std::string s(name.c_str());
            std::string copy(s);
            // At length 8 the copy grows to 12 characters and stays inline; at 24 it reaches 28
            // and needs the heap.
            copy += ".ext";
            benchmark::DoNotOptimize(copy.data());
        }
    }
    // One item is a whole name: construction, copy, extension and both destructions.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_StdStringSmallChurn)->Arg(8)->Arg(24)->Arg(100);

}  // namespace
