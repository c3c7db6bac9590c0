// The "hud" package's component geometry and appearance: each operation reads or writes one
// property of the component in the scripts' units.
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDComponent.h"

#include <cmath>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"

namespace Velmora {
namespace EngineCore {

namespace {
using namespace AIScriptAPIHUDUnits;
using C = AIScriptAPIHUDComponent;

// A point of the component's own box (-1 to 1 on each axis) in percent of the viewport.
AIScriptAPIHUDPair ScreenSpacePoint(const HUDElement* component, const Vector2& local) {
    // The false in the third place marks that there is no point to give. A tree is required as
    // well as a component, because the conversion needs the tree's aspect ratio.
    if (!component || !component->GetTree()) return {0.0f, 0.0f, false};
    const Vector2 global = component->LocalToGlobal(local, component->GetTree()->GetInverseAspectRatio());
    // Moves the range -1 to 1 onto 0 to 100: -1 gives 0, 0 gives 50 and 0.5 gives 75. Nothing is
    // clamped, so a point at 1.2, outside the viewport, gives 110.
    return {(global.x + 1.0f) * 50.0f, (global.y + 1.0f) * 50.0f, true};
}

// The getter comes in as a member pointer, so that the three colour queries share one rule for a
// missing component: the colour built from 0.
AIScriptAPIHUDColor ColorOf(const HUDElement* component, GFXColor (HUDElement::*getter)() const) {
    return {component ? (component->*getter)() : GFXColor(0u)};
}
}  // namespace

void C::SetZOrder(HUDElement* component, u32 zOrder) {
    // The order wraps and is not clamped: 255 stays 255, but 256 becomes 0. Scripts have to stay
    // within 0 to 255 to keep their components in the intended order.
    if (component) component->SetZOrder(Byte(zOrder));
}
// The -1 is a value SetZOrder can't hand on, since it passes a byte, so it clearly means no
// component.
s32 C::GetZOrder(HUDElement* component) { return component ? component->GetZOrder() : -1; }
void C::SetOrigin(HUDElement* component, u32 origin) {
    if (component) component->SetOrigin(Byte(origin));
}
// Unlike the -1 of GetZOrder, this 0 is also a value SetOrigin can hand on, so it does not prove
// that the component is missing.
u32 C::GetOrigin(HUDElement* component) { return component ? component->GetOrigin() : 0u; }

void C::SetPosition(HUDElement* component, float x, float y) {
    if (component) component->SetPosition(PointToHUD(x, y));
}
AIScriptAPIHUDPair C::GetPosition(HUDElement* component) {
    // A missing component reads as the centre of the viewport in percent, not as a corner.
    if (!component) return {50.0f, 50.0f};
    return {PositionFromHUD(component->GetPosition().x), PositionFromHUD(component->GetPosition().y)};
}
void C::SetSize(HUDElement* component, float x, float y) {
    // Sizes have their own conversion, apart from the point conversion of SetPosition. GetSize
    // uses its counterpart, and the two must stay matched for a size to read back as it was set.
    if (component) component->SetSize(Vector2(SizeToHUD(x), SizeToHUD(y)));
}
AIScriptAPIHUDPair C::GetSize(HUDElement* component) {
    if (!component) return {0.0f, 0.0f};
    return {SizeFromHUD(component->GetSize().x), SizeFromHUD(component->GetSize().y)};
}
void C::SetRotation(HUDElement* component, float degrees) {
    if (!component) return;
    const float radians = DegreesToRadians(degrees);
    // Whole turns are removed only from a full turn upwards: 450 degrees is handed on as 90, 360
    // as 0, and 180 is left as it is. The remainder keeps its sign, so -450 becomes -90.
    component->SetRotation(std::fabs(radians) >= kTwoPi ? std::fmod(radians, kTwoPi) : radians);
}
float C::GetRotation(HUDElement* component) { return component ? RadiansToDegrees(component->GetRotation()) : 0.0f; }
void C::SetOpacity(HUDElement* component, u32 opacity) {
    // Opacity is a byte and not a percentage, and too large a value wraps: 300 is handed on as 44.
    if (component) component->SetOpacity(Byte(opacity));
}
u32 C::GetOpacity(HUDElement* component) { return component ? component->GetOpacity() : 0u; }
void C::SetVisible(HUDElement* component, bool visible) {
    if (component) component->SetVisible(visible);
}
bool C::IsVisible(HUDElement* component) { return component && component->IsVisible(); }
void C::SetActive(HUDElement* component, bool active) {
    if (component) component->SetActive(active);
}
bool C::IsActive(HUDElement* component) { return component && component->IsActive(); }

bool C::SetBackgroundImage(HUDElement* component, StringView name) {
    // The component is tested first, so no texture is loaded when there is nothing to put it on.
    // An empty name reaches the setter as a null image and still counts as success.
    return component &&
           AIScriptAPIHUD::SetNamedResource<GFXTexture>(
               Resource::kTypeTexture, name, [component](GFXTexture* image) { component->SetBackgroundImage(image); });
}
String C::GetBackgroundImageName(HUDElement* component) {
    // No component and no image both give the empty string.
    return component && component->GetBackgroundImage() ? component->GetBackgroundImage()->GetName() : String();
}
void C::SetBackgroundColor(HUDElement* component, u32 red, u32 green, u32 blue, u32 alpha) {
    if (component) component->SetBackgroundColor(PackColor(red, green, blue, alpha));
}
AIScriptAPIHUDColor C::GetBackgroundColor(HUDElement* component) {
    return ColorOf(component, &HUDElement::GetBackgroundColor);
}
void C::SetForegroundColor(HUDElement* component, u32 red, u32 green, u32 blue, u32 alpha) {
    if (component) component->SetForegroundColor(PackColor(red, green, blue, alpha));
}
AIScriptAPIHUDColor C::GetForegroundColor(HUDElement* component) {
    return ColorOf(component, &HUDElement::GetForegroundColor);
}
void C::SetBorderColor(HUDElement* component, u32 red, u32 green, u32 blue, u32 alpha) {
    if (component) component->SetBorderColor(PackColor(red, green, blue, alpha));
}
AIScriptAPIHUDColor C::GetBorderColor(HUDElement* component) { return ColorOf(component, &HUDElement::GetBorderColor); }

void C::SetFillMode(HUDElement* component, u32 mode) {
    if (component) component->SetFillMode(Byte(mode));
}
u32 C::GetFillMode(HUDElement* component) { return component ? component->GetFillMode() : 0u; }
void C::SetBlendMode(HUDElement* component, u32 mode) {
    if (component) component->SetBlendMode(Byte(mode));
}
u32 C::GetBlendMode(HUDElement* component) { return component ? component->GetBlendMode() : 0u; }
void C::SetShapeType(HUDElement* component, u32 shape) {
    if (component) component->SetShapeType(Byte(shape));
}
u32 C::GetShapeType(HUDElement* component) { return component ? component->GetShapeType() : 0u; }
void C::SetCornerRadius(HUDElement* component, u32 percent) {
    // The percentage is cut to a byte first and the fraction is then limited to one half: 30 gives
    // 0.3 and 80 gives 0.5, while 256 wraps to 0 before the limit can apply.
    if (component) component->SetCornerRadius(std::fmin(PercentToFraction(Byte(percent)), 0.5f));
}
float C::GetCornerRadius(HUDElement* component) {
    return component ? FractionToPercent(component->GetCornerRadius()) : 0.0f;
}
void C::SetEllipseMinAngle(HUDElement* component, float degrees) {
    // The element takes both angles at once, so the maximum is read back and passed on unchanged.
    // When a script changes both ends, the element holds the new minimum with the old maximum
    // between the two calls.
    if (component) component->SetEllipseAngles(DegreesToRadians(degrees), component->GetEllipseMaxAngle());
}
float C::GetEllipseMinAngle(HUDElement* component) {
    return component ? RadiansToDegrees(component->GetEllipseMinAngle()) : 0.0f;
}
void C::SetEllipseMaxAngle(HUDElement* component, float degrees) {
    // The mirror of SetEllipseMinAngle: here the minimum is the angle carried over.
    if (component) component->SetEllipseAngles(component->GetEllipseMinAngle(), DegreesToRadians(degrees));
}
float C::GetEllipseMaxAngle(HUDElement* component) {
    // With the 0 of GetEllipseMinAngle, this makes a missing component read as a full ellipse,
    // from 0 to 360 degrees.
    return component ? RadiansToDegrees(component->GetEllipseMaxAngle()) : 360.0f;
}

void C::SetOpacityWaveModifier(HUDElement* component, u32 type, float base, float amplitude, float phase,
                               float frequency) {
    // Only the shape type is cut to a byte; base, amplitude, phase and frequency go on exactly as
    // the script gave them, with no conversion from percent or degrees.
    if (component)
        component->SetOpacityWaveMod(static_cast<Wave::ShapeType>(Byte(type)), base, amplitude, phase, frequency);
}
void C::SetAspectInvariant(HUDElement* component, bool invariant) {
    if (component) component->SetAspectInvariant(invariant);
}
bool C::IsAspectInvariant(HUDElement* component) { return component && component->IsAspectInvariant(); }
void C::SetIgnoredByMouse(HUDElement* component, bool ignored) {
    if (component) component->SetIgnoredByMouse(ignored);
}
bool C::IsIgnoredByMouse(HUDElement* component) { return component && component->IsIgnoredByMouse(); }
void C::SetAdjustedToNearestPixels(HUDElement* component, bool adjusted) {
    if (component) component->SetAdjustedToNearestPixels(adjusted);
}

void C::AddEventHandler(HUDElement* component, u32 eventType, HUDAction* action) {
    // Event types count from 1, so 0 is refused and kEventTypeCount itself is the last one
    // accepted. The range is checked on the full number before the cast, so a number that is too
    // large is refused and does not wrap into another event, as the Byte settings would.
    if (component && eventType >= 1 && eventType <= HUDElement::kEventTypeCount &&
        AIScriptAPIHUD::MayHoldAction(component->GetTree(), action))
        component->SetEventAction(static_cast<u8>(eventType), action);
}
// Removing means setting a null action, which works because MayHoldAction accepts null for any
// tree. An event type out of range is ignored just as when adding.
void C::RemoveEventHandler(HUDElement* component, u32 eventType) { AddEventHandler(component, eventType, nullptr); }

AIScriptAPIHUDPair C::GetScreenSpaceCenter(HUDElement* component) {
    return ScreenSpacePoint(component, Vector2(0.0f, 0.0f));
}
AIScriptAPIHUDPair C::GetScreenSpaceBottomLeftCorner(HUDElement* component) {
    // In the box's own coordinates y points up, so -1 is the bottom edge and 1 the top one. The
    // four corner queries differ only in these signs.
    return ScreenSpacePoint(component, Vector2(-1.0f, -1.0f));
}
AIScriptAPIHUDPair C::GetScreenSpaceTopLeftCorner(HUDElement* component) {
    return ScreenSpacePoint(component, Vector2(-1.0f, 1.0f));
}
AIScriptAPIHUDPair C::GetScreenSpaceBottomRightCorner(HUDElement* component) {
    return ScreenSpacePoint(component, Vector2(1.0f, -1.0f));
}
AIScriptAPIHUDPair C::GetScreenSpaceTopRightCorner(HUDElement* component) {
    return ScreenSpacePoint(component, Vector2(1.0f, 1.0f));
}
void C::MatchScreenSpaceCenter(HUDElement* component, HUDElement* other) {
    // Both components are needed, or nothing happens. The match is called on the first one, with
    // the other passed as the one to match; the four corner versions below keep the same roles.
    if (component && other) component->MatchElementScreenSpaceCenter(other);
}
void C::MatchScreenSpaceBottomLeftCorner(HUDElement* component, HUDElement* other) {
    if (component && other) component->MatchElementScreenSpaceBottomLeftCorner(other);
}
void C::MatchScreenSpaceTopLeftCorner(HUDElement* component, HUDElement* other) {
    if (component && other) component->MatchElementScreenSpaceTopLeftCorner(other);
}
void C::MatchScreenSpaceBottomRightCorner(HUDElement* component, HUDElement* other) {
    if (component && other) component->MatchElementScreenSpaceBottomRightCorner(other);
}
void C::MatchScreenSpaceTopRightCorner(HUDElement* component, HUDElement* other) {
    if (component && other) component->MatchElementScreenSpaceTopRightCorner(other);
}

void C::SetBackgroundImageUVOffset(HUDElement* component, float u, float v) {
    // Texture coordinates go on as given, with none of the percent conversion that position and
    // size get.
    if (component) component->SetBackgroundImageUVOffset(Vector2(u, v));
}
AIScriptAPIHUDPair C::GetBackgroundImageUVOffset(HUDElement* component) {
    if (!component) return {1.0f, 1.0f};
    return {component->GetBackgroundImageUVOffset().x, component->GetBackgroundImageUVOffset().y};
}
void C::SetBackgroundImageUVScale(HUDElement* component, float u, float v) {
    if (component) component->SetBackgroundImageUVScale(Vector2(u, v));
}
AIScriptAPIHUDPair C::GetBackgroundImageUVScale(HUDElement* component) {
    // A scale of 1, 1 leaves an image as it is, which makes it a neutral answer when there is no
    // component.
    if (!component) return {1.0f, 1.0f};
    return {component->GetBackgroundImageUVScale().x, component->GetBackgroundImageUVScale().y};
}
void C::SetBackgroundImageAddressingMode(HUDElement* component, u32 u, u32 v) {
    // Each axis is cut to a byte on its own, so a wrapped value on one does not disturb the other.
    if (component) component->SetBackgroundImageAddressingModes(Byte(u), Byte(v));
}
AIScriptAPIHUDPair C::GetBackgroundImageAddressingMode(HUDElement* component) {
    if (!component) return {1.0f, 1.0f};
    // The pair holds floats, so the modes are converted. They are set as bytes, and a float holds
    // such small whole numbers exactly.
    return {static_cast<float>(component->GetBackgroundImageAddressingModeU()),
            static_cast<float>(component->GetBackgroundImageAddressingModeV())};
}
void C::SetBackgroundImageFilteringMode(HUDElement* component, u32 mode) {
    if (component) component->SetBackgroundImageFilteringMode(Byte(mode));
}
u32 C::GetBackgroundImageFilteringMode(HUDElement* component) {
    return component ? component->GetBackgroundImageFilteringMode() : 4u;
}

bool C::SetOffscreenOutput(HUDElement* component, StringView renderMap) {
    // Only a component at the top of its tree is accepted; one inside a container is refused, and
    // so is one without a tree, as the tree is what carries out the request.
    if (!component || !component->GetTree() || component->GetParent()) return false;
    // A given name is first resolved by AIScriptAPIRunningResourceName. An empty one skips that
    // and reaches the tree as an empty string, so it is not refused here.
    const String name = renderMap.GetCharCount() ? AIScriptAPIRunningResourceName(renderMap) : String();
    return component->GetTree()->SetElementOffscreenOutput(component, name);
}
bool C::EnableOffscreenOutput(GamePlayer* user, StringView renderMap, bool enabled) {
    HUDTree* tree = AIScriptAPIHUD::UserTree(user);
    // Here an empty name is refused, and a given one is passed as written, up to its first zero
    // byte, without the resolving step of SetOffscreenOutput. The user is not replaced by the
    // current one, so null gives false.
    return tree && renderMap.GetCharCount() && tree->EnableOffscreenOutput(String(renderMap.GetText()), enabled);
}

}  // namespace EngineCore
}  // namespace Velmora
