// The "application" package: its tables and bindings, each one call of AIScriptAPIApplication.
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIApplication.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Exposes the "application" package to Lua: two tables built from one .def list, and one C
// function for each script call. A binding reads its arguments from the Lua stack, calls
// AIScriptAPIApplication and returns how many results it pushed. Most bindings leave this to the
// AIScriptAPIBinding template; those that deal in handles, variables or optional arguments do it
// by hand. Engine objects leave as handles tagged with a kind, and user and table handles are read
// back by that kind.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The same .def is included a second time; the macro defined just before the include decides which
// rows it gives. The end row has to stay last in its table.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

using A = AIScriptAPIApplication;

}  // namespace

// Being constexpr, the constructor lets oInstance be set up as a constant, before start-up code of
// other source files runs and could look at it.
constexpr AIScriptAPI_Application::AIScriptAPI_Application()
    : AIScriptAPIPackage("application", kFunctions, kConstants) {}

const AIScriptAPI_Application AIScriptAPI_Application::oInstance;

// The template works from the type of the function it is given, so changing the parameters or
// result of an AIScriptAPIApplication function also changes what scripts pass and receive.
int AIScriptAPI_application_getName(lua_State* state) { return AIScriptAPIBinding<&A::GetName>(state); }
int AIScriptAPI_application_getUniqueIdentifier(lua_State* state) {
    return AIScriptAPIBinding<&A::GetUniqueIdentifier>(state);
}
int AIScriptAPI_application_getPackDirectory(lua_State* state) {
    return AIScriptAPIBinding<&A::GetPackDirectory>(state);
}
int AIScriptAPI_application_flushAIEvents(lua_State* state) { return AIScriptAPIBinding<&A::FlushAIEvents>(state); }
int AIScriptAPI_application_getUserCount(lua_State* state) { return AIScriptAPIBinding<&A::GetUserCount>(state); }
int AIScriptAPI_application_getUserAt(lua_State* state) {
    // The kind is stated by hand and has to agree with the type of the pointer. A user pushed here
    // as kHandleUser is what destroyUser accepts when the script passes it back.
    return PushHandleResult(state, AIStack::kHandleUser, A::GetUserAt(ReadIntegerArgument(state, 1)));
}
int AIScriptAPI_application_getUser(lua_State* state) {
    return PushHandleResult(state, AIStack::kHandleUser, A::GetUser(ReadIntegerArgument(state, 1)));
}
int AIScriptAPI_application_createUser(lua_State* state) {
    return PushHandleResult(state, AIStack::kHandleUser, A::CreateUser());
}
int AIScriptAPI_application_destroyUser(lua_State* state) {
    // The handle is read as an untyped pointer, and the cast is right only because the mask admits
    // no kind but kHandleUser. Adding another kind to the mask would make the cast wrong.
    A::DestroyUser(static_cast<GamePlayer*>(ReadHandleArgument(state, 1, HandleKindBit(AIStack::kHandleUser))));
    // Returning 0 tells Lua that there are no results; a script that assigns the call to a
    // variable gets nil.
    return 0;
}
int AIScriptAPI_application_getCurrentUser(lua_State* state) {
    return PushHandleResult(state, AIStack::kHandleUser, A::GetCurrentUser());
}
int AIScriptAPI_application_getCurrentUserScene(lua_State* state) {
    // A scene goes out under its own kind, kHandleScene, not as a user or an object.
    return PushHandleResult(state, AIStack::kHandleScene, A::GetCurrentUserScene());
}
int AIScriptAPI_application_getCurrentUserSceneName(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserSceneName>(state);
}
// The streaming URL counts only when the call passes exactly the name and the URL.
int AIScriptAPI_application_setCurrentUserScene(lua_State* state) {
    // Both url and text are named locals because the address of text is handed on: they have to
    // last until the call below has returned.
    const TextArgument url(state, 2);
    const StringView text = url.Get();
    // The test is for exactly two arguments, so a call with three still changes the scene but
    // passes no URL.
    return PushBooleanResult(
        state, A::SetCurrentUserScene(TextArgument(state, 1).Get(), lua_gettop(state) == 2 ? &text : nullptr));
}
int AIScriptAPI_application_getCurrentUserSceneTaggedObject(lua_State* state) {
    // The temporary TextArgument lives until the end of the whole expression, so the view taken
    // from it can be used during the call but must not be kept beyond it.
    return PushHandleResult(state, AIStack::kHandleObject,
                            A::GetCurrentUserSceneTaggedObject(TextArgument(state, 1).Get()));
}
int AIScriptAPI_application_getCurrentUserAIVariable(lua_State* state) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const AIVariable* variable =
        A::FindCurrentUserAIVariable(TextArgument(state, 1).Get(), TextArgument(state, 2).Get());
    // The stack is passed on by reference, so a null one has to be ruled out here along with a
    // missing variable. The script gets nil in both cases.
    if (!stack || !variable) {
        lua_pushnil(state);
        return 1;
    }
    PushAIVariable(state, *stack, *variable);
    // The count of 1 relies on PushAIVariable leaving one value on the Lua stack, whatever the
    // variable's type.
    return 1;
}
int AIScriptAPI_application_setCurrentUserAIVariable(lua_State* state) {
    // The pointer leads to the variable inside the running AI instance, so the assignment below
    // takes effect there directly and needs no write back.
    AIVariable* variable = A::FindCurrentUserAIVariable(TextArgument(state, 1).Get(), TextArgument(state, 2).Get());
    // The && keeps a missing variable from being dereferenced. The value is the third argument,
    // after the model and the variable name; false means no such variable or an assignment that
    // was refused.
    return PushBooleanResult(state, variable && AssignAIVariable(state, 3, *variable));
}
int AIScriptAPI_application_getCurrentUserAIState(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserAIState>(state);
}
int AIScriptAPI_application_playOverlayExternalMovie(lua_State* state) {
    return AIScriptAPIBinding<&A::PlayOverlayExternalMovie>(state);
}
int AIScriptAPI_application_playOverlayMovie(lua_State* state) {
    return AIScriptAPIBinding<&A::PlayOverlayMovie>(state);
}
int AIScriptAPI_application_stopOverlayMovie(lua_State* state) {
    return AIScriptAPIBinding<&A::StopOverlayMovie>(state);
}
int AIScriptAPI_application_isOverlayMoviePlaying(lua_State* state) {
    return AIScriptAPIBinding<&A::IsOverlayMoviePlaying>(state);
}
int AIScriptAPI_application_setAudioListenerObject(lua_State* state) {
    // Objects are read with ReadObjectArgument, not with a mask of kinds as users and tables are.
    return PushBooleanResult(state, A::SetAudioListenerObject(ReadObjectArgument(state, 1)));
}
int AIScriptAPI_application_getAudioListenerObject(lua_State* state) {
    return PushHandleResult(state, AIStack::kHandleObject, A::GetAudioListenerObject());
}
int AIScriptAPI_application_startCurrentUserScenePreloading(lua_State* state) {
    // The number of arguments decides which defaults apply: with the name alone there are no
    // models and one file per frame.
    const int count = lua_gettop(state);
    const AIVariable::Table* models =
        count >= 2
            ? static_cast<const AIVariable::Table*>(ReadHandleArgument(state, 2, HandleKindBit(AIStack::kHandleTable)))
            : nullptr;
    // The count is read only from the third place, so a script that wants to set it has to put
    // something in the second place too. FilesPerFrame brings it into range: 0 becomes 1 and 400
    // becomes 255.
    const u8 files = count >= 3 ? AIScriptAPIUsers::FilesPerFrame(ReadNumberArgument(state, 3)) : 1;
    return PushBooleanResult(state, A::StartCurrentUserScenePreloading(TextArgument(state, 1).Get(), models, files));
}
int AIScriptAPI_application_getCurrentUserScenePreloadingStatus(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserScenePreloadingStatus>(state);
}
int AIScriptAPI_application_forceModelToStayLoaded(lua_State* state) {
    return AIScriptAPIBinding<&A::ForceModelToStayLoaded>(state);
}
int AIScriptAPI_application_forceResourceToStayLoaded(lua_State* state) {
    return AIScriptAPIBinding<&A::ForceResourceToStayLoaded>(state);
}
int AIScriptAPI_application_isModelLoaded(lua_State* state) { return AIScriptAPIBinding<&A::IsModelLoaded>(state); }
int AIScriptAPI_application_isResourceLoaded(lua_State* state) {
    return AIScriptAPIBinding<&A::IsResourceLoaded>(state);
}
int AIScriptAPI_application_isModelReferenced(lua_State* state) {
    return AIScriptAPIBinding<&A::IsModelReferenced>(state);
}
int AIScriptAPI_application_isResourceReferenced(lua_State* state) {
    return AIScriptAPIBinding<&A::IsResourceReferenced>(state);
}
int AIScriptAPI_application_getResourceProperty(lua_State* state) {
    A::GetResourceProperty(TextArgument(state, 1).Get(), ReadIntegerArgument(state, 2), ReadIntegerArgument(state, 3));
    lua_pushnil(state);
    return 1;
}
int AIScriptAPI_application_getLoadedResourceCount(lua_State* state) {
    return AIScriptAPIBinding<&A::GetLoadedResourceCount>(state);
}
int AIScriptAPI_application_getLoadedModelCount(lua_State* state) {
    return AIScriptAPIBinding<&A::GetLoadedModelCount>(state);
}
int AIScriptAPI_application_getCurrentUserMainCamera(lua_State* state) {
    return PushHandleResult(state, AIStack::kHandleObject, A::GetCurrentUserMainCamera());
}
int AIScriptAPI_application_getCurrentUserActiveCamera(lua_State* state) {
    return PushHandleResult(state, AIStack::kHandleObject, A::GetCurrentUserActiveCamera());
}
int AIScriptAPI_application_setCurrentUserActiveCamera(lua_State* state) {
    // Nothing is pushed, so the script does not learn whether the camera was accepted.
    A::SetCurrentUserActiveCamera(ReadObjectArgument(state, 1));
    return 0;
}
int AIScriptAPI_application_resetCurrentUserActiveCamera(lua_State* state) {
    return AIScriptAPIBinding<&A::ResetCurrentUserActiveCamera>(state);
}
int AIScriptAPI_application_getCurrentUserViewportAspectRatio(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserViewportAspectRatio>(state);
}
int AIScriptAPI_application_getCurrentUserViewportWidth(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserViewportWidth>(state);
}
int AIScriptAPI_application_getCurrentUserViewportHeight(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserViewportHeight>(state);
}
int AIScriptAPI_application_saveCurrentUserViewportToTexture(lua_State* state) {
    return AIScriptAPIBinding<&A::SaveCurrentUserViewportToTexture>(state);
}
int AIScriptAPI_application_getCurrentUserEnvironmentVariableCount(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserEnvironmentVariableCount>(state);
}
int AIScriptAPI_application_getCurrentUserEnvironmentVariableNameAt(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserEnvironmentVariableNameAt>(state);
}
int AIScriptAPI_application_setCurrentUserEnvironmentVariable(lua_State* state) {
    // The value keeps its Lua kind on the way, and SetVariable chooses by it: the number 12 is
    // stored as a number, the string "12" as a string. A value of any other kind leads to the
    // warning, not to a Lua error raised by that choice.
    A::SetCurrentUserEnvironmentVariable(TextArgument(state, 1).Get(), ReadValueArgument(state, 2));
    return 0;
}
int AIScriptAPI_application_getCurrentUserEnvironmentVariable(lua_State* state) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const AIVariable* variable = A::GetCurrentUserEnvironmentVariable(TextArgument(state, 1).Get());
    // The variable is already filtered to booleans, numbers and strings, so nil can mean no user,
    // no such variable or one of another type.
    if (!stack || !variable) {
        lua_pushnil(state);
        return 1;
    }
    PushAIVariable(state, *stack, *variable);
    return 1;
}
int AIScriptAPI_application_unsetCurrentUserEnvironmentVariable(lua_State* state) {
    // A '*' in the name makes it a pattern: "level*" removes "level1" and "level2" but leaves
    // "Level3", as case counts. A variable whose own name holds a '*' therefore cannot be removed
    // alone if the pattern matches others.
    return AIScriptAPIBinding<&A::UnsetCurrentUserEnvironmentVariable>(state);
}
int AIScriptAPI_application_clearCurrentUserEnvironment(lua_State* state) {
    return AIScriptAPIBinding<&A::ClearCurrentUserEnvironment>(state);
}
int AIScriptAPI_application_saveCurrentUserEnvironment(lua_State* state) {
    // The script gets false without a current user as well as after a failed save.
    return AIScriptAPIBinding<&A::SaveCurrentUserEnvironment>(state);
}
int AIScriptAPI_application_setCurrentUserEnvironmentName(lua_State* state) {
    return AIScriptAPIBinding<&A::SetCurrentUserEnvironmentName>(state);
}
int AIScriptAPI_application_getCurrentUserEnvironmentName(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserEnvironmentName>(state);
}
int AIScriptAPI_application_setCurrentUserEnvironmentTitle(lua_State* state) {
    return AIScriptAPIBinding<&A::SetCurrentUserEnvironmentTitle>(state);
}
int AIScriptAPI_application_setCurrentUserEnvironmentDescription(lua_State* state) {
    return AIScriptAPIBinding<&A::SetCurrentUserEnvironmentDescription>(state);
}
int AIScriptAPI_application_loadCurrentUserEnvironment(lua_State* state) {
    return AIScriptAPIBinding<&A::LoadCurrentUserEnvironment>(state);
}
int AIScriptAPI_application_getCurrentUserEnvironmentVariableStatus(lua_State* state) {
    // A result of 1 is also what a script reads for a variable that does not exist or when there
    // is no user.
    return AIScriptAPIBinding<&A::GetCurrentUserEnvironmentVariableStatus>(state);
}
int AIScriptAPI_application_saveCurrentUserEnvironmentVariable(lua_State* state) {
    // Neither this nor the load of a single variable gives the script a result; the variable's
    // status is read with getCurrentUserEnvironmentVariableStatus.
    return AIScriptAPIBinding<&A::SaveCurrentUserEnvironmentVariable>(state);
}
int AIScriptAPI_application_loadCurrentUserEnvironmentVariable(lua_State* state) {
    return AIScriptAPIBinding<&A::LoadCurrentUserEnvironmentVariable>(state);
}
int AIScriptAPI_application_setCurrentUserEnvironmentURL(lua_State* state) {
    // The URL goes to the game, so setting it does not require a current user.
    return AIScriptAPIBinding<&A::SetCurrentUserEnvironmentURL>(state);
}
int AIScriptAPI_application_getCurrentUserEnvironmentURL(lua_State* state) {
    return AIScriptAPIBinding<&A::GetCurrentUserEnvironmentURL>(state);
}
int AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageDevice(lua_State* state) {
    // The device is checked without regard to any environment, so no name has to be set
    // beforehand.
    return AIScriptAPIBinding<&A::CheckCurrentUserEnvironmentLocalStorageDevice>(state);
}
int AIScriptAPI_application_closeCurrentUserEnvironmentLocalStorageDevice(lua_State* state) {
    return AIScriptAPIBinding<&A::CloseCurrentUserEnvironmentLocalStorageDevice>(state);
}
int AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageSpace(lua_State* state) {
    // The script passes no name: the space is checked for the current user's environment name. To
    // ask about another environment, the name has to be changed first.
    return AIScriptAPIBinding<&A::CheckCurrentUserEnvironmentLocalStorageSpace>(state);
}
int AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageWriteAccess(lua_State* state) {
    return AIScriptAPIBinding<&A::CheckCurrentUserEnvironmentLocalStorageWriteAccess>(state);
}
int AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageExistence(lua_State* state) {
    // Like the validity check below, this goes by the environment name in force at the time of the
    // call.
    return AIScriptAPIBinding<&A::CheckCurrentUserEnvironmentLocalStorageExistence>(state);
}
int AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageValidity(lua_State* state) {
    return AIScriptAPIBinding<&A::CheckCurrentUserEnvironmentLocalStorageValidity>(state);
}
int AIScriptAPI_application_getLastFrameTime(lua_State* state) {
    return AIScriptAPIBinding<&A::GetLastFrameTime>(state);
}
int AIScriptAPI_application_getAverageFrameTime(lua_State* state) {
    return AIScriptAPIBinding<&A::GetAverageFrameTime>(state);
}
int AIScriptAPI_application_setMinFrameTime(lua_State* state) { return AIScriptAPIBinding<&A::SetMinFrameTime>(state); }
int AIScriptAPI_application_setMaxFrameTime(lua_State* state) { return AIScriptAPIBinding<&A::SetMaxFrameTime>(state); }
int AIScriptAPI_application_getTotalFrameTime(lua_State* state) {
    return AIScriptAPIBinding<&A::GetTotalFrameTime>(state);
}
int AIScriptAPI_application_resetTotalFrameTime(lua_State* state) {
    return AIScriptAPIBinding<&A::ResetTotalFrameTime>(state);
}
int AIScriptAPI_application_resetAverageFrameTime(lua_State* state) {
    return AIScriptAPIBinding<&A::ResetAverageFrameTime>(state);
}
int AIScriptAPI_application_getFrameTimeFactor(lua_State* state) {
    return AIScriptAPIBinding<&A::GetFrameTimeFactor>(state);
}
int AIScriptAPI_application_setFrameTimeFactor(lua_State* state) {
    return AIScriptAPIBinding<&A::SetFrameTimeFactor>(state);
}
int AIScriptAPI_application_setUseAverageFrameTime(lua_State* state) {
    return AIScriptAPIBinding<&A::SetUseAverageFrameTime>(state);
}
int AIScriptAPI_application_getUseAverageFrameTime(lua_State* state) {
    return AIScriptAPIBinding<&A::GetUseAverageFrameTime>(state);
}
int AIScriptAPI_application_getDataProfileName(lua_State* state) {
    return AIScriptAPIBinding<&A::GetDataProfileName>(state);
}
int AIScriptAPI_application_setOption(lua_State* state) {
    // The value by its Lua type alone: a numeric string gives 0.
    float value = 0.0f;
    // lua_type is used because lua_isnumber also accepts strings that read as numbers. True gives
    // 1, false gives 0 and 2.5 stays 2.5, so switches and numeric options share one float.
    if (lua_type(state, 2) == LUA_TBOOLEAN)
        value = ReadBooleanArgument(state, 2) ? 1.0f : 0.0f;
    else if (lua_type(state, 2) == LUA_TNUMBER)
        value = ReadNumberArgument(state, 2);
    // The option is set whatever the type was: nil, a table or a missing second argument writes 0
    // and does not leave the old value in place.
    A::SetOption(ReadIntegerArgument(state, 1), value);
    return 0;
}
int AIScriptAPI_application_getOption(lua_State* state) { return AIScriptAPIBinding<&A::GetOption>(state); }
int AIScriptAPI_application_restart(lua_State* state) {
    // The flag records whether an argument was passed at all, which the text alone cannot show:
    // restart("") has one and restart() has none. An explicit nil counts as passed, since
    // lua_gettop counts it.
    A::Restart(lua_gettop(state) >= 1, TextArgument(state, 1).Get());
    return 0;
}
int AIScriptAPI_application_quit(lua_State* state) { return AIScriptAPIBinding<&A::Quit>(state); }
int AIScriptAPI_application_isPluginRegistered(lua_State* state) {
    return AIScriptAPIBinding<&A::IsPluginRegistered>(state);
}
int AIScriptAPI_application_getCurrentUserMainObject(lua_State* state) {
    // The main object goes out under kHandleObject, the same kind as the cameras and the audio
    // listener, so scripts receive them all as object handles.
    return PushHandleResult(state, AIStack::kHandleObject, A::GetCurrentUserMainObject());
}
int AIScriptAPI_application_saveCurrentUserScreen(lua_State* state) {
    return AIScriptAPIBinding<&A::SaveCurrentUserScreen>(state);
}
int AIScriptAPI_application_registerNativePlugin(lua_State* state) {
    return AIScriptAPIBinding<&A::RegisterNativePlugin>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
