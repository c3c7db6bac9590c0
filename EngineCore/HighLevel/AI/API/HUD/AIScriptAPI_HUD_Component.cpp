// The "hud" package's component geometry and appearance rows, each one call of
// AIScriptAPIHUDComponent.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDComponent.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using HC = AIScriptAPIHUDComponent;
}  // namespace

// A pair that was not given still fills two places with nil, so a script that assigns or forwards
// both halves sees the same number of values as on success. bGiven is tested first, and x and y
// are not read when it is false.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIHUDPair& value) {
    if (!value.bGiven) {
        lua_pushnil(state);
        lua_pushnil(state);
        return 2;
    }
    // The x half goes first because Lua hands a C function's results to the script in the order
    // they were pushed. This call's own count is dropped and the literal 1 on the next line stands
    // for it, so it has to push exactly one value. With x = 3 and y = 4 the stack receives 3, then
    // 4, and 1 + 1 = 2 is returned.
    PushNumberResult(state, value.x);
    return 1 + PushNumberResult(state, value.y);
}
// Unlike the pair overload there is no "not given" case here: whatever cValue holds is pushed. The
// count comes straight from PushByteColorResult and has to match what it left on the stack, since
// Lua takes that many values from the top.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIHUDColor& value) {
    return PushByteColorResult(state, value.cValue);
}

// A bad handle's z-order is nil.
int AIScriptAPI_hud_getComponentZOrder(lua_State* state) {
    // Calls the component class directly instead of going through AIScriptAPIBinding, because the
    // signed answer needs translating before it reaches the script. Index 1 is the first argument,
    // as Lua counts its stack from 1.
    const s32 zOrder = HC::GetZOrder(AIScriptAPIArgument<HUDElement*>(state, 1).Get());
    // Zero is a real z-order, so the test is >= 0 and not > 0. It must also come before the cast:
    // -1 turned into a u32 would be 4294967295 and would look like a very high layer, while 0 is
    // passed on as 0.
    if (zOrder >= 0) return PushCountResult(state, static_cast<u32>(zOrder));
    // One explicit nil is not the same as returning 0 results: a script can hand the nil on as an
    // argument, whereas an empty result makes calls such as tostring fail for want of a value.
    lua_pushnil(state);
    return 1;
}
// From here on a row holds no logic of its own. The method is a template argument, so the choice
// is fixed at compile time, and the int returned is the count of results that Lua expects from a C
// function. A change in behaviour therefore belongs in the component class, where the native twin
// picks it up too.
int AIScriptAPI_hud_setComponentZOrder(lua_State* state) { return AIScriptAPIBinding<&HC::SetZOrder>(state); }
int AIScriptAPI_hud_setComponentOrigin(lua_State* state) { return AIScriptAPIBinding<&HC::SetOrigin>(state); }
int AIScriptAPI_hud_getComponentOrigin(lua_State* state) { return AIScriptAPIBinding<&HC::GetOrigin>(state); }
// Bound to SetOffscreenOutput, which is a different method from the EnableOffscreenOutput bound by
// the last row of this file. The two script names are easily mixed up when editing.
int AIScriptAPI_hud_setComponentOffscreenOutput(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetOffscreenOutput>(state);
}
int AIScriptAPI_hud_setComponentPosition(lua_State* state) { return AIScriptAPIBinding<&HC::SetPosition>(state); }
int AIScriptAPI_hud_getComponentPosition(lua_State* state) { return AIScriptAPIBinding<&HC::GetPosition>(state); }
int AIScriptAPI_hud_setComponentSize(lua_State* state) { return AIScriptAPIBinding<&HC::SetSize>(state); }
int AIScriptAPI_hud_getComponentSize(lua_State* state) { return AIScriptAPIBinding<&HC::GetSize>(state); }
int AIScriptAPI_hud_setComponentRotation(lua_State* state) { return AIScriptAPIBinding<&HC::SetRotation>(state); }
int AIScriptAPI_hud_getComponentRotation(lua_State* state) { return AIScriptAPIBinding<&HC::GetRotation>(state); }
int AIScriptAPI_hud_setComponentOpacity(lua_State* state) { return AIScriptAPIBinding<&HC::SetOpacity>(state); }
int AIScriptAPI_hud_getComponentOpacity(lua_State* state) { return AIScriptAPIBinding<&HC::GetOpacity>(state); }
// The matching readers, isComponentVisible and isComponentActive, sit near the end of the file and
// not beside these two setters.
int AIScriptAPI_hud_setComponentVisible(lua_State* state) { return AIScriptAPIBinding<&HC::SetVisible>(state); }
int AIScriptAPI_hud_setComponentActive(lua_State* state) { return AIScriptAPIBinding<&HC::SetActive>(state); }
int AIScriptAPI_hud_setComponentBackgroundImage(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetBackgroundImage>(state);
}
// The reader answers with the image's name, as the bound method says, so it is not named as an
// exact mirror of setComponentBackgroundImage.
int AIScriptAPI_hud_getComponentBackgroundImageName(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetBackgroundImageName>(state);
}
int AIScriptAPI_hud_setComponentBackgroundColor(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetBackgroundColor>(state);
}
int AIScriptAPI_hud_getComponentBackgroundColor(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetBackgroundColor>(state);
}
int AIScriptAPI_hud_setComponentForegroundColor(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetForegroundColor>(state);
}
int AIScriptAPI_hud_getComponentForegroundColor(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetForegroundColor>(state);
}
int AIScriptAPI_hud_setComponentBorderColor(lua_State* state) { return AIScriptAPIBinding<&HC::SetBorderColor>(state); }
int AIScriptAPI_hud_getComponentBorderColor(lua_State* state) { return AIScriptAPIBinding<&HC::GetBorderColor>(state); }
int AIScriptAPI_hud_setComponentFillMode(lua_State* state) { return AIScriptAPIBinding<&HC::SetFillMode>(state); }
int AIScriptAPI_hud_getComponentFillMode(lua_State* state) { return AIScriptAPIBinding<&HC::GetFillMode>(state); }
int AIScriptAPI_hud_setComponentBlendMode(lua_State* state) { return AIScriptAPIBinding<&HC::SetBlendMode>(state); }
int AIScriptAPI_hud_getComponentBlendMode(lua_State* state) { return AIScriptAPIBinding<&HC::GetBlendMode>(state); }
int AIScriptAPI_hud_setComponentShapeType(lua_State* state) { return AIScriptAPIBinding<&HC::SetShapeType>(state); }
int AIScriptAPI_hud_getComponentShapeType(lua_State* state) { return AIScriptAPIBinding<&HC::GetShapeType>(state); }
// The script name spells out the round rectangle, but the class method is plain SetCornerRadius.
// Search for the short name when following this call.
int AIScriptAPI_hud_setComponentShapeRoundRectangleCornerRadius(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetCornerRadius>(state);
}
int AIScriptAPI_hud_getComponentShapeRoundRectangleCornerRadius(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetCornerRadius>(state);
}
// The lower and upper ellipse angles are set by separate calls, so a script that changes both
// passes through a moment with one new bound and one old one.
int AIScriptAPI_hud_setComponentShapeEllipseMinAngle(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetEllipseMinAngle>(state);
}
int AIScriptAPI_hud_getComponentShapeEllipseMinAngle(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetEllipseMinAngle>(state);
}
int AIScriptAPI_hud_setComponentShapeEllipseMaxAngle(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetEllipseMaxAngle>(state);
}
int AIScriptAPI_hud_getComponentShapeEllipseMaxAngle(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetEllipseMaxAngle>(state);
}
int AIScriptAPI_hud_setComponentOpacityWaveModifier(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetOpacityWaveModifier>(state);
}
int AIScriptAPI_hud_setComponentAspectInvariant(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetAspectInvariant>(state);
}
// Boolean properties are read through "is" names here, not "get" names, and the class methods
// follow the same habit.
int AIScriptAPI_hud_isComponentAspectInvariant(lua_State* state) {
    return AIScriptAPIBinding<&HC::IsAspectInvariant>(state);
}
int AIScriptAPI_hud_setComponentIgnoredByMouse(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetIgnoredByMouse>(state);
}
int AIScriptAPI_hud_isComponentIgnoredByMouse(lua_State* state) {
    return AIScriptAPIBinding<&HC::IsIgnoredByMouse>(state);
}
int AIScriptAPI_hud_setComponentAdjustedToNearestPixels(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetAdjustedToNearestPixels>(state);
}
int AIScriptAPI_hud_addComponentEventHandler(lua_State* state) {
    return AIScriptAPIBinding<&HC::AddEventHandler>(state);
}
int AIScriptAPI_hud_removeComponentEventHandler(lua_State* state) {
    return AIScriptAPIBinding<&HC::RemoveEventHandler>(state);
}
// The centre and the four corners each have their own row, so the script picks the point by
// function name and passes no selector. Nothing compares a row's name with its template argument,
// so a copied row with the wrong corner could still compile.
int AIScriptAPI_hud_getComponentScreenSpaceCenter(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetScreenSpaceCenter>(state);
}
int AIScriptAPI_hud_getComponentScreenSpaceBottomLeftCorner(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetScreenSpaceBottomLeftCorner>(state);
}
int AIScriptAPI_hud_getComponentScreenSpaceTopLeftCorner(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetScreenSpaceTopLeftCorner>(state);
}
int AIScriptAPI_hud_getComponentScreenSpaceBottomRightCorner(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetScreenSpaceBottomRightCorner>(state);
}
int AIScriptAPI_hud_getComponentScreenSpaceTopRightCorner(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetScreenSpaceTopRightCorner>(state);
}
// The match rows cover the same five points as the getters above, in the same order. Keep the two
// groups in step when a point is added.
int AIScriptAPI_hud_matchComponentScreenSpaceCenter(lua_State* state) {
    return AIScriptAPIBinding<&HC::MatchScreenSpaceCenter>(state);
}
int AIScriptAPI_hud_matchComponentScreenSpaceBottomLeftCorner(lua_State* state) {
    return AIScriptAPIBinding<&HC::MatchScreenSpaceBottomLeftCorner>(state);
}
int AIScriptAPI_hud_matchComponentScreenSpaceTopLeftCorner(lua_State* state) {
    return AIScriptAPIBinding<&HC::MatchScreenSpaceTopLeftCorner>(state);
}
int AIScriptAPI_hud_matchComponentScreenSpaceBottomRightCorner(lua_State* state) {
    return AIScriptAPIBinding<&HC::MatchScreenSpaceBottomRightCorner>(state);
}
int AIScriptAPI_hud_matchComponentScreenSpaceTopRightCorner(lua_State* state) {
    return AIScriptAPIBinding<&HC::MatchScreenSpaceTopRightCorner>(state);
}
// Offset and scale are independent properties with a setter and getter each; changing one through
// these rows does not require passing the other.
int AIScriptAPI_hud_setComponentBackgroundImageUVOffset(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetBackgroundImageUVOffset>(state);
}
int AIScriptAPI_hud_getComponentBackgroundImageUVOffset(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetBackgroundImageUVOffset>(state);
}
int AIScriptAPI_hud_setComponentBackgroundImageUVScale(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetBackgroundImageUVScale>(state);
}
int AIScriptAPI_hud_getComponentBackgroundImageUVScale(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetBackgroundImageUVScale>(state);
}
int AIScriptAPI_hud_setComponentBackgroundImageAddressingMode(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetBackgroundImageAddressingMode>(state);
}
int AIScriptAPI_hud_getComponentBackgroundImageAddressingMode(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetBackgroundImageAddressingMode>(state);
}
int AIScriptAPI_hud_setComponentBackgroundImageFilteringMode(lua_State* state) {
    return AIScriptAPIBinding<&HC::SetBackgroundImageFilteringMode>(state);
}
int AIScriptAPI_hud_getComponentBackgroundImageFilteringMode(lua_State* state) {
    return AIScriptAPIBinding<&HC::GetBackgroundImageFilteringMode>(state);
}
int AIScriptAPI_hud_isComponentVisible(lua_State* state) { return AIScriptAPIBinding<&HC::IsVisible>(state); }
int AIScriptAPI_hud_isComponentActive(lua_State* state) { return AIScriptAPIBinding<&HC::IsActive>(state); }
int AIScriptAPI_hud_enableOffscreenOutput(lua_State* state) {
    return AIScriptAPIBinding<&HC::EnableOffscreenOutput>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
