// HUD component: construction and destruction, the kind, and the common setters with their
// side effects (focus loss, z-order placement, counted references, waves).
#include "EngineCore/HighLevel/HUD/HUDElement.h"

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Builds, configures and tears down the single record behind every kind of HUD component.
// Construction leaves a kindless record with null references, SetType then gives it a kind with
// that kind's flags and resources, and the setters change it from there. Setters that make a
// component unusable for input also drop its focus through the tree. Textures and fonts are held
// by count, while actions are plain pointers paired with a holder entry on the action. The
// destructor undoes all of this, and needs the tree to still be there for its actions and
// children.
const char* const kHUDElementSourcePath = "EngineCore/HighLevel/HUD/HUDElement";
}  // namespace

// The reference slots must start null, because the setters release whatever a slot holds before
// storing a new value. With pTree null, focus, z-order and holder updates are skipped.
HUDElement::HUDElement()
    : iFlags(kFlagVisible),
      fRotation(0.0f),
      iOrigin(kOriginCenter),
      iType(kTypeNone),
      iOpacity(255),
      iFillMode(0),
      iBlendMode(0),
      iShapeType(0),
      fCornerRadius(0.05f),
      fEllipseMinAngle(0.0f),
      fEllipseMaxAngle(6.2831855f),
      pBackgroundImage(nullptr),
      pParent(nullptr),
      pTree(nullptr),
      cBackgroundColor(0x444444CCu),
      cForegroundColor(0xFFFFFFFFu),
      cBorderColor(0x000000FFu),
      vBackgroundImageUVScale(1.0f, 1.0f),
      aBackgroundImageAddressingModes{1, 1},
      iTextHorizontalAlignment(kAlignCenter),
      iTextVerticalAlignment(kAlignCenter),
      fTextHeight(0.5f),
      fTextLetterSpacing(0.05f),
      fTextLineSpacing(0.05f),
      iTextDisplayRangeStart(0),
      iTextDisplayRangeCount(kDisplayRangeToEnd),
      iTextCase(kCaseVariable),
      iZOrder(127),
      pFont(nullptr),
      iTypeFlags(0),
      iTextEncoding(kEncodingASCII),
      iTextDirection(kDirectionLeftToRight),
      iBackgroundImageFilteringMode(4),
      bHoldsVideoCapture(0),
      pFirstAction(nullptr),
      pSecondAction(nullptr),
      aEventActions{},
      aWaves{},
      fListIconsHeight(1.0f),
      fListTextLeftMargin(0.0f),
      fListTextRightMargin(0.0f),
      pListItemsBackgroundImage(nullptr),
      cListItemsBackgroundColorOdd(0x444444CCu),
      cListItemsBackgroundColorEven(0x444444CCu),
      pListItemsBackgroundImageSelected(nullptr),
      cListItemsBackgroundColorSelected(0x444444FFu),
      cListItemsForegroundColorSelected(0xFFFF00FFu),
      fListItemsHeight(0.125f),
      fListScrollTarget(0.0f),
      fListScrollPosition(0.0f),
      fListScrollVelocity(0.0f),
      fListScrollBarWidth(0.05f),
      fListScrollBarArrowsHeight(0.05f),
      aListScrollBarImages{},
      fListFingerScrollingInertia(0.0f),
      cListScrollBarBackgroundColor(0x000000FFu),
      cListScrollBarForegroundColor(0x666666FFu),
      cListScrollBarArrowColor(0x555555FFu),
      iEditCursorPos(0),
      iEditMaxLength(1024),
      iEditSelectionStart(kEditNoSelection),
      iEditSelectionEnd(kEditNoSelection),
      pImage(nullptr),
      pSecondImage(nullptr),
      pMovie(nullptr),
      pRenderMap(nullptr),
      pPixelMap(nullptr),
      iProgressValue(0),
      iDirection(0),
      iSliderMinimum(0),
      iSliderMaximum(255),
      iSliderValue(0) {}

HUDElement::~HUDElement() {
    // Emptying a slot also takes this component off the action's holders, so a registered action
    // is not left naming a destroyed component.
    HoldAction(pFirstAction, nullptr);
    HoldAction(pSecondAction, nullptr);
    for (HUDAction*& slot : aEventActions) HoldAction(slot, nullptr);
    if (pParent) {
        // A list parent names the child twice, in a row's cell and among its children; both
        // entries must go or the list keeps a dangling pointer.
        if (pParent->iType == kTypeList) pParent->RemoveElementFromListItems(this);
        const u32 at = pParent->aChildren.Find(this);
        if (at != kInvalidIndex) pParent->aChildren.RemoveAt(at);
        pParent = nullptr;
    }
    // The cast is needed for the template to deduce its type; a bare nullptr would not compile.
    SwapCounted(pBackgroundImage, static_cast<GFXTexture*>(nullptr));
    SwapCounted(pFont, static_cast<GFXFont*>(nullptr));
    SwapCounted(pImage, static_cast<GFXTexture*>(nullptr));
    SwapCounted(pSecondImage, static_cast<GFXTexture*>(nullptr));
    MovieSetClip(nullptr);
    RenderMapSetRenderMap(nullptr);
    PixelMapSetPixelMap(nullptr);
    SwapCounted(pListItemsBackgroundImage, static_cast<GFXTexture*>(nullptr));
    SwapCounted(pListItemsBackgroundImageSelected, static_cast<GFXTexture*>(nullptr));
    for (GFXTexture*& image : aListScrollBarImages) SwapCounted(image, static_cast<GFXTexture*>(nullptr));
    ReleaseVideoCapture();
    ClearList();
    for (Wave*& wave : aWaves) Free(wave);
    // Each child's destruction takes it out of the list; an entry the tree does not know (a
    // component destroyed already) only leaves it.
    while (aChildren.GetCount() != 0) {
        const u32 last = aChildren.GetCount() - 1;
        HUDElement* child = aChildren[last];
        // The order of the tests matters: the pointer may be stale, so it is read only once the
        // tree has confirmed it. A child that names another parent is just dropped from the list,
        // since its destruction would not shrink this one.
        if (pTree && pTree->IsElementRegistered(child) && child->pParent == this)
            pTree->DestroyElement(child);
        else
            aChildren.RemoveAt(last);
    }
}

// Flags are only added, so those of an earlier kind would stay set if the type were changed again.
void HUDElement::SetType(Type type) {
    if (iType == kTypeList)
        ClearList();
    else if (iType == kTypeVideoCapture)
        ReleaseVideoCapture();
    iType = type;
    switch (type) {
        case kTypeContainer:
            iFlags |= kFlagActive;
            break;
        case kTypeList:
            iFlags |= kFlagActive | kFlagCanTakeFocus;
            ListAddColumn();
            break;
        case kTypeButton:
        case kTypeEdit:
        case kTypeSlider:
        case kTypeCheck:
            iFlags |= kFlagActive | kFlagCanTakeFocus;
            break;
        case kTypeVideoCapture: {
            VIDDevice* video = Kernel::GetInstance()->GetVIDDevice();
            // Records whether the capture was really obtained, so that the release happens only
            // for a reference that was taken.
            bHoldsVideoCapture = video && video->CaptureToTextureAddRef() ? 1 : 0;
            break;
        }
        default:
            break;
    }
}

void HUDElement::ReleaseVideoCapture() {
    if (!bHoldsVideoCapture) return;
    // Cleared first, which makes a second call do nothing; both SetType and the destructor may
    // call this.
    bHoldsVideoCapture = 0;
    if (VIDDevice* video = Kernel::GetInstance()->GetVIDDevice()) video->CaptureToTextureRelease();
}

void HUDElement::TakeFocusAway() {
    if (pTree) pTree->DropFocus(this);
}

// Showing the component again does not give the focus back.
void HUDElement::SetVisible(bool visible) {
    SetFlag(kFlagVisible, visible);
    if (!visible) TakeFocusAway();
}

void HUDElement::SetActive(bool active) {
    SetFlag(kFlagActive, active);
    if (!active) TakeFocusAway();
}

void HUDElement::SetOpacity(u8 opacity) {
    iOpacity = opacity;
    if (opacity == 0) TakeFocusAway();
}

void HUDElement::SetSize(const Vector2& size) {
    if (size == vSize) return;
    vSize = size;
    // Both axes must be zero: (0, 0.5) keeps the focus.
    if (size.x == 0.0f && size.y == 0.0f) TakeFocusAway();
}

void HUDElement::SetZOrder(u8 zOrder) {
    if (zOrder == iZOrder) return;
    // Stored before the tree is told, so the tree finds the new value when it places the
    // component.
    iZOrder = zOrder;
    if (pTree) pTree->OnElementZOrderChanged(this);
}

void HUDElement::SetBackgroundImage(GFXTexture* image) { SwapCounted(pBackgroundImage, image); }

void HUDElement::SetFont(GFXFont* font) { SwapCounted(pFont, font); }

HUDAction* HUDElement::GetEventAction(u8 eventType) const {
    // Types count from 1 and slots from 0: type 3 (key right) reads slot 2, and type 0 is refused
    // before the subtraction could wrap.
    return eventType >= 1 && eventType <= kEventTypeCount ? aEventActions[eventType - 1] : nullptr;
}

void HUDElement::SetEventAction(u8 eventType, HUDAction* action) {
    if (eventType >= 1 && eventType <= kEventTypeCount) HoldAction(aEventActions[eventType - 1], action);
}

void HUDElement::HoldAction(HUDAction*& slot, HUDAction* action) {
    if (slot == action) return;
    // Only the tree's own actions keep their holders: a slot may name one destroyed meanwhile.
    if (slot && pTree && pTree->IsActionRegistered(slot)) slot->RemoveHolder(this);
    // An action the tree does not know is still stored, only without a holder entry.
    slot = action;
    if (action && pTree && pTree->IsActionRegistered(action)) action->AddHolder(this);
}

void HUDElement::SetWaveMod(WaveSlot slot, Wave::ShapeType shape, float base, float amplitude, float phase,
                            float frequency) {
    if (slot >= kWaveCount) return;
    Wave*& wave = aWaves[slot];
    // Allocated on first use only; later calls overwrite the same record, which the destructor
    // frees.
    if (!wave && !Alloc(wave, true, kHUDElementSourcePath, __LINE__, Memory::kCategoryHUD)) return;
    wave->type = shape;
    wave->base = base;
    wave->amplitude = amplitude;
    wave->phase = phase;
    wave->frequency = frequency;
}

void HUDElement::ContainerSetClipChildren(bool clip) {
    // The kind is not checked, and bit 0x2 means something else elsewhere: single selection for a
    // list, secure for an edit box, checked for a check box. Call this on containers only.
    iTypeFlags = clip ? (iTypeFlags | kTypeFlagClipChildren) : (iTypeFlags & ~kTypeFlagClipChildren);
}

}  // namespace EngineCore
}  // namespace Velmora
