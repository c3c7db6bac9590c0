// HUD action: the readers that take a command's arguments from the stream, the runtime values
// they evaluate, and the peek and skip steps of commands with a variable number of arguments.
// Nothing is ever read outside the stream.
#include <cstring>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr float kClickScale = 1000.0f;

// Bytes an argument takes with its kind byte, by kind (0: the kind byte alone). Strings add their
// byte count.
u32 CommandArgumentSize(u8 kind) {
    // The sizes include the kind byte, so a four-byte value takes 5. A wrong size here would leave
    // the stream in the middle of an argument after a skip.
    switch (kind) {
        case 1: case 2: case 3: case 11: return 2;
        case 4: case 5: return 3;
        case 6: case 7: case 8: case 10: return 5;
        case 9: return 5;
        default: return 1;
    }
}
}  // namespace

u8 HUDAction::ReadKind() {
    const u32 size = oStream.GetSize();
    const u32 at = oStream.GetReadOffset();
    // Past the end the stream's first byte stands in; the position still moves on.
    const u8 kind = at < size ? oStream.GetData()[at] : (size ? oStream.GetData()[0] : 0);
    // With 10 bytes and the position at 10, the position is set to 11, which the next ReadValue
    // sees as past the end and answers with zeros.
    oStream.SetReadOffset((at < size ? at : size) + 1);
    return kind;
}

// Reads all count bytes or none. On failure out is zeroed and the position goes to the end of the
// stream, where PeekCommandArgumentType reports the end and loops over arguments stop.
bool HUDAction::ReadValue(u32 count, void* out) {
    const u32 size = oStream.GetSize();
    const u32 at = oStream.GetReadOffset();
    // Compared by subtraction because at + count could overflow 32 bits; the first test keeps size
    // - at from going below zero.
    if (at <= size && count <= size - at) {
        if (count) std::memcpy(out, oStream.GetData() + at, count);
        oStream.SetReadOffset(at + count);
        return true;
    }
    std::memset(out, 0, count);
    oStream.SetReadOffset(size);
    return false;
}

void HUDAction::ReadArgument(Argument& out) {
    out = Argument();
    const u8 kind = ReadKind();
    bool read = false;
    switch (kind) {
        case kKindBoolean:
        case kKindRuntimeValue:
            read = ReadValue(1, &out.iByte);
            break;
        case kKindNumber:
            read = ReadValue(4, &out.fNumber);
            break;
        case kKindReference:
            read = ReadValue(4, &out.iToken);
            break;
        case kKindString: {
            u32 count = 0;
            if (!ReadValue(4, &count)) break;
            const u32 at = oStream.GetReadOffset();
            if (count > oStream.GetSize() - at) {
                oStream.SetReadOffset(oStream.GetSize());
                break;
            }
            oStream.SetReadOffset(at + count);
            read = true;
            // Only a terminated string is handed out: its characters stay inside the stream.
            const char* text = reinterpret_cast<const char*>(oStream.GetData() + at);
            // The count includes the terminator, so "ok" is stored with 3. An unterminated string
            // is still stepped over, but its pString stays unset.
            if (count != 0 && text[count - 1] == '\0') out.pString = text;
            break;
        }
        default:
            break;
    }
    // A value cut short leaves iKind as Argument() set it, so the readers fall to their defaults
    // of 0, false or null.
    if (read) out.iKind = kind;
}

float HUDAction::CommandRead_Number() {
    Argument argument;
    ReadArgument(argument);
    switch (argument.iKind) {
        case kKindBoolean: return argument.iByte ? 1.0f : 0.0f;
        case kKindNumber: return argument.fNumber;
        case kKindRuntimeValue: return EvalRuntime_Number(argument.iByte);
        default: return 0.0f;
    }
}

// A number counts as true only above zero: 0.5 is true, 0 and -1 are false.
bool HUDAction::CommandRead_Boolean() {
    Argument argument;
    ReadArgument(argument);
    switch (argument.iKind) {
        case kKindBoolean: return argument.iByte != 0;
        case kKindNumber: return argument.fNumber > 0.0f;
        case kKindRuntimeValue: return EvalRuntime_Boolean(argument.iByte);
        default: return false;
    }
}

// The characters of a string argument are not copied: the pointer leads into the stream's own data
// and holds only while that data stays in place.
const char* HUDAction::CommandRead_String() {
    Argument argument;
    ReadArgument(argument);
    switch (argument.iKind) {
        case kKindString: return argument.pString;
        case kKindRuntimeValue: return EvalRuntime_String(argument.iByte);
        default: return nullptr;
    }
}

// The caller casts the result from void*, which nothing checks, so the kind passed has to match
// the type cast to.
void* HUDAction::ReadReference(ReferenceKind kind) {
    Argument argument;
    ReadArgument(argument);
    switch (argument.iKind) {
        case kKindReference: return ResolveToken(argument.iToken, kind);
        case kKindRuntimeValue: return EvalRuntime_Reference(argument.iByte, kind);
        default: return nullptr;
    }
}

HUDElement* HUDAction::CommandRead_Element() { return static_cast<HUDElement*>(ReadReference(kReferenceElement)); }

HUDAction* HUDAction::CommandRead_Action() { return static_cast<HUDAction*>(ReadReference(kReferenceAction)); }

HUDTimer* HUDAction::CommandRead_Timer() { return static_cast<HUDTimer*>(ReadReference(kReferenceTimer)); }

Object* HUDAction::CommandRead_Object() { return static_cast<Object*>(ReadReference(kReferenceObject)); }

GamePlayer* HUDAction::CommandRead_User() { return static_cast<GamePlayer*>(ReadReference(kReferenceUser)); }

// Token 0 stands for no reference, which is why users are stored one higher: token 1 is the user
// with ID 0. An object token has kObjectTokenBit set, which is taken off before the look-up;
// without that bit an object resolves to null.
void* HUDAction::ResolveToken(u32 token, ReferenceKind kind) const {
    if (!pTree || token == 0) return nullptr;
    switch (kind) {
        case kReferenceElement: return pTree->ResolveReferenceToken(HUDTree::kReferenceElement, token);
        case kReferenceAction: return pTree->ResolveReferenceToken(HUDTree::kReferenceAction, token);
        case kReferenceTimer: return pTree->ResolveReferenceToken(HUDTree::kReferenceTimer, token);
        default: break;
    }
    if (kind == kReferenceObject) return token & kObjectTokenBit ? pTree->ResolveObjectToken(token & ~kObjectTokenBit) : nullptr;
    // Users of the user's game, by their ID plus one.
    const GamePlayer* owner = pTree->GetOwner();
    const Game* game = owner && owner->GetGame() ? owner->GetGame() : Kernel::GetInstance()->GetCurrentGame();
    return game ? game->GetPlayer(token - 1) : nullptr;
}

// Call arguments take the first slots and registers follow them: with four call arguments,
// register 2 is slot 6. kSlotCount stands for a value that has no slot.
u32 HUDAction::RuntimeValueSlot(u8 value) {
    if (value >= kRuntimeValueCallArgument0 && value <= kRuntimeValueCallArgument3) return value - kRuntimeValueCallArgument0;
    if (value >= kRuntimeValueRegister0 && value <= kRuntimeValueRegister3)
        return kCallArgumentCount + (value - kRuntimeValueRegister0);
    return kSlotCount;
}

float HUDAction::EvalRuntime_Number(u8 value) const {
    const u32 slot = RuntimeValueSlot(value);
    if (slot < kSlotCount) return GetSlotNumber(slot);
    if (!pTree) return 0.0f;
    const HUDTree::InputState& input = pTree->GetInputState();
    switch (value) {
        case kRuntimeValueLastClickedScreenPointX: return input.aButtonPressPositions[0].x * kClickScale;
        case kRuntimeValueLastClickedScreenPointY: return input.aButtonPressPositions[0].y * kClickScale;
        case kRuntimeValueCurrentCursorScreenPointX: return input.vCursorPosition.x;
        case kRuntimeValueCurrentCursorScreenPointY: return input.vCursorPosition.y;
        case kRuntimeValuePreviousCursorScreenPointX: return input.vPreviousCursorPosition.x;
        case kRuntimeValuePreviousCursorScreenPointY: return input.vPreviousCursorPosition.y;
        default: return 0.0f;
    }
}

// A value without a slot arrives in GetSlotBoolean as kSlotCount, so that index must be accepted
// there; EvalRuntime_String relies on GetSlotString in the same way.
bool HUDAction::EvalRuntime_Boolean(u8 value) const { return GetSlotBoolean(RuntimeValueSlot(value)); }

const char* HUDAction::EvalRuntime_String(u8 value) const { return GetSlotString(RuntimeValueSlot(value)); }

// Kind and value must fit together: the current user is returned only as a user, and the main
// object or camera only as an object. Any other pair gives null.
void* HUDAction::EvalRuntime_Reference(u8 value, ReferenceKind kind) const {
    const GamePlayer* owner = pTree ? pTree->GetOwner() : nullptr;
    if (!owner) return nullptr;
    if (kind == kReferenceObject && value == kRuntimeValueCurrentUserMainObject) return owner->GetMainObject();
    if (kind == kReferenceObject && value == kRuntimeValueCurrentUserMainCamera) return owner->GetMainCamera();
    if (kind == kReferenceUser && value == kRuntimeValueCurrentUser) return const_cast<GamePlayer*>(owner);
    return nullptr;
}

// Looks at the next argument without moving the position. An unknown kind gives kArgumentTypeNone
// rather than the end, so loops over the arguments step over it and carry on.
HUDAction::ArgumentType HUDAction::PeekCommandArgumentType() const {
    const u32 size = oStream.GetSize();
    const u32 at = oStream.GetReadOffset();
    if (at >= size) return kArgumentTypeEnd;
    const u8 kind = oStream.GetData()[at];
    if (kind == kCommandEnd) return kArgumentTypeEnd;
    if (kind == kKindBoolean) return kArgumentTypeBoolean;
    if (kind >= 2 && kind <= kKindNumber) return kArgumentTypeNumber;
    if (kind == kKindString) return kArgumentTypeString;
    if (kind != kKindRuntimeValue || size - at < 2) return kArgumentTypeNone;
    const u8 value = oStream.GetData()[at + 1];
    switch (value) {
        case kRuntimeValueCurrentUserMainObject:
        case kRuntimeValueCurrentUserMainCamera:
        case kRuntimeValueCurrentUser:
            return kArgumentTypePointer;
        case kRuntimeValueLastClickedScreenPointX:
        case kRuntimeValueLastClickedScreenPointY:
        case kRuntimeValueCurrentCursorScreenPointX:
        case kRuntimeValueCurrentCursorScreenPointY:
        case kRuntimeValuePreviousCursorScreenPointX:
        case kRuntimeValuePreviousCursorScreenPointY:
            return kArgumentTypeNumber;
        default:
            break;
    }
    const u32 slot = RuntimeValueSlot(value);
    // The type is that of what the slot holds now, so the same command can peek differently from
    // one run to the next.
    return slot < kSlotCount ? static_cast<ArgumentType>(aSlots[slot].iType) : kArgumentTypeNone;
}

void HUDAction::SkipCommandArgument() {
    const u32 size = oStream.GetSize();
    const u32 at = oStream.GetReadOffset();
    if (at >= size) return;
    const u8 kind = oStream.GetData()[at];
    // 64 bits wide because a string's count is added: 5 + 4294967295 would wrap to 4 in 32 bits,
    // and the position would land inside the string.
    u64 length = CommandArgumentSize(kind);
    if (kind == kKindString && size - at >= 5) {
        u32 count = 0;
        std::memcpy(&count, oStream.GetData() + at + 1, 4);
        length += count;
    }
    oStream.SetReadOffset(length >= size - at ? size : at + static_cast<u32>(length));
}

// Ends on any stream, since each skip moves at least one byte and the end of the stream counts as
// the end of the command.
void HUDAction::SkipCommandArguments() {
    while (PeekCommandArgumentType() != kArgumentTypeEnd) SkipCommandArgument();
    SkipCommandEnd();
}

}  // namespace EngineCore
}  // namespace Velmora
