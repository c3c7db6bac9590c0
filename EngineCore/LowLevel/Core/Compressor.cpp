// Compressor over zlib, liblzma's raw LZMA1 decoder and UCL's safe NRV2B decoder.
#include "EngineCore/LowLevel/Core/Compressor.h"

#include <lzma.h>
#include <ucl/ucl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "EngineCore/LowLevel/Core/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u32 kLZMAPropertiesSize = 5;
// liblzma's smallest dictionary.
constexpr u32 kLZMAMinDictionary = 4096;

constexpr u64 kZLIBMaxRatio = 1032;
// LZMA's adaptive probabilities are 11-bit and stop at 2017/2048, so every coded decision takes
// at least log2(2048 / 2017) = 0.0220 bits of input. The cheapest bytes are a repeated match of
// the longest length, 273 bytes for 14 decisions (4 for the match kind, 10 for the length):
// 273 / (14 * 0.0220) = 886 bytes per input bit, 7089.3 per input byte. Counting the range
// coder's 5 starting bytes and its last, unnormalised range (at most 14 bits), the output of
// n >= 10 bytes is below 7089.3 * (n - 10) + 12406, under 7090 * n. (xz -9e turns 400 MiB of
// zeros into 59,246 such bytes: 7079 to 1.)
constexpr u64 kLZMAMaxRatio = 7090;

// NRV2B codes, read as the UCL decoder reads them: literals and match lengths add to the size.
constexpr u32 kUCLEndOffset = 0xFFFFFFFFu;
constexpr u32 kUCLMaxOffsetCode = 0xFFFFFFu + 3;
constexpr u32 kUCLFarOffset = 0xD00;

class NRV2BReader {
public:
    NRV2BReader(const unsigned char* src, u32 srcLength) : pSrc(src), iLength(srcLength), iPosition(0), iBits(0) {}
    // The next bit, most significant first, from bytes fetched as the codes need them.
    bool Bit(u32& bit) {
        if (iBits & 0x7F) {
            iBits *= 2;
        } else {
            if (iPosition >= iLength) return false;
            iBits = pSrc[iPosition++] * 2u + 1;
        }
        bit = (iBits >> 8) & 1;
        return true;
    }
    bool Byte(u32& byte) {
        if (iPosition >= iLength) return false;
        byte = pSrc[iPosition++];
        return true;
    }
    // The decoder's variable-length number: value = value * 2 + bit until a stop bit.
    bool Gamma(u32& value, u32 limit) {
        u32 bit = 0, stop = 0;
        do {
            if (!Bit(bit)) return false;
            value = value * 2 + bit;
            if (value > limit || !Bit(stop)) return false;
        } while (!stop);
        return true;
    }
    bool AtEnd() const { return iPosition == iLength; }

private:
    const unsigned char* pSrc;
    u32 iLength;
    u32 iPosition;
    u32 iBits;
};

bool RefuseEmpty(const unsigned char* src, u32 srcLength, const char* operation) {
    if (src && srcLength > 0) return false;
    Log::WarningF(Log::kCategoryNone, "Compressor::%s : empty source refused", operation);
    return true;
}

// The LZMA decoder's own allocations go straight to the C heap, outside the engine's counters.
void* LZMAMemoryWrapper_malloc(void*, size_t count, size_t size) { return std::malloc(count * size); }
void LZMAMemoryWrapper_free(void*, void* block) { std::free(block); }
const lzma_allocator kLZMAAllocator = {LZMAMemoryWrapper_malloc, LZMAMemoryWrapper_free, nullptr};

bool InitUCL() {
    static const bool initialised = ucl_init() == UCL_E_OK;
    return initialised;
}
}  // namespace

bool Compressor::CompressZLIB(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength) {
    uLongf length = *dstLength;
    if (compress2(dst, &length, src, srcLength, 9) != Z_OK) return false;
    *dstLength = static_cast<u32>(length);
    return true;
}

bool Compressor::DecompressZLIB(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength) {
    if (RefuseEmpty(src, srcLength, "DecompressZLIB")) return false;
    uLongf length = *dstLength;
    if (uncompress(dst, &length, src, srcLength) != Z_OK) return false;
    *dstLength = static_cast<u32>(length);
    return true;
}

bool Compressor::DecompressLZMA(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength) {
    if (RefuseEmpty(src, srcLength, "DecompressLZMA")) return false;
    if (srcLength < kLZMAPropertiesSize || !dst || *dstLength == 0) return false;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], &kLZMAAllocator, src, kLZMAPropertiesSize) != LZMA_OK) return false;
    // No match reaches further back than the destination is long: a larger declared dictionary
    // would only be memory the decoder never uses.
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    options->dict_size = std::min(options->dict_size, std::max(*dstLength, kLZMAMinDictionary));

    lzma_stream stream = LZMA_STREAM_INIT;
    stream.allocator = &kLZMAAllocator;
    lzma_ret result = lzma_raw_decoder(&stream, filters);
    LZMAMemoryWrapper_free(nullptr, filters[0].options);
    if (result != LZMA_OK) return false;

    stream.next_in = src + kLZMAPropertiesSize;
    stream.avail_in = srcLength - kLZMAPropertiesSize;
    stream.next_out = dst;
    stream.avail_out = *dstLength;
    // Decode until the end marker, a full destination, an error, or input that runs out.
    do {
        result = lzma_code(&stream, LZMA_RUN);
    } while (result == LZMA_OK && stream.avail_out > 0 && stream.avail_in > 0);
    if (result == LZMA_OK && stream.avail_out > 0) {
        // All input was taken; whatever the decoder still holds back comes out on one more call.
        result = lzma_code(&stream, LZMA_RUN);
    }
    const u32 produced = static_cast<u32>(stream.total_out);
    lzma_end(&stream);

    const bool finished =
        result == LZMA_STREAM_END || ((result == LZMA_OK || result == LZMA_BUF_ERROR) && produced == *dstLength);
    if (!finished || produced == 0) return false;
    *dstLength = produced;
    return true;
}

bool Compressor::DecompressUCL(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength) {
    if (RefuseEmpty(src, srcLength, "DecompressUCL") || !InitUCL()) {
        *dstLength = 0;
        return false;
    }
    ucl_uint length = *dstLength;
    const int result = ucl_nrv2b_decompress_safe_8(src, srcLength, dst, &length, nullptr);
    *dstLength = static_cast<u32>(length);
    return result == UCL_E_OK;
}

u64 Compressor::GetDecodedBoundZLIB(u32 srcLength) { return srcLength * kZLIBMaxRatio; }

u64 Compressor::GetDecodedBoundLZMA(u32 srcLength) { return srcLength * kLZMAMaxRatio; }

bool Compressor::GetDecodedSizeUCL(const unsigned char* src, u32 srcLength, u32* size) {
    if (RefuseEmpty(src, srcLength, "GetDecodedSizeUCL")) return false;
    NRV2BReader reader(src, srcLength);
    u64 total = 0;
    u32 lastOffset = 1;
    for (;;) {
        u32 bit = 0;
        for (;;) {
            if (!reader.Bit(bit)) return false;
            if (!bit) break;
            u32 literal;
            if (!reader.Byte(literal)) return false;
            ++total;
        }
        u32 offset = 1;
        if (!reader.Gamma(offset, kUCLMaxOffsetCode)) return false;
        if (offset == 2) {
            offset = lastOffset;
        } else {
            u32 low;
            if (!reader.Byte(low)) return false;
            offset = (offset - 3) * 256 + low;
            if (offset == kUCLEndOffset) break;
            lastOffset = ++offset;
        }
        u32 high = 0, length = 0;
        if (!reader.Bit(high) || !reader.Bit(length)) return false;
        length += high * 2;
        if (length == 0) {
            length = 1;
            if (!reader.Gamma(length, 0xFFFFFFFFu / 2)) return false;
            length += 2;
        }
        // The match copies length + 1 bytes, one more for a far offset.
        total += static_cast<u64>(length) + 1 + (offset > kUCLFarOffset ? 1 : 0);
        if (total > 0xFFFFFFFFu) return false;
    }
    if (!reader.AtEnd()) return false;
    *size = static_cast<u32>(total);
    return true;
}

bool Compressor::CompressLZMA(const unsigned char*, u32, unsigned char*, u32*) {
    Log::Warning(Log::kCategoryNone, "LZMA compression not supported in this version...");
    return false;
}

bool Compressor::CompressUCL(const unsigned char*, u32, unsigned char*, u32*) {
    Log::Warning(Log::kCategoryNone, "UCL compression not supported anymore, use ZLIB instead...");
    return false;
}

}  // namespace EngineCore
}  // namespace Velmora
