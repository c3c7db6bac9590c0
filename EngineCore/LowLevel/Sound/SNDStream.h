// A live audio stream: PCM in and ADPCM out (the microphone's diffusion), or ADPCM in and PCM out
// (a remote user's voice). The converter thread runs its codec steps and mixes decoded voices.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Sound/SNDSources.h"

namespace Velmora {
namespace EngineCore {

class SNDConverterThread;
class SNDDevice;

class SNDStream {
public:
    typedef SNDAudioBuffer AudioBuffer;

    enum Flags : u32 { kFlagPaused = 0x01, kFlagStopRequested = 0x02 };
    // Set by the creator: the microphone encodes, a remote voice decodes and mixes.
    enum Mode : u32 { kModeEncode = 0x01, kModeDecode = 0x02, kModeMix = 0x04 };
    enum Codec : u32 { kCodecNone = 0, kCodecADPCM = 1, kCodecPCM = 2, kCodecOGG = 3 };

    // Every 256 data bytes of an ADPCM stream follow a 4-byte header: kADPCMHeaderTag, the step
    // index and the predictor (s16 little-endian).
    static constexpr u8 kADPCMHeaderTag = 0x55;
    static constexpr u32 kADPCMBlockDataSize = 256;
    static constexpr s32 kUnityGain = 65536;

    SNDStream();
    ~SNDStream();
    SNDStream(const SNDStream&) = delete;
    SNDStream& operator=(const SNDStream&) = delete;

    bool Play();
    void Pause();
    void Stop();
    // Back to the start: out of the converter thread, codec closed, output emptied.
    void ReallyStop();
    bool IsPaused() const { return (iFlags.load() & kFlagPaused) != 0; }
    bool IsStopRequested() const { return (iFlags.load() & kFlagStopRequested) != 0; }

    void SetMode(u32 mode) { iMode.store(mode); }
    u32 GetMode() const { return iMode.load(); }
    u32 GetCodec() const { return iCodec; }

    // The path is unused by every codec; enable false refuses the open.
    bool OpenStreamForDecode(const char* path, bool enable);
    bool OpenStreamForEncode(const char* path, bool enable);
    bool OnOpenStream();
    // One codec step; the decoder produces the audio due for the time the clock has gone on.
    bool BufferAndDecodeAudio();
    bool BufferAndEncodeAudio();
    // Seconds; the converter thread advances the clock on each pass.
    void AdvanceClock(float seconds) { fClock += seconds; }

    void LockInputAudioBuffer() { oInputLock.Lock(); }
    bool TryLockInputAudioBuffer() { return oInputLock.TryLock(); }
    void UnlockInputAudioBuffer() { oInputLock.Unlock(); }
    void LockOutputAudioBuffer() { oOutput.oMutex.Lock(); }
    bool TryLockOutputAudioBuffer() { return oOutput.oMutex.TryLock(); }
    void UnlockOutputAudioBuffer() { oOutput.oMutex.Unlock(); }
    // PCM to encode or bytes to decode; append under the input lock.
    Buffer* GetInputAudioBuffer() { return &oInput; }
    AudioBuffer* GetOutputAudioBuffer() { return &oOutput; }
    bool IsOutputAudioBufferReady() const { return oOutput.oData.GetSize() != 0; }
    // Under the input lock: drops the bytes the codec has read.
    void ClearInputAudioBuffer();
    // Under the output lock: the consumer took taken bytes, counting the output skip.
    void ClearOutputAudioBuffer(u32 taken);

    void SetAudioChannelCount(s32 channels);
    void SetAudioFrequency(s32 frequency);
    void SetAudioEncodeQuality(float quality) { fEncodeQuality = quality; }
    // 16.16 fixed point; the receiving side sets them from the speaker's place.
    void SetLeftGain(s32 gain) { iLeftGain.store(gain); }
    void SetRightGain(s32 gain) { iRightGain.store(gain); }
    s32 GetLeftGain() const { return iLeftGain.load(); }
    s32 GetRightGain() const { return iRightGain.load(); }

    u8 GetAudioChannelCount() const;
    u16 GetAudioFrequency() const;
    float GetPlaybackCursorInSeconds() const;
    float GetPlaybackProgress() const;
    float GetBufferringProgress() const;
    u32 GetAudioMinimalBitRate() const { return 0; }
    u32 GetAudioNominalBitRate() const { return 0; }
    u32 GetAudioMaximalBitRate() const { return 0; }

    u32 GetReadPosition() const { return iReadPosition; }
    u32 GetOutputSkip() const { return iOutputSkip; }
    u16 GetPeak() const { return iPeak; }
    bool HasProducedOutput() const { return bOutputProduced; }

    // In-place radix-2 complex transform of n points held as 2n interleaved floats; not normalised.
    static void FastFourierTransform(float* data, u32 n, s32 sign);

private:
    friend class SNDConverterThread;

    bool ADPCMStreamOpenForDecode(const char* path, bool enable);
    bool ADPCMStreamOpenForEncode(const char* path, bool enable);
    void ADPCMStreamClose();
    bool ADPCMStreamBufferAndDecodeAudio();
    bool ADPCMStreamBufferAndEncodeAudio();
    float ADPCMStreamGetPlaybackCursorInSeconds() const;
    float ADPCMStreamGetPlaybackProgress() const;
    float ADPCMStreamGetBufferProgress() const { return 1.0f; }
    u8 ADPCMGetAudioChannelCount() const { return iChannelCount; }
    u16 ADPCMGetAudioFrequency() const { return iFrequency; }

    // The pass-through codec decodes only: an encoder never selects it.
    bool PCMStreamOpenForDecode(const char* path, bool enable);
    void PCMStreamClose();
    bool PCMStreamBufferAndDecodeAudio();
    float PCMStreamGetPlaybackCursorInSeconds() const;
    float PCMStreamGetPlaybackProgress() const;
    float PCMStreamGetBufferProgress() const { return 1.0f; }
    u8 PCMGetAudioChannelCount() const { return iChannelCount; }
    u16 PCMGetAudioFrequency() const { return iFrequency; }

    // No Ogg streams on this platform: the slot opens nothing and produces nothing.
    bool OGGStreamOpenForDecode(const char*, bool) { return false; }
    bool OGGStreamOpenForEncode(const char*, bool) { return false; }
    void OGGStreamClose() {}
    bool OGGStreamBufferAndDecodeAudio() { return false; }
    bool OGGStreamBufferAndEncodeAudio() { return false; }

    void CloseCodec();
    // Progress through the input, read under the input lock.
    float InputProgress() const;
    // Decodes up to due samples from the read position; the new read position.
    u32 DecodeADPCMSamples(s32 due);
    // The spectral floor stage over n samples (16-bit little-endian), rewritten in place.
    void ApplySpectralFloor(u8* samples, u32 n);
    // Gain and quantiser: the codes of n samples appended to the output, with block headers.
    void QuantiseADPCMSamples(const u8* samples, u32 n);

    std::atomic<u32> iFlags;
    std::atomic<u32> iMode;
    u32 iReadPosition;
    u32 iOutputSkip;
    s32 iPendingInput;
    float fClock;
    float fMark;
    float fLastInterval;
    float fCarry;
    u8 iChannelCount;
    u16 iFrequency;
    float fEncodeQuality;
    u32 iCodec;
    Buffer oInput;
    mutable Thread::Mutex oInputLock;
    AudioBuffer oOutput;
    bool bMixNow;
    bool bOutputProduced;
    std::atomic<s32> iLeftGain;
    std::atomic<s32> iRightGain;
    s32 iEncoderGain;
    float fNoiseFloor;
    u16 iPeak;
    Array<float> aWork;
    s16 iPredictor;
    u8 iStepIndex;
    u8 iBlockByteCount;
    // The decoder skipped a block's header at the end of a call: the next byte is data.
    bool bHeaderSkipped;
    // Where the stream is registered, set by the converter thread; null before.
    SNDDevice* pDevice;
    // Registered with the device as a PCM stream of its own, outside the mix.
    bool bPlayedAlone;
    // The device took that registration (set by the converter thread).
    bool bOutputTaken;
};

}  // namespace EngineCore
}  // namespace Velmora
