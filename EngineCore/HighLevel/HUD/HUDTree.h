// A user's HUD: the tree owns the user's HUD components, names them by their tags (unique within
// the tree, exact bytes, the empty tag being one), keeps the top-level ones in ascending z-order,
// holds the components the user's input refers to, the viewport the components are laid out in,
// the cursor and the defaults. Sources: HUDTree.cpp (life, frame, viewport, cursor, defaults),
// HUDTree_Elements.cpp (creation, destruction, tags), HUDTree_ZOrder.cpp, HUDTree_Validity.cpp.
#pragma once

#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Math/GFXViewport.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;

class HUDTree : public RefCounter {
public:
    enum Flags : u32 { kFlagSortingSuspended = 0x1 };
    enum CursorShapeType : u8 {
        kCursorShapeDefault = 0,
        kCursorShapeNone = 1,
        kCursorShapeHandPointing = 2,
        kCursorShapeCross = 5,
        kCursorShapeWaiting = 6,
        kCursorShapeIBeam = 7
    };
    typedef Array<HUDElement*, Memory::kCategoryHUD> ElementList;

    // What the input dispatch keeps between frames: the components the input refers to (each
    // forgotten when its component is destroyed) and the cursor.
    struct InputState {
        HUDElement* pHoveredElement = nullptr;
        HUDElement* pPreviousFocusedElement = nullptr;
        HUDElement* pFocusedElement = nullptr;
        HUDElement* pPressedElement = nullptr;
        HUDElement* pElementUnderCursor = nullptr;
        // HUD space, -1 to 1 on both axes, y up.
        Vector2 vCursorPosition;
        // Set when the program moved the pointer, so that the jump is not taken as a mouse move.
        u8 bCursorMovedByProgram = 1;
        u8 iCursorShape = kCursorShapeDefault;
        u8 iForcedCursorShape = kCursorShapeNone;
    };

    // Empty, viewport (0, 0, 1, 1), aspect ratio 1. Made with Alloc in the HUD category.
    HUDTree();
    // Resets the tree, which destroys every component.
    ~HUDTree() override;
    void Release() override { ReleaseObject(this); }

    // Destroys every component and releases the default font; forgets the input's components,
    // the wave time and the default actions. Keeps the viewport, aspect ratio, shadow colour,
    // cursor position, flags and owner.
    void Reset();
    // Once per frame on the main thread; false, doing nothing, once the kernel will shut down.
    bool RunOneFrame(float frameTime);

    // The user the tree belongs to (not counted).
    GamePlayer* GetOwner() const { return pOwner; }
    void SetOwner(GamePlayer* owner) { pOwner = owner; }
    u32 GetFlags() const { return iFlags; }

    // Components. A tag already in use refuses the creation (null, with a warning); a null tag
    // gives an untagged component. Destroying takes the children along, last first; a pointer
    // that is not a component of the tree (one destroyed already) is ignored.
    HUDElement* CreateElement(HUDElement::Type type, const char* tag);
    void DestroyElement(HUDElement* element);
    bool IsElementRegistered(const HUDElement* element) const;
    u32 GetElementCount() const { return hElements.GetCount(); }
    // The component of a tag, null when none has it.
    HUDElement* GetElement(const char* tag) const;
    // The tag (owned by the tree), "" for the empty tag, null for an untagged component.
    const char* GetElementTag(const HUDElement* element) const;
    // The components drawn to the screen, in ascending z-order.
    const ElementList& GetTopLevelElements() const { return aTopLevelElements; }

    // Z-order. A component whose z-order changed, or that entered or left a container, moves to
    // its place among its siblings: moving towards the end of the list it stops before those of
    // its z-order, moving towards the start after them. While sorting is suspended nothing moves.
    void OnElementZOrderChanged(HUDElement* element);
    void EnableSortingByZOrder(bool enable);
    // Stable sorts of the top-level list and of a container's children.
    void SortElementsByZOrder(bool recursive);
    void SortChildElementsByZOrder(HUDElement* element, bool recursive);

    // Logs each stale reference it finds (tags and relations naming destroyed components); true
    // when there is none.
    bool CheckValidity() const;

    // The viewport in fractions of the render target; with a main render target the aspect ratio
    // (width over height in pixels) follows, its height and width crossed by a quarter turn of
    // the device.
    void SetViewport(const GFXViewport& viewport);
    const GFXViewport& GetViewport() const { return oViewport; }
    float GetAspectRatio() const { return fAspectRatio; }
    float GetInverseAspectRatio() const { return fInverseAspectRatio; }
    float GetWaveTime() const { return fWaveTime; }

    // Input state and cursor.
    const InputState& GetInputState() const { return oInput; }
    // The component that has the focus no longer has it.
    void DropFocus(const HUDElement* element);
    void SetCursorShape(CursorShapeType shape) { oInput.iCursorShape = shape; }
    // Moves the system pointer there when the input device runs.
    void SetCursorPosition(const Vector2& position);
    const Vector2& GetCursorPosition() const { return oInput.vCursorPosition; }

    // Defaults: the font is counted.
    GFXFont* GetDefaultFont() const { return pDefaultFont; }
    void SetDefaultFont(GFXFont* font);
    GFXColor GetDefaultTextShadowColor() const { return cDefaultTextShadowColor; }
    void SetDefaultTextShadowColor(GFXColor color) { cDefaultTextShadowColor = color; }
    HUDAction* GetDefaultOnClickAction() const { return pDefaultOnClickAction; }
    HUDAction* GetDefaultOnClickedAction() const { return pDefaultOnClickedAction; }
    void SetDefaultOnClickAction(HUDAction* action) { pDefaultOnClickAction = action; }
    void SetDefaultOnClickedAction(HUDAction* action) { pDefaultOnClickedAction = action; }

private:
    friend class HUDElement;
    friend struct HUDTestSeam;

    typedef StringHashTable<HUDElement*, Memory::kCategoryHUD> ElementTagTable;
    typedef PointerHashTable<HUDElement*, Memory::kCategoryHUD> ElementTable;

    // The list a component sits in: its parent's children, else the top-level list.
    ElementList& GetSiblings(HUDElement* element);
    // Forgets the component in the input state.
    void ForgetInputReferences(const HUDElement* element);
    void ForgetAllInputReferences();

    u32 iFlags;
    ElementTagTable hElementTags;
    ElementTable hElements;
    ElementList aTopLevelElements;
    InputState oInput;
    GFXViewport oViewport;
    float fAspectRatio;
    float fInverseAspectRatio;
    float fWaveTime;
    GFXFont* pDefaultFont;
    GFXColor cDefaultTextShadowColor;
    GamePlayer* pOwner;
    HUDAction* pDefaultOnClickAction;
    HUDAction* pDefaultOnClickedAction;
};

}  // namespace EngineCore
}  // namespace Velmora
