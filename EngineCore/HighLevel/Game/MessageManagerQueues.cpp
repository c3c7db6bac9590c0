// MessageManager: upkeep of the queued records. The delayed queue's sorted insertion and ageing,
// the backup and restore of object messages for paused scenes, and the in-place edits of queued
// records when an object goes, a user changes ID or a user goes.
#include <cstring>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

template <typename Visit>
void MessageManager::ForEachQueuedRecord(CommandBuffer& queue, bool delayed, Visit visit) {
    const u32 prefix = delayed ? MessageRecord::kDelaySize : 0;
    MessageRecord record;
    for (u32 at = queue.GetReadOffset(); at + prefix < queue.GetSize(); at += prefix + record.iSize) {
        u8* data = queue.GetData() + at + prefix;
        if (record.Parse(data, queue.GetSize() - at - prefix))
            visit(data, record);
        else if (!record.bFramed)
            return;
    }
}

void MessageManager::ClearObjectArguments(u8* record, const MessageRecord& layout, u32 token) {
    u8* argument = record + layout.iValuesOffset;
    const u8* end = record + layout.iSize;
    for (u32 i = 1; i < layout.iArgumentCount; ++i) {
        if (argument[0] == MessageRecord::kKindObject && (token == 0 || MessageRecord::LoadU32(argument + 1) == token))
            MessageRecord::StoreU32(argument + 1, 0);
        argument += MessageRecord::GetArgumentSize(argument, static_cast<u32>(end - argument));
    }
}

bool MessageManager::InsertDelayed(float delay, const u8* record, u32 size) {
    // Not a number would never come due and would break the order.
    if (!(delay == delay)) delay = 0.0f;
    const u8* data = oDelayedQueue.GetData();
    u32 at = oDelayedQueue.GetSize();
    if (delay < fLargestPendingDelay) {
        // Before the first record due later: equal delays keep their posting order. Ageing lowers
        // every delay alike, so the hint's delay stays a bound for the records before it.
        const bool hinted = iDelayedHintSize == oDelayedQueue.GetSize() && iDelayedHintOffset <= iDelayedHintSize &&
                            !(delay < fDelayedHintDelay);
        at = hinted ? iDelayedHintOffset : 0;
        while (at + MessageRecord::kDelaySize + MessageRecord::kLengthFieldSize <= oDelayedQueue.GetSize() &&
               !(MessageRecord::LoadFloat(data + at) > delay))
            at += MessageRecord::kDelaySize + MessageRecord::kLengthFieldSize +
                  MessageRecord::LoadU16(data + at + MessageRecord::kDelaySize);
        if (at > oDelayedQueue.GetSize()) at = oDelayedQueue.GetSize();
    }
    // Grown geometrically: a burst of posts would otherwise copy the whole queue for each.
    if (!oDelayedQueue.InsertHoleGeometric(MessageRecord::kDelaySize + size, at)) return false;
    if (delay >= fLargestPendingDelay) fLargestPendingDelay = delay;
    u8* hole = oDelayedQueue.GetData() + at;
    MessageRecord::StoreFloat(hole, delay);
    std::memcpy(hole + MessageRecord::kDelaySize, record, size);
    iDelayedHintOffset = at + MessageRecord::kDelaySize + size;
    iDelayedHintSize = oDelayedQueue.GetSize();
    fDelayedHintDelay = delay;
    return true;
}

bool MessageManager::UpdateAIPendingMessages(float elapsed) {
    if (!(elapsed == elapsed)) elapsed = 0.0f;
    u8* data = oDelayedQueue.GetData();
    const u32 size = oDelayedQueue.GetSize();
    u32 due = 0;
    for (u32 at = 0; at + MessageRecord::kDelaySize + MessageRecord::kLengthFieldSize <= size;) {
        const u8* record = data + at + MessageRecord::kDelaySize;
        const u32 recordSize = MessageRecord::kLengthFieldSize + MessageRecord::LoadU16(record);
        const u32 next = at + MessageRecord::kDelaySize + recordSize;
        if (next > size) break;
        const float delay = MessageRecord::LoadFloat(data + at) - elapsed;
        // The queue is sorted: the due records are its leading run.
        if (delay < 0.0f && at == due) {
            oMainQueue.AddDataGeometric(recordSize, record);
            due = next;
        } else {
            MessageRecord::StoreFloat(data + at, delay);
        }
        at = next;
    }
    oDelayedQueue.RemoveLeft(due);
    fLargestPendingDelay = fLargestPendingDelay - elapsed > 0.0f ? fLargestPendingDelay - elapsed : 0.0f;
    return true;
}

void MessageManager::MoveObjectRecords(CommandBuffer& queue, bool delayed, CommandBuffer& backup) {
    const u32 prefix = delayed ? MessageRecord::kDelaySize : 0;
    u32 kept = 0;
    u32 at = 0;
    MessageRecord record;
    while (at + prefix < queue.GetSize() &&
           record.Parse(queue.GetData() + at + prefix, queue.GetSize() - at - prefix)) {
        u8* data = queue.GetData();
        const u32 whole = prefix + record.iSize;
        u8 delay[MessageRecord::kDelaySize];
        MessageRecord::StoreFloat(delay, delayed ? MessageRecord::LoadFloat(data + at) : 0.0f);
        const u32 backupSize = backup.GetSize();
        const bool moved = MessageRecord::IsObjectType(record.iType) &&
                           backup.AddDataGeometric(sizeof(delay), delay) &&
                           backup.AddDataGeometric(record.iSize, data + at + prefix);
        if (!moved) {
            backup.SetDataSize(backupSize);
            if (kept != at) std::memmove(data + kept, data + at, whole);
            kept += whole;
        }
        at += whole;
    }
    // Should a record not read back, it stays with everything after it.
    queue.RemoveMid(kept, at);
}

bool MessageManager::BackupObjectAIMessages(CommandBuffer* backup) {
    if (!backup || IsFlushing()) return false;
    backup->SetDataSize(0);
    backup->SetReadOffset(0);
    MoveObjectRecords(oMainQueue, false, *backup);
    MoveObjectRecords(oDelayedQueue, true, *backup);
    return true;
}

bool MessageManager::RestoreObjectAIMessages(CommandBuffer* backup) {
    if (!backup) return true;
    const u8* data = backup->GetData();
    MessageRecord record;
    for (u32 at = 0;
         at + MessageRecord::kDelaySize < backup->GetSize() &&
         record.Parse(data + at + MessageRecord::kDelaySize, backup->GetSize() - at - MessageRecord::kDelaySize);
         at += MessageRecord::kDelaySize + record.iSize)
        InsertDelayed(MessageRecord::LoadFloat(data + at), data + at + MessageRecord::kDelaySize, record.iSize);
    backup->SetDataSize(0);
    backup->SetReadOffset(0);
    oDelayedQueue.SetReadOffset(0);
    return true;
}

void MessageManager::InvalidateObjectReferences(const Object* object) {
    if (!object) return;
    const u32 sceneID = object->GetScene() ? object->GetScene()->GetSceneID() : 0;
    const u32 objectID = object->GetID();
    const u32 token = oObjectTokens.FindToken(object);
    auto neutralise = [&](u8* data, const MessageRecord& record) {
        if (MessageRecord::IsObjectType(record.iType) && MessageRecord::LoadU32(data + 3) == sceneID &&
            MessageRecord::LoadU32(data + 7) == objectID) {
            MessageRecord::StoreU32(data + 3, 0);
            MessageRecord::StoreU32(data + 7, 0);
        }
        if (token) ClearObjectArguments(data, record, token);
    };
    ForEachQueuedRecord(oMainQueue, false, neutralise);
    ForEachQueuedRecord(oDelayedQueue, true, neutralise);
    oObjectTokens.Forget(object);
}

void MessageManager::ChangePlayerIDReferences(u32 oldID, u32 newID) {
    auto retarget = [&](u8* data, const MessageRecord& record) {
        if (MessageRecord::IsUserType(record.iType) && MessageRecord::LoadU32(data + 3) == oldID)
            MessageRecord::StoreU32(data + 3, newID);
    };
    ForEachQueuedRecord(oMainQueue, false, retarget);
    ForEachQueuedRecord(oDelayedQueue, true, retarget);
}

void MessageManager::InvalidatePlayerReferences(u32 userID) {
    // No user has the ID reserved for choosing one: the records stay in place (a flush may be
    // reading the queue) and reach nobody.
    ChangePlayerIDReferences(userID, Game::kChoosePlayerID);
}

}  // namespace EngineCore
}  // namespace Velmora
