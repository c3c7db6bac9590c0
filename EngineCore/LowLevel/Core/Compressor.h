// Whole-block compression: zlib both ways, LZMA and UCL (NRV2B) decoding for pack contents.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// Every operation takes the source bytes, their count, the destination and the destination's
// capacity in *dstLength; on success *dstLength is the number of bytes produced. The decoders
// refuse an empty source with a log line.
class Compressor {
public:
    // zlib stream at level 9; the destination must hold zlib's worst case (n / 1000 + n + 32).
    static bool CompressZLIB(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength);
    // True when the whole stream inflated into the capacity.
    static bool DecompressZLIB(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength);
    // 5 property bytes followed by a raw LZMA stream. True when the decoder reached the end marker
    // or filled the destination, having produced at least one byte.
    static bool DecompressLZMA(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength);
    // NRV2B block; *dstLength is set to the bytes produced in every case. True only when the end
    // marker was reached and the whole input consumed.
    static bool DecompressUCL(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength);
    // Not supported: log a warning and return false.
    static bool CompressLZMA(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength);
    static bool CompressUCL(const unsigned char* src, u32 srcLength, unsigned char* dst, u32* dstLength);

    // The most bytes srcLength stored bytes can decode to. Deflate codes at best 258 bytes in two
    // bits (1032 bytes per input byte); for LZMA see Compressor.cpp.
    static u64 GetDecodedBoundZLIB(u32 srcLength);
    static u64 GetDecodedBoundLZMA(u32 srcLength);
    // An NRV2B block has no useful bound (a repeated-offset match codes any length in a few
    // dozen bits), so its exact decoded size is read from the block's codes without decoding it.
    // False when the codes do not reach the end marker exactly at the end of the input.
    static bool GetDecodedSizeUCL(const unsigned char* src, u32 srcLength, u32* size);
};

}  // namespace EngineCore
}  // namespace Velmora
