// The renderer's HUD drawing: the users' HUD trees queued for the view being drawn, whether one of
// their components hides the whole viewport (so the scene need not be drawn), and the trees drawn
// over the scene in the device's 2D mode, every component with its shape, colours, images, text
// and clipping. Sources: RendererHUDManager.cpp (queues, aspect, frame), RendererHUDManager_Element.cpp
// (one component and its children), RendererHUDManager_List.cpp (a list's scroll bar and rows),
// RendererHUDManager_Outputs.cpp (offscreen outputs drawn into their render maps).
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXDevice;
class GFXFont;
struct GFXRenderTexture;
class HUDElement;
class HUDOutput;
class HUDTree;
class Renderer;

class RendererHUDManager {
public:
    // One free-standing screen text: written with a drop shadow by the next Draw.
    struct DrawTextQuery {
        GFXFont* pFont;  // counted when not null
        String sText;
        Vector2 vFirstCorner;
        Vector2 vSecondCorner;
        u8 iAlignment;
    };

    static constexpr float kEpsilon = 1e-6f;
    static constexpr float kTwoPi = 6.283185307f;
    // a / b, 0 when b's magnitude is below kEpsilon.
    static float GuardedDivide(float a, float b) { return (b > -kEpsilon && b < kEpsilon) ? 0.0f : a / b; }

    RendererHUDManager();
    ~RendererHUDManager();
    RendererHUDManager(const RendererHUDManager&) = delete;
    RendererHUDManager& operator=(const RendererHUDManager&) = delete;

    void SetRenderer(Renderer* renderer) { pRenderer = renderer; }

    // Queues a tree for the next Draw, once: the first queueing takes a reference. Null is ignored.
    void DrawTree(HUDTree* tree);
    // Queues a screen text (copied), taking a reference to the font when there is one.
    void DrawText(const Vector2& firstCorner, const Vector2& secondCorner, const char* text, GFXFont* font,
                  u8 alignment);
    // The queued texts, then the queued trees' visible top-level components, in the device's 2D
    // mode over the current viewport; with clear the queues are emptied afterwards. Nothing
    // without a renderer or a device. True.
    bool Draw(bool clear);
    // Draws the components of every enabled offscreen output of the queued trees into the output's
    // render map (straight into its texture, or through the frame buffer and a copy); an output
    // whose map has no texture is skipped. Called before the frame's scene passes.
    void DrawOffscreenOutputs();
    // Gives back every queued reference and empties both queues.
    void EmptyQueries();
    void Reset() { EmptyQueries(); }
    // Some queued tree has a visible, opaque, unrotated rectangle at the top level whose box,
    // placed by its origin, reaches every edge of the viewport.
    bool IsEntireScreenCovered() const;

    // Draws one component and, for a container, its children (RendererHUDManager_Element.cpp).
    // parentCentre and parentHalfSize: the box its position and size are relative to;
    // parentOpacity 0 to 1; clip (x min, y min, x max, y max) null when nothing clips, with the
    // fractions of it cut away on each side, else the component's own clip fractions.
    void DrawTreeElement(HUDElement* element, const Vector2& parentCentre, const Vector2& parentHalfSize,
                         float parentOpacity, const Vector4* clip, float clipLeft, float clipRight, float clipTop,
                         float clipBottom);

    // The stereo view's factor for the 2D projection of each eye (1 otherwise).
    void Set2DAspectScale(float scale) { f2DAspectScale = scale; }
    float Get2DAspectScale() const { return f2DAspectScale; }
    // Viewport width over height in pixels as the last Draw found it, and its inverse (0 for a
    // ratio of no size).
    float GetAspectRatio() const { return fAspectRatio; }
    float GetInverseAspectRatio() const { return fInverseAspectRatio; }
    u32 GetQueuedTreeCount() const { return aTrees.GetCount(); }
    u32 GetQueuedTextCount() const { return aTextQueries.GetCount(); }

private:
    friend struct RendererHUDTestSeam;

    // A box edge moved onto the middle of its pixel on an axis of that many pixels.
    static float SnapEdge(float edge, float pixels);
    // The colour's alpha scaled by the opacity, the colour's own alpha counted twice.
    static GFXColor FadeColor(GFXColor color, float opacity);
    // The aspect values from the main render target and the current viewport.
    void ComputeAspect();
    // Seconds the edit cursors blink by.
    float GetBlinkElapsed();

    // What one component draws with, shared by its steps.
    struct ElementFrame;
    void DrawElementBackground(const ElementFrame& frame);
    void DrawElementOutline(const ElementFrame& frame, bool sliderTrack);
    void DrawElementContent(ElementFrame& frame);
    // The element's shape filled with a texture in the foreground colour (movie, video capture,
    // render map and pixel map views).
    void DrawElementTexture(const ElementFrame& frame, const GFXRenderTexture* texture, float scaleU, float scaleV);
    // The text with its shadow over the box (moved right by indent), the cursor and the range
    // and selection given.
    void DrawElementText(const ElementFrame& frame, const char* text, GFXFont* font, float indent, u16 cursor,
                         GFXColor cursorColor, u16 rangeStart, u16 rangeEnd, u16 selectionStart, u16 selectionEnd,
                         bool shadowRange);
    void DrawEdit(const ElementFrame& frame);
    void DrawCheck(const ElementFrame& frame);
    void DrawSliderThumb(const ElementFrame& frame);
    // A list's content step: its scroll bar, then its visible rows and their cells; o its
    // effective opacity, its unsnapped box's centre and size in HUD units.
    void DrawList(HUDElement& list, float o, const Vector2& centre, float w, float h);
    bool DrawOffscreenOutput(GFXDevice& device, const HUDOutput& output);

    Renderer* pRenderer;
    Array<DrawTextQuery> aTextQueries;
    Array<HUDTree*> aTrees;
    float fAspectRatio;
    float fInverseAspectRatio;
    float f2DAspectScale;
    Timer oBlinkTimer;
    Vector2 vTextShadowOffset;
    // Set by tests to fix the blink timer's elapsed seconds; negative: the timer runs.
    float fBlinkElapsedOverride;
};

}  // namespace EngineCore
}  // namespace Velmora
