// AIStack, Lua side: script packages in the state. The first package of the registry is set up
// whole when the state opens; every other package member is set the first time a registered model's
// compiled code names it, so the state holds only what the game's models use.
#include <cstring>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The binding of the ai package's variable accessor in the registry, null when it has none.
int (*FindVariableAccessor(const ScriptAPI& api, ScriptAPIVariableSlotAccessor* slotAccessor))(lua_State*) {
    for (u32 p = 0; p < api.GetPackageCount(); ++p) {
        const ScriptAPIPackage* package = api.GetPackageAt(p);
        // Names are compared exactly, case included. A package that is null or has no name is
        // passed over, so strcmp never gets a null pointer.
        if (!package || !package->GetName() || std::strcmp(package->GetName(), AIStack::kAIPackageName) != 0) continue;
        for (u32 f = 0; f < package->GetFunctionsCount(); ++f) {
            const ScriptAPIFunction* row = package->GetFunctionAt(f);
            if (row && row->szName && std::strcmp(row->szName, AIStack::kVariableAccessorName) == 0) {
                *slotAccessor = package->GetVariableSlotAccessor();
                // The first row with the accessor's name ends the search, even if its function
                // pointer is null. The slot accessor is written only on this path, so the caller
                // has to clear it beforehand.
                return row->pFunction;
            }
        }
    }
    return nullptr;
}
}  // namespace

// Carries the arguments of SetPackageMember through RunProtected and brings the outcome back. If
// both rows were given, only the function's would be set.
struct AIStack::PackageMemberCall : ProtectedCall {
    const char* szPackage;
    // Both null: only the package's table is wanted (made when the global is nil).
    const ScriptAPIFunction* pFunctionRow;
    const ScriptAPIConstant* pConstantRow;
    // Tells a finished call from one that returned early without a Lua error, as when the
    // package's global is not a table.
    bool bDone;
};

bool AIStack::OpenPackageTable(const ScriptAPIPackage* package) { return SetPackageMember(package, nullptr, nullptr); }

bool AIStack::SetPackageMember(const ScriptAPIPackage* package, const ScriptAPIFunction* function,
                               const ScriptAPIConstant* constant) {
    const char* name = package->GetName();
    if (!name || !EnterState()) return false;
    PackageMemberCall call;
    call.pFunction = PackageMemberInState;
    call.szPackage = name;
    call.pFunctionRow = function;
    call.pConstantRow = constant;
    call.bDone = false;
    // Both tests are needed: RunProtected reports on the call, bDone on whether the function got
    // to its end.
    return RunProtected(call) && call.bDone;
}

void AIStack::PackageMemberInState(lua_State* state, ProtectedCall& protectedCall) {
    PackageMemberCall& call = static_cast<PackageMemberCall&>(protectedCall);
    lua_getfield(state, LUA_GLOBALSINDEX, call.szPackage);
    const bool tableOnly = !call.pFunctionRow && !call.pConstantRow;
    // Only a table-only call makes a missing table. A member call that finds nil stops at the
    // table check below, so the table has to be opened before its members are set.
    if (tableOnly && lua_isnil(state, -1)) {
        lua_pop(state, 1);
        lua_newtable(state);
        // lua_setfield pops the value it stores; the copy keeps the table on the stack for the
        // check below.
        lua_pushvalue(state, -1);
        lua_setfield(state, LUA_GLOBALSINDEX, call.szPackage);
    }
    // A global that holds some other value is left as it is, and bDone stays false.
    if (!lua_istable(state, -1)) return;
    if (call.pFunctionRow) {
        lua_pushstring(state, call.pFunctionRow->szName);
        lua_pushcfunction(state, call.pFunctionRow->pFunction);
        lua_settable(state, -3);
    } else if (call.pConstantRow) {
        lua_pushstring(state, call.pConstantRow->szName);
        switch (call.pConstantRow->iType) {
            case ScriptAPIConstant::kTypeString:
                lua_pushstring(state, call.pConstantRow->szString);
                break;
            case ScriptAPIConstant::kTypeNumber:
                lua_pushnumber(state, call.pConstantRow->fNumber);
                break;
            default:
                // A constant of another type is assigned nil, so its key reads as absent, yet the
                // call still counts as done and the row is recorded as registered.
                lua_pushnil(state);
                break;
        }
        lua_settable(state, -3);
    }
    call.bDone = true;
}

bool AIStack::LoadScriptAPI_Lua(ScriptAPI* api) {
    pScriptAPI = api;
    pVariableSlotAccessor = nullptr;
    // CallAIPackageFunction and CallVariableAccessor compare this pointer with the function they
    // find in the ai table. A match takes the direct path; if a script has put another function
    // there, that one is called the ordinary way.
    pVariableAccessor = api ? FindVariableAccessor(*api, &pVariableSlotAccessor) : nullptr;
    if (!api || api->GetPackageCount() == 0) return true;
    RegisterScriptAPIPackage_Lua(api->GetPackageAt(0));
    return true;
}

bool AIStack::RegisterScriptAPIPackage_Lua(const ScriptAPIPackage* package) {
    if (!package) return false;
    OpenPackageTable(package);
    for (u32 i = 0; i < package->GetFunctionsCount(); ++i) {
        const ScriptAPIFunction* row = package->GetFunctionAt(i);
        if (!row || !row->szName || !row->pFunction) continue;
        // Only rows that were really set are recorded, so a failed one is tried again when a model
        // depends on it.
        if (SetPackageMember(package, row, nullptr)) oRegisteredFunctions.Add(row, row);
    }
    for (u32 i = 0; i < package->GetConstantsCount(); ++i) {
        const ScriptAPIConstant* row = package->GetConstantAt(i);
        if (!row || !row->szName) continue;
        if (SetPackageMember(package, nullptr, row)) oRegisteredConstants.Add(row, row);
    }
    CallGC_Lua(true);
    oRegisteredPackages.Add(package, package);
    return true;
}

bool AIStack::RegisterAIModelAPIDependencies_Lua(AIModel* model) {
    if (!pScriptAPI || !model || !model->RebuildAPIDependencies(pScriptAPI)) return false;
    u32 index;
    // The package's table first, once per state.
    auto openPackage = [this, &index](const ScriptAPIPackage* package) {
        // The search needs somewhere to write the index, but only its result matters here.
        if (oRegisteredPackages.SearchIndex(package, index)) return true;
        if (!OpenPackageTable(package)) return false;
        oRegisteredPackages.Add(package, package);
        return true;
    };
    for (const AIModel::APIFunctionsDependency& dependency : model->GetAPIFunctionsDependencies().GetValues()) {
        const ScriptAPIFunction* row = dependency.pFunction;
        // Rows are recorded for the whole state, not per model: if two models name the same
        // function, it is set for the first and skipped for the second, which leaves alone
        // whatever a script has stored under that name in between.
        if (!row || !row->szName || !row->pFunction || oRegisteredFunctions.SearchIndex(row, index)) continue;
        // The order matters: the member is set only once the package's table has been opened,
        // because setting a member does not create it.
        if (openPackage(dependency.pPackage) && SetPackageMember(dependency.pPackage, row, nullptr))
            oRegisteredFunctions.Add(row, row);
    }
    for (const AIModel::APIConstantsDependency& dependency : model->GetAPIConstantsDependencies().GetValues()) {
        const ScriptAPIConstant* row = dependency.pConstant;
        if (!row || !row->szName || oRegisteredConstants.SearchIndex(row, index)) continue;
        if (openPackage(dependency.pPackage) && SetPackageMember(dependency.pPackage, nullptr, row))
            oRegisteredConstants.Add(row, row);
    }
    CallGC_Lua(true);
    // Rows that could not be set do not make the result false; they stay unrecorded, and the next
    // model that names them tries again.
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
