// The "hud" package's component geometry and appearance natives, each the same
// AIScriptAPIHUDComponent call as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDComponent.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using NC = AIScriptAPIHUDComponent;
}  // namespace

// Two numbers, or two nils.
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIHUDPair& value) {
    // Each half is written to its own numbered slot, so the order in which C++ evaluates the two
    // sides of the + does not matter. The Lua version cannot be written this way, because there
    // the order of pushes decides which value comes first. Both slots are set to nil when no pair
    // was given, so no earlier contents are left for the caller to read.
    if (!value.bGiven) return WriteNativeNil(results[0]) + WriteNativeNil(results[1]);
    // The sum of the two writes' counts is the number of results. With x = 3 and y = 4, results[0]
    // takes 3, results[1] takes 4, and one written value each makes 2. The caller has to supply
    // room for at least two variables.
    return WriteNativeNumber(results[0], value.x) + WriteNativeNumber(results[1], value.y);
}
// A colour's four bytes, red first.
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIHUDColor& value) {
    // The slot index, not the order of these statements, fixes where a byte lands. A script that
    // unpacks the colour relies on slots 0 to 3, so the indices must not be rearranged.
    WriteNativeCount(results[0], value.cValue.GetRed());
    WriteNativeCount(results[1], value.cValue.GetGreen());
    WriteNativeCount(results[2], value.cValue.GetBlue());
    // The literal 3 stands for the three writes above, whose own counts are dropped, and the alpha
    // write adds the last one. Red 255, green 128, blue 0 and alpha 255 fill the four slots in
    // that order and give 3 + 1 = 4. Adding or removing a channel means changing this literal as
    // well.
    return 3 + WriteNativeCount(results[3], value.cValue.GetAlpha());
}

// Written out by hand, like its script twin, because a plain binding would have no place to turn a
// negative z-order into nil. The parameter macro has to declare argc, args and results, since the
// body uses those names directly.
int KVEX_AIScriptAPI_hud_getComponentZOrder(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Native arguments are counted from 0, while the Lua row reads the same handle at index 1.
    // Keep that shift in mind when copying code between the two files. argc goes along with args,
    // so the reader knows how many arguments there are.
    const s32 zOrder = NC::GetZOrder(AIScriptAPINativeArgument<HUDElement*>::Read(argc, args, 0));
    // Both outcomes write results[0], so the slot is filled either way. The sign is tested before
    // the cast because -1 as a u32 would become 4294967295; a z-order of 0 passes the test and is
    // written as 0, and -1 is written as nil.
    return zOrder >= 0 ? WriteNativeCount(results[0], static_cast<u32>(zOrder)) : WriteNativeNil(results[0]);
}
// The plain rows start here. Each forwards its three parameters untouched and names one component
// method at compile time, so the returned count is whatever the binding reports. Since the Lua row
// binds the same method, changing that method's parameters or result alters both ways of calling
// it.
int KVEX_AIScriptAPI_hud_setComponentZOrder(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetZOrder>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentOrigin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetOrigin>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentOrigin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetOrigin>(argc, args, results);
}
// Goes to SetOffscreenOutput, not to the EnableOffscreenOutput used by the last native in this
// file.
int KVEX_AIScriptAPI_hud_setComponentOffscreenOutput(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetOffscreenOutput>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetPosition>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetPosition>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetSize>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetSize>(argc, args, results);
}
// Nothing is converted here, neither for rotation nor for the sizes and positions above. Whatever
// units the component class works in are the units a caller has to pass and gets back.
int KVEX_AIScriptAPI_hud_setComponentRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetOpacity>(argc, args, results);
}
// Visible and active are two separate flags with separate methods, so setting one through these
// natives makes no call that sets the other.
int KVEX_AIScriptAPI_hud_setComponentVisible(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetVisible>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentActive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetActive>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentBackgroundImage(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetBackgroundImage>(argc, args, results);
}
// Gives back the name of the image rather than taking part in an exact get and set pair, which is
// why the method is GetBackgroundImageName.
int KVEX_AIScriptAPI_hud_getComponentBackgroundImageName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetBackgroundImageName>(argc, args, results);
}
// The background, foreground and border colours follow one pattern: a setter, then a getter, each
// bound to its own method. No row sets two of them together.
int KVEX_AIScriptAPI_hud_setComponentBackgroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetBackgroundColor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentBackgroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetBackgroundColor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentForegroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetForegroundColor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentForegroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetForegroundColor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentBorderColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetBorderColor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentBorderColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetBorderColor>(argc, args, results);
}
// Fill mode, blend mode and shape type are forwarded without any check of their value in this
// file. A rule about which values are accepted has to live in the binding or in the component
// class.
int KVEX_AIScriptAPI_hud_setComponentFillMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetFillMode>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentFillMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetFillMode>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentBlendMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetBlendMode>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentBlendMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetBlendMode>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentShapeType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetShapeType>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentShapeType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetShapeType>(argc, args, results);
}
// Bound to the short method name SetCornerRadius, although the native's name carries the whole
// shape. The ellipse rows below shorten their names in the same way.
int KVEX_AIScriptAPI_hud_setComponentShapeRoundRectangleCornerRadius(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetCornerRadius>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentShapeRoundRectangleCornerRadius(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetCornerRadius>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentShapeEllipseMinAngle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetEllipseMinAngle>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentShapeEllipseMinAngle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetEllipseMinAngle>(argc, args, results);
}
// Sets the upper angle alone and does not compare it with the lower one here. A caller that moves
// both bounds needs two calls, and in between the component has one old and one new bound.
int KVEX_AIScriptAPI_hud_setComponentShapeEllipseMaxAngle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetEllipseMaxAngle>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentShapeEllipseMaxAngle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetEllipseMaxAngle>(argc, args, results);
}
// Setting is the single operation bound for the wave modifier in this file; the
// getComponentOpacity native is bound to GetOpacity and not to anything named after the modifier.
int KVEX_AIScriptAPI_hud_setComponentOpacityWaveModifier(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetOpacityWaveModifier>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentAspectInvariant(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetAspectInvariant>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_isComponentAspectInvariant(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::IsAspectInvariant>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentIgnoredByMouse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetIgnoredByMouse>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_isComponentIgnoredByMouse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::IsIgnoredByMouse>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentAdjustedToNearestPixels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetAdjustedToNearestPixels>(argc, args, results);
}
// Adding and removing a handler are separate methods, and neither native keeps a record of what
// was added. A caller that wants to remove a handler later has to hold on to whatever identifies
// it.
int KVEX_AIScriptAPI_hud_addComponentEventHandler(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::AddEventHandler>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_removeComponentEventHandler(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::RemoveEventHandler>(argc, args, results);
}
// This group reads one screen-space point per native: the centre, then the corners in the order
// bottom left, top left, bottom right, top right. The order is easy to misread when editing, as it
// goes round neither clockwise nor counterclockwise.
int KVEX_AIScriptAPI_hud_getComponentScreenSpaceCenter(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetScreenSpaceCenter>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentScreenSpaceBottomLeftCorner(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetScreenSpaceBottomLeftCorner>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentScreenSpaceTopLeftCorner(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetScreenSpaceTopLeftCorner>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentScreenSpaceBottomRightCorner(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetScreenSpaceBottomRightCorner>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentScreenSpaceTopRightCorner(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetScreenSpaceTopRightCorner>(argc, args, results);
}
// The match natives repeat the five points of the group above in the same order. Check the corner
// in both the function name and the template argument, because the compiler does not relate the
// two.
int KVEX_AIScriptAPI_hud_matchComponentScreenSpaceCenter(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::MatchScreenSpaceCenter>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_matchComponentScreenSpaceBottomLeftCorner(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::MatchScreenSpaceBottomLeftCorner>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_matchComponentScreenSpaceTopLeftCorner(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::MatchScreenSpaceTopLeftCorner>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_matchComponentScreenSpaceBottomRightCorner(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::MatchScreenSpaceBottomRightCorner>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_matchComponentScreenSpaceTopRightCorner(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::MatchScreenSpaceTopRightCorner>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentBackgroundImageUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetBackgroundImageUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentBackgroundImageUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetBackgroundImageUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentBackgroundImageUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetBackgroundImageUVScale>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentBackgroundImageUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetBackgroundImageUVScale>(argc, args, results);
}
// Addressing and filtering are separate settings of the background image, and each native forwards
// to its own method. Replacing the image is a third, independent call.
int KVEX_AIScriptAPI_hud_setComponentBackgroundImageAddressingMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetBackgroundImageAddressingMode>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentBackgroundImageAddressingMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetBackgroundImageAddressingMode>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setComponentBackgroundImageFilteringMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::SetBackgroundImageFilteringMode>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getComponentBackgroundImageFilteringMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::GetBackgroundImageFilteringMode>(argc, args, results);
}
// These two read the flags whose setters stand much earlier in the file. A new flag would need a
// setter, a reader and the matching pair of Lua rows to keep the twins complete.
int KVEX_AIScriptAPI_hud_isComponentVisible(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::IsVisible>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_isComponentActive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::IsActive>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_enableOffscreenOutput(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NC::EnableOffscreenOutput>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
