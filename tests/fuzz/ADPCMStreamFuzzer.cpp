// Fuzz target of the live audio streams' ADPCM decoder, over bytes as they arrive from other users.
// Input: the rate (u16), the number of decoding steps (u8) and one byte per step (milliseconds of
// clock before it), then the stream bytes, half of them before the first step and half after the
// steps' first half. The decoder must keep within its input and give whole 16-bit samples.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "EngineCore/LowLevel/Sound/SNDStream.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor input(data, size);
    const u32 rate = 1000 + input.TakeU16() % 47000;
    const u32 steps = input.TakeU8();
    std::vector<u8> delays(steps);
    for (u8& delay : delays) delay = input.TakeU8();
    // The bytes in a block of their own, so that reads past them are caught.
    const std::vector<uint8_t> bytes(input.GetRest(), input.GetRest() + input.GetRestSize());
    const u32 half = static_cast<u32>(bytes.size() / 2);

    SNDStream stream;
    stream.SetMode(SNDStream::kModeDecode);
    stream.SetAudioChannelCount(1);
    stream.SetAudioFrequency(static_cast<s32>(rate));
    if (!stream.OpenStreamForDecode(nullptr, true)) std::abort();
    Buffer* in = stream.GetInputAudioBuffer();
    in->AddData(half, bytes.data());
    for (u32 i = 0; i < steps; ++i) {
        if (i == steps / 2) in->AddData(static_cast<u32>(bytes.size()) - half, bytes.data() + half);
        stream.AdvanceClock(delays[i] / 1000.0f);
        stream.BufferAndDecodeAudio();
        if (stream.GetReadPosition() > in->GetSize()) std::abort();
        if (stream.GetOutputAudioBuffer()->oData.GetSize() % 2 != 0) std::abort();
        if (stream.GetPlaybackProgress() > 0.99f) std::abort();
        // The consumer takes part of what was produced now and then.
        if (delays[i] & 1) stream.ClearOutputAudioBuffer(delays[i] * 2u);
        if (delays[i] & 2) stream.ClearInputAudioBuffer();
    }
    return 0;
}
