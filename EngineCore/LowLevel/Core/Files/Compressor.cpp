// Compressor over zlib, liblzma's raw LZMA1 decoder and UCL's safe NRV2B decoder.
#include "EngineCore/LowLevel/Core/Files/Compressor.h"

#include <lzma.h>
#include <ucl/ucl.h>
#include <zlib.h>

#include <cstdlib>

#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// DecompressLZMA expects its source to open with this many bytes of coder properties, with the raw
// LZMA1 stream directly behind them.
constexpr u32 kLZMAPropertiesSize = 5;

// The LZMA decoder's own allocations go straight to the C heap, outside the engine's counters.
void* LZMAMemoryWrapper_malloc(void*, size_t count, size_t size) { return std::malloc(count * size); }
void LZMAMemoryWrapper_free(void*, void* block) { std::free(block); }
const lzma_allocator kLZMAAllocator = {LZMAMemoryWrapper_malloc, LZMAMemoryWrapper_free, nullptr};

// The static runs ucl_init on the first call only and keeps its result, so a failed start is not
// tried again.
bool InitUCL() {
    static const bool initialised = ucl_init() == UCL_E_OK;
    return initialised;
}
}  // namespace

// dstLength holds the capacity of dst on entry and the compressed size on success; a failure
// leaves it unchanged.
bool Compressor::CompressZLIB(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength) {
    uLongf length = *dstLength;
    if (compress2(dst, &length, src, srcLength, 9) != Z_OK) return false;
    *dstLength = static_cast<u32>(length);
    return true;
}

bool Compressor::DecompressZLIB(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength) {
    uLongf length = *dstLength;
    if (uncompress(dst, &length, src, srcLength) != Z_OK) return false;
    *dstLength = static_cast<u32>(length);
    return true;
}

// Needs the five property bytes and a non-empty destination. *dstLength changes only on success.
bool Compressor::DecompressLZMA(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength) {
    if (!src || srcLength < kLZMAPropertiesSize || !dst || *dstLength == 0) return false;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], &kLZMAAllocator, src, kLZMAPropertiesSize) != LZMA_OK) return false;

    lzma_stream stream = LZMA_STREAM_INIT;
    stream.allocator = &kLZMAAllocator;
    lzma_ret result = lzma_raw_decoder(&stream, filters);
    // The options were allocated through kLZMAAllocator and the decoder no longer needs them once
    // it is set up, so they are freed here whether or not that worked.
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

    // An end marker accepts any size, while data without one must fill dst exactly. With
    // *dstLength at 1000, 600 bytes pass only if the marker followed them; 1000 bytes pass without
    // it.
    const bool finished =
        result == LZMA_STREAM_END || ((result == LZMA_OK || result == LZMA_BUF_ERROR) && produced == *dstLength);
    if (!finished || produced == 0) return false;
    *dstLength = produced;
    return true;
}

// Unlike the other decoders this one writes *dstLength on failure too: 0 when UCL did not start,
// otherwise the length the decoder left.
bool Compressor::DecompressUCL(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength) {
    if (!InitUCL()) {
        *dstLength = 0;
        return false;
    }
    ucl_uint length = *dstLength;
    // The safe variant checks bounds as it decodes, taking the incoming length as the limit for
    // dst.
    const int result = ucl_nrv2b_decompress_safe_8(src, srcLength, dst, &length, nullptr);
    *dstLength = static_cast<u32>(length);
    return result == UCL_E_OK;
}

// Always fails after the warning, leaving dst and *dstLength untouched.
bool Compressor::CompressLZMA(const unsigned char*, u32, unsigned char*, u32*) {
    Log::Warning(Log::kCategoryNone, "LZMA compression not supported in this version...");
    return false;
}

// Only compression is refused; DecompressUCL still reads UCL data.
bool Compressor::CompressUCL(const unsigned char*, u32, unsigned char*, u32*) {
    Log::Warning(Log::kCategoryNone, "UCL compression not supported anymore, use ZLIB instead...");
    return false;
}

}  // namespace EngineCore
}  // namespace Velmora
