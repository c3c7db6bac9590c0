// An Ogg Vorbis decoder over a block of memory the caller owns and keeps alive while it is open.
// Decoded PCM is 16-bit signed little-endian, channels interleaved.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

struct OggVorbis_File;
struct vorbis_info;
struct vorbis_comment;

namespace Velmora {
namespace EngineCore {

class OGGMemoryFile {
public:
    OGGMemoryFile() = default;
    ~OGGMemoryFile() { Close(); }
    OGGMemoryFile(const OGGMemoryFile&) = delete;
    OGGMemoryFile& operator=(const OGGMemoryFile&) = delete;

    // False (and closed) when the data is not an Ogg Vorbis stream.
    bool Open(const void* data, u32 size);
    void Close();
    bool IsOpen() const { return pVorbisFile != nullptr; }
    // True when not open, or when the stream seeks back to its start.
    bool Rewind();
    // Bytes written, fewer at the end of the stream; -1 on a decoding error.
    s32 Read(void* destination, u32 length);

    u32 GetChannelCount() const;
    u32 GetFrequency() const;
    s32 GetNominalBitRate() const;
    s32 GetMinimalBitRate() const;
    s32 GetMaximalBitRate() const;
    bool IsSeekable() const;
    // -1 unless open and seekable.
    s32 GetLengthInBytes() const;
    float GetLengthInSeconds() const;
    float GetReadCursorInSeconds() const;
    u32 GetReadCursorInBytes() const;
    bool SetReadCursorInBytes(u32 bytes);

    // The decoder's reading callbacks; the source is the file itself.
    static size_t VorbisRead(void* destination, size_t size, size_t count, void* source);
    static int VorbisSeek(void* source, s64 offset, int whence);
    static int VorbisClose(void* source);
    static long VorbisTell(void* source);

private:
    const u8* pData = nullptr;
    u32 iSize = 0;
    u32 iPosition = 0;
    OggVorbis_File* pVorbisFile = nullptr;
    vorbis_info* pInfo = nullptr;
    vorbis_comment* pComment = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
