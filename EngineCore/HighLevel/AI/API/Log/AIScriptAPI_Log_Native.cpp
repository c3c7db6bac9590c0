// The "log" package's native bindings: the same lines as the script bindings, built from native
// values in a buffer of their own.
#include <cstring>

#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPILogText.h"
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The natives' own buffer: native code runs on the main thread only.
AIScriptAPILogText oNativeText;

int Write(int argc, const KVEX::AIVariable* args, void (*write)(int category, const char* text)) {
    // Nothing is even formatted while the log is off.
    if (!Log::IsEnabled()) return 0;
    if (argc == 1 && args[0].iTag == KVEX::AIVariable::kTagString) {
        write(Log::kCategoryScripting, args[0].szString ? args[0].szString : "");
        return 0;
    }
    oNativeText.Empty();
    for (int i = 0; i < argc; ++i) {
        const KVEX::AIVariable& value = args[i];
        switch (value.iTag) {
            case KVEX::AIVariable::kTagNil:
                oNativeText.AppendNil();
                break;
            case KVEX::AIVariable::kTagNumber:
                oNativeText.AppendNumber(value.fNumber);
                break;
            case KVEX::AIVariable::kTagString:
                if (value.szString) {
                    oNativeText.AppendString(
                        value.szString, static_cast<u32>(strnlen(value.szString, AIScriptAPILogText::kMaxStringBytes)));
                }
                break;
            case KVEX::AIVariable::kTagBoolean:
                oNativeText.AppendBoolean(value.GetBooleanValue());
                break;
            case KVEX::AIVariable::kTagHandle:
                oNativeText.AppendHandle(ReadNativeHandleEntry(argc, args, i));
                break;
            default:
                // Any other tag adds nothing.
                break;
        }
    }
    write(Log::kCategoryScripting, oNativeText.GetText());
    return 0;
}
}  // namespace

int KVEX_AIScriptAPI_log_message(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return Write(argc, args, Log::Message);
}
int KVEX_AIScriptAPI_log_warning(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return Write(argc, args, Log::Warning);
}
int KVEX_AIScriptAPI_log_error(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return Write(argc, args, Log::Error);
}
int KVEX_AIScriptAPI_log_enable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&Log::Enable>(argc, args, results);
}
int KVEX_AIScriptAPI_log_isEnabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&Log::IsEnabled>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
