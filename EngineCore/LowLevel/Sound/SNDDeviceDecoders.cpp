// Sound device: the whole-file decoders of the sound resources, Ogg Vorbis and PlayStation ADPCM
// ("VAGp" files).
#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Sound/OGGMemoryFile.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns a complete sound file held in memory into PCM in a buffer the caller supplies. Ogg data
// must pass a signature check before a temporary OGGMemoryFile opens it, either to report its
// format and decoded size or to decode it. VAG data is decoded here block by block, with the two
// previous samples carried along as the filter's state. Reading the Ogg header first gives the
// output size to allocate, because the decode refuses a buffer smaller than the whole result.
bool LooksLikeOgg(const void* data, u32 size) { return data && size >= 4 && std::memcmp(data, "OggS", 4) == 0; }

// The VAG data starts after the 64-byte header; each block decodes to 28 samples.
constexpr u32 kVAGHeaderSize = 64;
constexpr u32 kVAGBlockSize = 16;
constexpr u32 kVAGSamplesPerBlock = 28;
// A block with this value in its second byte ends the decode and gives no samples itself.
constexpr u8 kVAGEndFlag = 7;
// The ADPCM prediction filters, in sixty-fourths.
const double kVAGFilters[5][2] = {{0.0, 0.0},
                                  {60.0 / 64.0, 0.0},
                                  {115.0 / 64.0, -52.0 / 64.0},
                                  {98.0 / 64.0, -55.0 / 64.0},
                                  {122.0 / 64.0, -60.0 / 64.0}};
}  // namespace

bool SNDDevice::ReadHeaderInfosOGG(const void* data, u32 size, u32& channels, u32& frequency, float& seconds,
                                   u32& bytes) {
    if (!LooksLikeOgg(data, size)) return false;
    OGGMemoryFile file;
    if (!file.Open(data, size)) return false;
    channels = file.GetChannelCount();
    frequency = file.GetFrequency();
    seconds = file.GetLengthInSeconds();
    const s32 length = file.GetLengthInBytes();
    // A length of zero or less is reported as 0 bytes although the call succeeds; DecompressOGG
    // refuses such a file.
    bytes = length > 0 ? static_cast<u32>(length) : 0;
    return true;
}

bool SNDDevice::DecompressOGG(const void* data, u32 size, u32 capacity, void* output, u32& decodedSize,
                              bool& tooSmall) {
    decodedSize = 0;
    tooSmall = false;
    if (!LooksLikeOgg(data, size)) return false;
    OGGMemoryFile file;
    if (!file.Open(data, size)) return false;
    const s32 length = file.GetLengthInBytes();
    if (length <= 0) return false;
    // Only this failure sets tooSmall, so the caller can tell a short buffer from unusable data.
    // Nothing has been decoded yet.
    if (static_cast<u32>(length) > capacity) {
        tooSmall = true;
        return false;
    }
    const s32 read = file.Read(output, capacity);
    if (read <= 0) return false;
    decodedSize = static_cast<u32>(read);
    return true;
}

bool SNDDevice::DecompressVAG(const void* data, u32 size, u32 capacity, void* output, u32& decodedSize, bool&) {
    decodedSize = 0;
    const u8* in = static_cast<const u8*>(data);
    u8* out = static_cast<u8*>(output);
    double h1 = 0.0;
    double h2 = 0.0;
    for (u32 at = kVAGHeaderSize; in && at + kVAGBlockSize <= size; at += kVAGBlockSize) {
        const u8* block = in + at;
        // Room is checked for a whole block, 28 samples of 2 bytes or 56 bytes, so a short output
        // ends on a block boundary. decodedSize never passes capacity, which keeps the unsigned
        // subtraction from wrapping.
        if (block[1] == kVAGEndFlag || capacity - decodedSize < kVAGSamplesPerBlock * 2) break;
        const u32 shift = block[0] & 0x0F;
        // Filters past the table predict nothing.
        const u32 predictor = block[0] >> 4;
        const double* filter = kVAGFilters[predictor <= 4 ? predictor : 0];
        for (u32 i = 0; i < kVAGSamplesPerBlock; ++i) {
            const u8 pair = block[2 + i / 2];
            // The low nibble of each byte is the earlier sample.
            const u32 nibble = (i & 1) ? (pair >> 4) : (pair & 0x0F);
            // Moving the nibble to the top of 16 bits gives it its sign before the shift scales
            // it: 0xF becomes 0xF000, or -4096, and a shift of 4 makes it -256.
            const s32 x = static_cast<s16>(static_cast<u16>(nibble << 12)) >> shift;
            const double y = x + h1 * filter[0] + h2 * filter[1];
            // The history keeps the value before rounding and clamping, so those errors don't feed
            // into later predictions.
            h2 = h1;
            h1 = y;
            double rounded = std::trunc(y + 0.5);
            rounded = rounded < -32768.0 ? -32768.0 : (rounded > 32767.0 ? 32767.0 : rounded);
            const u16 sample = static_cast<u16>(static_cast<s16>(rounded));
            out[decodedSize] = static_cast<u8>(sample & 0xFF);
            out[decodedSize + 1] = static_cast<u8>(sample >> 8);
            decodedSize += 2;
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
