// A HUD action: a small program of its tree, held as a byte stream of commands. Commands are
// appended between BeginCommand and EndCommand; the tree runs the action a frame at a time, each
// frame running every command that completes at once and stopping at the first that needs time.
// Sources: HUDAction.cpp (life, builders, value slots), HUDAction_Read.cpp (argument readers,
// runtime values, peek and skip), HUDAction_Run.cpp (interpreter, timed commands, curves, finish),
// HUDAction_Flow.cpp (sleep, restart, calls, stops and timers), HUDAction_Properties.cpp (component
// properties, texts, cursor, matching), HUDAction_Interpolations.cpp, HUDAction_Registers.cpp
// (copies into registers), HUDAction_Media.cpp (movies and sounds), HUDAction_Events.cpp (events
// to AI models).
//
// Stream layout, little-endian: a command is its type byte, its arguments and the byte 0xFF. An
// argument is a kind byte and its value: 1 boolean (one byte), 8 number (32-bit float), 9 string
// (u32 byte count with the terminating zero, then the bytes; a null string has count 0), 10
// reference (a 4-byte token, 0 for none), 11 runtime value (one byte). A reference token names a
// component, action or timer of the tree (made by the tree, forgotten when the object is
// destroyed), an object (the tree's token of its scene and ID, forgotten when it is destroyed) or
// a user (its ID plus one); it is resolved when a command uses it, and one that resolves to
// nothing reads as null.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;
class HUDElement;
class HUDTimer;
class HUDTree;
class Object;

class HUDAction {
public:
    // Value slot types, and what the next argument of a command holds (the last two only there).
    enum ArgumentType : u8 {
        kArgumentTypeEmpty = 0,
        kArgumentTypeBoolean = 1,
        kArgumentTypeNumber = 2,
        kArgumentTypeString = 3,
        kArgumentTypePointer = 4,
        // An argument that has no value type (a reference literal, an unknown runtime value or kind).
        kArgumentTypeNone = 0xFE,
        // The command's terminator, or the end of the stream.
        kArgumentTypeEnd = 0xFF
    };
    enum ArgumentKind : u8 {
        kKindBoolean = 1,
        kKindNumber = 8,
        kKindString = 9,
        kKindReference = 10,
        kKindRuntimeValue = 11
    };
    // The values of the script constants.
    enum CommandType : u8 {
        kCommandTypeSetViewMode = 1,
        kCommandTypeCallAction = 2,
        kCommandTypeSendEventToObject = 3,
        kCommandTypeSetVisible = 4,
        kCommandTypeSetActive = 5,
        kCommandTypeSetFocus = 6,
        kCommandTypeSetPosition = 7,
        kCommandTypeSetSize = 8,
        kCommandTypeSetOpacity = 9,
        kCommandTypeInterpolatePosition = 10,
        kCommandTypeInterpolateSize = 11,
        kCommandTypeInterpolateOpacity = 12,
        kCommandTypeSleep = 13,
        kCommandTypeSetCursorVisible = 14,
        kCommandTypeStartTimer = 15,
        kCommandTypePauseTimer = 16,
        kCommandTypeStopTimer = 17,
        kCommandTypeSetCursorPosition = 18,
        kCommandTypePlayMovie = 19,
        kCommandTypePauseMovie = 20,
        kCommandTypeStopMovie = 21,
        kCommandTypeInterpolateProgressValue = 22,
        kCommandTypeSendEventToUser = 23,
        kCommandTypeStopAction = 24,
        kCommandTypePlaySound = 25,
        kCommandTypeSetBackgroundColor = 26,
        kCommandTypeSetForegroundColor = 27,
        kCommandTypeSetBorderColor = 28,
        kCommandTypeSetLabelText = 29,
        kCommandTypeSetBackgroundImage = 30,
        kCommandTypeInterpolateBackgroundColor = 31,
        kCommandTypeInterpolateForegroundColor = 32,
        kCommandTypeInterpolateBorderColor = 33,
        kCommandTypeSetButtonText = 34,
        kCommandTypeSetEditText = 35,
        kCommandTypeEnterModalMode = 36,
        kCommandTypeLeaveModalMode = 37,
        kCommandTypeSetCheckText = 38,
        kCommandTypeSetCheckState = 39,
        kCommandTypeMatchScreenSpaceCenter = 40,
        kCommandTypeMatchScreenSpaceBottomLeftCorner = 41,
        kCommandTypeMatchScreenSpaceTopLeftCorner = 42,
        kCommandTypeMatchScreenSpaceBottomRightCorner = 43,
        kCommandTypeMatchScreenSpaceTopRightCorner = 44,
        kCommandTypeInterpolateWidth = 45,
        kCommandTypeInterpolateHeight = 46,
        kCommandTypeSetWidth = 47,
        kCommandTypeSetHeight = 48,
        kCommandTypeMatchScreenSpaceWidth = 49,
        kCommandTypeMatchScreenSpaceHeight = 50,
        kCommandTypeCopyEditTextToRegister = 51,
        kCommandTypeCopyTagToRegister = 52,
        kCommandTypeCopyCheckStateToRegister = 53,
        kCommandTypeCopyListItemTextToRegister = 54,
        kCommandTypeCopyListLastSelectedItemToRegister = 55,
        kCommandTypeCopyProgressValueToRegister = 56,
        kCommandTypeCopySliderValueToRegister = 57,
        kCommandTypeSetRotation = 58,
        kCommandTypeInterpolateRotation = 59,
        kCommandTypeSetBackgroundImageUVOffset = 60,
        kCommandTypeSetBackgroundImageUVScale = 61,
        kCommandTypeStopSound = 62,
        kCommandTypePauseSound = 63,
        kCommandTypeResumeSound = 64,
        kCommandTypePlaySoundLoop = 65,
        kCommandTypeRotate = 66,
        kCommandTypeRestart = 67,
        kCommandTypeFinishAction = 68
    };
    static constexpr u8 kCommandEnd = 0xFF;
    // Runtime values; 18 and 19 (the previous frame's cursor) have no script constant.
    enum RuntimeValue : u8 {
        kRuntimeValueLastClickedZoneObject = 1,
        kRuntimeValueLastClickedZoneID = 2,
        kRuntimeValueLastClickedScreenPointX = 3,
        kRuntimeValueLastClickedScreenPointY = 4,
        kRuntimeValueCurrentUserMainObject = 5,
        kRuntimeValueCurrentUserMainCamera = 6,
        kRuntimeValueCallArgument0 = 7,
        kRuntimeValueCallArgument3 = 10,
        kRuntimeValueCurrentCursorScreenPointX = 11,
        kRuntimeValueCurrentCursorScreenPointY = 12,
        kRuntimeValueCurrentUser = 13,
        kRuntimeValueRegister0 = 14,
        kRuntimeValueRegister3 = 17,
        kRuntimeValuePreviousCursorScreenPointX = 18,
        kRuntimeValuePreviousCursorScreenPointY = 19
    };
    enum InterpolatorType : u8 {
        kInterpolatorTypeLinear = 1,
        kInterpolatorTypePower2 = 2,
        kInterpolatorTypePower3 = 3,
        kInterpolatorTypePower4 = 4,
        kInterpolatorTypeRoot2 = 5,
        kInterpolatorTypeRoot3 = 6,
        kInterpolatorTypeRoot4 = 7,
        kInterpolatorTypeSpring1 = 8,
        kInterpolatorTypeSpring6 = 13
    };
    // Slots 0 to 3 are the call arguments, 4 to 7 the registers 0 to 3.
    static constexpr u32 kCallArgumentCount = 4;
    static constexpr u32 kRegisterCount = 4;
    static constexpr u32 kSlotCount = kCallArgumentCount + kRegisterCount;
    // Finish stops after this many frames of an action that does not end.
    static constexpr u32 kFinishStepLimit = 65536;

    HUDAction();
    ~HUDAction();
    HUDAction(const HUDAction&) = delete;
    HUDAction& operator=(const HUDAction&) = delete;

    HUDTree* GetTree() const { return pTree; }

    // Builders. Pushing while no command is open logs "HUD : Trying to push an argument into a
    // locked action..." and appends nothing (false). BeginCommand checks neither the type nor an
    // open command; EndCommand appends the terminator even without one.
    bool BeginCommand(CommandType type);
    bool PushCommandArgument(bool value);
    bool PushCommandArgument(float value);
    // A null string is written with a byte count of 0.
    bool PushCommandArgument(const char* value);
    // References are written as tokens: a component, action or timer that is not one of the
    // tree's, and a null one, give the null token.
    bool PushCommandArgument(const HUDElement* element);
    bool PushCommandArgument(const HUDAction* action);
    bool PushCommandArgument(const HUDTimer* timer);
    bool PushCommandArgument(const Object* object);
    bool PushCommandArgument(const GamePlayer* user);
    bool PushCommandRuntimeArgument(RuntimeValue value);
    bool EndCommand();
    bool IsOpen() const { return bOpen != 0; }
    const CommandBuffer& GetCommandStream() const { return oStream; }

    // Value slots. Setting call arguments: empty them first, then add them in order; past the four
    // call arguments they go on into the registers (a script's call may fill all eight).
    u8 GetSlotType(u32 slot) const { return slot < kSlotCount ? aSlots[slot].iType : kArgumentTypeEmpty; }
    float GetSlotNumber(u32 slot) const;
    bool GetSlotBoolean(u32 slot) const;
    // Null unless the slot holds a string.
    const char* GetSlotString(u32 slot) const;
    void EmptyCallArguments();
    // False when all eight slots are set already.
    bool AddCallArgument(bool value);
    bool AddCallArgument(float value);
    bool AddCallArgument(const char* value);
    u8 GetCallArgumentCount() const { return iCallArgumentCount; }
    void SetRegister(u32 index, float value) { SetSlot(kCallArgumentCount + index, kArgumentTypeNumber, &value, sizeof(value)); }

    // Run state.
    // Rewinds to the first command and clears the paused and waiting state; false for an empty
    // stream, which cannot run.
    bool PrepareCall();
    // Whether it is among its tree's running actions.
    bool IsRunning() const { return iRunningIndex != kInvalidIndex; }
    bool IsPaused() const { return bPaused != 0; }
    void SetPaused(bool paused) { bPaused = paused ? 1 : 0; }
    bool IsWaiting() const { return bWaiting != 0; }
    float GetElapsed() const { return fElapsed; }
    // One frame of dt seconds; true when the stream ended in it (read position and elapsed time
    // are then 0). A paused action does nothing and has not ended.
    bool RunOneFrame(float dt);
    // Runs it to its end at once: frames of 9999 s until it ends, stopping early at a restart, at
    // a call that waits for another action, or after kFinishStepLimit frames. Nothing while a frame
    // of it is running (a command finishing its own action).
    void Finish();
    // The fraction of the remaining distance a timed command moves from time a to time b of its
    // duration c, along the interpolator's curve.
    float ComputeDeltaFactor(u32 interpolator, float a, float b, float c) const;
    // The interpolator's curve at x (0 to 1); 0 for an unknown interpolator.
    static float EvaluateCurve(u32 interpolator, float x);
    // Number conversions of the commands: truncated through a 64-bit integer (NaN as 0, values
    // beyond its range saturated), then its low bits, so -1 gives 255 and 300 gives 44.
    static u8 NumberToByte(float value);
    static u32 NumberToUnsigned(float value);

    // Argument readers: each consumes one argument at the read position and converts it. A value
    // that would run past the end of the stream reads as nothing and ends the command; a kind
    // byte at or past the end reads the stream's first byte. An unknown kind byte is consumed
    // alone and reads as nothing.
    float CommandRead_Number();
    bool CommandRead_Boolean();
    // Characters inside the stream (valid while it is unchanged), or null: not a string, a null
    // or unterminated string, a slot without a string.
    const char* CommandRead_String();
    // References resolve at the read: null when the token names nothing of that kind.
    HUDElement* CommandRead_Element();
    HUDAction* CommandRead_Action();
    HUDTimer* CommandRead_Timer();
    Object* CommandRead_Object();
    GamePlayer* CommandRead_User();
    // The value type of the next argument, without consuming it.
    ArgumentType PeekCommandArgumentType() const;
    // Steps over one argument by its full size (never past the end of the stream).
    void SkipCommandArgument();
    // Steps over the rest of the command's arguments and its terminator.
    void SkipCommandArguments();
    // Steps over one byte (a fixed command's terminator) without looking at it.
    void SkipCommandEnd() { oStream.SetReadOffset(oStream.GetReadOffset() + 1); }

    // The component and timer slots that hold the action, one entry per slot: their setters keep
    // them, so that destroying the action visits those slots only.
    void AddHolder(HUDElement* element) { aHoldingElements.Add(element); }
    void AddHolder(HUDTimer* timer) { aHoldingTimers.Add(timer); }
    void RemoveHolder(const HUDElement* element) { RemoveLastEntry(aHoldingElements, element); }
    void RemoveHolder(const HUDTimer* timer) { RemoveLastEntry(aHoldingTimers, timer); }

private:
    friend class HUDTree;
    friend struct HUDTestSeam;

    // The last entry first: the slots set last are the first to go.
    template <typename T>
    static void RemoveLastEntry(Array<T*, Memory::kCategoryHUD>& list, const T* holder) {
        for (u32 i = list.GetCount(); i-- > 0;) {
            if (list[i] == holder) {
                list.RemoveAt(i);
                return;
            }
        }
    }

    struct Slot {
        u8 iType = kArgumentTypeEmpty;
        Buffer oBytes;
    };
    // What the reference readers resolve a token or runtime value to.
    enum ReferenceKind : u8 { kReferenceElement, kReferenceAction, kReferenceTimer, kReferenceObject, kReferenceUser };

    // The token of a user: its ID plus one, 0 for none (and for the one ID it cannot hold).
    static u32 IDToken(u32 id) { return id + 1; }
    // The token of an object: the tree's token of its identity with the top bit set, so that one
    // read as a user's or a component's names nothing (user IDs and the tree's other tokens stay
    // below it); 0 for none.
    static constexpr u32 kObjectTokenBit = 0x80000000u;
    u32 ObjectToken(const Object* object) const;
    bool Append(u32 size, const void* bytes);
    bool CanPush();
    // The kind byte and a 4-byte value.
    bool PushFourByteArgument(u8 kind, const void* value);
    bool PushReference(u32 token);
    void SetSlot(u32 slot, u8 type, const void* bytes, u32 size);
    bool AddCallArgument(u8 type, const void* bytes, u32 size);

    // One argument as read: its kind (0 when it reads as nothing) and value.
    struct Argument {
        u8 iKind = 0;
        // A boolean's byte, or a runtime value.
        u8 iByte = 0;
        float fNumber = 0.0f;
        u32 iToken = 0;
        const char* pString = nullptr;
    };

    // Readers' steps: the kind byte, a value's bytes (false, ending the command, when they are not
    // all in the stream), and a whole argument.
    u8 ReadKind();
    bool ReadValue(u32 size, void* out);
    void ReadArgument(Argument& out);
    // The reference argument: its token (kind 10) or runtime value (kind 11) resolved.
    void* ReadReference(ReferenceKind kind);
    // Slot of a runtime value naming a call argument or register, or kSlotCount.
    static u32 RuntimeValueSlot(u8 value);
    float EvalRuntime_Number(u8 value) const;
    bool EvalRuntime_Boolean(u8 value) const;
    const char* EvalRuntime_String(u8 value) const;
    void* EvalRuntime_Reference(u8 value, ReferenceKind kind) const;
    void* ResolveToken(u32 token, ReferenceKind kind) const;

    // The commands of one frame; true when the stream ended.
    bool RunCommands(float dt);
    // Runs the command of that type, its type byte read; true when it yielded.
    bool RunCommand(u8 type, u32 start, float dt);
    // Goes back to the command's first byte and ends the frame.
    bool Yield(u32 start, u8 type);
    // The rule of commands that take time: true while the command goes on this frame (elapsed
    // advanced, factor the fraction of the remaining distance to move), false when it ends
    // (elapsed reset), at once when atTarget.
    bool StepTimedCommand(float durationMs, u32 interpolator, bool atTarget, float dt, float& factor);
    bool RunSleep(u32 start, float dt);
    bool RunRestart();
    bool RunCallAction(u32 start);
    void RunStopAction(bool finish);
    void RunTimerCommand(u8 type);
    // Reads the extra arguments of a call into the called action's call arguments (or skips them).
    void ReadCallArguments(HUDAction* target);

    // A percentage of the parent (0 to 100) as a component position or size.
    static float PercentToPosition(float percent) { return percent * 0.02f - 1.0f; }
    static float PercentToSize(float percent) { return percent * 0.02f; }
    static float DegreesToRadians(float degrees) { return degrees * 0.017453292f; }
    // A rotation of a full turn or more keeps its remainder (and sign).
    static float WrapRotation(float radians);
    // The command families: each returns false for a type not its own, else runs the command
    // (its arguments and terminator read) and returns true.
    bool RunPropertyCommand(u8 type);
    bool RunTextCommand(u8 type);
    bool RunCursorAndMatchCommand(u8 type);
    bool RunRegisterCommand(u8 type);
    bool RunMediaCommand(u8 type);
    bool RunEventCommand(u8 type);
    // The interpolations: false for a type not its own; yielded says whether it goes on.
    bool RunInterpolation(u8 type, u32 start, float dt, bool& yielded);
    // One frame of an interpolation of count channels towards targets (whole numbers truncated
    // when integer): the channels move, or take their targets exactly when it ends; true while it
    // goes on.
    bool StepInterpolation(float* values, const float* targets, u32 count, bool integer, float durationMs,
                           u32 interpolator, float dt);
    void SetBackgroundImageByName(HUDElement* element, const char* name);
    // Stores into a register: out-of-range registers are ignored.
    void SetRegisterValue(u32 index, u8 type, const void* bytes, u32 size);

    CommandBuffer oStream;
    Slot aSlots[kSlotCount];
    float fElapsed;
    u8 bWaiting;
    u8 bOpen;
    u8 bPaused;
    u8 iCallArgumentCount;
    // Set while a frame of it runs, so that finishing it from a command of its own, or of an
    // action it finishes, does nothing.
    u8 bInFrame;
    // The type of the command that last yielded.
    u8 iYieldedCommand;
    HUDTree* pTree;
    // Its places in the tree's running and stopping lists, kInvalidIndex when in neither.
    u32 iRunningIndex;
    u32 iStopIndex;
    // Its tag in the tree's tag table, when it has one there.
    String sTag;
    u8 bTagged;
    Array<HUDElement*, Memory::kCategoryHUD> aHoldingElements;
    Array<HUDTimer*, Memory::kCategoryHUD> aHoldingTimers;
};

}  // namespace EngineCore
}  // namespace Velmora
