// The "debug" package's native bindings, each one call of AIScriptAPIDebug as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPIDebug.h"
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPI_Debug.h"

namespace Velmora {
namespace EngineCore {

// The parameters are written out here instead of through AISCRIPTAPI_NATIVE_PARAMETERS because
// they stay unnamed; the other bindings use the names argc, args and results that the macro
// supplies. The result array is left as it was and 0 is returned, matching the script twin.
int KVEX_AIScriptAPI_debug_drawLine(int, const KVEX::AIVariable*, KVEX::AIVariable*) { return 0; }
// Script and native callers reach the same static operation, so a change to AIScriptAPIDebug shows
// on both sides. What differs is the wrapper: this one works on an argument array and a result
// array instead of a Lua state.
int KVEX_AIScriptAPI_debug_getTotalMemoryUsed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetTotalMemoryUsed>(argc, args, results);
}
// Declared by hand in the header, not by the .def. The two signatures have to be kept alike: a
// different parameter list here would define a separate overload and leave callers of the declared
// one without a definition at link time.
int KVEX_AIScriptAPI_debug_getGraphicMemoryUsed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetGraphicMemoryUsed>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_getLastFrameTotalDrawCalls(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetLastFrameTotalDrawCalls>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_getLastFrameTotalTriangles(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetLastFrameTotalTriangles>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_getLastFrameTotalVertices(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetLastFrameTotalVertices>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_getLastFrameTotalCompiledShaders(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetLastFrameTotalCompiledShaders>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_getLastFrameTotalLinkedShaders(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetLastFrameTotalLinkedShaders>(argc, args, results);
}
// The operation gives a float in seconds, where the counters around it give a u32; the template
// takes the type from the function's address, so the call looks the same.
int KVEX_AIScriptAPI_debug_getLastFrameTotalShaderCompileTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetLastFrameTotalShaderCompileTime>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_getLastFrameTotalShaderLinkTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetLastFrameTotalShaderLinkTime>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_getFailedToCompileShaderList(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetFailedToCompileShaderList>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_getCompiledShaderList(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetCompiledShaderList>(argc, args, results);
}
// Text in and text out: the list is read from the arguments and the answer goes through the
// results.
int KVEX_AIScriptAPI_debug_getEstimatedShaderVariations(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::GetEstimatedShaderVariations>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_compileShaderList(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::CompileShaderList>(argc, args, results);
}
// The other binding with a handwritten declaration, so its signature has to follow the header in
// the same way.
int KVEX_AIScriptAPI_debug_destroyAllShaders(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::DestroyAllShaders>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_dumpLoadedResources(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::DumpLoadedResources>(argc, args, results);
}
int KVEX_AIScriptAPI_debug_dumpLoadedModels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::DumpLoadedModels>(argc, args, results);
}
// Takes the filter number and then the switch, as the script twin does, and the operation returns
// nothing to store.
int KVEX_AIScriptAPI_debug_setDisplayFilter(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDebug::SetDisplayFilter>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
