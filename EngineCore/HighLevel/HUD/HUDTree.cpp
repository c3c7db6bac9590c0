// HUD tree: construction, reset, the frame step (sound fades, timers, actions), the viewport's aspect ratio, the cursor and the
// defaults.
#include "EngineCore/HighLevel/HUD/HUDTree.h"

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr float kAspectEpsilon = 1e-6f;

// Gives 0 instead of an infinite or huge quotient when the divisor lies within 1e-6 of zero, so a
// viewport or target without size yields a ratio of 0.
float GuardedDivide(float a, float b) { return (b > -kAspectEpsilon && b < kAspectEpsilon) ? 0.0f : a / b; }
}  // namespace

HUDTree::HUDTree()
    : iFlags(0),
      fAspectRatio(1.0f),
      fInverseAspectRatio(1.0f),
      fWaveTime(0.0f),
      pDefaultFont(nullptr),
      pOwner(nullptr),
      pDefaultOnClickAction(nullptr),
      pDefaultOnClickedAction(nullptr) {}

HUDTree::~HUDTree() { Reset(); }

void HUDTree::Reset() {
    // The outputs' components come back to the screen's list, destroyed with the others below.
    DestroyAllOffscreenOutputs();
    // Last first; children go with their parents.
    ElementList topLevel;
    // The walk below runs over a private list, so whatever DestroyElement does to the tree's own
    // list cannot shift its indexes. TopLevelElements first takes out components already
    // destroyed, so none of them is walked.
    topLevel.Swap(TopLevelElements());
    for (u32 i = topLevel.GetCount(); i-- > 0;) DestroyElement(topLevel[i]);
    // The tables are emptied only after the loop, because DestroyElement ignores a component that
    // is no longer registered.
    hElements.RemoveAll();
    aElements.RemoveAll();
    hElementTags.RemoveAll(true);
    aTopLevelElements.RemoveAll();
    iDestroyedTopLevelCount = 0;
    DestroyAllActionsAndTimers();
    SetDefaultFont(nullptr);
    SetSoundBank(nullptr);
    ForgetAllInputReferences();
    fWaveTime = 0.0f;
    pDefaultOnClickAction = nullptr;
    pDefaultOnClickedAction = nullptr;
    aModalElements.RemoveAll();
    aInputEventMappings.RemoveAll();
}

bool HUDTree::RunOneFrame(float frameTime) {
    if (Kernel::GetInstance()->GetWillShutdown()) return false;
    RunSoundFades(frameTime);
    // Timers go before actions, so that an action called by a tick is already in the running list
    // when RunActions walks it.
    RunTimers(frameTime);
    RunActions(frameTime);
    return true;
}

void HUDTree::SetViewport(const GFXViewport& viewport) {
    oViewport = viewport;
    Kernel* kernel = Kernel::GetInstance();
    const GFXRenderTarget* target = kernel->GetMainRenderTarget();
    // Without a main render target the viewport is stored, but both ratios keep their earlier
    // values.
    if (!target) return;
    const GFXDeviceContext* context = target->pMainContext;
    const float width = context ? context->iWidth : 0.0f;
    const float height = context ? context->iHeight : 0.0f;
    const GFXDevice* device = kernel->GetGFXDevice();
    // Only 90 and -90 cross the sides; 180 counts as upright. With a full viewport on a 1920 by
    // 1080 target, upright gives 1920 / 1080 = 1.78 and a quarter turn 1080 / 1920 = 0.56.
    const s16 rotation = device ? device->oInput.iViewportRotation : 0;
    // A quarter turn shows the target's height across the screen. The screen's pixels are taken
    // as square.
    const float aspect = (rotation == 90 || rotation == -90)
                             ? GuardedDivide(viewport.height * height, width * viewport.width)
                             : GuardedDivide(viewport.width * width, height * viewport.height);
    fAspectRatio = aspect;
    // An aspect ratio of 0 gives an inverse of 0 too, so the product of the two is not always 1.
    fInverseAspectRatio = GuardedDivide(1.0f, aspect);
}

void HUDTree::DropFocus(const HUDElement* element) {
    if (element && oInput.pFocusedElement == element) oInput.pFocusedElement = nullptr;
}

void HUDTree::SetCursorPosition(const Vector2& position) {
    INPDevice* input = Kernel::GetInstance()->GetINPDevice();
    if (input && input->IsInitialized()) {
        input->SetMousePos(position);
        oInput.bCursorMovedByProgram = 1;
    }
    oInput.vCursorPosition = position;
}

void HUDTree::SetDefaultFont(GFXFont* font) {
    // Needed because the old font is released before the new one is counted: with the same font,
    // the tree's might be the last reference, and the font would be freed before AddRef.
    if (font == pDefaultFont) return;
    if (pDefaultFont) pDefaultFont->Release();
    pDefaultFont = font;
    if (font) font->AddRef();
}

void HUDTree::ForgetInputReferences(const HUDElement* element) {
    HUDElement** references[] = {&oInput.pHoveredElement, &oInput.pPreviousFocusedElement, &oInput.pFocusedElement,
                                 &oInput.pPressedElement, &oInput.pElementUnderCursor};
    for (HUDElement** reference : references) {
        if (*reference == element) *reference = nullptr;
    }
    // The press's grab offset, part and row mean nothing without the component they were taken
    // from.
    if (!oInput.pPressedElement) ResetPress();
    const u32 modal = aModalElements.Find(const_cast<HUDElement*>(element));
    if (modal != kInvalidIndex) aModalElements.RemoveAt(modal);
}

// Leaves the modal list alone, which Reset empties itself.
void HUDTree::ForgetAllInputReferences() {
    oInput.pHoveredElement = nullptr;
    oInput.pPreviousFocusedElement = nullptr;
    oInput.pFocusedElement = nullptr;
    oInput.pElementUnderCursor = nullptr;
    ResetPress();
}

}  // namespace EngineCore
}  // namespace Velmora
