// Movie resource, Ogg kind: the stream opened page by page from the file's stream buffer, the
// Theora frames buffered against the clock, the Vorbis sound decoded ahead of it, the conversion
// of a frame, and the progress figures.
#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Movie/MOVFrameConverter.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Movie/MOVOggState.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Largest piece handed to the sync layer at once, and the data a stream keeps ahead of reading.
constexpr u32 kFeedSize = 16384;
// A streamed movie this far behind its clock is starved.
constexpr double kStarvedLag = 2.0;
}  // namespace

// Common steps.

u32 MOVMovie::Feed() {
    // Hands the sync layer the next unread piece of the stream buffer and returns its size. With
    // 40000 bytes buffered and 32768 read, the piece is 7232 bytes. Zero means that nothing is
    // left to read or that the sync layer had no memory.
    u32 n = 0;
    oFile.LockStream(true);
    const Buffer& stream = oFile.GetStream();
    const u32 size = stream.GetSize();
    // A read position past the end would make the unsigned subtraction below wrap, so that case
    // feeds nothing.
    if (size > 0 && iReadPosition <= size) {
        n = size - iReadPosition < kFeedSize ? size - iReadPosition : kFeedSize;
        if (n > 0) {
            char* target = ogg_sync_buffer(&pOgg->oSync, static_cast<long>(n));
            if (target) {
                std::memcpy(target, stream.GetData() + iReadPosition, n);
                ogg_sync_wrote(&pOgg->oSync, static_cast<long>(n));
                // The position moves after a successful copy alone; bytes the sync layer could not
                // take are offered again by the next call.
                iReadPosition += n;
            } else {
                n = 0;
            }
        }
    }
    oFile.LockStream(false);
    return n;
}

void MOVMovie::RoutePages() {
    // A page is offered to both streams without looking at its serial number, because libogg
    // refuses a page that belongs to another stream. All complete pages move on here, so a caller
    // that still finds no packet has to feed more bytes.
    while (ogg_sync_pageout(&pOgg->oSync, &pOgg->oPage) > 0) {
        if (iTheoraHeaders > 0) ogg_stream_pagein(&pOgg->oTheoraStream, &pOgg->oPage);
        if (iVorbisHeaders > 0) ogg_stream_pagein(&pOgg->oVorbisStream, &pOgg->oPage);
    }
}

bool MOVMovie::IsStreamed() {
    oFile.LockStream(true);
    const bool streamed = (oFile.GetStreamFlags() & File::kStreamFlagStreaming) != 0;
    oFile.LockStream(false);
    return streamed;
}

u32 MOVMovie::BytesBuffered() {
    oFile.LockStream(true);
    const u32 size = oFile.GetStream().GetSize();
    oFile.LockStream(false);
    // Gives zero, not a wrapped number, when the read position is at or past the end.
    return size > iReadPosition ? size - iReadPosition : 0;
}

bool MOVMovie::HandleEndOfData() {
    // Before the first packet an empty buffer means that data has yet to arrive, not that the
    // movie is over.
    if (iConsumedBytes.load() <= 0) return false;
    // The data has ended only once both streams are empty: the one that ends first leaves the
    // other to play its last packets.
    if (iTheoraHeaders > 0 && ogg_stream_packetpeek(&pOgg->oTheoraStream, nullptr) > 0) return false;
    if (iVorbisHeaders > 0 && ogg_stream_packetpeek(&pOgg->oVorbisStream, nullptr) > 0) return false;
    oFile.LockStream(true);
    // The buffer of a whole file becomes empty when DrainIfRead resets it, so the end is normally
    // recognised on the call after the one that drained the last bytes.
    const bool empty = oFile.GetStream().GetSize() == 0;
    const bool streamed = (oFile.GetStreamFlags() & File::kStreamFlagStreaming) != 0;
    const u32 total = oFile.GetFileSize();
    oFile.LockStream(false);
    if (!empty) return false;
    if (streamed) {
        SetFlags(kFlagStarved);
    } else {
        Pause();
        // The counter adds up packet bytes and leaves out the Ogg page headers, so it stays below
        // the file size by itself. Storing the full size lets the playback progress reach 1.
        iConsumedBytes.store(static_cast<s32>(total));
    }
    return true;
}

bool MOVMovie::DrainIfRead() {
    oFile.LockStream(true);
    Buffer& stream = oFile.GetStream();
    // An empty buffer also counts as read to its end (0 >= 0), so the decoding loops leave and
    // wait for a later call instead of spinning.
    const bool drained = iReadPosition >= stream.GetSize();
    if (drained) {
        // Size and position are reset under the same lock. With the old position left in place,
        // Feed would take it for one past the end, or skip the start of newly arrived data.
        stream.SetDataSize(0);
        iReadPosition = 0;
    }
    oFile.LockStream(false);
    return drained;
}

bool MOVMovie::TrimIfLong() {
    FileManager* files = Kernel::GetInstance()->GetFileManager();
    // Trimming waits until more than a quarter of the stream buffer has been read: with a 4 MB
    // buffer, past 1 MB. This keeps RemoveLeft from running after every small feed.
    const u32 limit = files ? files->GetStreamBufferSize() / 4 : File::kStreamChunkSize / 4;
    if (iReadPosition <= limit) return false;
    oFile.LockStream(true);
    // The removed bytes and the position belong together: unread data now starts at offset 0, and
    // an unchanged position would skip part of it.
    oFile.GetStream().RemoveLeft(iReadPosition);
    iReadPosition = 0;
    oFile.LockStream(false);
    return true;
}

void MOVMovie::SetTheoraLevel(s32 level) {
    // The result is not checked, so callers keep the level between 0 (no post-processing) and
    // iPPLevelMax.
    theora_control(&pOgg->oTheoraState, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
}

// Opening.

bool MOVMovie::OGGStreamOpen(const char* path) {
    // True does not by itself mean that the movie can play: an empty buffer, or a streamed file
    // whose headers are incomplete, also gives true, with kFlagWaitingForData set. A null path
    // opens the resource's own file.
    iReadPosition = 0;
    const bool opened = path ? oFile.OpenForLoad(path, true, "", true, nullptr, true)
                             : OpenForLoad(oFile, true, nullptr, false);
    if (!opened) {
        ClearFlags(kFlagWaitingForData);
        return false;
    }
    oFile.LockStream(true);
    const bool empty = oFile.GetStream().GetSize() == 0;
    oFile.LockStream(false);
    // Leaves before any Ogg, Vorbis or Theora object is initialised; the file stays open for the
    // next try.
    if (empty) {
        SetFlags(kFlagWaitingForData);
        return true;
    }
    ClearFlags(kFlagWaitingForData);
    MOVOggState& s = *pOgg;
    ogg_sync_init(&s.oSync);
    // This flag and bInfos record what has been initialised, so that OGGStreamClose clears nothing
    // it was not given.
    s.bSync = true;
    vorbis_info_init(&s.oVorbisInfo);
    vorbis_comment_init(&s.oVorbisComment);
    theora_comment_init(&s.oTheoraComment);
    theora_info_init(&s.oTheoraInfo);
    s.bInfos = true;
    if (OGGOpenHeaders()) {
        OGGFinishOpen();
        return true;
    }
    const bool streamed = IsStreamed();
    // A stream whose headers have not all arrived tries again at the next texture request.
    if (streamed) SetFlags(kFlagWaitingForData);
    // The waiting flag has to be set before this call, which closes the file when the flag is
    // missing. The call also resets the read position and header counts, so the next try parses
    // from the first buffered byte.
    OGGStreamClose();
    return streamed;
}

bool MOVMovie::OGGOpenHeaders() {
    // Succeeds once the Theora stream has its three headers and a Vorbis stream, if one was found,
    // has its three too. Fails on a damaged header or when the data runs out first.
    MOVOggState& s = *pOgg;
    // The beginning-of-stream pages: one Theora and one Vorbis stream are kept.
    while (!iHeadersStarted && Feed() > 0) {
        while (ogg_sync_pageout(&s.oSync, &s.oPage) > 0) {
            // Ogg puts the beginning-of-stream pages of all streams before any other page, so the
            // first different page ends the search. That page may already hold header packets and
            // must go to the kept streams, not be dropped.
            if (!ogg_page_bos(&s.oPage)) {
                if (iTheoraHeaders > 0) ogg_stream_pagein(&s.oTheoraStream, &s.oPage);
                if (iVorbisHeaders > 0) ogg_stream_pagein(&s.oVorbisStream, &s.oPage);
                iHeadersStarted = 1;
                break;
            }
            // The codec of a new stream is unknown until its first packet is tried, so a temporary
            // stream state extracts that packet and the two header parsers judge it in turn.
            ogg_stream_state probe;
            ogg_stream_init(&probe, ogg_page_serialno(&s.oPage));
            ogg_stream_pagein(&probe, &s.oPage);
            ogg_packet packet;
            const bool got = ogg_stream_packetout(&probe, &packet) == 1;
            if (got) iConsumedBytes.fetch_add(static_cast<s32>(packet.bytes));
            if (got && iTheoraHeaders == 0 && theora_decode_header(&s.oTheoraInfo, &s.oTheoraComment, &packet) >= 0) {
                // The plain copy hands over the buffers that the probe owns. The probe must not be
                // cleared after this, or the kept stream would point to freed memory.
                std::memcpy(&s.oTheoraStream, &probe, sizeof(probe));
                iTheoraHeaders = 1;
            } else if (got && iVorbisHeaders == 0 &&
                       vorbis_synthesis_headerin(&s.oVorbisInfo, &s.oVorbisComment, &packet) >= 0) {
                std::memcpy(&s.oVorbisStream, &probe, sizeof(probe));
                iVorbisHeaders = 1;
            } else {
                // A stream of another codec, or a second one of a kind already kept, still owns
                // its buffers here and is freed.
                ogg_stream_clear(&probe);
            }
        }
    }
    // The remaining header packets.
    while ((iTheoraHeaders > 0 && iTheoraHeaders < 3) || (iVorbisHeaders > 0 && iVorbisHeaders < 3)) {
        // Both codecs start with exactly three header packets, the first of which was taken above.
        // Counting to three leaves the data packets that follow in their stream for the decoders.
        int result = 0;
        while (iTheoraHeaders > 0 && iTheoraHeaders < 3 &&
               (result = ogg_stream_packetout(&s.oTheoraStream, &s.oPacket)) != 0) {
            // A negative result marks a gap in the data; a lost header cannot be made up for, so
            // opening fails.
            if (result < 0) return false;
            iConsumedBytes.fetch_add(static_cast<s32>(s.oPacket.bytes));
            if (theora_decode_header(&s.oTheoraInfo, &s.oTheoraComment, &s.oPacket) < 0) return false;
            ++iTheoraHeaders;
        }
        while (iVorbisHeaders > 0 && iVorbisHeaders < 3 &&
               (result = ogg_stream_packetout(&s.oVorbisStream, &s.oPacket)) != 0) {
            if (result < 0) return false;
            iConsumedBytes.fetch_add(static_cast<s32>(s.oPacket.bytes));
            if (vorbis_synthesis_headerin(&s.oVorbisInfo, &s.oVorbisComment, &s.oPacket) < 0) return false;
            ++iVorbisHeaders;
        }
        // Tested again before more data is requested: in a short file that has been fed
        // completely, Feed would return 0 and fail an opening whose headers are all there.
        if (!((iTheoraHeaders > 0 && iTheoraHeaders < 3) || (iVorbisHeaders > 0 && iVorbisHeaders < 3))) break;
        // Pages already in the sync layer are used up before new bytes are fed.
        if (ogg_sync_pageout(&s.oSync, &s.oPage) > 0) {
            if (iTheoraHeaders > 0) ogg_stream_pagein(&s.oTheoraStream, &s.oPage);
            if (iVorbisHeaders > 0) ogg_stream_pagein(&s.oVorbisStream, &s.oPage);
        } else if (Feed() == 0) {
            return false;
        }
    }
    // Sound alone does not make a movie: without a Theora stream the opening fails.
    return iTheoraHeaders > 0;
}

void MOVMovie::OGGFinishOpen() {
    MOVOggState& s = *pOgg;
    theora_decode_init(&s.oTheoraState, &s.oTheoraInfo);
    s.bTheoraDecoder = true;
    int levelMax = 0;
    theora_control(&s.oTheoraState, TH_DECCTL_GET_PPLEVEL_MAX, &levelMax, sizeof(levelMax));
    // Playback starts with the best post-processing the decoder offers; OGGStreamBufferFrame
    // lowers it when decoding falls behind.
    iPPLevelMax = levelMax;
    iPPLevel = levelMax;
    SetTheoraLevel(iPPLevel);
    iPPIncrement = 0;
    if (iVorbisHeaders > 0) {
        vorbis_synthesis_init(&s.oVorbisDSP, &s.oVorbisInfo);
        vorbis_block_init(&s.oVorbisDSP, &s.oVorbisBlock);
        s.bVorbisDecoder = true;
        // Room for one second of interleaved samples, so that usual decoding need not grow the
        // array: 2 channels at 44100 Hz make 88200 samples.
        const u32 second = static_cast<u32>(s.oVorbisInfo.channels) * static_cast<u32>(s.oVorbisInfo.rate);
        oAudioLock.Lock();
        if (aDecodedAudio.GetCapacity() < aDecodedAudio.GetCount() + second)
            aDecodedAudio.Grow(aDecodedAudio.GetCount() + second - aDecodedAudio.GetCapacity());
        oAudioLock.Unlock();
    } else {
        // Rejected packets may have left something in these structures. They are made empty but
        // stay initialised, since OGGStreamClose clears them whenever bInfos is set.
        vorbis_info_clear(&s.oVorbisInfo);
        vorbis_comment_clear(&s.oVorbisComment);
        vorbis_info_init(&s.oVorbisInfo);
        vorbis_comment_init(&s.oVorbisComment);
    }
    // Pages read along with the headers already carry the first frames and sound, and go to their
    // streams before anything more is fed.
    RoutePages();
    const theora_info& info = s.oTheoraInfo;
    const float rate = info.fps_denominator != 0
                           ? static_cast<float>(info.fps_numerator) / static_cast<float>(info.fps_denominator)
                           : 0.0f;
    fFrameRate.store(rate);
    // A missing or zero rate gives a duration of 0 instead of a division by zero. At 25 frames per
    // second the duration is 0.04 s.
    fFrameDuration = std::fabs(rate) < 0.000001f ? 0.0f : 1.0f / rate;
    fSkipAllowance = fFrameDuration;
    // The picture region, clipped to the encoded frame.
    iPictureX = static_cast<u16>(info.offset_x < info.width ? info.offset_x : 0);
    // An offset outside the encoded frame becomes 0, so the subtractions below cannot wrap. With
    // 1088 encoded rows, an offset of 16 and a picture height of 1080, the height is cut to 1072.
    iPictureY = static_cast<u16>(info.offset_y < info.height ? info.offset_y : 0);
    const u32 width = info.frame_width <= info.width - iPictureX ? info.frame_width : info.width - iPictureX;
    const u32 height = info.frame_height <= info.height - iPictureY ? info.frame_height : info.height - iPictureY;
    iFrameWidth = static_cast<u16>(width > 0xFFFF ? 0xFFFF : width);
    iFrameHeight = static_cast<u16>(height > 0xFFFF ? 0xFFFF : height);
}

void MOVMovie::OGGStreamClose() {
    MOVOggState& s = *pOgg;
    // The sound back end reads this array under the same lock, so the samples are not removed
    // while it copies them.
    oAudioLock.Lock();
    aDecodedAudio.RemoveAll(false);
    oAudioLock.Unlock();
    if (iVorbisHeaders > 0) {
        ogg_stream_clear(&s.oVorbisStream);
        if (s.bVorbisDecoder) {
            // The block goes before the DSP state, and both before the Vorbis info below, because
            // the DSP state refers to that info while it is being cleared.
            vorbis_block_clear(&s.oVorbisBlock);
            vorbis_dsp_clear(&s.oVorbisDSP);
        }
    }
    if (s.bInfos) {
        vorbis_comment_clear(&s.oVorbisComment);
        vorbis_info_clear(&s.oVorbisInfo);
    }
    s.bVorbisDecoder = false;
    iVorbisHeaders = 0;
    iAudioReady.store(0);
    fAudioTime = 0.0;
    if (iTheoraHeaders > 0) ogg_stream_clear(&s.oTheoraStream);
    // The decoder is cleared ahead of the Theora info it was created from.
    if (s.bTheoraDecoder) theora_clear(&s.oTheoraState);
    if (s.bInfos) {
        theora_comment_clear(&s.oTheoraComment);
        theora_info_clear(&s.oTheoraInfo);
    }
    s.bTheoraDecoder = false;
    // With the flags and header counts back at zero, a second close frees none of the library
    // objects again.
    s.bInfos = false;
    iTheoraHeaders = 0;
    iFrameReady = 0;
    fVideoTime.store(0.0);
    iConsumedBytes.store(0);
    if (s.bSync) ogg_sync_clear(&s.oSync);
    s.bSync = false;
    // A movie still waiting for data keeps its file open, so that the bytes arriving meanwhile are
    // there for the next try.
    if (!(GetFlags() & kFlagWaitingForData)) oFile.Close();
    fFrameRate.store(0.0f);
    iReadPosition = 0;
    iHeadersStarted = 0;
}

// Frames.

bool MOVMovie::OGGStreamBufferFrame() {
    if (GetFlags() & kFlagWaitingForData) return false;
    // Works at most about one frame ahead of the clock. At 25 frames per second and a clock of
    // 1.00, a video time of 1.02 lets another frame in, while 1.08 returns at once.
    if (!(fVideoTime.load() <= fClock.load() + fFrameDuration)) return false;
    MOVOggState& s = *pOgg;
    iFrameReady = 0;
    // Frames decoded just to catch up need no post-processing; the real level is set again before
    // the frame that will be shown.
    SetTheoraLevel(0);
    // The level follows the lateness one step at a time, within what the decoder offers.
    iPPLevel += iPPIncrement;
    if (iPPLevel < 0) iPPLevel = 0;
    if (iPPLevel > iPPLevelMax) iPPLevel = iPPLevelMax;
    // Counts the packets this call takes for one shown frame: 1 when on time, one more for each
    // late frame passed over.
    u32 packets = 1;
    while (iTheoraHeaders > 0 && !iFrameReady) {
        const int result = ogg_stream_packetout(&s.oTheoraStream, &s.oPacket);
        // A gap in the data was reported; the next call to packetout goes on behind it.
        if (result < 0) continue;
        if (result == 0) {
            if (HandleEndOfData() || DrainIfRead()) break;
            const bool streamed = IsStreamed();
            if (streamed && TrimIfLong()) break;
            // A streamed file is read in whole feeds, so with fewer than 16384 unread bytes the
            // frame waits for a later call. The movie counts as starved when the clock is more
            // than 2 s ahead: a clock of 12.5 against a video time of 10.0 sets the flag, 11.0
            // clears it.
            if (streamed && BytesBuffered() < kFeedSize) {
                if (fClock.load() - fVideoTime.load() > kStarvedLag)
                    SetFlags(kFlagStarved);
                else
                    ClearFlags(kFlagStarved);
                return iFrameReady != 0;
            }
            Feed();
            RoutePages();
            continue;
        }
        iConsumedBytes.fetch_add(static_cast<s32>(s.oPacket.bytes));
        double lateness = 0.0;
        // A video time of 0 means that no frame has been decoded yet. The first one is taken
        // without a lateness test and gets its time after decoding.
        if (fVideoTime.load() > 0.0) {
            // The decoder still holds the position of the previous frame, so this is where the new
            // packet's frame starts. After frame 49 at 25 frames per second it is 50 * 0.04 = 2.00
            // s. With a clock of 2.10 the lateness is -0.10: negative means late, positive early.
            const double time =
                static_cast<double>(theora_granule_frame(&s.oTheoraState, s.oTheoraState.granulepos) + 1) *
                fFrameDuration;
            fVideoTime.store(time);
            lateness = time - fClock.load();
            if (lateness < 0.0) {
                // Too late to be shown: decoded for the frames that follow, without post-processing.
                theora_decode_packetin(&s.oTheoraState, &s.oPacket);
                // Takes effect at the next call, which lowers the level by one step.
                iPPIncrement = iPPLevel > 0 ? -1 : 0;
                ++packets;
                continue;
            }
        }
        SetTheoraLevel(iPPLevel);
        theora_decode_packetin(&s.oTheoraState, &s.oPacket);
        if (fVideoTime.load() == 0.0)
            fVideoTime.store(
                static_cast<double>(theora_granule_frame(&s.oTheoraState, s.oTheoraState.granulepos) + 1) *
                fFrameDuration);
        const theora_info& info = s.oTheoraInfo;
        // More than a quarter of a frame in hand, 0.01 s at 25 frames per second, raises the level
        // by one at the next call. Between late and this margin the earlier increment stays in
        // force.
        if (info.fps_numerator != 0 &&
            lateness > 0.25 * static_cast<double>(info.fps_denominator) / static_cast<double>(info.fps_numerator))
            iPPIncrement = iPPLevel < iPPLevelMax ? 1 : 0;
        // Tells the sound how far video is jumping. At 25 frames per second, 4 packets against a
        // count of 1 give an allowance of 0.16 s and a count of 4; a following single packet sets
        // the allowance to 0 and the count to 3. A jump of a second or more gives no allowance.
        if (packets >= iSkipCount && static_cast<float>(packets) < fFrameRate.load()) {
            fSkipAllowance = static_cast<float>(packets) * fFrameDuration;
            iSkipCount = packets;
        } else {
            fSkipAllowance = 0.0f;
            if (iSkipCount > 0) --iSkipCount;
        }
        iFrameReady = 1;
    }
    if (IsStreamed()) TrimIfLong();
    return iFrameReady != 0;
}

bool MOVMovie::OGGStreamDecodeFrame() {
    if ((GetFlags() & kFlagWaitingForData) || !pPixelBuffer || !pTexture) return false;
    MOVOggState& s = *pOgg;
    yuv_buffer yuv;
    std::memset(&yuv, 0, sizeof(yuv));
    if (theora_decode_YUVout(&s.oTheoraState, &yuv) != 0 || !yuv.y || !yuv.u || !yuv.v) return false;
    // Chroma planes have full size in 4:4:4, half the width in 4:2:2, and half the width and
    // height in 4:2:0.
    const u8 shiftX = s.oTheoraInfo.pixelformat == OC_PF_444 ? 0 : 1;
    const u8 shiftY = s.oTheoraInfo.pixelformat == OC_PF_420 ? 1 : 0;
    // The decoded frame must hold the picture region.
    if (static_cast<u32>(yuv.y_width) < static_cast<u32>(iPictureX) + iFrameWidth ||
        static_cast<u32>(yuv.y_height) < static_cast<u32>(iPictureY) + iFrameHeight)
        return false;
    MOVFrameConverter::Planes planes;
    // The planes are moved to the picture's corner, chroma by the shifted offsets. In 4:2:0 a
    // picture at (16, 8) starts at 8 luma rows plus 16 bytes and at 4 chroma rows plus 8 bytes.
    planes.pY = yuv.y + static_cast<ptrdiff_t>(iPictureY) * yuv.y_stride + iPictureX;
    const ptrdiff_t chromaOffset =
        static_cast<ptrdiff_t>(iPictureY >> shiftY) * yuv.uv_stride + (iPictureX >> shiftX);
    planes.pCb = yuv.u + chromaOffset;
    planes.pCr = yuv.v + chromaOffset;
    planes.iYStride = yuv.y_stride;
    planes.iCStride = yuv.uv_stride;
    planes.iChromaShiftX = shiftX;
    planes.iChromaShiftY = shiftY;
    const u32 texelSize = pTexture->GetTexelSize();
    const MOVFrameConverter::Layout layout = MOVFrameConverter::GetLayout(pTexture->GetFormat(), texelSize);
    const u32 width = iFrameWidth < iTextureWidth ? iFrameWidth : iTextureWidth;
    const u32 height = iFrameHeight < iTextureHeight ? iFrameHeight : iTextureHeight;
    // Rows are spaced by the texture's width, not the picture's: 640 pixels in a texture 1024 wide
    // with 4-byte texels still step 4096 bytes.
    const u32 pitch = static_cast<u32>(iTextureWidth) * texelSize;
    MOVFrameConverter::Convert(planes, width, height, pPixelBuffer, pitch, layout);
    // The key is applied after conversion, to 4-byte texels alone, over a width rounded down to an
    // even number: 641 becomes 640.
    if (texelSize == 4 && (GetFlags() & kFlagColorKey))
        MOVFrameConverter::ApplyColorKey(pPixelBuffer, (width / 2) * 2, height, pitch, layout, cColorKey);
    return true;
}

// Sound.

bool MOVMovie::OGGStreamBufferAndDecodeAudio() {
    if (iVorbisHeaders == 0 || (GetFlags() & kFlagWaitingForData)) return false;
    MOVOggState& s = *pOgg;
    oAudioLock.Lock();
    const bool waiting = aDecodedAudio.GetCount() != 0;
    oAudioLock.Unlock();
    // Nothing more until the back end has taken what is there.
    if (waiting) {
        iAudioReady.store(1);
        return true;
    }
    const double clock = fClock.load();
    // Zero marks sound that has not started. Its time is tied to the clock here, and decoding
    // begins with a later call.
    if (fAudioTime == 0.0) {
        fAudioTime = clock - fSkipAllowance;
        return true;
    }
    const u32 channels = static_cast<u32>(s.oVorbisInfo.channels);
    const double rate = static_cast<double>(s.oVorbisInfo.rate);
    // Samples per channel for half a frame: 960 at 48000 Hz and 25 frames per second. The loop
    // passes this when a block is larger or the sound is still behind the clock.
    s32 budget = static_cast<s32>(fFrameDuration * 0.5 * rate);
    do {
        float** pcm = nullptr;
        const int available = vorbis_synthesis_pcmout(&s.oVorbisDSP, &pcm);
        if (available <= 0) {
            const int result = ogg_stream_packetout(&s.oVorbisStream, &s.oPacket);
            if (result > 0) {
                iConsumedBytes.fetch_add(static_cast<s32>(s.oPacket.bytes));
                // A packet that fails to decode is left out, and the loop goes on with the next
                // one.
                if (vorbis_synthesis(&s.oVorbisBlock, &s.oPacket) == 0)
                    vorbis_synthesis_blockin(&s.oVorbisDSP, &s.oVorbisBlock);
            } else if (result == 0) {
                if (HandleEndOfData() || DrainIfRead()) break;
                // A streamed file waits for a whole feed; any other file has its last bytes read
                // here too, else sound in the file's last pages would wait for the video to read them.
                const bool streamed = IsStreamed();
                if (streamed) TrimIfLong();
                if (streamed && BytesBuffered() < kFeedSize) break;
                Feed();
                RoutePages();
            }
            // In a do loop this jumps to the condition at the bottom, not straight to the top, so
            // the budget and the sound's time are tested again.
            continue;
        }
        const u32 n = static_cast<u32>(available);
        // A block that starts too far behind the clock is decoded but not stored, which lets the
        // sound catch up. With an allowance and a frame duration of 0.04 s each and a clock of
        // 2.00, a block at 1.95 is kept and one at 1.90 is dropped.
        if (!(GetFlags() & kFlagStarved) && clock <= fAudioTime + fSkipAllowance + fFrameDuration) {
            oAudioLock.Lock();
            const u32 first = aDecodedAudio.AddEmpty(n * channels, false);
            if (first != kInvalidIndex) {
                // Fetched after AddEmpty, since growing the array can move its items.
                s16* out = aDecodedAudio.GetItems() + first;
                // The decoder gives one array per channel, while the output alternates the
                // channels sample by sample.
                for (u32 i = 0; i < n; ++i) {
                    for (u32 c = 0; c < channels; ++c) {
                        const float sample = pcm[c][i];
                        s16 value;
                        // Decoded sound can go beyond the range of -1 to 1, and converting such a
                        // value unclamped would not fit 16 bits. A sample of 0.5 becomes 16384.
                        if (sample > 1.0f)
                            value = 32767;
                        else if (sample < -1.0f)
                            value = -32767;
                        else
                            value = static_cast<s16>(std::rint(sample * 32767.0f));
                        *out++ = value;
                    }
                }
            }
            oAudioLock.Unlock();
        }
        // Dropped blocks are marked as read and counted in fAudioTime too; otherwise the decoder
        // would return the same samples again.
        vorbis_synthesis_read(&s.oVorbisDSP, available);
        fAudioTime += static_cast<double>(n) / rate;
        budget -= static_cast<s32>(n);
    } while (budget > 0 || fAudioTime <= clock + fSkipAllowance);
    oAudioLock.Lock();
    // Asked anew under the lock, because the back end may have emptied the array between the
    // blocks.
    const bool filled = aDecodedAudio.GetCount() != 0;
    oAudioLock.Unlock();
    iAudioReady.store(!(GetFlags() & kFlagStarved) && filled ? 1 : 0);
    return true;
}

// Progress.

float MOVMovie::OGGStreamGetPlaybackProgress() {
    oFile.LockStream(true);
    const u32 total = oFile.GetFileSize();
    const bool streamed = (oFile.GetStreamFlags() & File::kStreamFlagStreaming) != 0;
    oFile.LockStream(false);
    if (total == 0) return 0.0f;
    const s32 consumed = iConsumedBytes.load();
    // A consumed count of 995 out of 1000 bytes shows 0.99. The count reaches the total when
    // HandleEndOfData stores it, and a streamed file stays capped even then.
    if (consumed < 0 || static_cast<u32>(consumed) < total || streamed) {
        const float progress = static_cast<float>(consumed < 0 ? 0 : consumed) / static_cast<float>(total);
        return progress < 0.99f ? progress : 0.99f;
    }
    return 1.0f;
}

float MOVMovie::OGGStreamGetBufferProgress() {
    oFile.LockStream(true);
    const Buffer& stream = oFile.GetStream();
    const u32 size = stream.GetSize();
    const u32 capacity = stream.GetCapacity();
    const bool streamed = (oFile.GetStreamFlags() & File::kStreamFlagStreaming) != 0;
    const u32 read = iReadPosition;
    oFile.LockStream(false);
    if (size == 0) return 0.0f;
    if (!streamed) return 1.0f;
    // Measures everything held in the buffer, including bytes already read but not yet trimmed: 3
    // MB in a capacity of 4 MB give 0.75.
    if (read < size) {
        if (capacity == 0) return 0.0f;
        const float progress = static_cast<float>(size) / static_cast<float>(capacity);
        return progress < 0.99f ? progress : 0.99f;
    }
    return 1.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
