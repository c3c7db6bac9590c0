// The "log" script package: script messages, warnings and errors written to the engine log in
// category Scripting, each line built from any number of arguments of any type, and the switch of
// the whole engine log.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Log : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Log oInstance;

private:
    constexpr AIScriptAPI_Log();
};

// The bindings, one per row (AIScriptAPI_Log.def):
// message, warning, error (...): nothing while the log is off; else one string argument is logged
// whole, and any other arguments are joined into one text (AIScriptAPILogText).
// enable (bEnable), isEnabled: the engine log's switch, which silences the engine's own lines and
// the host's callbacks too.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.def"

// The native twins (AIScriptAPI_Log_Native.cpp), which build their lines in a buffer of their own.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.def"

}  // namespace EngineCore
}  // namespace Velmora
