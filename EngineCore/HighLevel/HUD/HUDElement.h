// A HUD component: one record for every kind (container, button, label, picture, video capture
// view, ...), selected by its type byte. Its tree creates and destroys it; it lives in its tree's
// top-level list or among its parent's children, and lays itself out in its parent's local space:
// a box spanning -1 to 1 on both axes, y up. Sources: HUDElement.cpp (life, kind, setters),
// HUDElement_Container.cpp (children), HUDElement_Coordinates.cpp (transforms and matching),
// HUDElement_Text.cpp (text layout), HUDElement_List.cpp (rows, columns, selection, scrolling),
// HUDElement_Edit.cpp (the edit box's text model, and the text setter that keeps it), HUDElement_Kinds.cpp (the other kinds' setters).
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Math/Wave.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace EngineCore {

class GFXFont;
class GFXPixelMap;
class GFXRenderMap;
class GFXTexture;
class HUDAction;
class HUDTree;
class MOVMovie;

class HUDElement {
public:
    // The values of the script constants; 10 (the camera's image) has none.
    enum Type : u8 {
        kTypeNone = 0,
        kTypeContainer = 1,
        kTypeButton = 2,
        kTypeList = 3,
        kTypeLabel = 4,
        kTypePicture = 5,
        kTypeEdit = 6,
        kTypeMovie = 7,
        kTypeProgress = 8,
        kTypeVideoCapture = 10,
        kTypeSlider = 11,
        kTypeRenderMap = 12,
        kTypePixelMap = 14,
        kTypeCheck = 15
    };
    enum Flags : u32 {
        kFlagVisible = 0x1,
        kFlagActive = 0x2,
        kFlagCanTakeFocus = 0x4,
        kFlagAspectInvariant = 0x8,
        kFlagTextAntialiasing = 0x10,
        kFlagIgnoredByMouse = 0x20,
        kFlagAdjustedToNearestPixels = 0x40
    };
    // Type flags of a container.
    enum TypeFlags : u8 { kTypeFlagClipChildren = 0x2 };
    enum Origin : u8 {
        kOriginCenter = 0,
        kOriginLeft = 1,
        kOriginRight = 2,
        kOriginTop = 3,
        kOriginBottom = 4,
        kOriginTopLeft = 5,
        kOriginTopRight = 6,
        kOriginBottomLeft = 7,
        kOriginBottomRight = 8
    };
    enum Case : u8 { kCaseVariable = 0, kCaseFixed = 1 };
    enum Encoding : u8 { kEncodingASCII = 0, kEncodingUTF8 = 1 };
    enum Direction : u8 { kDirectionLeftToRight = 0, kDirectionRightToLeft = 1 };
    enum Alignment : u8 { kAlignCenter = 0, kAlignLeft = 1, kAlignRight = 2, kAlignJustify = 3, kAlignTop = 4 };
    // Event handler slots are addressed by these values less one.
    enum EventType : u8 {
        kEventTypeKeyUp = 1,
        kEventTypeKeyDown = 2,
        kEventTypeKeyRight = 3,
        kEventTypeKeyLeft = 4,
        kEventTypeMouseEnter = 5,
        kEventTypeMouseLeave = 6,
        kEventTypeGainFocus = 7,
        kEventTypeLooseFocus = 8
    };
    static constexpr u32 kEventTypeCount = 8;
    enum WaveSlot : u8 {
        kWaveOpacity = 0,
        kWaveBackgroundLuminance = 1,
        kWaveForegroundLuminance = 2,
        kWaveBorderLuminance = 3,
        kWaveSize = 4,
        kWaveCount = 5
    };
    static constexpr u16 kDisplayRangeToEnd = 0xFFFF;

    // Every default of the record, type 0 until SetType.
    HUDElement();
    // Leaves its parent, gives back its references (and its share of the capture), then has its
    // tree destroy its children, last first.
    ~HUDElement();
    HUDElement(const HUDElement&) = delete;
    HUDElement& operator=(const HUDElement&) = delete;

    // Once, right after construction: leaves the old kind and takes the new kind's flags (a
    // container is active; a button, edit box, slider and check box can also take the focus; a
    // video capture view shares the capture texture).
    void SetType(Type type);
    Type GetType() const { return static_cast<Type>(iType); }
    HUDTree* GetTree() const { return pTree; }
    HUDElement* GetParent() const { return pParent; }
    bool IsContainer() const { return iType == kTypeContainer || iType == kTypeList; }

    // Flags. Hiding and deactivating take the focus away from the component.
    u32 GetFlags() const { return iFlags; }
    bool IsVisible() const { return (iFlags & kFlagVisible) != 0; }
    bool IsActive() const { return (iFlags & kFlagActive) != 0; }
    bool CanTakeFocus() const { return (iFlags & kFlagCanTakeFocus) != 0; }
    bool IsAspectInvariant() const { return (iFlags & kFlagAspectInvariant) != 0; }
    bool IsIgnoredByMouse() const { return (iFlags & kFlagIgnoredByMouse) != 0; }
    void SetVisible(bool visible);
    void SetActive(bool active);
    void SetAspectInvariant(bool invariant) { SetFlag(kFlagAspectInvariant, invariant); }
    void SetTextAntialiased(bool antialiased) { SetFlag(kFlagTextAntialiasing, antialiased); }
    void SetIgnoredByMouse(bool ignored) { SetFlag(kFlagIgnoredByMouse, ignored); }
    void SetAdjustedToNearestPixels(bool adjusted) { SetFlag(kFlagAdjustedToNearestPixels, adjusted); }

    // Box, in the parent's local space.
    const Vector2& GetPosition() const { return vPosition; }
    void SetPosition(const Vector2& position) { vPosition = position; }
    const Vector2& GetSize() const { return vSize; }
    // A size of (0, 0) takes the focus away.
    void SetSize(const Vector2& size);
    float GetRotation() const { return fRotation; }
    void SetRotation(float radians) { fRotation = radians; }
    u8 GetOrigin() const { return iOrigin; }
    void SetOrigin(u8 origin) { iOrigin = origin; }
    u8 GetZOrder() const { return iZOrder; }
    // Moves the component to its place among its siblings.
    void SetZOrder(u8 zOrder);

    // Look.
    u8 GetOpacity() const { return iOpacity; }
    // 0 takes the focus away.
    void SetOpacity(u8 opacity);
    u8 GetFillMode() const { return iFillMode; }
    void SetFillMode(u8 mode) { iFillMode = mode; }
    u8 GetBlendMode() const { return iBlendMode; }
    void SetBlendMode(u8 mode) { iBlendMode = mode; }
    u8 GetShapeType() const { return iShapeType; }
    void SetShapeType(u8 shape) { iShapeType = shape; }
    float GetCornerRadius() const { return fCornerRadius; }
    void SetCornerRadius(float radius) { fCornerRadius = radius; }
    float GetEllipseMinAngle() const { return fEllipseMinAngle; }
    float GetEllipseMaxAngle() const { return fEllipseMaxAngle; }
    void SetEllipseAngles(float minimum, float maximum) { fEllipseMinAngle = minimum, fEllipseMaxAngle = maximum; }
    GFXColor GetBackgroundColor() const { return cBackgroundColor; }
    GFXColor GetForegroundColor() const { return cForegroundColor; }
    GFXColor GetBorderColor() const { return cBorderColor; }
    void SetBackgroundColor(GFXColor color) { cBackgroundColor = color; }
    void SetForegroundColor(GFXColor color) { cForegroundColor = color; }
    void SetBorderColor(GFXColor color) { cBorderColor = color; }
    // Counted; null allowed.
    GFXTexture* GetBackgroundImage() const { return pBackgroundImage; }
    void SetBackgroundImage(GFXTexture* image);
    const Vector2& GetBackgroundImageUVOffset() const { return vBackgroundImageUVOffset; }
    const Vector2& GetBackgroundImageUVScale() const { return vBackgroundImageUVScale; }
    void SetBackgroundImageUVOffset(const Vector2& offset) { vBackgroundImageUVOffset = offset; }
    void SetBackgroundImageUVScale(const Vector2& scale) { vBackgroundImageUVScale = scale; }
    u8 GetBackgroundImageAddressingModeU() const { return aBackgroundImageAddressingModes[0]; }
    u8 GetBackgroundImageAddressingModeV() const { return aBackgroundImageAddressingModes[1]; }
    void SetBackgroundImageAddressingModes(u8 u, u8 v) { aBackgroundImageAddressingModes[0] = u, aBackgroundImageAddressingModes[1] = v; }
    u8 GetBackgroundImageFilteringMode() const { return iBackgroundImageFilteringMode; }
    void SetBackgroundImageFilteringMode(u8 mode) { iBackgroundImageFilteringMode = mode; }

    // Text and its layout (heights and spacings are fractions of the box).
    const String& GetText() const { return sText; }
    // Stores the text whole; true when the stored text changed. An edit box keeps its cursor
    // within the text, and one in UTF-8 mends the text as EditSetText does (no length limit here),
    // the cursor going back to the start of the character it falls in.
    bool SetText(const String& text);
    // Counted; null draws with the tree's default font.
    GFXFont* GetFont() const { return pFont; }
    void SetFont(GFXFont* font);
    float GetTextHeight() const { return fTextHeight; }
    float GetTextLetterSpacing() const { return fTextLetterSpacing; }
    float GetTextLineSpacing() const { return fTextLineSpacing; }
    void SetTextHeight(float height) { fTextHeight = height; }
    void SetTextLetterSpacing(float spacing) { fTextLetterSpacing = spacing; }
    void SetTextLineSpacing(float spacing) { fTextLineSpacing = spacing; }
    u8 GetTextHorizontalAlignment() const { return iTextHorizontalAlignment; }
    u8 GetTextVerticalAlignment() const { return iTextVerticalAlignment; }
    void SetTextAlignment(u8 horizontal, u8 vertical) { iTextHorizontalAlignment = horizontal, iTextVerticalAlignment = vertical; }
    u8 GetTextCase() const { return iTextCase; }
    u8 GetTextEncoding() const { return iTextEncoding; }
    u8 GetTextDirection() const { return iTextDirection; }
    void SetTextCase(u8 textCase) { iTextCase = textCase; }
    void SetTextEncoding(u8 encoding) { iTextEncoding = encoding; }
    void SetTextDirection(u8 direction) { iTextDirection = direction; }
    u16 GetTextDisplayRangeStart() const { return iTextDisplayRangeStart; }
    u16 GetTextDisplayRangeCount() const { return iTextDisplayRangeCount; }
    void SetTextDisplayRange(u16 start, u16 count) { iTextDisplayRangeStart = start, iTextDisplayRangeCount = count; }
    // Rasterises the glyphs of the text that a dynamic font does not have yet.
    void GenerateMissingFontGlyphs() const;
    // The lines the text takes in the box with the component's own font: 0 without a font, for
    // an empty text and for a text the font cannot convert.
    u32 ComputeTextTotalLineCount() const;

    // Actions: pointers into the tree's actions, not owned.
    HUDAction* GetFirstAction() const { return pFirstAction; }
    HUDAction* GetSecondAction() const { return pSecondAction; }
    void SetFirstAction(HUDAction* action) { HoldAction(pFirstAction, action); }
    void SetSecondAction(HUDAction* action) { HoldAction(pSecondAction, action); }
    // Null for a type outside 1 to 8.
    HUDAction* GetEventAction(u8 eventType) const;
    // Ignored for a type outside 1 to 8.
    void SetEventAction(u8 eventType, HUDAction* action);

    // Waves: each record is made by its first setter (a component that cannot get one keeps none).
    const Wave* GetWave(WaveSlot slot) const { return slot < kWaveCount ? aWaves[slot] : nullptr; }
    void SetWaveMod(WaveSlot slot, Wave::ShapeType shape, float base, float amplitude, float phase, float frequency);
    void SetOpacityWaveMod(Wave::ShapeType shape, float base, float amplitude, float phase, float frequency) {
        SetWaveMod(kWaveOpacity, shape, base, amplitude, phase, frequency);
    }

    // Children (containers and lists only), in ascending z-order.
    u32 GetChildCount() const { return aChildren.GetCount(); }
    HUDElement* GetChildAt(u32 index) const { return aChildren[index]; }
    // Takes the child from its parent or from the top-level list. Refused, with a warning, for a
    // component that is not a container, and for a child that is the component itself, one of its
    // ancestors or not a component of the same tree.
    void ContainerAddChild(HUDElement* child);
    // The child becomes a top-level component of the tree.
    void ContainerRemoveChild(HUDElement* child);
    bool ContainerGetClipChildren() const { return (iTypeFlags & kTypeFlagClipChildren) != 0; }
    void ContainerSetClipChildren(bool clip);

    // Coordinates. HUD space is the viewport, -1 to 1 on both axes, y up.
    // (ox, oy) such that the box centre is position + (ox, oy) x size / 2.
    Vector2 GetPositionOffsetDependingOfOrigin() const;
    // A point of the component's local space in HUD space.
    Vector2 LocalToGlobal(const Vector2& point, float inverseAspectRatio) const;
    // A point of HUD space in the component's local space; ratio (1 from the caller) carries the
    // accumulated aspect ratio of the component's box down the parents.
    Vector2 GlobalToLocal(const Vector2& point, float inverseAspectRatio, float& ratio) const;
    // Line this component up on screen with other, a component of the same tree: its position
    // becomes the given point of other (whatever its own origin), or its width or height other's.
    void MatchElementScreenSpaceCenter(const HUDElement* other) { MatchPoint(other, Vector2(0.0f, 0.0f)); }
    void MatchElementScreenSpaceBottomLeftCorner(const HUDElement* other) { MatchPoint(other, Vector2(-1.0f, -1.0f)); }
    void MatchElementScreenSpaceTopLeftCorner(const HUDElement* other) { MatchPoint(other, Vector2(-1.0f, 1.0f)); }
    void MatchElementScreenSpaceBottomRightCorner(const HUDElement* other) { MatchPoint(other, Vector2(1.0f, -1.0f)); }
    void MatchElementScreenSpaceTopRightCorner(const HUDElement* other) { MatchPoint(other, Vector2(1.0f, 1.0f)); }
    void MatchElementScreenSpaceWidth(const HUDElement* other);
    void MatchElementScreenSpaceHeight(const HUDElement* other);

    // ---- Lists: rows of cells in columns, selection and vertical scrolling.
    // Type flags of a list.
    enum ListFlags : u8 {
        kListFlagSingleSelection = 0x2,
        kListFlagSmoothScrolling = 0x4,
        kListFlagSelectionDisabled = 0x8,
        kListFlagMouseScrollWheel = 0x10,
        kListFlagSingleSelectionTogglingDisabled = 0x20,
        kListFlagFingerScrolling = 0x40
    };
    enum ListItemFlags : u32 { kListItemFlagSelected = 0x2, kListItemFlagSelectionDisabled = 0x4 };
    // Cell setters refuse columns from this one up.
    static constexpr u32 kListMaxColumns = 256;
    enum ListScrollBarImage : u8 {
        kListImageArrowTop = 0,
        kListImageArrowBottom,
        kListImageBackgroundTop,
        kListImageBackgroundMiddle,
        kListImageBackgroundBottom,
        kListImageForegroundTop,
        kListImageForegroundMiddle,
        kListImageForegroundBottom,
        kListImageCount
    };
    // One row; its cell arrays may be shorter than the column count. A cell's component is also
    // one of the list's children.
    struct ListItem {
        u32 iFlags = 0;
        Array<String, Memory::kCategoryHUD> aTexts;
        Array<GFXTexture*, Memory::kCategoryHUD> aIcons;
        Array<HUDElement*, Memory::kCategoryHUD> aChildren;
    };
    struct ListColumn {
        float fWidth = 1.0f;  // fraction of the item area's width
        u8 iTextHorizontalAlignment = 0;
        u8 iTextVerticalAlignment = 0;
    };
    // Items and columns: -1 when storage cannot grow; out-of-range rows and columns are ignored.
    u32 ListAddItem(const String& text, GFXTexture* icon);
    // Releases the row's icons and destroys its cells' components through the tree.
    void ListRemoveItemAt(u32 row);
    // Last row first; the scroll state goes back to 0.
    void ListRemoveAllItems();
    u32 ListAddColumn();
    u32 ListGetItemCount() const { return aListItems.GetCount(); }
    u32 ListGetColumnCount() const { return aListColumns.GetCount(); }
    const ListItem* ListGetItemAt(u32 row) const { return row < aListItems.GetCount() ? &aListItems[row] : nullptr; }
    const ListColumn* ListGetColumnAt(u32 column) const {
        return column < aListColumns.GetCount() ? &aListColumns[column] : nullptr;
    }
    void ListSetItemTextAt(u32 row, u32 column, const String& text);
    void ListSetItemIconAt(u32 row, u32 column, GFXTexture* icon);
    // The cell's previous component becomes a top-level component (not destroyed).
    void ListSetItemChildAt(u32 row, u32 column, HUDElement* child);
    void ListSetColumnWidth(u32 column, float width);
    void ListSetColumnTextHorizontalAlignmentAt(u32 column, u8 alignment);
    void ListSetColumnTextVerticalAlignmentAt(u32 column, u8 alignment);
    // Clears every cell that holds the component.
    void RemoveElementFromListItems(const HUDElement* element);
    // Selection: each bool result says whether something changed.
    bool ListSelectItemAt(u32 index, bool select);
    bool ListToggleSelectItemAt(u32 index);
    void ListSelectAllItems(bool select);
    void ListSetItemSelectionDisabledAt(u32 index, bool disabled);
    void ListEnableSelection(bool enable);
    void ListEnableSingleSelection(bool enable) { SetTypeFlag(kListFlagSingleSelection, enable); }
    void ListEnableSingleSelectionToggling(bool enable) {
        SetTypeFlag(kListFlagSingleSelectionTogglingDisabled, !enable);
    }
    bool ListIsItemSelectedAt(u32 index) const {
        return index < aListItems.GetCount() && (aListItems[index].iFlags & kListItemFlagSelected) != 0;
    }
    u32 ListGetSelectedItemCount() const;
    // The n-th selected row in row order, -1 when there is none.
    s32 ListGetSelectedItemAt(u32 n) const;
    // Stored as the first action; run by the input dispatch.
    void ListSetOnSelectionChangedAction(HUDAction* action) { HoldAction(pFirstAction, action); }
    // Scrolling, in fractions of the content height (0 shows the first row at the top).
    float ListGetVScrollRange() const;
    void ListSetVScrollPos(float position);
    void ListSetVScrollVelocity(float velocity) { fListScrollVelocity = velocity; }
    void ListAddVScrollVelocity(float delta) { fListScrollVelocity += delta; }
    void ListScrollUp() { ScrollByRows(-1.0f); }
    void ListScrollDown() { ScrollByRows(1.0f); }
    // Each time the list is drawn: the step below with the time since the previous one.
    void ListUpdateVScrollPos();
    // The scroll step for dt seconds (at most 0.1 are taken): the velocity moves the target once,
    // the position closes 5 x dt of its distance to the target, the inertia slows the velocity.
    void ListAdvanceVScrollPos(float dt);
    float ListGetVScrollPos() const { return fListScrollPosition; }
    float ListGetVScrollTargetPos() const { return fListScrollTarget; }
    float ListGetVScrollVelocity() const { return fListScrollVelocity; }
    // Row index (-1 for an empty list) and the fraction of that row hidden (first) or shown (last).
    s32 ListGetFirstVisibleItem(float& offset) const;
    s32 ListGetLastVisibleItem(float& offset) const;
    void ListEnableSmoothScrolling(bool enable) { SetTypeFlag(kListFlagSmoothScrolling, enable); }
    void ListEnableFingerScrolling(bool enable) { SetTypeFlag(kListFlagFingerScrolling, enable); }
    void ListEnableMouseScrollWheel(bool enable) { SetTypeFlag(kListFlagMouseScrollWheel, enable); }
    void ListSetFingerScrollingInertia(float seconds);
    float ListGetFingerScrollingInertia() const { return fListFingerScrollingInertia; }
    // Geometry in the list's box, (0, 0) bottom-left to (1, 1) top-right.
    Vector2 ListGetItemsMin() const { return Vector2(0.0f, 0.0f); }
    Vector2 ListGetItemsMax() const { return Vector2(1.0f - fListScrollBarWidth, 1.0f); }
    Vector2 ListGetVScrollBarBackgroundMin() const {
        return Vector2(1.0f - fListScrollBarWidth, fListScrollBarArrowsHeight);
    }
    Vector2 ListGetVScrollBarBackgroundMax() const { return Vector2(1.0f, 1.0f - fListScrollBarArrowsHeight); }
    Vector2 ListGetVScrollBarForegroundMin() const;
    Vector2 ListGetVScrollBarForegroundMax() const;
    Vector2 ListGetVScrollBarTopArrowMin() const {
        return Vector2(1.0f - fListScrollBarWidth, 1.0f - fListScrollBarArrowsHeight);
    }
    Vector2 ListGetVScrollBarTopArrowMax() const { return Vector2(1.0f, 1.0f); }
    Vector2 ListGetVScrollBarBottomArrowMin() const { return Vector2(1.0f - fListScrollBarWidth, 0.0f); }
    Vector2 ListGetVScrollBarBottomArrowMax() const { return Vector2(1.0f, fListScrollBarArrowsHeight); }
    // Plain setters and their getters.
    float ListGetItemsHeight() const { return fListItemsHeight; }
    void ListSetItemsHeight(float height) { fListItemsHeight = height; }
    float ListGetIconsHeight() const { return fListIconsHeight; }
    void ListSetIconsHeight(float height) { fListIconsHeight = height; }
    void ListSetTextHeight(float height) { fTextHeight = height; }
    void ListSetTextLetterSpacing(float spacing) { fTextLetterSpacing = spacing; }
    void ListSetTextLineSpacing(float spacing) { fTextLineSpacing = spacing; }
    float ListGetTextLeftMargin() const { return fListTextLeftMargin; }
    float ListGetTextRightMargin() const { return fListTextRightMargin; }
    void ListSetTextLeftMargin(float margin) { fListTextLeftMargin = margin; }
    void ListSetTextRightMargin(float margin) { fListTextRightMargin = margin; }
    void ListSetTextCase(u8 textCase) { iTextCase = textCase; }
    void ListSetTextDirection(u8 direction) { iTextDirection = direction; }
    // Swap the font, or store the encoding, then generate the glyphs of the component's own text.
    void ListSetTextFont(GFXFont* font);
    void ListSetTextEncoding(u8 encoding);
    GFXTexture* ListGetItemsBackgroundImage() const { return pListItemsBackgroundImage; }
    GFXTexture* ListGetItemsBackgroundImageSelected() const { return pListItemsBackgroundImageSelected; }
    void ListSetItemsBackgroundImage(GFXTexture* image);
    void ListSetItemsBackgroundImageSelected(GFXTexture* image);
    GFXColor ListGetItemsBackgroundColorOdd() const { return cListItemsBackgroundColorOdd; }
    GFXColor ListGetItemsBackgroundColorEven() const { return cListItemsBackgroundColorEven; }
    GFXColor ListGetItemsBackgroundColorSelected() const { return cListItemsBackgroundColorSelected; }
    GFXColor ListGetItemsForegroundColorSelected() const { return cListItemsForegroundColorSelected; }
    void ListSetItemsBackgroundColorOdd(GFXColor color) { cListItemsBackgroundColorOdd = color; }
    void ListSetItemsBackgroundColorEven(GFXColor color) { cListItemsBackgroundColorEven = color; }
    void ListSetItemsBackgroundColorSelected(GFXColor color) { cListItemsBackgroundColorSelected = color; }
    void ListSetItemsForegroundColorSelected(GFXColor color) { cListItemsForegroundColorSelected = color; }
    float ListGetVScrollBarWidth() const { return fListScrollBarWidth; }
    float ListGetVScrollBarArrowsHeight() const { return fListScrollBarArrowsHeight; }
    void ListSetVScrollBarWidth(float width) { fListScrollBarWidth = width; }
    void ListSetVScrollBarArrowsHeight(float height) { fListScrollBarArrowsHeight = height; }
    GFXColor ListGetScrollBarBackgroundColor() const { return cListScrollBarBackgroundColor; }
    GFXColor ListGetScrollBarForegroundColor() const { return cListScrollBarForegroundColor; }
    GFXColor ListGetScrollBarArrowColor() const { return cListScrollBarArrowColor; }
    void ListSetScrollBarBackgroundColor(GFXColor color) { cListScrollBarBackgroundColor = color; }
    void ListSetScrollBarForegroundColor(GFXColor color) { cListScrollBarForegroundColor = color; }
    void ListSetScrollBarArrowColor(GFXColor color) { cListScrollBarArrowColor = color; }
    GFXTexture* ListGetScrollBarImage(ListScrollBarImage which) const {
        return which < kListImageCount ? aListScrollBarImages[which] : nullptr;
    }
    void ListSetScrollBarImage(ListScrollBarImage which, GFXTexture* image);
    void ListSetScrollBarArrowTopImage(GFXTexture* image) { ListSetScrollBarImage(kListImageArrowTop, image); }
    void ListSetScrollBarArrowBottomImage(GFXTexture* image) { ListSetScrollBarImage(kListImageArrowBottom, image); }
    void ListSetScrollBarBackgroundTopImage(GFXTexture* image) {
        ListSetScrollBarImage(kListImageBackgroundTop, image);
    }
    void ListSetScrollBarBackgroundMiddleImage(GFXTexture* image) {
        ListSetScrollBarImage(kListImageBackgroundMiddle, image);
    }
    void ListSetScrollBarBackgroundBottomImage(GFXTexture* image) {
        ListSetScrollBarImage(kListImageBackgroundBottom, image);
    }
    void ListSetScrollBarForegroundTopImage(GFXTexture* image) {
        ListSetScrollBarImage(kListImageForegroundTop, image);
    }
    void ListSetScrollBarForegroundMiddleImage(GFXTexture* image) {
        ListSetScrollBarImage(kListImageForegroundMiddle, image);
    }
    void ListSetScrollBarForegroundBottomImage(GFXTexture* image) {
        ListSetScrollBarImage(kListImageForegroundBottom, image);
    }
    u8 GetTypeFlags() const { return iTypeFlags; }
    // ---- End of lists.

    // ---- Edit boxes: a byte text read as ASCII or UTF-8, a byte cursor, a byte length limit.
    static constexpr u16 kEditNoCursor = 0xFFFF;
    static constexpr u16 kEditNoSelection = 0xFFFF;
    // Type flag of an edit box: shown as one asterisk per byte, never logged.
    enum EditFlags : u8 { kEditFlagSecure = 0x2 };
    // Cut to the maximum length; the cursor goes to the end. A UTF-8 box keeps its text
    // well-formed: a byte that starts no well-formed character is taken as its Latin-1 character
    // (0x80 the euro sign), and the cut falls between characters.
    void EditSetText(const String& text);
    void EditSetFont(GFXFont* font) { SetTextFont(font); }
    // Turning to UTF-8 mends the text in the same way, the cursor staying on its character.
    void EditSetTextEncoding(u8 encoding);
    bool EditIsSecure() const { return (iTypeFlags & kEditFlagSecure) != 0; }
    void EditSetSecure(bool secure) { SetTypeFlag(kEditFlagSecure, secure); }
    u16 EditGetMaxLength() const { return iEditMaxLength; }
    void EditSetMaxLength(u16 length) { iEditMaxLength = length; }
    // Insert at the cursor and move it after the first character inserted; a sequence that would
    // pass the maximum length is refused whole. A UTF-8 box takes whole characters only, mending
    // the bytes as EditSetText does.
    void EditAddCharAfterCursor(char c) { EditAddCharAfterCursor(&c, 1); }
    void EditAddCharAfterCursor(const char* bytes, u32 count);
    void EditRemoveCharAfterCursor();
    void EditRemoveCharBeforeCursor();
    void EditIncreaseCursorPos();
    void EditDecreaseCursorPos();
    void EditSetCursorPos(u16 position, bool inCharacters);
    u16 EditGetCursorPos(bool inCharacters) const;
    String EditGetTextBeforeCursor() const;
    String EditGetTextAfterCursor() const;
    // The character index nearest to a point of HUD space, the cursor when there is no text to
    // lay out.
    u16 EditFindNearestCursorPos(const Vector2& point) const;
    void EditSetSelectionStart(u16 position);
    void EditSetSelectionEnd(u16 position);
    u16 EditGetSelectionStart() const { return iEditSelectionStart; }
    u16 EditGetSelectionEnd() const { return iEditSelectionEnd; }

    // ---- The other kinds' setters. Reference setters swap a counted reference.
    enum CheckFlags : u8 { kCheckFlagChecked = 0x2 };
    void LabelSetFont(GFXFont* font) { SetTextFont(font); }
    void ButtonSetFont(GFXFont* font) { SetTextFont(font); }
    void CheckSetFont(GFXFont* font) { SetTextFont(font); }
    // The image: a label's or button's icon, a picture's image, a slider's thumb, a check box's
    // checked icon; the second image: a check box's unchecked icon.
    GFXTexture* GetImage() const { return pImage; }
    GFXTexture* GetSecondImage() const { return pSecondImage; }
    void LabelSetIcon(GFXTexture* image) { SetImage(image); }
    void ButtonSetIcon(GFXTexture* image) { SetImage(image); }
    void PictureSetImage(GFXTexture* image) { SetImage(image); }
    void SliderSetThumbImage(GFXTexture* image) { SetImage(image); }
    void CheckSetCheckedIcon(GFXTexture* image) { SetImage(image); }
    void CheckSetUncheckedIcon(GFXTexture* image);
    bool CheckIsChecked() const { return (iTypeFlags & kCheckFlagChecked) != 0; }
    void CheckSetChecked(bool checked) { SetTypeFlag(kCheckFlagChecked, checked); }
    MOVMovie* MovieGetClip() const { return pMovie; }
    void MovieSetClip(MOVMovie* movie);
    void MovieSetOnStopAction(HUDAction* action) { HoldAction(pSecondAction, action); }
    GFXRenderMap* RenderMapGetRenderMap() const { return pRenderMap; }
    void RenderMapSetRenderMap(GFXRenderMap* map);
    GFXPixelMap* PixelMapGetPixelMap() const { return pPixelMap; }
    void PixelMapSetPixelMap(GFXPixelMap* map);
    // Progress (0 to 255) and slider values; the direction is a progress or slider type (0 left
    // to right, 1 right to left, 2 bottom to top, 3 top to bottom).
    u8 GetDirection() const { return iDirection; }
    void SetDirection(u8 direction) { iDirection = direction; }
    u8 ProgressGetValue() const { return iProgressValue; }
    void ProgressSetValue(u8 value) { iProgressValue = value; }
    s16 SliderGetMinimum() const { return iSliderMinimum; }
    s16 SliderGetMaximum() const { return iSliderMaximum; }
    s16 SliderGetValue() const { return iSliderValue; }
    // Stored as given: the value is kept until it is set again.
    void SliderSetRange(s16 minimum, s16 maximum);
    // Kept within the range, the minimum winning over a smaller maximum.
    void SliderSetValue(s16 value);
    // The thumb's corners in the slider's box (0 to 1, y up): a square as thick as the slider,
    // ratio being the slider's height over its width in HUD space.
    Vector2 SliderGetThumbMin(float ratio) const;
    Vector2 SliderGetThumbMax(float ratio) const;
    // ---- End of edit boxes and other kinds.

private:
    friend class HUDTree;

    // Puts the action in the slot, the slot leaving the old action's holders for the new one's.
    void HoldAction(HUDAction*& slot, HUDAction* action);
    friend struct HUDTestSeam;

    void SetFlag(u32 flag, bool set) { iFlags = set ? (iFlags | flag) : (iFlags & ~flag); }
    // Keeps value in slot, counted, releasing what the slot held; nothing for the held object.
    template <typename T>
    static void SwapCounted(T*& slot, T* value) {
        if (slot == value) return;
        if (slot) slot->Release();
        slot = value;
        if (value) value->AddRef();
    }
    // When the component has its tree's focus, the tree is left without a focused component.
    void TakeFocusAway();
    void ReleaseVideoCapture();
    // The width the box has in its parent's space: an aspect-invariant one keeps its shape.
    float GetEffectiveWidth(float inverseAspectRatio) const;
    // A point of other's local space, through HUD space, in this component's parent space; false
    // when other is not a component of this component's tree.
    bool ToParentSpace(const HUDElement* other, const Vector2& point, Vector2& out) const;
    void MatchPoint(const HUDElement* other, const Vector2& point);

    u32 iFlags;
    Vector2 vPosition;
    Vector2 vSize;
    float fRotation;
    u8 iOrigin;
    u8 iType;
    u8 iOpacity;
    u8 iFillMode;
    u8 iBlendMode;
    u8 iShapeType;
    float fCornerRadius;
    float fEllipseMinAngle;
    float fEllipseMaxAngle;
    String sText;
    GFXTexture* pBackgroundImage;
    HUDElement* pParent;
    HUDTree* pTree;
    Array<HUDElement*, Memory::kCategoryHUD> aChildren;
    GFXColor cBackgroundColor;
    GFXColor cForegroundColor;
    GFXColor cBorderColor;
    Vector2 vBackgroundImageUVOffset;
    Vector2 vBackgroundImageUVScale;
    u8 aBackgroundImageAddressingModes[2];
    u8 iTextHorizontalAlignment;
    u8 iTextVerticalAlignment;
    float fTextHeight;
    float fTextLetterSpacing;
    float fTextLineSpacing;
    u16 iTextDisplayRangeStart;
    u16 iTextDisplayRangeCount;
    u8 iTextCase;
    u8 iZOrder;
    GFXFont* pFont;
    u8 iTypeFlags;
    u8 iTextEncoding;
    u8 iTextDirection;
    u8 iBackgroundImageFilteringMode;
    // Whether this video capture view counts among the capture texture's users.
    u8 bHoldsVideoCapture;
    HUDAction* pFirstAction;
    HUDAction* pSecondAction;
    HUDAction* aEventActions[kEventTypeCount];
    Wave* aWaves[kWaveCount];

    // ---- Lists.
    void SetTypeFlag(u8 flag, bool set) { iTypeFlags = set ? u8(iTypeFlags | flag) : u8(iTypeFlags & ~flag); }
    // The content height in list heights: rows x items height.
    float ListGetContentHeight() const { return float(aListItems.GetCount()) * fListItemsHeight; }
    void ScrollByRows(float rows);
    // The row's cell arrays grown with empty cells up to column; false when they cannot grow.
    bool GrowListCells(ListItem& item, u32 column, u8 which);
    // Gives back the row's references and cell components; the row stays.
    void ReleaseListItem(ListItem& item);
    void DeselectAllListItems();
    // Empties the rows (last first), the scroll state and the columns.
    void ClearList();
    // Where a point of a cell's component lands in the list's local space; false when the
    // component is in no cell.
    bool ListCellToLocal(const HUDElement* child, const Vector2& point, Vector2& out) const;
    float fListIconsHeight;
    float fListTextLeftMargin;
    float fListTextRightMargin;
    GFXTexture* pListItemsBackgroundImage;
    GFXColor cListItemsBackgroundColorOdd;
    GFXColor cListItemsBackgroundColorEven;
    GFXTexture* pListItemsBackgroundImageSelected;
    GFXColor cListItemsBackgroundColorSelected;
    GFXColor cListItemsForegroundColorSelected;
    float fListItemsHeight;
    Array<ListItem, Memory::kCategoryHUD> aListItems;
    // The last answer of ListGetSelectedItemAt (the n-th selected row is row), where a walk of the
    // selection in order takes up; forgotten by every change of the rows or of their selection.
    mutable u32 iListSelectedRank = kInvalidIndex;
    mutable u32 iListSelectedRow = 0;
    Array<ListColumn, Memory::kCategoryHUD> aListColumns;
    float fListScrollTarget;
    float fListScrollPosition;
    float fListScrollVelocity;
    float fListScrollBarWidth;
    float fListScrollBarArrowsHeight;
    GFXTexture* aListScrollBarImages[kListImageCount];
    float fListFingerScrollingInertia;
    GFXColor cListScrollBarBackgroundColor;
    GFXColor cListScrollBarForegroundColor;
    GFXColor cListScrollBarArrowColor;
    Timer oListScrollTimer;
    // ---- End of lists.

    // ---- Edit boxes and other kinds.
    // The box's width on screen in its heights, the room a line of text has.
    float GetTextBoxWidth() const;
    void SliderGetThumb(float ratio, Vector2& low, Vector2& high) const;
    // The font setter of the text kinds: swap, then the glyphs of the text for a dynamic font.
    void SetTextFont(GFXFont* font);
    void SetImage(GFXTexture* image);
    // Where the slider's value sits between its minimum and maximum, 0 to 1.
    float SliderGetRatio() const;
    u16 iEditCursorPos;
    u16 iEditMaxLength;
    u16 iEditSelectionStart;
    u16 iEditSelectionEnd;
    GFXTexture* pImage;
    GFXTexture* pSecondImage;
    MOVMovie* pMovie;
    GFXRenderMap* pRenderMap;
    GFXPixelMap* pPixelMap;
    u8 iProgressValue;
    u8 iDirection;
    s16 iSliderMinimum;
    s16 iSliderMaximum;
    s16 iSliderValue;
    // ---- End of edit boxes and other kinds.
};

}  // namespace EngineCore
}  // namespace Velmora
