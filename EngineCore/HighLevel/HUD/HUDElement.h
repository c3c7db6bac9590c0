// A HUD component: one record for every kind (container, button, label, picture, video capture
// view, ...), selected by its type byte. Its tree creates and destroys it; it lives in its tree's
// top-level list or among its parent's children, and lays itself out in its parent's local space:
// a box spanning -1 to 1 on both axes, y up. Sources: HUDElement.cpp (life, kind, setters),
// HUDElement_Container.cpp (children), HUDElement_Coordinates.cpp (transforms and matching),
// HUDElement_Text.cpp (text layout).
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Math/Wave.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class GFXFont;
class GFXTexture;
class HUDAction;
class HUDTree;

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
    void SetText(const String& text) { sText = text; }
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
    void SetFirstAction(HUDAction* action) { pFirstAction = action; }
    void SetSecondAction(HUDAction* action) { pSecondAction = action; }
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

private:
    friend class HUDTree;
    friend struct HUDTestSeam;

    void SetFlag(u32 flag, bool set) { iFlags = set ? (iFlags | flag) : (iFlags & ~flag); }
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
};

}  // namespace EngineCore
}  // namespace Velmora
