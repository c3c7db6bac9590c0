// The "debug" package: its tables and bindings, each one call of AIScriptAPIDebug.
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPI_Debug.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPIDebug.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The rows come from AIScriptAPI_Debug.def, which is included again under another macro for the
// constants below and, in the header, for the declarations. A function added there therefore gets
// its row and declarations by itself, but its body still has to be written in this file. The end
// row has to stay last, because it closes the table.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPI_Debug.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The second pass over the same .def, now with the constant macro defined instead of the function
// macro, so this pass yields constants.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPI_Debug.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// Being constexpr lets the instance below be initialised as a constant, without depending on the
// order in which other files' static objects are constructed. Both tables have to be defined above
// it.
constexpr AIScriptAPI_Debug::AIScriptAPI_Debug() : AIScriptAPIPackage("debug", kFunctions, kConstants) {}

// Stands after the constructor's body, which must be known here for the constant initialisation.
// The constructor is private, so code outside the class cannot make another instance.
const AIScriptAPI_Debug AIScriptAPI_Debug::oInstance;

// The state is not touched, so the arguments are ignored whatever their number or type. Returning
// 0 tells Lua that there are no results.
int AIScriptAPI_debug_drawLine(lua_State*) { return 0; }
// The operation is a template argument, so its parameter and result types are known to the binding
// at compile time. The int handed back is, by Lua's convention, the number of results.
int AIScriptAPI_debug_getTotalMemoryUsed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetTotalMemoryUsed>(state);
}
int AIScriptAPI_debug_getGraphicMemoryUsed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetGraphicMemoryUsed>(state);
}
int AIScriptAPI_debug_getLastFrameTotalDrawCalls(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetLastFrameTotalDrawCalls>(state);
}
int AIScriptAPI_debug_getLastFrameTotalTriangles(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetLastFrameTotalTriangles>(state);
}
int AIScriptAPI_debug_getLastFrameTotalVertices(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetLastFrameTotalVertices>(state);
}
int AIScriptAPI_debug_getLastFrameTotalCompiledShaders(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetLastFrameTotalCompiledShaders>(state);
}
int AIScriptAPI_debug_getLastFrameTotalLinkedShaders(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetLastFrameTotalLinkedShaders>(state);
}
int AIScriptAPI_debug_getLastFrameTotalShaderCompileTime(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetLastFrameTotalShaderCompileTime>(state);
}
int AIScriptAPI_debug_getLastFrameTotalShaderLinkTime(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetLastFrameTotalShaderLinkTime>(state);
}
int AIScriptAPI_debug_getFailedToCompileShaderList(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetFailedToCompileShaderList>(state);
}
int AIScriptAPI_debug_getCompiledShaderList(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetCompiledShaderList>(state);
}
// The one operation here with both an argument and a result: a program list goes in as text and
// text comes out.
int AIScriptAPI_debug_getEstimatedShaderVariations(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::GetEstimatedShaderVariations>(state);
}
// Takes the same space-separated form that getCompiledShaderList returns, so a script can keep
// that text and pass it back later.
int AIScriptAPI_debug_compileShaderList(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::CompileShaderList>(state);
}
int AIScriptAPI_debug_destroyAllShaders(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::DestroyAllShaders>(state);
}
// The dump goes to the log, so the script gets no value to inspect.
int AIScriptAPI_debug_dumpLoadedResources(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::DumpLoadedResources>(state);
}
int AIScriptAPI_debug_dumpLoadedModels(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::DumpLoadedModels>(state);
}
// The arguments follow the operation's order: the filter number first, then the switch. The filter
// is a plain u32, so numbers outside the DisplayFilter enum get through to the operation too.
int AIScriptAPI_debug_setDisplayFilter(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDebug::SetDisplayFilter>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
