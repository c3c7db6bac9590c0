// The "hud" package's movie, render-map, pixel-map, progress and slider operations.
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDMedia.h"

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
using KM = AIScriptAPIHUDMedia;

// Gives the component back only when it exists and has the wanted type, so one null test in the
// caller covers both a missing component and one of another kind.
HUDElement* OfKind(HUDElement* component, HUDElement::Type type) {
    return component && component->GetType() == type ? component : nullptr;
}
// The clip of a movie component, null for none.
MOVMovie* ClipOf(HUDElement* component) {
    HUDElement* movie = OfKind(component, HUDElement::kTypeMovie);
    return movie ? movie->MovieGetClip() : nullptr;
}

// The opened movie (one reference, handed over here) becomes the component's clip.
bool TakeClip(HUDElement* component, MOVMovie* movie) {
    // Both callers have already cleared the old clip, so a movie that failed to open leaves the
    // component without any.
    if (!movie) return false;
    // The component gets the movie before the opening reference is released. In the other order
    // the release could drop the last reference and the component would be handed a dead movie.
    component->MovieSetClip(movie);
    movie->Release();
    return true;
}

// Takes the base class so that render maps and pixel maps share it; an empty slot gives an empty
// name.
String ResourceNameOf(const Resource* resource) { return resource ? resource->GetName() : String(); }

// A signed 16-bit number from a truncated integer: its low 16 bits.
s16 Signed16(u32 truncated) { return static_cast<s16>(static_cast<u16>(truncated & 0xFFFFu)); }
}  // namespace

bool KM::SetMovieClip(HUDElement* component, StringView name) {
    if (!component) return false;
    component->MovieSetClip(nullptr);
    // Removal is already complete here, so it counts as success even when there is no movie
    // player.
    if (name.GetCharCount() == 0) return true;
    MOVPlayer* player = Kernel::GetInstance()->GetMOVPlayer();
    // False covers both a missing player and a movie that did not open; in either case the
    // previous clip is gone and is not restored.
    return player && TakeClip(component, player->OpenMovie(String(name.GetText())));
}
bool KM::SetMovieExternalClip(HUDElement* component, StringView path) {
    if (!component) return false;
    component->MovieSetClip(nullptr);
    MOVPlayer* player = Kernel::GetInstance()->GetMOVPlayer();
    // With no characters the view's text pointer is not read. The empty path still goes to the
    // player, so its answer decides the result, unlike the early true in SetMovieClip.
    const String text = path.GetCharCount() ? String(path.GetText()) : String();
    return player && TakeClip(component, player->OpenExternalMovie(text));
}
float KM::GetMovieBufferingProgress(HUDElement* component) {
    MOVMovie* movie = ClipOf(component);
    // Scales a fraction to the scripts' range without rounding: 0.5 gives 127.5.
    return movie ? movie->GetBufferringProgress() * 255.0f : 0.0f;
}
float KM::GetMoviePlaybackProgress(HUDElement* component) {
    MOVMovie* movie = ClipOf(component);
    return movie ? movie->GetPlaybackProgress() * 255.0f : 0.0f;
}
float KM::GetMoviePlaybackCursor(HUDElement* component) {
    MOVMovie* movie = ClipOf(component);
    // Seconds to milliseconds: 1.25 gives 1250. A component without clip gives 0, the same as a
    // movie at its start.
    return movie ? movie->GetPlaybackCursorInSeconds() * 1000.0f : 0.0f;
}
void KM::SetMovieTransparentColor(HUDElement* component, u32 red, u32 green, u32 blue, u32 tolerance) {
    MOVMovie* movie = ClipOf(component);
    if (!movie) return;
    // Only bit 15 decides, not the sign of the whole number: 65535 (0xFFFF) and 32768 (0x8000)
    // switch the key off, 40 keeps it on. 65536 has the bit clear, so it switches the key on with
    // a low byte of 0. The tolerance travels as the fourth byte of the packed colour.
    if (tolerance & 0x8000u)
        movie->DisableTransparentColorKey();
    else
        movie->EnableTransparentColorKey(AIScriptAPIHUDUnits::PackColor(red, green, blue, tolerance));
}
void KM::PlayMovie(HUDElement* component) {
    if (MOVMovie* movie = ClipOf(component)) movie->Play();
}
void KM::PauseMovie(HUDElement* component) {
    if (MOVMovie* movie = ClipOf(component)) movie->Pause();
}
void KM::StopMovie(HUDElement* component) {
    if (MOVMovie* movie = ClipOf(component)) movie->Stop();
}

// The name is resolved by SetNamedResource and the lambda only stores what it is given. Its result
// is dropped, so the caller is not told when a name finds nothing; GetRenderMapName shows what the
// slot holds.
void KM::SetRenderMap(HUDElement* component, StringView name) {
    if (component)
        AIScriptAPIHUD::SetNamedResource<GFXRenderMap>(
            Resource::kTypeRenderMap, name, [component](GFXRenderMap* map) { component->RenderMapSetRenderMap(map); });
}
String KM::GetRenderMapName(HUDElement* component) {
    return component ? ResourceNameOf(component->RenderMapGetRenderMap()) : String();
}
void KM::SetPixelMap(HUDElement* component, StringView name) {
    if (component)
        AIScriptAPIHUD::SetNamedResource<GFXPixelMap>(
            Resource::kTypePixelMap, name, [component](GFXPixelMap* map) { component->PixelMapSetPixelMap(map); });
}
String KM::GetPixelMapName(HUDElement* component) {
    return component ? ResourceNameOf(component->PixelMapGetPixelMap()) : String();
}
AIScriptAPIHandleResult KM::GetPixelMap(HUDElement* component) {
    // The handle kind is filled in even when the pointer is null; the null pointer alone marks the
    // absence of a map.
    return {AIStack::kHandlePixelMap, component ? component->PixelMapGetPixelMap() : nullptr};
}

void KM::SetProgressValue(HUDElement* component, u32 value) {
    // Larger numbers wrap instead of stopping at 255: 300 (0x12C) is stored as 44.
    if (HUDElement* progress = OfKind(component, HUDElement::kTypeProgress))
        progress->ProgressSetValue(AIScriptAPIHUDUnits::Byte(value));
}
u32 KM::GetProgressValue(HUDElement* component) { return component ? component->ProgressGetValue() : 0; }
void KM::SetProgressType(HUDElement* component, u32 type) {
    // The type lives in the component's direction, the same field SetSliderType writes. The kind
    // test keeps each setter off the other's components.
    if (HUDElement* progress = OfKind(component, HUDElement::kTypeProgress))
        progress->SetDirection(AIScriptAPIHUDUnits::Byte(type));
}
u32 KM::GetProgressType(HUDElement* component) { return component ? component->GetDirection() : 0; }

void KM::SetSliderType(HUDElement* component, u32 type) {
    if (HUDElement* slider = OfKind(component, HUDElement::kTypeSlider))
        slider->SetDirection(AIScriptAPIHUDUnits::Byte(type));
}
u32 KM::GetSliderType(HUDElement* component) {
    // Unlike GetProgressType this tests the kind, so a progress bar gives 0 here whatever its
    // direction.
    HUDElement* slider = OfKind(component, HUDElement::kTypeSlider);
    return slider ? slider->GetDirection() : 0;
}
void KM::SetSliderRange(HUDElement* component, u32 minimum, u32 maximum) {
    // Each limit wraps on its own before it is stored: 65535 becomes -1, and 40000 becomes 40000 -
    // 65536 = -25536.
    if (HUDElement* slider = OfKind(component, HUDElement::kTypeSlider))
        slider->SliderSetRange(Signed16(minimum), Signed16(maximum));
}
AIScriptAPIHUDPair KM::GetSliderRange(HUDElement* component) {
    HUDElement* slider = OfKind(component, HUDElement::kTypeSlider);
    // The false flag is what tells "no slider" from a real range of 0 to 0.
    if (!slider) return {0.0f, 0.0f, false};
    return {static_cast<float>(slider->SliderGetMinimum()), static_cast<float>(slider->SliderGetMaximum()), true};
}
void KM::SetSliderValue(HUDElement* component, u32 value) {
    // The wrap to 16 bits comes before the clamp. With a range of 0 to 100, 70000 wraps to 4464
    // and ends at 100, while 65535 wraps to -1 and ends at 0.
    if (HUDElement* slider = OfKind(component, HUDElement::kTypeSlider)) slider->SliderSetValue(Signed16(value));
}
float KM::GetSliderValue(HUDElement* component) {
    HUDElement* slider = OfKind(component, HUDElement::kTypeSlider);
    return slider ? static_cast<float>(slider->SliderGetValue()) : 0.0f;
}
bool KM::SetSliderThumbImage(HUDElement* component, StringView name) {
    HUDElement* slider = OfKind(component, HUDElement::kTypeSlider);
    // Without a slider the name is not looked up and the result is false, even for an empty name.
    return slider &&
           AIScriptAPIHUD::SetNamedResource<GFXTexture>(
               Resource::kTypeTexture, name, [slider](GFXTexture* image) { slider->SliderSetThumbImage(image); });
}
void KM::SetSliderOnChangedAction(HUDElement* component, HUDAction* action) {
    // The component is tested first because its tree is needed to judge the action. The action
    // goes into the component's second action slot, whatever the component's kind.
    if (component && AIScriptAPIHUD::MayHoldAction(component->GetTree(), action)) component->SetSecondAction(action);
}

}  // namespace EngineCore
}  // namespace Velmora
