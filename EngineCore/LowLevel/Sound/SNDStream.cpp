// Audio streams: life cycle, codec selection, buffer emptying and the raw PCM pass-through codec.
#include "EngineCore/LowLevel/Sound/SNDStream.h"

#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

// Runs the life cycle of a live audio stream and routes its work to the codec picked when it was
// opened. Producers append to the input, a codec step turns the bytes past iReadPosition into
// output, and the consumer reports how much it took. Input and output each have their own lock.
// Play, Pause and Stop only change atomic flags, while ReallyStop does the teardown. The raw PCM
// codec, which copies input to output, is implemented here as well.
SNDStream::SNDStream()
    : iFlags(0),
      iMode(0),
      iReadPosition(0),
      iOutputSkip(0),
      iPendingInput(0),
      fClock(0.0f),
      fMark(0.0f),
      fLastInterval(0.0f),
      fCarry(0.0f),
      iChannelCount(0),
      iFrequency(0),
      fEncodeQuality(0.0f),
      iCodec(kCodecNone),
      bMixNow(false),
      bOutputProduced(false),
      iLeftGain(kUnityGain),
      iRightGain(kUnityGain),
      iEncoderGain(kUnityGain),
      fNoiseFloor(0.0f),
      iPeak(0),
      iPredictor(0),
      iStepIndex(0),
      iBlockByteCount(0),
      bHeaderSkipped(false),
      pDevice(nullptr),
      bPlayedAlone(false),
      bOutputTaken(false) {}

SNDStream::~SNDStream() {
    // The stream leaves the converter before anything is torn down, so that no pass uses it while
    // its members go away.
    if (pDevice) pDevice->UnregisterStream(this);
    // The device was given the address of oOutput, so that registration has to end while the
    // buffer still exists.
    if (bPlayedAlone && pDevice) pDevice->UnregisterPCMStream(&oOutput);
    CloseCodec();
}

bool SNDStream::Play() {
    // Clears the pause alone; a stop already requested stays pending.
    iFlags.fetch_and(~static_cast<u32>(kFlagPaused));
    return true;
}

void SNDStream::Pause() { iFlags.fetch_or(kFlagPaused); }

// Only a request: the stream counts as paused at once, but its codec and buffers stay as they are
// until ReallyStop.
void SNDStream::Stop() { iFlags.fetch_or(kFlagPaused | kFlagStopRequested); }

void SNDStream::ReallyStop() {
    // Out of the converter's passes first, so that the clock is no longer shared.
    if (pDevice) pDevice->UnregisterStream(this);
    fClock = 0.0f;
    // A stream played on its own leaves the back end with its converter registration.
    if (bPlayedAlone) {
        if (pDevice) pDevice->UnregisterPCMStream(&oOutput);
        bPlayedAlone = false;
        bOutputTaken = false;
    }
    CloseCodec();
    LockOutputAudioBuffer();
    ClearOutputAudioBuffer(oOutput.oData.GetSize());
    UnlockOutputAudioBuffer();
    // The paused flag set by Stop remains, so the stream needs a new Play before it counts as
    // running.
    iFlags.fetch_and(~static_cast<u32>(kFlagStopRequested));
}

// iCodec keeps its value, so the format getters go on answering for the last codec.
void SNDStream::CloseCodec() {
    switch (iCodec) {
        case kCodecADPCM: ADPCMStreamClose(); break;
        case kCodecPCM: PCMStreamClose(); break;
        case kCodecOGG: OGGStreamClose(); break;
        default: break;
    }
}

bool SNDStream::OpenStreamForDecode(const char* path, bool enable) {
    // The first codec to accept is kept. Raw PCM comes last, so it is reached only when ADPCM and
    // Ogg have refused.
    if (ADPCMStreamOpenForDecode(path, enable))
        iCodec = kCodecADPCM;
    else if (OGGStreamOpenForDecode(path, enable))
        iCodec = kCodecOGG;
    else if (PCMStreamOpenForDecode(path, enable))
        iCodec = kCodecPCM;
    else if (iCodec == kCodecNone)
        return false;
    // Adding the bit, rather than storing the mode, keeps a mix flag set by the creator.
    iMode.fetch_or(kModeDecode);
    return OnOpenStream();
}

bool SNDStream::OpenStreamForEncode(const char* path, bool enable) {
    if (ADPCMStreamOpenForEncode(path, enable))
        iCodec = kCodecADPCM;
    else if (OGGStreamOpenForEncode(path, enable))
        iCodec = kCodecOGG;
    else if (iCodec == kCodecNone)
        return false;
    iMode.fetch_or(kModeEncode);
    return OnOpenStream();
}

// Copies the codec's format to the output buffer, where the consumer reads it. iCodec must be set
// first, since the getters return 0 without a codec.
bool SNDStream::OnOpenStream() {
    LockOutputAudioBuffer();
    oOutput.iChannelCount = GetAudioChannelCount();
    oOutput.iFrequency = GetAudioFrequency();
    UnlockOutputAudioBuffer();
    return true;
}

bool SNDStream::BufferAndDecodeAudio() {
    switch (iCodec) {
        case kCodecADPCM: return ADPCMStreamBufferAndDecodeAudio();
        case kCodecPCM: return PCMStreamBufferAndDecodeAudio();
        case kCodecOGG: return OGGStreamBufferAndDecodeAudio();
        default: return false;
    }
}

bool SNDStream::BufferAndEncodeAudio() {
    switch (iCodec) {
        case kCodecADPCM: return ADPCMStreamBufferAndEncodeAudio();
        case kCodecOGG: return OGGStreamBufferAndEncodeAudio();
        default: return false;
    }
}

void SNDStream::ClearInputAudioBuffer() {
    if (iReadPosition == 0) return;
    const u32 size = oInput.GetSize();
    // With 300 of 1000 bytes read, the other 700 move to the front and the position returns to 0.
    if (iReadPosition < size) {
        oInput.RemoveLeft(iReadPosition);
        iReadPosition = 0;
    } else {
        // The position may lie past the end: at 1000 with 900 bytes held, the remaining 100 are
        // skipped from the next input.
        iReadPosition -= size;
        oInput.SetDataSize(0);
    }
}

void SNDStream::ClearOutputAudioBuffer(u32 taken) {
    const u32 size = oOutput.oData.GetSize();
    if (taken < size) {
        oOutput.oData.RemoveLeft(taken);
        iOutputSkip = 0;
        return;
    }
    // Bytes taken beyond what was there are time already played: the mixer skips them later.
    if (bOutputProduced) {
        // An earlier skip counts towards what was taken. With a skip of 200, 1000 bytes held and
        // 1500 taken, 300 are still to be skipped; with a skip of 600 nothing is left over.
        if (size == 0)
            iOutputSkip = taken;
        else if (iOutputSkip + size < taken)
            iOutputSkip = taken - size - iOutputSkip;
        else
            iOutputSkip = 0;
    }
    oOutput.oData.SetDataSize(0);
    iPeak = 0;
}

void SNDStream::SetAudioChannelCount(s32 channels) {
    iChannelCount = static_cast<u8>(channels);
    LockOutputAudioBuffer();
    // The format is held twice: the codec works from the stream's own fields, the consumer from
    // the output buffer's copy, which changes under the output lock.
    oOutput.iChannelCount = static_cast<u8>(channels);
    UnlockOutputAudioBuffer();
}

void SNDStream::SetAudioFrequency(s32 frequency) {
    iFrequency = static_cast<u16>(frequency);
    LockOutputAudioBuffer();
    oOutput.iFrequency = static_cast<u16>(frequency);
    UnlockOutputAudioBuffer();
}

// Until a codec is chosen this returns 0, even after SetAudioChannelCount.
u8 SNDStream::GetAudioChannelCount() const {
    switch (iCodec) {
        case kCodecADPCM: return ADPCMGetAudioChannelCount();
        case kCodecPCM: return PCMGetAudioChannelCount();
        default: return 0;
    }
}

u16 SNDStream::GetAudioFrequency() const {
    switch (iCodec) {
        case kCodecADPCM: return ADPCMGetAudioFrequency();
        case kCodecPCM: return PCMGetAudioFrequency();
        default: return 0;
    }
}

float SNDStream::GetPlaybackCursorInSeconds() const {
    switch (iCodec) {
        case kCodecADPCM: return ADPCMStreamGetPlaybackCursorInSeconds();
        case kCodecPCM: return PCMStreamGetPlaybackCursorInSeconds();
        default: return 0.0f;
    }
}

float SNDStream::GetPlaybackProgress() const {
    switch (iCodec) {
        case kCodecADPCM: return ADPCMStreamGetPlaybackProgress();
        case kCodecPCM: return PCMStreamGetPlaybackProgress();
        default: return 0.0f;
    }
}

float SNDStream::GetBufferringProgress() const {
    switch (iCodec) {
        case kCodecADPCM: return ADPCMStreamGetBufferProgress();
        case kCodecPCM: return PCMStreamGetBufferProgress();
        default: return 0.0f;
    }
}

float SNDStream::InputProgress() const {
    Thread::ScopedLock lock(oInputLock);
    const u32 size = oInput.GetSize();
    if (size == 0) return 0.0f;
    const float progress = static_cast<float>(iReadPosition) / static_cast<float>(size);
    // The cap keeps a live stream from reporting completion when it has merely caught up with its
    // input: 250 of 1000 bytes give 0.25, and 1000 of 1000 give 0.99.
    return progress < 0.99f ? progress : 0.99f;
}

bool SNDStream::PCMStreamOpenForDecode(const char*, bool enable) {
    iReadPosition = 0;
    // Raw PCM has no header to read a format from, so the channel count and frequency must be set
    // before the open. Both also divide the byte count in the decode step.
    return enable && iChannelCount != 0 && iFrequency != 0;
}

void SNDStream::PCMStreamClose() { iReadPosition = 0; }

bool SNDStream::PCMStreamBufferAndDecodeAudio() {
    // The output lock is taken before the input lock; code that needs both must keep this order,
    // or two threads could block each other.
    LockOutputAudioBuffer();
    LockInputAudioBuffer();
    const u32 size = oInput.GetSize();
    if (size > iReadPosition) {
        const u32 n = size - iReadPosition;
        // All waiting input is passed on at once, without regard to the clock.
        oOutput.oData.AddData(n, oInput.GetData() + iReadPosition);
        iReadPosition += n;
        // Converts bytes to seconds at 2 bytes a sample: in mono at 16000 Hz, 32000 bytes add 1
        // second.
        fMark += static_cast<float>(n) / static_cast<float>(iChannelCount * iFrequency * 2u);
    }
    UnlockInputAudioBuffer();
    UnlockOutputAudioBuffer();
    return true;
}

// Counts the seconds passed to the output, which can be ahead of what has been heard.
float SNDStream::PCMStreamGetPlaybackCursorInSeconds() const { return fMark; }

float SNDStream::PCMStreamGetPlaybackProgress() const { return InputProgress(); }

}  // namespace EngineCore
}  // namespace Velmora
