// An HTTP transfer's life: creation and copy, sending the request, receiving and delivering the
// response, pausing and resuming with a byte range, and the idle time-out.
#include "ClientCore/Network/HTTP/HTTPRequest.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {
// Builds an HTTP request into one I/O buffer, sends it from there, then reads the response through
// the same buffer. SendRequest must empty the buffer before ReceiveRequest can use it;
// ReceiveRequest splits off the header, lets OnHeader set the lengths, and stores body bytes in
// oReceivedBody under oBodyMutex. The owner's callback gets them from DeliverReceived, by
// exchanging buffers while the worker continues, or from ProcessRequest, which also completes the
// answers DeliverReceived left pending. A pause drops the connection and prepares a new request
// whose range starts at iDelivered.
const char* const kHTTPRequestSourcePath = "ClientCore/Network/HTTP/HTTPRequest";
constexpr u32 kIOBufferReserve = 1u << 20;
constexpr int kRequestLogCategory = 102;

// Asks for large pages under a body buffer's room: a transfer fills megabytes of fresh memory
// per frame, and faulting them in by 4 KiB pages costs more than receiving them.
void AdviseLargePages(const Buffer& buffer) {
    // Start is rounded up and end down to 2 MiB, so no page outside the buffer is touched. A 5 MiB
    // buffer at 0x300000 gives 0x400000 to 0x800000, 4 MiB advised; a buffer without a whole
    // aligned page gives end <= start and is left alone. The result is ignored because the call is
    // only a hint.
    constexpr uintptr_t kLargePage = 2u << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(buffer.GetData()) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer.GetData()) + buffer.GetCapacity()) & ~(kLargePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// The terminating zero is not part of the search; 0xFFFFFFFF is the search's answer for not found.
bool Contains(const Buffer& buffer, const char* text) {
    return buffer.FindData(static_cast<u32>(std::strlen(text)), reinterpret_cast<const u8*>(text), 0) != 0xFFFFFFFFu;
}

// A line break in an address would end the request line and start header lines or a second
// request of the address's choosing.
bool HasControlCharacter(const String& url) {
    const char* text = url.GetText();
    for (u32 i = 0; i < url.GetCharCount(); ++i) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed,
        // and would pass for control characters.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}
}  // namespace

HTTPRequest::HTTPRequest()
    : iKind(kKindNone),
      bLFMode(false),
      pDataCallback(nullptr),
      pDataUserData1(nullptr),
      pDataUserData2(nullptr),
      pPauseTest(nullptr),
      pPauseUserData1(nullptr),
      pPauseUserData2(nullptr),
      pCancelTest(nullptr),
      pCancelUserData1(nullptr),
      pCancelUserData2(nullptr),
      iKeptBody(0),
      bBodyFlowing(false),
      iPendingAnswer(kDataNothing),
      iExpectedLength(0),
      iRangeStart(0),
      bLengthAbsent(false),
      bDone(false),
      bPaused(false),
      bStatusOK(true),
      bClosed(false),
      iProgress(0),
      iBodyBytesStored(0),
      iDelivered(0),
      iLastResult(0),
      iSlot(-1),
      iServerKey(0),
      bSendPending(false),
      pNetworkManager(nullptr),
      iPort(80),
      iTransport(kTransportTCP),
      bSecure(false),
      iSocket(-1),
      iLastError(0),
      bFailed(false),
      bCanceled(false),
      bAborted(false),
      bOwnSockets(false),
      bHostDriven(false),
      bConnectFailed(false),
      bProxyDenied(false),
      pTLSSession(nullptr),
      pTLSContext(nullptr),
      bHeaderExamined(false),
      iRedirectCount(0) {
    // Room for a whole request or a large receive is taken once here, as this buffer serves both
    // directions in turn.
    oIOBuffer.Reserve(kIOBufferReserve);
}

HTTPRequest::~HTTPRequest() { Stop(); }

// Common start of the three public creators, each of which passes on a null result. Only the host
// name taken from the address is kept: the port and secure flag found here are dropped, and the
// connection uses what SetHost is given.
HTTPRequest* HTTPRequest::Create(int kind, const String& url, NetworkManager* manager) {
    if (!manager) return nullptr;
    if (HasControlCharacter(url)) {
        Log::Warning(kRequestLogCategory, "HTTP address with control characters refused.");
        return nullptr;
    }
    HTTPRequest* request = nullptr;
    if (!Alloc(request, true, kHTTPRequestSourcePath, __LINE__, Memory::kCategoryNetwork)) return nullptr;
    request->iKind = kind;
    request->sURL = url;
    request->pNetworkManager = manager;
    int port = 80;
    bool secure = false;
    NetworkManager::GetHTTPHostName(url, request->sHost, port, secure);
    return request;
}

// The prepared header lines stay in sHeaderText after the message is built, because a pause or
// RequestFrom builds the message again from them with a range line added.
HTTPRequest* HTTPRequest::CreateGetRequest(const String& url, const String& cookies, NetworkManager* manager,
                                           bool lfMode) {
    HTTPRequest* request = Create(kKindGet, url, manager);
    if (!request) return nullptr;
    request->bLFMode = lfMode;
    request->bOwnSockets = true;
    MessageBuilder::PrepareHTTPHeader_Get(url, cookies, manager->GetSourcePage(), request->bLFMode,
                                          &request->sHeaderText);
    request->BuildRequest(request->sHeaderText);
    return request;
}

HTTPRequest* HTTPRequest::CreateDataPostRequest(const String& url, const String& cookies, const Buffer& body,
                                                NetworkManager* manager, bool lfMode) {
    HTTPRequest* request = Create(kKindDataPost, url, manager);
    if (!request) return nullptr;
    request->bLFMode = lfMode;
    request->bOwnSockets = Contains(body, "<soap") && url.FindFirst("https://") == kInvalidIndex;
    // This fills oBody as well as the header text, so it has to run before BuildRequest, which
    // puts oBody into the message.
    MessageBuilder::PrepareHTTPHeader_Post(url, cookies, manager->GetSourcePage(), body, request->bLFMode,
                                           &request->sHeaderText, &request->oBody);
    request->BuildRequest(request->sHeaderText);
    return request;
}

HTTPRequest* HTTPRequest::CreateFilePostRequest(const String& url, const String& cookies, const Buffer& data,
                                                const String& fileName, NetworkManager* manager, bool lfMode) {
    HTTPRequest* request = Create(kKindFilePost, url, manager);
    if (!request) return nullptr;
    request->bLFMode = lfMode;
    request->sFileName = fileName;
    MessageBuilder::PrepareHTTPHeader_FilePost(url, cookies, manager->GetSourcePage(), data, fileName, request->bLFMode,
                                               &request->sHeaderText, &request->oBody);
    request->BuildRequest(request->sHeaderText);
    return request;
}

// Overwrites whatever the I/O buffer holds, unsent or received, so it must not run in the middle
// of a send or a receive. The kinds other than GET carry oBody.
void HTTPRequest::BuildRequest(const String& header) {
    oIOBuffer.SetDataSize(0);
    if (iKind == kKindGet)
        MessageBuilder::BuildHTTPMessage_Get(sURL, sHost, header, &oIOBuffer);
    else
        MessageBuilder::BuildHTTPMessage_Post(sURL, sHost, header, oBody, &oIOBuffer);
    bSendPending = true;
}

// Sets where the connection goes, which can differ from sHost, the name written into the message.
// Clearing bAborted lets an aborted request count as alive again in IsDead.
void HTTPRequest::SetHost(const String& host, unsigned short port, bool secure) {
    sConnectionHost = host;
    iPort = port;
    bSecure = secure;
    bAborted = false;
}

// Copies field by field, so a new member needs its own line here. Members not listed, such as
// iPendingAnswer, iBodyBytesStored and bHostDriven, keep this object's values.
void HTTPRequest::Copy(const HTTPRequest* other) {
    if (!other || other == this) return;
    iKind = other->iKind;
    sURL = other->sURL;
    sHost = other->sHost;
    sHeaderText = other->sHeaderText;
    sExtraHeader = other->sExtraHeader;
    oBody = other->oBody;
    sFileName = other->sFileName;
    bLFMode = other->bLFMode;
    pDataCallback = other->pDataCallback;
    pDataUserData1 = other->pDataUserData1;
    pDataUserData2 = other->pDataUserData2;
    pPauseTest = other->pPauseTest;
    pPauseUserData1 = other->pPauseUserData1;
    pPauseUserData2 = other->pPauseUserData2;
    pCancelTest = other->pCancelTest;
    pCancelUserData1 = other->pCancelUserData1;
    pCancelUserData2 = other->pCancelUserData2;
    sResponseHeader = other->sResponseHeader;
    oReceivedBody = other->oReceivedBody;
    iKeptBody = other->iKeptBody;
    bBodyFlowing = other->bBodyFlowing;
    iExpectedLength = other->iExpectedLength;
    iRangeStart = other->iRangeStart;
    sReceivedCookies = other->sReceivedCookies;
    bLengthAbsent = other->bLengthAbsent;
    bDone = other->bDone;
    bPaused = other->bPaused;
    bStatusOK = other->bStatusOK;
    bClosed = other->bClosed;
    iProgress = other->iProgress;
    iDelivered = other->iDelivered;
    oIdleTimer.Reset();
    iLastResult = other->iLastResult;
    iServerKey = other->iServerKey;
    bSendPending = other->bSendPending;
    oIOBuffer = other->oIOBuffer;
    // Asks for the full room again after the assignment, whatever capacity that left.
    oIOBuffer.Reserve(kIOBufferReserve);
    pNetworkManager = other->pNetworkManager;
    sConnectionHost = other->sConnectionHost;
    iPort = other->iPort;
    iTransport = other->iTransport;
    bSecure = other->bSecure;
    bFailed = other->bFailed;
    // An atomic cannot be assigned from another atomic, hence the explicit load.
    bCanceled = other->bCanceled.load();
    bAborted = other->bAborted.load();
    bOwnSockets = other->bOwnSockets;
    bProxyDenied = other->bProxyDenied;
    bHeaderExamined = other->bHeaderExamined;
    iRedirectCount = other->iRedirectCount;
}

void HTTPRequest::CollectCookies() {
    MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::SetCookie, &sReceivedCookies);
}

void HTTPRequest::SetDataCallback(DataCallback callback, void* userData1, void* userData2) {
    pDataCallback = callback;
    pDataUserData1 = userData1;
    pDataUserData2 = userData2;
}

void HTTPRequest::SetPauseTest(TestCallback callback, void* userData1, void* userData2) {
    pPauseTest = callback;
    pPauseUserData1 = userData1;
    pPauseUserData2 = userData2;
}

void HTTPRequest::SetCancelTest(TestCallback callback, void* userData1, void* userData2) {
    pCancelTest = callback;
    pCancelUserData1 = userData1;
    pCancelUserData2 = userData2;
}

int HTTPRequest::IdleSeconds() const { return pNetworkManager ? pNetworkManager->GetIdleTimeOut() : 5; }

// May need several calls: if 1200 of 3000 bytes go out, the remaining 1800 move to the front and
// bSendPending stays set. Failure is judged by bFailed, so a pass that sends nothing still returns
// true.
bool HTTPRequest::SendRequest() {
    if (iSocket < 0 && !Connect()) return false;
    const int sent = SendData(oIOBuffer);
    if (bFailed) return false;
    if (sent > 0) {
        const u32 count = static_cast<u32>(sent);
        // Until the header arrives iProgress counts bytes sent; OnHeader sets it back to zero to
        // count body bytes.
        iProgress += count;
        if (count < oIOBuffer.GetSize()) {
            oIOBuffer.RemoveLeft(count);
        } else {
            bSendPending = false;
            // ReceiveData appends to this same buffer, so leftover request bytes would stand in
            // front of the response header.
            oIOBuffer.SetDataSize(0);
        }
    }
    oIdleTimer.Reset();
    return true;
}

// Runs with oBodyMutex held by ReceiveRequest, once per response and before any of its body is
// stored.
void HTTPRequest::OnHeader() {
    MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::Status, &bStatusOK);
    iExpectedLength = 0;
    bLengthAbsent = !MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::ContentLength, &iExpectedLength);
    iProgress = 0;
    // The room the body will need, at once: growing it later would copy it under the worker's lock.
    if (!bLengthAbsent) {
        // A 10 MiB body gets its full length, while one above 64 MiB gets 65 MiB. The extra pass
        // is needed because WantsToReceive checks the limit before a receive, which can then go
        // past it.
        const u32 room = iExpectedLength < kMaxUndeliveredBody ? iExpectedLength
                                                               : kMaxUndeliveredBody + kMaxReceivePass;
        oReceivedBody.Reserve(oReceivedBody.GetSize() + room + kMinReceiveRoom);
        AdviseLargePages(oReceivedBody);
    }
    bool chunked = false;
    if (MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::TransferCoding, &chunked) && chunked) {
        // Chunk sizes would end up in the content: such a response is refused.
        Log::WarningF(kRequestLogCategory, "%s : chunked response refused.", sURL.GetText());
        bFailed = true;
    }

    // A resumed transfer goes on only when the server sends the range that starts where delivery
    // stopped; any other answer starts the content over.
    iRangeStart = 0;
    if (iDelivered == 0) return;
    u32 code = 0;
    String range;
    MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::StatusCode, &code);
    // With 5000 bytes delivered, "bytes 5000-9999/10000" matches "bytes 5000-", and the owner is
    // told 5000 + 5000 = 10000 as the total. The dash keeps a range starting at 50001 from
    // matching.
    String expected("bytes ");
    expected += String(iDelivered, 10);
    expected += "-";
    if (code == 206 && MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::ContentRange, &range) &&
        range.BeginsBy(expected))
        iRangeStart = iDelivered;
    else
        iDelivered = 0;
}

// Needs oBodyMutex held and OnHeader done, since it relies on the lengths set there.
void HTTPRequest::TakeBody(const u8* bytes, u32 count) {
    // With 1000 bytes announced and 900 stored, a receive of 300 is cut to 100. This cut also
    // keeps iProgress from passing iExpectedLength, so the unsigned subtraction does not wrap.
    if (!bLengthAbsent && count > iExpectedLength - iProgress) count = iExpectedLength - iProgress;
    if (count == 0) return;
    // A changed capacity means fresh memory, for which the large-page advice has to be given
    // again.
    const u32 capacity = oReceivedBody.GetCapacity();
    if (!oReceivedBody.ReserveGeometric(oReceivedBody.GetSize() + count) || !oReceivedBody.AddData(count, bytes)) {
        bFailed = true;
        return;
    }
    if (oReceivedBody.GetCapacity() != capacity) AdviseLargePages(oReceivedBody);
    iProgress += count;
    iBodyBytesStored += count;
}

// Bytes the owner chose to keep do not count: 70 MiB stored with 10 MiB kept leaves 60 MiB
// waiting, still below the limit.
bool HTTPRequest::WantsToReceive() const {
    if (bDone || bFailed || bClosed) return false;
    Thread::ScopedLock lock(oBodyMutex);
    return oReceivedBody.GetSize() - iKeptBody < kMaxUndeliveredBody;
}

// True means the response is complete or its status is not accepted. False covers both failure and
// more to come, which HasFailed tells apart.
bool HTTPRequest::ReceiveRequest() {
    if (iSocket < 0 && !Connect()) return false;
    // The socket is read into the I/O buffer; only storing the bytes takes the body's lock.
    const int received = ReceiveData(&oIOBuffer);
    if (received > 0) {
        {
            Thread::ScopedLock lock(oBodyMutex);
            if (!sResponseHeader.IsEmpty()) {
                TakeBody(oIOBuffer.GetData(), oIOBuffer.GetSize());
                oIOBuffer.SetDataSize(0);
            } else {
                Buffer body;
                // Until the header is complete the I/O buffer keeps growing over several calls.
                // The split also yields body bytes that came with the header: 1500 bytes with a
                // 400-byte header leave 1100 for TakeBody.
                if (MessageBuilder::SplitHTTPMessage(oIOBuffer, &sResponseHeader, &body)) {
                    oIOBuffer.SetDataSize(0);
                    // OnHeader must come before TakeBody: it zeroes iProgress, which still counts
                    // the sent bytes, and sets the length the body is cut to.
                    OnHeader();
                    TakeBody(body.GetData(), body.GetSize());
                    // Set last and under the lock, because DeliverReceived takes this flag as the
                    // sign that the header and lengths can be read without it.
                    bBodyFlowing = bStatusOK && !bFailed;
                } else if (oIOBuffer.GetSize() >= MessageBuilder::kMaxHTTPHeaderSize) {
                    Log::WarningF(kRequestLogCategory, "%s : response header too long.", sURL.GetText());
                    bFailed = true;
                }
            }
        }
        if (bFailed) return false;
        // An announced length of 0 is complete as soon as the header is in.
        bDone = !sResponseHeader.IsEmpty() && !bLengthAbsent && iProgress == iExpectedLength;
        oIdleTimer.Reset();
        // The last bytes may come with the end of the stream, which is not read again.
        if (!bClosed || bDone) return bStatusOK ? bDone : true;
    }
    if (bFailed) return false;
    if (bClosed && !bDone) {
        // The end of the stream ends a body of unknown length; anything shorter than announced fails.
        if (!sResponseHeader.IsEmpty() && bLengthAbsent) {
            bDone = true;
        } else {
            Log::WarningF(kRequestLogCategory, "%s : connection closed before the end of the response.",
                          sURL.GetText());
            bFailed = true;
            return false;
        }
    }
    return bDone;
}

String HTTPRequest::GetHostHeader() const {
    String header = sHeaderText;
    header += sExtraHeader;
    return header;
}

// Stands in for ReceiveRequest when the host moves the bytes. The count is a running total: a
// report of 5000 after 3000 appends the first 2000 bytes of data.
bool HTTPRequest::TakeHostProgress(u32 progress, u32 total, bool done, const char* data, const char* header) {
    if (sResponseHeader.IsEmpty() && header) {
        sResponseHeader = header;
        MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::Status, &bStatusOK);
        // Parsed only to learn whether a length was announced; the expected length itself comes
        // from the host's total.
        u32 length = 0;
        bLengthAbsent = !MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::ContentLength, &length);
    }
    const bool moved = progress != iProgress;
    // Only the bytes beyond those already taken are new; a count going back brings nothing.
    if (data && progress > iProgress) {
        const u32 count = progress - iProgress;
        if (!oReceivedBody.ReserveGeometric(oReceivedBody.GetSize() + count) || !oReceivedBody.AddData(count, data))
            bFailed = true;
    }
    iProgress = progress;
    iExpectedLength = total;
    bDone = done;
    return moved;
}

bool HTTPRequest::IsBodyFlowing() const {
    Thread::ScopedLock lock(oBodyMutex);
    return bBodyFlowing;
}

// Works with two buffers: the full one is exchanged for an empty one under the lock, and the
// callback then runs without it, so a slow owner does not hold up the worker's storing. An
// unfinished earlier answer blocks further deliveries.
bool HTTPRequest::DeliverReceived() {
    if (!pDataCallback || bPaused || !bHeaderExamined || iPendingAnswer != kDataNothing) return false;
    u32 room = 0;
    {
        Thread::ScopedLock lock(oBodyMutex);
        // Only new bytes are worth a call: those kept were shown to the owner already.
        if (!bBodyFlowing || oReceivedBody.GetSize() <= iKeptBody) return false;
        room = oReceivedBody.GetCapacity();
    }
    // The worker goes on in the other buffer: it gets the same room, made here and not under the
    // lock, so that storing its bytes never has to grow it.
    oHandedBody.SetDataSize(0);
    if (oHandedBody.GetCapacity() < room) {
        oHandedBody.Reserve(room);
        AdviseLargePages(oHandedBody);
    }
    {
        Thread::ScopedLock lock(oBodyMutex);
        oHandedBody.Swap(oReceivedBody);
    }
    // Only the worker changes the body meanwhile; the header and lengths were set before the
    // first byte of it.
    const u32 size = oHandedBody.GetSize();
    const unsigned total = bLengthAbsent ? 0 : iRangeStart + iExpectedLength;
    // The done flag is false here even for the last bytes; the end is told by ProcessRequest.
    const unsigned answer = pDataCallback(reinterpret_cast<const char*>(oHandedBody.GetData()), size, total, false,
                                          sResponseHeader.GetText(), pDataUserData1, pDataUserData2);
    iLastResult = answer;
    if (answer == kDataKeep) {
        // The bytes go back in front of those received since.
        Thread::ScopedLock lock(oBodyMutex);
        // If 200 bytes arrived while 500 were shown, the result is 700 bytes in arrival order with
        // iKeptBody at 500, so the 200 still count as new and allow another call.
        if (oReceivedBody.GetSize() > 0 && !oHandedBody.AddData(oReceivedBody.GetSize(), oReceivedBody.GetData()))
            bFailed = true;
        oReceivedBody.Swap(oHandedBody);
        oHandedBody.SetDataSize(0);
        iKeptBody = size;
        return false;
    }
    if (answer == kDataPause) {
        // Pausing keeps nothing of this delivery: the range asks again from the bytes delivered.
        iPendingAnswer = answer;
    } else {
        // The whole delivery counts, whatever count the owner returned, and a later range starts
        // after it.
        iDelivered += size;
        if (answer == kDataFinished || answer == kDataCannotProcess) iPendingAnswer = answer;
    }
    oHandedBody.SetDataSize(0);
    Thread::ScopedLock lock(oBodyMutex);
    iKeptBody = 0;
    return true;
}

// Leaves bDone and the received body alone, since the worker may be using them;
// CompletePendingAnswer takes care of those.
bool HTTPRequest::EndByAnswer() {
    if (iPendingAnswer == kDataFinished)
        MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::SetCookie, &sReceivedCookies);
    else if (iPendingAnswer == kDataCannotProcess)
        Log::WarningF(kRequestLogCategory, "%s cannot be processed.", sURL.GetText());
    else
        return false;
    iPendingAnswer = kDataNothing;
    return true;
}

bool HTTPRequest::CompletePendingAnswer() {
    // Read first, because EndByAnswer resets iPendingAnswer.
    const bool finished = iPendingAnswer == kDataFinished;
    if (!EndByAnswer()) {
        // Only a pause can be left at this point, as DeliverReceived stores no other answer.
        iPendingAnswer = kDataNothing;
        SetPaused(true);
        return false;
    }
    if (finished) bDone = true;
    oReceivedBody.Realloc(0);
    return true;
}

// Reads the body and header without oBodyMutex, so the caller must keep the worker away from this
// request. The owner is called even when nothing new came, possibly with null data and an empty
// header.
bool HTTPRequest::ProcessRequest() {
    if (iPendingAnswer != kDataNothing) return CompletePendingAnswer();
    const bool hasHeader = !sResponseHeader.IsEmpty();
    // Without an owner the transfer is over once the header is in: its cookies are taken and the
    // body is dropped.
    if (!pDataCallback) {
        iLastResult = kDataFinished;
        if (hasHeader) {
            oReceivedBody.Realloc(0);
            MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::SetCookie, &sReceivedCookies);
        }
        return hasHeader;
    }

    const u32 size = oReceivedBody.GetSize();
    const char* data = size > 0 ? reinterpret_cast<const char*>(oReceivedBody.GetData()) : nullptr;
    const unsigned total = bLengthAbsent ? 0 : iRangeStart + iExpectedLength;
    const unsigned answer = pDataCallback(data, bStatusOK ? size : kSizeBadStatus, total, bDone,
                                          sResponseHeader.GetText(), pDataUserData1, pDataUserData2);
    // Repeating the same answer is not activity: only a change resets the idle timer below, so an
    // owner that keeps giving it does not hold off the time-out.
    const bool changed = answer != iLastResult;
    iLastResult = answer;
    {
        Thread::ScopedLock lock(oBodyMutex);
        iKeptBody = answer == kDataKeep ? size : 0;
    }
    switch (answer) {
        case kDataFinished:
            bDone = true;
            iDelivered += size;
            MessageBuilder::ParseHTTPMessage(sResponseHeader, MessageBuilder::SetCookie, &sReceivedCookies);
            oReceivedBody.Realloc(0);
            return true;
        case kDataPause:
            // iDelivered is not advanced, so the bytes just shown are dropped and asked for again
            // after the pause.
            SetPaused(true);
            return false;
        case kDataKeep:
            // With an unknown length the timer runs on, so a silent connection can still reach the
            // time-out.
            if (!bLengthAbsent) oIdleTimer.Reset();
            return false;
        case kDataCannotProcess:
            Log::WarningF(kRequestLogCategory, "%s cannot be processed.", sURL.GetText());
            iDelivered += size;
            oReceivedBody.Realloc(0);
            return true;
        case kDataNothing:
            if (changed) oIdleTimer.Reset();
            return false;
        // A count does not end the transfer even when bDone is set: the owner is called again,
        // with null data, until it gives an ending answer.
        default:
            iDelivered += size;
            oReceivedBody.SetDataSize(0);
            if (changed) oIdleTimer.Reset();
            return false;
    }
}

// With a time-out of 30 seconds, the limit is 60 until the header is in and 30 afterwards.
bool HTTPRequest::IdleTimeOut() {
    oIdleTimer.Update();
    float limit = static_cast<float>(IdleSeconds());
    if (sResponseHeader.IsEmpty()) limit *= 2.0f;
    return oIdleTimer.GetElapsed() > limit;
}

// Leaves iDelivered, the cookies and iProgress as they are: the first is needed for the next
// range, the last is zeroed by the caller after use.
void HTTPRequest::ResetResponse() {
    Thread::ScopedLock lock(oBodyMutex);
    sResponseHeader.Empty();
    oReceivedBody.SetDataSize(0);
    iKeptBody = 0;
    bBodyFlowing = false;
    iExpectedLength = 0;
    iRangeStart = 0;
    bLengthAbsent = false;
    bDone = false;
    bStatusOK = true;
    bClosed = false;
    bFailed = false;
    bHeaderExamined = false;
}

// Pausing does the work for resuming: it closes the connection and leaves a complete new request
// ready to send. Leaving the pause then only clears the flag and restarts the timer, on a fresh
// connection.
void HTTPRequest::SetPaused(bool paused) {
    if (bPaused == paused) return;
    bPaused = paused;
    Disconnect();
    oIdleTimer.Reset();
    bCanceled = false;
    if (!paused) return;
    // Must come before iProgress is zeroed. If nothing was sent or received, the extra header
    // stays, so a range set by RequestFrom survives.
    if (iProgress != 0) SetRangeLine(iDelivered);
    ResetResponse();
    iProgress = 0;
    String header = sHeaderText;
    header += sExtraHeader;
    BuildRequest(header);
}

// Assigns rather than appends, so repeated pauses leave one range line. Its line end has to match
// that of the prepared header, which depends on bLFMode.
void HTTPRequest::SetRangeLine(u32 from) {
    sExtraHeader = "Range: bytes=";
    sExtraHeader += String(from, 10);
    sExtraHeader += bLFMode ? "-\n" : "-\r\n";
}

// Call it before sending starts, as the message is built anew. Setting iDelivered makes OnHeader
// check that the answer really starts at this offset.
void HTTPRequest::RequestFrom(u32 offset) {
    if (offset == 0) return;
    iDelivered = offset;
    SetRangeLine(offset);
    String header = sHeaderText;
    header += sExtraHeader;
    BuildRequest(header);
}

// Without a pause test the transfer goes on. If the test says to stay and the request is already
// paused, SetPaused changes nothing and the prepared request remains.
bool HTTPRequest::ResumeRequest() {
    const bool stay = pPauseTest ? pPauseTest(pPauseUserData1, pPauseUserData2) : false;
    SetPaused(stay);
    return !bPaused;
}

bool HTTPRequest::IsExternallyCanceled() {
    return pCancelTest ? pCancelTest(pCancelUserData1, pCancelUserData2) : false;
}

}  // namespace ClientCore
}  // namespace Velmora
