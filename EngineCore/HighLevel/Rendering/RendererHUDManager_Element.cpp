// One HUD component drawn by the HUD manager: its box from its parent's, placed by its origin,
// culled and clipped, its colours faded by its opacity, then its background, its content by kind
// (text, edit cursor, check icon, slider thumb, textured views) and border, and a container's
// children inside it.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Draw/GFXDraw2DText.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// DrawShape compares GetShapeType() with these three values, and any other shape type draws
// nothing.
const u8 kShapeRectangle = 0, kShapeRoundRectangle = 1, kShapeEllipsoid = 2;
const u8 kHUDAddressingClamp = 1;
const u8 kHUDFilteringBilinear = 4;
const GFXColor kNoCursorColor(0xFFFFFFFFu);
// One value with three uses in the text calls: no cursor, no selection, and, as a range's end,
// everything up to the end of the text.
const u16 kNone = 0xFFFF;

// A NaN fails both comparisons and comes back unchanged.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
float Alpha(GFXColor color) { return float(color.iRGBA & 0xFFu) / 255.0f; }

// The component's font, else its tree's default font.
GFXFont* TextFont(const HUDElement& e) {
    // The result is still null when neither the component nor its tree has a font, or when there
    // is no tree. DrawElementContent tests for that only for labels.
    if (e.GetFont()) return e.GetFont();
    return e.GetTree() ? e.GetTree()->GetDefaultFont() : nullptr;
}

// The display range as the text drawing takes it: first and end glyph.
u16 RangeEnd(const HUDElement* element) {
    const u32 count = element->GetTextDisplayRangeCount();
    if (count == HUDElement::kDisplayRangeToEnd) return kNone;
    // Added in 32 bits so that a sum past 16 bits is caught instead of wrapping: start 65000 with
    // count 1000 gives 66000, which becomes kNone. Start 3 with count 4 gives 7, so glyphs 3 to 6
    // are shown.
    const u32 end = u32(element->GetTextDisplayRangeStart()) + count;
    return end > kNone ? kNone : u16(end);
}
}  // namespace

// v = edge x pixels / 2 rounded to the nearest whole number, a half going down.
float RendererHUDManager::SnapEdge(float edge, float pixels) {
    // HUD coordinates run from -1 to 1 across the viewport, so this is the edge's distance from
    // the centre in pixels. Edge 0.5 on 800 pixels gives 200, and the result is 200.5 x 2 / 800 =
    // 0.50125.
    const float v = edge * pixels * 0.5f;
    // floor, unlike a cast, rounds down on the negative side too, so both halves of the screen
    // follow one rule: -1.3 has floor -2 and remainder 0.7, which gives -1.
    float n = std::floor(v);
    if (v - n > 0.5f) n += 1.0f;
    // A viewport of no size puts the edge at 0 instead of dividing by zero.
    return (n + 0.5f) * GuardedDivide(2.0f, pixels);
}

// Filled once by DrawTreeElement after culling and clipping, then read by the drawing steps. It is
// defined in this source only, which is why DrawList takes its values one by one.
struct RendererHUDManager::ElementFrame {
    GFXDevice* pDevice;
    HUDElement* pElement;
    // The component's own opacity times its parents' and its wave's, never below kEpsilon here.
    float fOpacity;
    // Centre and size stay unsnapped even when vMin and vMax are snapped. The check icon, the
    // slider thumb and the list are laid out from them.
    Vector2 vCentre;
    float fWidth, fHeight;
    // The (possibly snapped) box drawn over.
    Vector2 vMin, vMax;
    // Parts of the box cut away on each side, as fractions of its width or height. Left plus right
    // and top plus bottom each stay at or below 0.999.
    float fLeft, fRight, fTop, fBottom;
    // The opacity is already in these colours, so the steps must not fade them again.
    GFXColor cForeground, cBorder, cShadow;
    bool bShowBorder, bShowShadow;

    // The element's shape over [p0, p1] with the clip fractions given.
    void DrawShape(const Vector2& p0, const Vector2& p1, float rotation, bool filled, GFXColor color,
                   const GFXRenderTexture* texture, const float clip[4], const float uv[4], u8 wrapU, u8 wrapV,
                   u8 filter) const {
        const HUDElement& e = *pElement;
        const u8 blend = e.GetBlendMode();
        // The three calls share one argument order: clip as left, right, top, bottom, and uv as
        // offset u, offset v, scale u, scale v. Only the last arguments differ, the corner radius
        // or the angle range.
        switch (e.GetShapeType()) {
            case kShapeRectangle:
                pDevice->Draw2DRectangle(p0, p1, rotation, filled, color, blend, texture, clip[0], clip[1], clip[2],
                                         clip[3], uv[0], uv[1], uv[2], uv[3], wrapU, wrapV, filter);
                break;
            case kShapeRoundRectangle:
                pDevice->Draw2DRoundRectangle(p0, p1, rotation, filled, color, blend, texture, clip[0], clip[1],
                                              clip[2], clip[3], uv[0], uv[1], uv[2], uv[3], wrapU, wrapV, filter,
                                              e.GetCornerRadius());
                break;
            case kShapeEllipsoid:
                pDevice->Draw2DEllipse(p0, p1, rotation, filled, color, blend, texture, clip[0], clip[1], clip[2],
                                       clip[3], uv[0], uv[1], uv[2], uv[3], wrapU, wrapV, filter,
                                       e.GetEllipseMinAngle(), e.GetEllipseMaxAngle());
                break;
            default:
                break;
        }
    }
};

// Recursive: a container passes its own centre, half size and opacity down as the parent's.
// Visibility is not tested here, so callers must skip hidden components themselves.
void RendererHUDManager::DrawTreeElement(HUDElement* element, const Vector2& parentCentre,
                                         const Vector2& parentHalfSize, float parentOpacity, const Vector4* clip,
                                         float clipLeft, float clipRight, float clipTop, float clipBottom) {
    GFXDevice* device = pRenderer ? pRenderer->GetDevice() : nullptr;
    if (!element || !device) return;
    HUDElement& e = *element;
    ElementFrame f;
    f.pDevice = device;
    f.pElement = element;

    // Opacity; the HUD time of the tree drives an opacity wave.
    float o = float(e.GetOpacity()) * parentOpacity * 0.003921569f;
    // At this point o is the opacity byte over 255 times the parent's: 128 under a parent at 0.5
    // gives about 0.25. The clamp below keeps the product within 0 to 1 whatever the wave returns,
    // and without a tree the wave is read at time 0.
    if (const Wave* wave = e.GetWave(HUDElement::kWaveOpacity)) {
        const float time = e.GetTree() ? e.GetTree()->GetWaveTime() : 0.0f;
        o = Clamp01(o * wave->Evaluate(time));
    }
    // Returning here skips the children as well, since their opacity is multiplied by this one.
    if (o < kEpsilon) return;
    f.fOpacity = o;

    // Box, placed by the origin.
    const Vector2& size = e.GetSize();
    // Sizes are multiples of the parent's half size, so 2 fills the parent: size.y 2 under a half
    // height of 1 gives h = 2, the full -1 to 1 range.
    const float h = size.y * parentHalfSize.y;
    // An aspect-invariant component keeps its width to height ratio in pixels. Size 0.5 by 0.5
    // with h 0.5 on a 1600 x 800 viewport gives w = 1 x 0.5 x 0.5 = 0.25, which is 200 pixels each
    // way. A zero size.y gives a zero width.
    const float w = e.IsAspectInvariant() ? size.x * GuardedDivide(1.0f, size.y) * h * fInverseAspectRatio
                                          : size.x * parentHalfSize.x;
    // The shift counts in half boxes: with shift.x 1 the centre moves right by w / 2, so the
    // position marks the left edge instead of the centre.
    const Vector2 shift = e.GetPositionOffsetDependingOfOrigin();
    const Vector2 centre(e.GetPosition().x * parentHalfSize.x + parentCentre.x + shift.x * w * 0.5f,
                         e.GetPosition().y * parentHalfSize.y + parentCentre.y + shift.y * h * 0.5f);
    f.vCentre = centre;
    f.fWidth = w;
    f.fHeight = h;
    Vector2 low(centre.x - w * 0.5f, centre.y - h * 0.5f), high(centre.x + w * 0.5f, centre.y + h * 0.5f);
    // Only a box wholly outside the viewport is dropped, and a container dropped here takes its
    // children with it.
    if (high.x < -1.0f || low.x > 1.0f || high.y < -1.0f || low.y > 1.0f) return;

    // Clip fractions of this element.
    float L = clipLeft, R = clipRight, T = clipTop, B = clipBottom;
    // Without a clip box the caller's fractions apply to this element as they are. With one, they
    // first shrink that box, and what sticks out of it is then measured in fractions of this
    // element.
    if (clip) {
        const float clipWidth = clip->z - clip->x, clipHeight = clip->w - clip->y;
        // For example, a clip from x -0.5 with clipLeft 0 leaves left at -0.5. An element starting
        // at -1 with width 1 then gets L = (-0.5 + 1) / 1 = 0.5 and loses its left half.
        const float left = clip->x + clipWidth * clipLeft, right = clip->z - clipWidth * clipRight;
        // y grows upwards, so the top cut is taken down from the clip's maximum y (w) and the
        // bottom cut up from its minimum (y).
        const float top = clip->w - clipHeight * clipTop, bottom = clip->y + clipHeight * clipBottom;
        // A box of no width or height gets 0 here, so its fractions come out as 0 rather than
        // infinite.
        const float iw = GuardedDivide(1.0f, w), ih = GuardedDivide(1.0f, h);
        // An edge lying inside the clip gives a negative value, which the clamp turns into no cut.
        T = Clamp01((high.y - top) * ih);
        R = Clamp01((high.x - right) * iw);
        B = Clamp01((bottom - low.y) * ih);
        L = Clamp01((left - low.x) * iw);
    }
    // Opposite cuts that meet leave nothing to draw, as with T 0.6 and B 0.4. The limit just under
    // 1 also drops slivers thinner than a thousandth of the box.
    if (T + B > 0.999f || L + R > 0.999f) return;
    f.fLeft = L, f.fRight = R, f.fTop = T, f.fBottom = B;

    // Snapping comes after the clip fractions and moves only low and high. The centre, w and h
    // that children are placed by stay exact, while the clip box given to them uses the snapped
    // edges.
    if (e.GetFlags() & HUDElement::kFlagAdjustedToNearestPixels) {
        const float W = device->fViewportWidth, H = device->fViewportHeight;
        low = Vector2(SnapEdge(low.x, W), SnapEdge(low.y, H));
        high = Vector2(SnapEdge(high.x, W), SnapEdge(high.y, H));
    }
    f.vMin = low;
    f.vMax = high;

    // Colours.
    const GFXColor background = e.GetBackgroundColor();
    const float fg = Alpha(e.GetForegroundColor());
    const HUDTree* tree = e.GetTree();
    // Without a tree the shadow colour has alpha 0, so bShowShadow ends up false and no shadow is
    // written.
    const GFXColor shadow = tree ? tree->GetDefaultTextShadowColor() : GFXColor(0u);
    const float s = Alpha(shadow);
    f.cForeground = FadeColor(e.GetForegroundColor(), o);
    f.cBorder = FadeColor(e.GetBorderColor(), o);
    // The shadow fades with the text's own alpha too, and its own alpha counts twice: o 1, fg 1
    // and s 0.5 give 63.75, stored as 63.
    const float shadowAlpha = 255.0f * o * fg * s * s;
    f.cShadow = GFXColor((shadow.iRGBA & 0xFFFFFF00u) | (shadowAlpha >= 255.0f ? 255u : u32(shadowAlpha)));
    f.bShowBorder = o * Alpha(e.GetBorderColor()) > kEpsilon;
    f.bShowShadow = o * fg * s > kEpsilon;

    // The order of these four steps is the paint order. A slider's outline is its track and goes
    // under the thumb, while other types get their border over their content.
    if (o * Alpha(background) > kEpsilon) DrawElementBackground(f);
    if (e.GetType() == HUDElement::kTypeSlider && f.bShowBorder) DrawElementOutline(f, true);
    DrawElementContent(f);
    if (e.GetType() != HUDElement::kTypeSlider && f.bShowBorder) DrawElementOutline(f, false);

    if (e.GetType() != HUDElement::kTypeContainer) return;
    const Vector4 box(low.x, low.y, high.x, high.y);
    const bool clips = e.ContainerGetClipChildren();
    // Children are placed within the full box, not the part left by clipping, so a partly cut
    // container does not squeeze them.
    const Vector2 half(w * 0.5f, h * 0.5f);
    for (u32 i = 0; i < e.GetChildCount(); ++i) {
        HUDElement* child = e.GetChildAt(i);
        // DrawTreeElement does not check visibility, so this test is what keeps hidden children
        // off the screen.
        if (!child->IsVisible() || child->GetOpacity() == 0) continue;
        // A clipping container hands down its own box with its own cuts, so what its ancestors cut
        // away stays cut for the children. Otherwise the caller's clip goes on unchanged and
        // children may reach outside this box.
        if (clips)
            DrawTreeElement(child, centre, half, o, &box, L, R, T, B);
        else
            DrawTreeElement(child, centre, half, o, clip, clipLeft, clipRight, clipTop, clipBottom);
    }
}

void RendererHUDManager::DrawElementBackground(const ElementFrame& f) {
    const HUDElement& e = *f.pElement;
    float clip[4] = {f.fLeft, f.fRight, f.fTop, f.fBottom};
    if (e.GetType() == HUDElement::kTypeProgress) {
        // The value runs from 0 to 255 over the whole bar: 51 gives a cut of 0.8, leaving a fifth
        // of the box.
        const float cut = 1.0f - float(e.ProgressGetValue()) / 255.0f;
        // The side each progress type cuts, as an index of clip (left, right, top, bottom).
        const int kCutSide[4] = {1, 0, 2, 3};
        const u8 direction = e.GetDirection();
        // Direction 0 cuts on the right, so the bar grows from the left; 1 grows from the right, 2
        // from the bottom and 3 from the top. Other directions leave the box whole.
        if (direction < 4) {
            float& side = clip[kCutSide[direction]];
            // Both cuts are measured from the same side, so the larger one wins; adding them would
            // remove too much of a clipped bar.
            if (side < cut) side = cut;
        }
        // Tested again because the progress cut came after DrawTreeElement's own test: value 0
        // gives a cut of 1 and draws nothing.
        if (clip[2] + clip[3] > 0.999f || clip[0] + clip[1] > 0.999f) return;
    }
    const Vector2& offset = e.GetBackgroundImageUVOffset();
    const Vector2& scale = e.GetBackgroundImageUVScale();
    const float uv[4] = {offset.x, offset.y, scale.x, scale.y};
    f.DrawShape(f.vMin, f.vMax, e.GetRotation(), true, FadeColor(e.GetBackgroundColor(), f.fOpacity),
                e.GetBackgroundImage(), clip, uv, e.GetBackgroundImageAddressingModeU(),
                e.GetBackgroundImageAddressingModeV(), e.GetBackgroundImageFilteringMode());
}

void RendererHUDManager::DrawElementOutline(const ElementFrame& f, bool sliderTrack) {
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float clip[4] = {f.fLeft, f.fRight, f.fTop, f.fBottom};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // A slider's track rectangle is never clipped.
    const bool unclipped = sliderTrack && f.pElement->GetShapeType() == kShapeRectangle;
    // The outline is the background's shape over the same box, unfilled and without a texture, so
    // the two line up under rotation and clipping.
    f.DrawShape(f.vMin, f.vMax, f.pElement->GetRotation(), false, f.cBorder, nullptr, unclipped ? none : clip, uv,
                kHUDAddressingClamp, kHUDAddressingClamp, kHUDFilteringBilinear);
}

void RendererHUDManager::DrawElementTexture(const ElementFrame& f, const GFXRenderTexture* texture, float scaleU,
                                            float scaleV) {
    const float clip[4] = {f.fLeft, f.fRight, f.fTop, f.fBottom};
    // Scales below 1 show only the used corner of a larger texture: a 640 wide frame in a 1024
    // wide texture gives scaleU 0.625.
    const float uv[4] = {0.0f, 0.0f, scaleU, scaleV};
    f.DrawShape(f.vMin, f.vMax, f.pElement->GetRotation(), true, f.cForeground, texture, clip, uv, kHUDAddressingClamp,
                kHUDAddressingClamp, kHUDFilteringBilinear);
}

void RendererHUDManager::DrawElementText(const ElementFrame& f, const char* text, GFXFont* font, float indent,
                                         u16 cursor, GFXColor cursorColor, u16 rangeStart, u16 rangeEnd,
                                         u16 selectionStart, u16 selectionEnd, bool shadowRange) {
    const HUDElement& e = *f.pElement;
    const bool utf8 = e.GetTextEncoding() != HUDElement::kEncodingASCII;
    const bool rightToLeft = e.GetTextDirection() != HUDElement::kDirectionLeftToRight;
    const bool fixedCase = e.GetTextCase() != HUDElement::kCaseVariable;
    const bool antialiased = (e.GetFlags() & HUDElement::kFlagTextAntialiasing) != 0;
    // The indent moves only the left edge, so the text box gets narrower and its right edge stays
    // within the component.
    const Vector2 low(f.vMin.x + indent, f.vMin.y);
    // Both passes go through this one call, so the shadow and the text share font, height,
    // alignment, spacing and clipping and differ only in place, colour, cursor and ranges.
    auto write = [&](const Vector2& p0, const Vector2& p1, GFXColor color, u16 at, GFXColor atColor, u16 first,
                     u16 end, u16 selectionFirst, u16 selectionEnd2) {
        GFXDraw2DText::Draw(*f.pDevice, p0, p1, e.GetRotation(), text, utf8, rightToLeft, font, color,
                            e.GetBlendMode(), e.GetTextHeight(), e.GetTextHorizontalAlignment(),
                            e.GetTextVerticalAlignment(), fixedCase, e.GetTextLetterSpacing(),
                            e.GetTextLineSpacing(), at, atColor, first, end, selectionFirst, selectionEnd2, f.fLeft,
                            f.fRight, f.fTop, f.fBottom, antialiased, false, nullptr);
    };
    if (f.bShowShadow) {
        // With shadowRange the shadow covers the same glyphs as the text, so glyphs outside the
        // display range leave no shadow behind.
        const u16 first = shadowRange ? rangeStart : 0, end = shadowRange ? rangeEnd : kNone;
        // Written before the text so that the text lies over it, and without cursor or selection,
        // which would otherwise appear twice.
        write(low + vTextShadowOffset, f.vMax + vTextShadowOffset, f.cShadow, kNone, kNoCursorColor, first, end, kNone,
              kNone);
    }
    write(low, f.vMax, f.cForeground, cursor, cursorColor, rangeStart, rangeEnd, selectionStart, selectionEnd);
}

void RendererHUDManager::DrawElementContent(ElementFrame& f) {
    HUDElement& e = *f.pElement;
    GFXFont* font = TextFont(e);
    const bool hasText = !e.GetText().IsEmpty();
    switch (e.GetType()) {
        case HUDElement::kTypeButton:
            if (hasText)
                DrawElementText(f, e.GetText().GetText(), font, 0.0f, kNone, kNoCursorColor, 0, kNone, kNone, kNone,
                                true);
            break;
        case HUDElement::kTypeLabel:
            // A label needs a font here, while a button passes on whatever TextFont gives. Only
            // the label follows the element's display range.
            if (hasText && font)
                DrawElementText(f, e.GetText().GetText(), font, 0.0f, kNone, kNoCursorColor,
                                e.GetTextDisplayRangeStart(), RangeEnd(&e), kNone, kNone, true);
            break;
        case HUDElement::kTypeEdit:
            DrawEdit(f);
            break;
        case HUDElement::kTypeMovie: {
            MOVMovie* movie = e.MovieGetClip();
            GFXTexture* frame = movie ? movie->GetTexture() : nullptr;
            // Without a movie or a texture the shape is still filled with the plain foreground
            // colour.
            if (frame)
                DrawElementTexture(f, frame, GuardedDivide(movie->GetFrameWidth(), frame->GetWidth()),
                                   GuardedDivide(movie->GetFrameHeight(), frame->GetHeight()));
            else
                DrawElementTexture(f, nullptr, 1.0f, 1.0f);
            break;
        }
        case HUDElement::kTypeVideoCapture: {
            VIDDevice* video = Kernel::GetInstance()->GetVIDDevice();
            GFXTexture* texture = video ? video->CaptureGetTexture() : nullptr;
            u16 width = 0, height = 0;
            // A texture implies a video device, so the call is reached only with one. Unlike the
            // movie view, nothing is drawn when there is no texture or no image size.
            if (texture && video->CaptureGetImageSize(width, height))
                DrawElementTexture(f, texture, GuardedDivide(width, texture->GetWidth()),
                                   GuardedDivide(height, texture->GetHeight()));
            break;
        }
        case HUDElement::kTypeSlider:
            DrawSliderThumb(f);
            break;
        case HUDElement::kTypeRenderMap: {
            GFXRenderMap* map = e.RenderMapGetRenderMap();
            DrawElementTexture(f, map ? map->GetColorTexture() : nullptr, 1.0f, 1.0f);
            break;
        }
        case HUDElement::kTypePixelMap: {
            GFXPixelMap* map = e.PixelMapGetPixelMap();
            DrawElementTexture(f, map ? map->GetTexture() : nullptr, 1.0f, 1.0f);
            break;
        }
        case HUDElement::kTypeCheck:
            DrawCheck(f);
            break;
        case HUDElement::kTypeList:
            // The unsnapped box is passed, so the rows do not follow the pixel snapping of the
            // background.
            DrawList(e, f.fOpacity, f.vCentre, f.fWidth, f.fHeight);
            break;
        default:
            // Containers draw their children, pictures their background, progress bars their bar.
            break;
    }
}

void RendererHUDManager::DrawEdit(const ElementFrame& f) {
    HUDElement& e = *f.pElement;
    GFXFont* font = TextFont(e);
    // A copy, because a secure edit replaces it below while the element keeps its real text.
    String text = e.GetText();
    if (e.EditIsSecure()) {
        // One asterisk per byte of the text.
        String stars;
        for (u32 i = 0; i < e.GetText().GetCharCount(); ++i) stars += "*";
        text = stars;
    }
    // One blink lasts a second: the cursor fades in and out during the first half, when the sine
    // is positive, and the clamp hides it during the second. At 0.25 s it has the text's full
    // alpha, at 0.75 s none.
    const float blink = Clamp01(Alpha(f.cForeground) * std::sin(kTwoPi * GetBlinkElapsed()));
    const GFXColor cursorColor((e.GetForegroundColor().iRGBA & 0xFFFFFF00u) | u32(255.0f * blink));
    const HUDTree* tree = e.GetTree();
    // Only the tree's focused element shows a cursor; the other edits pass kNone.
    const u16 cursor = tree && tree->GetFocusedElement() == &e ? e.EditGetCursorPos(false) : kNone;
    DrawElementText(f, text.GetText(), font, 0.0f, cursor, cursorColor, e.GetTextDisplayRangeStart(), RangeEnd(&e),
                    e.EditGetSelectionStart(), e.EditGetSelectionEnd(), true);
}

void RendererHUDManager::DrawCheck(const ElementFrame& f) {
    HUDElement& e = *f.pElement;
    // The first image stands for checked, the second for unchecked. Either may be null, and then
    // the text starts at the left edge because the indent stays 0.
    GFXTexture* icon = e.CheckIsChecked() ? e.GetImage() : e.GetSecondImage();
    float indent = 0.0f;
    if (icon) {
        const float left = f.vCentre.x - f.fWidth * 0.5f;
        // The icon is as wide as it is high in pixels: height 0.1 on a 1600 x 800 viewport gives
        // width 0.05, 40 pixels each way. The same width then indents the text.
        indent = f.fHeight * fInverseAspectRatio;
        const u32 alpha = f.fOpacity < 1.0f ? u32(255.0f * f.fOpacity) : 0xFFu;
        f.pDevice->Draw2DRectangle(Vector2(left, f.vCentre.y - f.fHeight * 0.5f),
                                   Vector2(left + indent, f.vCentre.y + f.fHeight * 0.5f), 0.0f, true,
                                   GFXColor(0x80808000u | alpha), e.GetBlendMode(), icon, f.fLeft, f.fRight, f.fTop,
                                   f.fBottom, 0.0f, 0.0f, 1.0f, 1.0f, kHUDAddressingClamp, kHUDAddressingClamp,
                                   kHUDFilteringBilinear);
    }
    if (e.GetText().IsEmpty()) return;
    GFXFont* font = TextFont(e);
    DrawElementText(f, e.GetText().GetText(), font, indent, kNone, kNoCursorColor, 0, kNone, kNone, kNone, true);
}

void RendererHUDManager::DrawSliderThumb(const ElementFrame& f) {
    const HUDElement& e = *f.pElement;
    // Taken in floats, so a minimum above the maximum also works: from 100 to 0, value 75 gives
    // -25 / -100 = 0.25.
    const float range = float(e.SliderGetMaximum()) - float(e.SliderGetMinimum());
    // A slider without a range keeps its thumb at the start.
    const float t = range == 0.0f ? 0.0f : (float(e.SliderGetValue()) - float(e.SliderGetMinimum())) / range;
    // The thumb's width as a fraction of the track when it is square in pixels: a 1 by 0.1 track
    // on a 1600 x 800 viewport gives r = 0.05. A vertical slider uses the inverse, the thumb's
    // height as a fraction of the track's.
    const float r = f.fHeight * GuardedDivide(1.0f, f.fWidth) * fInverseAspectRatio;
    const float ir = GuardedDivide(1.0f, r);
    // Centre and half extents in the box's own units, -0.5 to 0.5 on each axis. These defaults
    // cover the whole box, and each direction narrows one axis.
    float xc = 0.0f, yc = 0.0f, hx = 0.5f, hy = 0.5f;
    switch (e.GetDirection()) {
        // The centre travels over 1 - r, so the thumb never leaves the track: with r 0.05 it goes
        // from -0.475 at t 0 to 0.475 at t 1. Direction 1 runs the same path backwards.
        case 0: xc = (1.0f - r) * t + r * 0.5f - 0.5f, hx = r * 0.5f; break;
        case 1: xc = (1.0f - r) * (1.0f - t) + r * 0.5f - 0.5f, hx = r * 0.5f; break;
        // Direction 2 rises from the bottom as t grows, and direction 3 comes down from the top.
        case 2: yc = (1.0f - ir) * t + 0.5f * ir - 0.5f, hy = 0.5f * ir; break;
        case 3: yc = (1.0f - ir) * (1.0f - t) + 0.5f * ir - 0.5f, hy = 0.5f * ir; break;
        default: break;
    }
    // Scaled by the unsnapped box and moved to its centre, which turns the local units into HUD
    // coordinates.
    const Vector2 p0((xc - hx) * f.fWidth + f.vCentre.x, (yc - hy) * f.fHeight + f.vCentre.y);
    const Vector2 p1((xc + hx) * f.fWidth + f.vCentre.x, (yc + hy) * f.fHeight + f.vCentre.y);
    f.pDevice->Draw2DRectangle(p0, p1, 0.0f, true, f.cForeground, e.GetBlendMode(), e.GetImage(), 0.0f, 0.0f, 0.0f,
                               0.0f, 0.0f, 0.0f, 1.0f, 1.0f, kHUDAddressingClamp, kHUDAddressingClamp,
                               kHUDFilteringBilinear);
}

}  // namespace EngineCore
}  // namespace Velmora
