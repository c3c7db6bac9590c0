// The overlay movie's frame: a black screen with the movie's picture letterboxed or pillarboxed
// into it at the picture's own aspect ratio.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const GFXColor kOpaqueBlack(0x000000FFu);
// The 2D colour that leaves a texture's colours as they are.
const GFXColor kNeutral(0x7F7F7FFFu);
const u8 kWrapClamp = 1, kFilterLinear = 4;
}  // namespace

bool Renderer::DrawOverlayMovie(MOVMovie* movie) {
    GFXTexture* texture = movie ? movie->GetTexture() : nullptr;
    if (!texture || texture->GetWidth() == 0 || texture->GetHeight() == 0)
        return DrawOverlayFrame(nullptr, 0, 0, 0.0f, 0.0f, false);
    const u16 width = movie->GetFrameWidth(), height = movie->GetFrameHeight();
    return DrawOverlayFrame(texture, width, height, float(width) / texture->GetWidth(),
                            float(height) / texture->GetHeight(), false);
}

bool Renderer::DrawOverlayMovieTexture(GFXTexture* texture) {
    if (!texture) return DrawOverlayFrame(nullptr, 0, 0, 0.0f, 0.0f, false);
    return DrawOverlayFrame(texture, texture->GetWidth(), texture->GetHeight(), 1.0f, 1.0f, true);
}

bool Renderer::DrawOverlayFrame(GFXTexture* texture, u16 pictureWidth, u16 pictureHeight, float usedU, float usedV,
                                bool flip) {
    GFXRenderTarget* target = pDevice ? pDevice->oInput.pCurrentRenderTarget : nullptr;
    if (!target) return false;
    float saved[4];
    for (int i = 0; i < 4; ++i) saved[i] = target->aViewport[i];
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) target->aViewport[i] = whole[i];
    if (!pDevice->BeginScene(true, true, true)) {
        for (int i = 0; i < 4; ++i) target->aViewport[i] = saved[i];
        return false;
    }
    if (pDevice->Draw2DBegin(false, 1.0f)) {
        pDevice->SetColorBufferAcces(true);
        pDevice->SetDepthBufferAcces(false, false);
        pDevice->Draw2DRectangle(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, true, kOpaqueBlack,
                                 GFXDevice::kBlend2DDefault, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                                 kWrapClamp, kWrapClamp, kFilterLinear);
        u16 width = 0, height = 0;
        // A picture or a surface without an area has no aspect ratio: the screen stays black.
        if (texture && pictureWidth && pictureHeight && GetDrawingSize(width, height)) {
            const float movieAspect = float(pictureWidth) / pictureHeight;
            const float targetAspect = float(width) / height;
            const float pixelAspect = pDevice->oInternal.fPixelAspectRatio;
            float ex = 1.0f, ey = 1.0f;
            if (movieAspect > targetAspect)
                ey = targetAspect / movieAspect * pixelAspect;
            else if (movieAspect < targetAspect && pixelAspect > 0.0f)
                ex = movieAspect / targetAspect / pixelAspect;
            // The flip runs v from the top of the used part down to 0, inside the texture: a
            // texture addressed in texels (not a power of two) cannot repeat, so v from 0 to
            // -usedV would clamp to its edge row.
            pDevice->Draw2DRectangle(Vector2(-ex, -ey), Vector2(ex, ey), 0.0f, true, kNeutral,
                                     GFXDevice::kBlend2DDefault, texture, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     flip ? usedV : 0.0f, usedU, flip ? -usedV : usedV, kWrapClamp, kWrapClamp,
                                     kFilterLinear);
        }
        pDevice->Draw2DEnd();
    }
    for (int i = 0; i < 4; ++i) target->aViewport[i] = saved[i];
    return pDevice->EndScene();
}

}  // namespace EngineCore
}  // namespace Velmora
