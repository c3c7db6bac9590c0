// Drives one HTTP request as the connection manager's worker and frame will, and collects what its
// data callback is given.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ClientCore/Network/HTTP/HTTPRequest.h"
#include "tests/support/LoopbackPort.h"

namespace Velmora {
namespace Test {

struct Delivery {
    std::string data;
    std::vector<unsigned> sizes;
    std::vector<unsigned> totals;
    bool awaitingHeader = false;
    bool sawDone = false;
    // Answer "pause" once, when this many bytes have been taken.
    unsigned pauseAt = 0;
    bool paused = false;

    static unsigned Take(const char* data, unsigned size, unsigned total, bool done, const char* header, void* self,
                         void*) {
        Delivery& d = *static_cast<Delivery*>(self);
        d.sizes.push_back(size);
        d.totals.push_back(total);
        if (header[0] && d.awaitingHeader) {
            // The response after a pause starts the content over unless it continues the range.
            const std::string range = "Content-Range: bytes " + std::to_string(d.data.size()) + "-";
            if (std::string(header).find(range) == std::string::npos) d.data.clear();
            d.awaitingHeader = false;
        }
        if (size == ClientCore::HTTPRequest::kSizeBadStatus) return ClientCore::HTTPRequest::kDataCannotProcess;
        if (data) d.data.append(data, size);
        if (done) {
            d.sawDone = true;
            return ClientCore::HTTPRequest::kDataFinished;
        }
        if (d.pauseAt && !d.paused && d.data.size() >= d.pauseAt && size == 0) {
            d.paused = true;
            d.awaitingHeader = true;
            return ClientCore::HTTPRequest::kDataPause;
        }
        // 0 would mean finished: an owner that took nothing says so.
        return size > 0 ? size : ClientCore::HTTPRequest::kDataNothing;
    }
};

// A port on which nothing listens.
inline int ClosedPort() { return FreeLoopbackPort(); }

enum class Outcome { Finished, Failed, Aborted, TimedOut, Stuck };

inline Outcome RunTransfer(ClientCore::HTTPRequest& request, double limitSeconds = 20) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < limitSeconds) {
        if (request.IsPaused()) request.ResumeRequest();
        if (request.IsSendPending()) {
            request.SendRequest();
        } else if (request.Connected() && !request.IsDone()) {
            pollfd ready = {request.GetSocket(), POLLIN, 0};
            if (poll(&ready, 1, 10) > 0) request.ReceiveRequest();
        }
        if (request.HasFailed()) return Outcome::Failed;
        if (request.IsAborted()) return Outcome::Aborted;
        if (request.ProcessRequest()) return Outcome::Finished;
        if (request.IdleTimeOut()) return Outcome::TimedOut;
    }
    return Outcome::Stuck;
}

}  // namespace Test
}  // namespace Velmora
