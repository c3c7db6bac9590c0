// Owns every QMBIN connection of the client and the worker thread that serves their sockets. As a
// client its two local connections (messages, voice) talk to the server chosen with SetHost; as a
// LAN host a listener accepts clients, the manager keeps the session "Default" and its users,
// relays their traffic, and its own local connections loop back to the host's logic; beside either
// the worker can search the local network for a server. It maps users to the connections that
// carry their messages and voice, and every frame hands each connection's received frames on.
#pragma once

#include <atomic>
#include <initializer_list>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/QMBIN/QMBINUsers.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::Buffer;
using EngineCore::CommandBuffer;
using EngineCore::IntegerHashTable;
using EngineCore::StringHashTable;
using EngineCore::u16;

class NetworkManager;
class QMBINRequest;

// Public operations run on the main thread unless noted; the worker connects, sends, receives
// and searches.
class QMBINConnectionManager : public EngineCore::Thread {
public:
    enum Protocol { kProtocolTCP = 1, kProtocolBLT = 2, kProtocolPSP = 3, kProtocolWII = 4 };
    // The one session a host keeps.
    static constexpr const char* kDefaultSession = "Default";
    // A host closes the sockets of further clients.
    static constexpr u32 kMaxClients = 64;
    // The users one connection may bring: a client's connection to a host carries its local users,
    // a few; a server's connection to a client the users of its session. Further users are dropped
    // with a warning, so that a flood of logins or scenes cannot grow the tables and the game's
    // users without bound.
    static constexpr u32 kMaxUsersPerClient = 8;
    static constexpr u32 kMaxUsersPerServer = 1024;
    static constexpr u32 kNoUser = 0xFFFFFFFFu;

    QMBINConnectionManager();
    // Stops the worker and deletes every connection.
    ~QMBINConnectionManager() override;

    static bool IsProtocolAvailable(Protocol protocol) { return protocol == kProtocolTCP; }
    void SetNetworkManager(NetworkManager* manager) { pNetworkManager = manager; }
    NetworkManager* GetNetworkManager() const { return pNetworkManager; }
    void SetTag(const String& tag) { sTag = tag; }
    const String& GetTag() const { return sTag; }
    int GetProtocol() const { return static_cast<int>(iProtocol); }
    bool IsHostMode() const { return bHostMode.load(); }

    // Sessions (the tables change under the connections lock; main thread).
    bool AddUserToSession(const String& session, unsigned user);
    bool RemoveUserFromSession(const String& session, unsigned user);
    // Both threads (the worker holds the connections lock while it reads).
    bool GetSessionUserList(const String& session, Array<unsigned, Memory::kCategoryNetwork>& users) const;
    String GetSessionForUserID(unsigned user) const;
    unsigned GetSessionUserCount(const String& session) const;
    String GetSessionNameAt(unsigned index) const { return hSessions.GetKeyAt(index); }
    unsigned GetSessionCount() const { return hSessions.GetCount(); }

    // Assignments: a null connection reserves the user.
    bool AssignBufferRequest(QMBINRequest* c, unsigned user);
    bool AssignStreamRequest(QMBINRequest* c, unsigned user);
    bool RemoveAssignedRequest(unsigned user);
    bool HasAssignedBuffer(unsigned user) const;
    // Both threads: the user of the (n+1)-th message entry naming c; kNoUser when none.
    unsigned GetAssignationBuffer(const QMBINRequest* c, unsigned n) const;
    // The number of message entries naming c (none for null).
    u32 GetAssignedUserCount(const QMBINRequest* c) const;
    // Both threads: null for no entry, a reserving entry or a dead connection.
    QMBINRequest* GetBufferRequestForUser(unsigned user) const;
    QMBINRequest* GetStreamRequestForUser(unsigned user) const;
    QMBINRequest* GetBufferRequestFromPeerID(const String& peer) const;
    QMBINRequest* GetStreamRequestFromPeerID(const String& peer) const { return GetBufferRequestFromPeerID(peer); }

    // The command about user to every member of the user's session (else to the recipients of the
    // previous broadcast) that has a live accepted connection.
    void BroadcastSystemMessage(MessageBuilder::ServerCommandCode code, unsigned user, unsigned extra);
    void BroadcastStream(unsigned len, const void* frame, unsigned unused);
    const Array<unsigned, Memory::kCategoryNetwork>& GetRecipients() const { return aRecipients; }
    void SetRecipients(const Array<unsigned, Memory::kCategoryNetwork>& users) { aRecipients = users; }

    QMBINRequest* AddConnection(int socket);
    // Both threads: the connection's users leave (told to the session on a host), it leaves the
    // tables and the list; it is not deleted.
    void RemoveConnection(QMBINRequest* c);
    // New local message and voice connections; the voice one.
    QMBINRequest* CreateLocalRequest();
    QMBINRequest* GetLocalMessageRequest() const { return pLocalMessageRequest; }
    QMBINRequest* GetLocalStreamRequest() const { return pLocalStreamRequest; }
    QMBINRequest* GetHostRequest() const { return pHostRequest.load(); }
    u32 GetConnectionCount() const { return aConnections.GetCount(); }
    QMBINRequest* GetConnectionAt(u32 index) const { return aConnections[index]; }

    // Client mode on host:port; an empty host or port 0xFFFF leaves the server.
    void SetHost(const String& host, u16 port);
    // Host mode on port; 0 or 0xFFFF ends it.
    void CreateHost(u16 port);
    void SearchLANServerOnPort(u16 port);
    int GetSearchPort() const { return iSearchPort.load(); }
    void Reset();
    // Leaves the server (SetHost("", 0xFFFF)) once the frame's connections are processed: a
    // connection that learns it was refused cannot delete itself.
    void RequestLeaveServer() { bLeavePending = true; }
    void RunOneFrame();

    // Frame builders of the game manager.
    bool BuildAIMessage(CommandBuffer* messages, u32 sender, u32 target, Buffer* out);
    bool BuildAudioStream(Buffer* audio, u32 sender, u32 target, u32 format, Buffer* out);

    // The running game's users: read from the game on the main thread, from the copy the main
    // thread last published on the worker.
    void GetUsers(QMBINUsers& users) const;
    // Main thread: publishes the game's users for the worker.
    void PublishUsers();

    // Any thread; restarted whenever a ping is built.
    void RestartPingTimer();
    float GetPingTimerElapsed();
    float GetLastPingDelay() const { return fLastPingDelay.load(); }
    void SetLastPingDelay(float seconds) { fLastPingDelay = seconds; }

    // The first IPv4 address of the machine's interfaces, skipping loopback unless there is no
    // other (host order); 0xFFFFFFFF when there is none.
    static u32 GetLocalAddress();
    // Tests: the address GetLocalAddress answers (0 restores the interfaces' own).
    static void SetLocalAddressOverride(u32 hostOrderAddress);

protected:
    int Run() override;
    virtual int TCP_Run();

public:
    // Whether the caller is the thread that made the manager (the main thread).
    bool IsMainThread() const;

private:
    void StopWorker();
    void StartWorker();
    // Main thread: whether the worker has been asked to stop, read between two of its passes.
    bool IsStopAskedUnderLock() const;
    // Main thread: whether the worker has been asked to stop, or stopped by itself and the frame
    // has not yet dealt with it.
    bool IsStopAsked() const;
    // Worker: ends the worker on its own decision, which the next frame sees even after the
    // thread has gone and its own stop request with it.
    void StopByItself();
    void ClearCurrentServer();
    void DeleteConnection(QMBINRequest* c);
    // Both threads; the caller holds the connections lock or is the main thread.
    QMBINRequest* FindBufferEntry(unsigned user, bool* found) const;
    void RemoveUserUnlocked(const String& session, unsigned user);
    void EnterHostMode(u16 port);
    // Main thread: takes every connection out of the list and the tables, then deletes them.
    void DeleteAllConnections(bool removeEach);
    void TakeAcceptedSockets();
    // Main thread: stops a search the client no longer waits for, and records what the worker
    // found.
    void UpdateLANSearch();
    // Worker steps.
    void ServiceListener(QMBINRequest* listener);
    // False when the connection is to be left out of this pass.
    bool ServiceConnection(QMBINRequest* c);
    // Connects a closed local connection, at once the first time, and queues the login of a
    // message connection.
    void ConnectLocal(QMBINRequest* c);
    // False when the connection is to be left out of this pass.
    bool IdleCheck(QMBINRequest* c);
    void QueueLocalCommands(QMBINRequest* c, std::initializer_list<MessageBuilder::ServerCommandCode> codes);
    void RaiseIdleCount() { iIdleCount = iIdleCount < 10 ? iIdleCount + 1 : 10; }
    void TCP_SearchLANServerOnPort(u16 port);
    void _TCP_SearchLANServerOnPort();
    bool ProbeLANAddress(u32 address, u16 port);

    std::atomic<QMBINRequest*> pHostRequest;
    QMBINRequest* pLocalMessageRequest;
    QMBINRequest* pLocalStreamRequest;
    Array<QMBINRequest*, Memory::kCategoryNetwork> aConnections;
    Array<int, Memory::kCategoryNetwork> aAcceptedSockets;
    Array<unsigned, Memory::kCategoryNetwork> aRecipients;
    StringHashTable<Array<unsigned, Memory::kCategoryNetwork>, Memory::kCategoryNetwork> hSessions;
    IntegerHashTable<String, Memory::kCategoryNetwork> hUserSessions;
    IntegerHashTable<QMBINRequest*, Memory::kCategoryNetwork> hMessageRequests;
    IntegerHashTable<QMBINRequest*, Memory::kCategoryNetwork> hStreamRequests;
    mutable EngineCore::Thread::Mutex oConnectionsMutex;
    EngineCore::Thread::Mutex oAcceptMutex;
    NetworkManager* pNetworkManager;
    EngineCore::Thread::Mutex oPingTimerMutex;
    EngineCore::Timer oPingTimer;
    std::atomic<float> fLastPingDelay;
    std::atomic<bool> bClearOnExit;
    // Set by a worker that ended by itself; the main thread then clears the current server.
    std::atomic<bool> bClearPending;
    // Set by a worker that decided to stop; cleared by the frame once the worker has gone, and
    // when a worker starts.
    std::atomic<bool> bStoppedByItself;
    std::atomic<bool> bHostMode;
    bool bLeavePending;
    std::atomic<int> iSearchPort;
    std::atomic<u32> iSearchOctet;
    // The port of the last search, for the record of the server it finds.
    int iSearchedPort;
    u32 iIdleCount;
    u32 iProtocol;
    String sTag;
    Buffer oStagingBuffer;
    // What the LAN search found, for the main thread: the server's dotted address, and whether the
    // search ended.
    EngineCore::Thread::Mutex oSearchMutex;
    String sSearchFound;
    bool bSearchEnded;
    // The users the worker routes with.
    mutable EngineCore::Thread::Mutex oUsersMutex;
    QMBINUsers oPublishedUsers;
    void* pMainThread;
};

}  // namespace ClientCore
}  // namespace Velmora
