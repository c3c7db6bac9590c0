// The "user" package: its tables and bindings, each one call of AIScriptAPIUser.
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUser.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUserHandle.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Binds the operations of AIScriptAPIUser to Lua and gathers them into the package named "user".
// Rows of the .def file fill the function and constant tables, which the constructor passes to the
// package base. When a script calls a binding, it reads the user handle and the other arguments
// from the Lua stack, runs the operation and returns how many results it pushed. Plain signatures
// go through the AIScriptAPIBinding template; bindings with optional arguments, several results, a
// variable number of values or values of free type are written out by hand.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The same .def is read a second time with the constant macro set, so functions and constants stay
// in one list. The end row has to remain last in both tables.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

using U = AIScriptAPIUser;

// Lua counts arguments from 1, so the handle is argument 1. The argument object dies at the end of
// the expression, but the plain pointer it returns does not point into it.
GamePlayer* ReadUser(lua_State* state) { return AIScriptAPIArgument<GamePlayer*>(state, 1).Get(); }

// The senders read the user, the delay of a posted event, the model and event names, then every
// further value in order.
int SendUserEvent(lua_State* state, AIScriptAPIUserEvent::Mode mode) {
    // The user is resolved before the event is built, so a bad handle costs no further argument
    // reads.
    GamePlayer* user = ReadUser(state);
    // Sends nothing and gives the script no result, not even a false, so a script cannot tell this
    // from an event that was sent.
    if (!user) return 0;
    // A posted event has its delay at 2, which moves the names up by one. postEvent(user, 5, "M",
    // "onX", a) has the model at 3, the event at 4 and values from 5; sendEvent(user, "M", "onX",
    // a) has them at 2, 3 and from 4.
    const int modelIndex = mode == AIScriptAPIUserEvent::kPosted ? 3 : 2;
    // Both names are held as locals because Get() gives text read in place, and that text is still
    // needed when Send runs at the end.
    const TextArgument model(state, modelIndex);
    const TextArgument event(state, modelIndex + 1);
    AIScriptAPIUserEvent message(user, event.Get(), mode);
    // Values start just after the event name and run to the top of the stack, so a call without
    // extra values adds none. The order of the Add calls is the order of the arguments.
    for (int i = modelIndex + 2; i <= lua_gettop(state); ++i) message.Add(ReadValueArgument(state, i));
    // The values are copied: dropped from the stack, they leave a nested handler the room a call
    // needs whatever their number. The names stay, read in place.
    lua_settop(state, modelIndex + 1);
    // The delay can still be read after the stack was cut: for a posted event the cut keeps
    // arguments 1 to 4 and the delay is argument 2. The other modes pass 0.
    message.Send(model.Get(), mode == AIScriptAPIUserEvent::kPosted ? ReadNumberArgument(state, 2) : 0.0f);
    return 0;
}
}  // namespace

// Being constexpr and defined ahead of oInstance, the constructor can build the instance as a
// constant, without depending on the order in which other files initialise their statics.
constexpr AIScriptAPI_User::AIScriptAPI_User() : AIScriptAPIPackage("user", kFunctions, kConstants) {}

// The constructor is private, so other code reaches the package through this object instead of
// building its own.
const AIScriptAPI_User AIScriptAPI_User::oInstance;

// The operation is a template argument, so this and the similar bindings below need no argument
// code: the template works from the operation's signature, and the returned int is the number of
// results for Lua.
int AIScriptAPI_user_getSceneName(lua_State* state) { return AIScriptAPIBinding<&U::GetSceneName>(state); }
int AIScriptAPI_user_isLocal(lua_State* state) { return AIScriptAPIBinding<&U::IsLocal>(state); }
int AIScriptAPI_user_getID(lua_State* state) { return AIScriptAPIBinding<&U::GetID>(state); }
// The three senders share SendUserEvent and differ in the mode, which decides both how the event
// is delivered and where its arguments lie.
int AIScriptAPI_user_sendEvent(lua_State* state) { return SendUserEvent(state, AIScriptAPIUserEvent::kQueued); }
int AIScriptAPI_user_sendEventImmediate(lua_State* state) {
    return SendUserEvent(state, AIScriptAPIUserEvent::kImmediate);
}
// The one sender with a delay, given as argument 2 ahead of the model name.
int AIScriptAPI_user_postEvent(lua_State* state) { return SendUserEvent(state, AIScriptAPIUserEvent::kPosted); }
// The script names of the sound source bindings contain "Local" while the operations' names do
// not, so search for both forms when changing one.
int AIScriptAPI_user_setLocalSoundSourceObject(lua_State* state) {
    return AIScriptAPIBinding<&U::SetSoundSourceObject>(state);
}
// The handle kind is named here, so the object is pushed as an object handle. A null user is
// passed on, and the operation deals with it.
int AIScriptAPI_user_getLocalSoundSourceObject(lua_State* state) {
    return PushHandleResult(state, AIStack::kHandleObject, U::GetSoundSourceObject(ReadUser(state)));
}
int AIScriptAPI_user_setLocalSoundSourceRolloffFactor(lua_State* state) {
    return AIScriptAPIBinding<&U::SetSoundSourceRolloffFactor>(state);
}
int AIScriptAPI_user_getLocalSoundSourceRolloffFactor(lua_State* state) {
    return AIScriptAPIBinding<&U::GetSoundSourceRolloffFactor>(state);
}
int AIScriptAPI_user_setLocalSoundSourceReferenceDistance(lua_State* state) {
    return AIScriptAPIBinding<&U::SetSoundSourceReferenceDistance>(state);
}
int AIScriptAPI_user_getLocalSoundSourceReferenceDistance(lua_State* state) {
    return AIScriptAPIBinding<&U::GetSoundSourceReferenceDistance>(state);
}
int AIScriptAPI_user_getAIModelCount(lua_State* state) { return AIScriptAPIBinding<&U::GetAIModelCount>(state); }
int AIScriptAPI_user_getAIModelNameAt(lua_State* state) { return AIScriptAPIBinding<&U::GetAIModelNameAt>(state); }
int AIScriptAPI_user_hasAIModel(lua_State* state) { return AIScriptAPIBinding<&U::HasAIModel>(state); }
int AIScriptAPI_user_hasAIEventHandler(lua_State* state) { return AIScriptAPIBinding<&U::HasAIEventHandler>(state); }
int AIScriptAPI_user_setDisplay(lua_State* state) { return AIScriptAPIBinding<&U::SetDisplay>(state); }
int AIScriptAPI_user_setViewport(lua_State* state) { return AIScriptAPIBinding<&U::SetViewport>(state); }
// Gives four separate results, not a table. Lua returns them in the order they are pushed, so the
// script receives viewport[0] first, and the returned count has to match the pushes.
int AIScriptAPI_user_getViewport(lua_State* state) {
    float viewport[4];
    // The array starts uninitialised, so the binding relies on this call to fill all four values,
    // whatever the user is.
    U::GetViewport(ReadUser(state), viewport);
    for (float value : viewport) PushNumberResult(state, value);
    return 4;
}
int AIScriptAPI_user_setClearMode(lua_State* state) { return AIScriptAPIBinding<&U::SetClearMode>(state); }
int AIScriptAPI_user_getClearMode(lua_State* state) { return AIScriptAPIBinding<&U::GetClearMode>(state); }
int AIScriptAPI_user_enableRendering(lua_State* state) { return AIScriptAPIBinding<&U::EnableRendering>(state); }
int AIScriptAPI_user_isRenderingEnabled(lua_State* state) { return AIScriptAPIBinding<&U::IsRenderingEnabled>(state); }
int AIScriptAPI_user_setRenderPriority(lua_State* state) { return AIScriptAPIBinding<&U::SetRenderPriority>(state); }
int AIScriptAPI_user_getRenderPriority(lua_State* state) { return AIScriptAPIBinding<&U::GetRenderPriority>(state); }
int AIScriptAPI_user_getActiveCamera(lua_State* state) { return AIScriptAPIBinding<&U::GetActiveCamera>(state); }
int AIScriptAPI_user_setActiveCamera(lua_State* state) { return AIScriptAPIBinding<&U::SetActiveCamera>(state); }
int AIScriptAPI_user_getScene(lua_State* state) { return AIScriptAPIBinding<&U::GetScene>(state); }
// The streaming URL counts only when the call passes exactly the user, the name and the URL.
int AIScriptAPI_user_setScene(lua_State* state) {
    const TextArgument url(state, 3);
    // Kept as a local because its address is passed to SetScene and has to stay valid during that
    // call.
    const StringView text = url.Get();
    // A null pointer means no URL, which differs from an empty one: two arguments pass null, three
    // pass the address even if the text is empty, and four pass null again.
    return AIScriptAPIPushResult(
        state, U::SetScene(ReadUser(state), TextArgument(state, 2).Get(), lua_gettop(state) == 3 ? &text : nullptr));
}
int AIScriptAPI_user_startScenePreloading(lua_State* state) {
    // The count decides which optional arguments are present: the model table is argument 3 and
    // the files per frame argument 4.
    const int count = lua_gettop(state);
    const AIVariable::Table* models =
        count >= 3
            ? static_cast<const AIVariable::Table*>(ReadHandleArgument(state, 3, HandleKindBit(AIStack::kHandleTable)))
            : nullptr;
    // Without argument 4 one file per frame is used. A given number goes through the helper of
    // AIScriptAPIUsers, so the conversion rule is kept in one place.
    const u8 files = count >= 4 ? AIScriptAPIUsers::FilesPerFrame(ReadNumberArgument(state, 4)) : 1;
    return PushBooleanResult(state,
                             U::StartScenePreloading(ReadUser(state), TextArgument(state, 2).Get(), models, files));
}
int AIScriptAPI_user_getScenePreloadingStatus(lua_State* state) {
    return AIScriptAPIBinding<&U::GetScenePreloadingStatus>(state);
}
int AIScriptAPI_user_getAIVariable(lua_State* state) {
    // The stack of the running AI is needed beside the Lua state, since PushAIVariable takes it to
    // turn the variable into a Lua value.
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const AIVariable* variable =
        U::FindAIVariable(ReadUser(state), TextArgument(state, 2).Get(), TextArgument(state, 3).Get());
    // Both pointers are dereferenced below, so either being null ends here. The script still gets
    // one result, nil, and cannot tell an unknown variable from one that holds nil.
    if (!stack || !variable) {
        lua_pushnil(state);
        return 1;
    }
    PushAIVariable(state, *stack, *variable);
    return 1;
}
int AIScriptAPI_user_setAIVariable(lua_State* state) {
    // The pointer is not const: the assignment below writes through it into the variable that was
    // found.
    AIVariable* variable =
        U::FindAIVariable(ReadUser(state), TextArgument(state, 2).Get(), TextArgument(state, 3).Get());
    // The && keeps a null variable from being dereferenced, so argument 4 is read only once the
    // variable is found. False stands for both an unknown variable and a refused assignment.
    return PushBooleanResult(state, variable && AssignAIVariable(state, 4, *variable));
}
int AIScriptAPI_user_getAIState(lua_State* state) { return AIScriptAPIBinding<&U::GetAIState>(state); }
int AIScriptAPI_user_addAIModel(lua_State* state) { return AIScriptAPIBinding<&U::AddAIModel>(state); }
int AIScriptAPI_user_removeAIModel(lua_State* state) { return AIScriptAPIBinding<&U::RemoveAIModel>(state); }
int AIScriptAPI_user_enableAIModel(lua_State* state) { return AIScriptAPIBinding<&U::EnableAIModel>(state); }
int AIScriptAPI_user_clearEnvironment(lua_State* state) { return AIScriptAPIBinding<&U::ClearEnvironment>(state); }
int AIScriptAPI_user_saveEnvironment(lua_State* state) { return AIScriptAPIBinding<&U::SaveEnvironment>(state); }
int AIScriptAPI_user_loadEnvironment(lua_State* state) { return AIScriptAPIBinding<&U::LoadEnvironment>(state); }
int AIScriptAPI_user_deleteEnvironment(lua_State* state) { return AIScriptAPIBinding<&U::DeleteEnvironment>(state); }
int AIScriptAPI_user_getEnvironmentStatus(lua_State* state) {
    return AIScriptAPIBinding<&U::GetEnvironmentStatus>(state);
}
int AIScriptAPI_user_getEnvironmentSaveResult(lua_State* state) {
    return AIScriptAPIBinding<&U::GetEnvironmentSaveResult>(state);
}
int AIScriptAPI_user_getEnvironmentLoadResult(lua_State* state) {
    return AIScriptAPIBinding<&U::GetEnvironmentLoadResult>(state);
}
int AIScriptAPI_user_getEnvironmentDeleteResult(lua_State* state) {
    return AIScriptAPIBinding<&U::GetEnvironmentDeleteResult>(state);
}
int AIScriptAPI_user_setEnvironmentName(lua_State* state) { return AIScriptAPIBinding<&U::SetEnvironmentName>(state); }
int AIScriptAPI_user_getEnvironmentName(lua_State* state) { return AIScriptAPIBinding<&U::GetEnvironmentName>(state); }
int AIScriptAPI_user_setEnvironmentTitle(lua_State* state) {
    return AIScriptAPIBinding<&U::SetEnvironmentTitle>(state);
}
int AIScriptAPI_user_getEnvironmentTitle(lua_State* state) {
    return AIScriptAPIBinding<&U::GetEnvironmentTitle>(state);
}
int AIScriptAPI_user_setEnvironmentDescription(lua_State* state) {
    return AIScriptAPIBinding<&U::SetEnvironmentDescription>(state);
}
int AIScriptAPI_user_getEnvironmentDescription(lua_State* state) {
    return AIScriptAPIBinding<&U::GetEnvironmentDescription>(state);
}
int AIScriptAPI_user_getEnvironmentVariableCount(lua_State* state) {
    return AIScriptAPIBinding<&U::GetEnvironmentVariableCount>(state);
}
int AIScriptAPI_user_getEnvironmentVariableNameAt(lua_State* state) {
    return AIScriptAPIBinding<&U::GetEnvironmentVariableNameAt>(state);
}
int AIScriptAPI_user_setEnvironmentVariable(lua_State* state) {
    // Written by hand because the value may be of different types; it is read with the same reader
    // as the event values. The name is argument 2 and the value argument 3.
    return PushBooleanResult(
        state, U::SetEnvironmentVariable(ReadUser(state), TextArgument(state, 2).Get(), ReadValueArgument(state, 3)));
}
int AIScriptAPI_user_getEnvironmentVariable(lua_State* state) {
    // Follows getAIVariable, but an environment variable belongs to no model, so its name is
    // argument 2 and no model name is read.
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const AIVariable* variable = U::GetEnvironmentVariable(ReadUser(state), TextArgument(state, 2).Get());
    if (!stack || !variable) {
        lua_pushnil(state);
        return 1;
    }
    PushAIVariable(state, *stack, *variable);
    return 1;
}
int AIScriptAPI_user_unsetEnvironmentVariable(lua_State* state) {
    return AIScriptAPIBinding<&U::UnsetEnvironmentVariable>(state);
}
int AIScriptAPI_user_saveEnvironmentVariable(lua_State* state) {
    return AIScriptAPIBinding<&U::SaveEnvironmentVariable>(state);
}
int AIScriptAPI_user_loadEnvironmentVariable(lua_State* state) {
    return AIScriptAPIBinding<&U::LoadEnvironmentVariable>(state);
}
int AIScriptAPI_user_getEnvironmentVariableStatus(lua_State* state) {
    return AIScriptAPIBinding<&U::GetEnvironmentVariableStatus>(state);
}
int AIScriptAPI_user_getMainCamera(lua_State* state) { return AIScriptAPIBinding<&U::GetMainCamera>(state); }
int AIScriptAPI_user_getMainObject(lua_State* state) { return AIScriptAPIBinding<&U::GetMainObject>(state); }

}  // namespace EngineCore
}  // namespace Velmora
