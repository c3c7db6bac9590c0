// The game manager's part in AI messages: the host's events written as message records for the
// event buffers, and the message manager's flush callback, which sends messages for distant users
// to the multiplayer server and shows hooked events to the host.
#include "ClientCore/Engine/GameManager.h"

#include <cstring>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {
void AppendU8(Buffer& out, u8 value) { out.AddData(1, &value); }

void AppendU32(Buffer& out, u32 value) {
    u8 bytes[4];
    MessageRecord::StoreU32(bytes, value);
    out.AddData(4, bytes);
}

// A text field: its byte count with the NUL (0 for no text), then the bytes and the NUL. False when
// the text alone would not fit a record.
bool AppendText(Buffer& out, const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    if (length >= MessageRecord::kMaxLength) return false;
    const u32 size = text ? static_cast<u32>(length) + 1 : 0;
    AppendU32(out, size);
    return out.AddData(size, text);
}

// One host variable as a record argument. A variable that is neither number, string nor boolean
// goes as an object argument naming no object, as scripts send nil.
bool AppendHostVariable(Buffer& out, const KVEX::AIVariable& value) {
    switch (value.iTag) {
        case KVEX::AIVariable::kTagNumber: {
            u8 bytes[4];
            MessageRecord::StoreFloat(bytes, value.fNumber);
            AppendU8(out, MessageRecord::kKindFloat);
            return out.AddData(4, bytes);
        }
        case KVEX::AIVariable::kTagString:
            AppendU8(out, MessageRecord::kKindText);
            return AppendText(out, value.szString);
        case KVEX::AIVariable::kTagBoolean:
            AppendU8(out, MessageRecord::kKindBoolean);
            AppendU8(out, value.iBoolean & 1);
            return true;
        default:
            AppendU8(out, MessageRecord::kKindObject);
            AppendU32(out, 0);
            return true;
    }
}

// The argument at data, whole inside the record, into a hook slot; strings point into the record.
void ReadHookArgument(const u8* data, KVEX::AIVariable& slot) {
    float number = 0.0f;
    if (MessageRecord::LoadNumber(data, number)) {
        slot.SetNumberValue(number);
    } else if (data[0] == MessageRecord::kKindBoolean) {
        slot.SetBooleanValue(data[1] != 0);
    } else if (data[0] == MessageRecord::kKindText) {
        slot.SetStringValue(nullptr);
        slot.szString = MessageRecord::LoadU32(data + 1) ? reinterpret_cast<const char*>(data + 5) : nullptr;
    } else {
        slot.SetNilValue();
    }
}
}  // namespace

bool GameManager::AddAIMetaMessage(u32 userID, const char* modelName, const char* handlerName, u32 argumentCount,
                                   const KVEX::AIVariable* arguments) {
    if (argumentCount > kMaxHostEventArguments || (argumentCount > 0 && !arguments)) {
        Log::WarningF(Log::kCategoryNone, "Host event %s refused: %u arguments", handlerName ? handlerName : "",
                      argumentCount);
        return false;
    }
    oArgumentScratch.SetDataSize(0);
    AppendU8(oArgumentScratch, MessageRecord::kKindText);
    bool fits = AppendText(oArgumentScratch, handlerName);
    for (u32 i = 0; fits && i < argumentCount; ++i) fits = AppendHostVariable(oArgumentScratch, arguments[i]);
    const size_t modelLength = modelName ? std::strlen(modelName) + 1 : 0;
    // Type, target, model name count, model name, argument count, arguments.
    const size_t length = 1 + 4 + 4 + modelLength + 1 + static_cast<size_t>(oArgumentScratch.GetSize());
    if (!fits || length > MessageRecord::kMaxLength) {
        Log::WarningF(Log::kCategoryNone, "Host event %s refused: its record passes %u bytes",
                      handlerName ? handlerName : "", MessageRecord::kMaxLength);
        oArgumentScratch.SetDataSize(0);
        return false;
    }
    CommandBuffer& events = bEventBufferB ? oEventBufferB : oEventBufferA;
    // The host may queue many events between two frames: the buffer grows geometrically.
    events.ReserveGeometric(events.GetSize() + 2 + static_cast<u32>(length));
    u8 header[2];
    MessageRecord::StoreU16(header, static_cast<u32>(length));
    events.AddData(2, header);
    AppendU8(events, MessageManager::UserEvent);
    AppendU32(events, userID);
    AppendU32(events, static_cast<u32>(modelLength));
    events.AddData(static_cast<u32>(modelLength), modelName);
    AppendU8(events, static_cast<u8>(argumentCount + 1));
    events.AddData(oArgumentScratch.GetSize(), oArgumentScratch.GetData());
    oArgumentScratch.SetDataSize(0);
    return true;
}

// Here, beside the flush callback that asks it for every message.
bool GameManager::IsSessionConnected() {
    const Kernel::NetworkInfos* infos = Kernel::GetInstance()->GetNetworkInfos();
    return infos && infos->iSessionStatus == Kernel::NetworkInfos::kConnectionStatusConnected;
}

bool GameManager::GameAIMetaMessageFlush(CommandBuffer* buffer, void* owner) {
    return owner && static_cast<GameManager*>(owner)->SendAIMetaMessage(buffer);
}

bool GameManager::SendAIMetaMessage(CommandBuffer* buffer) {
    if (!buffer || buffer->GetUnreadSize() == 0) return false;
    if (IsSessionConnected() && SendDistantAIMessage(buffer)) return true;
    if (hHookFunctions.GetCount() > 0) CallEventHook(buffer);
    return false;
}

// A scene's event goes to the server and stays to be delivered here; a user's event leaves for
// good through the connection assigned to a user who is not local here.
bool GameManager::SendDistantAIMessage(CommandBuffer* buffer) {
    u32 userID = 0, sceneID = 0;
    QMBINConnectionManager* connections = GetConnections();
    if (!pGame || !connections || !MessageBuilder::IsDistantAIMetaMessage(buffer, userID, sceneID)) return false;
    const u32 sender = pGame->GetDefaultPlayerID();
    const u32 at = buffer->GetReadOffset();
    oOutgoingFrame.SetDataSize(0);
    if (sceneID != 0) {
        connections->BuildAIMessage(buffer, sender, sceneID, &oOutgoingFrame);
        buffer->SetReadOffset(at);
        if (connections->IsHostMode()) {
            for (u32 i = 0; i < connections->GetConnectionCount(); ++i) {
                QMBINRequest* c = connections->GetConnectionAt(i);
                if (c && !c->IsDead() && !c->IsLocal() && (c->GetUse() & QMBINRequest::kUseBroadcasts))
                    c->SendBroadcastAIMessages(oOutgoingFrame.GetSize(), oOutgoingFrame.GetData());
            }
        } else if (QMBINRequest* main = connections->GetLocalMessageRequest()) {
            main->SendBroadcastAIMessages(oOutgoingFrame.GetSize(), oOutgoingFrame.GetData());
        }
        oOutgoingFrame.SetDataSize(0);
        return false;
    }
    const GamePlayer* user = userID != QMBINConnectionManager::kNoUser ? pGame->GetPlayer(userID) : nullptr;
    if (user && user->IsLocal()) return false;
    QMBINRequest* c = connections->GetBufferRequestForUser(userID);
    if (!c) return false;
    const bool consumed = connections->BuildAIMessage(buffer, sender, userID, &oOutgoingFrame);
    c->SendAIMessages(oOutgoingFrame.GetSize(), oOutgoingFrame.GetData());
    oOutgoingFrame.SetDataSize(0);
    if (!consumed) buffer->SetReadOffset(at);
    return consumed;
}

// Only a whole user event reaches a hook: its arguments are read inside the record.
void GameManager::CallEventHook(CommandBuffer* buffer) {
    String key;
    u8 count = 0;
    const u32 first = MessageBuilder::GetEventName(buffer, key, count);
    u32 index;
    if (first == 0 || !hHookFunctions.SearchIndex(key, index)) return;
    const EventHook hook = hHookFunctions.GetValueAt(index);
    void* userData = hHookData.SearchIndex(key, index) ? hHookData.GetValueAt(index) : nullptr;
    const u8* record = buffer->GetData() + buffer->GetReadOffset();
    const u32 end = MessageRecord::kLengthFieldSize + MessageRecord::LoadU16(record);
    u32 handed = count > 0 ? count - 1u : 0u;
    if (handed > kHookArgumentCount) handed = kHookArgumentCount;
    u32 at = first;
    for (u32 i = 0; i < handed; ++i) {
        const u32 size = MessageRecord::GetArgumentSize(record + at, end - at);
        if (size == 0) {
            handed = i;
            break;
        }
        ReadHookArgument(record + at, aHookArguments[i]);
        at += size;
    }
    if (hook) hook(static_cast<u8>(handed), aHookArguments, userData);
}

}  // namespace ClientCore
}  // namespace Velmora
