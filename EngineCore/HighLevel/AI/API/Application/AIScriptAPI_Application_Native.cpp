// The "application" package's native bindings, each the same AIScriptAPIApplication call as its
// script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIApplication.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"

namespace Velmora {
namespace EngineCore {

namespace {
using A = AIScriptAPIApplication;
}  // namespace

// Native calls arrive as an argument count, an argument array and a result array, and each binding
// turns them into one static call on A. Where nothing special is needed, the operation is the
// template argument of AIScriptAPINativeBinding, so its signature settles the conversions and a
// changed signature in A needs no edit here. The bindings written out by hand deal with engine
// handles, values of varying kind, or arguments whose mere presence matters; they put their single
// result in results[0], so the caller must supply that slot, and those without a result return 0
// and leave results alone.
int KVEX_AIScriptAPI_application_getName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetName>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getUniqueIdentifier(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetUniqueIdentifier>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getPackDirectory(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetPackDirectory>(argc, args, results);
}
int KVEX_AIScriptAPI_application_flushAIEvents(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::FlushAIEvents>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getUserCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetUserCount>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getUserAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The user goes back as a handle tagged kHandleUser, the same kind destroyUser accepts, so the
    // two must stay in step. There is no null test here: whatever GetUserAt returns, null
    // included, goes straight to WriteNativeHandle, which decides what the caller sees.
    return WriteNativeHandle(results[0], AIStack::kHandleUser, A::GetUserAt(ReadNativeInteger(argc, args, 0)), false);
}
int KVEX_AIScriptAPI_application_getUser(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Differs from getUserAt only in the operation that interprets the integer; argument 0 is read
    // and the user written back in the same way.
    return WriteNativeHandle(results[0], AIStack::kHandleUser, A::GetUser(ReadNativeInteger(argc, args, 0)), false);
}
// The count and the arguments are unnamed because they are not looked at, so anything passed is
// ignored. The new user comes back as the same kind of handle as from getUser and can be handed to
// destroyUser.
int KVEX_AIScriptAPI_application_createUser(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    return WriteNativeHandle(results[0], AIStack::kHandleUser, A::CreateUser(), false);
}
int KVEX_AIScriptAPI_application_destroyUser(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    // ReadNativeHandle yields an untyped pointer, and the cast to GamePlayer holds only because
    // the mask admits the user kind alone. Adding another kind to the mask would let a different
    // object be treated as a player.
    A::DestroyUser(static_cast<GamePlayer*>(ReadNativeHandle(argc, args, 0, HandleKindBit(AIStack::kHandleUser))));
    return 0;
}
int KVEX_AIScriptAPI_application_getCurrentUser(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    return WriteNativeHandle(results[0], AIStack::kHandleUser, A::GetCurrentUser(), false);
}
int KVEX_AIScriptAPI_application_getCurrentUserScene(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    // The kind has to match the type of the pointer: a scene is tagged kHandleScene here, while
    // the cameras and tagged objects below use kHandleObject. A reader picks its cast from the
    // kind, so a wrong tag would go unnoticed until the handle was used.
    return WriteNativeHandle(results[0], AIStack::kHandleScene, A::GetCurrentUserScene(), false);
}
int KVEX_AIScriptAPI_application_getCurrentUserSceneName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserSceneName>(argc, args, results);
}
// The streaming URL counts only when the call passes exactly the name and the URL.
int KVEX_AIScriptAPI_application_setCurrentUserScene(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Kept in a named local because its address is passed on below, which a temporary would not
    // allow. It is read whatever the count, but used only when the count is 2.
    const StringView url = ReadNativeText(argc, args, 1);
    // Null means that no URL was given, which is not the same as an empty one: a name alone passes
    // null, a name with "" passes a pointer to an empty view, and three arguments pass null again.
    // The pointer refers to a local of this function, so SetCurrentUserScene must not keep it
    // after it returns.
    return WriteNativeBoolean(results[0],
                              A::SetCurrentUserScene(ReadNativeText(argc, args, 0), argc == 2 ? &url : nullptr));
}
int KVEX_AIScriptAPI_application_getCurrentUserSceneTaggedObject(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The object is looked up by the tag text in argument 0. As with the users, a null object is
    // not singled out here but left to WriteNativeHandle.
    return WriteNativeHandle(results[0], AIStack::kHandleObject,
                             A::GetCurrentUserSceneTaggedObject(ReadNativeText(argc, args, 0)), false);
}
int KVEX_AIScriptAPI_application_getCurrentUserAIVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Arguments 0 and 1 together identify the variable, the same pair that
    // setCurrentUserAIVariable uses, so a value set there is read back here with the same two
    // texts. The pointer is const because this path only reads.
    const AIVariable* variable =
        A::FindCurrentUserAIVariable(ReadNativeText(argc, args, 0), ReadNativeText(argc, args, 1));
    // A null pointer, meaning that no variable was found, becomes nil instead of an error.
    // WriteNativeValue converts the engine's variable into the native result, since the two sides
    // do not share one variable type.
    return variable ? WriteNativeValue(results[0], *variable) : WriteNativeNil(results[0]);
}
int KVEX_AIScriptAPI_application_setCurrentUserAIVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Not const, unlike in the getter: the lookup returns the engine's own variable, and the
    // assignment below changes it in place, with no separate store step.
    AIVariable* variable = A::FindCurrentUserAIVariable(ReadNativeText(argc, args, 0), ReadNativeText(argc, args, 1));
    // The test for null comes first, so with no variable found neither the value is read nor the
    // assignment tried. False therefore covers two cases, a variable that was not found and a
    // value that AssignAIScriptValue did not accept; the caller cannot tell them apart from this
    // result.
    return WriteNativeBoolean(results[0], variable && AssignAIScriptValue(*variable, ReadNativeValue(argc, args, 2)));
}
int KVEX_AIScriptAPI_application_getCurrentUserAIState(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserAIState>(argc, args, results);
}
int KVEX_AIScriptAPI_application_playOverlayExternalMovie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::PlayOverlayExternalMovie>(argc, args, results);
}
int KVEX_AIScriptAPI_application_playOverlayMovie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::PlayOverlayMovie>(argc, args, results);
}
int KVEX_AIScriptAPI_application_stopOverlayMovie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::StopOverlayMovie>(argc, args, results);
}
int KVEX_AIScriptAPI_application_isOverlayMoviePlaying(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::IsOverlayMoviePlaying>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setAudioListenerObject(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The argument must be an object handle. The result is the operation's own answer, so a caller
    // can tell whether the listener was accepted.
    return WriteNativeBoolean(results[0], A::SetAudioListenerObject(ReadNativeObject(argc, args, 0)));
}
int KVEX_AIScriptAPI_application_getAudioListenerObject(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    return WriteNativeHandle(results[0], AIStack::kHandleObject, A::GetAudioListenerObject(), false);
}
int KVEX_AIScriptAPI_application_startCurrentUserScenePreloading(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The models are optional: with only the scene name the pointer is null, and the table
    // argument is not read at all. The mask admits only table handles, which is what makes the
    // cast to AIVariable::Table valid. The table is const, so preloading can read the script's
    // list but not alter it through this pointer.
    const AIVariable::Table* models = argc >= 2 ? static_cast<const AIVariable::Table*>(ReadNativeHandle(
                                                      argc, args, 1, HandleKindBit(AIStack::kHandleTable)))
                                                : nullptr;
    // The number goes through FilesPerFrame, the conversion to the u8 that the operation takes; a
    // plain cast of an out-of-range number would not be a defined conversion. When the argument is
    // left out the rate is 1. So a name alone gives null and 1, a name and a table give the table
    // and 1, and only a third argument changes the rate.
    const u8 files = argc >= 3 ? AIScriptAPIUsers::FilesPerFrame(ReadNativeNumber(argc, args, 2)) : 1;
    return WriteNativeBoolean(results[0],
                              A::StartCurrentUserScenePreloading(ReadNativeText(argc, args, 0), models, files));
}
int KVEX_AIScriptAPI_application_getCurrentUserScenePreloadingStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserScenePreloadingStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_application_forceModelToStayLoaded(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::ForceModelToStayLoaded>(argc, args, results);
}
int KVEX_AIScriptAPI_application_forceResourceToStayLoaded(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::ForceResourceToStayLoaded>(argc, args, results);
}
int KVEX_AIScriptAPI_application_isModelLoaded(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::IsModelLoaded>(argc, args, results);
}
int KVEX_AIScriptAPI_application_isResourceLoaded(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::IsResourceLoaded>(argc, args, results);
}
int KVEX_AIScriptAPI_application_isModelReferenced(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::IsModelReferenced>(argc, args, results);
}
int KVEX_AIScriptAPI_application_isResourceReferenced(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::IsResourceReferenced>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getResourceProperty(AISCRIPTAPI_NATIVE_PARAMETERS) {
    A::GetResourceProperty(ReadNativeText(argc, args, 0), ReadNativeInteger(argc, args, 1),
                           ReadNativeInteger(argc, args, 2));
    return WriteNativeNil(results[0]);
}
int KVEX_AIScriptAPI_application_getLoadedResourceCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetLoadedResourceCount>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getLoadedModelCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetLoadedModelCount>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getCurrentUserMainCamera(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    // The camera is returned as an ordinary object handle, so it can be passed to
    // setCurrentUserActiveCamera, which reads its argument as an object.
    return WriteNativeHandle(results[0], AIStack::kHandleObject, A::GetCurrentUserMainCamera(), false);
}
int KVEX_AIScriptAPI_application_getCurrentUserActiveCamera(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    return WriteNativeHandle(results[0], AIStack::kHandleObject, A::GetCurrentUserActiveCamera(), false);
}
int KVEX_AIScriptAPI_application_setCurrentUserActiveCamera(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    // Nothing reports whether the camera was taken: the results are left untouched and the count
    // is 0. A caller that needs to know can ask getCurrentUserActiveCamera afterwards.
    A::SetCurrentUserActiveCamera(ReadNativeObject(argc, args, 0));
    return 0;
}
int KVEX_AIScriptAPI_application_resetCurrentUserActiveCamera(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::ResetCurrentUserActiveCamera>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getCurrentUserViewportAspectRatio(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserViewportAspectRatio>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getCurrentUserViewportWidth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserViewportWidth>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getCurrentUserViewportHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserViewportHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_application_saveCurrentUserViewportToTexture(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SaveCurrentUserViewportToTexture>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getCurrentUserEnvironmentVariableCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserEnvironmentVariableCount>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getCurrentUserEnvironmentVariableNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserEnvironmentVariableNameAt>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setCurrentUserEnvironmentVariable(int argc, const KVEX::AIVariable* args,
                                                                   KVEX::AIVariable*) {
    // The value is read with ReadNativeValue and not as a text or a number, because its kind is
    // known only when the call is made. That is why this binding and its getter are written out
    // while the other environment bindings go through the template.
    A::SetCurrentUserEnvironmentVariable(ReadNativeText(argc, args, 0), ReadNativeValue(argc, args, 1));
    return 0;
}
int KVEX_AIScriptAPI_application_getCurrentUserEnvironmentVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable* variable = A::GetCurrentUserEnvironmentVariable(ReadNativeText(argc, args, 0));
    // A null pointer from the lookup gives nil, as in getCurrentUserAIVariable; otherwise the
    // value keeps whatever kind the variable holds, so callers must check the kind before using
    // it.
    return variable ? WriteNativeValue(results[0], *variable) : WriteNativeNil(results[0]);
}
int KVEX_AIScriptAPI_application_unsetCurrentUserEnvironmentVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::UnsetCurrentUserEnvironmentVariable>(argc, args, results);
}
int KVEX_AIScriptAPI_application_clearCurrentUserEnvironment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::ClearCurrentUserEnvironment>(argc, args, results);
}
int KVEX_AIScriptAPI_application_saveCurrentUserEnvironment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SaveCurrentUserEnvironment>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setCurrentUserEnvironmentName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SetCurrentUserEnvironmentName>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getCurrentUserEnvironmentName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserEnvironmentName>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setCurrentUserEnvironmentTitle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SetCurrentUserEnvironmentTitle>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setCurrentUserEnvironmentDescription(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SetCurrentUserEnvironmentDescription>(argc, args, results);
}
int KVEX_AIScriptAPI_application_loadCurrentUserEnvironment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::LoadCurrentUserEnvironment>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getCurrentUserEnvironmentVariableStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserEnvironmentVariableStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_application_saveCurrentUserEnvironmentVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SaveCurrentUserEnvironmentVariable>(argc, args, results);
}
int KVEX_AIScriptAPI_application_loadCurrentUserEnvironmentVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::LoadCurrentUserEnvironmentVariable>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setCurrentUserEnvironmentURL(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SetCurrentUserEnvironmentURL>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getCurrentUserEnvironmentURL(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetCurrentUserEnvironmentURL>(argc, args, results);
}
int KVEX_AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageDevice(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::CheckCurrentUserEnvironmentLocalStorageDevice>(argc, args, results);
}
int KVEX_AIScriptAPI_application_closeCurrentUserEnvironmentLocalStorageDevice(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::CloseCurrentUserEnvironmentLocalStorageDevice>(argc, args, results);
}
int KVEX_AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageSpace(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::CheckCurrentUserEnvironmentLocalStorageSpace>(argc, args, results);
}
int KVEX_AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageWriteAccess(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::CheckCurrentUserEnvironmentLocalStorageWriteAccess>(argc, args, results);
}
int KVEX_AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageExistence(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::CheckCurrentUserEnvironmentLocalStorageExistence>(argc, args, results);
}
int KVEX_AIScriptAPI_application_checkCurrentUserEnvironmentLocalStorageValidity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::CheckCurrentUserEnvironmentLocalStorageValidity>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getLastFrameTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetLastFrameTime>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getAverageFrameTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetAverageFrameTime>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setMinFrameTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SetMinFrameTime>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setMaxFrameTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SetMaxFrameTime>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getTotalFrameTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetTotalFrameTime>(argc, args, results);
}
int KVEX_AIScriptAPI_application_resetTotalFrameTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::ResetTotalFrameTime>(argc, args, results);
}
int KVEX_AIScriptAPI_application_resetAverageFrameTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::ResetAverageFrameTime>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetFrameTimeFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SetFrameTimeFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_application_setUseAverageFrameTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SetUseAverageFrameTime>(argc, args, results);
}
int KVEX_AIScriptAPI_application_getUseAverageFrameTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetUseAverageFrameTime>(argc, args, results);
}
// Declared by its own line in the header and not generated from the .def list, so a new name or
// parameter list has to be changed in both places.
int KVEX_AIScriptAPI_application_getDataProfileName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetDataProfileName>(argc, args, results);
}
// Written by hand because the option's value may arrive as a boolean or as a number, while
// SetOption takes a single float.
int KVEX_AIScriptAPI_application_setOption(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    // The value by its tag alone: a string gives 0, even one that reads as a number.
    const KVEX::AIVariable& argument = NativeArgument(argc, args, 1);
    // This start value is also the result for any tag that the two tests below do not match. For
    // example true gives 1, false gives 0, the number 0.5 stays 0.5 and nil gives 0.
    float value = 0.0f;
    // The tag is tested before the value is taken out, so each accessor reads only the member that
    // the tag says is in use.
    if (argument.iTag == KVEX::AIVariable::kTagBoolean)
        value = argument.GetBooleanValue() ? 1.0f : 0.0f;
    else if (argument.iTag == KVEX::AIVariable::kTagNumber)
        value = argument.fNumber;
    // The call is made whatever the value's tag was, so an argument of an unsuitable kind sets the
    // option to 0 and does not leave it unchanged.
    A::SetOption(ReadNativeInteger(argc, args, 0), value);
    return 0;
}
int KVEX_AIScriptAPI_application_getOption(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::GetOption>(argc, args, results);
}
int KVEX_AIScriptAPI_application_restart(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    // The first parameter tells whether an argument was passed, which the text alone cannot show.
    // Without arguments Restart gets false, while an explicit "" gives true with an empty text.
    // Extra arguments after the first have no effect.
    A::Restart(argc >= 1, ReadNativeText(argc, args, 0));
    return 0;
}
int KVEX_AIScriptAPI_application_quit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::Quit>(argc, args, results);
}
int KVEX_AIScriptAPI_application_isPluginRegistered(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::IsPluginRegistered>(argc, args, results);
}
// Native code finds this binding by its exact name, declared by hand in the header, so renaming it
// breaks those callers even though no script is affected. Any arguments are ignored, and the
// object comes back with the same handle kind as the cameras.
int KVEX_AIScriptAPI_application_getCurrentUserMainObject(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    return WriteNativeHandle(results[0], AIStack::kHandleObject, A::GetCurrentUserMainObject(), false);
}
int KVEX_AIScriptAPI_application_saveCurrentUserScreen(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::SaveCurrentUserScreen>(argc, args, results);
}
// Like getDataProfileName, this has a declaration of its own in the header, whereas
// isPluginRegistered above comes from the .def list. Removing the row of one does not remove the
// other.
int KVEX_AIScriptAPI_application_registerNativePlugin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&A::RegisterNativePlugin>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
