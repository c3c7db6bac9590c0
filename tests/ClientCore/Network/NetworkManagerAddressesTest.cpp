/*
 * Checks how NetworkManager takes addresses apart and puts them together, which addresses it
 * counts as private, and which local paths it lets through. Most tests walk a table of inputs and
 * expected results. The splitting functions are static and need no manager; the root URL and local
 * root tests build one, because the answer depends on what was set on it before. The last test
 * also changes the work path of the shared Kernel and puts it back.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::u32;
using Velmora::Test::LogRecorder;
using Velmora::Test::TemporaryFolder;

namespace {

// Without a colon the port is 5354. After a colon the leading digits count and reading stops at
// the first other character, so 12ab gives 12, 1:2 gives 1, and x1 or nothing gives 0. A number
// above 65535 also gives 0.
TEST(NetworkManagerAddresses, ServerAddressesSplitIntoHostAndPort) {
    const struct {
        const char* sAddress;
        const char* sHost;
        int iPort;
    } cases[] = {
        {"192.168.1.20", "192.168.1.20", 5354},
        {"games.example.com:6000", "games.example.com", 6000},
        {"games.example.com:", "games.example.com", 0},
        {"host:12ab", "host", 12},
        {"host:x1", "host", 0},
        {"host:1:2", "host", 1},
        // Beyond the last port nothing wraps onto another one.
        {"host:65535", "host", 65535},
        {"host:70000", "host", 0},
        {"host:99999999999", "host", 0},
        {"", "", 5354},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sAddress);
        // Both outputs start with values that no row expects, so a result left unwritten fails,
        // even for the empty address, whose host must become empty.
        String host("old");
        int port = -7;
        NetworkManager::BuildHostName(c.sAddress, host, port);
        EXPECT_STREQ(host.GetText(), c.sHost);
        EXPECT_EQ(port, c.iPort);
    }
}

// The scheme is matched without regard to case and sets the default port, 443 for https and 80
// otherwise. A colon counts only before the path, which is why plain.example.com/a:b keeps port
// 80.
TEST(NetworkManagerAddresses, URLsSplitIntoHostPortAndScheme) {
    const struct {
        const char* sURL;
        const char* sHost;
        int iPort;
        bool bSecure;
        bool bNoPath;
    } cases[] = {
        {"https://secure.example.com/packs/game.ypk", "secure.example.com", 443, true, false},
        {"http://host.example.com:8080", "host.example.com", 8080, false, true},
        {"HTTPS://UPPER.example.com/", "UPPER.example.com", 443, true, false},
        {"http://plain.example.com/a:b", "plain.example.com", 80, false, false},
        {"host.example.com:81/path", "host.example.com", 81, false, false},
        {"host.example.com", "host.example.com", 80, false, true},
        {"https://h:/x", "h", 0, true, false},
        {"http://h:70000/x", "h", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sURL);
        String host;
        int port = -1;
        // Starting from the opposite of the expected flag shows that the call writes it for http
        // as well as for https.
        bool secure = !c.bSecure;
        // The return value is true when the URL has no path after the host; a lone slash already
        // counts as a path.
        EXPECT_EQ(NetworkManager::GetHTTPHostName(c.sURL, host, port, secure), c.bNoPath);
        EXPECT_STREQ(host.GetText(), c.sHost);
        EXPECT_EQ(port, c.iPort);
        EXPECT_EQ(secure, c.bSecure);
    }
}

TEST(NetworkManagerAddresses, RootURLIsTheFolderOfAWebAddress) {
    const struct {
        const char* sURL;
        const char* sRoot;
    } cases[] = {
        {"http://www.example.com/games/pack.ypk", "http://www.example.com/games/"},
        {"HTTP://www.example.com/a/", "HTTP://www.example.com/a/"},
        {"https://www.example.com/games/pack.ypk", "https://www.example.com/games/"},
        {"file:///home/user/pack.ypk", ""},
        {"/home/user/pack.ypk", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sURL);
        NetworkManager manager;
        LogRecorder log;
        manager.SetHTTPRootURL(c.sURL);
        EXPECT_STREQ(manager.GetHTTPRootURL().GetText(), c.sRoot);
        // An address that is not http or https leaves the root empty, and the source page then
        // reads localhost. The log line for a changed source page must appear exactly when a root
        // was taken.
        EXPECT_STREQ(manager.GetSourcePage().GetText(), *c.sRoot ? c.sRoot : "localhost");
        EXPECT_EQ(log.Has(std::string("0:change Source Page to ") + c.sRoot + " "), *c.sRoot != 0);
    }
    // The first address stays through the second IfEmpty call, while the plain setter replaces it
    // and the source page follows.
    NetworkManager manager;
    manager.SetHTTPRootURLIfEmpty("http://first.example.com/a/pack.ypk");
    manager.SetHTTPRootURLIfEmpty("http://second.example.com/b/pack.ypk");
    EXPECT_STREQ(manager.GetHTTPRootURL().GetText(), "http://first.example.com/a/");
    manager.SetHTTPRootURL("http://second.example.com/b/pack.ypk");
    EXPECT_STREQ(manager.GetSourcePage().GetText(), "http://second.example.com/b/");
}

TEST(NetworkManagerAddresses, RelativeAddressesAreCompletedAgainstTheBaseOrTheRoot) {
    const struct {
        const char* sRoot;
        const char* sURL;
        const char* sBase;
        const char* sResult;
    } cases[] = {
        {"", "/env/save.php", "http://www.example.com/games/", "http://www.example.com/env/save.php"},
        {"", "env/save.php", "http://www.example.com/games/", "http://www.example.com/games/env/save.php"},
        {"", "/x", "http://h", "http://h/x"},
        {"http://root.example.com/pack/", "/x", "", "http://root.example.com/x"},
        {"http://root.example.com/pack/", "x", "", "http://root.example.com/pack/x"},
        {"http://root.example.com/pack/", "ftp://other/x", "http://b/", "ftp://other/x"},
        {"", "x", "", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sURL) + " on " + c.sBase);
        NetworkManager manager;
        manager.SetHTTPRootURL(c.sRoot);
        EXPECT_STREQ(manager.BuildValidUrl(c.sURL, c.sBase).GetText(), c.sResult);
    }
}

TEST(NetworkManagerAddresses, PrivateAddressesAreTheThreeLANRanges) {
    const struct {
        const char* sAddress;
        bool bPrivate;
    } cases[] = {
        {"10.0.0.1", true},      {"10.255.255.255", true}, {"9.255.255.255", false}, {"11.0.0.0", false},
        {"172.16.0.1", true},    {"172.31.255.254", true}, {"172.15.0.1", false},    {"172.32.0.1", false},
        {"192.168.0.1", true},   {"192.169.0.1", false},   {"127.0.1.1", false},     {"192.0.2.2", false},
        {"255.255.255.255", false},
    };
    for (const auto& c : cases) {
        in_addr address;
        ASSERT_EQ(inet_pton(AF_INET, c.sAddress, &address), 1);
        // The check takes the address in host byte order, hence ntohl. The rows sit at the edges
        // of the ranges: for 172 the second number must be 16 to 31, so 172.15 and 172.32 fall
        // outside.
        EXPECT_EQ(NetworkManager::IsPrivateIPv4(ntohl(address.s_addr)), c.bPrivate) << c.sAddress;
    }
}

TEST(NetworkManagerAddresses, CurrentIPIsAPrivateAddressOrTheHostName) {
    // The zeroed buffer is one byte longer than the size passed, so the name stays terminated even
    // if it is cut off.
    char name[256] = {};
    ASSERT_EQ(gethostname(name, 255), 0);
    NetworkManager manager;
    const String ip = manager.GetCurrentIP();
    in_addr address;
    // The result depends on the network of the machine running the test, so either form is
    // accepted: a dotted address must be private, and other text must be the host name.
    if (inet_pton(AF_INET, ip.GetText(), &address) == 1) {
        EXPECT_TRUE(NetworkManager::IsPrivateIPv4(ntohl(address.s_addr))) << ip.GetText();
    } else {
        EXPECT_STREQ(ip.GetText(), name);
    }
}

TEST(NetworkManagerAddresses, LocalFilesMustLieInARootOnceResolved) {
    TemporaryFolder folder;
    folder.WriteFile("work/Saves/a.qms", "x");
    folder.WriteFile("cache/file", "x");
    folder.WriteFile("other/secret", "x");
    // The name workshop begins with work, so a bare prefix comparison would take workshop/new for
    // a file in the root.
    mkdir((folder / "workshop").c_str(), 0700);
    // The link lies inside the work folder but leads to other, so paths through it look inside
    // until they are resolved.
    ASSERT_EQ(symlink((folder / "other").c_str(), (folder / "work/link").c_str()), 0);
    Velmora::EngineCore::Kernel* kernel = Velmora::EngineCore::Kernel::GetInstance();
    // The kernel is shared by the whole process, so its work path is kept here and restored at the
    // end.
    const String previousWorkPath = kernel->GetWorkPath();
    kernel->SetWorkPath((folder / "work").c_str());

    NetworkManager manager;
    manager.Init(kernel, nullptr);
    // A folder that does not exist is refused as a root. The work folder is never added here, yet
    // its files count as inside.
    EXPECT_FALSE(manager.AddLocalRoot((folder / "missing").c_str()));
    EXPECT_TRUE(manager.AddLocalRoot((folder / "cache/").c_str()));
    const struct {
        std::string sPath;
        bool bInside;
    } cases[] = {
        {folder / "work/Saves/a.qms", true},
        {folder / "work/Saves/new.qms", true},
        {folder / "work", true},
        {folder / "cache/file", true},
        {folder / "cache/../work/Saves/a.qms", true},
        {folder / "work/../other/secret", false},
        {folder / "work/link/secret", false},
        {folder / "work/link/new", false},
        {folder / "workshop/new", false},
        {folder / "work/missing/new", false},
        {folder / "work/Saves/..", true},
        {folder / "work/..", false},
        {"", false},
    };
    // A file that does not exist yet is accepted when its parent folder does, as Saves/new.qms is,
    // while missing/new fails for want of a parent. Saves/.. resolves to the work folder itself
    // and passes; work/.. is one level above it and does not.
    for (const auto& c : cases) EXPECT_EQ(manager.IsInsideLocalRoot(c.sPath.c_str()), c.bInside) << c.sPath;
    // The root was added with a trailing slash and is removed without one; both spellings must
    // mean the same root.
    manager.RemoveLocalRoot((folder / "cache").c_str());
    EXPECT_FALSE(manager.IsInsideLocalRoot((folder / "cache/file").c_str()));
    kernel->SetWorkPath(previousWorkPath);
}

}  // namespace
