// The socket steps that the HTTP and QMBIN connections share: an IPv4 address from a host name, a
// TCP socket with the client's options, a listener, and the SOCKS 4 CONNECT exchange with a proxy.
#pragma once

#include <netinet/in.h>

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::String;

namespace NetworkSocket {

// A dotted quad is taken as it is (except 255.255.255.255); any other name is resolved and its
// first IPv4 address taken. False when the name does not resolve.
bool ResolveIPv4(const String& name, unsigned short port, sockaddr_in* address);

// A blocking TCP socket without delay, whose sends and receives give up after idleSeconds and
// whose close lingers as long; -1 on failure.
int OpenTCPSocket(int idleSeconds);

// Sends every byte unless the peer is gone (never raises SIGPIPE); false on failure.
bool SendAll(int socket, const void* bytes, unsigned size);

// The step at which opening a listener failed.
enum class ListenerStep { Socket, Options, Bind, Listen };

// A TCP socket listening on every local address at port (backlog 1024), with the options of
// OpenTCPSocket and SO_REUSEADDR; -1 on failure, with the failing step in *failedStep and the
// system's reason in errno.
int OpenListener(unsigned short port, int idleSeconds, ListenerStep* failedStep);

enum class ProxyReply { Granted, Denied, Failed };

// On a socket connected to a SOCKS 4 proxy: asks it to connect to host:port and waits at most
// timeoutSeconds for its answer. Failed covers send errors, a closed or silent proxy.
ProxyReply Socks4Connect(int socket, const String& host, unsigned short port, int timeoutSeconds);

// Shuts the socket down both ways and closes it.
void Close(int socket);

// The address and port of the socket's peer as "a.b.c.d:port"; empty when it has none.
String PeerName(int socket);

}  // namespace NetworkSocket
}  // namespace ClientCore
}  // namespace Velmora
