// HUD components other than containers, lists and edit boxes: the text kinds' font, the images,
// movie, render and pixel maps they show, the check box's state and the slider's value and thumb.
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"

namespace Velmora {
namespace EngineCore {

void HUDElement::SetTextFont(GFXFont* font) {
    if (font == pFont) return;
    SwapCounted(pFont, font);
    GenerateMissingFontGlyphs();
}

void HUDElement::SetImage(GFXTexture* image) { SwapCounted(pImage, image); }

void HUDElement::CheckSetUncheckedIcon(GFXTexture* image) { SwapCounted(pSecondImage, image); }

void HUDElement::MovieSetClip(MOVMovie* movie) { SwapCounted(pMovie, movie); }

void HUDElement::RenderMapSetRenderMap(GFXRenderMap* map) { SwapCounted(pRenderMap, map); }

void HUDElement::PixelMapSetPixelMap(GFXPixelMap* map) { SwapCounted(pPixelMap, map); }

void HUDElement::SliderSetRange(s16 minimum, s16 maximum) {
    iSliderMinimum = minimum;
    iSliderMaximum = maximum;
}

void HUDElement::SliderSetValue(s16 value) {
    // Down to the maximum first, then up to the minimum: a minimum above the maximum wins.
    if (value > iSliderMaximum) value = iSliderMaximum;
    if (value < iSliderMinimum) value = iSliderMinimum;
    iSliderValue = value;
}

float HUDElement::SliderGetRatio() const {
    // An empty range puts the thumb at the start.
    if (iSliderMaximum == iSliderMinimum) return 0.0f;
    return float(iSliderValue - iSliderMinimum) / float(iSliderMaximum - iSliderMinimum);
}

void HUDElement::SliderGetThumb(float ratio, Vector2& low, Vector2& high) const {
    const float t = SliderGetRatio();
    // Along the slider the thumb is as long as the slider is thick: hx and hy are its half
    // length as a fraction of a horizontal and of a vertical slider.
    const float hx = ratio * 0.5f;
    const float hy = 0.5f / ratio;
    switch (iDirection) {
        case 0:
        case 1: {
            const float start = (iDirection == 0 ? t : 1.0f - t) * (1.0f - 2.0f * hx);
            low = Vector2(start, 0.0f);
            high = Vector2(start + 2.0f * hx, 1.0f);
            return;
        }
        case 2:
        case 3: {
            const float start = (iDirection == 2 ? t : 1.0f - t) * (1.0f - 2.0f * hy);
            low = Vector2(0.0f, start);
            high = Vector2(1.0f, start + 2.0f * hy);
            return;
        }
        default:
            low = Vector2(0.0f, 0.0f);
            high = Vector2(1.0f, 1.0f);
            return;
    }
}

Vector2 HUDElement::SliderGetThumbMin(float ratio) const {
    Vector2 low, high;
    SliderGetThumb(ratio, low, high);
    return low;
}

Vector2 HUDElement::SliderGetThumbMax(float ratio) const {
    Vector2 low, high;
    SliderGetThumb(ratio, low, high);
    return high;
}

}  // namespace EngineCore
}  // namespace Velmora
