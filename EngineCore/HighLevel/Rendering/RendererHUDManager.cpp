// The HUD manager's queues of trees and screen texts, the viewport's aspect, the covering test
// that lets the renderer skip the scene, and the frame that draws the queues in 2D.
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"

#include <cmath>

#include "EngineCore/HighLevel/Graphics/Draw/GFXDraw2DText.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Collects the HUD trees and texts of a frame and later draws them in 2D. DrawTree and DrawText
// only queue, taking a reference on each tree or font, which EmptyQueries gives back. Draw plays
// the texts, then the trees, and empties the queues when asked to. IsEntireScreenCovered reads the
// same tree queue, so it must be asked after the trees are queued and before they are emptied.
const GFXColor kTextShadowColor(0x000000C0u);
const GFXColor kTextColor(0xFFFFFFFFu);

// The background image formats that carry alpha, through which the scene would show.
bool HasTransparentFormat(const GFXTexture* texture) {
    // A format not listed counts as opaque. Leaving out one with alpha would let the scene pass be
    // skipped behind a see-through image.
    switch (texture->GetFormat()) {
        case 3: case 5: case 7: case 9: case 12: case 13: case 20: case 21: case 26: case 27: case 28: case 30:
        case 31: case 33: case 36: case 37:
            return true;
        default:
            return false;
    }
}

// A top-level component whose box, placed by its origin, hides the whole viewport.
bool CoversTheScreen(const HUDElement* element) {
    // In doubt the answer has to be false: a wrong true loses a scene that should show, while a
    // wrong false merely costs a camera pass.
    if (!element->IsVisible() || element->GetShapeType() != 0 || element->GetOpacity() != 255) return false;
    if ((element->GetBackgroundColor().iRGBA & 0xFFu) != 0xFFu) return false;
    const GFXTexture* image = element->GetBackgroundImage();
    if (image && HasTransparentFormat(image)) return false;
    // An opacity wave can make the element translucent although its stored opacity is 255.
    if (element->GetWave(HUDElement::kWaveOpacity) || element->IsAspectInvariant()) return false;
    // A turned rectangle leaves corners of the viewport uncovered.
    const float turns = element->GetRotation() / RendererHUDManager::kTwoPi;
    // Only whole turns pass. A rotation of two pi is 1 turn, at distance 0 from the nearest whole
    // number; a quarter turn is 0.25 away and fails.
    if (std::fabs(turns - std::round(turns)) * RendererHUDManager::kTwoPi > RendererHUDManager::kEpsilon) return false;
    const Vector2& size = element->GetSize();
    // The viewport runs from -1 to 1, so a covering box is 2 units wide and high, less a small
    // tolerance for rounding.
    if (size.x < 1.999f || size.y < 1.999f) return false;
    const Vector2 offset = element->GetPositionOffsetDependingOfOrigin();
    // Moves from the origin to the centre by half the size: position -1, offset 1 and size 2 give
    // a centre of 0 and edges at -1 and 1.
    const float x = element->GetPosition().x + offset.x * size.x * 0.5f;
    const float y = element->GetPosition().y + offset.y * size.y * 0.5f;
    return x - size.x * 0.5f <= -0.999f && x + size.x * 0.5f >= 0.999f && y - size.y * 0.5f <= -0.999f &&
           y + size.y * 0.5f >= 0.999f;
}
}  // namespace

// The negative blink value means that no override is set, so GetBlinkElapsed uses the timer.
RendererHUDManager::RendererHUDManager()
    : pRenderer(nullptr),
      fAspectRatio(1.0f),
      fInverseAspectRatio(1.0f),
      f2DAspectScale(1.0f),
      vTextShadowOffset(0.0f, 0.0f),
      fBlinkElapsedOverride(-1.0f) {}

RendererHUDManager::~RendererHUDManager() { Reset(); }

void RendererHUDManager::DrawTree(HUDTree* tree) {
    if (!tree) return;
    // A tree queued twice is drawn once, at its first place in the order, and holds a single
    // reference.
    for (HUDTree* queued : aTrees)
        if (queued == tree) return;
    aTrees.Add(tree);
    tree->AddRef();
}

void RendererHUDManager::DrawText(const Vector2& firstCorner, const Vector2& secondCorner, const char* text,
                                  GFXFont* font, u8 alignment) {
    DrawTextQuery query;
    query.pFont = font;
    query.sText = String(text ? text : "");
    query.vFirstCorner = firstCorner;
    query.vSecondCorner = secondCorner;
    query.iAlignment = alignment;
    aTextQueries.Add(query);
    // Keeps the font alive until the queue is drawn and emptied. A null font is allowed and takes
    // no reference.
    if (font) font->AddRef();
}

void RendererHUDManager::EmptyQueries() {
    // Releases must come before the arrays are emptied, as the pointers are gone afterwards.
    for (DrawTextQuery& query : aTextQueries)
        if (query.pFont) query.pFont->Release();
    for (HUDTree* tree : aTrees)
        if (tree) tree->Release();
    aTextQueries.RemoveAll(false);
    aTrees.RemoveAll(false);
}

// One top-level element has to cover the viewport by itself; two halves side by side do not count.
bool RendererHUDManager::IsEntireScreenCovered() const {
    for (const HUDTree* tree : aTrees) {
        if (!tree) continue;
        for (const HUDElement* element : tree->GetTopLevelElements())
            if (CoversTheScreen(element)) return true;
    }
    return false;
}

// The colour's own alpha enters squared: alpha 128 at opacity 1 gives 255 * 0.502 * 0.502, about
// 64.3, stored as 64. The colour channels stay unchanged.
GFXColor RendererHUDManager::FadeColor(GFXColor color, float opacity) {
    const float a = float(color.iRGBA & 0xFFu) / 255.0f;
    const float alpha = 255.0f * opacity * a * a;
    // Limited before the conversion, because turning a negative or too large float into an
    // unsigned integer is undefined.
    const u32 drawn = alpha >= 255.0f ? 255u : u32(alpha > 0.0f ? alpha : 0.0f);
    return GFXColor((color.iRGBA & 0xFFFFFF00u) | drawn);
}

// Without a main render target the previous aspect stays in force. The main context is preferred
// here, the current one being the fallback.
void RendererHUDManager::ComputeAspect() {
    const GFXRenderTarget* target = Kernel::GetInstance()->GetMainRenderTarget();
    if (!target) return;
    const GFXDeviceContext* context = target->pMainContext ? target->pMainContext : target->pCurrentContext;
    const float width = context ? float(context->iWidth) : 0.0f;
    const float height = context ? float(context->iHeight) : 0.0f;
    const GFXDevice* device = pRenderer->GetDevice();
    const float k = device->oInternal.fPixelAspectRatio;
    const float w = target->aViewport[2] * width, h = target->aViewport[3] * height;
    const s16 rotation = device->oInput.iViewportRotation;
    // A quarter turn swaps the sides: at a pixel aspect of 1, a 1600 by 800 viewport gives 2
    // upright and 0.5 turned.
    fAspectRatio = (rotation == 90 || rotation == -90) ? GuardedDivide(h, w) * k : GuardedDivide(w, h) * k;
    fInverseAspectRatio = std::fabs(fAspectRatio) < kEpsilon ? 0.0f : 1.0f / fAspectRatio;
}

float RendererHUDManager::GetBlinkElapsed() {
    // An override of zero or more is returned as it is, and the timer is not updated meanwhile.
    if (fBlinkElapsedOverride >= 0.0f) return fBlinkElapsedOverride;
    oBlinkTimer.Update();
    return oBlinkTimer.GetElapsed();
}

bool RendererHUDManager::Draw(bool clear) {
    GFXDevice* device = pRenderer ? pRenderer->GetDevice() : nullptr;
    if (!device) return true;
    // The y offset is negative so that the shadow falls below the text; a viewport 1200 wide gives
    // an x offset of 0.0025.
    vTextShadowOffset = Vector2(GuardedDivide(3.0f, device->fViewportWidth), GuardedDivide(-3.0f, device->fViewportHeight));
    // Copies, not references, since the 2D drawing may replace the device's matrices before they
    // are restored at the end.
    const Matrix44 projection = device->oInput.mProjection;
    const Matrix44 view = device->oInput.mView, inverseView = device->oInput.mInverseView;
    ComputeAspect();
    const float k = device->oInternal.fPixelAspectRatio;
    if (device->Draw2DBegin(false, GuardedDivide(f2DAspectScale, k))) {
        device->SetColorBufferAcces(true);
        device->SetDepthBufferAcces(false, false);
        device->oStageInput.aJointMatrices.RemoveAll(false);
        for (const DrawTextQuery& query : aTextQueries) {
            const Vector2 shadow0 = query.vFirstCorner + vTextShadowOffset;
            const Vector2 shadow1 = query.vSecondCorner + vTextShadowOffset;
            const struct {
                Vector2 p0, p1;
                GFXColor color;
            } passes[2] = {{shadow0, shadow1, kTextShadowColor}, {query.vFirstCorner, query.vSecondCorner, kTextColor}};
            // The shadow goes first so that the text lies on top of it.
            for (const auto& pass : passes)
                GFXDraw2DText::Draw(*device, pass.p0, pass.p1, 0.0f, query.sText.GetBuffer(), false, false, query.pFont,
                                    pass.color, 0, 1.0f, query.iAlignment, 0, false, 0.0f, 0.05f,
                                    GFXDraw2DText::kNoCursor, kTextColor, 0, GFXDraw2DText::kWholeRange, 0xFFFF,
                                    0xFFFF, 0.0f, 0.0f, 0.0f, 0.0f, true, false, nullptr);
        }
        for (HUDTree* tree : aTrees) {
            if (!tree) continue;
            for (HUDElement* element : tree->GetTopLevelElements())
                if (element->IsVisible() && element->GetOpacity() != 0)
                    DrawTreeElement(element, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 1.0f, nullptr, 0.0f, 0.0f,
                                    0.0f, 0.0f);
        }
        device->Draw2DEnd();
    }
    // Outside the 2D block, so the queues are emptied even when Draw2DBegin fails and do not grow
    // from frame to frame. With clear false they stay for another pass.
    if (clear) EmptyQueries();
    device->SetViewMatrix(&view, &inverseView);
    device->oInput.mProjection = projection;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
