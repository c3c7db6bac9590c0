// A user's environment as the script packages see it, free of Lua so that the native bindings and
// every package that acts on a user's environment call the same code. A null user gives the
// defaults: 0, "", nil, the status kStatusNone; setters then do nothing.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;

class AIScriptAPIEnvironment {
public:
    // The status a variable that does not exist reads.
    static constexpr u32 kStatusNone = 1;

    // A name argument as a key or a name for the host: all its bytes, so that a name holding a NUL
    // is no other name (the host refuses it); "" when it begins with a NUL.
    static String MakeName(StringView name);

    static u32 GetVariableCount(const GamePlayer* user);
    // "" past the last position.
    static String GetVariableNameAt(const GamePlayer* user, u32 index);
    // The variable of that name, added (nil) when missing, then set by the value's kind: a
    // boolean, a number or a string (its text up to a NUL; a string of digits stays a string). Any
    // other kind logs warning (scripting category) and leaves the variable as it was, a new one nil.
    static void SetVariable(GamePlayer* user, StringView name, const AIScriptValue& value, const char* warning);
    // The variable when it holds a boolean, a number or a string; null otherwise.
    static const AIVariable* GetVariable(GamePlayer* user, StringView name);
    // A name holding a '*' is a pattern ('*' any run, case counts, the whole name must match)
    // removing every variable it matches; another removes the variable of that exact name.
    static void UnsetVariable(GamePlayer* user, StringView name);
    static void ClearVariables(GamePlayer* user);
    // The variable's transfer status word; kStatusNone when it is missing.
    static u32 GetVariableStatus(GamePlayer* user, StringView name);
};

}  // namespace EngineCore
}  // namespace Velmora
