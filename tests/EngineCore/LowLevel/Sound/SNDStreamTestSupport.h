// Helpers of the audio stream tests: PCM and ADPCM bytes, and streams driven by hand (the clock
// advanced and the codec stepped as the converter thread would).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Sound/SNDStream.h"

namespace Velmora {
namespace Test {

using EngineCore::s16;
using EngineCore::SNDStream;
using EngineCore::u16;
using EngineCore::u32;
using EngineCore::u8;

inline std::string PCMBytes(const std::vector<s16>& samples) {
    std::string bytes;
    for (s16 s : samples) {
        bytes += static_cast<char>(s & 0xFF);
        bytes += static_cast<char>((s >> 8) & 0xFF);
    }
    return bytes;
}

inline std::vector<s16> PCMSamples(const u8* bytes, u32 size) {
    std::vector<s16> samples(size / 2);
    for (u32 i = 0; i < size / 2; ++i) samples[i] = static_cast<s16>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

// A block header: the tag, the step index and the predictor.
inline std::string ADPCMHeader(u8 stepIndex, s16 predictor) {
    return std::string{static_cast<char>(SNDStream::kADPCMHeaderTag), static_cast<char>(stepIndex),
                       static_cast<char>(predictor & 0xFF), static_cast<char>((predictor >> 8) & 0xFF)};
}

// A voice that holds one value: codes 0 keep the predictor at step index 0.
inline std::string ConstantADPCM(s16 value, u32 dataBytes) { return ADPCMHeader(0, value) + std::string(dataBytes, '\0'); }

inline std::vector<s16> Tone(double frequency, double rate, double amplitude, u32 count) {
    std::vector<s16> samples(count);
    for (u32 i = 0; i < count; ++i)
        samples[i] = static_cast<s16>(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * i / rate)));
    return samples;
}

inline void AppendInput(SNDStream& stream, const std::string& bytes) {
    stream.LockInputAudioBuffer();
    stream.GetInputAudioBuffer()->AddData(static_cast<u32>(bytes.size()), bytes.data());
    stream.UnlockInputAudioBuffer();
}

// The whole output as samples, emptied as a consumer would.
inline std::vector<s16> TakeOutputSamples(SNDStream& stream) {
    stream.LockOutputAudioBuffer();
    auto* output = stream.GetOutputAudioBuffer();
    std::vector<s16> samples = PCMSamples(output->oData.GetData(), output->oData.GetSize());
    stream.ClearOutputAudioBuffer(output->oData.GetSize());
    stream.UnlockOutputAudioBuffer();
    return samples;
}

inline std::string TakeOutputBytes(SNDStream& stream) {
    stream.LockOutputAudioBuffer();
    auto* output = stream.GetOutputAudioBuffer();
    std::string bytes(reinterpret_cast<const char*>(output->oData.GetData()), output->oData.GetSize());
    stream.ClearOutputAudioBuffer(output->oData.GetSize());
    stream.UnlockOutputAudioBuffer();
    return bytes;
}

// A mono stream set up as the network or the microphone would, and opened.
inline bool OpenStream(SNDStream& stream, u32 mode, u16 frequency, float quality = 0.1f) {
    stream.SetMode(mode);
    stream.SetAudioChannelCount(1);
    stream.SetAudioFrequency(frequency);
    stream.SetAudioEncodeQuality(quality);
    return (mode & SNDStream::kModeDecode) ? stream.OpenStreamForDecode(nullptr, true)
                                           : stream.OpenStreamForEncode(nullptr, true);
}

// A decoding step after seconds of clock.
inline void DecodeAfter(SNDStream& stream, float seconds) {
    stream.AdvanceClock(seconds);
    stream.BufferAndDecodeAudio();
}

}  // namespace Test
}  // namespace Velmora
