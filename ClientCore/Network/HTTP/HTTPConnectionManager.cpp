// The connection manager's queue, slots, per-frame steps, redirects, cookies and cancellation.
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"

#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "Platform/Linux/LinuxURL.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {
// Handed to Alloc together with the line number as the place of the allocation.
const char* const kHTTPConnectionManagerSourcePath = "ClientCore/Network/HTTP/HTTPConnectionManager";
constexpr int kLogCategoryTransfer = 102;
constexpr int kLogCategoryCreation = 116;

// Looks for code and reason phrase together, so a redirect code with another phrase is not
// followed.
bool IsRedirectHeader(const String& header) {
    return header.FindFirst("301 Moved Permanently") != kInvalidIndex ||
           header.FindFirst("302 Found") != kInvalidIndex ||
           header.FindFirst("307 Temporary Redirect") != kInvalidIndex;
}

bool IsHTTPAddress(const String& url) { return url.BeginsBy("http://") || url.BeginsBy("https://"); }
}  // namespace

HTTPConnectionManager::HTTPConnectionManager()
    : pNetworkManager(nullptr),
      pOpenUrlTarget(nullptr),
      pOpenUrlTargetEx(nullptr),
      pOpenUrlTargetUserData(nullptr),
      pGet(nullptr),
      pPost(nullptr),
      pProgress(nullptr),
      pCancel(nullptr),
      pGetEx(nullptr),
      pPostEx(nullptr),
      pProgressEx(nullptr),
      pCancelEx(nullptr),
      pGetUserData(nullptr),
      pPostUserData(nullptr),
      pProgressUserData(nullptr),
      pCancelUserData(nullptr),
      bLFMode(false),
      iBackOff(10),
      iWakeUp(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      iRequestLimit(1),
      bUseBrowserForStreams(false),
      iNextSlot(0),
      iBytesReceived(0) {
    // The sweep, the counts and DeleteAll all take null for a free slot, so the array must be
    // cleared before any of them runs.
    for (HTTPRequest*& slot : aSlots) slot = nullptr;
    SetName("HTTPConnectionManager");
}

// The order matters: the worker uses the slots and the wake-up descriptor, so it has to end before
// the requests are freed and the descriptor is closed.
HTTPConnectionManager::~HTTPConnectionManager() {
    StopWorker();
    DeleteAll(true);
    if (iWakeUp >= 0) close(iWakeUp);
}

// Blocks until the worker has ended, looking every 10 ms. The worker tests the flag once per pass
// and may first sit out a wait of up to 500 ms. Called from the worker itself, this would never
// return.
void HTTPConnectionManager::StopWorker() {
    SetWantStop();
    while (IsRunning()) usleep(10000);
}

// Frees the queue and every slot at once, without waiting for a sweep. Queued requests need no
// word to the host, as only Dispatch hands a transfer over.
void HTTPConnectionManager::DeleteAll(bool tellHost) {
    Thread::ScopedLock lock(oSlotMutex);
    for (u32 i = 0; i < aQueue.GetCount(); ++i) Free(aQueue[i]);
    aQueue.RemoveAll();
    for (int channel = 0; channel < kSlotCount; ++channel) {
        HTTPRequest*& slot = aSlots[channel];
        // A transfer already ended was withdrawn from the host then.
        if (tellHost && slot && slot->IsHostDriven() && !slot->IsCanceled()) TellHostCancel(channel);
        Free(slot);
        slot = nullptr;
    }
}

// A canceled transfer still counts until the sweep in RunOneFrame has freed it.
bool HTTPConnectionManager::HasOwnSocketTransfer() const {
    for (const HTTPRequest* slot : aSlots)
        if (slot && !slot->IsHostDriven()) return true;
    return false;
}

// Called by Dispatch only when host callbacks exist. The variant with user data is preferred where
// it is set.
void HTTPConnectionManager::HandToHost(int channel, HTTPRequest* request) {
    const String header = request->GetHostHeader();
    const Buffer& body = request->GetBody();
    bool accepted;
    // The body alone decides: a request with an empty one goes through the get callback, whatever
    // its kind.
    if (body.GetSize() == 0) {
        accepted = pGetEx ? pGetEx(channel, request->GetURL().GetText(), header.GetText(), pGetUserData)
                          : pGet(channel, request->GetURL().GetText(), header.GetText());
    } else {
        const char* data = reinterpret_cast<const char*>(body.GetData());
        const bool isFile = !request->GetFileName().IsEmpty();
        accepted = pPostEx
                       ? pPostEx(channel, request->GetURL().GetText(), data, body.GetSize(), isFile, header.GetText(),
                                 pPostUserData)
                       : pPost(channel, request->GetURL().GetText(), data, body.GetSize(), isFile, header.GetText());
    }
    // The host now does the sending, so the request no longer waits for a socket to write to.
    request->ClearSendPending();
    // A host that refuses the transfer fails it at the next frame.
    if (!accepted) request->SetAborted(true);
}

// The result is what TakeHostProgress reports; ServiceSlot passes it on to TimeOut, where it
// restarts the idle time. Without a progress callback nothing is polled.
bool HTTPConnectionManager::PollHost(int channel, HTTPRequest* request) {
    if (!pProgress && !pProgressEx) return false;
    // count and total start from the values known so far, so a host that leaves one alone does not
    // reset it.
    unsigned count = request->GetProgress();
    unsigned total = request->GetExpectedLength();
    bool scratch = false;
    char* data = nullptr;
    char* header = nullptr;
    const bool more = pProgress ? pProgress(channel, &count, &total, &scratch, &data, &header)
                                : pProgressEx(channel, &count, &total, &scratch, &data, &header, pProgressUserData);
    // The callback returns true while more is to come, so its opposite is passed on as the end
    // mark.
    return request->TakeHostProgress(count, total, !more, data, header);
}

void HTTPConnectionManager::TellHostCancel(int channel) {
    if (pCancelEx)
        pCancelEx(channel, pCancelUserData);
    else if (pCancel)
        pCancel(channel);
}

// The sign is dropped and the size held between 1 and 8: 0 gives 1, -3 gives 3 and 20 gives 8. At
// least 1 is needed, or Dispatch would never start anything.
void HTTPConnectionManager::SetRequestLimit(int value) {
    const int magnitude = value < 0 ? -value : value;
    iRequestLimit = magnitude == 0 ? 1 : (magnitude > 8 ? 8 : magnitude);
}

// Chooses the cookies for a request and reports which server record its answer's cookies belong
// to. A key of 0 means no record, and CancelHTTPConnection then stores nothing.
String HTTPConnectionManager::CookiesFor(const String& host, bool secure, const String& given, u32* serverKey) {
    *serverKey = 0;
    // Client type 0 sends no cookies at all, not even given ones.
    if (!pNetworkManager || pNetworkManager->GetClientType() == 0) return String();
    NetworkInfos* infos = pNetworkManager->GetNetworkInfos();
    ServerInfos* server = infos ? infos->GetHTTPServer(host) : nullptr;
    // An unknown host gets a record on its first request, so that the cookies of its answer have a
    // place to go.
    if (!server && infos) server = infos->AddHTTPServer(host, "");
    if (!server) return given;
    *serverKey = server->iKey;
    // Cookies given by the caller replace the stored ones. The key is already set, so the answer's
    // cookies are kept all the same.
    if (!given.IsEmpty()) return given;
    if (!secure) return server->sSessionText;
    // Over https the cookies that came over https go too, in place of plain ones of the same name.
    String text = server->sSessionText;
    // The https cookies are merged into a copy, so the plain session text is unchanged. With id=1
    // stored plain and id=2 stored over https, only id=2 is sent.
    MergeCookies(server->sSecureSessionText, text);
    return text;
}

// Takes over the request: it is either in the queue afterwards or freed here, so the caller must
// not use it again. True means queued and not yet sent; Dispatch starts it from a later frame.
bool HTTPConnectionManager::Queue(HTTPRequest* request, const String& host, int port, bool secure,
                                  HTTPRequest::DataCallback dataCallback, void* dataUser1, void* dataUser2,
                                  HTTPRequest::TestCallback pauseTest, void* pauseUser1, void* pauseUser2,
                                  HTTPRequest::TestCallback cancelTest, void* cancelUser1, void* cancelUser2) {
    request->SetDataCallback(dataCallback, dataUser1, dataUser2);
    request->SetPauseTest(pauseTest, pauseUser1, pauseUser2);
    request->SetCancelTest(cancelTest, cancelUser1, cancelUser2);
    request->SetProtocol(HTTPRequest::kTransportTCP);
    request->SetHost(host, static_cast<unsigned short>(port), secure);
    if (aQueue.Add(request) == kInvalidIndex) {
        Free(request);
        return false;
    }
    return true;
}

// The three senders work alike: split the address, choose cookies, create the request, note the
// server key, and leave the rest to Queue. They differ in the request they create and in where its
// body comes from.
bool HTTPConnectionManager::SendGetMessage(const String& url, const String& cookies,
                                           HTTPRequest::DataCallback dataCallback, void* dataUser1, void* dataUser2,
                                           HTTPRequest::TestCallback pauseTest, void* pauseUser1, void* pauseUser2,
                                           HTTPRequest::TestCallback cancelTest, void* cancelUser1, void* cancelUser2,
                                           u32 rangeStart) {
    String host, address(url);
    int port = 80;
    bool secure = false;
    // Fills host, port and secure; a true result asks for a closing "/". Without it RequestPath
    // would find no slash after the host and put the whole address into the request line.
    if (NetworkManager::GetHTTPHostName(url, host, port, secure)) address += "/";
    u32 key = 0;
    const String cookieText = CookiesFor(host, secure, cookies, &key);
    HTTPRequest* request = HTTPRequest::CreateGetRequest(address, cookieText, pNetworkManager, bLFMode);
    if (!request) {
        Log::Warning(kLogCategoryCreation, "Failed to create HTTP Get Request.");
        return false;
    }
    // Set before queuing, so that the request which Dispatch copies already carries it.
    request->RequestFrom(rangeStart);
    request->SetServerKey(key);
    return Queue(request, host, port, secure, dataCallback, dataUser1, dataUser2, pauseTest, pauseUser1, pauseUser2,
                 cancelTest, cancelUser1, cancelUser2);
}

// Sends what the AddPostValue calls have gathered in oPostBody since the last post. All values
// must therefore be added before this call, and values for two posts cannot be gathered side by
// side.
bool HTTPConnectionManager::SendPostMessage(const String& url, const String& cookies,
                                            HTTPRequest::DataCallback dataCallback, void* dataUser1, void* dataUser2,
                                            HTTPRequest::TestCallback pauseTest, void* pauseUser1, void* pauseUser2,
                                            HTTPRequest::TestCallback cancelTest, void* cancelUser1,
                                            void* cancelUser2) {
    String host, address(url);
    int port = 80;
    bool secure = false;
    if (NetworkManager::GetHTTPHostName(url, host, port, secure)) address += "/";
    u32 key = 0;
    const String cookieText = CookiesFor(host, secure, cookies, &key);
    HTTPRequest* request = HTTPRequest::CreateDataPostRequest(address, cookieText, oPostBody, pNetworkManager, bLFMode);
    // Emptied whether or not the request could be created, so values of a failed post do not slip
    // into the next one. It has to stay after the creation, which reads the body.
    oPostBody.SetDataSize(0);
    if (!request) {
        Log::Warning(kLogCategoryCreation, "Failed to create HTTP Post Request.");
        return false;
    }
    request->SetServerKey(key);
    return Queue(request, host, port, secure, dataCallback, dataUser1, dataUser2, pauseTest, pauseUser1, pauseUser2,
                 cancelTest, cancelUser1, cancelUser2);
}

// Takes its body from the arguments and leaves the values gathered in oPostBody alone.
bool HTTPConnectionManager::SendBuffer(const String& url, const String& cookies, const Buffer& data,
                                       const String& fileName, HTTPRequest::DataCallback dataCallback, void* dataUser1,
                                       void* dataUser2, HTTPRequest::TestCallback pauseTest, void* pauseUser1,
                                       void* pauseUser2, HTTPRequest::TestCallback cancelTest, void* cancelUser1,
                                       void* cancelUser2) {
    String host, address(url);
    int port = 80;
    bool secure = false;
    if (NetworkManager::GetHTTPHostName(url, host, port, secure)) address += "/";
    u32 key = 0;
    const String cookieText = CookiesFor(host, secure, cookies, &key);
    HTTPRequest* request =
        HTTPRequest::CreateFilePostRequest(address, cookieText, data, fileName, pNetworkManager, bLFMode);
    if (!request) {
        Log::Warning(kLogCategoryCreation, "Failed to create HTTP File Post Request.");
        return false;
    }
    request->SetServerKey(key);
    return Queue(request, host, port, secure, dataCallback, dataUser1, dataUser2, pauseTest, pauseUser1, pauseUser2,
                 cancelTest, cancelUser1, cancelUser2);
}

// Adding "a" with 1 and then "b" with 2 builds "a=1&b=2". Name and value go in as they are, so a
// literal '&' or '=' in them must already be encoded by the caller.
void HTTPConnectionManager::AddPostValue(const String& name, const Buffer& value, unsigned reserve) {
    // Comes before the name test, so a call with an empty name only reserves room.
    if (reserve != 0) oPostBody.Reserve(oPostBody.GetSize() + reserve);
    if (name.IsEmpty()) return;
    if (oPostBody.GetSize() > 0) AddPostValue(String("&"));
    AddPostValue(name);
    AddPostValue(String("="));
    if (value.GetSize() > 0) oPostBody.AddDataGeometric(value.GetSize(), value.GetData());
}

// The raw append below the two named forms; it puts in no separator of its own.
void HTTPConnectionManager::AddPostValue(const String& text) {
    oPostBody.AddDataGeometric(text.GetCharCount(), reinterpret_cast<const u8*>(text.GetText()));
}

void HTTPConnectionManager::AddPostValue(const String& name, const String& value, unsigned reserve) {
    if (reserve != 0) oPostBody.Reserve(oPostBody.GetSize() + reserve);
    if (name.IsEmpty()) return;
    if (oPostBody.GetSize() > 0) AddPostValue(String("&"));
    AddPostValue(name);
    AddPostValue(String("="));
    AddPostValue(value);
}

// Canceled transfers count until they are freed, so they still take up room under iRequestLimit in
// Dispatch.
unsigned HTTPConnectionManager::GetRequestInProgressCount() const {
    unsigned count = 0;
    for (const HTTPRequest* slot : aSlots)
        if (slot) ++count;
    return count;
}

// One frame runs in a fixed order: free what was canceled, step each slot, start at most one
// queued request if nothing changed, then start or wake the worker. The lock is only tried, never
// waited for, so a busy worker does not hold up the frame.
void HTTPConnectionManager::RunOneFrame() {
    if (aQueue.GetCount() == 0 && GetRequestInProgressCount() == 0) return;
    bool changed = false;
    // The worker walks the same slots, so a request may be freed only under the lock. If the lock
    // is taken, the canceled ones stay until a later frame.
    if (oSlotMutex.TryLock()) {
        for (HTTPRequest*& slot : aSlots) {
            if (slot && slot->IsCanceled()) {
                Free(slot);
                slot = nullptr;
                changed = true;
            }
        }
        oSlotMutex.Unlock();
    }
    // Whether an own-socket transfer handed bytes to its owner, making room for more.
    bool delivered = false;
    for (int channel = 0; channel < kSlotCount; ++channel) {
        HTTPRequest* request = aSlots[channel];
        if (!request) continue;
        // The worker owns the connections while it holds the lock, pass after pass while bytes
        // keep coming: cancels, redirects and the bytes received still take effect in this frame,
        // and the rest of the slot's step waits for a frame that finds the lock free.
        if (!oSlotMutex.TryLock()) {
            if (!request->IsHostDriven() && !request->IsCanceled() && ServiceBesideWorker(channel, &delivered))
                changed = true;
            continue;
        }
        // Compared with the count after the step to see whether the owner took any bytes.
        const u32 before = request->GetDelivered();
        // Ending a transfer only marks it and the sweep frees it later, so request may still be
        // read after this call.
        if (!request->IsCanceled() && ServiceSlot(channel)) changed = true;
        if (!request->IsHostDriven() && request->GetDelivered() != before) delivered = true;
        oSlotMutex.Unlock();
    }
    // A frame that ended or freed a transfer starts nothing new; the queue gets its turn in the
    // next quiet frame.
    if (!changed) Dispatch();
    if (!HasOwnSocketTransfer()) return;
    // The worker may have ended just as a transfer was handed to it; a running one may be waiting
    // for the room this frame's deliveries made.
    if (!IsRunning()) {
        Start();
    } else if (delivered && iWakeUp >= 0) {
        // An eventfd takes exactly eight bytes and adds them to its counter, which makes the
        // worker's select return.
        const uint64_t one = 1;
        // A full counter already wakes the worker.
        const ssize_t written = write(iWakeUp, &one, sizeof(one));
        (void)written;
    }
}

// Runs with oSlotMutex held, on a slot that is filled and not canceled. True means that the
// transfer ended, or was replaced or requeued, in this step. Cancellation comes first and the
// header before any delivery, so that neither a canceled owner nor one about to be redirected is
// served first.
bool HTTPConnectionManager::ServiceSlot(int channel) {
    HTTPRequest* request = aSlots[channel];
    if (request->IsExternallyCanceled()) {
        // An aborted transfer was dealt with before, so it is not reported as a change again.
        if (request->IsAborted()) return false;
        request->SetAborted(true);
        request->SetStatusOK(false);
        CancelHTTPConnection(channel);
        return true;
    }
    // An aborted transfer is no longer polled: the host may have refused it and know nothing of
    // it.
    const bool hostProgress = request->IsHostDriven() && !request->IsAborted() && PollHost(channel, request);
    // Must come before ProcessRequest, or the body of the redirect answer could reach the owner as
    // if it were the result.
    if (!request->GetResponseHeader().IsEmpty() && ExamineHeader(channel, request)) return true;
    NetworkInfos* infos = pNetworkManager ? pNetworkManager->GetNetworkInfos() : nullptr;
    // All bytes arrived, but the status is not a good one; this takes the same path as a broken
    // connection.
    const bool failed = request->IsDone() && !request->IsStatusOK();
    if (request->IsAborted() || request->HasFailed() || failed) {
        if (!request->IsAborted()) Log::WarningF(kLogCategoryTransfer, "%s failed", request->GetURL().GetText());
        request->SetStatusOK(false);
        // Called after the status was cleared, so the request runs its processing once more as a
        // failed one before the slot is given up.
        request->ProcessRequest();
        // Only a pending status is put back to 0; any other value was set for another reason and
        // stays.
        if (infos && infos->iNetworkStatus == NetworkInfos::kNetworkPending) infos->iNetworkStatus = 0;
        CancelHTTPConnection(channel);
        return true;
    }
    if (!request->IsDone()) {
        if (request->ProcessRequest()) {
            // Without an owner a response with a length waits for its whole body.
            if (request->GetResponseHeader().IsEmpty() ||
                (!request->HasDataCallback() &&
                 request->GetResponseHeader().FindFirst("Content-Length") != kInvalidIndex))
                return false;
            CancelHTTPConnection(channel);
            return true;
        }
        // A paused transfer gives up its slot and goes to the end of the queue as a copy, where
        // Dispatch passes over it until ResumeRequest agrees. A copy is needed because the request
        // in the slot is freed by the next sweep.
        if (request->IsPaused()) {
            HTTPRequest* copy = nullptr;
            if (Alloc(copy, true, kHTTPConnectionManagerSourcePath, __LINE__, Memory::kCategoryNetwork)) {
                copy->Copy(request);
                // The queue did not take the copy, so it still belongs to this code and must be
                // freed.
                if (aQueue.Add(copy) == kInvalidIndex) Free(copy);
            }
            CancelHTTPConnection(channel);
            return true;
        }
        return TimeOut(channel, request, hostProgress);
    }
    if (request->ProcessRequest()) {
        CancelHTTPConnection(channel);
        return true;
    }
    return TimeOut(channel, request, hostProgress);
}

// True means only that a redirect was followed and the slot's transfer has ended. A refused
// redirect gives false and leaves the request marked as aborted.
bool HTTPConnectionManager::ExamineHeader(int channel, HTTPRequest* request) {
    if (request->IsHeaderExamined()) return false;
    // Set before the redirect is tried, so each header is examined once even if the redirect
    // cannot be followed.
    request->SetHeaderExamined(true);
    return IsRedirectHeader(request->GetResponseHeader()) && Redirect(channel, request);
}

// The part of ServiceSlot that can run without the lock while the worker is receiving. *delivered
// is only ever set here and not cleared, because RunOneFrame shares it among all slots.
bool HTTPConnectionManager::ServiceBesideWorker(int channel, bool* delivered) {
    HTTPRequest* request = aSlots[channel];
    // Ending a transfer only marks it: the worker leaves it alone from its next pass, and the
    // frame that next gets the lock deletes it.
    if (request->IsExternallyCanceled()) {
        if (request->IsAborted()) return false;
        request->SetAborted(true);
        CancelHTTPConnection(channel);
        return true;
    }
    // Until then the worker may still be storing the header.
    if (!request->IsBodyFlowing()) return false;
    if (ExamineHeader(channel, request)) return true;
    // A redirect that cannot be followed fails with the lock, as does every other failure.
    if (request->IsAborted() || !request->DeliverReceived()) return false;
    *delivered = true;
    // True from EndByAnswer ends the transfer here; otherwise it goes on and later frames deliver
    // the rest.
    if (!request->EndByAnswer()) return false;
    CancelHTTPConnection(channel);
    return true;
}

// Ends a transfer that has been idle too long, or at once when the network manager is halted. True
// means that it ended, whether as complete or as failed.
bool HTTPConnectionManager::TimeOut(int channel, HTTPRequest* request, bool hostProgress) {
    // Bytes reported by the host count as activity, so the idle time starts anew before it is
    // tested below.
    if (hostProgress) request->ResetIdleTimeOut();
    const bool halted = pNetworkManager && pNetworkManager->IsHalted();
    if (!halted && !request->IdleTimeOut()) return false;
    // What arrived is all there is only when nothing is missing: the whole response came over the
    // player's own sockets, or the host reported bytes and its count reached the announced length.
    // Any other silence fails the transfer.
    const bool whole = request->IsDone() ||
                       (request->IsHostDriven() && request->GetProgress() != 0 &&
                        (!request->IsLengthKnown() || request->GetProgress() == request->GetExpectedLength()));
    bool finished = false;
    if (whole) {
        // Fixes the end at the bytes that arrived, so that ProcessRequest can finish. With 500 of
        // 500 announced bytes the transfer is whole, with 400 of 500 it fails. A host transfer
        // without a known length is whole once any byte came.
        request->EndAtProgress();
        finished = request->ProcessRequest();
    }
    // Reached when something is missing and also when the final processing did not finish; both
    // end as a failure.
    if (!finished) {
        request->SetStatusOK(false);
        request->ProcessRequest();
    }
    NetworkInfos* infos = pNetworkManager ? pNetworkManager->GetNetworkInfos() : nullptr;
    if (infos && infos->iNetworkStatus == NetworkInfos::kNetworkPending) infos->iNetworkStatus = 0;
    if (request->IsLengthKnown() && (request->GetDelivered() == 0 || !finished))
        Log::WarningF(kLogCategoryTransfer, "%s timeout", request->GetURL().GetText());
    CancelHTTPConnection(channel);
    return true;
}

// Gives a new request that the caller owns, or null when the redirect is refused. All refusals
// come before the request is created, so nothing has to be undone.
HTTPRequest* HTTPConnectionManager::BuildRedirect(const HTTPRequest* request, const String& target) {
    String address(target);
    if (target.BeginsBy("/")) {
        // A path keeps the scheme, host and port of the transfer it came from.
        address = request->IsSecure() ? "https://" : "http://";
        address += request->GetHostName();
        const bool defaultPort = request->GetHostPort() == (request->IsSecure() ? 443 : 80);
        if (!defaultPort) {
            address += ":";
            address += String(request->GetHostPort());
        }
        address += target;
    }
    // This also refuses relative targets without a leading "/", such as "page.html", since they
    // were not completed above.
    if (!IsHTTPAddress(address)) {
        Log::WarningF(kLogCategoryTransfer, "%s : redirect to %s refused.", request->GetURL().GetText(),
                      target.GetText());
        return nullptr;
    }
    String host;
    int port = 80;
    bool secure = false;
    if (NetworkManager::GetHTTPHostName(address, host, port, secure)) address += "/";
    // Data asked for over https must not go on in the clear; the step from http to https is
    // allowed.
    if (request->IsSecure() && !secure) {
        Log::WarningF(kLogCategoryTransfer, "%s : redirect from https to http refused.", request->GetURL().GetText());
        return nullptr;
    }
    // The count travels along the chain of requests, so two servers that point at each other end
    // here as well.
    if (request->GetRedirectCount() >= kMaxRedirects) {
        Log::WarningF(kLogCategoryTransfer, "%s : too many redirects.", request->GetURL().GetText());
        return nullptr;
    }
    u32 code = 0;
    MessageBuilder::ParseHTTPMessage(request->GetResponseHeader(), MessageBuilder::StatusCode, &code);
    const bool hasBody = request->GetKind() != HTTPRequest::kKindGet;
    // Same origin means that host, port and scheme all agree, so a change from http to https
    // already makes it another server.
    const bool sameOrigin =
        host == request->GetHostName() && port == request->GetHostPort() && secure == request->IsSecure();
    // Only 307 sends the body again; after 301 or 302 the next request is a get without one, so
    // those may go to another server.
    if (hasBody && code == 307 && !sameOrigin) {
        Log::WarningF(kLogCategoryTransfer, "%s : redirect of a body to another server refused.",
                      request->GetURL().GetText());
        return nullptr;
    }
    // The new server gets its own cookies, never the ones meant for the old one.
    u32 key = 0;
    const String cookies = CookiesFor(host, secure, String(), &key);
    HTTPRequest* next = nullptr;
    // A get stays a get for every code, and a post becomes one unless the code is 307.
    if (!hasBody || code != 307) {
        next = HTTPRequest::CreateGetRequest(address, cookies, pNetworkManager, bLFMode);
    } else if (request->GetKind() == HTTPRequest::kKindFilePost) {
        next = HTTPRequest::CreateFilePostRequest(address, cookies, request->GetBody(), request->GetFileName(),
                                                  pNetworkManager, bLFMode);
    } else {
        next = HTTPRequest::CreateDataPostRequest(address, cookies, request->GetBody(), pNetworkManager, bLFMode);
    }
    if (!next) return nullptr;
    next->SetServerKey(key);
    request->HandOwnerTo(next);
    next->SetHost(host, static_cast<unsigned short>(port), secure);
    next->SetProtocol(request->GetProtocol());
    // The new request starts with its own count, so the chain's length has to be carried over for
    // the limit to work.
    next->SetRedirectCount(request->GetRedirectCount() + 1);
    return next;
}

// There are three outcomes. Without a Location the answer is handled like any other and the result
// is false. A refused target marks the request as aborted and also gives false. A followed one
// ends this transfer, queues the next and gives true.
bool HTTPConnectionManager::Redirect(int channel, HTTPRequest* request) {
    String target;
    if (!MessageBuilder::FindHTTPFieldValue(request->GetResponseHeader(), "Location", &target) || target.IsEmpty())
        return false;
    // CancelHTTPConnection merges the received cookies into the session, so they have to be
    // collected before it is called.
    request->CollectCookies();
    HTTPRequest* next = BuildRedirect(request, target);
    if (!next) {
        // A redirect that cannot be followed fails the transfer.
        request->SetAborted(true);
        return false;
    }
    CancelHTTPConnection(channel);
    // If the queue cannot take the new request it is freed, and the old transfer stays ended all
    // the same.
    if (aQueue.Add(next) == kInvalidIndex) Free(next);
    return true;
}

String HTTPConnectionManager::CookieDomain(const String& host) {
    // Sized for an IPv6 address, so it also holds the smaller IPv4 result; its content is not
    // used.
    in6_addr scratch;
    if (inet_pton(AF_INET, host.GetText(), &scratch) == 1 || inet_pton(AF_INET6, host.GetText(), &scratch) == 1)
        return String();
    const u32 dot = host.FindFirst(".");
    if (dot == kInvalidIndex) return String();
    const String domain = host.Mid(dot, host.GetCharCount() - dot);
    // ".com" alone would join every server of a top-level domain.
    if (domain.FindFirst(".", 1) == kInvalidIndex) return String();
    return domain;
}

// Both texts are lists of "name=value;" segments. Each received segment replaces the stored one of
// the same name and goes to the end; all others stay. Received "id=2;" turns "id=1;lang=en;" into
// "lang=en;id=2;".
void HTTPConnectionManager::MergeCookies(const String& received, String& sessionText) {
    u32 start = 0;
    const u32 length = received.GetCharCount();
    while (start < length) {
        const u32 end = received.FindFirst(";", start);
        // A segment counts only with its ';', so text after the last one, such as the blank left
        // by "; ", is dropped.
        if (end == kInvalidIndex) break;
        const String segment = received.Mid(start, end + 1 - start);
        start = end + 1;
        const u32 equals = segment.FindFirst("=");
        if (equals == kInvalidIndex) continue;
        String name = segment.Left(equals);
        // Later segments begin with the blank of the "; " before them, which is not part of the
        // name.
        name.TrimLeft(" ");
        // Remove the segment of the same whole name: at the start or after a "; " or ";".
        for (u32 at = sessionText.FindFirst(name.GetText()); at != kInvalidIndex;
             at = sessionText.FindFirst(name.GetText(), at + 1)) {
            // Guards against partial names: looking for "id" in "sid=1;" finds it at 1, but the
            // 's' before it rules it out and the search goes on. The start of the text counts as a
            // ';'.
            const char before = at == 0 ? ';' : sessionText.GetText()[at - 1];
            const char after = sessionText.GetText()[at + name.GetCharCount()];
            if ((before == ';' || before == ' ') && after == '=') {
                // The blanks before the name are removed with it, so gaps do not pile up as
                // cookies are replaced.
                u32 from = at;
                while (from > 0 && sessionText.GetText()[from - 1] == ' ') --from;
                const u32 semicolon = sessionText.FindFirst(";", at);
                // A last segment without a ';' is removed up to the end of the text.
                const u32 stop = semicolon == kInvalidIndex ? sessionText.GetCharCount() : semicolon + 1;
                sessionText.RemoveData(from, stop - from);
                // The text has shifted, so the found position no longer holds. One removal is
                // enough while each name is stored once.
                break;
            }
        }
        sessionText += segment;
    }
}

// Ends a transfer without freeing it: cookies are saved, the request is marked and a host is told.
// The memory goes with the next sweep of RunOneFrame that gets the lock. Calling it again on the
// same slot does nothing, so cookies are not merged twice and the host is told once.
void HTTPConnectionManager::CancelHTTPConnection(int channel) {
    if (channel < 0 || channel >= kSlotCount) return;
    HTTPRequest* request = aSlots[channel];
    if (!request || request->IsCanceled()) return;
    NetworkInfos* infos = pNetworkManager ? pNetworkManager->GetNetworkInfos() : nullptr;
    if (infos && pNetworkManager->GetClientType() != 0 && !request->GetReceivedCookies().IsEmpty() &&
        request->GetServerKey() != 0) {
        // Cookies that came over https are kept apart: they never travel in the clear.
        String ServerInfos::*text = request->IsSecure() ? &ServerInfos::sSecureSessionText : &ServerInfos::sSessionText;
        // The record may be gone by now; the servers of the same domain are still updated then.
        ServerInfos* own = infos->GetHTTPServer(request->GetServerKey());
        if (own) MergeCookies(request->GetReceivedCookies(), own->*text);
        const String domain = CookieDomain(request->GetHostName());
        if (!domain.IsEmpty()) {
            for (u32 i = 0; i < infos->GetHTTPServerCount(); ++i) {
                ServerInfos* server = infos->GetHTTPServerAt(i);
                // The domain begins with a dot, so EndsBy matches whole labels only:
                // ".example.com" fits "img.example.com" but not "myexample.com". The server's own
                // record was merged above and is left out.
                if (server != own && server->sHost.EndsBy(domain))
                    MergeCookies(request->GetReceivedCookies(), server->*text);
            }
        }
    }
    request->SetCanceled(true);
    if (request->IsHostDriven()) TellHostCancel(channel);
}

// For an owner that goes away: after this no queued request holds its pointer, and its running
// transfers are marked as canceled. Every match is ended, not just the first.
void HTTPConnectionManager::CancelHTTPConnectionHavingUserData(void* dataUser1) {
    for (int channel = 0; channel < kSlotCount; ++channel)
        if (aSlots[channel] && aSlots[channel]->GetDataUserData1() == dataUser1) CancelHTTPConnection(channel);
    // Queue entries can be freed at once, because the worker looks only at the slots. Going
    // backwards keeps the indices still to come valid after RemoveAt.
    for (u32 i = aQueue.GetCount(); i-- > 0;) {
        if (aQueue[i]->GetDataUserData1() == dataUser1) {
            Free(aQueue[i]);
            aQueue.RemoveAt(i);
        }
    }
}

// Here restart decides only whether the host is told of the transfers being dropped. The worker
// must stop first, as the requests it works on are freed; it is not started again here but when a
// new transfer needs it.
void HTTPConnectionManager::Reset(bool restart) {
    StopWorker();
    DeleteAll(restart);
}

void HTTPConnectionManager::OpenURL(const String& url, const String& target) {
    if (url.IsEmpty()) return;
    const bool isFile = url.BeginsBy("file://");
    const int clientType = pNetworkManager ? pNetworkManager->GetClientType() : 0;
    // For any client type but 0 a file address bypasses the host and must pass the file tests
    // below.
    if (!isFile || clientType == 0) {
        const char* where = target.IsEmpty() ? "_self" : target.GetText();
        if (pOpenUrlTarget) {
            pOpenUrlTarget(url.GetText(), where);
            return;
        }
        if (pOpenUrlTargetEx) {
            pOpenUrlTargetEx(url.GetText(), where, pOpenUrlTargetUserData);
            return;
        }
    }
    // Type 0 has no way but the callbacks. It also stands for a missing network manager, so past
    // this line pNetworkManager is not null, which the file test below relies on.
    if (clientType == 0) return;
    if (!isFile) {
        if (!SystemUtils::OpenURI(url, target))
            Log::WarningF(kLogCategoryCreation, "%s : refused to open.", url.GetText());
        return;
    }
    // Only documents the player itself keeps may be opened: never a program, a folder or a device.
    const String path = url.Mid(7, url.GetCharCount() - 7);
    struct stat status;
    // The tests run from left to right, so status is read only after stat succeeded. stat follows
    // symbolic links, so type and mode are those of the file pointed to.
    const bool openable = stat(path.GetText(), &status) == 0 && S_ISREG(status.st_mode) &&
                          (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0 &&
                          pNetworkManager->IsInsideLocalRoot(path);
    if (!openable || !Platform::Linux::OpenFile(path.GetText()))
        Log::WarningF(kLogCategoryCreation, "%s : refused to open.", url.GetText());
}

// Starts at most one request per call: it picks the first queued one that is not held by a pause,
// moves a copy into a free slot and hands it to the host or to the worker.
void HTTPConnectionManager::Dispatch() {
    if (static_cast<int>(GetRequestInProgressCount()) >= iRequestLimit) return;
    u32 entry = 0;
    for (int offset = 0; offset < kSlotCount; ++offset) {
        // The search begins at iNextSlot and wraps around, so slots are used in turn and not
        // always from the first.
        const int channel = (iNextSlot + offset) % kSlotCount;
        if (aSlots[channel]) continue;
        while (entry < aQueue.GetCount() && aQueue[entry]->IsPaused() && !aQueue[entry]->ResumeRequest()) ++entry;
        // entry moves only past paused requests that do not resume yet, so they do not block those
        // behind them.
        if (entry >= aQueue.GetCount()) return;
        HTTPRequest* queued = aQueue[entry];
        // Canceled before it ever started: there is no connection to end, so it is simply removed,
        // and this call starts nothing else.
        if (queued->IsExternallyCanceled()) {
            Free(queued);
            aQueue.RemoveAt(entry);
            return;
        }
        HTTPRequest* copy = nullptr;
        // Allocated before the queue entry is removed, so on failure the request stays queued for
        // a later frame.
        if (!Alloc(copy, true, kHTTPConnectionManagerSourcePath, __LINE__, Memory::kCategoryNetwork)) return;
        copy->Copy(queued);
        copy->SetSlot(channel);
        Free(queued);
        aQueue.RemoveAt(entry);
        // The idle time counts from here, so a long wait in the queue does not make a transfer
        // time out at its start.
        copy->ResetIdleTimeOut();
        // Marked before the worker can see it, which leaves host transfers alone.
        const bool toHost = HasHostCallbacks() && !copy->DontUseExternalCallback();
        copy->SetHostDriven(toHost);
        {
            Thread::ScopedLock lock(oSlotMutex);
            aSlots[channel] = copy;
        }
        if (toHost)
            HandToHost(channel, copy);
        else if (!IsRunning())
            Start();
        // Moves one step from its former value, not from the slot just filled.
        iNextSlot = (iNextSlot + 1) % kSlotCount;
        return;
    }
}

// The worker thread, which serves only transfers over the player's own sockets. Each pass gathers
// the sockets under the lock, waits without it, and takes it again to send and receive. Holding it
// during the wait would shut the frames out of the slots.
int HTTPConnectionManager::Run() {
    while (!GetWantStop()) {
        fd_set readSet, writeSet, errorSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        FD_ZERO(&errorSet);
        // Without a wake-up descriptor this starts at -1, and it stays negative if no transfer has
        // a socket to wait for.
        int highest = iWakeUp;
        if (iWakeUp >= 0) FD_SET(iWakeUp, &readSet);
        // A transfer holds a connection, or waits to try making one again.
        bool busy = false;
        oSlotMutex.Lock();
        for (HTTPRequest* request : aSlots) {
            if (!request || request->IsDead() || request->IsHostDriven()) continue;
            if (!request->Connected() && request->MayConnect()) request->Connect();
            // Tested again, because the attempt to connect just above may have ended the transfer.
            if (request->IsDead()) continue;
            busy = true;
            const int socket = request->GetSocket();
            const bool send = request->IsSendPending();
            const bool receive = request->WantsToReceive();
            // Such a transfer has nothing to wait for in this pass, but it has already set busy
            // and so keeps the worker alive.
            if (socket < 0 || (!send && !receive)) continue;
            if (send) FD_SET(socket, &writeSet);
            if (receive) FD_SET(socket, &readSet);
            FD_SET(socket, &errorSet);
            if (socket > highest) highest = socket;
        }
        oSlotMutex.Unlock();
        // With nothing left to serve the thread ends. RunOneFrame starts it again as soon as it
        // finds an own-socket transfer in a slot.
        if (!busy) break;
        // The back-off is spent waiting on the sockets and the frames' wake-up rather than asleep:
        // bytes are read as soon as they arrive or the owner made room for them, and an idle worker
        // still wakes ever more slowly, up to every 500 ms.
        int ready = 0;
        // There is no descriptor to wait on, so the back-off is slept through instead.
        if (highest < 0) {
            usleep(iBackOff * 1000);
        } else {
            // Splits milliseconds into seconds and microseconds: 250 gives 0 s and 250000 us. It
            // is built anew for each pass, as select may change it on Linux.
            timeval timeout = {static_cast<time_t>(iBackOff / 1000), static_cast<suseconds_t>(iBackOff % 1000 * 1000)};
            ready = select(highest + 1, &readSet, &writeSet, &errorSet, &timeout);
        }
        // Nothing was ready or select failed, so the sets must not be read. Each such pass makes
        // the next wait 1 ms longer, up to 500.
        if (ready <= 0) {
            if (iBackOff < 500) ++iBackOff;
            continue;
        }
        // Activity brings the wait back to its shortest.
        iBackOff = 1;
        if (iWakeUp >= 0 && FD_ISSET(iWakeUp, &readSet)) {
            uint64_t count = 0;
            // Reading sets the counter back to 0. Left as it was, the descriptor would stay
            // readable and each select would return at once.
            const ssize_t taken = read(iWakeUp, &count, sizeof(count));
            (void)taken;
        }
        oSlotMutex.Lock();
        // The frames may have changed the slots during the wait, so each request is tested again
        // and its socket fetched anew.
        for (HTTPRequest* request : aSlots) {
            if (!request || request->IsDead() || request->IsHostDriven()) continue;
            const int socket = request->GetSocket();
            if (socket < 0 || FD_ISSET(socket, &errorSet)) continue;
            if (FD_ISSET(socket, &writeSet) && request->IsSendPending()) request->SendRequest();
            if (FD_ISSET(socket, &readSet)) {
                // The difference counts only body bytes that were stored, so header bytes do not
                // go into iBytesReceived.
                const u64 stored = request->GetBodyBytesStored();
                request->ReceiveRequest();
                iBytesReceived += request->GetBodyBytesStored() - stored;
            }
        }
        oSlotMutex.Unlock();
    }
    return 0;
}

}  // namespace ClientCore
}  // namespace Velmora
