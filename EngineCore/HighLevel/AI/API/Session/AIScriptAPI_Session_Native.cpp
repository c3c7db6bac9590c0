// The "session" package's native bindings, each one call of AIScriptAPISession as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetworkHandleArguments.h"
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPISession.h"
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPI_Session.h"

namespace Velmora {
namespace EngineCore {

int KVEX_AIScriptAPI_session_getStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISession::GetStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_session_getName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISession::GetName>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
