// A user's HUD: the tree owns the user's HUD components, names them by their tags (unique within
// the tree, exact bytes, the empty tag being one), keeps the top-level ones in ascending z-order,
// holds the components the user's input refers to, the viewport the components are laid out in,
// the cursor and the defaults, and owns the user's actions and timers, which it runs once per
// frame. Sources: HUDTree.cpp (life, frame, viewport, cursor, defaults), HUDTree_Elements.cpp
// (creation, destruction, tags), HUDTree_Actions.cpp (actions, timers and their control, reference
// tokens), HUDTree_ZOrder.cpp, HUDTree_Validity.cpp, HUDTree_HitTest.cpp (what lies under a point),
// HUDTree_Focus.cpp (focus, modal components, input bindings), HUDTree_Input.cpp (the frame's
// input snapshot, focus validation, pointer rays), HUDTree_ComponentInput.cpp (what components do
// with it: keys, text entry, hover, clicks, drags), HUDTree_Messages.cpp (input to script messages),
// HUDTree_Sounds.cpp (the sound bank's playback states and their fades), HUDTree_Templates.cpp
// (template instances), HUDTree_Outputs.cpp (offscreen outputs).
#pragma once

#include "EngineCore/HighLevel/Game/MessageManagerObjectTokens.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTemplate.h"
#include "EngineCore/LowLevel/Core/Containers/BitField.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashMap.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashMap.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Math/GFXViewport.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;
class AIInstance;
class HUDTimer;
class SoundBank;
class MessageManager;
class Object;
class HUDOutput;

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

    static constexpr u32 kInputStickCount = 3;
    static constexpr u32 kInputAxisCount = 2;
    // One joypad as the input updates see it: its values now and at the update before, and what
    // changed between them.
    struct JoypadState {
        Vector2 aSticks[kInputStickCount] = {};
        Vector2 aPreviousSticks[kInputStickCount] = {};
        Vector3 aAxes[kInputAxisCount] = {Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f)};
        Vector3 aPreviousAxes[kInputAxisCount] = {Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f)};
        Vector3 aIRPoints[INPDevice::kJoypadIRPointCount] = {
            Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f)};
        Vector3 aPreviousIRPoints[INPDevice::kJoypadIRPointCount] = {
            Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f)};
        Vector2 vIRPointer = {};
        Vector2 vPreviousIRPointer = {};
        Vector3 vIRPointerRayOrigin;
        Vector3 vIRPointerRayEnd;
        // Bit j is button j.
        u32 iButtons = 0;
        u32 iPreviousButtons = 0;
        float aPressures[INPDevice::kJoypadButtonCount] = {};
        float aPreviousPressures[INPDevice::kJoypadButtonCount] = {};
        bool aStickMoved[kInputStickCount] = {};
        bool aAxisMoved[kInputAxisCount] = {};
        bool bIRPointsChanged = false;
        bool bIRPointerMoved = false;
    };

    // What the input dispatch keeps between frames: the components the input refers to (each
    // forgotten when its component is destroyed) and the cursor.
    struct InputState {
        HUDElement* pHoveredElement = nullptr;
        HUDElement* pPreviousFocusedElement = nullptr;
        HUDElement* pFocusedElement = nullptr;
        HUDElement* pPressedElement = nullptr;
        HUDElement* pElementUnderCursor = nullptr;
        // The press of mouse button 0 on a component: a list's scroll position at the press or the
        // cursor's offset from its scroll-bar thumb, 0 for a slider; a finger-scrolled list's
        // smoothed change of position per update; the part and row pressed and those under the
        // cursor now; the updates the press lasted (up to 255, which also marks a press that only
        // stopped a moving list); whether a finger-scrolled press may still be a tap.
        float fGrabValue = 0.0f;
        float fFingerVelocity = 0.0f;
        u8 iPressedSubElement = 0;
        u8 iCurrentSubElement = 0;
        s32 iPressedListItem = -1;
        s32 iCurrentListItem = -1;
        u8 iHeldUpdates = 0;
        bool bTapCandidate = false;
        // HUD space, -1 to 1 on both axes, y up.
        Vector2 vCursorPosition;
        Vector2 vPreviousCursorPosition;
        // The cursor position at the last press of each mouse button.
        Vector2 aButtonPressPositions[8];
        // Set when the program moved the pointer, so that the jump is not taken as a mouse move.
        u8 bCursorMovedByProgram = 1;
        u8 iCursorShape = kCursorShapeDefault;
        u8 iForcedCursorShape = kCursorShapeNone;
        u8 bCursorVisible = 1;

        // The device's state taken by the last update: what is down, and what went down (pressed)
        // or up (released) in it.
        bool bKeyboardHandled = false;
        bool bMouseHandled = false;
        bool bJoypadHandled = false;
        // Whether the device ever delivered touches to this tree.
        bool bMultiTouchHandled = false;
        bool bMouseInsideWindow = false;
        bool bMouseMoved = false;
        // -1 wheel down, 1 wheel up, 0 none.
        s8 iMouseWheel = 0;
        // Bit i is mouse button i.
        u8 iMouseButtonsDown = 0;
        u8 iMouseButtonsPressed = 0;
        u8 iMouseButtonsReleased = 0;
        BitField256 oKeysDown;
        BitField256 oKeysPressed;
        BitField256 oKeysReleased;
        // The keyboard events of the update in order, each: character (low 16 bits), key code
        // (next 8), down flag (top 8).
        Array<u32, Memory::kCategoryHUD> aKeyboardEvents;
        bool bTouchSequenceBegan = false;
        bool bTouchSequenceChanged = false;
        bool bTouchSequenceEnded = false;
        INPDevice::Touch aTouches[INPDevice::kTouchCount] = {};
        INPDevice::Touch aPreviousTouches[INPDevice::kTouchCount] = {};
        JoypadState aJoypads[INPDevice::kJoypadCount];
        // The mouse pointer's ray into the user's camera view, 100 units long.
        Vector3 vPointerRayOrigin;
        Vector3 vPointerRayEnd;
    };

    // Empty, viewport (0, 0, 1, 1), aspect ratio 1. Made with Alloc in the HUD category.
    HUDTree();
    // Resets the tree, which destroys every component.
    ~HUDTree() override;
    void Release() override { ReleaseObject(this); }

    // Destroys every component, releases the default font, stops every sound and releases the
    // sound bank; forgets the input's components, the wave time and the default actions. Keeps the viewport, aspect ratio, shadow colour,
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
    u32 GetElementCount() const { return aElements.GetCount(); }
    // The component at a position of the tree's set (creation order, each destruction moving the
    // last component into the place it leaves); null past the count.
    HUDElement* GetElementAt(u32 index) const { return index < aElements.GetCount() ? aElements[index] : nullptr; }
    // The component of a tag, null when none has it.
    HUDElement* GetElement(const char* tag) const;
    // The tag (owned by the tree), "" for the empty tag, null for an untagged component.
    const char* GetElementTag(const HUDElement* element) const;
    // The components drawn to the screen, in ascending z-order.
    const ElementList& GetTopLevelElements() const { return const_cast<HUDTree*>(this)->TopLevelElements(); }

    // Templates. Every component, action and timer of the template is created tagged
    // "<instance>.<name>" (a tag in use is refused with its warning, and the later steps use the
    // object that has it), parented, given its actions, the actions' command lines compiled and
    // the initial action started. False only for a null template or name.
    bool InstanciateTemplate(const HUDTemplate* source, const char* instance);
    // Destroys every component, action and timer whose tag begins with "<instance>.".
    void DestroyTemplateInstance(const char* instance);

    // Offscreen outputs, by name: a top-level component routed to one is drawn into the render map
    // of that name in the current pack (made and enabled with the output) instead of the screen.
    // Routing to another output takes it out of the first; an empty name returns it to the end
    // of the screen's list. An output left without components is destroyed. False for a child, a
    // component already in that output, a render map that cannot be had, and an empty name for
    // a component on the screen.
    bool SetElementOffscreenOutput(HUDElement* element, const String& name);
    HUDOutput* CreateOffscreenOutput(const String& name);
    HUDOutput* GetOffscreenOutput(const String& name) const;
    bool EnableOffscreenOutput(const String& name, bool enable);
    bool IsOffscreenOutputEnabled(const String& name) const;
    // Its components go back to the end of the screen's list, first to last.
    void DestroyOffscreenOutput(const String& name);
    void DestroyOffscreenOutputAt(u32 index);
    void DestroyAllOffscreenOutputs();
    u32 GetOffscreenOutputCount() const { return hOutputs.GetCount(); }
    HUDOutput* GetOffscreenOutputAt(u32 index) const {
        return index < hOutputs.GetCount() ? hOutputs.GetValueAt(index) : nullptr;
    }

    // Told of each component, action and timer the tree destroys, just before it is freed (a
    // component's children each in turn), so that whoever holds plain pointers to them can let go.
    typedef void (*DestroyListener)(const void* object);
    // Installs listener (null: none) and returns the one it replaces.
    DestroyListener SetDestroyListener(DestroyListener listener) {
        const DestroyListener previous = pfnDestroyListener;
        pfnDestroyListener = listener;
        return previous;
    }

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
    // Clears every component slot, timer and default that holds the action.
    void DestroyAction(HUDAction* action);
    void DestroyTimer(HUDTimer* timer);
    bool IsActionRegistered(const HUDAction* action) const;
    bool IsTimerRegistered(const HUDTimer* timer) const;
    u32 GetActionCount() const { return hActions.GetCount() - iDestroyedActionCount; }
    u32 GetTimerCount() const { return hTimers.GetCount(); }
    // As GetElementAt.
    HUDAction* GetActionAt(u32 index) const {
        CompactActions();
        return index < hActions.GetCount() ? hActions.GetValueAt(index) : nullptr;
    }
    HUDTimer* GetTimerAt(u32 index) const { return index < hTimers.GetCount() ? hTimers.GetValueAt(index) : nullptr; }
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
    const ActionList& GetRunningActions() const {
        CompactRunningActions();
        return aRunningActions;
    }
    const ActionList& GetActionsToStop() const { return aActionsToStop; }
    // Command stream tokens of the tree's components, actions and timers: made on first use, 0 for
    // null and for an object that is not the tree's, forgotten when the object is destroyed.
    enum ReferenceKind : u8 { kReferenceElement = 1, kReferenceAction = 2, kReferenceTimer = 3 };
    u32 GetReferenceToken(ReferenceKind kind, const void* object);
    // The object of a token of that kind, null when there is none.
    void* ResolveReferenceToken(ReferenceKind kind, u32 token) const;
    // Command stream tokens of scene objects: one per identity (a scene object's scene and ID, a
    // runtime object's ID), made on first use, 0 for null. A token finds the object it was made
    // for while the owner's game has it, whichever scene the owner is in, and nothing once that
    // object is destroyed (the game has the tree forget it), never another object with its ID.
    u32 GetObjectToken(const Object* object) { return oObjectTokens.GetToken(object); }
    Object* ResolveObjectToken(u32 token) const;
    void ForgetObjectToken(const Object* object) { oObjectTokens.Forget(object); }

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
    // Any shape but kCursorShapeNone is the cursor's whatever lies under it; kCursorShapeNone
    // leaves the choice to the input pass.
    void ForceCursorShape(u8 shape) { oInput.iForcedCursorShape = shape; }
    u8 GetForcedCursorShape() const { return oInput.iForcedCursorShape; }
    bool IsCursorVisible() const { return oInput.bCursorVisible != 0; }
    void SetCursorVisible(bool visible) { oInput.bCursorVisible = visible ? 1 : 0; }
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

    // ---- What lies under a point, the focus, modal components and input bindings.
    // The part of a component under a point.
    enum SubElement : u8 {
        kSubElementNone = 0,
        kSubElementListItems = 1,
        kSubElementListVScrollBarThumb = 2,
        kSubElementListVScrollBarTopArrow = 3,
        kSubElementListVScrollBarBottomArrow = 4,
        kSubElementSliderThumb = 5
    };
    enum Direction : u8 { kDirectionUp = 0, kDirectionDown = 1, kDirectionRight = 2, kDirectionLeft = 3 };
    // The values of the input package's constants.
    enum InputEventType : u8 {
        kEventTypeOnMouseMove = 0,
        kEventTypeOnMouseButtonDown = 1,
        kEventTypeOnMouseButtonUp = 2,
        kEventTypeOnKeyboardKeyDown = 4,
        kEventTypeOnKeyboardKeyUp = 5,
        kEventTypeOnJoypadStickMove = 6,
        kEventTypeOnJoypadButtonDown = 7,
        kEventTypeOnJoypadButtonUp = 8
    };
    enum InputDestination : u32 { kCurrentUserMainCamera = 0, kCurrentUserMainObject = 1, kCurrentUser = 255 };
    // One binding: the event type in the top 8 bits of iEvent, its filter (a key code, button or
    // stick number) in the low 24.
    struct InputEventMapping {
        u32 iEvent = 0;
        u32 iDestination = 0;
        String sAIModel;
    };
    typedef Array<InputEventMapping, Memory::kCategoryHUD> InputEventMappingList;

    // The deepest component under a point of HUD space, with the part of it and the list row
    // there (a container hit with none of its children leaves both as they were); null for none.
    HUDElement* FindUnderCursorElement(const Vector2& point, u8& subElement, s32& listItem) const;
    HUDElement* FindUnderCoordElement(const Vector2& point) const;
    // point in the container's parent space; scale is the parent's aspect scale (1 at the top).
    HUDElement* FindUnderCursorChild(const Vector2& point, const HUDElement* container, float scale, u8& subElement,
                                     s32& listItem) const;
    u8 FindUnderCursorSubElement(const Vector2& point, const HUDElement* element, float scale) const;
    // The row of a list under a point of its parent's space, -1 for none.
    s32 FindUnderCursorListItem(const Vector2& point, const HUDElement* list) const;
    // A point of HUD space in the component's own -1 to 1 space; scale (1 from the caller) becomes
    // the aspect scale of the component's children. A box without width or height gives (0, 0).
    Vector2 FindElementSpaceMousePos(const Vector2& point, const HUDElement* element, float& scale) const;

    // The nearest top-level component beyond the component's position (or a corner) that way.
    HUDElement* FindNextFocusableElement(const HUDElement* element, Direction direction) const;
    // Null or a component not of this tree clears the focus (true); a hidden or inactive
    // component, or one of a kind that takes no focus, leaves it (false).
    bool SetFocusedElement(HUDElement* element);
    HUDElement* GetFocusedElement() const { return oInput.pFocusedElement; }
    // Whether the focused edit box wants the on-screen keyboard of the first game.
    bool IsVirtualKeyboardNeeded() const;

    // While there are modal components, only the most recent one and its content take input.
    bool EnterModalLoop(HUDElement* element);
    bool LeaveModalLoop(HUDElement* element);
    const ElementList& GetModalElements() const { return aModalElements; }
    // Kept as declared, duplicates included.
    void ForwardInputEvent(InputEventType type, u32 filter, u32 destination, const String& aiModel);
    const InputEventMappingList& GetInputEventMappings() const { return aInputEventMappings; }
    // ---- End of hit tests, focus, modal components and input bindings.

    // ---- Sounds of the tree's sound bank, one playback state per sound identifier. Fade times
    // are in seconds, below 1e-6 meaning at once; volumes are 0 to 1.
    enum SoundFlags : u32 { kSoundFlagPauseAfterFade = 0x1, kSoundFlagStopAfterFade = 0x2 };
    struct SoundInfo {
        // The device channel, -1 for none.
        s32 iChannel = -1;
        u32 iFlags = 0;
        // The volume the last play asked for, where a resume returns to.
        float fVolume = 1.0f;
        // The volume the channel was last given.
        float fCurrentVolume = 1.0f;
        float fTargetVolume = 1.0f;
        // Change of the current volume per second, 0 without a fade.
        float fFadeRate = 0.0f;
    };
    typedef Array<SoundInfo, Memory::kCategoryHUD> SoundList;
    // Counted; a change of bank stops every sound at once and empties the list.
    void SetSoundBank(SoundBank* bank);
    SoundBank* GetSoundBank() const { return pSoundBank; }
    // The operations below do nothing without a bank, and for an identifier the bank has no sound
    // for (the list then does not grow). A sound already playing and not fading out is not
    // restarted.
    void PlayASound(u32 id, float volume, bool loop, float fadeTime);
    void PauseSound(u32 id, float fadeTime);
    void ResumeSound(u32 id, float fadeTime);
    void StopSound(u32 id, float fadeTime);
    // At once: every channel stopped and the list emptied, also while the device is suspended.
    // With a fade: every playing sound fades out, then stops.
    void StopAllSounds(float fadeTime);
    // At once, whatever the fade time; a fade under way goes on from the new volume.
    void SetSoundVolume(u32 id, float volume, float fadeTime);
    float GetSoundPlaybackProgress(u32 id) const;
    // Whether the identifier holds a channel (one whose sound ended is freed by the frame step).
    bool IsSoundPlaying(u32 id) const;
    bool IsSoundPaused(u32 id) const;
    const SoundList& GetSounds() const { return aSounds; }
    // ---- End of sounds.
    // ---- The frame's input (HUDTree_Input.cpp).
    // Once per frame, before the frame's messages are delivered: checks the focus, takes the input
    // device's state, finds the component under the cursor, runs the focus-change actions and
    // turns the input into messages for the user's scripts. While the overlay movie plays the
    // focus is dropped and nothing is under the cursor. Nothing once the kernel will shut down;
    // a warning and nothing with an input device that is not initialised.
    void UpdateFromInput(bool overlayMoviePlaying);
    // The ray through a point of HUD space into the view of the user's active camera, else its
    // main camera: from the camera's near distance on, 100 units long. False, leaving the ray
    // alone, without such a camera.
    bool ComputePointerRay(const Vector2& point, Vector3& origin, Vector3& end) const;

    // ---- Input to script messages (HUDTree_Messages.cpp). Each Send goes to every AI instance
    // of the user whose model has an enabled handler of its name, in the instance order, as a
    // user event: the handler name, then the numbers.
    void SendMessage_onMouseMove(MessageManager* manager, GamePlayer* user);
    void SendMessage_onMouseButtonDown(MessageManager* manager, GamePlayer* user, u32 button);
    void SendMessage_onMouseButtonUp(MessageManager* manager, GamePlayer* user, u32 button);
    void SendMessage_onMouseWheel(MessageManager* manager, GamePlayer* user, float delta);
    void SendMessage_onKeyboardKeyDown(MessageManager* manager, GamePlayer* user, u32 key);
    void SendMessage_onKeyboardKeyUp(MessageManager* manager, GamePlayer* user, u32 key);
    void SendMessage_onJoypadStickMove(MessageManager* manager, GamePlayer* user, u32 joypad, u32 stick);
    void SendMessage_onJoypadMove(MessageManager* manager, GamePlayer* user, u32 joypad, u32 axis);
    void SendMessage_onJoypadIRMove(MessageManager* manager, GamePlayer* user, u32 joypad, u32 index);
    void SendMessage_onJoypadIRPointerMove(MessageManager* manager, GamePlayer* user, u32 joypad, u32 index);
    void SendMessage_onJoypadButtonDown(MessageManager* manager, GamePlayer* user, u32 joypad, u32 button);
    void SendMessage_onJoypadButtonUp(MessageManager* manager, GamePlayer* user, u32 joypad, u32 button);
    void SendMessage_onJoypadButtonPressureChange(MessageManager* manager, GamePlayer* user, u32 joypad, u32 button,
                                                  float pressure);
    void SendMessage_onTouchSequenceBegin(MessageManager* manager, GamePlayer* user);
    void SendMessage_onTouchSequenceChange(MessageManager* manager, GamePlayer* user);
    void SendMessage_onTouchSequenceEnd(MessageManager* manager, GamePlayer* user);

private:
    friend class HUDElement;
    friend struct HUDTestSeam;

    // What the tree files under a component's address: its place in the set and the hash of its
    // tag in the tag table (0 for none), by which its pair there is found without reading a tag.
    struct ElementEntry {
        u32 iIndex = 0;
        u32 iTagHash = 0;
    };
    typedef StringHashMap<HUDElement*, Memory::kCategoryHUD> ElementTagTable;
    typedef PointerHashMap<ElementEntry, Memory::kCategoryHUD> ElementTable;

    // The top-level list, after taking out the destroyed components still in it. A destroyed
    // top-level component is only noted (so that destroying many costs no search and shift of the
    // list each), and every use of the list, and every registration (which could take a destroyed
    // one's address), goes through here: one pass takes them all out, comparing addresses while
    // they are few, and keeping the components still registered once they are more.
    ElementList& TopLevelElements() {
        if (iDestroyedTopLevelCount != 0) RemoveDestroyedTopLevel();
        return aTopLevelElements;
    }
    void NoteDestroyedTopLevel(HUDElement* element) {
        if (iDestroyedTopLevelCount < kFewDestroyedTopLevel) aDestroyedTopLevel[iDestroyedTopLevelCount] = element;
        ++iDestroyedTopLevelCount;
    }
    void RemoveDestroyedTopLevel();
    // Takes the component out of the set and its tag out of the tag table.
    void UnregisterElement(HUDElement* element);
    // Appends the slots of the tag table whose tags begin with prefix (every tag for an empty
    // one), in tag order (by length, then by bytes), for the walks whose order shows.
    void GetElementTagSlots(Array<u32, Memory::kCategoryHUD>& slots, const String& prefix) const;

    // The list a component sits in: its parent's children, else the top-level list.
    ElementList& GetSiblings(HUDElement* element);
    struct ReferenceEntry {
        u8 iKind;
        void* pObject;
    };
    // Frame step parts: timers ticking call their actions; running actions run once, stopped ones
    // leave the list.
    HUDAction* FindInstanceAction(const char* instance, const String& name) const;
    void SetInstanceActions(const char* instance, HUDElement* element, const HUDTemplate::ElementDesc& desc);
    // The index of the output holding the component, kInvalidIndex for none.
    u32 FindOffscreenOutputOf(const HUDElement* element) const;
    void TakeOutOfOutput(u32 index, HUDElement* element);
    void RemoveFirstTopLevel(HUDElement* element);
    void RunTimers(float frameTime);
    void RunActions(float frameTime);
    // The running list: an action that stops leaves its entry empty (null) and the list is
    // compacted once it is half empty and at the end of each walk, so that a stop costs the same
    // however many actions run. No compaction during a walk of the list.
    bool AddRunningAction(HUDAction* action);
    void RemoveRunningAction(HUDAction* action);
    void CompactRunningActions() const;
    // The stopping list, a set in no particular order.
    void QueueActionStop(HUDAction* action);
    void DropActionStop(HUDAction* action);
    // A destroyed action's registry and tag entries hold null until the tables are compacted,
    // once half of their entries are empty or when an index is asked for.
    void CompactActions() const;
    // Reset's part: every action and timer destroyed.
    void DestroyAllActionsAndTimers();
    // Frame step part: the fades of the sound list advance by dt.
    void RunSoundFades(float frameTime);
    // The entry of a sound the bank has, the list grown up to it; null otherwise.
    SoundInfo* GetPlayableSound(u32 id);
    // The entry whose channel the device still plays (a paused one included), null otherwise.
    SoundInfo* GetPlayingSound(u32 id);
    // Starts a fade of the entry from its current volume to target over fadeTime seconds.
    static void StartFade(SoundInfo& info, float target, float fadeTime, u32 flags);
    // Stops every channel and empties the list.
    void StopAllSoundsAtOnce();
    void ForgetReferenceToken(const void* object);
    // What every destruction does last but freeing: the reference token goes and the listener hears.
    void ForgetDestroyedObject(const void* object) {
        ForgetReferenceToken(object);
        if (pfnDestroyListener) pfnDestroyListener(object);
    }
    // CheckValidity's parts: action and timer tags; timers' and components' actions.
    bool CheckActionAndTimerTags() const;
    bool CheckActionReferences() const;
    // Forgets the component in the input state.
    void ForgetInputReferences(const HUDElement* element);
    void ForgetAllInputReferences();

    // The input update's stages: the focus kept only by a component that may still have it; the
    // device's snapshot and its parts; the pointer's ray and the component under it.
    void ValidateFocus(bool overlayMoviePlaying);
    void UpdateFromInput_Filters(INPDevice* device);
    void UpdateKeyboardFromDevice(INPDevice* device);
    void UpdateMouseFromDevice(INPDevice* device);
    void UpdateJoypadsFromDevice(INPDevice* device);
    // The touches of this update (eight records): the sequence flags against the previous ones.
    void UpdateTouches(const INPDevice::Touch* touches);
    // The components' reaction to the snapshot (HUDTree_ComponentInput.cpp): the focused
    // component's keys, then the pointer's hover, press, drag and release; the actions it queues
    // run at its end in queue order. skipPointer (the overlay movie) leaves nothing under the cursor.
    void UpdateFromInput_Common(bool skipPointer);
    void UpdateFocusedElementKeys();
    void UpdateEditFromKeyboardEvents(HUDElement* edit);
    void UpdateEditFromKeysPressed(HUDElement* edit);
    void UpdateCursorShape(bool interactive);
    void UpdatePointerOverNothing();
    void UpdatePointerOverElement(HUDElement* under);
    void PressElement(HUDElement* element);
    void ReleaseOverPressedElement(HUDElement* element);
    void ContinueDrag(bool overElement);
    // The slider's value from the cursor; true when it changed.
    bool SetSliderValueFromCursor(HUDElement* slider);
    // The list's scroll-bar thumb follows the cursor, keeping the press's offset.
    void DragListThumb(HUDElement* list);
    void UpdateListFingerTracking();
    void ResetPress();
    bool IsInteractive(const HUDElement* element) const;
    void QueueAction(HUDAction* action) {
        if (action) aActionWorkList.Add(action);
    }
    void RunFocusChangeActions();
    // Bound messages, or the automatic ones when the user's scripts bound none.
    void UpdateFromInput_Mapping();
    void UpdateFromInput_AutoMapping();
    // The bound event of the binding to the instance when it happened in this update.
    void SendBoundMessage(MessageManager* manager, const InputEventMapping& mapping, const void* target, bool toUser,
                          const AIInstance* instance);
    // One message per qualifying AI instance of the user (see SendMessage_ above).
    void SendUserMessage(MessageManager* manager, GamePlayer* user, const char* handler, const float* values,
                         u32 count);
    // The mouse's numbers after the cursor position: ray origin then direction.
    void GetPointerRayNumbers(float* out) const;

    u32 iFlags;
    DestroyListener pfnDestroyListener = nullptr;
    ElementTagTable hElementTags;
    // Every component, in aElements, its entry filed by its address in hElements.
    ElementTable hElements;
    ElementList aElements;
    // Read through TopLevelElements, never directly.
    ElementList aTopLevelElements;
    // The number of top-level components destroyed since the list's last use, and the addresses of
    // the first few.
    static constexpr u32 kFewDestroyedTopLevel = 8;
    u32 iDestroyedTopLevelCount = 0;
    HUDElement* aDestroyedTopLevel[kFewDestroyedTopLevel] = {};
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
    mutable StringHashTable<HUDAction*, Memory::kCategoryHUD> hActionTags;
    // The action GetAction found last: scripts ask about one tag several times in a row (call it,
    // check it runs), and the tag table is searched once for them. Cleared when it is destroyed.
    mutable HUDAction* pLastFoundAction = nullptr;
    StringHashTable<HUDTimer*, Memory::kCategoryHUD> hTimerTags;
    mutable PointerHashTable<HUDAction*, Memory::kCategoryHUD> hActions;
    PointerHashTable<HUDTimer*, Memory::kCategoryHUD> hTimers;
    mutable ActionList aRunningActions;
    ActionList aActionsToStop;
    // Empty entries of hActions (and as many of hActionTags at most), and of aRunningActions.
    mutable u32 iDestroyedActionCount = 0;
    mutable u32 iStoppedActionHoles = 0;
    // Walks of aRunningActions under way.
    u32 iRunningActionWalks = 0;
    // The actions the input update decided to run, in order.
    ActionList aActionWorkList;
    IntegerHashTable<ReferenceEntry, Memory::kCategoryHUD> hReferenceTokens;
    PointerHashTable<u32, Memory::kCategoryHUD> hTokensOfReferences;
    u32 iNextReferenceToken = 1;
    MessageObjectTokens oObjectTokens;
    StringHashTable<HUDOutput*, Memory::kCategoryHUD> hOutputs;

    // ---- Hit tests, focus, modal components and input bindings.
    // The candidate under the point among elements: the highest z-order, the later on a tie.
    HUDElement* PickElement(const ElementList& elements, const Vector2& point, float scale, bool children) const;
    // The part and row of a component that is not a container.
    void FindUnderCursorParts(const Vector2& point, const HUDElement* element, float scale, u8& subElement,
                              s32& listItem) const;
    ElementList aModalElements;
    InputEventMappingList aInputEventMappings;
    // ---- End of hit tests, focus, modal components and input bindings.

    SoundBank* pSoundBank = nullptr;
    SoundList aSounds;
};

}  // namespace EngineCore
}  // namespace Velmora
