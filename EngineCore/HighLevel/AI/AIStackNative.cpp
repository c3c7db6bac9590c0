// AIStack, native side: loading the kernel's native API table, offering the native bindings to a
// table, and the exported entry through which host or plug-in code has its own table filled.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace KVEX {
AIEngineAPI* __pKVEXEAPIMI = nullptr;
}  // namespace KVEX

namespace Velmora {
namespace EngineCore {

bool AIStack::LoadNativeAPI(KVEX::AIEngineAPI* api) {
    if (api == KVEX::__pKVEXEAPIMI || !RegisterNativeAPICallbacks(api)) return false;
    pNativeAPI = api;
    KVEX::__pKVEXEAPIMI = api;
    return true;
}

bool AIStack::RegisterNativeAPICallbacks(KVEX::AIEngineAPI* api) {
    const ScriptAPI* scriptAPI = Kernel::GetInstance()->GetScriptAPI();
    if (!api || !scriptAPI) return false;
    const u32 count = scriptAPI->RegisterNativeAPICallbacks(api);
    Log::MessageF(Log::kCategoryDebug, "Registered %d native API functions", static_cast<int>(count));
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora

extern "C" __attribute__((visibility("default"))) bool RegisterAIEngineAPICallbacks(KVEX::AIEngineAPI* api) {
    return Velmora::EngineCore::AIStack::RegisterNativeAPICallbacks(api);
}
