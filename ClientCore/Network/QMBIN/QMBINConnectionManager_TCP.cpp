// The QMBIN connection worker over TCP: the listener's accepts, the connections' connects, idle
// checks, pings, receives and sends, and the LAN search one address per pass.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ClientCore/Network/NetworkInfos.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/NetworkSocket.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Host byte order. Zero means no override, and GetLocalAddress then asks the system.
std::atomic<u32> gLocalAddressOverride(0);

// A select of 100 µs.
timeval ShortWait() { return timeval{0, 100}; }

// The search varies the last octet of the local address, so it is limited to loopback (127.x.x.x)
// and private networks.
bool IsSearchable(u32 address) {
    return (address >> 24) == 127 || NetworkManager::IsPrivateIPv4(address);
}

String DottedQuad(u32 address) {
    String text;
    text.Format("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

sockaddr_in SocketAddress(u32 address, u16 port) {
    sockaddr_in result = {};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(address);
    result.sin_port = htons(port);
    return result;
}

// Waits up to waitSeconds for fd to become ready for writing (readable: for reading) and tells
// whether it did without error.
bool WaitReady(int fd, bool readable, int waitSeconds) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval wait = {waitSeconds, 0};
    if (select(fd + 1, readable ? &set : nullptr, readable ? nullptr : &set, nullptr, &wait) <= 0) return false;
    // A socket whose connect was refused also becomes writable, so readiness alone proves nothing.
    // SO_ERROR holds the outcome of the connect.
    int error = 0;
    socklen_t size = sizeof(error);
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

// Answers, in host order, the override, else the first IPv4 address of an interface that is not
// loopback, else the first loopback address. 0xFFFFFFFF means that none was found or that
// getifaddrs failed.
u32 QMBINConnectionManager::GetLocalAddress() {
    if (const u32 forced = gLocalAddressOverride.load()) return forced;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return 0xFFFFFFFFu;
    u32 found = 0xFFFFFFFFu;
    u32 loopback = 0xFFFFFFFFu;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const u32 address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        if (entry->ifa_flags & IFF_LOOPBACK) {
            if (loopback == 0xFFFFFFFFu) loopback = address;
            continue;
        }
        found = address;
        break;
    }
    freeifaddrs(interfaces);
    return found != 0xFFFFFFFFu ? found : loopback;
}

void QMBINConnectionManager::SetLocalAddressOverride(u32 hostOrderAddress) { gLocalAddressOverride = hostOrderAddress; }

int QMBINConnectionManager::Run() { return iProtocol == kProtocolTCP ? TCP_Run() : 0; }

void QMBINConnectionManager::ServiceListener(QMBINRequest* listener) {
    const int fd = listener->GetSocket();
    fd_set readable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    FD_SET(fd, &readable);
    FD_SET(fd, &failed);
    timeval wait = ShortWait();
    // A time-out, an error or an exceptional condition ends the call before accept, which could
    // otherwise hold up the worker.
    if (select(fd + 1, &readable, nullptr, &failed, &wait) <= 0 || !FD_ISSET(fd, &readable) || FD_ISSET(fd, &failed))
        return;
    const int client = accept(fd, nullptr, nullptr);
    if (client < 0) return;
    // The socket is just queued here. While the queue holds something, TCP_Run skips its pass over
    // the connections.
    Thread::ScopedLock lock(oAcceptMutex);
    aAcceptedSockets.Add(client);
}

void QMBINConnectionManager::QueueLocalCommands(QMBINRequest* c,
                                                std::initializer_list<MessageBuilder::ServerCommandCode> codes) {
    for (const MessageBuilder::ServerCommandCode code : codes) c->SendSystemMessage(code, kNoUser, 0, false);
}

// Works in stages for message connections. After an idle time-out a connected one is pinged. If
// nothing arrives, each further wait counts as a try, on which a client's own connection
// reconnects, and the third try marks the connection dead. False means the wait is still running,
// and ServiceConnection then leaves the socket out of this pass.
bool QMBINConnectionManager::IdleCheck(QMBINRequest* c) {
    if (!(c->GetUse() & QMBINRequest::kUseMessages) || !c->IdleTimeOut()) return true;
    if (c->Connected() && !c->IsPingPending()) {
        c->ResetIdleTimeOut();
        c->SendSystemMessage(MessageBuilder::kServerCommandPing, kNoUser, 0, false);
        // Must follow ResetIdleTimeOut, which clears this flag. Set earlier, it would be lost, and
        // the next time-out would send another ping instead of counting a try.
        c->SetPingPending(true);
        c->RestartReconnectTimer();
        return true;
    }
    const int idle = pNetworkManager ? pNetworkManager->GetIdleTimeOut() : 60;
    // The timer runs from the ping or the last try. With a time-out of 60, a silent peer gets its
    // first counted try 60 seconds or more after the ping.
    if (c->GetReconnectElapsed() < static_cast<float>(idle)) return false;
    const u32 retries = c->GetRetryCount() + 1;
    c->SetRetryCount(retries);
    // The count returns to zero when a system frame arrives or SetHost is called, so it takes
    // three tries with neither in between. A client's worker stops with its connection, while a
    // host goes on serving the others.
    if (retries >= 3) {
        c->SetDead();
        if (!bHostMode) StopByItself();
        return true;
    }
    if (c->IsLocal() && !bHostMode) {
        // The wait runs from this attempt, whatever becomes of the link it opens.
        c->RestartReconnectTimer();
        if (c->Reconnect()) {
            // A reopened link also has to rejoin its session and scene, which ConnectLocal does
            // not ask for on a first connect.
            QueueLocalCommands(c, {MessageBuilder::kServerCommandLogin, MessageBuilder::kServerCommandSessionList,
                                   MessageBuilder::kServerCommandJoinSession, MessageBuilder::kServerCommandUserScene});
            return true;
        }
    }
    c->RestartReconnectTimer();
    // Reached after a failed reconnect, on a host and for accepted connections. It also clears the
    // pending ping, so a connection still open is pinged afresh at the next time-out.
    c->ResetIdleTimeOut();
    return true;
}

void QMBINConnectionManager::ConnectLocal(QMBINRequest* c) {
    const bool messages = (c->GetUse() & QMBINRequest::kUseMessages) != 0;
    // A link that was open once comes back only after the reconnection wait: a message connection
    // through the idle check, which counts its tries, a voice connection here. A server that
    // closes each link at once, or sends what makes the client drop it, then sees one connection
    // per idle time-out instead of one per pass.
    if (c->HasConnectedOnce()) {
        const int idle = pNetworkManager ? pNetworkManager->GetIdleTimeOut() : 60;
        if (messages || c->GetReconnectElapsed() < static_cast<float>(idle)) return;
        // Restarted before the attempt, so a failed one is also followed by a full wait.
        c->RestartReconnectTimer();
    }
    if (c->Connect() && messages)
        QueueLocalCommands(c, {MessageBuilder::kServerCommandLogin, MessageBuilder::kServerCommandSessionList});
}

// Answers whether the connection takes part in this pass's select. On the way it may connect,
// reconnect, ping or mark the connection dead, so it is more than a test.
bool QMBINConnectionManager::ServiceConnection(QMBINRequest* c) {
    if (!c || c->IsDead()) return false;
    if (c->IsLocal()) {
        // The host's own connection has no peer: what it sends goes straight to its own inputs.
        if (!c->IsValid() || bHostMode) return false;
        // A voice connection is not opened until there is something to send.
        if (!c->Connected() && (c->GetUse() & QMBINRequest::kUseVoice) && !c->HasQueuedOutput()) return false;
        // While a ping is pending, IdleCheck counts the tries and does the reconnecting.
        // Connecting here as well would bypass its wait.
        if (!c->Connected() && !c->IsPingPending()) ConnectLocal(c);
    }
    if (!IdleCheck(c)) return false;
    // IdleCheck answers true even when it has just marked the connection dead, so the state is
    // tested again.
    if (c->IsDead() || !c->Connected()) return false;
    // A negative delay asks for a ping without waiting out the 10 seconds. Ping itself does
    // nothing while one is pending, so repeated passes do not pile them up.
    if (!bHostMode && c->IsLocal() && (GetPingTimerElapsed() > 10.0f || fLastPingDelay.load() < 0.0f)) c->Ping();
    return true;
}

// Each pass probes one LAN address, accepts, then under oConnectionsMutex prepares the
// connections, waits for them in a single select and receives before it sends. Probing and
// accepting come before the lock is taken, so their waits do not keep other threads from the
// connection list.
int QMBINConnectionManager::TCP_Run() {
    while (!GetWantStop()) {
        if (iSearchPort.load() != -1) {
            _TCP_SearchLANServerOnPort();
            if (GetWantStop()) break;
        }
        if (QMBINRequest* listener = pHostRequest.load()) {
            if (!listener->Connected()) {
                StopByItself();
                break;
            }
            ServiceListener(listener);
        }
        bool accepting;
        {
            Thread::ScopedLock lock(oAcceptMutex);
            accepting = !aAcceptedSockets.IsEmpty();
        }
        oConnectionsMutex.Lock();
        if (accepting || aConnections.IsEmpty()) {
            oConnectionsMutex.Unlock();
            RaiseIdleCount();
            // The count serves as milliseconds: 5 sleeps for 5 ms. The lock is released first, so
            // other threads can change the list meanwhile.
            usleep(iIdleCount * 1000);
            continue;
        }
        fd_set readable, writable, failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        int highest = -1;
        for (u32 i = 0; i < aConnections.GetCount() && !GetWantStop(); ++i) {
            QMBINRequest* c = aConnections[i];
            if (!ServiceConnection(c)) continue;
            const int fd = c->GetSocket();
            // FD_SET with a descriptor outside 0 to FD_SETSIZE - 1 would write outside the set.
            if (fd < 0 || fd >= FD_SETSIZE) continue;
            FD_SET(fd, &readable);
            FD_SET(fd, &failed);
            // Only a socket with something to send is watched for writing: an idle link would
            // otherwise always be ready and keep the worker from sleeping.
            if (c->HasQueuedOutput()) FD_SET(fd, &writable);
            if (fd > highest) highest = fd;
        }
        if (highest < 0) {
            if (!bHostMode && iSearchPort.load() == -1 && aConnections.IsEmpty())
                StopByItself();
            else
                RaiseIdleCount();
        } else {
            timeval wait = ShortWait();
            if (select(highest + 1, &readable, &writable, &failed, &wait) > 0) {
                for (u32 i = 0; i < aConnections.GetCount() && !GetWantStop(); ++i) {
                    QMBINRequest* c = aConnections[i];
                    if (!c || c->IsDead() || !c->Connected()) {
                        RaiseIdleCount();
                        continue;
                    }
                    // Traffic removes the pause, so the next pass follows at once.
                    iIdleCount = 0;
                    const int fd = c->GetSocket();
                    if (fd >= 0 && fd < FD_SETSIZE && FD_ISSET(fd, &failed)) continue;
                    c->Receive();
                    c->Send();
                }
            } else {
                RaiseIdleCount();
            }
        }
        oConnectionsMutex.Unlock();
        usleep(iIdleCount * 1000);
    }
    if (bClearOnExit.load()) bClearPending = true;
    return 0;
}

// ---- LAN search ----

void QMBINConnectionManager::UpdateLANSearch() {
    NetworkInfos* infos = pNetworkManager ? pNetworkManager->GetNetworkInfos() : nullptr;
    if (!infos) return;
    // Any status other than pending cancels a running search. The worker sees the -1 on its next
    // pass.
    if (iSearchPort.load() != -1 && infos->iNetworkStatus != NetworkInfos::kNetworkPending) {
        iSearchPort = -1;
        iSearchOctet = 1;
    }
    String found;
    bool ended;
    {
        // The result is copied and cleared under one lock, so it is handed over once.
        Thread::ScopedLock lock(oSearchMutex);
        found = sSearchFound;
        ended = bSearchEnded;
        sSearchFound.Empty();
        bSearchEnded = false;
    }
    if (!ended) return;
    if (!found.IsEmpty()) {
        // The key is computed from the address text, so the same address gives the same key in
        // each search.
        const u32 key = Crc32::Compute(found.GetText());
        infos->oQMBINServers.AddEmpty(key);
        u32 index;
        if (infos->oQMBINServers.SearchIndex(key, index)) {
            ServerInfos& server = infos->oQMBINServers.GetValueAt(index);
            server.sHost = found;
            server.iPort = iSearchedPort;
            server.sName = found;
            server.sSessionText = kDefaultSession;
            server.iKey = key;
        }
    }
    // A search that found nothing ends here too. A status that is no longer pending is left as it
    // is.
    if (infos->iNetworkStatus == NetworkInfos::kNetworkPending) infos->iNetworkStatus = NetworkInfos::kNetworkSearchFinished;
}

// Uses two connections. The first merely shows whether the port is open, which spares closed
// addresses the ping. The second sends the ping and takes any bytes that come back as a sign of a
// server, without reading their content.
bool QMBINConnectionManager::ProbeLANAddress(u32 address, u16 port) {
    const sockaddr_in target = SocketAddress(address, port);
    // Does anything listen there? A non-blocking connect, given a second to complete.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0 || errno == EISCONN;
    if (!answered && (errno == EINPROGRESS || errno == EWOULDBLOCK)) answered = WaitReady(fd, false, 1);
    NetworkSocket::Close(fd);
    if (!answered) return false;

    // A server answers a ping of the local users within a second.
    Buffer ping;
    {
        // The lock covers building the ping and is released before the network waits below.
        Thread::ScopedLock lock(oConnectionsMutex);
        if (pLocalMessageRequest)
            pLocalMessageRequest->BuildSystem(MessageBuilder::kServerCommandPing, kNoUser, 0, &ping, false);
    }
    fd = NetworkSocket::OpenTCPSocket(pNetworkManager ? pNetworkManager->GetIdleTimeOut() : 60);
    if (fd < 0) return false;
    bool found = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0 &&
        NetworkSocket::SendAll(fd, ping.GetData(), ping.GetSize()) && WaitReady(fd, true, 1)) {
        char answer[256];
        // recv gives 0 when the peer has closed the link, and that does not count as an answer.
        found = recv(fd, answer, sizeof(answer), MSG_DONTWAIT) > 0;
    }
    // With l_onoff at 0, close returns without waiting for unsent data.
    linger off = {0, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
    NetworkSocket::Close(fd);
    return found;
}

// Tries one last octet per call and keeps its place in iSearchOctet, so the worker can serve its
// connections between two probes.
void QMBINConnectionManager::_TCP_SearchLANServerOnPort() {
    const int port = iSearchPort.load();
    if (port == -1) return;
    // Sets the port to -1 so the worker stops searching, then stores text and flag under one lock,
    // so UpdateLANSearch cannot see one without the other.
    auto end = [this](const String& found) {
        iSearchPort = -1;
        Thread::ScopedLock lock(oSearchMutex);
        sSearchFound = found;
        bSearchEnded = true;
    };
    // The highest octet tried is 246. An empty text reports that nothing was found.
    if (iSearchOctet.load() >= 247) {
        end(String());
        return;
    }
    u32 octet = iSearchOctet.load();
    u32 local = GetLocalAddress();
    if (local == 0) local = 0x7F000001u;
    if (IsSearchable(local)) {
        // 127 is passed over: 128 is probed in its place, and 129 comes next.
        if (octet == 127) octet = 128;
        const u32 candidate = (local & 0xFFFFFF00u) | octet;
        if (ProbeLANAddress(candidate, static_cast<u16>(port))) {
            end(DottedQuad(candidate));
            return;
        }
    }
    // Counts up even when the local address is not searchable, so such a search still comes to its
    // end.
    iSearchOctet = octet + 1;
}

}  // namespace ClientCore
}  // namespace Velmora
