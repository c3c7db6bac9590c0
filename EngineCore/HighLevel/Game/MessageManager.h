// The AI message carrier of one game. Senders push arguments, then send an event, a state change
// or a variable assignment to an object's, a user's or (for the network) a scene's AI instances at
// once or after a delay; the messages wait as byte records (MessageManagerRecord.h) in a main and a
// delayed queue, and FlushAIMessages delivers them once per frame. Handlers may send more messages
// meanwhile (bounces) and even flush themselves, up to 32 flushes deep.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/MessageManagerObjectTokens.h"
#include "EngineCore/HighLevel/Game/MessageManagerRecord.h"
#include "EngineCore/Kernel/HostCallback.h"
#include "EngineCore/LowLevel/Core/Memory/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class AIController;
class AIInstance;
class Game;
class GamePlayer;
class Object;

class MessageManager {
public:
    // The type byte of a record. Bit 0x10 marks a user target; codes below 16 address an object.
    enum AIMessageType : u8 {
        ObjectEvent = 1,
        ObjectStateChange = 2,
        ObjectVariable = 4,
        UserEvent = 17,
        UserStateChange = 18,
        UserVariable = 20,
        // Only the host's flush callback acts on it: it relays the event to a scene's distant users.
        SceneEvent = 34
    };

    // Called before each record is read, with the main queue's read position on the record's
    // first byte. True: the record was consumed and the read position left on the next one;
    // false: the read position was left alone and the record is delivered here.
    typedef bool (*FlushCallback)(CommandBuffer* queue, void* userData);

    static constexpr u32 kMaxFlushDepth = 32;
    static constexpr u32 kDefaultMaxBounces = 512;
    static constexpr u32 kQueueCapacity = 8192;
    static constexpr u32 kScratchCapacity = 128;

    MessageManager();
    ~MessageManager();
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    // One argument of the message being built: nil, a boolean, a number, a text (null: the null
    // text) or an object (null: no object). Beyond 255 the argument is dropped with a warning.
    void PushMessageArgument();
    void PushMessageArgument(bool value);
    void PushMessageArgument(float value);
    void PushMessageArgument(const char* text);
    void PushMessageArgument(const Object* object);
    u32 GetPushedArgumentCount() const { return iPushedArgumentCount; }
    // Drops the arguments pushed so far: a sender that finds no target calls it, so that they do
    // not reach the next message.
    void DiscardMessageArguments() { ClearArguments(); }

    // Builds the record for the target (an Object for object types, a GamePlayer for user types,
    // a Scene for SceneEvent) and the model (named by the part after its last '/') with the pushed
    // arguments (an event's handler name first), and queues it: appended, or right after the
    // record being delivered when bounces are prioritized. The arguments are cleared in every
    // case. A null target or model, a name longer than 254 bytes, a record longer than 65,535
    // bytes or one without its handler or state name is refused with a warning. Always true.
    bool SendAIMessage(const void* target, const char* modelName, AIMessageType type);
    // The same record after delay seconds (a delay that is not a number counts as 0): it waits in
    // the delayed queue, sorted by delay, equal delays in posting order. Always true.
    bool PostAIMessage(const void* target, const char* modelName, AIMessageType type, float delay);
    // Appends records that come from outside (the network, the host). Each is checked whole; a
    // malformed one is dropped with a warning, and the rest too once its length cannot be trusted.
    // Object references in them are made from another table and so name no object. Always true.
    bool SendAIMessageBuffer(const CommandBuffer* records);

    // Delivers the main queue to the instances of the kernel's current game; false without one.
    bool FlushAIMessages();
    // Ages the delayed messages by elapsed seconds; those whose delay runs below 0 move to the
    // main queue in their order. Always true.
    bool UpdateAIPendingMessages(float elapsed);

    // A paused scene's share: every object message of both queues moves to backup (emptied
    // first) as delayed records, delay 0 for immediate ones. False, nothing moved, during a flush.
    bool BackupObjectAIMessages(CommandBuffer* backup);
    // Puts backed-up messages back in the delayed queue and empties backup. True.
    bool RestoreObjectAIMessages(CommandBuffer* backup);
    // The object is going: queued messages to it will be dropped and object arguments naming it
    // arrive as no object.
    void InvalidateObjectReferences(const Object* object);
    // Queued user messages for oldID go to newID.
    void ChangePlayerIDReferences(u32 oldID, u32 newID);
    // The user is going: queued and delayed messages to it are dropped (its ID may be given to the
    // next user).
    void InvalidatePlayerReferences(u32 userID);

    // The enabled instance of the model (by the name after its last '/') on the object or user
    // that delivery would reach; null when the object has no AI or is inactive without the flag
    // that lets it hear custom events while inactive, or when there is no such instance.
    static AIInstance* GetObjectAIInstance(Game* game, u32 sceneID, u32 objectID, const String& modelName);
    static AIInstance* GetPlayerAIInstance(Game* game, u32 userID, const String& modelName);

    // Sends the user event to every enabled AI instance of the user whose model has the handler
    // (not a custom one): messageCount messages per instance, each with the handler name and the
    // next perMessage numbers of values. Posts them instead when delay is 0 or more.
    void SendUserEventToHandlers(GamePlayer* user, const char* handler, const float* values, u32 perMessage,
                                 u32 messageCount, float delay);

    void SetAIMessageFlushCallback(FlushCallback callback, void* userData) { oFlushCallback.Set(callback, userData); }
    const HostCallback<FlushCallback>& GetAIMessageFlushCallback() const { return oFlushCallback; }
    void SetMaxMessageBouncePerFrame(u32 count) { iMaxBounces = count; }
    u32 GetMaxMessageBouncePerFrame() const { return iMaxBounces; }
    void SetPrioritizeEventBounces(bool prioritize);
    bool GetPrioritizeEventBounces() const { return (iFlags & kFlagPrioritize) != 0; }
    bool IsFlushing() const { return (iFlags & kFlagFlushing) != 0; }
    s16 GetFlushDepth() const { return iFlushDepth; }
    const CommandBuffer& GetMainQueue() const { return oMainQueue; }
    const CommandBuffer& GetDelayedQueue() const { return oDelayedQueue; }
    const MessageObjectTokens& GetObjectTokens() const { return oObjectTokens; }

    // Empties both queues and the pushed arguments, forgets every object token and clears the
    // flushing flag (the game's reset and stop).
    void Reset();

private:
    enum Flags : u8 { kFlagFlushing = 0x01, kFlagPrioritize = 0x02 };
    static constexpr u32 kNameBufferSize = MessageRecord::kMaxNameSize;

    // Appends one argument (its kind, payload and tail bytes), or drops it when 255 are pushed
    // already.
    void PushArgument(u8 kind, const void* payload, u32 size, const void* tail = nullptr, u32 tailSize = 0);
    void ClearArguments();
    // Assembles the record in the header buffer and the argument buffer; false (with a warning)
    // when it is refused.
    bool BuildRecord(const void* target, const char* modelName, AIMessageType type);
    // Inserts a record (without delay) into the delayed queue at its sorted place.
    bool InsertDelayed(float delay, const u8* record, u32 size);
    // Calls visit(record, size, type) for each record of a queue from its read position; the
    // record may be edited in place, not resized. delayed: records have the delay in front.
    template <typename Visit>
    void ForEachQueuedRecord(CommandBuffer& queue, bool delayed, Visit visit);
    // Moves the object records of a queue to backup; delayed: the queue's records carry a delay.
    void MoveObjectRecords(CommandBuffer& queue, bool delayed, CommandBuffer& backup);
    // Delivers the record at the read position, which then stands on the next record.
    void DeliverRecord(Game* game);
    // Decodes the argument at data into value; a nil argument leaves value alone unless
    // nilClears.
    void DecodeArgument(Game* game, const u8* data, AIVariable& value, bool nilClears) const;
    static AIInstance* FindInstance(const AIController* controller, const char* name, u32 size);
    // Sets to 0 the object references among a parsed record's arguments after its name that equal
    // token, or all of them for token 0.
    static void ClearObjectArguments(u8* record, const MessageRecord& layout, u32 token);

    CommandBuffer oMainQueue;
    CommandBuffer oDelayedQueue;
    CommandBuffer oArguments;
    CommandBuffer oHeader;
    u32 iMaxBounces;
    AIVariable aArgumentSlots[kMaxFlushDepth][MessageRecord::kMaxArguments];
    char aNameBuffers[kMaxFlushDepth][kNameBufferSize];
    float fLargestPendingDelay;
    // Where the last delayed record went: the offset just after it, its delay and the queue's size
    // then. While the size is unchanged every record before the offset is due no later than that
    // delay, so a later post due no sooner searches from there rather than from the start.
    u32 iDelayedHintOffset;
    u32 iDelayedHintSize;
    float fDelayedHintDelay;
    u8 iPushedArgumentCount;
    u8 iFlags;
    s16 iFlushDepth;
    u32 iInsertionOffset;
    HostCallback<FlushCallback> oFlushCallback;
    MessageObjectTokens oObjectTokens;
};

}  // namespace EngineCore
}  // namespace Velmora
