// The "hud" package's native bindings, each the same AIScriptAPIHUD call as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDComponent.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using H = AIScriptAPIHUD;

// Connects native callers to AIScriptAPIHUD, which manages a user's templates, components, actions
// and timers. Where the plain argument and result rules fit, a native leaves all the work to
// AIScriptAPINativeBinding. The others read their arguments by hand and write results[0]
// themselves, because an optional tag, a packed colour or a negative number for "none" needs its
// own treatment. The helpers here serve these: the user is read from argument 0, a tag may be
// null, and a null tag is written back as nil. No state is kept between calls.
GamePlayer* ReadNativeHUDUser(int argc, const KVEX::AIVariable* args) {
    return AIScriptAPINativeArgument<GamePlayer*>::Read(argc, args, 0);
}

// A tag: a string (a null one as "") or a number's text; null for any other value and for an
// argument the count leaves out.
const char* ReadNativeTag(int argc, const KVEX::AIVariable* args, int index, bool read) {
    // This runs before read is tested, so NativeArgument also gets an index at or past argc, as
    // for newAction with argc 1 and index 1. It is given argc to recognise that case.
    const u8 tag = NativeArgument(argc, args, index).iTag;
    // Null means no tag and differs from "", which is a tag of no characters. A boolean or nil
    // argument ends here as null instead of being turned into text.
    if (!read || (tag != KVEX::AIVariable::kTagString && tag != KVEX::AIVariable::kTagNumber)) return nullptr;
    return ReadNativeText(argc, args, index).GetText();
}

// The counterpart of ReadNativeTag: null becomes nil, while "" is written as an empty string, so a
// script can tell an untagged object from one with an empty tag.
int WriteNativeTag(KVEX::AIVariable& result, const char* tag) {
    return tag ? WriteNativeString(result, tag) : WriteNativeNil(result);
}
}  // namespace

int KVEX_AIScriptAPI_hud_checkValidity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::CheckValidity>(argc, args, results);
}
// The tag is asked for whatever argc is. With two arguments index 2 lies past the count and the
// tag is null, so the instance is requested without one.
int KVEX_AIScriptAPI_hud_newTemplateInstance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeBoolean(results[0],
                              H::NewTemplateInstance(ReadNativeHUDUser(argc, args), ReadNativeText(argc, args, 1),
                                                     ReadNativeTag(argc, args, 2, true)));
}
int KVEX_AIScriptAPI_hud_destroyTemplateInstance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::DestroyTemplateInstance>(argc, args, results);
}
// The tag counts from three arguments up: argc 2 gives a null tag, and argc 4 still uses the third
// argument and ignores the fourth.
int KVEX_AIScriptAPI_hud_newComponent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPIWriteNativeResult(results,
                                        H::NewComponent(ReadNativeHUDUser(argc, args), ReadNativeInteger(argc, args, 1),
                                                        ReadNativeTag(argc, args, 2, argc >= 3)));
}
// The test is for exactly two arguments, not at least two as a reader of newComponent might
// expect. With argc 3 the tag is not read and the action is requested with a null one.
int KVEX_AIScriptAPI_hud_newAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPIWriteNativeResult(
        results, H::NewAction(ReadNativeHUDUser(argc, args), ReadNativeTag(argc, args, 1, argc == 2)));
}
// Follows the same exact count as newAction, so the two should be changed together.
int KVEX_AIScriptAPI_hud_newTimer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPIWriteNativeResult(
        results, H::NewTimer(ReadNativeHUDUser(argc, args), ReadNativeTag(argc, args, 1, argc == 2)));
}
int KVEX_AIScriptAPI_hud_destroyComponent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::DestroyComponent>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_destroyAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::DestroyAction>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_destroyTimer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::DestroyTimer>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetComponentCount>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getActionCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetActionCount>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getTimerCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetTimerCount>(argc, args, results);
}
// The index reaches the binding unchecked, as does the one of getActionAt and getTimerAt. Pair
// each with its own count function, since the three collections are counted separately.
int KVEX_AIScriptAPI_hud_getComponentAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetComponentAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getActionAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetActionAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getTimerAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetTimerAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setInitialAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::SetInitialAction>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setDefaultFont(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::SetDefaultFont>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getDefaultFontName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetDefaultFontName>(argc, args, results);
}
// Reads four integers at indices 1 to 4 and packs them into one colour value, because H takes the
// colour whole. The order of the four must match PackColor's parameters. The result array is
// unnamed, as nothing is written to it.
int KVEX_AIScriptAPI_hud_setDefaultTextShadowColor(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    H::SetDefaultTextShadowColor(
        ReadNativeHUDUser(argc, args),
        AIScriptAPIHUDUnits::PackColor(ReadNativeInteger(argc, args, 1), ReadNativeInteger(argc, args, 2),
                                       ReadNativeInteger(argc, args, 3), ReadNativeInteger(argc, args, 4)));
    // No result is reported and the caller's array is left as it was.
    return 0;
}
// The colour is wrapped in AIScriptAPIHUDColor so that the overload for colours writes it. Passed
// bare, it would be treated according to its own type and not as a colour.
int KVEX_AIScriptAPI_hud_getDefaultTextShadowColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPIWriteNativeResult(results,
                                        AIScriptAPIHUDColor{H::GetDefaultTextShadowColor(ReadNativeHUDUser(argc, args))});
}
// A number is accepted as a tag and looked up by its text. Other kinds of value, and a missing
// argument, send null to H::GetComponent, so that function has to accept null. getAction and
// getTimer work the same way.
int KVEX_AIScriptAPI_hud_getComponent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPIWriteNativeResult(
        results, H::GetComponent(ReadNativeHUDUser(argc, args), ReadNativeTag(argc, args, 1, true)));
}
int KVEX_AIScriptAPI_hud_getAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPIWriteNativeResult(
        results, H::GetAction(ReadNativeHUDUser(argc, args), ReadNativeTag(argc, args, 1, true)));
}
int KVEX_AIScriptAPI_hud_getTimer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPIWriteNativeResult(results,
                                        H::GetTimer(ReadNativeHUDUser(argc, args), ReadNativeTag(argc, args, 1, true)));
}
int KVEX_AIScriptAPI_hud_setFocus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::SetFocus>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_killFocus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::KillFocus>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const s32 type = H::GetComponentType(AIScriptAPINativeArgument<HUDElement*>::Read(argc, args, 0));
    // A negative type means there is none and becomes nil, while 0 is a real type and is written
    // as 0. The sign is tested before the cast, because -1 as a u32 would be 4294967295.
    return type >= 0 ? WriteNativeCount(results[0], static_cast<u32>(type)) : WriteNativeNil(results[0]);
}
int KVEX_AIScriptAPI_hud_setComponentContainer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::SetComponentContainer>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentContainer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetComponentContainer>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentTag(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeTag(results[0], H::GetComponentTag(AIScriptAPINativeArgument<HUDElement*>::Read(argc, args, 0)));
}
// The handle is read as a HUDAction, where getComponentTag reads a HUDElement and getTimerTag a
// HUDTimer. The type in the template argument has to match the H function called.
int KVEX_AIScriptAPI_hud_getActionTag(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeTag(results[0], H::GetActionTag(AIScriptAPINativeArgument<HUDAction*>::Read(argc, args, 0)));
}
int KVEX_AIScriptAPI_hud_getTimerTag(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeTag(results[0], H::GetTimerTag(AIScriptAPINativeArgument<HUDTimer*>::Read(argc, args, 0)));
}
int KVEX_AIScriptAPI_hud_getUnderCursorComponent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetUnderCursorComponent>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getUnderCursorListItem(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const s32 item = H::GetUnderCursorListItem(ReadNativeHUDUser(argc, args));
    // Same rule as for the component type: item 0 is written as 0, and a negative answer such as
    // -1 becomes nil, so a script must test for nil and not for zero.
    return item >= 0 ? WriteNativeCount(results[0], static_cast<u32>(item)) : WriteNativeNil(results[0]);
}
int KVEX_AIScriptAPI_hud_getFocusedComponent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetFocusedComponent>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_enterModalMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::EnterModalMode>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_leaveModalMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::LeaveModalMode>(argc, args, results);
}
// Goes through the plain binding, so the point is passed on without any conversion of units here.
int KVEX_AIScriptAPI_hud_getComponentAtPoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&H::GetComponentAtPoint>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
