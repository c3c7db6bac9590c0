// The "user" package's native bindings, each the same AIScriptAPIUser call as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUser.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUserHandle.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.h"

namespace Velmora {
namespace EngineCore {

namespace {
using U = AIScriptAPIUser;

// Offers the operations of AIScriptAPIUser to native code through an argument array and a result
// array instead of a Lua stack. Arguments are counted from 0, so each index is one lower than in
// the script bindings, with the user at 0. Results are written into the caller's slots from
// results[0] on, and the returned int says how many were written. As in the script file, plain
// signatures go through a template, and the bindings with optional, variable or free-typed
// arguments read them by hand; both sets have to keep the same argument order.
GamePlayer* ReadUser(int argc, const KVEX::AIVariable* args) {
    return AIScriptAPINativeArgument<GamePlayer*>::Read(argc, args, 0);
}

// The senders read the user, the delay of a posted event, the model and event names, then every
// further value in order (the message manager takes up to 255 with the event name).
int SendUserEvent(int argc, const KVEX::AIVariable* args, AIScriptAPIUserEvent::Mode mode) {
    // Resolved first, so that a handle without a user ends the call before any event is built.
    GamePlayer* user = ReadUser(argc, args);
    // Zero results, the same answer as after a successful send, so the caller gets no sign of the
    // refusal.
    if (!user) return 0;
    // One lower than in the script twin. A posted event has the user at 0, delay at 1, model at 2,
    // event at 3 and values from 4; the other modes have the model at 1, the event at 2 and values
    // from 3.
    const int modelIndex = mode == AIScriptAPIUserEvent::kPosted ? 2 : 1;
    // The event name is read without a check that it was passed; argc goes to the reader together
    // with the index for that reason.
    AIScriptAPIUserEvent message(user, ReadNativeText(argc, args, modelIndex + 1), mode);
    // Runs up to argc, so a call with no extra values adds none. Event values have a reader of
    // their own, ReadNativeEventValue, while the variable setters below use ReadNativeValue. The
    // arguments are not on a Lua stack, so nothing has to be dropped before sending as in the
    // script twin.
    for (int i = modelIndex + 2; i < argc; ++i) message.Add(ReadNativeEventValue(argc, args, i));
    // The model name sits before the event name in the arguments but is handed over last, with the
    // delay. Argument 1 is read as a number for a posted event alone; in the other modes it is the
    // model name and the delay is 0.
    message.Send(ReadNativeText(argc, args, modelIndex),
                 mode == AIScriptAPIUserEvent::kPosted ? ReadNativeNumber(argc, args, 1) : 0.0f);
    return 0;
}
}  // namespace

// The parameter macro supplies the names argc, args and results, which this body and the similar
// ones below pass on to the template. The template does the reading and writing from the
// operation's signature, so changing that signature changes what native callers must pass.
int KVEX_AIScriptAPI_user_getSceneName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetSceneName>(argc, args, results);
}
int KVEX_AIScriptAPI_user_isLocal(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::IsLocal>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getID(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetID>(argc, args, results);
}
// The parameters are spelled out here, instead of using the macro, so that the result array can
// stay unnamed: the senders write no result.
int KVEX_AIScriptAPI_user_sendEvent(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return SendUserEvent(argc, args, AIScriptAPIUserEvent::kQueued);
}
// Same argument layout as the queued sender; the mode alone differs.
int KVEX_AIScriptAPI_user_sendEventImmediate(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return SendUserEvent(argc, args, AIScriptAPIUserEvent::kImmediate);
}
// Needs the delay at index 1, so arguments laid out for sendEvent cannot be passed here unchanged.
int KVEX_AIScriptAPI_user_postEvent(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return SendUserEvent(argc, args, AIScriptAPIUserEvent::kPosted);
}
int KVEX_AIScriptAPI_user_setLocalSoundSourceObject(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetSoundSourceObject>(argc, args, results);
}
// Written by hand to name the handle kind of the result. A null user goes on to the operation,
// which has to answer for it.
int KVEX_AIScriptAPI_user_getLocalSoundSourceObject(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeHandle(results[0], AIStack::kHandleObject, U::GetSoundSourceObject(ReadUser(argc, args)), false);
}
int KVEX_AIScriptAPI_user_setLocalSoundSourceRolloffFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetSoundSourceRolloffFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getLocalSoundSourceRolloffFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetSoundSourceRolloffFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_user_setLocalSoundSourceReferenceDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetSoundSourceReferenceDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getLocalSoundSourceReferenceDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetSoundSourceReferenceDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getAIModelCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetAIModelCount>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getAIModelNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetAIModelNameAt>(argc, args, results);
}
int KVEX_AIScriptAPI_user_hasAIModel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::HasAIModel>(argc, args, results);
}
int KVEX_AIScriptAPI_user_hasAIEventHandler(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::HasAIEventHandler>(argc, args, results);
}
int KVEX_AIScriptAPI_user_setViewport(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetViewport>(argc, args, results);
}
// Fills four result slots, so the caller's array needs room for at least four. The order is that
// of the operation's array, the same as in the script twin.
int KVEX_AIScriptAPI_user_getViewport(AISCRIPTAPI_NATIVE_PARAMETERS) {
    float viewport[4];
    // The array starts uninitialised and all four values are copied out below, so this call has to
    // set them whatever the user is.
    U::GetViewport(ReadUser(argc, args), viewport);
    for (int i = 0; i < 4; ++i) WriteNativeNumber(results[i], viewport[i]);
    return 4;
}
int KVEX_AIScriptAPI_user_setClearMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetClearMode>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getClearMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetClearMode>(argc, args, results);
}
int KVEX_AIScriptAPI_user_enableRendering(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::EnableRendering>(argc, args, results);
}
int KVEX_AIScriptAPI_user_isRenderingEnabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::IsRenderingEnabled>(argc, args, results);
}
int KVEX_AIScriptAPI_user_setRenderPriority(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetRenderPriority>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getRenderPriority(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetRenderPriority>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getActiveCamera(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetActiveCamera>(argc, args, results);
}
int KVEX_AIScriptAPI_user_setActiveCamera(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetActiveCamera>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getScene(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetScene>(argc, args, results);
}
// The streaming URL counts only when the call passes exactly the user, the name and the URL.
int KVEX_AIScriptAPI_user_setScene(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Read in every call, even when argc is 2, but passed on only when the count is right. It is a
    // local because SetScene receives its address.
    const StringView url = ReadNativeText(argc, args, 2);
    // With argc 2 the operation gets null, with 3 the address of the URL, even an empty one, and
    // with 4 null again. The scene name is argument 1.
    return AIScriptAPIWriteNativeResult(
        results, U::SetScene(ReadUser(argc, args), ReadNativeText(argc, args, 1), argc == 3 ? &url : nullptr));
}
int KVEX_AIScriptAPI_user_startScenePreloading(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The table is looked up only if a third argument exists. Null therefore stands for a table
    // that was left out as well as for a handle that gives none.
    const AIVariable::Table* models = argc >= 3 ? static_cast<const AIVariable::Table*>(ReadNativeHandle(
                                                      argc, args, 2, HandleKindBit(AIStack::kHandleTable)))
                                                : nullptr;
    // With argc 3 the count of files is 1; with argc 4 the number at index 3 is converted by the
    // same helper as in the script twin, so both accept the same values.
    const u8 files = argc >= 4 ? AIScriptAPIUsers::FilesPerFrame(ReadNativeNumber(argc, args, 3)) : 1;
    // The user is not checked here: a null one goes to the operation, and its answer is written as
    // the single boolean result.
    return WriteNativeBoolean(
        results[0], U::StartScenePreloading(ReadUser(argc, args), ReadNativeText(argc, args, 1), models, files));
}
int KVEX_AIScriptAPI_user_getScenePreloadingStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetScenePreloadingStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getAIVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Looks the variable up by model name at 1 and variable name at 2. The pointer leads to the
    // variable itself and is null when the lookup fails.
    const AIVariable* variable =
        U::FindAIVariable(ReadUser(argc, args), ReadNativeText(argc, args, 1), ReadNativeText(argc, args, 2));
    // No current AIStack is asked for here, so unlike in the script twin a failed lookup is the
    // one case that writes nil on purpose. Nil still fills results[0] and counts as a result.
    return variable ? WriteNativeValue(results[0], *variable) : WriteNativeNil(results[0]);
}
int KVEX_AIScriptAPI_user_setAIVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Not const, because the assignment below changes the variable in place through this pointer.
    AIVariable* variable =
        U::FindAIVariable(ReadUser(argc, args), ReadNativeText(argc, args, 1), ReadNativeText(argc, args, 2));
    // The && protects the dereference, and the new value at index 3 is read only after the
    // variable is found. False covers both a failed lookup and a refused assignment.
    return WriteNativeBoolean(results[0], variable && AssignAIScriptValue(*variable, ReadNativeValue(argc, args, 3)));
}
int KVEX_AIScriptAPI_user_getAIState(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetAIState>(argc, args, results);
}
int KVEX_AIScriptAPI_user_addAIModel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::AddAIModel>(argc, args, results);
}
int KVEX_AIScriptAPI_user_removeAIModel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::RemoveAIModel>(argc, args, results);
}
int KVEX_AIScriptAPI_user_enableAIModel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::EnableAIModel>(argc, args, results);
}
int KVEX_AIScriptAPI_user_clearEnvironment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::ClearEnvironment>(argc, args, results);
}
int KVEX_AIScriptAPI_user_saveEnvironment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SaveEnvironment>(argc, args, results);
}
int KVEX_AIScriptAPI_user_loadEnvironment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::LoadEnvironment>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getEnvironmentStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetEnvironmentStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getEnvironmentSaveResult(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetEnvironmentSaveResult>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getEnvironmentLoadResult(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetEnvironmentLoadResult>(argc, args, results);
}
int KVEX_AIScriptAPI_user_setEnvironmentName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetEnvironmentName>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getEnvironmentName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetEnvironmentName>(argc, args, results);
}
int KVEX_AIScriptAPI_user_setEnvironmentTitle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetEnvironmentTitle>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getEnvironmentTitle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetEnvironmentTitle>(argc, args, results);
}
int KVEX_AIScriptAPI_user_setEnvironmentDescription(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SetEnvironmentDescription>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getEnvironmentDescription(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetEnvironmentDescription>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getEnvironmentVariableCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetEnvironmentVariableCount>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getEnvironmentVariableNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetEnvironmentVariableNameAt>(argc, args, results);
}
int KVEX_AIScriptAPI_user_setEnvironmentVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The value is read as a free-typed one, which is why no template is used. The name is at 1
    // and the value at 2, as no model name comes between them.
    return WriteNativeBoolean(results[0], U::SetEnvironmentVariable(ReadUser(argc, args), ReadNativeText(argc, args, 1),
                                                                    ReadNativeValue(argc, args, 2)));
}
int KVEX_AIScriptAPI_user_getEnvironmentVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The name alone identifies an environment variable, so there is no model argument as in
    // getAIVariable.
    const AIVariable* variable = U::GetEnvironmentVariable(ReadUser(argc, args), ReadNativeText(argc, args, 1));
    // Nil is written when the variable is not found, so the caller gets one result in either case.
    return variable ? WriteNativeValue(results[0], *variable) : WriteNativeNil(results[0]);
}
int KVEX_AIScriptAPI_user_unsetEnvironmentVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::UnsetEnvironmentVariable>(argc, args, results);
}
int KVEX_AIScriptAPI_user_saveEnvironmentVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::SaveEnvironmentVariable>(argc, args, results);
}
int KVEX_AIScriptAPI_user_loadEnvironmentVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::LoadEnvironmentVariable>(argc, args, results);
}
int KVEX_AIScriptAPI_user_getEnvironmentVariableStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&U::GetEnvironmentVariableStatus>(argc, args, results);
}

// Native alone: the environment system user ID.
int KVEX_AIStack_Callback_user_setEnvironmentSystemUserID(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The function name has a prefix of its own, but the call takes the same template as the
    // others, so arguments and results follow the same rules.
    return AIScriptAPINativeBinding<&AIScriptAPIUser::SetEnvironmentSystemUserID>(argc, args, results);
}
int KVEX_AIStack_Callback_user_getEnvironmentSystemUserID(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIUser::GetEnvironmentSystemUserID>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
