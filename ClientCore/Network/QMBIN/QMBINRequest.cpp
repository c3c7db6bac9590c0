// A QMBIN connection's state, its queues, the hand-over of received frames between the worker and
// the main thread, and the splitting and routing of the received byte stream.
#include "ClientCore/Network/QMBIN/QMBINRequest.h"

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/NetworkSocket.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINFrame.h"
#include "ClientCore/Network/QMBIN/QMBINUsers.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Game/MessageManagerRecord.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;
using namespace QMBINFrame;

// Starts as a local connection without a socket. Selector 1 means that the worker fills
// aReceiveSets[0] while the main thread drains aReceiveSets[1]. Versions of 0 count as older than
// 2 until they are set.
QMBINRequest::QMBINRequest()
    : bPingPending(false),
      bLocal(true),
      iUse(0),
      iServerVersion(0),
      iClientVersion(0),
      iRetryCount(0),
      iReceiveSelector(1),
      pNetworkManager(nullptr),
      sHost("LocalHost"),
      iPort(0xFFFF),
      iProtocol(QMBINConnectionManager::kProtocolTCP),
      iSocket(-1),
      iNetworkError(0),
      bFailed(false),
      bDead(false),
      bConnectFailed(false),
      bConnectedOnce(false),
      iAssignedUsers(0),
      bUserCapWarned(false),
      pVoiceStream(nullptr) {
    oWorkingBuffer.Reserve(kWorkingBufferSize);
}

QMBINRequest::~QMBINRequest() {
    Disconnect();
    // Disconnect returns early when the connection is not open, so the socket is closed here in
    // that case too.
    TCP_Disconnect();
    // Leaves the sound device as it goes.
    Free(pVoiceStream);
}

QMBINConnectionManager* QMBINRequest::GetManager() const {
    return pNetworkManager ? pNetworkManager->GetQMBINConnectionManager() : nullptr;
}

// True for the host's own connection. The send methods then put their data into this object's
// inputs instead of a send queue.
bool QMBINRequest::IsHostLoopback() const {
    const QMBINConnectionManager* manager = GetManager();
    return bLocal && manager && manager->IsHostMode();
}

// Leaves a pending ping as it is, unlike ResetIdleTimeOut. Send uses this one, since sending
// proves nothing about the peer.
void QMBINRequest::RestartTimers() {
    Thread::ScopedLock lock(oTimerMutex);
    oIdleTimer.Reset();
    oReconnectTimer.Reset();
}

bool QMBINRequest::IdleTimeOut() {
    const int limit = pNetworkManager ? pNetworkManager->GetIdleTimeOut() : 60;
    Thread::ScopedLock lock(oTimerMutex);
    oIdleTimer.Update();
    return oIdleTimer.GetElapsed() > static_cast<float>(limit);
}

// For signs of life from the peer: besides restarting both timers it counts the pending ping as
// answered.
void QMBINRequest::ResetIdleTimeOut() {
    RestartTimers();
    bPingPending = false;
}

float QMBINRequest::GetReconnectElapsed() {
    Thread::ScopedLock lock(oTimerMutex);
    oReconnectTimer.Update();
    return oReconnectTimer.GetElapsed();
}

void QMBINRequest::RestartReconnectTimer() {
    Thread::ScopedLock lock(oTimerMutex);
    oReconnectTimer.Reset();
}

void QMBINRequest::SetHost(const String& host, u16 port) {
    Log::MessageF(Log::kCategoryNone, "Connected ( %s ) :SetHost %s:%i->%s:%i", Connected() ? "true" : "false",
                  sHost.GetText(), iPort, host.GetText(), port);
    // The same host and port keep an open link. The flags and the retry count below are reset
    // either way.
    if (!(host == sHost) || port != iPort) {
        Disconnect();
        sHost = host;
        iPort = port;
    }
    bConnectFailed = false;
    bFailed = false;
    // Without this, ConnectLocal would treat the new server as a lost link and hold back the first
    // connect.
    bConnectedOnce = false;
    iRetryCount = 0;
    RestartReconnectTimer();
}

// Without a game no user leaves, but the socket still closes: a connection pointed at another
// server must not stay open to the old one.
void QMBINRequest::Disconnect() {
    // The order matters: the leave messages are queued first, the manager then drops the
    // connection, the queue is sent, and the socket closes last. Closing earlier would lose the
    // leave messages.
    if (!Connected()) return;
    QMBINConnectionManager* manager = GetManager();
    if (bLocal && manager) {
        QMBINUsers users;
        manager->GetUsers(users);
        for (const QMBINUser& user : users.aUsers) {
            if (!user.bLocal) continue;
            Buffer leave;
            if (BuildSystem(MessageBuilder::kServerCommandLeaveSession, user.iID, 0, &leave, false))
                AppendToSendBuffer(leave.GetData(), leave.GetSize(), false);
        }
    }
    if (manager) manager->RemoveConnection(this);
    {
        Thread::ScopedLock lock(oSendMutex);
        // One last attempt. Whatever SendData does not take is discarded with the queue.
        SendData(oSendBuffer);
        oSendBuffer.SetDataSize(0);
        oSendBuffer.SetReadOffset(0);
    }
    TCP_Disconnect();
}

// Just closes the socket: no user leaves, and the connection stays with the manager.
void QMBINRequest::Stop() {
    if (iProtocol == QMBINConnectionManager::kProtocolTCP) TCP_Disconnect();
}

// Allows one ping at a time. The flag falls when something arrives, or when IdleCheck starts a new
// wait.
void QMBINRequest::Ping() {
    if (bPingPending) return;
    SendSystemMessage(MessageBuilder::kServerCommandPing, kAllLocalUsers, 0, false);
    bPingPending = true;
}

void QMBINRequest::AppendToSendBuffer(const void* bytes, u32 size, bool voice) {
    Thread::ScopedLock lock(oSendMutex);
    (voice ? static_cast<Buffer&>(oVoiceOutBuffer) : oSendBuffer).AddDataGeometric(size, bytes);
}

void QMBINRequest::SendAIMessages(unsigned len, const void* frame) {
    if (!frame || len < kHeaderSize) return;
    if (IsHostLoopback()) {
        // The input holds bare records, so the header is cut off: a 40-byte frame leaves 23 bytes.
        oAIInput.AddDataGeometric(len - kHeaderSize, static_cast<const u8*>(frame) + kHeaderSize);
        return;
    }
    AppendToSendBuffer(frame, len, false);
}

void QMBINRequest::SendBroadcastAIMessages(unsigned len, const void* frame) {
    if (!frame || len < kHeaderSize) return;
    if (IsHostLoopback()) {
        oAIInput.AddDataGeometric(len - kHeaderSize, static_cast<const u8*>(frame) + kHeaderSize);
        return;
    }
    Thread::ScopedLock lock(oSendMutex);
    // The offset is noted and the frame appended under the same lock. Another thread's append in
    // between would make the change below hit the wrong bytes.
    const u32 start = oSendBuffer.GetSize();
    if (!oSendBuffer.AddDataGeometric(len, frame)) return;
    // A version-1 client reads the recipient in the target field.
    if (iClientVersion <= 1) {
        const QMBINConnectionManager* manager = GetManager();
        const u32 user = manager ? manager->GetAssignationBuffer(this, 0) : kAllLocalUsers;
        // Changes the queued copy and not the caller's frame, which RouteBroadcast goes on sending
        // to other members. A frame queued at offset 100 has its target field at 113.
        StoreU32(oSendBuffer.GetData() + start + kTargetOffset, user);
    }
}

bool QMBINRequest::SendSystemMessage(MessageBuilder::ServerCommandCode code, unsigned user, unsigned extra,
                                     bool asServer) {
    Buffer frames;
    // No frame means there is nothing to send, and the answer is still true.
    if (!BuildSystem(code, user, extra, &frames, asServer)) return true;
    // On the host the frames are split at once as if they had been received, so system commands
    // take the same route as those from a network peer.
    if (IsHostLoopback())
        SplitWorkingBuffer(&frames, &oAIInput, &oSystemInput, &oStreamInput);
    else
        AppendToSendBuffer(frames.GetData(), frames.GetSize(), false);
    return true;
}

void QMBINRequest::SendStream(unsigned len, const void* frame) {
    if (!frame || len == 0) return;
    if (IsHostLoopback()) {
        // Voice keeps its header, as SplitWorkingBuffer also delivers it.
        oStreamInput.AddDataGeometric(len, frame);
        return;
    }
    AppendToSendBuffer(frame, len, true);
}

bool QMBINRequest::HasQueuedOutput() {
    // A held lock means another thread is using the queues. Answering true costs at most a
    // needless watch for writing, whereas waiting would stall the worker.
    if (!oSendMutex.TryLock()) return true;
    const bool queued = oSendBuffer.GetSize() > 0 || oVoiceOutBuffer.GetSize() > 0;
    oSendMutex.Unlock();
    return queued;
}

bool QMBINRequest::Send() {
    if (!Connected()) return false;
    int sent = 0;
    // The worker does not wait for a thread that is queueing. The data stays put and goes out on a
    // later pass.
    if (oSendMutex.TryLock()) {
        // Messages go before voice. What the socket did not take stays at the front of its queue,
        // so a frame sent in part is continued and not repeated.
        Buffer* queues[2] = {&oSendBuffer, &oVoiceOutBuffer};
        for (Buffer* queue : queues) {
            const int count = SendData(*queue);
            if (count <= 0) continue;
            sent += count;
            if (static_cast<u32>(count) >= queue->GetSize())
                queue->SetDataSize(0);
            else
                queue->RemoveLeft(static_cast<u32>(count));
        }
        oSendBuffer.SetReadOffset(0);
        oSendMutex.Unlock();
    }
    // Sending is no sign of the peer: a pending ping stays pending until something arrives.
    if (!bFailed && sent > 0) RestartTimers();
    return !bFailed;
}

// Adds the new bytes to oWorkingBuffer, splits off the whole frames and keeps the rest, since a
// frame may arrive in several pieces.
bool QMBINRequest::Receive() {
    if (!Connected()) return false;
    const int received = ReceiveData(&oWorkingBuffer);
    if (bFailed) return false;

    // The set the selector gives the worker; taken again when the main thread moved it meanwhile.
    u32 consumed = 0;
    for (;;) {
        const u8 selector = iReceiveSelector.load();
        ReceiveSet& set = aReceiveSets[selector == 1 ? 0 : 1];
        set.oMutex.Lock();
        if (iReceiveSelector.load() != selector) {
            set.oMutex.Unlock();
            continue;
        }
        consumed = SplitWorkingBuffer(&oWorkingBuffer, &set.oAI, &set.oSystem, &set.oStream);
        set.oMutex.Unlock();
        break;
    }
    if (consumed > 0) {
        ResetIdleTimeOut();
        if (consumed >= oWorkingBuffer.GetSize())
            oWorkingBuffer.SetDataSize(0);
        else
            oWorkingBuffer.RemoveLeft(consumed);
    }
    // Any bytes show that the peer is alive, even if they do not yet complete a frame.
    if (received > 0) ResetIdleTimeOut();
    return true;
}

// Moves one kind of input from the receive sets to the main thread's buffer. With selector 1, set
// 1 empty and set 0 holding data, the first pass changes the selector to 0 and the second takes
// the data from set 0. The answer also covers unread input left from earlier calls.
bool QMBINRequest::TakeInput(Input input) {
    auto pick = [input](ReceiveSet& set) -> Buffer& {
        return input == Input::AI ? static_cast<Buffer&>(set.oAI)
                                  : (input == Input::System ? static_cast<Buffer&>(set.oSystem) : set.oStream);
    };
    Buffer& target = input == Input::AI ? static_cast<Buffer&>(oAIInput)
                                        : (input == Input::System ? static_cast<Buffer&>(oSystemInput) : oStreamInput);
    for (int pass = 0; pass < 2; ++pass) {
        const u8 selector = iReceiveSelector.load();
        ReceiveSet& drained = aReceiveSets[selector == 1 ? 1 : 0];
        ReceiveSet& filled = aReceiveSets[selector == 1 ? 0 : 1];
        // Gives up instead of waiting while the set is locked. Its data remains there for a later
        // call.
        if (!drained.oMutex.TryLock()) break;
        Buffer& from = pick(drained);
        bool flip = false;
        if (from.GetSize() > 0) {
            target.AddDataGeometric(from.GetSize(), from.GetData());
            from.SetDataSize(0);
        } else {
            // The sets may change roles just when AI, system and stream data are all gone from the
            // drained one. Otherwise the worker would add to a set with older input still in it.
            flip = drained.IsEmpty();
        }
        drained.oMutex.Unlock();
        if (!flip) break;
        // Everything of the drained set is delivered: the worker may move to it once the other set
        // holds something.
        if (!filled.oMutex.TryLock()) break;
        // Swapping two empty sets would gain nothing, so the selector stays.
        const bool holds = !filled.IsEmpty();
        filled.oMutex.Unlock();
        if (!holds) break;
        iReceiveSelector = selector == 1 ? 0 : 1;
    }
    if (input == Input::AI) return oAIInput.GetUnreadSize() > 0;
    if (input == Input::System) return oSystemInput.GetUnreadSize() > 0;
    return oStreamInput.GetSize() > 0;
}

bool QMBINRequest::GetInputSystemMessages() { return TakeInput(Input::System); }
bool QMBINRequest::GetInputAIMessages() { return TakeInput(Input::AI); }
bool QMBINRequest::GetInputStream() { return TakeInput(Input::Stream); }

bool QMBINRequest::ProcessAIMessages() {
    GameManager* games = pNetworkManager ? pNetworkManager->GetGameManager() : nullptr;
    Game* game = games ? games->GetGame() : nullptr;
    MessageManager* messages = game ? game->GetMessageManager() : nullptr;
    // Without a message manager the input is kept, and the records wait for a later call.
    if (!messages) return false;
    const bool result = messages->SendAIMessageBuffer(&oAIInput);
    // Emptied whatever the result, so a record is not offered twice.
    oAIInput.SetDataSize(0);
    oAIInput.SetReadOffset(0);
    return result;
}

// A local connection closes its socket and may be opened again later. An accepted one is marked
// dead, which makes ServiceConnection pass over it. The peer's name is read first, while the
// socket is still open.
void QMBINRequest::DropConnection(const char* reason) {
    // An accepted connection has no host of its own: its peer's address names it.
    const String peer = bLocal ? String() : NetworkSocket::PeerName(iSocket.load());
    Log::WarningF(Log::kCategoryNetwork, "QMBIN connection to %s dropped: %s",
                  peer.IsEmpty() ? sHost.GetText() : peer.GetText(), reason);
    if (bLocal)
        TCP_Disconnect();
    else
        bDead = true;
}

// Keeps an accepted connection from sending in the name of a user who belongs to another one.
// Without a manager the answer is false.
bool QMBINRequest::IsAssignedHere(u32 user) const {
    const QMBINConnectionManager* manager = GetManager();
    return manager && manager->GetBufferRequestForUser(user) == this;
}

namespace {

// An AI message payload must be exactly one well-formed record, long enough for its target to be
// rewritten.
bool IsWholeRecord(const u8* payload, u32 length) {
    // RouteBroadcast writes a byte at offset 2 and a u32 at offset 3, which ends at 3 + 4 = 7.
    // Testing this minimum first also keeps LoadU16 inside the payload.
    if (length < 7 || MessageRecord::LoadU16(payload) + MessageRecord::kLengthFieldSize != length) return false;
    MessageRecord record;
    return record.Parse(payload, length);
}

}  // namespace

// Forwards first and delivers locally second. The order is required because local delivery
// overwrites the record inside the frame, and the other members would otherwise receive the
// changed bytes.
void QMBINRequest::RouteBroadcast(u8* frame, u32 length, bool sceneOnly, const QMBINUsers& users,
                                  CommandBuffer* ai) {
    u8* payload = frame + kHeaderSize;
    const u32 scene = LoadU32(frame + kTargetOffset);
    // Below server version 2 the target field is not used as a scene, so a scene broadcast is
    // treated like a session broadcast.
    const bool byScene = sceneOnly && iServerVersion >= 2;
    QMBINConnectionManager* manager = GetManager();
    if (manager && manager->IsHostMode()) {
        Array<unsigned, Memory::kCategoryNetwork> members;
        // The session is looked up through a user assigned to this connection. If there is none,
        // nothing is forwarded.
        const String session = manager->GetSessionForUserID(manager->GetAssignationBuffer(this, 0));
        if (!session.IsEmpty()) manager->GetSessionUserList(session, members);
        for (const unsigned member : members) {
            if (byScene) {
                const QMBINUser* user = users.Find(member);
                // A member who is not in the user list cannot be placed in the scene and is
                // skipped.
                if (!user || user->iSceneID != scene) continue;
            }
            // The host's own users get the record below, from this very frame.
            QMBINRequest* c = manager->GetBufferRequestForUser(member);
            if (c && !c->IsLocal()) c->SendBroadcastAIMessages(kHeaderSize + length, frame);
        }
    }
    if (!ai) return;
    for (const QMBINUser& user : users.aUsers) {
        if (!user.bLocal || (byScene && user.iSceneID != scene)) continue;
        // Each local user gets a separate copy addressed to them. With two local users in scene 5
        // and one in scene 6, a scene 5 broadcast adds two records, both written through the same
        // payload bytes.
        payload[2] = MessageManager::UserEvent;
        StoreU32(payload + 3, user.iID);
        ai->AddDataGeometric(length, payload);
    }
}

// A target that is a local user is delivered here. Otherwise a host passes the frame to the
// connection that has the user, while a client drops it.
void QMBINRequest::RouteUserMessage(const u8* frame, u32 length, const QMBINUsers& users, CommandBuffer* ai) {
    const u32 target = LoadU32(frame + kTargetOffset);
    const QMBINUser* user = target != kAllLocalUsers ? users.Find(target) : nullptr;
    if (user && user->bLocal) {
        if (ai) ai->AddDataGeometric(length, frame + kHeaderSize);
        return;
    }
    QMBINConnectionManager* manager = GetManager();
    QMBINRequest* c = manager && manager->IsHostMode() ? manager->GetBufferRequestForUser(target) : nullptr;
    if (!c) return;
    // A user of the host's own connection is the host's: its record is delivered from here.
    if (c->IsLocal()) {
        if (ai) ai->AddDataGeometric(length, frame + kHeaderSize);
        return;
    }
    // Forwarded whole, with the header unchanged, for the receiving side to split again.
    c->AppendToSendBuffer(frame, kHeaderSize + length, false);
}

// Walks from tag to tag, routes the whole frames and returns how many bytes the caller may remove.
// Frames of 27 and 22 bytes followed by half a third return 49, and the half stays for the next
// call. Bytes before a tag are skipped. Null outputs discard their kind of data.
u32 QMBINRequest::SplitWorkingBuffer(Buffer* data, CommandBuffer* ai, CommandBuffer* system, Buffer* stream) {
    if (!data) return 0;
    const QMBINConnectionManager* manager = GetManager();
    const String tag = manager ? manager->GetTag() : String();
    u8* bytes = data->GetData();
    const u32 size = data->GetSize();
    QMBINUsers users;
    bool haveUsers = false;
    u32 consumed = 0;
    u32 pos = FindTag(bytes, size, 0, tag);
    while (pos != 0xFFFFFFFFu && size - pos >= kHeaderSize) {
        const u32 length = LoadU32(bytes + pos + kLengthOffset);
        // Checked before asking whether the payload has arrived. Otherwise the worker would wait
        // and gather bytes for a length it is never going to accept.
        if (length > kMaxPayloadSize) {
            DropConnection("frame too long");
            // Counts the whole buffer as consumed, so nothing after the bad header is read as a
            // frame.
            return size;
        }
        // Written as a subtraction because pos + kHeaderSize + length could overflow. The loop
        // condition ensures that the header fits, so this cannot wrap.
        if (length > size - pos - kHeaderSize) break;
        u8* frame = bytes + pos;
        const u8 kind = frame[kKindOffset];
        const u32 user = LoadU32(frame + kUserOffset);
        const bool isMessage = kind == kKindUserMessage || kind == kKindSceneBroadcast || kind == kKindSessionBroadcast;
        // A local connection skips this test, because its server passes on frames of users from
        // elsewhere.
        if ((isMessage || kind == kKindAudio) && !bLocal && !IsAssignedHere(user)) {
            Log::WarningF(Log::kCategoryNetwork, "QMBIN frame '%c' of user %u dropped: not a user of this connection",
                          kind, user);
        } else if (isMessage && !IsWholeRecord(frame + kHeaderSize, length)) {
            Log::WarningF(Log::kCategoryNetwork, "QMBIN frame '%c' of user %u dropped: not one whole record", kind,
                          user);
        } else if (isMessage) {
            // The user list is fetched once per call, at the first message, so a buffer without
            // messages does not ask for it.
            if (!haveUsers && manager) manager->GetUsers(users);
            haveUsers = true;
            if (kind == kKindUserMessage)
                RouteUserMessage(frame, length, users, ai);
            else
                RouteBroadcast(frame, length, kind == kKindSceneBroadcast, users, ai);
        } else if (kind == kKindAudio) {
            if (stream) stream->AddDataGeometric(kHeaderSize + length, frame);
        } else if (IsSystemKind(kind)) {
            // A system frame ends the count of reconnection tries kept by IdleCheck. Messages and
            // audio do not.
            iRetryCount = 0;
            ResetIdleTimeOut();
            if (system) system->AddDataGeometric(kHeaderSize + length, frame);
        }
        // Dropped frames and unknown kinds are consumed too, so they are not looked at again on
        // the next call.
        consumed = pos + kHeaderSize + length;
        pos = FindTag(bytes, size, consumed, tag);
    }
    // Bytes without a tag are kept for a tag cut in two, but not without bound.
    if (pos == 0xFFFFFFFFu && size - consumed > kMaxPayloadSize + kHeaderSize) consumed = size - (kTagSize - 1);
    return consumed;
}

}  // namespace ClientCore
}  // namespace Velmora
