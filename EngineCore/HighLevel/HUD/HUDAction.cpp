// HUD action: life, the builders that append commands to the stream, and the value slots (call
// arguments and registers).
#include "EngineCore/HighLevel/HUD/HUDAction.h"

#include <cstring>

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Builds the action's command stream and keeps its value slots. The builders work in a fixed
// order: BeginCommand writes the type byte and opens the command, the push methods each append a
// kind byte with its value, and EndCommand closes it with the terminator. Nearly all bytes pass
// through Append, and references become 4-byte tokens first. The slots are separate from the
// stream: a caller empties the call arguments, adds new ones in order, then PrepareCall rewinds
// the stream without touching them.
HUDAction::HUDAction()
    : fElapsed(0.0f),
      bWaiting(0),
      bOpen(0),
      bPaused(0),
      iCallArgumentCount(0),
      bInFrame(0),
      iYieldedCommand(0),
      pTree(nullptr),
      iRunningIndex(kInvalidIndex),
      iStopIndex(kInvalidIndex),
      bTagged(0) {}

HUDAction::~HUDAction() {}

bool HUDAction::Append(u32 size, const void* bytes) {
    if (!oStream.ReserveGeometric(oStream.GetSize() + size)) return false;
    return oStream.AddData(size, bytes);
}

// Gate of the push methods: bOpen is set by BeginCommand and cleared by EndCommand, so an argument
// cannot land between two commands, where its kind byte would be read as a command type.
bool HUDAction::CanPush() {
    if (bOpen) return true;
    Log::Message(5, "HUD : Trying to push an argument into a locked action...");
    return false;
}

bool HUDAction::BeginCommand(CommandType type) {
    const u8 byte = type;
    Append(1, &byte);
    bOpen = 1;
    return true;
}

bool HUDAction::PushCommandArgument(bool value) {
    if (!CanPush()) return false;
    const u8 bytes[2] = {kKindBoolean, static_cast<u8>(value ? 1 : 0)};
    return Append(2, bytes);
}

// The value is copied bytewise because it starts at an odd offset after the kind byte. The number
// 1.0 becomes 08 00 00 80 3F.
bool HUDAction::PushFourByteArgument(u8 kind, const void* value) {
    if (!CanPush()) return false;
    u8 bytes[5] = {kind};
    std::memcpy(bytes + 1, value, 4);
    return Append(5, bytes);
}

bool HUDAction::PushCommandArgument(float value) { return PushFourByteArgument(kKindNumber, &value); }

bool HUDAction::PushCommandArgument(const char* value) {
    if (!CanPush()) return false;
    // The count includes the terminating zero, so "OK" is written as 09 03 00 00 00 4F 4B 00. An
    // empty string has count 1, which keeps it distinct from null with count 0.
    const size_t length = value ? std::strlen(value) + 1 : 0;
    // Keeps the 5-byte head plus the characters within a 32-bit size.
    if (length > 0xFFFFFFFFu - 5) return false;
    const u32 count = static_cast<u32>(length);
    u8 head[5] = {kKindString};
    std::memcpy(head + 1, &count, 4);
    return Append(5, head) && Append(count, value);
}

bool HUDAction::PushReference(u32 token) { return PushFourByteArgument(kKindReference, &token); }

bool HUDAction::PushCommandArgument(const HUDElement* element) {
    return PushReference(pTree ? pTree->GetReferenceToken(HUDTree::kReferenceElement, element) : 0);
}

bool HUDAction::PushCommandArgument(const HUDAction* action) {
    return PushReference(pTree ? pTree->GetReferenceToken(HUDTree::kReferenceAction, action) : 0);
}

bool HUDAction::PushCommandArgument(const HUDTimer* timer) {
    return PushReference(pTree ? pTree->GetReferenceToken(HUDTree::kReferenceTimer, timer) : 0);
}

u32 HUDAction::ObjectToken(const Object* object) const {
    const u32 token = pTree ? pTree->GetObjectToken(object) : 0;
    // Zero must stay zero: setting the top bit on it would turn "none" into a token that looks
    // real. Token 5 becomes 0x80000005.
    return token ? token | kObjectTokenBit : 0;
}

bool HUDAction::PushCommandArgument(const Object* object) { return PushReference(ObjectToken(object)); }

bool HUDAction::PushCommandArgument(const GamePlayer* user) { return PushReference(user ? IDToken(user->GetID()) : 0); }

bool HUDAction::PushCommandRuntimeArgument(RuntimeValue value) {
    if (!CanPush()) return false;
    const u8 bytes[2] = {kKindRuntimeValue, static_cast<u8>(value)};
    return Append(2, bytes);
}

bool HUDAction::EndCommand() {
    const u8 byte = kCommandEnd;
    // Closed before the terminator is appended, so later pushes are refused whether or not that
    // append succeeds.
    bOpen = 0;
    return Append(1, &byte);
}

void HUDAction::SetSlot(u32 slot, u8 type, const void* bytes, u32 size) {
    if (slot >= kSlotCount) return;
    Slot& target = aSlots[slot];
    target.iType = type;
    target.oBytes.SetDataSize(0);
    // When the bytes cannot be stored the slot falls back to empty, so its type does not promise a
    // value that is absent.
    if (size && !target.oBytes.AddData(size, bytes)) target.iType = kArgumentTypeEmpty;
}

float HUDAction::GetSlotNumber(u32 slot) const {
    float value = 0.0f;
    if (GetSlotType(slot) == kArgumentTypeNumber && aSlots[slot].oBytes.GetSize() >= sizeof(value))
        std::memcpy(&value, aSlots[slot].oBytes.GetData(), sizeof(value));
    return value;
}

bool HUDAction::GetSlotBoolean(u32 slot) const {
    return GetSlotType(slot) == kArgumentTypeBoolean && aSlots[slot].oBytes.GetSize() >= 1 &&
           aSlots[slot].oBytes.GetData()[0] != 0;
}

const char* HUDAction::GetSlotString(u32 slot) const {
    if (GetSlotType(slot) != kArgumentTypeString || aSlots[slot].oBytes.GetSize() == 0) return nullptr;
    // Points into the slot's own buffer, so it holds only until that slot is set again.
    return reinterpret_cast<const char*>(aSlots[slot].oBytes.GetData());
}

void HUDAction::EmptyCallArguments() {
    // Clears only slots filled by AddCallArgument. After six arguments that includes slots 4 and
    // 5, registers 0 and 1; after four or fewer the registers keep their values.
    for (u32 i = 0; i < iCallArgumentCount && i < kSlotCount; ++i) SetSlot(i, kArgumentTypeEmpty, nullptr, 0);
    iCallArgumentCount = 0;
}

bool HUDAction::AddCallArgument(u8 type, const void* bytes, u32 size) {
    if (iCallArgumentCount >= kSlotCount) return false;
    // The slot is used up even if storing fails, so later arguments keep their positions. A fifth
    // argument goes to slot 4, which is register 0.
    SetSlot(iCallArgumentCount++, type, bytes, size);
    return true;
}

bool HUDAction::AddCallArgument(bool value) {
    const u8 byte = value ? 1 : 0;
    return AddCallArgument(kArgumentTypeBoolean, &byte, 1);
}

bool HUDAction::AddCallArgument(float value) { return AddCallArgument(kArgumentTypeNumber, &value, sizeof(value)); }

bool HUDAction::AddCallArgument(const char* value) {
    // Null is stored as an empty string of one zero byte, so GetSlotString returns "" for it and
    // not null.
    if (!value) value = "";
    return AddCallArgument(kArgumentTypeString, value, static_cast<u32>(std::strlen(value) + 1));
}

bool HUDAction::PrepareCall() {
    if (oStream.GetSize() == 0) return false;
    oStream.SetReadOffset(0);
    fElapsed = 0.0f;
    bWaiting = 0;
    bPaused = 0;
    return true;
}


}  // namespace EngineCore
}  // namespace Velmora
