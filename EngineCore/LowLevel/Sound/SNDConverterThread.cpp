// The stream converter thread: the registry, the pass over the streams and the voice mixer.
#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

void SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

inline s32 ReadSample(const u8* at) { return static_cast<s16>(static_cast<u16>(at[0] | (at[1] << 8))); }

inline void WriteSample(u8* at, s32 value) {
    // Two loud voices of the same sign can leave the 16-bit range: they saturate.
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    at[0] = static_cast<u8>(value & 0xFF);
    at[1] = static_cast<u8>((value >> 8) & 0xFF);
}

inline s32 ApplyGain(s32 sample, s32 gain) {
    return gain < SNDStream::kUnityGain ? static_cast<s32>((static_cast<s64>(sample) * gain) >> 16) : sample;
}

inline s32 Combine(s32 mixed, s32 voice) {
    return mixed + voice - static_cast<s32>((static_cast<s64>(voice) * mixed) >> 16);
}

}  // namespace

SNDConverterThread::SNDConverterThread(SNDDevice* device)
    : pDevice(device),
      iMixedCount(0),
      bStopping(false),
      bMixTaken(false),
      fMixClock(0.0f),
      fLastMixTime(0.0f),
      fLastMixInterval(0.0f),
      fMixCarry(0.0f) {
    SetName("SNDConverterThread");
    oMixOutput.iFrequency = 22050;
    oMixOutput.iChannelCount = 2;
}

SNDConverterThread::~SNDConverterThread() {
    SetWantStop();
    while (IsRunning()) SleepOneMillisecond();
    // Streams still registered outlive the device: they must not call back into it.
    for (SNDStream* stream : aRegistry) stream->pDevice = nullptr;
    aRegistry.RemoveAll(true);
}

void SNDConverterThread::RegisterStream(SNDStream* stream) {
    // A stream the thread serves already is not opened again under it.
    if (!stream || IsStreamRegistered(stream)) return;
    const u32 mode = stream->GetMode();
    bool opened = false;
    if (mode & SNDStream::kModeDecode)
        opened = stream->OpenStreamForDecode(nullptr, true);
    else if (mode & SNDStream::kModeEncode)
        opened = stream->OpenStreamForEncode(nullptr, true);
    if (!opened) return;
    stream->pDevice = pDevice;

    oRegistryLock.Lock();
    if (aRegistry.Find(stream) == kInvalidIndex) {
        if (stream->GetMode() & SNDStream::kModeMix) {
            oMixOutput.oMutex.Lock();
            const u32 mixed = iMixedCount.load();
            const bool joins =
                stream->GetAudioChannelCount() == 1 && (mixed == 0 || stream->GetAudioFrequency() == oMixOutput.iFrequency);
            if (joins) {
                oMixOutput.iFrequency = stream->GetAudioFrequency();
                if (mixed == 0) {
                    oMixOutput.oData.Reserve(oMixOutput.iFrequency * 2u);
                    oMixOutput.oData.SetDataSize(0);
                }
                iMixedCount.store(mixed + 1);
            }
            oMixOutput.oMutex.Unlock();
            if (!joins) {
                // Not mono, or not at the mix's rate: played on its own.
                stream->bOutputTaken = pDevice && pDevice->RegisterPCMStream(stream->GetOutputAudioBuffer());
                stream->bPlayedAlone = true;
                stream->iMode.fetch_and(~static_cast<u32>(SNDStream::kModeMix));
            }
        }
        aRegistry.Add(stream);
    }
    // A thread that found the registry empty is ending: wait for it and start a new one.
    if (bStopping.load()) {
        while (IsRunning()) SleepOneMillisecond();
        bStopping.store(false);
    }
    if (!IsRunning() && !Start()) Log::Warning(Log::kCategorySound, "SNDConverterThread could not start");
    oRegistryLock.Unlock();
}

void SNDConverterThread::UnregisterStream(SNDStream* stream) {
    oRegistryLock.Lock();
    const u32 index = aRegistry.Find(stream);
    if (index != kInvalidIndex) aRegistry.RemoveAt(index);
    oRegistryLock.Unlock();
    if (index == kInvalidIndex) return;
    stream->ReallyStop();
    if (stream->GetMode() & SNDStream::kModeMix) iMixedCount.fetch_sub(1);
    // Out of the registry, the stream has nothing more to tell the device.
    stream->pDevice = nullptr;
}

bool SNDConverterThread::IsStreamRegistered(SNDStream* stream) {
    Thread::ScopedLock lock(oRegistryLock);
    return aRegistry.Find(stream) != kInvalidIndex;
}

int SNDConverterThread::Run() {
    if (GetWantStop()) return 0;
    Timer timer;
    timer.Reset();
    bMixTaken = pDevice && pDevice->RegisterPCMStream(&oMixOutput);
    while (!GetWantStop()) {
        timer.Update();
        const float elapsed = timer.GetElapsed();
        timer.Reset();
        RunPass(elapsed);
        SleepOneMillisecond();
        CheckWantPause();
    }
    if (pDevice && bMixTaken) pDevice->UnregisterPCMStream(&oMixOutput);
    bMixTaken = false;
    return 0;
}

bool SNDConverterThread::DevicePlays(SNDAudioBuffer* buffer, bool& taken) {
    if (!pDevice) return false;
    // A device shut down has let go of every stream; a suspended one keeps them for its return.
    if (!pDevice->IsInitialized()) taken = false;
    if (!taken) taken = pDevice->RegisterPCMStream(buffer);
    return taken && !pDevice->IsSuspended();
}

// Holds the registry lock.
void SNDConverterThread::DropUnplayedOutput(SNDStream& stream) {
    if (!stream.bPlayedAlone || DevicePlays(stream.GetOutputAudioBuffer(), stream.bOutputTaken)) return;
    stream.LockOutputAudioBuffer();
    const u32 size = stream.oOutput.oData.GetSize();
    if (size > 0) stream.ClearOutputAudioBuffer(stream.iOutputSkip + size);
    stream.UnlockOutputAudioBuffer();
}

void SNDConverterThread::RunPass(float elapsed) {
    Thread::ScopedLock lock(oRegistryLock);
    // The decision to stop is taken under the lock, so that a registration sees it.
    if (aRegistry.IsEmpty()) {
        bStopping.store(true);
        SetWantStop();
    }
    for (SNDStream* stream : aRegistry) {
        stream->AdvanceClock(elapsed);
        const u32 mode = stream->GetMode();
        if (mode & SNDStream::kModeDecode) {
            stream->BufferAndDecodeAudio();
            DropUnplayedOutput(*stream);
        } else if (mode & SNDStream::kModeEncode) {
            stream->BufferAndEncodeAudio();
        }
    }
    if (iMixedCount.load() != 0) {
        AdvanceMixClock(elapsed);
        MixPCMStreams();
    }
}

// Holds the registry lock and the mix output's lock; frames has room for samples stereo frames.
void SNDConverterThread::MixInto(u8* frames, u32 samples) {
    bool first = true;
    for (SNDStream* stream : aRegistry) {
        if (!(stream->GetMode() & SNDStream::kModeMix) || !stream->bMixNow) continue;
        const u8* voice = stream->oOutput.oData.GetData() + (stream->iOutputSkip & ~1u);
        const s32 left = stream->GetLeftGain();
        const s32 right = stream->GetRightGain();
        for (u32 i = 0; i < samples; ++i) {
            const s32 s = ReadSample(voice + 2 * i);
            u8* frame = frames + 4 * i;
            if (first) {
                WriteSample(frame, ApplyGain(s, left));
                WriteSample(frame + 2, ApplyGain(s, right));
            } else if (s != 0) {
                WriteSample(frame, Combine(ReadSample(frame), ApplyGain(s, left)));
                WriteSample(frame + 2, Combine(ReadSample(frame + 2), ApplyGain(s, right)));
            }
        }
        first = false;
    }
    // No voice loud enough: the mixed time is silence.
    if (first) std::memset(frames, 0, 4u * samples);
}

void SNDConverterThread::MixPCMStreams() {
    const float frequency = static_cast<float>(oMixOutput.iFrequency);
    const s32 wanted = static_cast<s32>(frequency * ((fMixClock - fLastMixTime) + fMixCarry)) * 2;
    if (wanted < 0) return;

    // The bytes every audible voice holds: the least of them is mixed.
    s32 common = 0;
    bool any = false;
    for (SNDStream* stream : aRegistry) {
        if (!(stream->GetMode() & SNDStream::kModeMix)) continue;
        stream->bMixNow = false;
        const u32 size = stream->oOutput.oData.GetSize();
        if (size == 0 || (stream->GetLeftGain() <= 0 && stream->GetRightGain() <= 0)) continue;
        const s32 available = static_cast<s32>(size) - static_cast<s32>(stream->iOutputSkip);
        if (available <= 0) continue;
        common = any ? (available < common ? available : common) : available;
        any = true;
        stream->bMixNow = stream->iPeak > 256;
    }

    if (common > 0) {
        if (common < wanted) {
            fMixCarry = 0.0f;
            fLastMixTime = fMixClock;
            return;
        }
        // Where the device does not play the mix, the voices are consumed all the same and the mix
        // gets nothing: no one would ever take it.
        const bool played = DevicePlays(&oMixOutput, bMixTaken);
        Thread::ScopedLock lock(oMixOutput.oMutex);
        Buffer& mix = oMixOutput.oData;
        const u32 start = mix.GetSize();
        if (played && !mix.Reserve(start + 2u * static_cast<u32>(common))) return;
        const float interval = fMixClock - fLastMixTime;
        if (fLastMixInterval > 0.0f && interval + fMixCarry > 2.0f * fLastMixInterval)
            fMixCarry += interval - fLastMixInterval;
        fLastMixInterval = interval;
        fLastMixTime = fMixClock + static_cast<float>(common) / (frequency * 2.0f);
        if (played) MixInto(mix.GetData() + (start & ~1u), static_cast<u32>(common) / 2);
        for (SNDStream* stream : aRegistry) {
            if (stream->GetMode() & SNDStream::kModeMix)
                stream->ClearOutputAudioBuffer(stream->iOutputSkip + static_cast<u32>(common));
        }
        if (played) mix.SetDataSize(start + 2u * static_cast<u32>(common));
        return;
    }

    // Nothing arrived for a while: the voices that played before skip the time gone by.
    if ((fMixClock - fLastMixTime) + fMixCarry > 0.2f) {
        for (SNDStream* stream : aRegistry) {
            if ((stream->GetMode() & SNDStream::kModeMix) && stream->bOutputProduced)
                stream->ClearOutputAudioBuffer(stream->iOutputSkip + static_cast<u32>(wanted));
        }
        fLastMixTime = fMixClock;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
