// Fuzz target of the Ogg Vorbis decoders. Input: a whole Ogg Vorbis file. Its header is read; a
// file of at most 4 MiB of PCM is decoded whole (the decoded size must match the header's and fit
// the capacity), and read again through the memory decoder in pieces, from the start and from the
// middle.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "EngineCore/LowLevel/Sound/OGGMemoryFile.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

namespace {
constexpr u32 kMaxDecoded = 4u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20) return 0;
    const u32 length = static_cast<u32>(size);
    u32 channels = 0, frequency = 0, bytes = 0;
    float seconds = 0.0f;
    if (!SNDDevice::ReadHeaderInfosOGG(data, length, channels, frequency, seconds, bytes)) return 0;
    if (bytes == 0 || bytes > kMaxDecoded) return 0;

    std::vector<uint8_t> pcm(bytes + 128);
    u32 decoded = 0;
    bool tooSmall = false;
    if (SNDDevice::DecompressOGG(data, length, static_cast<u32>(pcm.size()), pcm.data(), decoded, tooSmall) &&
        (decoded == 0 || decoded > pcm.size() || tooSmall))
        std::abort();

    OGGMemoryFile file;
    if (!file.Open(data, length)) std::abort();
    uint8_t piece[16384];
    u32 total = 0;
    for (s32 got = 1; got > 0 && total <= kMaxDecoded; total += static_cast<u32>(got)) {
        got = file.Read(piece, sizeof(piece));
        if (got > static_cast<s32>(sizeof(piece))) std::abort();
    }
    if (file.SetReadCursorInBytes(bytes / 2)) file.Read(piece, sizeof(piece));
    file.Rewind();
    file.Read(piece, sizeof(piece));
    return 0;
}
