// https through TLS with certificate checks, and plain transfers through a SOCKS 4 proxy.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "ClientCore/Network/HTTP/HTTPRequest.h"
#include "ClientCore/Network/NetworkManager.h"
#include "tests/ClientCore/Network/HTTP/HTTPRequestTestSupport.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;

namespace {

// Runs single requests against a scripted server on this machine, once over TLS with test
// certificates and once by way of a SOCKS 4 proxy. The fixture's network manager carries the
// settings under test, namely the trusted authority, the proxy and the idle time, so they are set
// before a request is run. Start then builds a request whose answers land in the fixture's
// Delivery, and RunTransfer or Connect drives it. The tests own the requests and free them while
// the manager still exists.
const std::string kCertificates = VELMORA_TEST_NETWORK_CERTIFICATES;

// Pastes extra inside the "tls" object right after the key, so a non-empty extra has to begin with
// a comma to keep the JSON valid.
std::string TLSScript(const std::string& name, const char* extra = "") {
    return R"({"tls": {"cert": ")" + kCertificates + "/" + name + R"(.pem", "key": ")" + kCertificates + "/" + name +
           R"(.key")" + extra +
           R"(}, "connections": [[["tls"], ["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nsecret"]]]})";
}


class HTTPRequestSecureTest : public ::testing::Test {
protected:
    // The request comes back not yet connected and belongs to the caller. oDelivery is not cleared
    // here, so a test that checks data in several rounds resets it itself.
    HTTPRequest* Start(const std::string& host, int port, bool secure) {
        const std::string url = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + "/s";
        HTTPRequest* request = HTTPRequest::CreateGetRequest(url.c_str(), "", &oManager);
        request->SetHost(host.c_str(), static_cast<unsigned short>(port), secure);
        request->SetDataCallback(&Delivery::Take, &oDelivery, nullptr);
        return request;
    }

    TemporaryFolder oFolder;
    NetworkManager oManager;
    Delivery oDelivery;
};

TEST_F(HTTPRequestSecureTest, TrustedServerAnswersAndSawTheName) {
    oManager.SetTrustedCAFile((kCertificates + "/ca.pem").c_str());
    for (const char* host : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        // The script serves one connection only, so each host gets a new server.
        TemporaryFolder folder;
        ScriptedServer server(TLSScript("leaf"), folder);
        oDelivery = Delivery();
        HTTPRequest* request = Start(host, server.GetPort(), true);
        EXPECT_EQ(RunTransfer(*request), Outcome::Finished);
        EXPECT_EQ(oDelivery.data, "secret");
        // TLS sends a server name only for a DNS name, never for an address literal, hence the
        // empty name for 127.0.0.1.
        EXPECT_EQ(server.ServerName(), std::string(host) == "localhost" ? "localhost" : "");
        Velmora::EngineCore::Free(request);
    }
}

// The number in the warning tells the causes apart: 20 for an unknown authority, 62 for a wrong
// name, 18 for a self-signed certificate. The last case fails earlier, in the handshake.
TEST_F(HTTPRequestSecureTest, UntrustedServersAreRefused) {
    const struct {
        const char* name;
        const char* certificate;
        bool trustCA;
        const char* extra;
        const char* warning;
    } cases[] = {
        {"authority not trusted", "leaf", false, "", "116:SSL connection : Certificate can't be verified (error code : 20)."},
        {"wrong name", "wrongname", true, "", "116:SSL connection : Certificate can't be verified (error code : 62)."},
        {"self-signed", "selfsigned", true, "", "116:SSL connection : Certificate can't be verified (error code : 18)."},
        {"TLS 1.1 only", "leaf", true, R"(, "max_version": "TLSv1_1")",
         "116:Failed to create SSL socket : Handshake failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        oManager.SetTrustedCAFile(c.trustCA ? (kCertificates + "/ca.pem").c_str() : "");
        TemporaryFolder folder;
        ScriptedServer server(TLSScript(c.certificate, c.extra), folder);
        LogRecorder log;
        HTTPRequest* request = Start("localhost", server.GetPort(), true);
        EXPECT_EQ(RunTransfer(*request), Outcome::Failed);
        // oDelivery is kept across the rounds, so a byte let through in one case fails the later
        // ones too.
        EXPECT_TRUE(oDelivery.data.empty());
        EXPECT_TRUE(log.Has(c.warning)) << (log.Get().empty() ? "" : log.Get().front());
        Velmora::EngineCore::Free(request);
    }
}

// A server that leaves during a large https post fails the transfer, and never kills the program
// with SIGPIPE.
TEST_F(HTTPRequestSecureTest, ServerGoneDuringASecurePostFailsTheTransfer) {
    oManager.SetTrustedCAFile((kCertificates + "/ca.pem").c_str());
    ScriptedServer server(R"({"tls": {"cert": ")" + kCertificates + R"(/leaf.pem", "key": ")" + kCertificates +
                              R"(/leaf.key"}, "connections": [[["tls"]]]})",
                          oFolder);
    Velmora::EngineCore::Buffer body;
    // 8u << 20 is 8388608 bytes, so much that the post is still going out when the server, whose
    // script ends after the handshake, closes.
    body.AddData(8u << 20, nullptr);
    const std::string url = "https://localhost:" + std::to_string(server.GetPort()) + "/up";
    HTTPRequest* request = HTTPRequest::CreateDataPostRequest(url.c_str(), "", body, &oManager);
    request->SetHost("localhost", static_cast<unsigned short>(server.GetPort()), true);
    EXPECT_EQ(RunTransfer(*request), Outcome::Failed);
    Velmora::EngineCore::Free(request);
}

// Nothing listens on the target port, so the direct attempt fails and the proxy is used. The body
// "via" is cut to "vi" by its Content-Length of 2.
TEST_F(HTTPRequestSecureTest, ProxyCarriesTheTransferWhenTheDirectWayFails) {
    ScriptedServer proxy(
        R"({"connections": [[["socks", 90], ["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nvia"]]]})",
        oFolder);
    oManager.SetProxy("127.0.0.1", proxy.GetPort());
    const int target = ClosedPort();
    HTTPRequest* request = Start("127.0.0.1", target, false);
    EXPECT_EQ(RunTransfer(*request), Outcome::Finished);
    EXPECT_EQ(oDelivery.data, "vi");
    // A SOCKS 4 connect: version 4, command 1, the port with its high byte first, the four address
    // bytes, and a zero that ends an empty user name. Port 40000, for example, gives the bytes
    // 0x9C and 0x40.
    const std::string expected = {4, 1, static_cast<char>(target >> 8), static_cast<char>(target & 0xFF), 127, 0, 0, 1, 0};
    EXPECT_EQ(proxy.SocksRequest(0), expected);
    EXPECT_EQ(proxy.Request(0).substr(0, 17), "GET /s HTTP/1.0\r\n");
    Velmora::EngineCore::Free(request);
}

// Reply 91 is a SOCKS 4 refusal and is logged as denied. With null the proxy stays silent, so the
// idle time of 1 second must end the wait, without that warning.
TEST_F(HTTPRequestSecureTest, DeniedOrSilentProxyFailsTheConnection) {
    oManager.SetIdleTimeOut(1);
    const struct {
        const char* reply;
        bool warned;
    } cases[] = {{"91", true}, {"null", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        TemporaryFolder folder;
        ScriptedServer proxy(std::string(R"({"connections": [[["socks", )") + c.reply + "]]]}", folder);
        oManager.SetProxy("127.0.0.1", proxy.GetPort());
        HTTPRequest* request = Start("127.0.0.1", ClosedPort(), false);
        LogRecorder log;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(request->Connect());
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
        EXPECT_FALSE(request->Connected());
        oManager.RunOneFrame();
        EXPECT_EQ(log.Has("116:Proxy NetworkRequest Denied"), c.warned);
        Velmora::EngineCore::Free(request);
    }
}

}  // namespace
