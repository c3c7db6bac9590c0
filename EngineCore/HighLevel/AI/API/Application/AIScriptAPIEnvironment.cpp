// A user's environment for the script packages: reading, setting and removing its variables,
// removal by pattern included.
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIEnvironment.h"

#include <cstring>

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Works on the environment of whichever GamePlayer the caller hands in and keeps no state of its
// own. A name arrives as a counted view, MakeName copies exactly that many bytes into a String,
// and that String is the key the user looks up, adds or removes by. Reads answer a null user or a
// missing entry with a default, while writes simply return.
String AIScriptAPIEnvironment::MakeName(StringView name) {
    String text;
    text.AddData(name.GetCharCount(), name.GetText());
    return text;
}

u32 AIScriptAPIEnvironment::GetVariableCount(const GamePlayer* user) {
    return user ? user->GetEnvironmentVariableCount() : 0;
}

String AIScriptAPIEnvironment::GetVariableNameAt(const GamePlayer* user, u32 index) {
    // Positions run from 0 to count - 1: with three variables 2 is the last one, and 3 already
    // gives "".
    if (!user || index >= user->GetEnvironmentVariableCount()) return String();
    return user->GetEnvironmentVariableNameAt(index);
}

void AIScriptAPIEnvironment::SetVariable(GamePlayer* user, StringView name, const AIScriptValue& value,
                                         const char* warning) {
    if (!user) return;
    AIVariable* variable = user->AddEnvironmentVariable(MakeName(name));
    // The user may refuse the name; then nothing is stored and no warning is logged, since the
    // warning is about the value's kind only.
    if (!variable) return;
    switch (value.eKind) {
        case AIScriptValue::kBoolean: variable->SetBooleanValue(value.bBoolean); break;
        case AIScriptValue::kNumber: variable->SetNumberValue(value.fNumber); break;
        case AIScriptValue::kString: variable->SetStringValue(String(value.oText.GetText())); break;
        default: Log::Warning(Log::kCategoryScripting, warning); break;
    }
}

const AIVariable* AIScriptAPIEnvironment::GetVariable(GamePlayer* user, StringView name) {
    const AIVariable* variable = user ? user->GetEnvironmentVariable(MakeName(name)) : nullptr;
    if (!variable) return nullptr;
    // A variable of another type is reported like a missing one, so callers need a single null
    // test. GetVariableStatus has no such filter and still reads its status.
    const AIVariable::Type type = variable->GetType();
    return type == AIVariable::kTypeBoolean || type == AIVariable::kTypeNumber || type == AIVariable::kTypeString
               ? variable
               : nullptr;
}

void AIScriptAPIEnvironment::UnsetVariable(GamePlayer* user, StringView name) {
    if (!user) return;
    const String key = MakeName(name);
    // The search stops at the first NUL, so a '*' behind one does not make a pattern: that name
    // takes the exact path with all its bytes.
    if (!std::strchr(key.GetText(), '*')) {
        user->RemoveEnvironmentVariable(key);
        return;
    }
    // From the last name back: a removal moves only the names already looked at, none is skipped,
    // and emptying the table moves nothing.
    for (u32 index = user->GetEnvironmentVariableCount(); index-- > 0;) {
        // With three variables index is 2, then 1, then 0. The loop tests before it decrements, so
        // an empty environment never gets here with a wrapped index.
        if (user->GetEnvironmentVariableNameAt(index).Match(key.GetText(), 0, true))
            user->RemoveEnvironmentVariableAt(index);
    }
}

void AIScriptAPIEnvironment::ClearVariables(GamePlayer* user) {
    if (user) user->RemoveAllEnvironmentVariables();
}

u32 AIScriptAPIEnvironment::GetVariableStatus(GamePlayer* user, StringView name) {
    // The type does not matter here, only whether the variable exists.
    const AIVariable* variable = user ? user->GetEnvironmentVariable(MakeName(name)) : nullptr;
    return variable ? variable->GetStatus() : kStatusNone;
}

}  // namespace EngineCore
}  // namespace Velmora
