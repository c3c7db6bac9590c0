// A QMBIN connection's transport: the dispatch on the protocol (TCP is the only one this platform
// has; the others answer 0, false or -1) and the TCP connect, proxy, listener, send and receive.
#include <errno.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/NetworkSocket.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

bool IsTCP(u32 protocol) { return protocol == QMBINConnectionManager::kProtocolTCP; }

// Receives give up at once: the worker reads only what is waiting.
void SetShortReceiveTimeOut(int fd) {
    // One microsecond rather than zero, because a zero timeval would mean no time-out at all and
    // let a receive block without end.
    timeval wait = {0, 1};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
}

// Connects fd; a connect still in progress (the send time-out ran out) is awaited as long again and
// confirmed by the socket's own error.
bool ConnectSocket(int fd, const sockaddr_in& address, int waitSeconds) {
    // EISCONN means the socket is already connected, so it counts as success.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 || errno == EISCONN)
        return true;
    // These three errors leave the connect under way in the system. Any other is final.
    if (errno != EINPROGRESS && errno != EWOULDBLOCK && errno != EINTR) return false;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(fd, &writable);
    timeval wait = {waitSeconds, 0};
    // select wants the highest descriptor plus one. It answers 0 when the wait runs out and -1 on
    // error, and both count as a failed connect.
    if (select(fd + 1, nullptr, &writable, nullptr, &wait) <= 0) return false;
    int error = 0;
    socklen_t size = sizeof(error);
    // A socket also turns writable when its connect has failed, so only a pending error of 0
    // proves the link is up.
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// No linger: a close must never wait for the peer.
void CloseAtOnce(int fd) {
    // A negative descriptor is accepted so that callers can pass the result of
    // iSocket.exchange(-1) without testing it.
    if (fd < 0) return;
    // The first 0 switches lingering off: close returns at once and the system goes on sending
    // what is queued. Switching it on with a time of 0 would instead discard that data and reset
    // the link.
    linger off = {0, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
    NetworkSocket::Close(fd);
}

}  // namespace

bool QMBINRequest::Connect() { return IsTCP(iProtocol) && TCP_Connect(); }
bool QMBINRequest::Reconnect() { return IsTCP(iProtocol) && TCP_Reconnect(); }
bool QMBINRequest::CreateHost(u16 port) { return IsTCP(iProtocol) && TCP_CreateHost(port); }
// With another protocol the answer is 0, the same as for nothing sent, while -1 is left to the TCP
// path for a missing socket or a failed send.
int QMBINRequest::SendData(const Buffer& data) { return IsTCP(iProtocol) ? TCP_SendData(data) : 0; }
int QMBINRequest::ReceiveData(Buffer* data) { return IsTCP(iProtocol) ? TCP_ReceiveData(data) : 0; }

// Returns a connected descriptor that the caller then owns, or -1 with nothing left open. It does
// not touch iSocket. With throughProxy set, pNetworkManager must not be null; TCP_Connect checks
// that before asking for the proxy.
int QMBINRequest::TCP_OpenConnected(bool throughProxy) {
    const int idle = pNetworkManager ? pNetworkManager->GetIdleTimeOut() : 60;
    sockaddr_in address;
    const String& host = throughProxy ? pNetworkManager->GetProxyHost() : sHost;
    const int port = throughProxy ? pNetworkManager->GetProxyPort() : iPort;
    // The range is tested while the port is still an int: narrowed to u16 first, 65537 would pass
    // as port 1.
    if (port <= 0 || port > 0xFFFF || !NetworkSocket::ResolveIPv4(host, static_cast<u16>(port), &address)) return -1;
    const int fd = NetworkSocket::OpenTCPSocket(idle);
    if (fd < 0) return -1;
    SetShortReceiveTimeOut(fd);
    // Through a proxy there are two stages: address is the proxy's, and once that link is up the
    // SOCKS4 request asks it to reach sHost and iPort. Anything but Granted fails the whole
    // attempt.
    if (ConnectSocket(fd, address, idle) &&
        (!throughProxy || NetworkSocket::Socks4Connect(fd, sHost, iPort, idle) == NetworkSocket::ProxyReply::Granted))
        return fd;
    // Read before CloseAtOnce, whose system calls can overwrite errno. A zero leaves the error
    // stored by the direct attempt in place.
    if (throughProxy && errno != 0) iNetworkError = errno;
    CloseAtOnce(fd);
    return -1;
}

// Tries the direct route first and the proxy only after that fails and a proxy host is set. On
// direct success iSocket is overwritten without closing the descriptor it held, which is why
// TCP_Reconnect remembers the old one.
bool QMBINRequest::TCP_Connect() {
    if (sHost.IsEmpty() || iPort == 0) {
        bConnectFailed = true;
        return false;
    }
    int fd = TCP_OpenConnected(false);
    if (fd < 0) {
        iNetworkError = errno;
        // The exchange takes the descriptor and leaves -1 in one step, so two callers cannot both
        // receive the same number to close.
        CloseAtOnce(iSocket.exchange(-1));
        if (pNetworkManager && !pNetworkManager->GetProxyHost().IsEmpty()) {
            fd = TCP_OpenConnected(true);
            if (fd < 0) pNetworkManager->PostWarning("Proxy NetworkRequest Denied");
        }
    }
    if (fd >= 0) {
        // A new link starts a new byte stream.
        oWorkingBuffer.SetDataSize(0);
        iSocket = fd;
        bConnectFailed = false;
        bFailed = false;
        bConnectedOnce = true;
        return true;
    }
    // After a failed attempt bConnectFailed becomes true only if WakeUpConnection answers false,
    // and stays false without a manager. The return value, not this flag, tells whether the link
    // is up.
    bConnectFailed = pNetworkManager ? !pNetworkManager->WakeUpConnection() : false;
    return false;
}

bool QMBINRequest::TCP_Reconnect() {
    const int previous = iSocket.load();
    if (TCP_Connect()) {
        // The comparison protects the new link. If the direct attempt fails, the old descriptor,
        // say 7, is closed inside TCP_Connect, and the system may hand 7 out again for the proxy
        // socket.
        if (previous >= 0 && previous != iSocket.load()) CloseAtOnce(previous);
        return true;
    }
    // TCP_Connect returns early on an empty host or zero port and leaves the old socket open, so
    // it is closed here. After a full failed attempt iSocket is already -1 and this does nothing.
    CloseAtOnce(iSocket.exchange(-1));
    return false;
}

void QMBINRequest::TCP_Disconnect() { CloseAtOnce(iSocket.exchange(-1)); }

// Used when receiving finds the link gone. Half-received bytes are discarded with the socket.
// bFailed is not set here: the next send of data or receive finds iSocket at -1, sets it and
// answers -1.
void QMBINRequest::TCP_Dropped() {
    TCP_Disconnect();
    oWorkingBuffer.SetDataSize(0);
}

bool QMBINRequest::TCP_CreateHost(u16 port) {
    iPort = port;
    if (port == 0) {
        Log::Warning(Log::kCategoryNetwork, "Cannot create listener  : invalid port.");
        return false;
    }
    // The previous socket goes first, since an earlier listener could still hold the same port.
    TCP_Disconnect();
    const int idle = pNetworkManager ? pNetworkManager->GetIdleTimeOut() : 60;
    NetworkSocket::ListenerStep step;
    const int fd = NetworkSocket::OpenListener(port, idle, &step);
    if (fd < 0) {
        // Copied at once, because the logging calls below may change errno.
        const int error = errno;
        iNetworkError = error;
        switch (step) {
            case NetworkSocket::ListenerStep::Socket:
            case NetworkSocket::ListenerStep::Listen:
                Log::WarningF(Log::kCategoryNetwork, "Cannot create listener (error code : %d).", error);
                break;
            case NetworkSocket::ListenerStep::Options:
                Log::WarningF(Log::kCategoryNetwork, "Cannot setup listener (error code : %d).", error);
                break;
            case NetworkSocket::ListenerStep::Bind:
                Log::WarningF(Log::kCategoryNetwork, "Cannot bind listener (error code : %d).", error);
                break;
        }
        return false;
    }
    // On Linux the receive time-out limits accept as well, so polling the listener does not block
    // either.
    SetShortReceiveTimeOut(fd);
    iSocket = fd;
    if (pNetworkManager) sHost = pNetworkManager->GetCurrentIP();
    Log::MessageF(Log::kCategoryNetwork, "Server created on port %d (hostname: %s).", port, sHost.GetText());
    return true;
}

// The result may be smaller than the data's size, and the caller has to send the rest. An answer
// of -1 does not by itself mean a lost link: when the send would merely block, the socket stays
// open and bFailed is unchanged.
int QMBINRequest::TCP_SendData(const Buffer& data) {
    if (data.GetSize() == 0) return 0;
    const int fd = iSocket.load();
    if (fd < 0) {
        bFailed = true;
        return -1;
    }
    // Without MSG_NOSIGNAL, writing to a link the peer has closed raises SIGPIPE, which ends the
    // process by default. With it, send fails with EPIPE and the branch below handles it.
    const ssize_t sent = send(fd, data.GetData(), data.GetSize(), MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<int>(sent);
    iNetworkError = errno;
    if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR) {
        // The peer is gone: the socket closes so that the reconnection rules take over.
        bFailed = true;
        TCP_Disconnect();
    }
    return -1;
}

// Appends to data and returns the bytes added. 0 covers both nothing waiting and a link just
// dropped; -1 means no socket, or an error while bFailed was already set.
int QMBINRequest::TCP_ReceiveData(Buffer* data) {
    const int fd = iSocket.load();
    if (fd < 0) {
        bFailed = true;
        return -1;
    }
    int pending = 0;
    if (ioctl(fd, FIONREAD, &pending) != 0) pending = 0;
    if (pending <= 0) {
        // Nothing waiting on a readable socket: a peer that closed its end, whose socket would
        // otherwise stay readable for ever.
        char probe;
        // MSG_PEEK leaves the byte queued, so data arriving just after the FIONREAD query is not
        // lost but read by the next call. A result of 0 is the peer's orderly close.
        const ssize_t n = recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR)) TCP_Dropped();
        return 0;
    }
    // If the first allocation fails, the bytes stay in the socket for a later call.
    if (data->GetCapacity() == 0 && !data->Reserve(kWorkingBufferSize)) return 0;
    const u32 room = data->GetCapacity() - data->GetSize();
    const ssize_t n = recv(fd, data->GetData() + data->GetSize(), room, 0);
    if (n > 0) {
        data->SetDataSize(data->GetSize() + static_cast<u32>(n));
        // Growing a full buffer now leaves room for the next call. With no room, recv would be
        // asked for 0 bytes and answer 0, which the test below takes for a closed peer.
        if (data->GetSize() == data->GetCapacity()) data->Reserve(data->GetCapacity() * 2);
        return static_cast<int>(n);
    }
    if (n == 0) {
        TCP_Dropped();
        return 0;
    }
    iNetworkError = errno;
    // These errors only mean that no data came in time, so they clear bFailed and the call answers
    // 0.
    if (errno == ETIMEDOUT || errno == EWOULDBLOCK || errno == EAGAIN) bFailed = false;
    return bFailed ? -1 : 0;
}

}  // namespace ClientCore
}  // namespace Velmora
