// An HTTP transfer's connection: the address, a direct TCP connect or one through the SOCKS 4
// proxy, the TLS session of https transfers with its certificate checks, and the sends and
// receives.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>

#include "ClientCore/Network/HTTP/HTTPRequest.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/NetworkSocket.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {
// Opens iSocket for one transfer and, when bSecure is set, lays an OpenSSL session over it; from
// then on a non-null pTLSSession decides which way SendData and ReceiveData move bytes. Outcomes
// travel in shared flags beside the return values: bFailed for a broken transfer, bClosed for the
// peer's end of stream, bAborted and bConnectFailed for connecting, with errno kept in iLastError.
// After a failed connect, MayConnect has to be asked before Connect, which clears bConnectFailed
// and does not wait by itself. Disconnect releases the session first and the socket second.
constexpr u32 kMaxPlainSend = 16384;
// The longest pause of the idle worker between two passes.
constexpr float kConnectRetrySeconds = 0.5f;

// The zero timeout makes this a pure test that does not wait. A hang-up or error without POLLIN
// counts as not readable.
bool Readable(int socket) {
    pollfd ready = {socket, POLLIN, 0};
    return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

// TLS writes through write(), which raises SIGPIPE when the peer is gone: while one lives, that
// signal is held on this thread and a pending one is taken away unseen.
class ScopedNoSigPipe {
public:
    ScopedNoSigPipe() {
        sigemptyset(&oPipe);
        sigaddset(&oPipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already pending belongs to someone else, so it is noted here and the
        // destructor then leaves it pending.
        bWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &oPipe, &oOld);
    }
    ~ScopedNoSigPipe() {
        if (!bWasPending) {
            const timespec none = {0, 0};
            // The signal must be taken away before the old mask returns, since unblocking with it
            // still pending would deliver it at once. The zero timeout ends the loop as soon as
            // none is left.
            while (sigtimedwait(&oPipe, nullptr, &none) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &oOld, nullptr);
    }
    ScopedNoSigPipe(const ScopedNoSigPipe&) = delete;
    ScopedNoSigPipe& operator=(const ScopedNoSigPipe&) = delete;

private:
    sigset_t oPipe;
    sigset_t oOld;
    bool bWasPending;
};

bool IsIPv4Literal(const String& host) {
    in_addr address;
    return inet_pton(AF_INET, host.GetText(), &address) == 1;
}
}  // namespace

bool HTTPRequest::InitAddress(sockaddr_in& address, bool useProxy) {
    if (sConnectionHost.IsEmpty() || iPort <= 0) return false;
    String name = sConnectionHost;
    int port = iPort;
    // Without a proxy host the target's own address is filled in even when useProxy is set, so
    // callers check for a proxy themselves.
    if (useProxy && pNetworkManager && !pNetworkManager->GetProxyHost().IsEmpty()) {
        name = pNetworkManager->GetProxyHost();
        port = pNetworkManager->GetProxyPort();
    }
    // Checked before the cast, which would otherwise wrap: port 70000 would silently become 4464.
    if (port <= 0 || port > 0xFFFF) return false;
    return NetworkSocket::ResolveIPv4(name, static_cast<unsigned short>(port), &address);
}

bool HTTPRequest::ConnectTo(const sockaddr_in& address) {
    iSocket = NetworkSocket::OpenTCPSocket(IdleSeconds());
    if (iSocket < 0) {
        iLastError = errno;
        return false;
    }
    if (connect(iSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // errno is copied before Disconnect, whose own calls may overwrite it.
        iLastError = errno;
        Disconnect();
        return false;
    }
    return true;
}

// Holds back a new attempt after a failed one: 0.3 s after the failure the answer is false, from
// 0.5 s on it is true. The flag stays set until Connect clears it.
bool HTTPRequest::MayConnect() {
    if (!bConnectFailed) return true;
    oConnectTimer.Update();
    return oConnectTimer.GetElapsed() >= kConnectRetrySeconds;
}

bool HTTPRequest::Connect() {
    if (iTransport != kTransportTCP) return false;
    bConnectFailed = false;
    if (sConnectionHost.IsEmpty() || iPort <= 0) {
        bAborted = true;
        return false;
    }
    sockaddr_in address;
    // The direct way comes first. Once it connects, the proxy is out of play: a TLS failure below
    // ends the transfer instead of falling through.
    if (InitAddress(address, false) && ConnectTo(address)) {
        bAborted = false;
        if (bSecure && !StartTLS()) {
            // No insecure fallback: a session that cannot be trusted ends the transfer.
            Disconnect();
            bFailed = true;
            bAborted = true;
            return false;
        }
        return true;
    }
    // A failed ConnectTo has already left iSocket at -1, and then this does nothing. It matters
    // when the address could not be resolved and an earlier socket is still open.
    Disconnect();

    // Plain transfers try the SOCKS proxy when the direct way fails; secure ones never use it.
    if (!bSecure && pNetworkManager && !pNetworkManager->GetProxyHost().IsEmpty() && InitAddress(address, true) &&
        ConnectTo(address)) {
        // The socket leads to the proxy here, so the real target has to be named in the SOCKS
        // request.
        const NetworkSocket::ProxyReply reply = NetworkSocket::Socks4Connect(
            iSocket, sConnectionHost, static_cast<unsigned short>(iPort), IdleSeconds());
        if (reply == NetworkSocket::ProxyReply::Granted) {
            bAborted = false;
            return true;
        }
        // bProxyDenied limits the warning to the first refusal, however often the connect is
        // retried. NetworkManager::RunOneFrame logs it later.
        if (reply == NetworkSocket::ProxyReply::Denied && !bProxyDenied) {
            bProxyDenied = true;
            pNetworkManager->PostWarning("Proxy NetworkRequest Denied");
        }
        Disconnect();
    }
    iSocket = -1;
    bConnectFailed = true;
    oConnectTimer.Reset();
    // WakeUpConnection answers true when the connection may be tried again, hence the negation.
    // With no manager the transfer also stays alive, and MayConnect spaces the retries.
    bAborted = pNetworkManager ? !pNetworkManager->WakeUpConnection() : false;
    return false;
}

// Closing first is needed because ConnectTo overwrites iSocket, and the old descriptor would be
// lost.
bool HTTPRequest::Reconnect() {
    Disconnect();
    return Connect();
}

// Expects iSocket to be connected. On failure it may leave a context or session behind, which
// Connect releases through Disconnect.
bool HTTPRequest::StartTLS() {
    FreeTLS();
    pTLSContext = SSL_CTX_new(TLS_client_method());
    if (!pTLSContext) return false;
    SSL_CTX_set_min_proto_version(pTLSContext, TLS1_2_VERSION);
    // With no callback, OpenSSL's own verdict stands, and a certificate that fails verification
    // ends the handshake.
    SSL_CTX_set_verify(pTLSContext, SSL_VERIFY_PEER, nullptr);
    // Servers of HTTP/1.0 end a body without length by closing, often without a TLS goodbye.
    SSL_CTX_set_options(pTLSContext, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_default_verify_paths(pTLSContext);
    // String() makes the conditional yield a temporary; binding it to a const reference keeps it
    // alive to the end of the method.
    const String& caFile = pNetworkManager ? pNetworkManager->GetTrustedCAFile() : String();
    // This file adds to the default certificate store. Failing to read it only warns, and the
    // handshake then relies on the default store alone.
    if (!caFile.IsEmpty() && SSL_CTX_load_verify_locations(pTLSContext, caFile.GetText(), nullptr) != 1)
        Log::WarningF(Log::kCategoryNetwork, "SSL connection : cannot read trusted certificates '%s'.",
                      caFile.GetText());

    pTLSSession = SSL_new(pTLSContext);
    // BIO_NOCLOSE leaves the descriptor to Disconnect; otherwise SSL_free would close it and
    // Disconnect would close the same number again.
    BIO* bio = pTLSSession ? BIO_new_socket(iSocket, BIO_NOCLOSE) : nullptr;
    if (!bio) return false;
    // The session owns the BIO from here on, so it is not freed separately.
    SSL_set_bio(pTLSSession, bio, bio);
    // A certificate chain alone does not prove which host answered, so the expected identity is
    // set before the handshake. An address is matched against the certificate's IP entries and
    // sends no server name, as that TLS extension takes only DNS names.
    if (IsIPv4Literal(sConnectionHost)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(pTLSSession), sConnectionHost.GetText());
    } else {
        SSL_set_tlsext_host_name(pTLSSession, sConnectionHost.GetText());
        SSL_set1_host(pTLSSession, sConnectionHost.GetText());
    }

    // SSL_get_error also looks at this thread's error queue, so an entry left by earlier work
    // could be mistaken for a failure of this handshake.
    ERR_clear_error();
    ScopedNoSigPipe noSigPipe;
    const int result = SSL_connect(pTLSSession);
    if (result == 1) return true;
    const long verified = SSL_get_verify_result(pTLSSession);
    const int code = SSL_get_error(pTLSSession, result);
    // Tested first because a rejected certificate also surfaces as SSL_ERROR_SSL and would be
    // logged as a plain handshake failure.
    if (verified != X509_V_OK)
        Log::WarningF(Log::kCategoryNetwork, "SSL connection : Certificate can't be verified (error code : %ld).",
                      verified);
    else if (code == SSL_ERROR_SSL)
        Log::Warning(Log::kCategoryNetwork, "Failed to create SSL socket : Handshake failure");
    else if (code != SSL_ERROR_NONE && code != SSL_ERROR_ZERO_RETURN)
        Log::WarningF(Log::kCategoryNetwork, "Failed to create SSL socket (SSL error code : %d, error code : %d).",
                      code, errno);
    ERR_clear_error();
    return false;
}

void HTTPRequest::FreeTLS() {
    if (pTLSSession) {
        ScopedNoSigPipe noSigPipe;
        // Sends the closing alert without waiting for the peer's. This is a write, hence the
        // SIGPIPE guard, and its result is ignored because the session goes away regardless.
        SSL_shutdown(pTLSSession);
        SSL_free(pTLSSession);
        pTLSSession = nullptr;
    }
    if (pTLSContext) {
        SSL_CTX_free(pTLSContext);
        pTLSContext = nullptr;
    }
    ERR_clear_error();
}

// May be called repeatedly, as a socket of -1 returns at once. FreeTLS has to run while the
// descriptor is open, because SSL_shutdown still writes to it.
void HTTPRequest::Disconnect() {
    if (iSocket < 0) return;
    FreeTLS();
    NetworkSocket::Close(iSocket);
    iSocket = -1;
}

// Holds the errno of the last failed call and is not cleared by a success. A plain receive that
// merely found no more data stores EAGAIN too, so bFailed tells whether the transfer broke.
int HTTPRequest::GetNetworkError() const { return iLastError; }

bool HTTPRequest::CreateHost(unsigned short port) {
    if (iTransport != kTransportTCP) return false;
    // Stored before the check, so after a call with port 0 a later Connect aborts on iPort.
    iPort = port;
    if (port == 0) {
        Log::Warning(Log::kCategoryNetwork, "Cannot create listener  : invalid port.");
        return false;
    }
    Disconnect();
    NetworkSocket::ListenerStep step;
    const int listener = NetworkSocket::OpenListener(port, IdleSeconds(), &step);
    if (listener < 0) {
        // Saved before logging, which may change errno. OpenListener reports through step how far
        // it got.
        iLastError = errno;
        if (step == NetworkSocket::ListenerStep::Options)
            Log::WarningF(Log::kCategoryNetwork, "Cannot setup listener (error code : %d).", iLastError);
        else if (step == NetworkSocket::ListenerStep::Bind)
            Log::WarningF(Log::kCategoryNetwork, "Cannot bind listener (error code : %d).", iLastError);
        else
            Log::WarningF(Log::kCategoryNetwork, "Cannot create listener (error code : %d).", iLastError);
        return false;
    }
    // The listener takes the place of the connection's socket, so Disconnect closes it as well.
    iSocket = listener;
    if (pNetworkManager) sConnectionHost = pNetworkManager->GetCurrentIP();
    Log::MessageF(Log::kCategoryNetwork, "Server created on port %d.", static_cast<int>(port));
    return true;
}

// Returns how many bytes were taken, which can be fewer than given; the caller sends the rest. A
// plain buffer of 40000 bytes needs at least three calls, 16384, 16384 and 7232. A result of -1 is
// final only if bFailed is set.
int HTTPRequest::SendData(const Buffer& data) {
    if (iTransport != kTransportTCP) return 0;
    if (data.GetSize() == 0) return 0;
    if (iSocket < 0) {
        bFailed = true;
        return -1;
    }
    if (pTLSSession) {
        ScopedNoSigPipe noSigPipe;
        const int sent = SSL_write(pTLSSession, data.GetData(), static_cast<int>(data.GetSize()));
        if (sent <= 0) {
            iLastError = errno;
            bFailed = true;
            ERR_clear_error();
            return -1;
        }
        return sent;
    }
    const u32 count = data.GetSize() < kMaxPlainSend ? data.GetSize() : kMaxPlainSend;
    const ssize_t sent = send(iSocket, data.GetData(), count, MSG_NOSIGNAL);
    if (sent < 0) {
        iLastError = errno;
        // A full send buffer or an interrupted call leaves bFailed alone, so the same data can be
        // offered again.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) bFailed = true;
        return -1;
    }
    return static_cast<int>(sent);
}

int HTTPRequest::ReceiveData(Buffer* data) {
    if (iTransport != kTransportTCP || !data) return 0;
    if (iSocket < 0) {
        bFailed = true;
        return -1;
    }
    int total = 0;
    // kMaxReceivePass is compared after a read, so a pass may overshoot it by that read's bytes.
    // Bytes already decrypted by TLS are fetched even beyond the limit.
    do {
        if (data->GetCapacity() - data->GetSize() < kMinReceiveRoom) {
            // Doubles the capacity, or takes four times the minimum when doubling does not exceed
            // it: capacity 0 becomes 4 x kMinReceiveRoom, and 3 x becomes 6 x.
            const u32 grown = data->GetCapacity() * 2 > kMinReceiveRoom ? data->GetCapacity() * 2 : kMinReceiveRoom * 4;
            if (!data->Reserve(grown)) {
                bFailed = true;
                return -1;
            }
        }
        // Taken anew in each round, because Reserve may move the storage. Bytes land behind the
        // current data and count only once SetDataSize is called.
        u8* room = data->GetData() + data->GetSize();
        const u32 roomSize = data->GetCapacity() - data->GetSize();
        if (pTLSSession) {
            ERR_clear_error();
            ScopedNoSigPipe noSigPipe;
            const int n = SSL_read(pTLSSession, room, static_cast<int>(roomSize));
            if (n <= 0) {
                // Must follow SSL_read before the error queue is cleared, since it reads that
                // queue.
                const int code = SSL_get_error(pTLSSession, n);
                ERR_clear_error();
                // With SSL_OP_IGNORE_UNEXPECTED_EOF set in StartTLS, a close without the TLS
                // goodbye arrives here too. Bytes read earlier in the pass are still returned.
                if (code == SSL_ERROR_ZERO_RETURN) {
                    bClosed = true;
                    break;
                }
                // No complete record is available yet. This is not a failure, and a later call
                // carries on.
                if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) break;
                iLastError = errno;
                bFailed = true;
                return -1;
            }
            data->SetDataSize(data->GetSize() + static_cast<u32>(n));
            total += n;
        } else {
            // MSG_DONTWAIT affects this call alone: the loop reads until nothing is left instead
            // of blocking on the last round.
            const ssize_t n = recv(iSocket, room, roomSize, MSG_DONTWAIT);
            if (n == 0) {
                bClosed = true;
                break;
            }
            if (n < 0) {
                iLastError = errno;
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
                bFailed = true;
                return -1;
            }
            data->SetDataSize(data->GetSize() + static_cast<u32>(n));
            total += static_cast<int>(n);
        }
        // Plain reads go on until the socket is drained. What TLS already decrypted would never wake
        // the socket again: read it now, and go on with the records already waiting, as each read
        // yields one record at most.
    } while (pTLSSession ? SSL_pending(pTLSSession) > 0 || (static_cast<u32>(total) < kMaxReceivePass && Readable(iSocket))
                         : static_cast<u32>(total) < kMaxReceivePass);
    // Zero means that no bytes came in this pass; bClosed tells a finished stream from a quiet
    // one.
    return total;
}

}  // namespace ClientCore
}  // namespace Velmora
