// Sound device: recording the microphone as a music file (normalised, encoded to Ogg Vorbis and
// stored in the cache) or as an ADPCM stream that the game diffuses to other users.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <ctime>
#include <random>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Records captured 16-bit mono sound to one of two destinations, chosen at the start. A music
// recording gathers in oRecordingBuffer; stopping it raises the level, encodes the whole to Ogg
// Vorbis and hands the result to the store callback. A diffusion goes through an encoding
// SNDStream that is registered with the converter thread. pRecordingStream tells the two apart,
// and the buffer functions at the end use it to pick the matching lock and data.
const char kSNDDeviceRecordingSourcePath[] = "EngineCore/LowLevel/Sound/SNDDeviceRecording.cpp";
constexpr u32 kEncodeChunkSize = 16384;
constexpr u32 kMaxEncodedReserve = 64u * 1024u * 1024u;

// The Ogg serial of a recording: a generator of its own, so that the process's rand() keeps its seed.
int NextOggSerial() {
    static std::minstd_rand generator(static_cast<u32>(std::time(nullptr)));
    static Thread::Mutex lock;
    Thread::ScopedLock scoped(lock);
    // The generator is shared by all calls, so it advances under the lock; the mask keeps the
    // serial from being negative.
    return static_cast<int>(generator() & 0x7FFFFFFF);
}

// A libogg page comes as two separate pieces, header first. They point into the stream's own
// memory, which later libogg calls may reuse, so a page is appended as soon as it is obtained.
void AppendPage(Buffer& out, const ogg_page& page) {
    out.AddData(static_cast<u32>(page.header_len), page.header);
    out.AddData(static_cast<u32>(page.body_len), page.body);
}
}  // namespace

// Without a callback, a finished music recording is dropped with a warning. The user data is
// handed back as it is at each store and must stay valid until replaced.
void SNDDevice::SetRecordingStore(const String& musicExtension, RecordingStoreCallback callback, void* userData) {
    sMusicExtension = musicExtension;
    pRecordingStore = callback;
    pRecordingStoreUserData = userData;
}

void SNDDevice::SetRecordingQuality(float quality) {
    fRecordingQuality = quality < 0.0f ? 0.0f : (quality > 1.0f ? 1.0f : quality);
}

bool SNDDevice::StartRecordingAsMusic(const String& name) {
    if (!bInitialized || bRecording || bSuspended) return false;
    // A stream left by an ended diffusion would take this recording's chunks in place of the
    // recording buffer.
    DestroyRecordingStream();
    // A name of "take" and an extension of "ogg" give "take.ogg". The added dot keeps the name
    // from being empty, which StopRecording requires before it encodes.
    sRecordingName = name;
    sRecordingName += ".";
    sRecordingName += sMusicExtension;
    oRecordingBufferLock.Lock();
    oRecordingBuffer.SetDataSize(0);
    oRecordingBufferLock.Unlock();
    oEncodedRecording.SetDataSize(0);
    bRecording = true;
    return true;
}

bool SNDDevice::StartRecordingAsStream() {
    if (!bInitialized || bRecording || bSuspended) return false;
    sRecordingName = String();
    oRecordingBufferLock.Lock();
    oRecordingBuffer.SetDataSize(0);
    oRecordingBufferLock.Unlock();
    oEncodedRecording.SetDataSize(0);
    DestroyRecordingStream();
    if (!Alloc(pRecordingStream, true, kSNDDeviceRecordingSourcePath, __LINE__, Memory::kCategorySounds)) return false;
    pRecordingStream->SetMode(SNDStream::kModeEncode);
    pRecordingStream->SetAudioChannelCount(1);
    // SetAudioFrequency keeps 16 bits, so the capture frequency must not exceed 65535.
    pRecordingStream->SetAudioFrequency(static_cast<s32>(iCaptureFrequency));
    pRecordingStream->SetAudioEncodeQuality(fRecordingQuality);
    // Mode, format and quality are set before this, because the converter thread can take up the
    // stream once it is registered.
    oConverterThread.RegisterStream(pRecordingStream);
    bRecording = true;
    return true;
}

void SNDDevice::DestroyRecordingStream() {
    if (!pRecordingStream) return;
    // The stream leaves the converter thread before it is freed, so that no pass works on released
    // memory.
    oConverterThread.UnregisterStream(pRecordingStream);
    Free(pRecordingStream);
}

void SNDDevice::StopRecording() {
    if (!bInitialized || !bRecording || bSuspended) return;
    bRecording = false;
    if (pRecordingStream) {
        // The stream stays with the device until the next diffusion recording or the shutdown.
        oConverterThread.UnregisterStream(pRecordingStream);
    } else if (!sRecordingName.IsEmpty() && oRecordingBuffer.GetSize() != 0) {
        // The level is raised before encoding, while the samples are still plain PCM that can be
        // rewritten in place.
        NormalizeCapturedData();
        if (VorbisEncodeCapturedData()) {
            // The raw PCM is no longer needed once encoded; releasing it here lowers the memory
            // held while the store callback runs.
            oRecordingBuffer.Realloc(0);
            if (!pRecordingStore || !pRecordingStore(sRecordingName, oEncodedRecording, pRecordingStoreUserData))
                Log::WarningF(Log::kCategorySound, "Could not store the recording '%s'", sRecordingName.GetBuffer());
        }
    }
    sRecordingName = String();
    oRecordingBufferLock.Lock();
    oRecordingBuffer.Realloc(0);
    oRecordingBufferLock.Unlock();
    oEncodedRecording.Realloc(0);
}

// One pass finds the loudest sample and a second scales them all by the same factor, which keeps
// their relative levels. With a peak of 8192 the factor is about 4, and a sample of -4096 becomes
// -16383 after truncation.
void SNDDevice::NormalizeCapturedData() {
    u8* bytes = oRecordingBuffer.GetData();
    const u32 count = oRecordingBuffer.GetSize() / 2;
    u32 peak = 0;
    for (u32 i = 0; i < count; ++i) {
        const s32 s = static_cast<s16>(static_cast<u16>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        // The 32-bit value lets -32768 be negated without overflow.
        const u32 magnitude = static_cast<u32>(s < 0 ? -s : s);
        if (magnitude > peak) peak = magnitude;
    }
    // Silence would divide by zero, and a peak of 32767 or 32768 is already at full scale.
    if (peak == 0 || peak >= 32767) return;
    const float scale = 32767.0f / static_cast<float>(peak);
    for (u32 i = 0; i < count; ++i) {
        const s32 s = static_cast<s16>(static_cast<u16>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        const s32 scaled = static_cast<s32>(static_cast<float>(s) * scale);
        bytes[2 * i] = static_cast<u8>(scaled & 0xFF);
        bytes[2 * i + 1] = static_cast<u8>((scaled >> 8) & 0xFF);
    }
}

bool SNDDevice::VorbisEncodeCapturedData() {
    oEncodedRecording.SetDataSize(0);
    const u32 recorded = oRecordingBuffer.GetSize();
    // The quality doubles as a rough ratio of encoded to raw size: 1,000,000 recorded bytes at 0.5
    // reserve 500,000. The cap limits this reserve, not the length of the result.
    const double wanted = static_cast<double>(recorded) * fRecordingQuality;
    oEncodedRecording.Reserve(wanted < kMaxEncodedReserve ? static_cast<u32>(wanted) : kMaxEncodedReserve);

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, static_cast<long>(iCaptureFrequency), fRecordingQuality) != 0) {
        vorbis_info_clear(&info);
        Log::Warning(Log::kCategorySound, "Could not set up the Vorbis encoder for the recording");
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "Orvex/Tamrix");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, NextOggSerial());

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // A Vorbis stream must begin with these three headers in this order. The flush below forces
    // them out, so that audio starts on a page of its own as the format requires.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(oEncodedRecording, page);

    const u8* bytes = oRecordingBuffer.GetData();
    u32 offset = 0;
    bool ended = false;
    while (!ended) {
        // 40,001 recorded bytes make chunks of 16384, 16384 and 7233 bytes. The last gives 3616
        // samples, and the next round finds nothing left and ends the stream.
        const u32 chunk = recorded - offset < kEncodeChunkSize ? recorded - offset : kEncodeChunkSize;
        // A last odd byte holds no whole sample.
        const u32 samples = chunk / 2;
        if (samples == 0) {
            // Writing zero samples tells libvorbis that the input is over, which makes it release
            // its remaining blocks and mark the last packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(samples));
            for (u32 i = 0; i < samples; ++i) {
                const u8* at = bytes + offset + 2 * i;
                buffer[0][i] = static_cast<float>(static_cast<s16>(static_cast<u16>(at[0] | (at[1] << 8)))) / 32768.0f;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(samples));
            offset += chunk;
        }
        // Each write can complete several blocks or none, so everything ready is drained before
        // more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            // With no packet passed to vorbis_analysis, the finished packets come out through the
            // bitrate calls.
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (!ended && ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(oEncodedRecording, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Ends the loop after the final drain even if no page carried the end mark.
        if (samples == 0) ended = true;
    }
    // Cleared in reverse order of set-up, because the block refers to the dsp state and that state
    // to the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

// The mutex is chosen by pRecordingStream, so that pointer must not change before the matching
// unlock, or the wrong mutex would be released.
void SNDDevice::LockRecordingBuffer() {
    if (pRecordingStream)
        pRecordingStream->LockOutputAudioBuffer();
    else
        oRecordingBufferLock.Lock();
}

void SNDDevice::UnlockRecordingBuffer() {
    if (pRecordingStream)
        pRecordingStream->UnlockOutputAudioBuffer();
    else
        oRecordingBufferLock.Unlock();
}

// The pointer is meant for use between LockRecordingBuffer and UnlockRecordingBuffer, which choose
// the same destination.
Buffer* SNDDevice::GetRecordingBuffer() {
    return pRecordingStream ? &pRecordingStream->GetOutputAudioBuffer()->oData : &oRecordingBuffer;
}

void SNDDevice::ClearRecordingBuffer() {
    // Passing the full size empties the output and leaves no skip behind. The caller holds the
    // output lock.
    if (pRecordingStream)
        pRecordingStream->ClearOutputAudioBuffer(pRecordingStream->GetOutputAudioBuffer()->oData.GetSize());
    else
        oRecordingBuffer.SetDataSize(0);
}

}  // namespace EngineCore
}  // namespace Velmora
