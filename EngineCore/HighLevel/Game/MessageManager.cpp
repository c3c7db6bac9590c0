// MessageManager: construction, settings, pushing arguments, and building and queuing records
// (sent, posted, or received whole). Delivery is in MessageManagerFlush.cpp, the queue upkeep in
// MessageManagerQueues.cpp.
#include "EngineCore/HighLevel/Game/MessageManager.h"

#include <cstring>

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Turns pushed arguments into checked byte records and queues them. Arguments gather in
// oArguments; BuildRecord joins them in oHeader with the target and model name and parses the
// result, and a send or post then copies it to the main or delayed queue. Pushes must therefore
// come directly before the send or post they belong to, which clears them whether or not the
// record was accepted. Records arriving whole bypass both scratch buffers. Sends also read the
// flags, read position and insertion offset that a running flush maintains.
MessageManager::MessageManager()
    : iMaxBounces(kDefaultMaxBounces),
      aNameBuffers(),
      fLargestPendingDelay(0.0f),
      iDelayedHintOffset(0),
      iDelayedHintSize(0),
      fDelayedHintDelay(0.0f),
      iPushedArgumentCount(0),
      iFlags(0),
      iFlushDepth(-1),
      iInsertionOffset(0) {
    oMainQueue.Reserve(kQueueCapacity);
    oDelayedQueue.Reserve(kQueueCapacity);
    oArguments.Reserve(kScratchCapacity);
    oHeader.Reserve(kScratchCapacity);
}

MessageManager::~MessageManager() {
    // Delivery leaves the decoded handler arguments in their slots, so each depth's slots may
    // still hold values here.
    for (auto& row : aArgumentSlots)
        for (AIVariable& slot : row) slot.SetType(AIVariable::kTypeNil);
}

// Only the one bit changes, so a handler can switch this in the middle of a flush without
// disturbing the flushing flag.
void MessageManager::SetPrioritizeEventBounces(bool prioritize) {
    iFlags = static_cast<u8>(prioritize ? iFlags | kFlagPrioritize : iFlags & ~kFlagPrioritize);
}

// May be called from a handler: with size and read position both 0, the running flush finds
// nothing left and ends. The flush depth stays, because that flush still decrements it on its way
// out.
void MessageManager::Reset() {
    oMainQueue.SetDataSize(0);
    oMainQueue.SetReadOffset(0);
    oDelayedQueue.SetDataSize(0);
    oDelayedQueue.SetReadOffset(0);
    ClearArguments();
    fLargestPendingDelay = 0.0f;
    iFlags = static_cast<u8>(iFlags & ~kFlagFlushing);
    oObjectTokens.ForgetAll();
}

void MessageManager::ClearArguments() {
    oArguments.SetDataSize(0);
    iPushedArgumentCount = 0;
}

void MessageManager::PushArgument(u8 kind, const void* payload, u32 size, const void* tail, u32 tailSize) {
    // The count is a single byte, both here and in the record, so one more than 255 would wrap it
    // to 0.
    if (iPushedArgumentCount >= MessageRecord::kMaxArguments) {
        Log::Warning(Log::kCategoryScripting, "Too many message arguments (max 255)");
        return;
    }
    const u32 start = oArguments.GetSize();
    if (!oArguments.AddData(1, &kind) || (size && !oArguments.AddData(size, payload)) ||
        (tailSize && !oArguments.AddData(tailSize, tail))) {
        // A partly written argument is cut off again, so that the bytes always match the count.
        oArguments.SetDataSize(start);
        return;
    }
    ++iPushedArgumentCount;
}

void MessageManager::PushMessageArgument() { PushArgument(MessageRecord::kKindNil, nullptr, 0); }

void MessageManager::PushMessageArgument(bool value) {
    const u8 byte = value ? 1 : 0;
    PushArgument(MessageRecord::kKindBoolean, &byte, 1);
}

void MessageManager::PushMessageArgument(float value) {
    u8 bytes[4];
    MessageRecord::StoreFloat(bytes, value);
    PushArgument(MessageRecord::kKindFloat, bytes, 4);
}

void MessageManager::PushMessageArgument(const char* text) {
    // A text no record can carry is kept only up to the limit: the message is refused when built.
    const size_t length = text ? std::strlen(text) + 1 : 0;
    // The size includes the NUL: "ab" gives 3, an empty text 1 and a null text 0. A text of 70,000
    // characters is cut to 65,536 bytes, which alone exceeds the record limit, so the cut text is
    // never delivered.
    const u32 size = length > MessageRecord::kMaxLength ? MessageRecord::kMaxLength + 1 : static_cast<u32>(length);
    u8 bytes[4];
    MessageRecord::StoreU32(bytes, size);
    PushArgument(MessageRecord::kKindText, bytes, 4, text, size);
}

void MessageManager::PushMessageArgument(const Object* object) {
    u8 bytes[4];
    // A token is stored instead of a pointer because the object may be gone by the time the
    // message is delivered.
    MessageRecord::StoreU32(bytes, oObjectTokens.GetToken(object));
    PushArgument(MessageRecord::kKindObject, bytes, 4);
}

bool MessageManager::BuildRecord(const void* target, const char* modelName, AIMessageType type) {
    const u32 targetSize = MessageRecord::GetTargetSize(type);
    const char* refusal = nullptr;
    if (!target || !modelName) refusal = "no target or no model";
    if (targetSize == 0) refusal = "unknown message type";
    // Must return before the model name is searched, since it may be null here.
    if (refusal) {
        Log::WarningF(Log::kCategoryScripting, "AI message refused: %s", refusal);
        return false;
    }
    const char* slash = std::strrchr(modelName, '/');
    const char* name = slash ? slash + 1 : modelName;
    const size_t nameSize = std::strlen(name) + 1;
    // Counts everything after the two length bytes. With a four-byte target, model "Hud" (4) and
    // one text argument "onHit" (1 + 4 + 6 = 11), it is 1 + 4 + 4 + 4 + 1 + 11 = 25, and the whole
    // record takes 27 bytes.
    const size_t length = 1 + targetSize + 4 + nameSize + 1 + oArguments.GetSize();
    if (nameSize > MessageRecord::kMaxNameSize) refusal = "model name longer than 254 bytes";
    if (length > MessageRecord::kMaxLength) refusal = "record longer than 65535 bytes";
    if (refusal) {
        Log::WarningF(Log::kCategoryScripting, "AI message refused: %s", refusal);
        return false;
    }

    // Room for the largest case: length and type (3), an object's scene and object IDs (8) and the
    // name size (4).
    u8 fixed[15];
    MessageRecord::StoreU16(fixed, static_cast<u32>(length));
    fixed[2] = type;
    // The type alone decides how the untyped target is cast, so the caller must pass a matching
    // pair.
    if (MessageRecord::IsObjectType(type)) {
        const Object* object = static_cast<const Object*>(target);
        MessageRecord::StoreU32(fixed + 3, object->GetScene() ? object->GetScene()->GetSceneID() : 0);
        MessageRecord::StoreU32(fixed + 7, object->GetID());
    } else if (MessageRecord::IsUserType(type)) {
        MessageRecord::StoreU32(fixed + 3, static_cast<const GamePlayer*>(target)->GetID());
    } else {
        MessageRecord::StoreU32(fixed + 3, static_cast<const Scene*>(target)->GetSceneID());
    }
    MessageRecord::StoreU32(fixed + 3 + targetSize, static_cast<u32>(nameSize));
    const u8 count = iPushedArgumentCount;
    oHeader.SetDataSize(0);
    if (!oHeader.AddData(3 + targetSize + 4, fixed) || !oHeader.AddData(static_cast<u32>(nameSize), name) ||
        !oHeader.AddData(1, &count) || !oHeader.AddData(oArguments.GetSize(), oArguments.GetData()))
        return false;
    MessageRecord record;
    // The finished record goes through the same parser that delivery uses. This catches an event
    // without its handler name, which delivery counts as the first argument.
    if (!record.Parse(oHeader.GetData(), oHeader.GetSize())) {
        Log::WarningF(Log::kCategoryScripting, "AI message refused: %s", record.pError);
        return false;
    }
    return true;
}

bool MessageManager::SendAIMessage(const void* target, const char* modelName, AIMessageType type) {
    if (BuildRecord(target, modelName, type)) {
        const u32 size = oHeader.GetSize();
        // Outside a flush no record is being delivered, so even a prioritized message is simply
        // appended.
        if ((iFlags & (kFlagFlushing | kFlagPrioritize)) == (kFlagFlushing | kFlagPrioritize)) {
            // Right after the record being delivered, behind what its handler sent before.
            u32 at = oMainQueue.GetReadOffset() + iInsertionOffset;
            if (at > oMainQueue.GetSize()) at = oMainQueue.GetSize();
            if (oMainQueue.InsertHoleGeometric(size, at)) {
                std::memcpy(oMainQueue.GetData() + at, oHeader.GetData(), size);
                // Kept relative to the read position, which already stands past the current
                // record. With that position at 100, a handler sending 20 and then 30 bytes places
                // them at 100 and 120, leaving the offset at 50; the flush zeroes it before each
                // delivery.
                iInsertionOffset = at + size - oMainQueue.GetReadOffset();
            }
        } else {
            oMainQueue.AddDataGeometric(size, oHeader.GetData());
        }
    }
    ClearArguments();
    return true;
}

bool MessageManager::PostAIMessage(const void* target, const char* modelName, AIMessageType type, float delay) {
    if (BuildRecord(target, modelName, type)) InsertDelayed(delay, oHeader.GetData(), oHeader.GetSize());
    ClearArguments();
    return true;
}

bool MessageManager::SendAIMessageBuffer(const CommandBuffer* records) {
    if (!records) return true;
    if (records == &oMainQueue) {
        // Appending to the queue while reading from it could move the bytes being read, so the
        // walk runs over a copy.
        const CommandBuffer copy(*records);
        return SendAIMessageBuffer(&copy);
    }
    const u8* data = records->GetData();
    const u32 size = records->GetSize();
    MessageRecord record;
    for (u32 at = 0; at < size; at += record.iSize) {
        if (!record.Parse(data + at, size - at)) {
            // Without a believable length the start of the next record is unknown, so the rest is
            // given up; a framed but malformed record is just stepped over by its size.
            if (!record.bFramed) {
                Log::WarningF(Log::kCategoryScripting, "AI message records dropped: %s (%u bytes)", record.pError,
                              size - at);
                break;
            }
            Log::WarningF(Log::kCategoryScripting, "AI message record dropped: %s", record.pError);
            continue;
        }
        const u32 start = oMainQueue.GetSize();
        if (!oMainQueue.AddDataGeometric(record.iSize, data + at)) break;
        // Object tokens are this table's own: one made elsewhere must not name an object here.
        ClearObjectArguments(oMainQueue.GetData() + start, record, 0);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
