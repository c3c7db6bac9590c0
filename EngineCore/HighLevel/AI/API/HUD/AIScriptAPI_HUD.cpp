// The "hud" package: its tables and bindings, each one call of AIScriptAPIHUD.
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Each inclusion of the .def turns its rows into whatever the macros stand for at that moment.
// AIScriptAPI_HUD.h has already given AISCRIPTAPI_FUNCTION other expansions, so these defines rely
// on the macros being undefined after each use. The header also declares the bindings from the
// same rows, so a new row needs a matching definition. The end row must stay last.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#define AISCRIPTAPI_SCRIPT_FUNCTION AISCRIPTAPI_SCRIPT_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_SCRIPT_FUNCTION AISCRIPTAPI_NOTED_SCRIPT_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// A second pass over the same .def, this time picking out the constants; they too are closed by an
// end row that must stay last.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

using H = AIScriptAPIHUD;

// Serves the bindings that read their arguments by hand. The result is passed on unchecked, so a
// handle that gives no user is left to the operation called.
GamePlayer* ReadHUDUser(lua_State* state) { return AIScriptAPIArgument<GamePlayer*>(state, 1).Get(); }

// A tag as the package reads it: a string or a number's text; null for any other value and for
// an argument the call's count leaves out. Lua's characters stay valid while the argument is on
// the stack.
const char* ReadTag(const TextArgument& text, bool read) {
    // The caller's count test comes in through read: when it is false the tag is null even if the
    // argument holds a usable string.
    return read && text.IsGiven() ? text.Get().GetText() : nullptr;
}
// A tag; nil for none.
int PushTag(lua_State* state, const char* tag) {
    // The test is on the pointer, not the length, so an empty but non-null tag is pushed as a
    // string and only a null one becomes nil. Either way the script gets one result.
    if (tag) return PushStringResult(state, tag);
    lua_pushnil(state);
    return 1;
}

// A type or index; nil for a negative one, which stands for none.
int PushNumberOrNil(lua_State* state, s32 value) {
    // The sign has to be tested before the cast: -1 as a u32 would reach the script as 4294967295.
    // Zero is a real value and is pushed as a number.
    if (value >= 0) return PushCountResult(state, static_cast<u32>(value));
    lua_pushnil(state);
    return 1;
}
}  // namespace

// Being constexpr, the constructor lets oInstance be initialised as a constant, without depending
// on the order in which other files' static objects are constructed. It takes the two tables
// above, which therefore have to be defined before it.
constexpr AIScriptAPI_HUD::AIScriptAPI_HUD() : AIScriptAPIPackage("hud", kFunctions, kConstants) {}

// The constructor is private, so this is the one object of the class that the rest of the program
// can refer to.
const AIScriptAPI_HUD AIScriptAPI_HUD::oInstance;

// Rows whose arguments and result need no special treatment name their operation as the template
// argument of AIScriptAPIBinding. The ones written out below handle an optional tag, a colour, or
// a result that may be nil.
int AIScriptAPI_hud_checkValidity(lua_State* state) { return AIScriptAPIBinding<&H::CheckValidity>(state); }
// The prefix is optional whatever the argument count: left out, it reaches the operation as null.
// The unnamed TextArgument for argument 2 lives until the end of the whole call expression, so its
// text can be used by the operation.
int AIScriptAPI_hud_newTemplateInstance(lua_State* state) {
    const TextArgument prefix(state, 3);
    return PushBooleanResult(
        state, H::NewTemplateInstance(ReadHUDUser(state), TextArgument(state, 2).Get(), ReadTag(prefix, true)));
}
int AIScriptAPI_hud_destroyTemplateInstance(lua_State* state) {
    return AIScriptAPIBinding<&H::DestroyTemplateInstance>(state);
}
// The component's tag is read from three arguments on, an action's or timer's with exactly two.
int AIScriptAPI_hud_newComponent(lua_State* state) {
    // With (user, type) the stack top is 2 and the tag is null; with (user, type, "a", "b") it is
    // 4, the tag is "a" and the fourth argument is ignored.
    const TextArgument tag(state, 3);
    return AIScriptAPIPushResult(state, H::NewComponent(ReadHUDUser(state), ReadIntegerArgument(state, 2),
                                                        ReadTag(tag, lua_gettop(state) >= 3)));
}
int AIScriptAPI_hud_newAction(lua_State* state) {
    // The count must match exactly: (user, "a") makes an action tagged "a", while (user, "a", 1)
    // has a top of 3 and makes one with a null tag. Changing the test to >= 2 would alter what
    // such calls do.
    const TextArgument tag(state, 2);
    return AIScriptAPIPushResult(state, H::NewAction(ReadHUDUser(state), ReadTag(tag, lua_gettop(state) == 2)));
}
int AIScriptAPI_hud_newTimer(lua_State* state) {
    // The same exact count as in newAction, so an extra argument here also drops the tag.
    const TextArgument tag(state, 2);
    return AIScriptAPIPushResult(state, H::NewTimer(ReadHUDUser(state), ReadTag(tag, lua_gettop(state) == 2)));
}
int AIScriptAPI_hud_destroyComponent(lua_State* state) { return AIScriptAPIBinding<&H::DestroyComponent>(state); }
int AIScriptAPI_hud_destroyAction(lua_State* state) { return AIScriptAPIBinding<&H::DestroyAction>(state); }
int AIScriptAPI_hud_destroyTimer(lua_State* state) { return AIScriptAPIBinding<&H::DestroyTimer>(state); }
int AIScriptAPI_hud_getComponentCount(lua_State* state) { return AIScriptAPIBinding<&H::GetComponentCount>(state); }
int AIScriptAPI_hud_getActionCount(lua_State* state) { return AIScriptAPIBinding<&H::GetActionCount>(state); }
int AIScriptAPI_hud_getTimerCount(lua_State* state) { return AIScriptAPIBinding<&H::GetTimerCount>(state); }
// The index is not compared with the matching count here; a script walking the components takes
// its bounds from getComponentCount, and likewise for actions and timers.
int AIScriptAPI_hud_getComponentAt(lua_State* state) { return AIScriptAPIBinding<&H::GetComponentAt>(state); }
int AIScriptAPI_hud_getActionAt(lua_State* state) { return AIScriptAPIBinding<&H::GetActionAt>(state); }
int AIScriptAPI_hud_getTimerAt(lua_State* state) { return AIScriptAPIBinding<&H::GetTimerAt>(state); }
int AIScriptAPI_hud_setInitialAction(lua_State* state) { return AIScriptAPIBinding<&H::SetInitialAction>(state); }
int AIScriptAPI_hud_setDefaultFont(lua_State* state) { return AIScriptAPIBinding<&H::SetDefaultFont>(state); }
int AIScriptAPI_hud_getDefaultFontName(lua_State* state) { return AIScriptAPIBinding<&H::GetDefaultFontName>(state); }
// Arguments 2 to 5 are red, green, blue and alpha, in PackColor's order. Each keeps only its low
// byte, so 256 gives 0 and 511 gives 255 rather than the nearest valid value.
int AIScriptAPI_hud_setDefaultTextShadowColor(lua_State* state) {
    H::SetDefaultTextShadowColor(ReadHUDUser(state), AIScriptAPIHUDUnits::PackColor(
                                                         ReadIntegerArgument(state, 2), ReadIntegerArgument(state, 3),
                                                         ReadIntegerArgument(state, 4), ReadIntegerArgument(state, 5)));
    // The returned number tells Lua how many results are on the stack; a setter leaves none.
    return 0;
}
int AIScriptAPI_hud_getDefaultTextShadowColor(lua_State* state) {
    return PushByteColorResult(state, H::GetDefaultTextShadowColor(ReadHUDUser(state)));
}
// The lookups read the tag without a count test, unlike the creating rows, so extra arguments
// don't matter. A number is looked up by its text: 12 finds the tag "12". A missing tag is passed
// on as null.
int AIScriptAPI_hud_getComponent(lua_State* state) {
    const TextArgument tag(state, 2);
    return AIScriptAPIPushResult(state, H::GetComponent(ReadHUDUser(state), ReadTag(tag, true)));
}
int AIScriptAPI_hud_getAction(lua_State* state) {
    const TextArgument tag(state, 2);
    return AIScriptAPIPushResult(state, H::GetAction(ReadHUDUser(state), ReadTag(tag, true)));
}
int AIScriptAPI_hud_getTimer(lua_State* state) {
    const TextArgument tag(state, 2);
    return AIScriptAPIPushResult(state, H::GetTimer(ReadHUDUser(state), ReadTag(tag, true)));
}
int AIScriptAPI_hud_setFocus(lua_State* state) { return AIScriptAPIBinding<&H::SetFocus>(state); }
int AIScriptAPI_hud_killFocus(lua_State* state) { return AIScriptAPIBinding<&H::KillFocus>(state); }
// Type 0 is pushed as a number, so a script can tell it from the nil that stands for no type.
int AIScriptAPI_hud_getComponentType(lua_State* state) {
    return PushNumberOrNil(state, H::GetComponentType(AIScriptAPIArgument<HUDElement*>(state, 1).Get()));
}
int AIScriptAPI_hud_setComponentContainer(lua_State* state) {
    return AIScriptAPIBinding<&H::SetComponentContainer>(state);
}
int AIScriptAPI_hud_getComponentContainer(lua_State* state) {
    return AIScriptAPIBinding<&H::GetComponentContainer>(state);
}
// An untagged object's tag, and a bad handle's, is nil rather than "".
int AIScriptAPI_hud_getComponentTag(lua_State* state) {
    return PushTag(state, H::GetComponentTag(AIScriptAPIArgument<HUDElement*>(state, 1).Get()));
}
// The template argument selects the kind of handle to read. Components, actions and timers are
// different kinds, so each tag getter needs its own type here even though they all end in PushTag.
int AIScriptAPI_hud_getActionTag(lua_State* state) {
    return PushTag(state, H::GetActionTag(AIScriptAPIArgument<HUDAction*>(state, 1).Get()));
}
int AIScriptAPI_hud_getTimerTag(lua_State* state) {
    return PushTag(state, H::GetTimerTag(AIScriptAPIArgument<HUDTimer*>(state, 1).Get()));
}
int AIScriptAPI_hud_getContainerChildCount(lua_State* state) {
    return AIScriptAPIBinding<&H::GetContainerChildCount>(state);
}
int AIScriptAPI_hud_getContainerChildAt(lua_State* state) { return AIScriptAPIBinding<&H::GetContainerChildAt>(state); }
int AIScriptAPI_hud_setContainerClipChildren(lua_State* state) {
    return AIScriptAPIBinding<&H::SetContainerClipChildren>(state);
}
int AIScriptAPI_hud_getContainerClipChildren(lua_State* state) {
    return AIScriptAPIBinding<&H::GetContainerClipChildren>(state);
}
int AIScriptAPI_hud_getUnderCursorComponent(lua_State* state) {
    return AIScriptAPIBinding<&H::GetUnderCursorComponent>(state);
}
// Item 0 comes back as 0 and no item as nil. Lua treats 0 as true, so a plain if in the script is
// enough to tell them apart.
int AIScriptAPI_hud_getUnderCursorListItem(lua_State* state) {
    return PushNumberOrNil(state, H::GetUnderCursorListItem(ReadHUDUser(state)));
}
int AIScriptAPI_hud_getFocusedComponent(lua_State* state) { return AIScriptAPIBinding<&H::GetFocusedComponent>(state); }
// Entering and leaving are independent calls; the bindings keep no count and don't check that they
// are paired.
int AIScriptAPI_hud_enterModalMode(lua_State* state) { return AIScriptAPIBinding<&H::EnterModalMode>(state); }
int AIScriptAPI_hud_leaveModalMode(lua_State* state) { return AIScriptAPIBinding<&H::LeaveModalMode>(state); }
int AIScriptAPI_hud_getComponentAtPoint(lua_State* state) { return AIScriptAPIBinding<&H::GetComponentAtPoint>(state); }

}  // namespace EngineCore
}  // namespace Velmora
