// Runs every HTTP transfer of the client: the queue of created transfers, the 32 slots of those in
// progress with a limit on how many run at once, the per-frame delivery, redirects, cookies kept per
// server, cancellation, and the worker thread that moves the bytes of the transfers' own sockets.
#pragma once

#include <atomic>

#include "ClientCore/Network/HTTP/HTTPRequest.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::Array;

class NetworkManager;

// Public operations run on the main thread; the worker thread only connects, sends and receives.
class HTTPConnectionManager : public EngineCore::Thread {
public:
    static constexpr int kSlotCount = 32;
    static constexpr int kMaxRedirects = 10;

    HTTPConnectionManager();
    // Stops the worker and drops every transfer.
    ~HTTPConnectionManager() override;

    void SetNetworkManager(NetworkManager* manager) { pNetworkManager = manager; }

    // A rangeStart other than 0 asks for the content from that byte on (HTTPRequest::RequestFrom).
    bool SendGetMessage(const String& url, const String& cookies, HTTPRequest::DataCallback dataCallback = nullptr,
                        void* dataUser1 = nullptr, void* dataUser2 = nullptr,
                        HTTPRequest::TestCallback pauseTest = nullptr, void* pauseUser1 = nullptr,
                        void* pauseUser2 = nullptr, HTTPRequest::TestCallback cancelTest = nullptr,
                        void* cancelUser1 = nullptr, void* cancelUser2 = nullptr, u32 rangeStart = 0);
    // Posts the collected form body, which is emptied whatever the outcome.
    bool SendPostMessage(const String& url, const String& cookies, HTTPRequest::DataCallback dataCallback = nullptr,
                         void* dataUser1 = nullptr, void* dataUser2 = nullptr,
                         HTTPRequest::TestCallback pauseTest = nullptr, void* pauseUser1 = nullptr,
                         void* pauseUser2 = nullptr, HTTPRequest::TestCallback cancelTest = nullptr,
                         void* cancelUser1 = nullptr, void* cancelUser2 = nullptr);

    // Posts data as a multipart file named fileName.
    bool SendBuffer(const String& url, const String& cookies, const Buffer& data, const String& fileName,
                    HTTPRequest::DataCallback dataCallback = nullptr, void* dataUser1 = nullptr,
                    void* dataUser2 = nullptr, HTTPRequest::TestCallback pauseTest = nullptr,
                    void* pauseUser1 = nullptr, void* pauseUser2 = nullptr,
                    HTTPRequest::TestCallback cancelTest = nullptr, void* cancelUser1 = nullptr,
                    void* cancelUser2 = nullptr);

    void ClearPostBuffer() { oPostBody.SetDataSize(0); }
    void AddPostValue(const String& text);
    // "name=value", joined by "&"; the caller encodes both. An empty name adds nothing.
    void AddPostValue(const String& name, const String& value, unsigned reserve);
    void AddPostValue(const String& name, const Buffer& value, unsigned reserve);
    const Buffer& GetPostBuffer() const { return oPostBody; }

    void RunOneFrame();
    void CancelHTTPConnection(int channel);
    void CancelHTTPConnectionHavingUserData(void* dataUser1);
    void Reset(bool restart);
    // Hands url to the host's open-URL callback ("_self" for an empty target); without one, the
    // player opens http, https and mailto addresses, and file:// ones of a regular, non-executable
    // file inside the local roots, with the desktop's handler. Anything else is refused.
    void OpenURL(const String& url, const String& target);
    typedef void (*OpenUrlTargetCallback)(const char* url, const char* target);
    typedef void (*OpenUrlTargetCallbackEx)(const char* url, const char* target, void* userData);
    void SetHTTPOpenUrlTargetCallback(OpenUrlTargetCallback callback) { pOpenUrlTarget = callback; }
    void SetHTTPOpenUrlTargetCallbackEx(OpenUrlTargetCallbackEx callback, void* userData) {
        pOpenUrlTargetEx = callback;
        pOpenUrlTargetUserData = userData;
    }

    // Request callbacks of a host that performs transfers itself. With both Get and Post (or both
    // GetEx and PostEx) set, each transfer that need not use the player's own sockets is handed to
    // the host, polled through Progress every frame and withdrawn through Cancel.
    typedef bool (*GetCallback)(int channel, const char* url, const char* header);
    typedef bool (*PostCallback)(int channel, const char* url, const char* data, unsigned long size, bool isFile,
                                 const char* header);
    // Answers false once the transfer is over; count and total are in-out, data and header out.
    typedef bool (*ProgressCallback)(int channel, unsigned* count, unsigned* total, bool* flag, char** data,
                                     char** header);
    typedef bool (*CancelCallback)(int channel);
    typedef bool (*GetCallbackEx)(int channel, const char* url, const char* header, void* userData);
    typedef bool (*PostCallbackEx)(int channel, const char* url, const char* data, unsigned long size, bool isFile,
                                   const char* header, void* userData);
    typedef bool (*ProgressCallbackEx)(int channel, unsigned* count, unsigned* total, bool* flag, char** data,
                                       char** header, void* userData);
    typedef bool (*CancelCallbackEx)(int channel, void* userData);
    void SetHTTPGetCallback(GetCallback callback, bool lfMode) {
        pGet = callback;
        bLFMode = lfMode;
    }
    void SetHTTPPostCallback(PostCallback callback, bool lfMode) {
        pPost = callback;
        bLFMode = lfMode;
    }
    void SetHTTPProgressCallback(ProgressCallback callback) { pProgress = callback; }
    void SetHTTPCancelCallback(CancelCallback callback) { pCancel = callback; }
    void SetHTTPGetCallbackEx(GetCallbackEx callback, bool lfMode, void* userData) {
        pGetEx = callback;
        bLFMode = lfMode;
        pGetUserData = userData;
    }
    void SetHTTPPostCallbackEx(PostCallbackEx callback, bool lfMode, void* userData) {
        pPostEx = callback;
        bLFMode = lfMode;
        pPostUserData = userData;
    }
    void SetHTTPProgressCallbackEx(ProgressCallbackEx callback, void* userData) {
        pProgressEx = callback;
        pProgressUserData = userData;
    }
    void SetHTTPCancelCallbackEx(CancelCallbackEx callback, void* userData) {
        pCancelEx = callback;
        pCancelUserData = userData;
    }
    bool GetLFMode() const { return bLFMode; }
    // Whether the host performs transfers itself (both Get and Post, or both GetEx and PostEx).
    bool HasHostCallbacks() const { return (pGet && pPost) || (pGetEx && pPostEx); }

    unsigned GetRequestInProgressCount() const;
    // Body bytes the worker has received over every transfer so far, read on any thread. A frame
    // hands their owners all the bytes counted when it began, save those an owner keeps or pauses.
    EngineCore::u64 GetBytesReceived() const { return iBytesReceived.load(); }
    unsigned GetRequestInQueueCount() const { return aQueue.GetCount(); }

    // The game option's value: |v| within 1..8, 1 for 0, 8 beyond.
    void SetRequestLimit(int value);
    int GetRequestLimit() const { return iRequestLimit; }
    // Whether the game wants its streams fetched by the host's browser: kept for the host, the
    // transfers made here are the same either way.
    void SetUseBrowserForStreams(bool use) { bUseBrowserForStreams = use; }
    bool IsUsingBrowserForStreams() const { return bUseBrowserForStreams; }

    // Merges "name=value;" segments into a server's cookie text: each replaces the segment of the
    // same whole name, and goes to the end.
    static void MergeCookies(const String& received, String& sessionText);
    // The part of a host that its sibling servers share: from its first '.' on, when the host has
    // two labels or more after it and is not an IP address; empty otherwise.
    static String CookieDomain(const String& host);

protected:
    int Run() override;

private:
    bool Queue(HTTPRequest* request, const String& host, int port, bool secure, HTTPRequest::DataCallback dataCallback,
               void* dataUser1, void* dataUser2, HTTPRequest::TestCallback pauseTest, void* pauseUser1,
               void* pauseUser2, HTTPRequest::TestCallback cancelTest, void* cancelUser1, void* cancelUser2);
    // The given cookies, else those the host's record keeps for a plain or a secure request.
    String CookiesFor(const String& host, bool secure, const String& given, u32* serverKey);
    // True when the slot's transfer changed (ended, redirected, re-queued).
    bool ServiceSlot(int channel);
    // The slot's step while the worker holds the lock: the owner's cancel, the header's redirect and
    // the bytes received so far, which touch nothing the worker holds. True when the transfer
    // changed; delivered tells whether bytes were handed to the owner.
    bool ServiceBesideWorker(int channel, bool* delivered);
    // Looks once at a response header for a redirect; true when the transfer was redirected.
    bool ExamineHeader(int channel, HTTPRequest* request);
    bool Redirect(int channel, HTTPRequest* request);
    HTTPRequest* BuildRedirect(const HTTPRequest* request, const String& target);
    bool TimeOut(int channel, HTTPRequest* request, bool hostProgress);
    void HandToHost(int channel, HTTPRequest* request);
    // True when the host reported new bytes.
    bool PollHost(int channel, HTTPRequest* request);
    void TellHostCancel(int channel);
    bool HasOwnSocketTransfer() const;
    void Dispatch();
    void StopWorker();
    void DeleteAll(bool tellHost);

    HTTPRequest* aSlots[kSlotCount];
    Array<HTTPRequest*, EngineCore::Memory::kCategoryNetwork> aQueue;
    NetworkManager* pNetworkManager;
    OpenUrlTargetCallback pOpenUrlTarget;
    OpenUrlTargetCallbackEx pOpenUrlTargetEx;
    void* pOpenUrlTargetUserData;
    GetCallback pGet;
    PostCallback pPost;
    ProgressCallback pProgress;
    CancelCallback pCancel;
    GetCallbackEx pGetEx;
    PostCallbackEx pPostEx;
    ProgressCallbackEx pProgressEx;
    CancelCallbackEx pCancelEx;
    void* pGetUserData;
    void* pPostUserData;
    void* pProgressUserData;
    void* pCancelUserData;
    bool bLFMode;
    u32 iBackOff;
    // Written by each frame that handed an own-socket transfer's bytes to their owner, so that a
    // worker waiting for that room reads on at once; -1 when the system gave none (the worker then polls).
    int iWakeUp;
    Buffer oPostBody;
    int iRequestLimit;
    bool bUseBrowserForStreams;
    int iNextSlot;
    std::atomic<EngineCore::u64> iBytesReceived;
    EngineCore::Thread::Mutex oSlotMutex;
};

}  // namespace ClientCore
}  // namespace Velmora
