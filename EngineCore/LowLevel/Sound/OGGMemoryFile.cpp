// Ogg Vorbis decoding over memory through libvorbisfile with reading callbacks of our own.
#include "EngineCore/LowLevel/Sound/OGGMemoryFile.h"

#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>

namespace Velmora {
namespace EngineCore {

// Copies like fread but returns bytes, not items; the two agree for the item size of 1 that
// libvorbisfile asks with.
size_t OGGMemoryFile::VorbisRead(void* destination, size_t size, size_t count, void* source) {
    OGGMemoryFile* file = static_cast<OGGMemoryFile*>(source);
    if (file->iPosition >= file->iSize) return 0;
    const size_t left = file->iSize - file->iPosition;
    size_t wanted = size * count;
    // If the product wrapped, dividing it does not give count back, and the request becomes all
    // that is left.
    if (size != 0 && wanted / size != count) wanted = left;
    const size_t n = wanted < left ? wanted : left;
    std::memcpy(destination, file->pData + file->iPosition, n);
    file->iPosition += static_cast<u32>(n);
    return n;
}

int OGGMemoryFile::VorbisSeek(void* source, s64 offset, int whence) {
    OGGMemoryFile* file = static_cast<OGGMemoryFile*>(source);
    const s64 size = file->iSize;
    s64 position = file->iPosition;
    switch (whence) {
        case SEEK_SET:
            position = offset < size ? offset : size;
            break;
        case SEEK_CUR:
            // Forward moves stop at the end: with size 100 and position 90, an offset of 20 adds
            // 10. A negative offset is added whole and checked below.
            position += offset < size - position ? offset : size - position;
            break;
        case SEEK_END:
            position = size;
            break;
        default:
            return 0;
    }
    // A move back past the start stops at the start.
    file->iPosition = static_cast<u32>(position < 0 ? 0 : position);
    return 0;
}

// Nothing to release, as the bytes belong to the caller.
int OGGMemoryFile::VorbisClose(void*) { return 1; }

long OGGMemoryFile::VorbisTell(void* source) {
    return static_cast<long>(static_cast<OGGMemoryFile*>(source)->iPosition);
}

bool OGGMemoryFile::Open(const void* data, u32 size) {
    Close();
    pVorbisFile = static_cast<OggVorbis_File*>(std::calloc(1, sizeof(OggVorbis_File)));
    if (!pVorbisFile) return false;
    // The memory fields must be set before ov_open_callbacks, which already reads the headers
    // through VorbisRead.
    pData = static_cast<const u8*>(data);
    iSize = data ? size : 0;
    iPosition = 0;
    // The decoder keeps this object's address as its source, so the object must not move while
    // open.
    const ov_callbacks callbacks = {VorbisRead, VorbisSeek, VorbisClose, VorbisTell};
    if (ov_open_callbacks(this, pVorbisFile, nullptr, 0, callbacks) != 0) {
        // The decoder frees what it made on failure.
        std::free(pVorbisFile);
        pVorbisFile = nullptr;
        pData = nullptr;
        iSize = 0;
        iPosition = 0;
        return false;
    }
    // Both pointers lead into the decoder's own data and die with it, so Close clears them too.
    pInfo = ov_info(pVorbisFile, -1);
    pComment = ov_comment(pVorbisFile, -1);
    return true;
}

void OGGMemoryFile::Close() {
    if (pVorbisFile) {
        // ov_clear frees what the decoder allocated but not the struct itself, which came from
        // calloc in Open.
        ov_clear(pVorbisFile);
        std::free(pVorbisFile);
        pVorbisFile = nullptr;
    }
    pInfo = nullptr;
    pComment = nullptr;
    pData = nullptr;
    iSize = 0;
    iPosition = 0;
}

bool OGGMemoryFile::Rewind() {
    if (!pVorbisFile) return true;
    return ov_seekable(pVorbisFile) && ov_pcm_seek(pVorbisFile, 0) == 0;
}

s32 OGGMemoryFile::Read(void* destination, u32 length) {
    if (!pVorbisFile) return 0;
    char* out = static_cast<char*>(destination);
    u32 written = 0;
    int section = 0;
    while (written < length) {
        // One call may yield far less than asked, hence the loop. The arguments 0, 2, 1 choose
        // little-endian, two-byte, signed samples.
        const long got = ov_read(pVorbisFile, out + written, static_cast<int>(length - written), 0, 2, 1, &section);
        // A negative code ends the read with -1 even if earlier passes wrote bytes.
        if (got < 0) return -1;
        if (got == 0) break;
        written += static_cast<u32>(got);
    }
    return static_cast<s32>(written);
}

u32 OGGMemoryFile::GetChannelCount() const { return pInfo ? static_cast<u32>(pInfo->channels) : 0; }

u32 OGGMemoryFile::GetFrequency() const { return pInfo ? static_cast<u32>(pInfo->rate) : 0; }

s32 OGGMemoryFile::GetNominalBitRate() const { return pInfo ? static_cast<s32>(pInfo->bitrate_nominal) : 0; }

s32 OGGMemoryFile::GetMinimalBitRate() const { return pInfo ? static_cast<s32>(pInfo->bitrate_lower) : 0; }

s32 OGGMemoryFile::GetMaximalBitRate() const { return pInfo ? static_cast<s32>(pInfo->bitrate_upper) : 0; }

bool OGGMemoryFile::IsSeekable() const { return pVorbisFile && ov_seekable(pVorbisFile); }

s32 OGGMemoryFile::GetLengthInBytes() const {
    if (!IsSeekable()) return -1;
    // The total counts samples per channel: 44100 of them in stereo make 44100 * 2 * 2 = 176400
    // bytes.
    return static_cast<s32>(ov_pcm_total(pVorbisFile, -1) * GetChannelCount() * 2);
}

float OGGMemoryFile::GetLengthInSeconds() const {
    return IsSeekable() ? static_cast<float>(ov_time_total(pVorbisFile, -1)) : 0.0f;
}

float OGGMemoryFile::GetReadCursorInSeconds() const {
    return IsSeekable() ? static_cast<float>(ov_time_tell(pVorbisFile)) : 0.0f;
}

u32 OGGMemoryFile::GetReadCursorInBytes() const {
    return IsSeekable() ? static_cast<u32>(ov_pcm_tell(pVorbisFile) * GetChannelCount() * 2) : 0;
}

bool OGGMemoryFile::SetReadCursorInBytes(u32 bytes) {
    if (!IsSeekable()) return false;
    // Keeps the division below from dividing by zero.
    const u32 channels = GetChannelCount() ? GetChannelCount() : 1;
    // The reverse of GetReadCursorInBytes: 176400 bytes in stereo give sample 44100. The divisions
    // round down, so a position inside a frame goes to that frame's start.
    ov_pcm_seek(pVorbisFile, (bytes / channels) / 2);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
