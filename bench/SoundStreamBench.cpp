// Live audio streams: the ADPCM encoder and decoder in MB of PCM per second, and the converter's
// mix of 1, 4 and 16 decoded voices per second of audio against a plain saturating add of the same
// samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u16 kRate = 44100;
// A voice rate with a whole, even number of samples per second, so that each second decoded is
// mixed in one pass.
constexpr u16 kVoiceRate = 16000;

std::vector<u8> TonePCM(u32 rate, u32 count) {
    std::vector<u8> bytes(2 * count);
    for (u32 i = 0; i < count; ++i) {
        const s32 s = static_cast<s32>(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate)));
        bytes[2 * i] = static_cast<u8>(s & 0xFF);
        bytes[2 * i + 1] = static_cast<u8>((s >> 8) & 0xFF);
    }
    return bytes;
}

void Open(SNDStream& stream, u32 mode, u16 rate) {
    stream.SetMode(mode);
    stream.SetAudioChannelCount(1);
    stream.SetAudioFrequency(rate);
    stream.SetAudioEncodeQuality(0.1f);
    if (mode & SNDStream::kModeDecode)
        stream.OpenStreamForDecode(nullptr, true);
    else
        stream.OpenStreamForEncode(nullptr, true);
}

void Append(SNDStream& stream, const std::vector<u8>& bytes) {
    stream.LockInputAudioBuffer();
    stream.ClearInputAudioBuffer();
    stream.GetInputAudioBuffer()->AddData(static_cast<u32>(bytes.size()), bytes.data());
    stream.UnlockInputAudioBuffer();
}

void TakeOutput(SNDStream& stream, std::vector<u8>* into) {
    stream.LockOutputAudioBuffer();
    Buffer& output = stream.GetOutputAudioBuffer()->oData;
    if (into) into->insert(into->end(), output.GetData(), output.GetData() + output.GetSize());
    stream.ClearOutputAudioBuffer(output.GetSize());
    stream.UnlockOutputAudioBuffer();
}

// The encoder's bytes for the PCM, block after block.
std::vector<u8> Encode(const std::vector<u8>& pcm, u16 rate) {
    SNDStream encoder;
    Open(encoder, SNDStream::kModeEncode, rate);
    Append(encoder, pcm);
    std::vector<u8> encoded;
    for (size_t before = ~size_t(0); before != encoded.size();) {
        before = encoded.size();
        encoder.BufferAndEncodeAudio();
        TakeOutput(encoder, &encoded);
    }
    return encoded;
}

// Blocks of 32768 bytes (16384 samples, a transform of 16384 points each).
void BM_ADPCMEncode(benchmark::State& state) {
    const std::vector<u8> block = TonePCM(kRate, 16384);
    SNDStream encoder;
    Open(encoder, SNDStream::kModeEncode, kRate);
    Append(encoder, std::vector<u8>(2, 0));
    for (auto _ : state) {
        state.PauseTiming();
        Append(encoder, block);
        TakeOutput(encoder, nullptr);
        state.ResumeTiming();
        encoder.BufferAndEncodeAudio();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 32768);
}
BENCHMARK(BM_ADPCMEncode);

// One second of 44100 Hz audio per step.
void BM_ADPCMDecode(benchmark::State& state) {
    const std::vector<u8> encoded = Encode(TonePCM(kRate, 2 * kRate), kRate);
    u64 produced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SNDStream decoder;
        Open(decoder, SNDStream::kModeDecode, kRate);
        Append(decoder, encoded);
        decoder.BufferAndDecodeAudio();
        decoder.AdvanceClock(1.0f);
        state.ResumeTiming();
        decoder.BufferAndDecodeAudio();
        state.PauseTiming();
        produced += decoder.GetOutputAudioBuffer()->oData.GetSize();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(produced));
}
BENCHMARK(BM_ADPCMDecode)->Unit(benchmark::kMillisecond);

// The converter's mix of one second of N voices; the voices are decoded outside the timing.
void BM_MixPCMStreams(benchmark::State& state) {
    const u32 voices = static_cast<u32>(state.range(0));
    const std::vector<u8> encoded = Encode(TonePCM(kVoiceRate, 2 * kVoiceRate), kVoiceRate);
    SNDConverterThread converter(nullptr);
    std::vector<std::unique_ptr<SNDStream>> streams;
    for (u32 i = 0; i < voices; ++i) {
        streams.emplace_back(new SNDStream);
        streams.back()->SetMode(SNDStream::kModeDecode | SNDStream::kModeMix);
        streams.back()->SetAudioChannelCount(1);
        streams.back()->SetAudioFrequency(kVoiceRate);
        converter.RegisterStream(streams.back().get());
    }
    // The thread is held: the benchmark runs the decoding and the mix itself.
    converter.SetWantPause();
    while (!converter.IsPaused()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto prepare = [&] {
        for (auto& stream : streams) {
            // Topped up with two seconds whenever less is left.
            stream->LockInputAudioBuffer();
            stream->ClearInputAudioBuffer();
            Buffer* input = stream->GetInputAudioBuffer();
            if (input->GetSize() < encoded.size()) input->AddData(static_cast<u32>(encoded.size()), encoded.data());
            stream->UnlockInputAudioBuffer();
            stream->BufferAndDecodeAudio();
            stream->AdvanceClock(1.0f);
            stream->BufferAndDecodeAudio();
        }
        converter.GetMixOutput()->oData.SetDataSize(0);
        converter.AdvanceMixClock(1.0f);
    };
    // The first mix only catches up with the clock; its second of audio is dropped, so that each
    // mix below takes exactly the second decoded before it.
    prepare();
    converter.MixPCMStreams();
    for (auto& stream : streams) TakeOutput(*stream, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        converter.MixPCMStreams();
    }
    state.counters["frames"] = static_cast<double>(converter.GetMixOutput()->oData.GetSize() / 4);
    for (auto& stream : streams) converter.UnregisterStream(stream.get());
}
BENCHMARK(BM_MixPCMStreams)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

// The same samples summed into stereo with a saturating add, and nothing else.
void BM_SaturatingAddReference(benchmark::State& state) {
    const u32 voices = static_cast<u32>(state.range(0));
    std::vector<std::vector<s16>> inputs(voices, std::vector<s16>(kVoiceRate));
    for (u32 v = 0; v < voices; ++v)
        for (u32 i = 0; i < kVoiceRate; ++i)
            inputs[v][i] = static_cast<s16>(8000.0 * std::sin(2.0 * M_PI * (440.0 + v) * i / kVoiceRate));
    std::vector<s16> mix(2 * kVoiceRate);
    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 0);
        for (u32 v = 0; v < voices; ++v) {
            const s16* in = inputs[v].data();
            for (u32 i = 0; i < kVoiceRate; ++i) {
                for (u32 side = 0; side < 2; ++side) {
                    const s32 sum = mix[2 * i + side] + in[i];
                    mix[2 * i + side] = static_cast<s16>(sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum));
                }
            }
        }
        benchmark::DoNotOptimize(mix.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SaturatingAddReference)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
