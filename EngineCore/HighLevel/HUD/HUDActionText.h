// The text form of HUD action commands, as HUD templates store them: one command per line, "<T>"
// the command type in decimal, then argument tokens "<K,L>V" (K the argument kind, L the value's
// length in bytes, V the value). Names in component, timer and action tokens are resolved in the
// tree under an instance name ("<instance>.<name>").
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class HUDAction;
class HUDTree;

class HUDActionText {
public:
    // Argument kinds of a token.
    enum TokenKind : u8 {
        kTokenNumber = 1,
        kTokenString = 2,
        kTokenBoolean = 3,
        kTokenElement = 4,
        kTokenTimer = 5,
        kTokenAction = 6,
        kTokenNumberAlias = 7,
        kTokenRuntimeValue = 8
    };
    // Value bytes kept for strings and tag look-ups, terminator included.
    static constexpr u32 kValueBufferSize = 1024;
    // Characters a number value is read from.
    static constexpr u32 kNumberLength = 16;

    // Compiles the line of length bytes (no terminator needed; nothing past it is read) into one
    // command of the action: a line not starting with '<' gives type 0; a token without its ','
    // or '>', a value running past the line, or text between tokens ends the command there. An
    // unknown kind pushes nothing; a tag that does not fit the buffer resolves to null. False only
    // when the action refused the command.
    static bool CompileLine(HUDTree& tree, HUDAction& action, const char* instance, const char* line, u32 length);
};

}  // namespace EngineCore
}  // namespace Velmora
