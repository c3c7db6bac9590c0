// Sound device: microphone capture, its rate, the activity level and the spectrum of each chunk.
#include "EngineCore/LowLevel/Core/Math/FFTransform.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDAudioBackend.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns the microphone blocks that the device's frame update hands over into an activity level, a
// set of spectrum levels and recorded data. Each chunk goes first to the running recording, if
// there is one, and is then measured; the spectrum part works only while the analyser's transform
// exists. The capture rate is merely stored here, and reaches the back end when capture is
// switched and the transform when the analyser is enabled.
const char kSNDDeviceCaptureSourcePath[] = "EngineCore/LowLevel/Sound/SNDDeviceCapture.cpp";
// The longest transform of a chunk, and the transform's room.
constexpr u32 kMaxSpectrumSamples = 1024;
constexpr s32 kSpectrumCapacity = 2048;
}  // namespace

bool SNDDevice::EnableAudioCapture(bool enable) {
    if (!bInitialized || bSuspended) return false;
    // Recording ends before the capture that feeds it is switched off.
    if (!enable && bRecording) StopRecording();
    return pBackend && pBackend->EnableAudioCapture(enable, iCaptureFrequency);
}

// 16000 becomes 11025, and anything below 8000 becomes 5000, even a smaller request. An analyser
// already enabled keeps the rate it was set up with.
void SNDDevice::SetAudioCaptureFrequency(u32 frequency) {
    if (!bInitialized || bSuspended) return;
    if (frequency >= 44100)
        iCaptureFrequency = 44100;
    else if (frequency >= 22050)
        iCaptureFrequency = 22050;
    else if (frequency >= 11025)
        iCaptureFrequency = 11025;
    else if (frequency >= 8000)
        iCaptureFrequency = 8000;
    else
        iCaptureFrequency = 5000;
}

// Switching off works in any device state, as Shutdown needs. Enabling twice keeps the existing
// transform.
bool SNDDevice::EnableAudioCaptureSpectrumAnalyzer(bool enable) {
    if (!enable) {
        if (pSpectrumTransform) Free(pSpectrumTransform);
        if (pSpectrumSampleIter) Free(pSpectrumSampleIter);
        return true;
    }
    if (!oCaps.bCaptureSupported) return false;
    if (pSpectrumTransform) return true;
    if (!Alloc(pSpectrumTransform, true, kSNDDeviceCaptureSourcePath, __LINE__, Memory::kCategorySounds)) return false;
    // Both objects must exist together: other code tests only the transform and then uses the
    // iterator, so the transform is given back when this fails.
    if (!Alloc(pSpectrumSampleIter, true, kSNDDeviceCaptureSourcePath, __LINE__, Memory::kCategorySounds)) {
        Free(pSpectrumTransform);
        return false;
    }
    *pSpectrumSampleIter = FFTSampleIter{0, nullptr, 0, 0, 0, 0};
    pSpectrumTransform->Init(static_cast<s32>(iCaptureFrequency), kSpectrumCapacity);
    return true;
}

void SNDDevice::SetAudioCaptureSpectrumLevelCount(u32 count) {
    iSpectrumLevelCount = count < kMaxSpectrumLevelCount ? count : kMaxSpectrumLevelCount;
}

// Entries between the level count and 255 read 0 after the next analysed chunk, which clears the
// whole table first.
float SNDDevice::GetAudioCaptureSpectrumLevelAt(u32 index) const {
    return index < kMaxSpectrumLevelCount ? aSpectrumLevels[index] : 0.0f;
}

// The activity level is the loudest sample of the chunk: a peak of 16384 gives 0.5. Working in 32
// bits lets -32768 become 32768, exactly 1.0. An odd last byte is ignored, and an empty chunk
// gives 0.
void SNDDevice::ComputeActivityAndSpectrumLevels(const char* data, u32 bytes) {
    const u8* samples = reinterpret_cast<const u8*>(data);
    const u32 count = bytes / 2;
    s32 peak = 0;
    for (u32 i = 0; i < count; ++i) {
        const s32 s = static_cast<s16>(static_cast<u16>(samples[2 * i] | (samples[2 * i + 1] << 8)));
        const s32 magnitude = s < 0 ? -s : s;
        if (magnitude > peak) peak = magnitude;
    }
    fCaptureActivityLevel = static_cast<float>(peak) * (1.0f / 32768.0f);

    // A chunk under 128 samples leaves the previous spectrum levels standing.
    if (!pSpectrumTransform || bytes < 256) return;
    // The largest power of two within the chunk, up to 1024: 700 samples give 512, and the rest
    // are not analysed.
    u32 length = 1;
    while (length * 2 <= count && length * 2 <= kMaxSpectrumSamples) length *= 2;
    *pSpectrumSampleIter = FFTSampleIter{0, samples, static_cast<s32>(2 * length), 2, 0, 0};
    if (!pSpectrumTransform->fftTransformMag(*pSpectrumSampleIter, true)) return;

    // Groups of b + 1 values; the first group (the lowest frequencies) is left out.
    const float* values = pSpectrumTransform->GetOutput();
    const u32 half = length / 2;
    const u32 levels = iSpectrumLevelCount;
    // For 1024 samples and 16 levels, half is 512 and a group 512 / 17 + 1 = 31 values. That makes
    // 16 whole groups: the first is dropped, 15 fill levels 0 to 14, and the 16 values left over
    // go to level 15. With 0 levels a group is longer than half, so nothing is written.
    const u32 group = half / (levels + 1) + 1;
    for (float& level : aSpectrumLevels) level = 0.0f;
    u32 index = 0;
    float maximum = 0.0f;
    u32 inGroup = 0;
    s32 groupNumber = 0;
    for (; index < half; ++index) {
        // The peak is cut to a whole number, so levels move in steps of 1/255: 51.9 counts as 51
        // and gives 0.2.
        if (values[index] > maximum) maximum = static_cast<float>(static_cast<s32>(values[index]));
        if (++inGroup < group) continue;
        if (groupNumber >= 1 && static_cast<u32>(groupNumber - 1) < levels)
            aSpectrumLevels[groupNumber - 1] = maximum / 255.0f;
        ++groupNumber;
        inGroup = 0;
        maximum = 0.0f;
    }
    // What is left after the last whole group goes to the next level.
    if (groupNumber >= 1 && static_cast<u32>(groupNumber - 1) < levels)
        aSpectrumLevels[groupNumber - 1] = maximum / 255.0f;
}

// Called with the stream lock held. The levels are refreshed whether or not a recording is
// running.
void SNDDevice::TakeCapturedChunk(const void* data, u32 size) {
    if (bRecording) {
        if (pRecordingStream) {
            // The stream's input holds only what the encoder has not read yet.
            pRecordingStream->LockInputAudioBuffer();
            pRecordingStream->ClearInputAudioBuffer();
            pRecordingStream->GetInputAudioBuffer()->AddData(size, data);
            pRecordingStream->UnlockInputAudioBuffer();
        } else {
            oRecordingBufferLock.Lock();
            oRecordingBuffer.AddData(size, data);
            oRecordingBufferLock.Unlock();
        }
    }
    ComputeActivityAndSpectrumLevels(static_cast<const char*>(data), size);
}

}  // namespace EngineCore
}  // namespace Velmora
