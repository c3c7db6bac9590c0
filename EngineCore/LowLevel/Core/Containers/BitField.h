// Fixed sets of 32 and 256 bits (the keyboard state, GPU program option bits).
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class BitField32 {
public:
    BitField32() : iBits(0) {}
    explicit BitField32(u32 bits) : iBits(bits) {}
    void Set(u32 bit) { iBits |= 1u << (bit & 31); }
    void Clear(u32 bit) { iBits &= ~(1u << (bit & 31)); }
    bool Test(u32 bit) const { return (iBits >> (bit & 31)) & 1u; }
    void ClearAll() { iBits = 0; }
    u32 GetBits() const { return iBits; }

private:
    u32 iBits;
};

// Bit k is bit k mod 32 of word k / 32.
class BitField256 {
public:
    BitField256() { ClearAll(); }
    void Set(u32 bit) { aWords[(bit & 255) >> 5] |= 1u << (bit & 31); }
    void Clear(u32 bit) { aWords[(bit & 255) >> 5] &= ~(1u << (bit & 31)); }
    bool Test(u32 bit) const { return (aWords[(bit & 255) >> 5] >> (bit & 31)) & 1u; }
    void ClearAll() {
        for (u32& word : aWords) word = 0;
    }
    u32 GetWord(u32 index) const { return aWords[index & 7]; }

private:
    u32 aWords[8];
};

}  // namespace EngineCore
}  // namespace Velmora
