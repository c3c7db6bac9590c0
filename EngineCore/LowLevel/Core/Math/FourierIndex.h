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

    // value (below 2^bitCount) with the order of its low bitCount bits reversed; branch-free.
    static u32 Reverse(u32 value, u32 bitCount) {
        if (bitCount == 0) return 0;
        value = ((value >> 1) & 0x55555555u) | ((value & 0x55555555u) << 1);
        value = ((value >> 2) & 0x33333333u) | ((value & 0x33333333u) << 2);
        value = ((value >> 4) & 0x0F0F0F0Fu) | ((value & 0x0F0F0F0Fu) << 4);
        return __builtin_bswap32(value) >> (32 - bitCount);
    }
};

}  // namespace EngineCore
}  // namespace Velmora
