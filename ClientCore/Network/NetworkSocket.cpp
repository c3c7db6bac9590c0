// The shared socket steps of the client's connections.
#include "ClientCore/Network/NetworkSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace ClientCore {
namespace NetworkSocket {

using EngineCore::u32;

namespace {

// Four runs of decimal digits separated by dots, and nothing else.
bool IsDottedQuad(const char* text) {
    int runs = 0;
    while (*text) {
        if (*text < '0' || *text > '9') return false;
        while (*text >= '0' && *text <= '9') ++text;
        ++runs;
        if (*text == '.' && runs < 4) {
            ++text;
            continue;
        }
        break;
    }
    return runs == 4 && *text == '\0';
}

}  // namespace

bool ResolveIPv4(const String& name, unsigned short port, sockaddr_in* address) {
    if (name.IsEmpty()) return false;
    // The structure is filled before the name is resolved, so *address is overwritten even when
    // the result is false.
    std::memset(address, 0, sizeof(*address));
    address->sin_family = AF_INET;
    address->sin_port = htons(port);
    if (IsDottedQuad(name.GetText()) && inet_pton(AF_INET, name.GetText(), &address->sin_addr) == 1 &&
        address->sin_addr.s_addr != INADDR_NONE)
        return true;

    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.GetText(), nullptr, &hints, &found) != 0 || !found) return false;
    // Only the address is copied: no service was given to getaddrinfo, so its entry holds no port,
    // and the one set above must stay. The cast holds because the hints ask for IPv4 only.
    address->sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

namespace {

// No delay; sends and receives give up after idleSeconds, and a close lingers as long.
bool SetClientOptions(int fd, int idleSeconds) {
    const int on = 1;
    timeval wait;
    // idleSeconds should be above 0: a zero send or receive timeout means waiting without limit,
    // and a zero linger makes close drop unsent data.
    wait.tv_sec = idleSeconds;
    wait.tv_usec = 0;
    linger lingering;
    lingering.l_onoff = 1;
    lingering.l_linger = idleSeconds;
    return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait)) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait)) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_LINGER, &lingering, sizeof(lingering)) == 0;
}

}  // namespace

int OpenTCPSocket(int idleSeconds) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // The descriptor is closed here on failure, so the caller owns a socket only when the result
    // is not -1.
    if (!SetClientOptions(fd, idleSeconds)) {
        close(fd);
        return -1;
    }
    return fd;
}

int OpenListener(unsigned short port, int idleSeconds, ListenerStep* failedStep) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        *failedStep = ListenerStep::Socket;
        return -1;
    }
    const int on = 1;
    ListenerStep step = ListenerStep::Options;
    // SO_REUSEADDR must be set before bind to have an effect; it lets the port be taken again
    // while old connections on it are still in TIME_WAIT.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0 && SetClientOptions(fd, idleSeconds)) {
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(port);
        // step is moved on before each call, so on failure it names the call that failed.
        step = ListenerStep::Bind;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            step = ListenerStep::Listen;
            if (listen(fd, 1024) == 0) return fd;
        }
    }
    // close may change errno, so the reason for the failure is saved and put back for the caller.
    const int error = errno;
    close(fd);
    errno = error;
    *failedStep = step;
    return -1;
}

bool SendAll(int socket, const void* bytes, unsigned size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        // send may take only part: of 1000 bytes with 600 accepted, the next turn offers the
        // remaining 400. MSG_NOSIGNAL turns a vanished peer into an error return instead of a
        // SIGPIPE.
        const ssize_t sent = send(socket, at, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // A send that runs into the socket's timeout ends here as well. Part of the data may
        // already be on its way, so after false the stream cannot simply be resumed.
        if (sent <= 0) return false;
        at += sent;
        size -= static_cast<unsigned>(sent);
    }
    return true;
}

ProxyReply Socks4Connect(int socket, const String& host, unsigned short port, int timeoutSeconds) {
    // Room for the longest request: 2 bytes of version and command, 2 of port, 4 of address and 1
    // ending the empty user id make 9; a name of up to 255 bytes with its terminator makes 256.
    unsigned char request[9 + 256];
    unsigned size = 0;
    request[size++] = 0x04;
    request[size++] = 0x01;
    // The port goes high byte first: 8080 is 0x1F90 and is sent as 0x1F, 0x90.
    request[size++] = static_cast<unsigned char>(port >> 8);
    request[size++] = static_cast<unsigned char>(port & 0xFF);
    sockaddr_in destination;
    u32 address = 0xFFFFFFFFu;
    if (ResolveIPv4(host, port, &destination)) address = destination.sin_addr.s_addr;
    if (address == 0) {
        // The proxy resolves the name itself: address 0.0.0.x with the name after the user id.
        const unsigned char marker[4] = {0, 0, 0, 1};
        std::memcpy(request + size, marker, 4);
        size += 4;
        request[size++] = 0x00;
        const unsigned length = host.GetCharCount() < 255 ? host.GetCharCount() : 255;
        std::memcpy(request + size, host.GetText(), length);
        size += length;
        request[size++] = 0x00;
    } else {
        // Copied without swapping, since s_addr is already in network order.
        std::memcpy(request + size, &address, 4);
        size += 4;
        request[size++] = 0x00;
    }
    if (!SendAll(socket, request, size)) return ProxyReply::Failed;

    // The answer is 8 bytes; at least 3 with nothing more pending is taken as complete.
    unsigned char reply[16];
    unsigned received = 0;
    EngineCore::Timer timer;
    while (received < sizeof(reply)) {
        pollfd ready = {socket, POLLIN, 0};
        // Waits are cut into 10 ms slices so that the overall time limit is tested even when the
        // proxy sends nothing. A wait interrupted by a signal goes on to that test too.
        const int polled = poll(&ready, 1, 10);
        if (polled < 0 && errno != EINTR) return ProxyReply::Failed;
        if (polled > 0) {
            // MSG_DONTWAIT keeps recv from blocking for the socket's own idle time should the data
            // announced by poll not be there.
            const ssize_t n = recv(socket, reply + received, sizeof(reply) - received, MSG_DONTWAIT);
            // The proxy closed the connection; the bytes received so far decide the result below.
            if (n == 0) break;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return ProxyReply::Failed;
            if (n > 0) received += static_cast<unsigned>(n);
        }
        int pending = 0;
        // With 8 bytes the loop ends at once. With 5, it ends only after a 10 ms slice without
        // data and with nothing left to read.
        if (received >= 8 || (received >= 3 && polled == 0 && ioctl(socket, FIONREAD, &pending) == 0 && pending == 0))
            break;
        timer.Update();
        if (timer.GetElapsed() > static_cast<float>(timeoutSeconds)) return ProxyReply::Failed;
    }
    if (received < 3) return ProxyReply::Failed;
    // The second byte is the proxy's verdict, 0x5A meaning granted; the minimum of 3 bytes ensures
    // that it was received.
    return reply[1] == 0x5A ? ProxyReply::Granted : ProxyReply::Denied;
}

String PeerName(int socket) {
    sockaddr_in peer;
    socklen_t size = sizeof(peer);
    char text[INET_ADDRSTRLEN];
    // The family is checked before the address is formatted, so a peer that is not IPv4 gives the
    // empty string, as does an unconnected socket.
    if (socket < 0 || getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
        peer.sin_family != AF_INET || !inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text)))
        return String();
    String name(text);
    name += ":";
    name += String(static_cast<int>(ntohs(peer.sin_port)));
    return name;
}

void Close(int socket) {
    // Lets callers pass the -1 of a failed open without a check.
    if (socket < 0) return;
    // shutdown ends the connection itself, even if another descriptor still refers to it; close
    // only gives up this descriptor.
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

}  // namespace NetworkSocket
}  // namespace ClientCore
}  // namespace Velmora
