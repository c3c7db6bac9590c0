// The renderer's frame effects: the fade that blends the finished frame towards a colour (or draws
// nothing at all), and the mask that covers the top and bottom or the left and right of the view.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;
class Object;
class Renderer;
class Scene;

class RendererEffectManager {
public:
    // 0 none; 1 the frame is blended towards the fade colour; 2 and above nothing is drawn.
    typedef u32 FadeMode;
    // 0 none; 1 black bands at the top and bottom; 2 at the left and right.
    typedef u32 MaskMode;
    enum : u32 { kFadeNone = 0, kFadeBlend = 1, kFadeHide = 2 };
    enum : u32 { kMaskNone = 0, kMaskHorizontalBands = 1, kMaskVerticalBands = 2 };

    RendererEffectManager() = default;

    void SetRenderer(Renderer* renderer) { pRenderer = renderer; }
    Renderer* GetRenderer() const { return pRenderer; }

    bool SetFadeMode(FadeMode mode) {
        iFadeMode = mode;
        return true;
    }
    bool SetFadeFactor(float factor) {
        fFadeFactor = factor;
        return true;
    }
    bool SetFadeColor(GFXColor color) {
        cFadeColor = color;
        return true;
    }
    bool SetMaskMode(MaskMode mode) {
        iMaskMode = mode;
        return true;
    }
    // Accepted and not kept: the fade and mask draw with a colour only.
    bool SetFadeTexture(GFXTexture*) { return true; }
    bool SetFadeCamera(Object*) { return true; }
    bool SetFadeScene(Scene*) { return true; }
    bool SetMaskFactor(float) { return true; }

    FadeMode GetFadeMode() const { return iFadeMode; }
    float GetFadeFactor() const { return fFadeFactor; }
    GFXColor GetFadeColor() const { return cFadeColor; }
    MaskMode GetMaskMode() const { return iMaskMode; }

private:
    Renderer* pRenderer = nullptr;
    FadeMode iFadeMode = kFadeNone;
    MaskMode iMaskMode = kMaskNone;
    GFXColor cFadeColor = GFXColor(0x00000000u);
    // A frame starts unfaded.
    float fFadeFactor = 0.0f;
};

}  // namespace EngineCore
}  // namespace Velmora
