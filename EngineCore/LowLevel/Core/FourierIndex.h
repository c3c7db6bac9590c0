// Index arithmetic shared by the radix-2 Fourier transforms: power-of-two sizes and bit reversal.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class FourierIndex {
public:
    static bool IsPowerOfTwo(s32 n) { return n > 0 && (n & (n - 1)) == 0; }

    // log2 of a power of two.
    static u32 Log2(u32 powerOfTwo) {
        u32 bits = 0;
        while ((1u << bits) < powerOfTwo) ++bits;
        return bits;
    }

    // value with the order of its low bitCount bits reversed.
    static u32 Reverse(u32 value, u32 bitCount) {
        u32 reversed = 0;
        for (u32 b = 0; b < bitCount; ++b) {
            reversed = (reversed << 1) | (value & 1);
            value >>= 1;
        }
        return reversed;
    }

    // Steps a bit-reversed counter over n = 2^bits: from Reverse(i, bits) to Reverse(i + 1, bits).
    static u32 NextReversed(u32 reversed, u32 n) {
        u32 bit = n >> 1;
        while (reversed & bit) {
            reversed ^= bit;
            bit >>= 1;
        }
        return reversed | bit;
    }
};

}  // namespace EngineCore
}  // namespace Velmora
