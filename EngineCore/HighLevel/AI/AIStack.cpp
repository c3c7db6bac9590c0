// AIStack, object side: construction and destruction, rebuilding the runtime, the reset after a
// script call and the registry of models.
#include "EngineCore/HighLevel/AI/AIStack.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Entries reserved at construction, so that handles made during play normally allocate nothing.
constexpr u32 kReservedHandles = 64;
}  // namespace

AIStack::AIStack()
    : iFlags(0),
      pRunningInstance(nullptr),
      pScriptAPI(nullptr),
      iHandleBase(1),
      pLuaState(nullptr),
      iStateSerial(0),
      iDispatchRef(LUA_NOREF),
      iThisKeyRef(LUA_NOREF),
      pVariableAccessor(nullptr),
      pVariableSlotAccessor(nullptr),
      iGCThreshold(0),
      iNativeStringPoolSize(KVEX::AIVariable::kDefaultStringPoolSize),
      pNativeAPI(nullptr),
      iCallDepth(0),
      iCallCount(0),
      iErrorCount(0) {
    aTemporaryHandles.Grow(kReservedHandles);
    Reinit();
}

AIStack::~AIStack() {
    UnregisterAllNativePlugins();
    UnregisterAllAIModels();
    UnregisterAllAPIPackages();
    UnregisterAllAPIFunctions();
    UnregisterAllAPIConstants();
    // Empty outside a script call; a stack destroyed during one still frees what it owns.
    ClearTemporaryHandles();
    if (pLuaState) lua_close(pLuaState);
}

bool AIStack::Reinit() {
    UnregisterAllAIModels();
    UnregisterAllAPIPackages();
    UnregisterAllAPIFunctions();
    UnregisterAllAPIConstants();
    // A pool that cannot grow fails the next outermost call instead.
    ResetNativeStringPool();
    if (!Reinit_Lua()) return false;
    if (pScriptAPI) LoadScriptAPI_Lua(pScriptAPI);
    Log::Message(Log::kCategoryDebug, "Registered scripting packages");
    // The plug-ins stay listed; their packages go into the new state.
    UnregisterAllNativePluginsAPIPackages();
    RegisterAllNativePluginsAPIPackages();
    if (pNativeAPI && pNativeAPI != KVEX::__pKVEXEAPIMI) LoadNativeAPI(pNativeAPI);
    CallGC_Lua(true);
    return true;
}

bool AIStack::IsAIModelInTable(const AIModel* model) const {
    u32 index;
    return oRegisteredModels.SearchIndex(model, index);
}

void AIStack::UnregisterAIModel(AIModel* model) {
    u32 index;
    if (!oRegisteredModels.SearchIndex(model, index)) return;
    ReleaseModelKeys(oRegisteredModels.GetValueAt(index));
    oRegisteredModels.RemoveAt(index);
    Log::MessageF(Log::kCategoryDebug, "Unregistered AIModel '%s'", model->GetName().GetText());
    model->Release();
}

void AIStack::UnregisterAllAIModels() {
    while (oRegisteredModels.GetCount() > 0) UnregisterAIModel(oRegisteredModels.GetValueAt(0).pModel);
    oRootTableNames.RemoveAll(false);
    Log::Message(Log::kCategoryDebug, "Unregistered all AIModels");
}

}  // namespace EngineCore
}  // namespace Velmora
