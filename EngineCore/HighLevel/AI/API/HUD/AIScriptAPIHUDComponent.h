// The "hud" package's operations on what every component has, whatever its kind, free of Lua so
// that the script rows and their native twins call the same code: z-order, origin, position, size,
// rotation, opacity, visibility and activity, background image and colours, fill, blend and shape,
// the opacity wave, mouse and pixel flags, event actions, screen-space points, the background
// image's mapping and sampling, and offscreen outputs. Arguments and results are in the scripts'
// units (AIScriptAPIHUDUnits); a null component makes a setter do nothing and a getter give its
// row's default.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

struct lua_State;

namespace KVEX {
struct AIVariable;
}

namespace Velmora {
namespace EngineCore {

class GamePlayer;
class HUDAction;
class HUDElement;

// Two numbers, or two nils when there are none.
struct AIScriptAPIHUDPair {
    float x = 0.0f;
    float y = 0.0f;
    bool bGiven = true;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIHUDPair& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIHUDPair& value);

// A colour as four bytes, red first.
struct AIScriptAPIHUDColor {
    GFXColor cValue;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIHUDColor& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIHUDColor& value);

class AIScriptAPIHUDComponent {
public:
    // Bytes keep the low 8 bits of the truncated number; the z-order is -1 (nil) for none.
    static void SetZOrder(HUDElement* component, u32 zOrder);
    static s32 GetZOrder(HUDElement* component);
    static void SetOrigin(HUDElement* component, u32 origin);
    static u32 GetOrigin(HUDElement* component);

    // Percent of the parent: 50, 50 for none; sizes 0, 0 for none.
    static void SetPosition(HUDElement* component, float x, float y);
    static AIScriptAPIHUDPair GetPosition(HUDElement* component);
    static void SetSize(HUDElement* component, float x, float y);
    static AIScriptAPIHUDPair GetSize(HUDElement* component);
    // Degrees; a turn or more is reduced to less than a turn, keeping its sign.
    static void SetRotation(HUDElement* component, float degrees);
    static float GetRotation(HUDElement* component);
    static void SetOpacity(HUDElement* component, u32 opacity);
    static u32 GetOpacity(HUDElement* component);
    static void SetVisible(HUDElement* component, bool visible);
    static bool IsVisible(HUDElement* component);
    static void SetActive(HUDElement* component, bool active);
    static bool IsActive(HUDElement* component);

    // No name removes the image (true); a name that loads no texture keeps it (false).
    static bool SetBackgroundImage(HUDElement* component, StringView name);
    static String GetBackgroundImageName(HUDElement* component);
    static void SetBackgroundColor(HUDElement* component, u32 red, u32 green, u32 blue, u32 alpha);
    static AIScriptAPIHUDColor GetBackgroundColor(HUDElement* component);
    static void SetForegroundColor(HUDElement* component, u32 red, u32 green, u32 blue, u32 alpha);
    static AIScriptAPIHUDColor GetForegroundColor(HUDElement* component);
    static void SetBorderColor(HUDElement* component, u32 red, u32 green, u32 blue, u32 alpha);
    static AIScriptAPIHUDColor GetBorderColor(HUDElement* component);

    static void SetFillMode(HUDElement* component, u32 mode);
    static u32 GetFillMode(HUDElement* component);
    static void SetBlendMode(HUDElement* component, u32 mode);
    static u32 GetBlendMode(HUDElement* component);
    static void SetShapeType(HUDElement* component, u32 shape);
    static u32 GetShapeType(HUDElement* component);
    // Whole percents of the byte, 0 to 50 (255 gives 50).
    static void SetCornerRadius(HUDElement* component, u32 percent);
    static float GetCornerRadius(HUDElement* component);
    // Degrees, stored without reduction; the maximum is 360 for none.
    static void SetEllipseMinAngle(HUDElement* component, float degrees);
    static float GetEllipseMinAngle(HUDElement* component);
    static void SetEllipseMaxAngle(HUDElement* component, float degrees);
    static float GetEllipseMaxAngle(HUDElement* component);

    static void SetOpacityWaveModifier(HUDElement* component, u32 type, float base, float amplitude, float phase,
                                       float frequency);
    static void SetAspectInvariant(HUDElement* component, bool invariant);
    static bool IsAspectInvariant(HUDElement* component);
    static void SetIgnoredByMouse(HUDElement* component, bool ignored);
    static bool IsIgnoredByMouse(HUDElement* component);
    static void SetAdjustedToNearestPixels(HUDElement* component, bool adjusted);

    // Event types 1 to 8 select one action slot each (type 1 the first); a null action clears
    // it; other types, and an action of another HUD, change nothing.
    static void AddEventHandler(HUDElement* component, u32 eventType, HUDAction* action);
    static void RemoveEventHandler(HUDElement* component, u32 eventType);

    // Points of the component in percent of the viewport; nils for none.
    static AIScriptAPIHUDPair GetScreenSpaceCenter(HUDElement* component);
    static AIScriptAPIHUDPair GetScreenSpaceBottomLeftCorner(HUDElement* component);
    static AIScriptAPIHUDPair GetScreenSpaceTopLeftCorner(HUDElement* component);
    static AIScriptAPIHUDPair GetScreenSpaceBottomRightCorner(HUDElement* component);
    static AIScriptAPIHUDPair GetScreenSpaceTopRightCorner(HUDElement* component);
    // Moves the component's origin point onto the other's point, when both are of one tree.
    static void MatchScreenSpaceCenter(HUDElement* component, HUDElement* other);
    static void MatchScreenSpaceBottomLeftCorner(HUDElement* component, HUDElement* other);
    static void MatchScreenSpaceTopLeftCorner(HUDElement* component, HUDElement* other);
    static void MatchScreenSpaceBottomRightCorner(HUDElement* component, HUDElement* other);
    static void MatchScreenSpaceTopRightCorner(HUDElement* component, HUDElement* other);

    // The background image's mapping, as given; offset and scale are 1, 1 for none.
    static void SetBackgroundImageUVOffset(HUDElement* component, float u, float v);
    static AIScriptAPIHUDPair GetBackgroundImageUVOffset(HUDElement* component);
    static void SetBackgroundImageUVScale(HUDElement* component, float u, float v);
    static AIScriptAPIHUDPair GetBackgroundImageUVScale(HUDElement* component);
    static void SetBackgroundImageAddressingMode(HUDElement* component, u32 u, u32 v);
    static AIScriptAPIHUDPair GetBackgroundImageAddressingMode(HUDElement* component);
    static void SetBackgroundImageFilteringMode(HUDElement* component, u32 mode);
    static u32 GetBackgroundImageFilteringMode(HUDElement* component);

    // A top-level component into the output drawing into the render map of that name (the
    // running model's folder for a bare name), made on first use; no name brings it back to the
    // screen, true when an output held it.
    static bool SetOffscreenOutput(HUDElement* component, StringView renderMap);
    // The local user's output of exactly that name; false when there is none.
    static bool EnableOffscreenOutput(GamePlayer* user, StringView renderMap, bool enabled);
};

}  // namespace EngineCore
}  // namespace Velmora
