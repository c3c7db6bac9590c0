// Checks every instruction of a Lua 5.0 function tree before it is translated: registers below the
// function's stack size, constant, upvalue and nested-function indices, jump targets, the shapes of
// loops, closures and open call results, and a final RETURN. What passes here translates into code
// the Lua 5.1 virtual machine runs safely.
#pragma once

#include <string>

#include "EngineCore/HighLevel/Scripting/LuaChunkFunction.h"

namespace Velmora {
namespace EngineCore {

class LuaChunkValidator {
public:
    // False with GetError() set on the first fault found.
    bool Validate(const LuaChunkFunction& main);
    const std::string& GetError() const { return sError; }

private:
    bool ValidateFunction(const LuaChunkFunction& function);
    bool ValidateHeader(const LuaChunkFunction& function);
    bool ValidateInstruction(const LuaChunkFunction& function, u32 pc, std::vector<u8>& roles);
    bool Fail(const char* reason, u32 pc);

    std::string sError;
};

}  // namespace EngineCore
}  // namespace Velmora
