// One function prototype of a precompiled Lua chunk, held in memory between reading a Lua 5.0 chunk
// and writing the Lua 5.1 one: header bytes, debug information, constants, nested prototypes and
// the instruction words (in the encoding of the version at hand).
#pragma once

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct LuaChunkConstant {
    enum Type : u8 { kNil = 0, kNumber = 3, kString = 4 };

    u8 iType = kNil;
    double fNumber = 0.0;
    std::string sString;
};

struct LuaChunkLocal {
    std::string sName;
    s32 iStartPC = 0;
    s32 iEndPC = 0;
};

struct LuaChunkFunction {
    // Without a source name a nested function shows its parent's.
    bool bHasSource = false;
    std::string sSource;
    s32 iLineDefined = 0;
    u8 iUpvalueCount = 0;
    u8 iParameterCount = 0;
    // 5.0: 0 or 1; 5.1: the vararg flags (1 has `arg`, 2 is vararg, 4 needs `arg`).
    u8 iVarargFlags = 0;
    u8 iMaxStackSize = 0;
    // Empty, or one source line per instruction.
    std::vector<s32> aLines;
    std::vector<LuaChunkLocal> aLocals;
    // Empty, or one name per upvalue.
    std::vector<std::string> aUpvalueNames;
    std::vector<LuaChunkConstant> aConstants;
    std::vector<LuaChunkFunction> aFunctions;
    std::vector<u32> aCode;
};

}  // namespace EngineCore
}  // namespace Velmora
