// One HTTP transfer: its prepared request, its connection (plain TCP, TLS, or TCP through a SOCKS 4
// proxy), the sending of the request, the receiving of the response, the hand-over of the body to
// its owner, pausing and resuming with a byte range, and the idle time-out.
#pragma once

#include <openssl/types.h>

#include <atomic>

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

struct sockaddr_in;  // the system's, from <netinet/in.h>

namespace Velmora {
namespace ClientCore {

using EngineCore::Buffer;
using EngineCore::String;
using EngineCore::u32;

class NetworkManager;

// The worker thread connects, sends and receives; the main thread delivers, times out, pauses and
// cancels, holding the connection manager's lock while the worker may still touch the request.
class HTTPRequest {
public:
    enum Kind { kKindNone = 0, kKindGet = 1, kKindDataPost = 2, kKindFilePost = 3 };
    // Only TCP exists on this platform; the other transports of the format do nothing.
    enum Transport { kTransportTCP = 1 };

    // Answers of the data callback besides a count of bytes consumed.
    static constexpr unsigned kDataFinished = 0;
    static constexpr unsigned kDataPause = static_cast<unsigned>(-256);
    static constexpr unsigned kDataKeep = static_cast<unsigned>(-16);
    static constexpr unsigned kDataCannotProcess = static_cast<unsigned>(-2);
    static constexpr unsigned kDataNothing = static_cast<unsigned>(-1);
    // The size the data callback is given for a response whose status is not accepted.
    static constexpr unsigned kSizeBadStatus = static_cast<unsigned>(-2);

    // Most body bytes that wait for their owner beyond those it chose to keep: past them the worker
    // leaves the socket unread until the next delivery, so a fast server costs no more memory.
    static constexpr u32 kMaxUndeliveredBody = 64u << 20;
    // Most bytes one receive takes before the worker serves the other transfers, and the least free
    // room it reads into.
    static constexpr u32 kMaxReceivePass = 1u << 20;
    static constexpr u32 kMinReceiveRoom = 16384;

    // (data or null, size or kSizeBadStatus, total expected, done, response header, user data 1, 2).
    typedef unsigned (*DataCallback)(const char* data, unsigned size, unsigned total, bool done, const char* header,
                                     void* userData1, void* userData2);
    typedef bool (*TestCallback)(void* userData1, void* userData2);

    HTTPRequest();
    // Stops the transport and frees everything.
    ~HTTPRequest();
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

    // Null without a network manager or memory. The request is built at once, send pending; in LF
    // mode its header lines end in a bare LF (for a host that performs transfers itself).
    static HTTPRequest* CreateGetRequest(const String& url, const String& cookies, NetworkManager* manager,
                                         bool lfMode = false);
    static HTTPRequest* CreateDataPostRequest(const String& url, const String& cookies, const Buffer& body,
                                              NetworkManager* manager, bool lfMode = false);
    static HTTPRequest* CreateFilePostRequest(const String& url, const String& cookies, const Buffer& data,
                                              const String& fileName, NetworkManager* manager, bool lfMode = false);

    void SetNetworkManager(NetworkManager* manager) { pNetworkManager = manager; }
    void SetProtocol(int transport) { iTransport = transport; }
    int GetProtocol() const { return iTransport; }
    void SetHost(const String& host, unsigned short port, bool secure);
    const String& GetHostName() const { return sConnectionHost; }
    int GetHostPort() const { return iPort; }
    // Every field but the idle timer, the slot and the connection (the other must hold none).
    void Copy(const HTTPRequest* other);

    void SetDataCallback(DataCallback callback, void* userData1, void* userData2);
    void SetPauseTest(TestCallback callback, void* userData1, void* userData2);
    void SetCancelTest(TestCallback callback, void* userData1, void* userData2);

    // Transport.
    bool Connect();
    bool Reconnect();
    void Disconnect();
    void Stop() { Disconnect(); }
    bool Connected() const { return iSocket >= 0; }
    // False while a failed connection waits to be tried again: a server or proxy that refuses is
    // asked at the pace of the idle worker, not at every pass.
    bool MayConnect();
    // Bytes sent, 0 for none, -1 on failure.
    int SendData(const Buffer& data);
    // Bytes appended to data, 0 when nothing was there, -1 on failure; a close sets the closed flag.
    int ReceiveData(Buffer* data);
    int GetNetworkError() const;
    int GetSocket() const { return iSocket; }
    void SetSocket(int socket) { iSocket = socket; }
    // Listens on port on every local address (the request's socket becomes the listener, its host
    // this machine's address); false, with a warning, for port 0 or a failing step.
    bool CreateHost(unsigned short port);

    // Transfer. SendRequest and ReceiveRequest run on the worker thread when the socket is
    // writable or readable; ProcessRequest on the main thread, true once the transfer is finished.
    bool SendRequest();
    bool ReceiveRequest();
    bool ProcessRequest();
    // Hands the body bytes received so far to the owner while the worker keeps the connection
    // manager's lock: only the exchange of the received body happens under the body's own lock.
    // An answer that ends the transfer is completed by EndByAnswer or the next ProcessRequest, a
    // pause by the next ProcessRequest, which then does not call the owner. Nothing is handed
    // before the header was examined. True when bytes were handed.
    bool DeliverReceived();
    // Whether the header is in with an accepted status, so that received bytes are content for the
    // owner; the header no longer changes then. Read on the main thread while the worker may hold
    // the connection.
    bool IsBodyFlowing() const;
    // Completes an owner's answer given by DeliverReceived that ends the transfer (finished, cannot
    // process), without touching what the worker holds: true when it did, and the transfer is then
    // over. A pause needs the connection and waits for ProcessRequest.
    bool EndByAnswer();
    // True once idle past the network manager's time-out, doubled while no header has arrived.
    bool IdleTimeOut();
    void ResetIdleTimeOut() { oIdleTimer.Reset(); }
    void SetPaused(bool paused);
    bool IsPaused() const { return bPaused; }
    // Asks for the content from offset on, as a transfer resumed there: a 206 answer continues the
    // content and its owner is told the whole length; any other answer starts it over.
    void RequestFrom(u32 offset);
    // Asks the pause test and applies its answer; true when no longer paused.
    bool ResumeRequest();
    bool IsExternallyCanceled();
    bool HasFailed() const { return bFailed; }
    bool IsDead() const { return bCanceled || bAborted; }
    bool IsAborted() const { return bAborted; }
    void SetCanceled(bool canceled) { bCanceled = canceled; }
    bool IsDone() const { return bDone; }
    // Whether the worker has a reason to read the socket: the response is not over, has not failed,
    // and its undelivered body leaves room (see kMaxUndeliveredBody).
    bool WantsToReceive() const;
    bool IsSendPending() const { return bSendPending; }
    void ClearSendPending() { bSendPending = false; }
    bool DontUseExternalCallback() const { return bOwnSockets; }
    // A transfer handed to the host: the host moves its bytes, the worker leaves it alone.
    void SetHostDriven(bool hostDriven) { bHostDriven = hostDriven; }
    bool IsHostDriven() const { return bHostDriven; }
    // The request header as the host sends it: the prepared lines and any range line.
    String GetHostHeader() const;
    // What the host reports for a transfer it performs: its byte count so far, the total it expects,
    // whether it is done, the new bytes since the last report and the response header (either may be
    // null). True when the count moved.
    bool TakeHostProgress(u32 progress, u32 total, bool done, const char* data, const char* header);
    u32 GetExpectedLength() const { return iExpectedLength; }
    void SetAborted(bool aborted) { bAborted = aborted; }
    void SetStatusOK(bool ok) { bStatusOK = ok; }
    bool IsStatusOK() const { return bStatusOK; }
    bool IsCanceled() const { return bCanceled; }
    // Ends a transfer that went silent: what arrived is all there is.
    void EndAtProgress() {
        iExpectedLength = iProgress;
        bDone = true;
    }
    u32 GetProgress() const { return iProgress; }
    // Body bytes stored by the worker over every response of this transfer (worker thread).
    EngineCore::u64 GetBodyBytesStored() const { return iBodyBytesStored; }
    bool IsLengthKnown() const { return !bLengthAbsent; }
    bool HasDataCallback() const { return pDataCallback != nullptr; }
    void* GetDataUserData1() const { return pDataUserData1; }
    // Carries the owner's data callback and pause test (not the cancel test) over to other.
    void HandOwnerTo(HTTPRequest* other) const {
        other->SetDataCallback(pDataCallback, pDataUserData1, pDataUserData2);
        other->SetPauseTest(pPauseTest, pPauseUserData1, pPauseUserData2);
    }
    const Buffer& GetBody() const { return oBody; }
    const String& GetFileName() const { return sFileName; }
    bool IsSecure() const { return bSecure; }
    // Whether the response header was looked at for a redirect, and how many redirects led here.
    bool IsHeaderExamined() const { return bHeaderExamined; }
    void SetHeaderExamined(bool examined) { bHeaderExamined = examined; }
    int GetRedirectCount() const { return iRedirectCount; }
    void SetRedirectCount(int count) { iRedirectCount = count; }
    // The response's cookies, read before a redirect drops the transfer.
    void CollectCookies();

    int GetKind() const { return iKind; }
    const String& GetURL() const { return sURL; }
    const String& GetResponseHeader() const { return sResponseHeader; }
    const String& GetReceivedCookies() const { return sReceivedCookies; }
    // The complete request while it is being sent; the received bytes afterwards.
    const Buffer& GetIOBuffer() const { return oIOBuffer; }
    u32 GetDelivered() const { return iDelivered; }
    int GetSlot() const { return iSlot; }
    void SetSlot(int slot) { iSlot = slot; }
    u32 GetServerKey() const { return iServerKey; }
    void SetServerKey(u32 key) { iServerKey = key; }

private:
    static HTTPRequest* Create(int kind, const String& url, NetworkManager* manager);
    bool InitAddress(sockaddr_in& address, bool useProxy);
    bool ConnectTo(const sockaddr_in& address);
    bool StartTLS();
    void FreeTLS();
    void BuildRequest(const String& header);
    // The body bytes just received, cut to the announced length.
    void TakeBody(const EngineCore::u8* bytes, u32 count);
    // Completes an owner's answer given by DeliverReceived; true when the transfer is finished.
    bool CompletePendingAnswer();
    void OnHeader();
    void SetRangeLine(u32 from);
    void ResetResponse();
    int IdleSeconds() const;

    int iKind;
    String sURL;
    String sHost;
    String sHeaderText;
    String sExtraHeader;
    Buffer oBody;
    String sFileName;
    bool bLFMode;
    DataCallback pDataCallback;
    void* pDataUserData1;
    void* pDataUserData2;
    TestCallback pPauseTest;
    void* pPauseUserData1;
    void* pPauseUserData2;
    TestCallback pCancelTest;
    void* pCancelUserData1;
    void* pCancelUserData2;
    String sResponseHeader;
    Buffer oReceivedBody;
    // The body bytes the owner answered to keep at the last delivery.
    u32 iKeptBody;
    // Guards the received body and the header's reading between the worker and a delivery made
    // without the manager's lock; the worker holds it only to store what a receive brought.
    mutable EngineCore::Thread::Mutex oBodyMutex;
    // The header is in with an accepted status: received bytes are content for the owner.
    bool bBodyFlowing;
    // The main thread's side of a delivery made without the manager's lock: the bytes handed, and
    // the owner's answer still to complete (kDataNothing when none).
    Buffer oHandedBody;
    unsigned iPendingAnswer;
    u32 iExpectedLength;
    // Body bytes delivered before this response: the start of a continued range.
    u32 iRangeStart;
    String sReceivedCookies;
    bool bLengthAbsent;
    bool bDone;
    bool bPaused;
    bool bStatusOK;
    bool bClosed;
    u32 iProgress;
    EngineCore::u64 iBodyBytesStored;
    u32 iDelivered;
    EngineCore::Timer oIdleTimer;
    unsigned iLastResult;
    int iSlot;
    u32 iServerKey;
    bool bSendPending;
    Buffer oIOBuffer;
    NetworkManager* pNetworkManager;
    String sConnectionHost;
    int iPort;
    int iTransport;
    bool bSecure;
    int iSocket;
    int iLastError;
    bool bFailed;
    // Set by the main thread while the worker may be at the connection.
    std::atomic<bool> bCanceled;
    std::atomic<bool> bAborted;
    bool bOwnSockets;
    bool bHostDriven;
    // Since the last failed connection attempt, when there was one.
    EngineCore::Timer oConnectTimer;
    bool bConnectFailed;
    // The proxy's refusal is told once per transfer, however often it is asked again.
    bool bProxyDenied;
    SSL* pTLSSession;
    SSL_CTX* pTLSContext;
    bool bHeaderExamined;
    int iRedirectCount;
};

}  // namespace ClientCore
}  // namespace Velmora
