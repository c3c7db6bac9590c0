// AIStack, native plug-ins: the list of registered plug-ins and their packages as script tables.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/KVEX/KVEXPlugin.h"

namespace Velmora {
namespace EngineCore {

int AIScriptAPI_ai_callNativePluginFunction(lua_State* state);

namespace {

// A plug-in package function: the ai package's plug-in call with the function's number first.
int CallPluginFunction(lua_State* state) {
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    return AIScriptAPI_ai_callNativePluginFunction(state);
}

// Pushes a constant's script value: a number or a string (a null text is ""), nil for any other
// value.
void PushConstant(lua_State* state, const KVEX::AIVariable& value) {
    if (value.iTag == KVEX::AIVariable::kTagNumber)
        lua_pushnumber(state, value.fNumber);
    else if (value.iTag == KVEX::AIVariable::kTagString)
        lua_pushstring(state, value.szString ? value.szString : "");
    else
        lua_pushnil(state);
}

}  // namespace

bool AIStack::RegisterNativePlugin(KVEX::Plugin* plugin) {
    if (!plugin || IsNativePluginRegistered(plugin) || aNativePlugins.Add(plugin) == kInvalidIndex) return false;
    if (!RegisterNativePluginAPIPackages(plugin)) return false;
    if (KVEX::AIEngineAPI* api = plugin->GetAIEngineAPI()) RegisterNativeAPICallbacks(api);
    return true;
}

bool AIStack::RegisterNativePluginAPIPackages_Lua(KVEX::Plugin* plugin) {
    lua_State* state = pLuaState;
    if (!state) return false;
    for (u32 p = 0; p < plugin->GetAPIPackageCount(); ++p) {
        KVEX::AIPackage* package = plugin->GetAPIPackageAt(p);
        // A package without a name has no table to live in: skipped, its functions take no numbers.
        const char* name = package ? package->GetName() : nullptr;
        if (!name || !*name) continue;
        lua_getglobal(state, name);
        if (!lua_istable(state, -1)) {
            lua_pop(state, 1);
            lua_newtable(state);
            lua_pushvalue(state, -1);
            lua_setglobal(state, name);
        }
        for (u32 f = 0; f < package->GetFunctionCount(); ++f) {
            const KVEX::AIFunction* function = package->GetFunctionAt(f);
            if (!function || !function->szName) continue;
            const u32 number = AddNativePluginFunction(function);
            if (number == kInvalidIndex) {
                lua_pop(state, 1);
                return false;
            }
            lua_pushnumber(state, number);
            lua_pushcclosure(state, CallPluginFunction, 1);
            lua_setfield(state, -2, function->szName);
        }
        for (u32 c = 0; c < package->GetConstantCount(); ++c) {
            const KVEX::AIConstant* constant = package->GetConstantAt(c);
            if (!constant || !constant->szName) continue;
            if (aNativePluginConstants.Add(constant) == kInvalidIndex) {
                lua_pop(state, 1);
                return false;
            }
            PushConstant(state, constant->vValue);
            lua_setfield(state, -2, constant->szName);
        }
        lua_pop(state, 1);
    }
    return true;
}

bool AIStack::RegisterAllNativePluginsAPIPackages() {
    bool result = true;
    for (u32 i = 0; i < aNativePlugins.GetCount(); ++i) result = RegisterNativePluginAPIPackages(aNativePlugins[i]) && result;
    return result;
}

void AIStack::UnregisterAllNativePluginsAPIPackages() {
    aNativePluginFunctions.RemoveAll();
    aNativePluginConstants.RemoveAll();
}

void AIStack::UnregisterAllNativePlugins() {
    aNativePlugins.RemoveAll();
    UnregisterAllNativePluginsAPIPackages();
}

}  // namespace EngineCore
}  // namespace Velmora
