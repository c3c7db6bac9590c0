// Text encodings over 10 MB, and digests over a short text and over 100 MB, next to the openssl
// tool hashing the same 100 MB from a file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Digests/Md5.h"
#include "EngineCore/LowLevel/Core/Digests/Sha1.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

using Velmora::EngineCore::Md5;
using Velmora::EngineCore::Sha1;
using Velmora::EngineCore::String;

namespace {

// 10 x 1,048,576 = 10,485,760 bytes.
constexpr size_t kTextSize = 10u << 20;
// 104,857,600 bytes, which fits the unsigned int that BM_Sha1 narrows its argument to.
constexpr size_t kDigestSize = 100u << 20;

// Mostly words and blanks with some punctuation and accented UTF-8, as chat and web text is.
const std::string& SampleText() {
    // Built on the first call and then shared. The benchmarks fetch it before their timed loops,
    // so building it is not measured.
    static const std::string text = [] {
        static const char* const kPieces[] = {"hello", " ",     "world", "  ", "<b>",    "&",        "caf\xC3\xA9",
                                              "100%",  "a+b=c", "\n",    "x",  "engine", "/path/to", "?q=1"};
        // The fixed seed gives the same text on every run, which keeps results comparable.
        std::mt19937 random(10);
        std::string t;
        while (t.size() < kTextSize) t += kPieces[random() % (sizeof(kPieces) / sizeof(kPieces[0]))];
        // The last piece can overshoot the size by up to seven bytes, so the text is cut to the
        // exact length. The cut may fall inside a two-byte UTF-8 character.
        t.resize(kTextSize);
        return t;
    }();
    return text;
}

const std::vector<unsigned char>& SampleBytes() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kDigestSize);
        std::mt19937 random(100);
        // Keeps the low eight bits of each 32-bit draw, so zero bytes occur too; BM_Md5 has to
        // replace them.
        for (unsigned char& c : b) c = static_cast<unsigned char>(random());
        return b;
    }();
    return bytes;
}

// Times one in-place String rewrite, chosen at compile time through the member pointer, so one
// body serves all four encoders and decoders.
template <String& (String::*Rewrite)()>
void BM_Rewrite(benchmark::State& state, const String& input) {
    for (auto _ : state) {
        // The rewrite changes its text, so each iteration needs a new copy; otherwise the second
        // pass would encode text already encoded. The copy is made with the clock stopped, but the
        // destruction at the end of the body is timed.
        state.PauseTiming();
        String text(input);
        state.ResumeTiming();
        (text.*Rewrite)();
        benchmark::DoNotOptimize(text.GetBuffer());
    }
    // The rate counts the input's length, so the decoders are rated on the encoded text, not on
    // what they produce.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.GetCharCount()));
}

void BM_URLEncode(benchmark::State& state) { BM_Rewrite<&String::URLEncode>(state, String(SampleText().c_str())); }
BENCHMARK(BM_URLEncode)->Unit(benchmark::kMillisecond);

void BM_URLDecode(benchmark::State& state) {
    String encoded(SampleText().c_str());
    // The encoding happens once, while the argument is evaluated, before the timed loop starts.
    BM_Rewrite<&String::URLDecode>(state, encoded.URLEncode());
}
BENCHMARK(BM_URLDecode)->Unit(benchmark::kMillisecond);

void BM_HTMLEncode(benchmark::State& state) { BM_Rewrite<&String::HTMLEncode>(state, String(SampleText().c_str())); }
BENCHMARK(BM_HTMLEncode)->Unit(benchmark::kMillisecond);

void BM_HTMLDecode(benchmark::State& state) {
    String encoded(SampleText().c_str());
    BM_Rewrite<&String::HTMLDecode>(state, encoded.HTMLEncode());
}
BENCHMARK(BM_HTMLDecode)->Unit(benchmark::kMillisecond);

// Arg: the bytes hashed, the start of the sample; a short text shows the cost of one call.
void BM_Sha1(benchmark::State& state) {
    // The first benchmark to ask for the sample fills all 100 MB here, outside its loop.
    const std::vector<unsigned char>& bytes = SampleBytes();
    const unsigned int size = static_cast<unsigned int>(state.range(0));
    for (auto _ : state) {
        const String digest = Sha1::Compute(size, bytes.data());
        benchmark::DoNotOptimize(digest.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Sha1)->Arg(32)->Arg(kDigestSize)->Unit(benchmark::kMicrosecond);

void BM_HmacSha1(benchmark::State& state) {
    // At 25 characters the key is shorter than SHA-1's 64-byte block, so HMAC pads it and needs no
    // extra hash to shorten it.
    const String key("a key of the usual length");
    const String message("a short message that a game signs");
    for (auto _ : state) {
        const String digest = Sha1::Compute(message, key);
        benchmark::DoNotOptimize(digest.GetBuffer());
    }
}
BENCHMARK(BM_HmacSha1)->Unit(benchmark::kMicrosecond);

void BM_Md5(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = SampleBytes();
    // The same bytes as a text: zero bytes would end it, so they become 1.
    std::string all(bytes.begin(), bytes.begin() + state.range(0));
    for (char& c : all) c = c ? c : 1;
    // With no zero byte left, the whole range survives the conversion from a C string, so
    // GetCharCount below matches the requested size.
    const String whole(all.c_str());
    for (auto _ : state) {
        const String digest = Md5::Compute(whole);
        benchmark::DoNotOptimize(digest.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(whole.GetCharCount()));
}
BENCHMARK(BM_Md5)->Arg(32)->Arg(kDigestSize)->Unit(benchmark::kMicrosecond);

// The openssl tool over the same 100 MB in a file (its start-up, a few ms, is included).
void BM_OpensslDigest(benchmark::State& state, const char* algorithm) {
    const std::vector<unsigned char>& bytes = SampleBytes();
    const std::string path = "/tmp/velmora-encoding-bench.bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        if (file) std::fclose(file);
        state.SkipWithError("cannot write the sample file");
        return;
    }
    // Closing flushes the buffered tail to the file before the tool reads it.
    std::fclose(file);
    // For "sha1" this gives "openssl dgst -sha1", the path, and the digest sent to /dev/null.
    const std::string command = std::string("openssl dgst -") + algorithm + " " + path + " > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // system waits for the command to end, so the clock covers the tool's whole run. The break
        // is needed because SkipWithError does not leave the loop by itself.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("openssl failed");
            break;
        }
        // The hashing runs in a child process, which this process's CPU time would miss, so wall
        // time is reported by hand. UseManualTime on the registrations makes the library use it.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_OpensslDigest, sha1, "sha1")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpensslDigest, md5, "md5")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
