// One QMBIN connection: a client's own message or voice connection to its server, a connection a
// LAN host accepted from a client, or the host's listener. The connection worker connects, sends,
// receives and splits the byte stream into frames, routing them into one of two receive sets; the
// main thread queues outgoing frames and takes what arrived from the other set.
#pragma once

#include <atomic>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "EngineCore/LowLevel/Core/Memory/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace EngineCore {
class SNDStream;
}

namespace ClientCore {

using EngineCore::u16;
using EngineCore::u8;

class NetworkManager;
class QMBINConnectionManager;
struct QMBINUsers;
namespace QMBINFrame {
class PayloadReader;
}

class QMBINRequest {
public:
    // Use bits.
    enum Use : u8 { kUseMessages = 0x1, kUseBroadcasts = 0x2, kUseVoice = 0x4 };
    static constexpr u32 kWorkingBufferSize = 1u << 20;

    QMBINRequest();
    // Says goodbye (Disconnect) first.
    ~QMBINRequest();
    QMBINRequest(const QMBINRequest&) = delete;
    QMBINRequest& operator=(const QMBINRequest&) = delete;

    void SetNetworkManager(NetworkManager* manager) { pNetworkManager = manager; }
    NetworkManager* GetNetworkManager() const { return pNetworkManager; }
    void SetProtocol(int protocol) { iProtocol = static_cast<u32>(protocol); }
    int GetProtocol() const { return static_cast<int>(iProtocol); }
    void SetSocket(int socket) { iSocket = socket; }
    int GetSocket() const { return iSocket.load(); }
    void SetPeerID(const char* peer) { sPeerID = peer; }
    const String& GetPeerID() const { return sPeerID; }
    const String& GetHostName() const { return sHost; }
    u16 GetHostPort() const { return iPort; }
    Buffer* GetWorkingBuffer() { return &oWorkingBuffer; }

    void SetLocal(bool local) { bLocal = local; }
    bool IsLocal() const { return bLocal.load(); }
    // A server was set (the host and port are no longer the initial "LocalHost" and 0xFFFF).
    bool IsValid() const { return iPort != 0xFFFF && !(sHost == "LocalHost"); }
    bool IsDead() const { return bDead.load() || bConnectFailed.load(); }
    void SetDead() { bDead = true; }
    // The socket is open or a peer identifier is set.
    bool Connected() const { return iSocket.load() >= 0 || !sPeerID.IsEmpty(); }
    bool HasFailed() const { return bFailed.load(); }
    u8 GetUse() const { return iUse.load(); }
    void SetUse(u8 use) { iUse = use; }
    // 0 not yet known, then 1 or 2.
    u8 GetServerVersion() const { return iServerVersion.load(); }
    void SetServerVersion(u8 version) { iServerVersion = version; }
    u8 GetClientVersion() const { return iClientVersion.load(); }
    void SetClientVersion(u8 version) { iClientVersion = version; }
    bool IsPingPending() const { return bPingPending.load(); }
    void SetPingPending(bool pending) { bPingPending = pending; }
    u32 GetRetryCount() const { return iRetryCount.load(); }
    void SetRetryCount(u32 count) { iRetryCount = count; }
    // The users whose message entry names this connection, kept by the connection manager as it
    // assigns and removes them.
    u32 GetAssignedUserCount() const { return iAssignedUsers.load(); }
    void CountAssignedUser(bool added) { added ? ++iAssignedUsers : --iAssignedUsers; }
    // Main thread: true only the first time the connection is found bringing more users than it
    // may, so that what is dropped is reported once.
    bool TakeUserCapWarning() {
        const bool first = !bUserCapWarned;
        bUserCapWarned = true;
        return first;
    }

    // Main thread, with the worker stopped: a new server (the old one is left when it differs); the
    // failure flags and the retry count are cleared in every case.
    void SetHost(const String& host, u16 port);
    // Main thread: a local connection's users leave the session, the connection leaves the manager
    // and what is queued goes out before the socket closes.
    void Disconnect();
    void Stop();
    int GetNetworkError() const { return iNetworkError.load(); }
    // The ping of the local users, unless one is pending already.
    void Ping();

    // Queuing (main thread; the worker also queues system commands and forwards frames). On a
    // host's own connection nothing reaches a socket: the frames land in its main-thread inputs.
    void SendAIMessages(unsigned len, const void* frame);
    void SendBroadcastAIMessages(unsigned len, const void* frame);
    bool SendSystemMessage(MessageBuilder::ServerCommandCode code, unsigned user, unsigned extra, bool asServer);
    void SendStream(unsigned len, const void* frame);

    // Main thread: move received data into the main-thread inputs; true when the input holds data.
    bool GetInputSystemMessages();
    bool GetInputAIMessages();
    bool GetInputStream();
    CommandBuffer& GetSystemInput() { return oSystemInput; }
    CommandBuffer& GetAIInput() { return oAIInput; }
    Buffer& GetStreamInput() { return oStreamInput; }
    // Hands the AI input to the running game's message manager and empties it.
    bool ProcessAIMessages();
    // Handles the system frames of the input, answering on this connection and to the session,
    // and drops them.
    void ProcessSystem();
    // Relays (on a host) and plays the voice frames of the stream input; a frame whose audio has
    // not all arrived stays for the next call.
    void ProcessStream();
    // The stream received voice plays through; null until the first block played.
    EngineCore::SNDStream* GetVoiceStream() const { return pVoiceStream; }

    // Appends the frames of one system command for this connection; true when out grew.
    bool BuildSystem(MessageBuilder::ServerCommandCode code, u32 user, u32 extra, Buffer* out, bool asServer);

    // Worker thread.
    // Something waits to be sent (also when the main thread is queuing right now).
    bool HasQueuedOutput();
    // Send and receive on the open socket; without one they answer false and connect nothing: the
    // worker alone connects, and logs in on every connection it opens (QMBINConnectionManager).
    bool Send();
    bool Receive();
    // A socket was opened since the server was set: a later one is a reconnection, which waits.
    bool HasConnectedOnce() const { return bConnectedOnce.load(); }
    bool Connect();
    bool Reconnect();
    bool CreateHost(u16 port);
    int SendData(const Buffer& data);
    int ReceiveData(Buffer* data);
    bool IdleTimeOut();
    void ResetIdleTimeOut();
    // Seconds since the last ping or reconnection attempt.
    float GetReconnectElapsed();
    void RestartReconnectTimer();
    // Splits whole frames off the front of data and routes them; the number of bytes consumed.
    u32 SplitWorkingBuffer(Buffer* data, CommandBuffer* ai, CommandBuffer* system, Buffer* stream);

private:
    struct ReceiveSet {
        CommandBuffer oAI;
        CommandBuffer oSystem;
        Buffer oStream;
        EngineCore::Thread::Mutex oMutex;
        bool IsEmpty() const { return oAI.GetSize() == 0 && oSystem.GetSize() == 0 && oStream.GetSize() == 0; }
    };
    enum class Input { AI, System, Stream };

    QMBINConnectionManager* GetManager() const;
    // The local connection of a host: its traffic loops back instead of using a socket.
    bool IsHostLoopback() const;
    bool TakeInput(Input input);
    void RestartTimers();
    // Drops a connection that sent an unacceptable frame: an accepted one dies, a local one closes
    // its socket and reconnects as after any closure.
    void DropConnection(const char* reason);
    // The routing of one complete frame of the splitter.
    void RouteBroadcast(u8* frame, u32 length, bool sceneOnly, const QMBINUsers& users, CommandBuffer* ai);
    void RouteUserMessage(const u8* frame, u32 length, const QMBINUsers& users, CommandBuffer* ai);
    // The users whose frames an accepted connection may carry.
    bool IsAssignedHere(u32 user) const;
    // On a host, what a client may send: no server frames, and commands about its own users only
    // (logins and pings aside).
    bool AcceptsSystemFrame(u8 kind, u32 user, u32 command) const;
    void ProcessSystemFrame(u8 kind, u32 user, u32 command, QMBINFrame::PayloadReader& payload);
    // A host's relay of one voice frame to the speaker's listeners; true when one of them is a user
    // of this machine.
    bool RelayVoice(const Buffer& frame, u32 speaker);
    // One block through the connection's stream, which a new format registers again.
    void PlayVoice(u32 speaker, u32 format, const u8* audio, u32 size);
    void AppendToSendBuffer(const void* bytes, u32 size, bool voice);

    // System frames of one command for one user (BuildSystem's step 4).
    bool BuildSystemFor(MessageBuilder::ServerCommandCode code, u32 user, u32 extra, Buffer* out, bool asServer,
                        const QMBINUsers& users);

    bool TCP_Connect();
    bool TCP_Reconnect();
    bool TCP_CreateHost(u16 port);
    void TCP_Disconnect();
    // The worker found the link gone: the socket closes, and the part of a frame that had arrived
    // goes with it, so that nothing of it is taken for the start of the next connection's bytes.
    void TCP_Dropped();
    int TCP_SendData(const Buffer& data);
    int TCP_ReceiveData(Buffer* data);
    // A socket with the client options connected to address, or through the proxy; -1 on failure.
    int TCP_OpenConnected(bool throughProxy);

    std::atomic<bool> bPingPending;
    std::atomic<bool> bLocal;
    std::atomic<u8> iUse;
    std::atomic<u8> iServerVersion;
    std::atomic<u8> iClientVersion;
    Buffer oWorkingBuffer;
    EngineCore::Thread::Mutex oTimerMutex;
    EngineCore::Timer oIdleTimer;
    EngineCore::Timer oReconnectTimer;
    std::atomic<u32> iRetryCount;
    CommandBuffer oSystemInput;
    CommandBuffer oAIInput;
    Buffer oStreamInput;
    ReceiveSet aReceiveSets[2];
    // 1: the worker fills set 0 (A) and the main thread drains set 1 (B); 0: the reverse.
    std::atomic<u8> iReceiveSelector;
    CommandBuffer oSendBuffer;
    EngineCore::Thread::Mutex oSendMutex;
    Buffer oVoiceOutBuffer;
    NetworkManager* pNetworkManager;
    String sHost;
    u16 iPort;
    u32 iProtocol;
    String sPeerID;
    std::atomic<int> iSocket;
    std::atomic<int> iNetworkError;
    std::atomic<bool> bFailed;
    std::atomic<bool> bDead;
    std::atomic<bool> bConnectFailed;
    std::atomic<bool> bConnectedOnce;
    std::atomic<u32> iAssignedUsers;
    bool bUserCapWarned;
    EngineCore::SNDStream* pVoiceStream;
};

}  // namespace ClientCore
}  // namespace Velmora
