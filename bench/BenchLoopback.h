// Loopback helpers of the benchmarks that start local servers: a port the system gives out and
// a check that a server listens on it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "tests/support/LoopbackPort.h"

namespace BenchLoopback {

// A port on 127.0.0.1 that was free a moment ago.
inline int FreePort() { return Velmora::Test::FreeLoopbackPort(); }

// Whether something accepts connections on the port of 127.0.0.1.
inline bool Listening(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

}  // namespace BenchLoopback
