/*
 * Checks how the kernel passes network requests to host callbacks and keeps the network status
 * while doing so. The callbacks log their calls in gCalls, and two of them also save the status
 * they find on entry in gStatusSeen, which shows whether the kernel changed it before or after
 * calling out. The plain tests cover the lifetime of the network record and the copying of server
 * records; the fixture tests need a running kernel, because that record is null otherwise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;

namespace {

std::vector<std::string> gCalls;
// 99 is none of the statuses expected here, so another value proves that a callback ran.
u32 gStatusSeen = 99;

u32 CurrentStatus() { return Kernel::GetInstance()->GetNetworkInfos()->iNetworkStatus; }
void Authenticate(const String& url, const String& login, const String& password, void*) {
    gStatusSeen = CurrentStatus();
    gCalls.push_back(std::string("auth ") + url.GetText() + "|" + login.GetText() + "|" + password.GetText());
}
void Disconnect(void*) { gCalls.push_back("disconnect"); }
void CreateHost(u16 port, void*) {
    gStatusSeen = CurrentStatus();
    gCalls.push_back("host " + std::to_string(port));
}
void SearchLAN(u16 port, void*) { gCalls.push_back("search " + std::to_string(port)); }

class NetworkBridge : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        gCalls.clear();
    }
    void TearDown() override {
        // The callbacks hold the address of a local of the finished test, so they are cleared
        // before the base class tears down.
        kernel->SetNetworkAuthenticateCallback(nullptr, nullptr);
        kernel->SetNetworkDisconnectCallback(nullptr, nullptr);
        kernel->SetNetworkCreateHostCallback(nullptr, nullptr);
        kernel->SetNetworkSearchLANServerCallback(nullptr, nullptr);
        KernelTestFixture::TearDown();
    }
    Kernel* kernel = Kernel::GetInstance();
};

// Uses no fixture because it has to see the kernel before Init.
TEST(NetworkInfos, ExistOnlyWhileTheKernelRuns) {
    Kernel* kernel = Kernel::GetInstance();
    EXPECT_EQ(kernel->GetNetworkInfos(), nullptr);
    ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
    const Kernel::NetworkInfos* infos = kernel->GetNetworkInfos();
    ASSERT_NE(infos, nullptr);
    EXPECT_EQ(infos->oServers.GetCount(), 0u);
    EXPECT_EQ(infos->iNetworkStatus, 0u);
    EXPECT_EQ(infos->iCurrentServerID, 0u);
    EXPECT_EQ(infos->fAveragePingDelay, 0.0f);
    EXPECT_TRUE(infos->sCurrentUserEnvironmentURL.IsEmpty());
    EXPECT_EQ(kernel->GetConnectionPing(), 0.0f);
    kernel->Shutdown();
    Log::Init();
    EXPECT_EQ(kernel->GetNetworkInfos(), nullptr);
}

TEST(NetworkInfos, ServerRecordsCopyTheirSessions) {
    Kernel::ServerInfos source;
    source.sName = "Europe";
    Kernel::SessionInfos session;
    session.sName = "Arena";
    session.iUserCount = 7;
    ASSERT_TRUE(source.oSessions.Add(42, session));
    Kernel::ServerInfos copy;
    // The target starts with a session of its own under key 1. The count of 1 below shows that
    // assignment replaces the old sessions and does not merge them.
    copy.oSessions.Add(1, Kernel::SessionInfos());
    copy = source;
    // Emptying the source afterwards tells a deep copy from a shared one: session 42 must survive
    // in the copy.
    source.oSessions.RemoveAll(true);
    source.sName.Empty();
    EXPECT_STREQ(copy.sName.GetText(), "Europe");
    ASSERT_EQ(copy.oSessions.GetCount(), 1u);
    u32 index = kInvalidIndex;
    ASSERT_TRUE(copy.oSessions.SearchIndex(42, index));
    EXPECT_STREQ(copy.oSessions.GetValueAt(index).sName.GetText(), "Arena");
    EXPECT_EQ(copy.oSessions.GetValueAt(index).iUserCount, 7u);
}

TEST_F(NetworkBridge, WithoutCallbacksOnlyWarns) {
    LogRecorder log;
    kernel->NetworkAuthenticate(String("http://x"), String("me"), String("pw"));
    kernel->NetworkDisconnect();
    kernel->NetworkCreateHost(5000);
    int user = 0;
    kernel->SetNetworkSearchLANServerCallback(SearchLAN, nullptr);  // a search needs its user data too
    kernel->NetworkSearchLANServer(5000);
    // The opposite half: user data without a callback is refused as well.
    kernel->SetNetworkSearchLANServerCallback(nullptr, &user);
    kernel->NetworkSearchLANServer(5000);
    const std::string warning = "0:Networking system not available...";
    // Five warnings: authenticate, disconnect, create host and the two searches.
    EXPECT_EQ(log.Get(), (std::vector<std::string>(5, warning)));
    EXPECT_TRUE(gCalls.empty());
    // A request that nobody takes must not leave the status at pending.
    EXPECT_EQ(CurrentStatus(), 0u);
}

TEST_F(NetworkBridge, StatusesFollowTheRequests) {
    int user = 0;
    kernel->SetNetworkAuthenticateCallback(Authenticate, &user);
    kernel->SetNetworkDisconnectCallback(Disconnect, &user);
    kernel->SetNetworkCreateHostCallback(CreateHost, &user);
    kernel->SetNetworkSearchLANServerCallback(SearchLAN, &user);
    Kernel::NetworkInfos* infos = kernel->GetNetworkInfos();

    kernel->NetworkAuthenticate(String("http://x"), String("me"), String("pw"));
    EXPECT_EQ(gStatusSeen, 1u);  // pending before the network layer hears of it
    // The callback only records, so the test sets the status that a completed login would bring.
    // The search must then leave it at 2, and the disconnect bring it back to 0.
    infos->iNetworkStatus = Kernel::NetworkInfos::kNetworkStatusAuthenticated;
    kernel->NetworkSearchLANServer(4000);
    EXPECT_EQ(infos->iNetworkStatus, 2u);
    kernel->NetworkDisconnect();
    EXPECT_EQ(infos->iNetworkStatus, 0u);
    // Authenticate left a 1 here; without the reset the check after NetworkCreateHost could pass
    // on that old value.
    gStatusSeen = 99;
    kernel->NetworkCreateHost(6000);
    EXPECT_EQ(gStatusSeen, 1u);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"auth http://x|me|pw", "search 4000", "disconnect", "host 6000"}));
}

}  // namespace
