// A small Lua 5.0 chunk writer for tests: function prototypes described in memory are written in
// the 5.0 layout with a chosen byte order and int, size_t and number sizes, so that tests can make
// chunks the 5.0 compiler would never emit.
#pragma once

#include <string>

#include "EngineCore/HighLevel/Scripting/LuaChunkFunction.h"

namespace Velmora {
namespace Test {

struct Lua50Layout {
    bool bBigEndian = false;
    EngineCore::u8 iIntSize = 4;
    EngineCore::u8 iSizeTSize = 4;
    EngineCore::u8 iNumberSize = 4;
};

// Instruction words in the 5.0 encoding; RK operands name constant k as 250 + k.
EngineCore::u32 Ins50(EngineCore::u32 op, EngineCore::u32 a, EngineCore::u32 b, EngineCore::u32 c);
EngineCore::u32 Ins50Bx(EngineCore::u32 op, EngineCore::u32 a, EngineCore::u32 bx);
EngineCore::u32 Ins50Jump(EngineCore::u32 op, EngineCore::u32 a, EngineCore::s32 offset);

EngineCore::LuaChunkConstant NumberConstant(double value);
EngineCore::LuaChunkConstant StringConstant(const std::string& text);

// The chunk's bytes: header, test number, then the main function.
std::string AssembleLua50(const EngineCore::LuaChunkFunction& main, const Lua50Layout& layout = Lua50Layout());

}  // namespace Test
}  // namespace Velmora
