// The QMBIN connection manager on the main thread: sessions, user assignments, broadcasts, the
// connection list, the client, host and idle modes, the per-frame hand-over and the frame builders
// of the game manager.
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"

#include <unistd.h>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkInfos.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/NetworkSocket.h"
#include "ClientCore/Network/QMBIN/QMBINFrame.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {
const char* const kQMBINConnectionManagerSourcePath = "ClientCore/Network/QMBIN/QMBINConnectionManager";
}  // namespace

// The constructing thread is recorded as the main thread, and GetUsers and IsMainThread compare
// against it, so the manager has to be created on the thread that will call RunOneFrame.
QMBINConnectionManager::QMBINConnectionManager()
    : pHostRequest(nullptr),
      pLocalMessageRequest(nullptr),
      pLocalStreamRequest(nullptr),
      pNetworkManager(nullptr),
      fLastPingDelay(-1.0f),
      bClearOnExit(true),
      bClearPending(false),
      bStoppedByItself(false),
      bHostMode(false),
      bLeavePending(false),
      iSearchPort(-1),
      iSearchOctet(0),
      iSearchedPort(0),
      iIdleCount(0),
      iProtocol(kProtocolTCP),
      bSearchEnded(false),
      pMainThread(Thread::GetCallingThreadID()) {
    // Room for the broadcast recipients is taken up front; RunOneFrame enlarges it later when the
    // recipients and message entries together need more.
    aRecipients.Grow(1024);
    SetName("QMBINConnectionManager");
}

// The worker is stopped before anything is freed, because it uses the listener and the
// connections. The listener is exchanged for null first, so the shared pointer never names freed
// memory.
QMBINConnectionManager::~QMBINConnectionManager() {
    StopWorker();
    QMBINRequest* host = pHostRequest.exchange(nullptr);
    Free(host);
    // DeleteConnection nulls the local pointer that matches what it frees. A local connection
    // deleted from the list here is therefore null in the two calls below and is not freed twice.
    DeleteAllConnections(false);
    // A local connection that said goodbye has left the list, but is still the manager's.
    DeleteConnection(pLocalMessageRequest);
    DeleteConnection(pLocalStreamRequest);
    hSessions.RemoveAll(true);
    hUserSessions.RemoveAll(true);
}

bool QMBINConnectionManager::IsMainThread() const { return Thread::GetCallingThreadID() == pMainThread; }

// Asks the worker to stop and blocks until it has ended, looking again every 10 ms. It must not be
// called from the worker, which would wait for itself, nor with a lock held that the worker needs
// to finish its pass.
void QMBINConnectionManager::StopWorker() {
    SetWantStop();
    while (IsRunning()) usleep(10000);
}

void QMBINConnectionManager::StartWorker() {
    // A worker that is running normally is kept. One already asked to stop cannot be reused, so
    // its end is awaited before a new one starts.
    if (IsRunning() && !GetWantStop()) return;
    while (IsRunning()) usleep(10000);
    bStoppedByItself = false;
    // Published before the thread starts, so that the first pass already routes with the current
    // users.
    PublishUsers();
    Start();
}

// The thread's own request covers a stop asked from outside; the flag covers a worker that ended
// by its own decision and whose request has gone with it.
bool QMBINConnectionManager::IsStopAsked() const { return GetWantStop() || bStoppedByItself.load(); }

bool QMBINConnectionManager::IsStopAskedUnderLock() const {
    Thread::ScopedLock lock(oConnectionsMutex);
    return IsStopAsked();
}

// The thread's own stop request is cleared when the thread ends, which may come before the frame
// that was to see it: the flag outlives the thread.
void QMBINConnectionManager::StopByItself() {
    bStoppedByItself = true;
    SetWantStop();
}

// ---- Sessions ----

bool QMBINConnectionManager::AddUserToSession(const String& session, unsigned user) {
    // A session name other than "Default" is refused before any table changes.
    if (!(session == kDefaultSession)) return false;
    Thread::ScopedLock lock(oConnectionsMutex);
    u32 index;
    // A missing session is created, then searched again to get its index. The call fails only if
    // the entry cannot be made or found.
    if (!hSessions.SearchIndex(session, index) && (!hSessions.AddEmpty(session) || !hSessions.SearchIndex(session, index)))
        return false;
    hSessions.GetValueAt(index).AddIfNotPresent(user);
    // The old entry goes first, so that a user added again keeps a single session on record.
    hUserSessions.Remove(user);
    hUserSessions.Add(user, session);
    return true;
}

// The result says whether the session exists, not whether the user was in it: removing an absent
// user from an existing session still returns true.
bool QMBINConnectionManager::RemoveUserFromSession(const String& session, unsigned user) {
    Thread::ScopedLock lock(oConnectionsMutex);
    if (!(session == kDefaultSession)) return false;
    u32 index;
    if (!hSessions.SearchIndex(session, index)) return false;
    RemoveUserUnlocked(session, user);
    return true;
}

// The caller must hold the connections lock. The user's reverse entry in hUserSessions goes too,
// even if the list did not contain the user.
void QMBINConnectionManager::RemoveUserUnlocked(const String& session, unsigned user) {
    u32 index;
    if (!hSessions.SearchIndex(session, index)) return;
    auto& users = hSessions.GetValueAt(index);
    for (u32 i = 0; i < users.GetCount(); ++i) {
        if (users[i] != user) continue;
        users.RemoveAt(i);
        break;
    }
    hUserSessions.Remove(user);
    // A session does not outlive its last user: with users 5 and 9, removing 5 leaves {9}, and
    // removing 9 drops the session. The reference users is invalid after this, so nothing may use
    // it below.
    if (users.IsEmpty()) hSessions.RemoveAt(index);
}

// For an unknown session the caller's array is left as it was; BroadcastSystemMessage then keeps
// its earlier recipients.
bool QMBINConnectionManager::GetSessionUserList(const String& session,
                                                Array<unsigned, Memory::kCategoryNetwork>& users) const {
    u32 index;
    if (!hSessions.SearchIndex(session, index)) return false;
    users = hSessions.GetValueAt(index);
    return true;
}

String QMBINConnectionManager::GetSessionForUserID(unsigned user) const {
    u32 index;
    return hUserSessions.SearchIndex(user, index) ? hUserSessions.GetValueAt(index) : String();
}

unsigned QMBINConnectionManager::GetSessionUserCount(const String& session) const {
    u32 index;
    return hSessions.SearchIndex(session, index) ? hSessions.GetValueAt(index).GetCount() : 0;
}

// ---- Assignments ----

bool QMBINConnectionManager::AssignBufferRequest(QMBINRequest* c, unsigned user) {
    if (c) c->SetUse(QMBINRequest::kUseMessages | QMBINRequest::kUseBroadcasts);
    Thread::ScopedLock lock(oConnectionsMutex);
    u32 index;
    // Each connection counts the message entries that name it, and this method keeps that count in
    // step. When user 7 moves from A to B, A loses one and B gains one; a null side, which is a
    // mere reservation, is not counted. Assigning the same connection again returns early and
    // leaves the count alone.
    if (hMessageRequests.SearchIndex(user, index)) {
        QMBINRequest*& entry = hMessageRequests.GetValueAt(index);
        if (entry == c) return true;
        if (entry) entry->CountAssignedUser(false);
        if (c) c->CountAssignedUser(true);
        entry = c;
        return true;
    }
    if (!hMessageRequests.Add(user, c)) return false;
    if (c) c->CountAssignedUser(true);
    return true;
}

// Voice entries are not counted on the connection: GetAssignedUserCount speaks of message entries
// alone, so replacing or removing an entry here needs no bookkeeping.
bool QMBINConnectionManager::AssignStreamRequest(QMBINRequest* c, unsigned user) {
    if (c) c->SetUse(QMBINRequest::kUseMessages | QMBINRequest::kUseBroadcasts | QMBINRequest::kUseVoice);
    Thread::ScopedLock lock(oConnectionsMutex);
    u32 index;
    if (hStreamRequests.SearchIndex(user, index)) {
        hStreamRequests.GetValueAt(index) = c;
        return true;
    }
    return hStreamRequests.Add(user, c);
}

// Removes both the message and the voice entry, and returns true even if the user had neither. The
// count is lowered before the entry goes, while the connection can still be read from it.
bool QMBINConnectionManager::RemoveAssignedRequest(unsigned user) {
    Thread::ScopedLock lock(oConnectionsMutex);
    u32 index;
    if (hMessageRequests.SearchIndex(user, index)) {
        if (QMBINRequest* c = hMessageRequests.GetValueAt(index)) c->CountAssignedUser(false);
        hMessageRequests.RemoveAt(index);
    }
    hStreamRequests.Remove(user);
    return true;
}

// True for a reserved user as well, whose entry holds null. GetBufferRequestForUser answers null
// for that same user, so the two are not interchangeable.
bool QMBINConnectionManager::HasAssignedBuffer(unsigned user) const {
    u32 index;
    return hMessageRequests.SearchIndex(user, index);
}

// Walks the entries in table order and counts n down at each match. With entries 3 to A, 5 to B
// and 8 to A in that order, asking for A with n = 1 passes 3, ignores 5 and returns 8; n = 2 gives
// kNoUser. Calling with n = 0, 1, 2 and so on lists a connection's users.
unsigned QMBINConnectionManager::GetAssignationBuffer(const QMBINRequest* c, unsigned n) const {
    for (u32 i = 0; i < hMessageRequests.GetCount(); ++i) {
        if (hMessageRequests.GetValueAt(i) != c) continue;
        if (n == 0) return hMessageRequests.GetKeyAt(i);
        --n;
    }
    return kNoUser;
}

// Reads the connection's own counter instead of walking the table, so it is right only while each
// change to hMessageRequests also adjusts that counter.
u32 QMBINConnectionManager::GetAssignedUserCount(const QMBINRequest* c) const {
    return c ? c->GetAssignedUserCount() : 0;
}

QMBINRequest* QMBINConnectionManager::GetBufferRequestForUser(unsigned user) const {
    u32 index;
    if (!hMessageRequests.SearchIndex(user, index)) return nullptr;
    QMBINRequest* c = hMessageRequests.GetValueAt(index);
    return c && !c->IsDead() ? c : nullptr;
}

QMBINRequest* QMBINConnectionManager::GetStreamRequestForUser(unsigned user) const {
    u32 index;
    if (!hStreamRequests.SearchIndex(user, index)) return nullptr;
    QMBINRequest* c = hStreamRequests.GetValueAt(index);
    return c && !c->IsDead() ? c : nullptr;
}

// Unlike the lookups by user, this one does not filter out dead connections; the first listed
// connection with the peer ID is returned.
QMBINRequest* QMBINConnectionManager::GetBufferRequestFromPeerID(const String& peer) const {
    for (QMBINRequest* c : aConnections)
        if (c && c->GetPeerID() == peer) return c;
    return nullptr;
}

// ---- Broadcasts ----

void QMBINConnectionManager::BroadcastSystemMessage(MessageBuilder::ServerCommandCode code, unsigned user,
                                                    unsigned extra) {
    // aRecipients is a member, so its content survives the call. With kNoUser, or a user who is in
    // no session, it is not refilled and the command goes to whoever it last held, or to what
    // SetRecipients put there.
    if (user != kNoUser) {
        const String session = GetSessionForUserID(user);
        if (!session.IsEmpty()) GetSessionUserList(session, aRecipients);
    }
    // The loop goes by user, not by connection: a connection that carries two of the recipients
    // gets the call twice. Reserved users and dead connections come back as null and are skipped.
    for (const unsigned recipient : aRecipients) {
        QMBINRequest* c = GetBufferRequestForUser(recipient);
        if (!c || c->IsLocal() || !(c->GetUse() & (QMBINRequest::kUseMessages | QMBINRequest::kUseBroadcasts)))
            continue;
        c->SendSystemMessage(code, user, extra, true);
    }
}

// Goes by connection and ignores sessions and aRecipients: each live accepted connection whose use
// includes voice gets the frame once.
void QMBINConnectionManager::BroadcastStream(unsigned len, const void* frame, unsigned) {
    for (QMBINRequest* c : aConnections)
        if (c && !c->IsDead() && !c->IsLocal() && (c->GetUse() & QMBINRequest::kUseVoice)) c->SendStream(len, frame);
}

// ---- Connections ----

QMBINRequest* QMBINConnectionManager::AddConnection(int socket) {
    QMBINRequest* c = nullptr;
    // On null the socket still belongs to the caller, which has to close it, as
    // TakeAcceptedSockets does.
    if (!Alloc(c, true, kQMBINConnectionManagerSourcePath, __LINE__, Memory::kCategoryNetwork)) return nullptr;
    c->SetNetworkManager(pNetworkManager);
    c->SetProtocol(static_cast<int>(iProtocol));
    c->SetSocket(socket);
    Thread::ScopedLock lock(oConnectionsMutex);
    aConnections.Add(c);
    return c;
}

void QMBINConnectionManager::RemoveConnection(QMBINRequest* c) {
    if (!c) return;
    Thread::ScopedLock lock(oConnectionsMutex);
    GameManager* games = pNetworkManager ? pNetworkManager->GetGameManager() : nullptr;
    // The index moves on only past entries that stay; after a removal the same index names another
    // entry, which must be looked at too.
    for (u32 i = 0; i < hMessageRequests.GetCount();) {
        if (hMessageRequests.GetValueAt(i) != c) {
            ++i;
            continue;
        }
        const u32 user = hMessageRequests.GetKeyAt(i);
        // Sent while the user is still in the session, because the broadcast finds its recipients
        // through that session. After RemoveUserUnlocked the user would have none, and the command
        // would go to the previous recipients.
        if (bHostMode) BroadcastSystemMessage(MessageBuilder::kServerCommandLeaveSession, user, 0);
        const String session = GetSessionForUserID(user);
        if (!session.IsEmpty()) RemoveUserUnlocked(session, user);
        // The broadcast may not have changed the table, but the index is searched again anyway.
        u32 index;
        if (hMessageRequests.SearchIndex(user, index)) {
            if (QMBINRequest* owner = hMessageRequests.GetValueAt(index)) owner->CountAssignedUser(false);
            hMessageRequests.RemoveAt(index);
        }
        // Without its entry a local user does not announce its leave a second time.
        if (games) games->RemoveGamePlayer(user);
    }
    // Voice entries are simply dropped. Leaving the session and the game was handled through the
    // message entries above.
    for (u32 i = 0; i < hStreamRequests.GetCount();) {
        if (hStreamRequests.GetValueAt(i) == c)
            hStreamRequests.RemoveAt(i);
        else
            ++i;
    }
    for (u32 i = 0; i < aConnections.GetCount();) {
        if (aConnections[i] == c)
            aConnections.RemoveAt(i);
        else
            ++i;
    }
}

// Frees a connection that the caller has already taken out of the list and the tables; it does not
// look there itself. Null is accepted, which lets callers pass an unset local pointer.
void QMBINConnectionManager::DeleteConnection(QMBINRequest* c) {
    if (!c) return;
    {
        // The worker reads the local connection when it probes for a LAN server.
        Thread::ScopedLock lock(oConnectionsMutex);
        if (c == pLocalMessageRequest) pLocalMessageRequest = nullptr;
        if (c == pLocalStreamRequest) pLocalStreamRequest = nullptr;
    }
    Free(c);
}

// With removeEach, each connection goes through RemoveConnection, so its users also leave their
// session and the game. Without it the list and the assignment tables are emptied at once, with no
// leave command and no call to the game. Reset uses the first way, SetHost and the destructor the
// second.
void QMBINConnectionManager::DeleteAllConnections(bool removeEach) {
    Array<QMBINRequest*, Memory::kCategoryNetwork> taken;
    if (removeEach) {
        // Each pass must shorten the list, or the loop would not end. RemoveConnection drops all
        // occurrences of c but returns at once for null, so a null slot is removed by hand.
        while (!aConnections.IsEmpty()) {
            QMBINRequest* c = aConnections[0];
            if (c) {
                RemoveConnection(c);
                taken.Add(c);
            } else {
                Thread::ScopedLock lock(oConnectionsMutex);
                aConnections.RemoveAt(0);
            }
        }
    }
    {
        Thread::ScopedLock lock(oConnectionsMutex);
        for (QMBINRequest* c : aConnections)
            if (c) taken.Add(c);
        aConnections.RemoveAll(false);
        hMessageRequests.RemoveAll(true);
        hStreamRequests.RemoveAll(true);
    }
    // Deleted outside the lock: a connection's goodbye takes it.
    for (QMBINRequest* c : taken) DeleteConnection(c);
}

// Replaces the local pair. The assignment tables are not touched, so entries naming the old pair
// must be gone beforehand; SetHost and Reset see to that by calling DeleteAllConnections first.
QMBINRequest* QMBINConnectionManager::CreateLocalRequest() {
    // Copies are needed because DeleteConnection nulls the members while the loop below still
    // works through both.
    QMBINRequest* old[2] = {pLocalMessageRequest, pLocalStreamRequest};
    {
        Thread::ScopedLock lock(oConnectionsMutex);
        for (QMBINRequest* c : old) {
            for (u32 i = 0; c && i < aConnections.GetCount(); ++i) {
                if (aConnections[i] != c) continue;
                aConnections.RemoveAt(i);
                break;
            }
        }
    }
    for (QMBINRequest* c : old) DeleteConnection(c);
    // Without a network manager the old pair is gone and no new one is made, so both local
    // pointers stay null.
    if (!pNetworkManager) return nullptr;

    QMBINRequest* made[2] = {nullptr, nullptr};
    // The first connection carries commands and broadcasts, the second voice alone; the order
    // matches made[0] and made[1] below.
    const u8 uses[2] = {QMBINRequest::kUseMessages | QMBINRequest::kUseBroadcasts, QMBINRequest::kUseVoice};
    for (int i = 0; i < 2; ++i) {
        if (!Alloc(made[i], true, kQMBINConnectionManagerSourcePath, __LINE__, Memory::kCategoryNetwork)) continue;
        made[i]->SetNetworkManager(pNetworkManager);
        made[i]->SetProtocol(static_cast<int>(iProtocol));
        made[i]->SetUse(uses[i]);
    }
    Thread::ScopedLock lock(oConnectionsMutex);
    pLocalMessageRequest = made[0];
    pLocalStreamRequest = made[1];
    for (QMBINRequest* c : made)
        if (c) aConnections.Add(c);
    return pLocalStreamRequest;
}

// ---- Modes ----

void QMBINConnectionManager::ClearCurrentServer() {
    // The current server is recorded twice, in the client's infos and in the kernel's, and both
    // must be reset together. Only the status and the current keys are cleared; the known servers
    // stay in their tables. Either side may be missing and is then skipped.
    if (!pNetworkManager) return;
    if (NetworkInfos* c = pNetworkManager->GetNetworkInfos()) {
        c->iCurrentServerStatus = NetworkInfos::kStatusNone;
        c->iCurrentSessionStatus = NetworkInfos::kStatusNone;
        c->iCurrentServerKey = 0;
        c->iCurrentSessionKey = 0;
    }
    Kernel* kernel = pNetworkManager->GetKernel();
    if (Kernel::NetworkInfos* k = kernel ? kernel->GetNetworkInfos() : nullptr) {
        k->iServerStatus = Kernel::NetworkInfos::kConnectionStatusNone;
        k->iSessionStatus = Kernel::NetworkInfos::kConnectionStatusNone;
        k->iCurrentServerID = 0;
        k->iCurrentSessionID = 0;
    }
}

void QMBINConnectionManager::SetHost(const String& host, u16 port) {
    bClearOnExit = false;
    // The worker has to be gone before the connections are deleted, since a pass might still be
    // using them.
    StopWorker();
    bClearOnExit = true;
    DeleteAllConnections(false);
    CreateLocalRequest();
    if (pLocalMessageRequest) pLocalMessageRequest->SetHost(host, port);
    if (pLocalStreamRequest) pLocalStreamRequest->SetHost(host, port);
    // Leaving the server also ends host mode and frees the listener, whereas a real host and port
    // leave both alone. The fresh local pair stays in place either way.
    if (host.GetCharCount() < 1 || port == 0xFFFF) {
        QMBINRequest* listener = pHostRequest.exchange(nullptr);
        Free(listener);
        bHostMode = false;
        ClearCurrentServer();
        // Raised again after the worker has ended: while it stands, IsStopAsked is true and
        // RunOneFrame passes over accepted sockets and connections.
        SetWantStop();
        return;
    }
    StartWorker();
}

void QMBINConnectionManager::CreateHost(u16 port) {
    // Port 0 is turned into 0xFFFF, so both end host mode below, but only port 0 also stops the
    // worker. With 0xFFFF the worker goes on serving the other connections.
    if (iProtocol == kProtocolTCP && port == 0) {
        port = 0xFFFF;
        StopWorker();
    }
    if (port == 0xFFFF) {
        bHostMode = false;
        // Only disconnected, not freed: the worker may be running and hold the pointer, and a
        // later CreateHost uses the same listener again.
        if (QMBINRequest* listener = pHostRequest.load()) listener->Disconnect();
        ClearCurrentServer();
        return;
    }
    QMBINRequest* listener = pHostRequest.load();
    if (!listener) {
        if (!Alloc(listener, true, kQMBINConnectionManagerSourcePath, __LINE__, Memory::kCategoryNetwork)) return;
        listener->SetNetworkManager(pNetworkManager);
        listener->SetProtocol(static_cast<int>(iProtocol));
        pHostRequest = listener;
    } else {
        listener->Disconnect();
    }
    if (!listener->CreateHost(port)) return;
    if (pNetworkManager) EnterHostMode(port);
    StartWorker();
}

// Registers this machine as a server in the client's and the kernel's infos, then logs the host's
// own user in through the local connection. It needs pHostRequest and pNetworkManager to be set,
// which CreateHost checks before the call.
void QMBINConnectionManager::EnterHostMode(u16 port) {
    bHostMode = true;
    String name = pHostRequest.load()->GetHostName();
    name += ":";
    name += String(static_cast<int>(port));
    // The server key is the CRC-32 of the host name and port, so "lan-pc" on port 5000 is hashed
    // as "lan-pc:5000". Hosting again under the same name and port gives the same key and so
    // refills the same entry.
    const u32 serverKey = Crc32::Compute(name.GetText());
    const u32 sessionKey = Crc32::Compute(kDefaultSession);

    if (NetworkInfos* c = pNetworkManager->GetNetworkInfos()) {
        c->oQMBINServers.AddEmpty(serverKey);
        u32 index;
        if (c->oQMBINServers.SearchIndex(serverKey, index)) {
            ServerInfos& server = c->oQMBINServers.GetValueAt(index);
            server.sName = name;
            server.sSessionText = kDefaultSession;
            server.iKey = serverKey;
            SessionInfos session;
            session.sName = kDefaultSession;
            server.oSessions.Add(sessionKey, session);
        }
        c->iCurrentServerStatus = NetworkInfos::kStatusConnected;
        // The server counts as connected at once because it is this machine; the session is only
        // pending, as the login is not sent until the end of this method.
        c->iCurrentSessionStatus = NetworkInfos::kStatusPending;
        c->iCurrentServerKey = serverKey;
        c->iCurrentSessionKey = sessionKey;
    }
    Kernel* kernel = pNetworkManager->GetKernel();
    if (Kernel::NetworkInfos* k = kernel ? kernel->GetNetworkInfos() : nullptr) {
        k->oServers.AddEmpty(serverKey);
        u32 index;
        if (k->oServers.SearchIndex(serverKey, index)) {
            Kernel::ServerInfos& server = k->oServers.GetValueAt(index);
            server.sName = name;
            Kernel::SessionInfos session;
            session.sName = kDefaultSession;
            server.oSessions.Add(sessionKey, session);
        }
        k->iServerStatus = Kernel::NetworkInfos::kConnectionStatusConnected;
        k->iSessionStatus = Kernel::NetworkInfos::kConnectionStatusPending;
        k->iCurrentServerID = serverKey;
        k->iCurrentSessionID = sessionKey;
    }

    if (!pLocalMessageRequest) CreateLocalRequest();
    for (QMBINRequest* c : {pLocalMessageRequest, pLocalStreamRequest}) {
        if (!c) continue;
        c->SetServerVersion(2);
        c->SetClientVersion(2);
    }
    QMBINUsers users;
    GetUsers(users);
    // Without a running game there is no user to log in, and the session stays pending.
    if (users.bHasGame && pLocalMessageRequest)
        pLocalMessageRequest->SendSystemMessage(MessageBuilder::kServerCommandLogin, users.iDefaultUserID, 0, false);
}

void QMBINConnectionManager::SearchLANServerOnPort(u16 port) {
    // The search values are stored before the worker is started, so that its first pass finds
    // them. A worker that is already running picks up the atomic ones without a restart.
    iSearchPort = port;
    iSearchedPort = port;
    iSearchOctet = 1;
    if (iProtocol != kProtocolTCP) return;
    if (port == 0) StopWorker();
    TCP_SearchLANServerOnPort(port);
}

void QMBINConnectionManager::TCP_SearchLANServerOnPort(u16) {
    if (!IsRunning() || GetWantStop()) StartWorker();
}

// Tears down listener, users and connections, makes a new local pair, and restarts the worker only
// if it was running and not asked to stop. That state is read before StopWorker, after which it
// would be lost.
void QMBINConnectionManager::Reset() {
    // A worker that is ending is not started again: the thread clears its own stop request just
    // before it ends, but a stop by itself stays recorded until the frame has dealt with it.
    const bool running = IsRunning() && !IsStopAsked();
    StopWorker();
    QMBINRequest* listener = pHostRequest.exchange(nullptr);
    Free(listener);
    // Host mode ends before the connections are removed, so RemoveConnection sends no leave
    // commands to clients that are being dropped as well. The users still leave their session and
    // the game.
    bHostMode = false;
    ClearCurrentServer();
    DeleteAllConnections(true);
    CreateLocalRequest();
    if (running) StartWorker();
}

// ---- Frame ----

void QMBINConnectionManager::PublishUsers() {
    QMBINUsers users;
    // Captured into a local first, so the lock is held just for the copy and the worker is not
    // kept waiting while the game is read.
    users.Capture(pNetworkManager);
    Thread::ScopedLock lock(oUsersMutex);
    oPublishedUsers = users;
}

void QMBINConnectionManager::GetUsers(QMBINUsers& users) const {
    if (IsMainThread()) {
        users.Capture(pNetworkManager);
        return;
    }
    Thread::ScopedLock lock(oUsersMutex);
    users = oPublishedUsers;
}

void QMBINConnectionManager::TakeAcceptedSockets() {
    Array<int, Memory::kCategoryNetwork> sockets;
    // The frame does not wait for the worker: if the lock is taken, the sockets stay queued until
    // a later frame. The swap empties the queue in one step, so the slower work below runs without
    // the lock.
    if (!oAcceptMutex.TryLock()) return;
    sockets.Swap(aAcceptedSockets);
    oAcceptMutex.Unlock();
    for (const int socket : sockets) {
        // Counted afresh for each socket, since the one before may have become a client. With 63
        // clients and two waiting sockets, the first is accepted and the second finds 64 and is
        // closed.
        u32 clients = 0;
        for (const QMBINRequest* c : aConnections) clients += c && !c->IsLocal() ? 1 : 0;
        if (clients >= kMaxClients) {
            Log::WarningF(Log::kCategoryNetwork, "QMBIN host full: client refused (%u clients)", clients);
            NetworkSocket::Close(socket);
            continue;
        }
        if (QMBINRequest* c = AddConnection(socket))
            c->SetLocal(false);
        else
            NetworkSocket::Close(socket);
    }
}

// The order matters: users are published before anything else, connections are handed over only
// while no stop is asked, and leaving or resetting comes last, when the walk over the list has
// ended.
void QMBINConnectionManager::RunOneFrame() {
    PublishUsers();
    if (bClearPending.exchange(false)) ClearCurrentServer();
    UpdateLANSearch();
    const bool stopAsked = IsStopAsked();
    if (!stopAsked) {
        TakeAcceptedSockets();
        const u32 wanted = aRecipients.GetCount() + hMessageRequests.GetCount();
        // Grow takes the increase, not the new size: with a capacity of 1024, 700 recipients and
        // 400 message entries, 1100 are wanted and 76 are added.
        if (aRecipients.GetCapacity() < wanted) aRecipients.Grow(wanted - aRecipients.GetCapacity());
        for (u32 i = 0; i < aConnections.GetCount();) {
            QMBINRequest* c = aConnections[i];
            if (c && c->IsDead()) {
                // The worker gives up on a server by declaring its connection dead and asking
                // itself to stop in one pass under the connections lock, while this walk reads the
                // list without it and can see the first before the second. Seen under the lock, a
                // stop means the connection is left to the reset below, which also replaces the
                // local connections; removing it here would take the local connection and its
                // users away and leave nothing to reset.
                if (IsStopAskedUnderLock()) break;
                RemoveConnection(c);
                DeleteConnection(c);
                continue;
            }
            ++i;
            if (!c) continue;
            if (c->GetInputSystemMessages()) c->ProcessSystem();
            if (c->GetInputAIMessages()) c->ProcessAIMessages();
            if (c->GetInputStream()) c->ProcessStream();
        }
    }
    if (bLeavePending) {
        bLeavePending = false;
        // SetHost deletes all connections, so it has to wait until the walk above no longer holds
        // one of them.
        SetHost("", 0xFFFF);
    }
    // Read once: a stop the worker decides after this reading waits for the next frame.
    const bool stoppedByItself = bStoppedByItself.load();
    // A reset empties hMessageRequests, so the count also keeps a standing stop request from
    // causing a new reset in each frame.
    if ((GetWantStop() || stoppedByItself) && hMessageRequests.GetCount() > 0) Reset();
    // The flag is cleared only once the worker has really ended; if it is still finishing, a later
    // frame clears it.
    if (stoppedByItself && !IsRunning()) bStoppedByItself = false;
}

// ---- Builders ----

bool QMBINConnectionManager::BuildAIMessage(CommandBuffer* messages, u32 sender, u32 target, Buffer* out) {
    // Frames the next unread record and appends it to out. True means the caller is done with this
    // record; false means it was framed but is still unread, so the next call meets it again.
    if (!messages) return true;
    const u32 at = messages->GetReadOffset();
    const u32 unread = messages->GetUnreadSize();
    // A record is a 16-bit size, low byte first, then the type byte and the rest. The size leaves
    // out its own two bytes: 05 01 means 261, so the record takes 263 bytes.
    const u8* record = messages->GetData() + at;
    // A record cut short cannot be framed: the rest of the buffer is passed over.
    const u32 size = unread >= 3 ? static_cast<u32>(record[0] | (record[1] << 8)) : 0;
    if (unread < 3 || size + 2 > unread) {
        messages->SetReadOffset(messages->GetSize());
        return true;
    }
    const u8 type = record[2];
    // With no output buffer the record is stepped over without being framed, which also moves past
    // a type 34 record that earlier calls left unread.
    if (!out) {
        messages->SetReadOffset(at + size + 2);
        return true;
    }
    const u8 kind = type == 34 ? QMBINFrame::kKindSceneBroadcast : QMBINFrame::kKindUserMessage;
    QMBINFrame::AppendHeader(out, sTag, kind, size + 2, sender, target);
    out->AddDataGeometric(size + 2, record);
    // The read offset stays put so that the same scene record can be framed again for another
    // target.
    if (type == 34) return false;
    messages->SetReadOffset(at + size + 2);
    return true;
}

// Replaces the content of out, whereas BuildAIMessage appends to it. The staging buffer is a
// member, so two calls must not overlap.
bool QMBINConnectionManager::BuildAudioStream(Buffer* audio, u32 sender, u32 target, u32 format, Buffer* out) {
    if (!audio || !out) return true;
    // The audio is copied before out is emptied, so the result would hold even if both were the
    // same buffer.
    oStagingBuffer.SetDataSize(0);
    oStagingBuffer.Reserve(audio->GetSize());
    oStagingBuffer.AddData(audio->GetSize(), audio->GetData());
    out->SetDataSize(0);
    // The extra 8 bytes are the two 32-bit fields that follow, the audio size and the format: 160
    // bytes of audio give a payload of 168.
    QMBINFrame::AppendHeader(out, sTag, QMBINFrame::kKindAudio, oStagingBuffer.GetSize() + 8, sender, target);
    QMBINFrame::AppendU32(out, oStagingBuffer.GetSize());
    QMBINFrame::AppendU32(out, format);
    out->AddData(oStagingBuffer.GetSize(), oStagingBuffer.GetData());
    return true;
}

void QMBINConnectionManager::RestartPingTimer() {
    Thread::ScopedLock lock(oPingTimerMutex);
    oPingTimer.Reset();
}

float QMBINConnectionManager::GetPingTimerElapsed() {
    Thread::ScopedLock lock(oPingTimerMutex);
    // Updated and read under one lock, so that a restart from another thread cannot fall between
    // the two.
    oPingTimer.Update();
    return oPingTimer.GetElapsed();
}

}  // namespace ClientCore
}  // namespace Velmora
