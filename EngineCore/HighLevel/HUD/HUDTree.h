// A user's HUD: the tree owns the user's HUD components, names them by their tags (unique within
// the tree, exact bytes, the empty tag being one), keeps the top-level ones in ascending z-order,
// holds the components the user's input refers to, the viewport the components are laid out in,
// the cursor and the defaults, and owns the user's actions and timers, which it runs once per
// frame. Sources: HUDTree.cpp (life, frame, viewport, cursor, defaults), HUDTree_Elements.cpp
// (creation, destruction, tags), HUDTree_Actions.cpp (actions, timers and their control, reference
// tokens), HUDTree_ZOrder.cpp, HUDTree_Validity.cpp.
#pragma once

#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Math/GFXViewport.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;
class HUDTimer;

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
        Vector2 vPreviousCursorPosition;
        // The cursor position at the last press of each mouse button.
        Vector2 aButtonPressPositions[8];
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

    // Actions and timers. Creation and tags as for components; destroying an action takes it out
    // of the running and stopping lists. References to a destroyed one stay where they are: the
    // controls below ignore them and CheckValidity reports them.
    typedef Array<HUDAction*, Memory::kCategoryHUD> ActionList;
    HUDAction* CreateAction(const char* tag);
    HUDTimer* CreateTimer(const char* tag);
    void DestroyAction(HUDAction* action);
    void DestroyTimer(HUDTimer* timer);
    bool IsActionRegistered(const HUDAction* action) const;
    bool IsTimerRegistered(const HUDTimer* timer) const;
    u32 GetActionCount() const { return hActions.GetCount(); }
    u32 GetTimerCount() const { return hTimers.GetCount(); }
    HUDAction* GetAction(const char* tag) const;
    HUDTimer* GetTimer(const char* tag) const;
    const char* GetActionTag(const HUDAction* action) const;
    const char* GetTimerTag(const HUDTimer* timer) const;
    // Starts an action of the tree that is not running and has commands (true); the caller sets
    // its call arguments first. A pending deferred stop of it still removes it at the next frame.
    bool CallAction(HUDAction* action);
    bool SetInitialAction(HUDAction* action) { return CallAction(action); }
    bool CallActionWithTag(const char* tag) { return CallAction(GetAction(tag)); }
    // Deferred: at the end of the next frame step (before it runs then); else at once.
    void StopAction(HUDAction* action, bool deferred);
    void StopActionWithTag(const char* tag, bool deferred) { StopAction(GetAction(tag), deferred); }
    // Runs the action to its end at once, running or not, then stops it.
    void FinishAction(HUDAction* action, bool deferred);
    void FinishActionWithTag(const char* tag, bool deferred) { FinishAction(GetAction(tag), deferred); }
    void StopAllActions(bool deferred);
    void FinishAllActions(bool deferred);
    // A paused action stays running and keeps its place and elapsed time.
    void PauseAllActions();
    void ResumeAllActions();
    void StopAllTimers();
    // In the order they were started.
    const ActionList& GetRunningActions() const { return aRunningActions; }
    const ActionList& GetActionsToStop() const { return aActionsToStop; }
    // Command stream tokens of the tree's components, actions and timers: made on first use, 0 for
    // null and for an object that is not the tree's, forgotten when the object is destroyed.
    enum ReferenceKind : u8 { kReferenceElement = 1, kReferenceAction = 2, kReferenceTimer = 3 };
    u32 GetReferenceToken(ReferenceKind kind, const void* object);
    // The object of a token of that kind, null when there is none.
    void* ResolveReferenceToken(ReferenceKind kind, u32 token) const;

    // Logs each stale reference it finds (tags and relations naming destroyed components, actions
    // and timers); true when there is none.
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
    struct ReferenceEntry {
        u8 iKind;
        void* pObject;
    };
    // Frame step parts: timers ticking call their actions; running actions run once, stopped ones
    // leave the list.
    void RunTimers(float frameTime);
    void RunActions(float frameTime);
    // Reset's part: every action and timer destroyed.
    void DestroyAllActionsAndTimers();
    void ForgetReferenceToken(const void* object);
    // CheckValidity's parts: action and timer tags; timers' and components' actions.
    bool CheckActionAndTimerTags() const;
    bool CheckActionReferences() const;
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
    StringHashTable<HUDAction*, Memory::kCategoryHUD> hActionTags;
    StringHashTable<HUDTimer*, Memory::kCategoryHUD> hTimerTags;
    PointerHashTable<HUDAction*, Memory::kCategoryHUD> hActions;
    PointerHashTable<HUDTimer*, Memory::kCategoryHUD> hTimers;
    ActionList aRunningActions;
    ActionList aActionsToStop;
    IntegerHashTable<ReferenceEntry, Memory::kCategoryHUD> hReferenceTokens;
    PointerHashTable<u32, Memory::kCategoryHUD> hTokensOfReferences;
    u32 iNextReferenceToken = 1;
};

}  // namespace EngineCore
}  // namespace Velmora
