// Runs every HTTP transfer of the client: the queue of created transfers, the 32 slots of those in
// progress with a limit on how many run at once, the per-frame delivery, redirects, cookies kept per
// server, cancellation, and the worker thread that moves the bytes of the transfers' own sockets.
#pragma once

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

    bool SendGetMessage(const String& url, const String& cookies, HTTPRequest::DataCallback dataCallback = nullptr,
                        void* dataUser1 = nullptr, void* dataUser2 = nullptr,
                        HTTPRequest::TestCallback pauseTest = nullptr, void* pauseUser1 = nullptr,
                        void* pauseUser2 = nullptr, HTTPRequest::TestCallback cancelTest = nullptr,
                        void* cancelUser1 = nullptr, void* cancelUser2 = nullptr);
    // Posts the collected form body, which is emptied whatever the outcome.
    bool SendPostMessage(const String& url, const String& cookies, HTTPRequest::DataCallback dataCallback = nullptr,
                         void* dataUser1 = nullptr, void* dataUser2 = nullptr,
                         HTTPRequest::TestCallback pauseTest = nullptr, void* pauseUser1 = nullptr,
                         void* pauseUser2 = nullptr, HTTPRequest::TestCallback cancelTest = nullptr,
                         void* cancelUser1 = nullptr, void* cancelUser2 = nullptr);

    void ClearPostBuffer() { oPostBody.SetDataSize(0); }
    void AddPostValue(const String& text);
    // "name=value", joined by "&"; the caller encodes both. An empty name adds nothing.
    void AddPostValue(const String& name, const String& value, unsigned reserve);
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
    unsigned GetRequestInProgressCount() const;
    unsigned GetRequestInQueueCount() const { return aQueue.GetCount(); }

    // The game option's value: |v| within 1..8, 1 for 0, 8 beyond.
    void SetRequestLimit(int value);
    int GetRequestLimit() const { return iRequestLimit; }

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
    String CookiesFor(const String& host, const String& given, u32* serverKey);
    // True when the slot's transfer changed (ended, redirected, re-queued).
    bool ServiceSlot(int channel);
    bool Redirect(int channel, HTTPRequest* request);
    HTTPRequest* BuildRedirect(const HTTPRequest* request, const String& target);
    bool TimeOut(int channel, HTTPRequest* request);
    void Dispatch();
    void StopWorker();
    void DeleteAll();

    HTTPRequest* aSlots[kSlotCount];
    Array<HTTPRequest*, EngineCore::Memory::kCategoryNetwork> aQueue;
    NetworkManager* pNetworkManager;
    OpenUrlTargetCallback pOpenUrlTarget;
    OpenUrlTargetCallbackEx pOpenUrlTargetEx;
    void* pOpenUrlTargetUserData;
    u32 iBackOff;
    Buffer oPostBody;
    int iRequestLimit;
    int iNextSlot;
    EngineCore::Thread::Mutex oSlotMutex;
};

}  // namespace ClientCore
}  // namespace Velmora
