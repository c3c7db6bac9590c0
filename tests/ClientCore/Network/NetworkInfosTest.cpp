/*
 * Checks the client's table of servers: records made on demand for the environment, data and
 * authentication roles, session text passed between HTTP hosts of one domain, and copies of a
 * whole server record. Records are found by a numeric key, which for a host added by name is the
 * Crc32 of that name. Each test builds its own objects on the stack, so nothing carries over from
 * one test to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientCore/Network/NetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Crc32;

namespace {

TEST(NetworkInfos, RoleServersAreMadeOnDemandUnderTheirKeys) {
    NetworkInfos infos;
    EXPECT_EQ(infos.GetEnvironnmentServer(), nullptr);
    EXPECT_EQ(infos.GetAuthenticateServer(), nullptr);
    EXPECT_EQ(infos.GetDataServer(), nullptr);
    EXPECT_EQ(infos.GetHTTPServerCount(), 0u);

    // Two roles share key 7 and the third has key 3, so asking for all three must leave two
    // records, not three.
    infos.iEnvironmentServerKey = 7;
    infos.iDataServerKey = 7;
    infos.iAuthenticationServerKey = 3;
    ServerInfos* environment = infos.GetEnvironnmentServer();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->iKey, 7u);
    EXPECT_TRUE(environment->sHost.IsEmpty());
    EXPECT_EQ(environment->iPort, -1);
    environment->sHost = "env";
    // The same key is the same record.
    EXPECT_EQ(infos.GetDataServer(), infos.GetHTTPServer(7u));
    EXPECT_STREQ(infos.GetDataServer()->sHost.GetText(), "env");
    ASSERT_NE(infos.GetAuthenticateServer(), nullptr);
    EXPECT_EQ(infos.GetHTTPServerCount(), 2u);
    // Records stand in key order, not in order of creation: key 3 was made after key 7 and still
    // comes first.
    EXPECT_EQ(infos.GetHTTPServerAt(0)->iKey, 3u);
    EXPECT_EQ(infos.GetHTTPServer(8u), nullptr);
}

TEST(NetworkInfos, ServersWithoutSessionTextInheritTheirDomainsOnly) {
    const struct {
        const char* sKnownHost;
        const char* sKnownSession;
        const char* sNewHost;
        const char* sInherited;
    } cases[] = {
        {"www.site.com", "sid=1", "data.site.com", "sid=1"},
        {"a.b.site.com", "sid=2", "x.b.site.com", "sid=2"},
        // The domain must keep two labels: sites of one top-level domain share nothing.
        {"a.com", "sid=3", "b.com", ""},
        {"www.a.com", "sid=4", "www.b.com", ""},
        {"www.site.com", "", "data.site.com", ""},
        {"localhost", "sid=5", "localhost2", ""},
        // Addresses of one network are not one domain.
        {"10.0.0.1", "sid=6", "10.0.0.2", ""},
        {"[::1]", "sid=7", "[::2]", ""},
        // A suffix, not a substring.
        {"site.com.evil.org", "sid=8", "www.site.com", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sKnownHost) + " then " + c.sNewHost);
        NetworkInfos infos;
        ASSERT_NE(infos.AddHTTPServer(c.sKnownHost, c.sKnownSession), nullptr);
        ServerInfos* added = infos.AddHTTPServer(c.sNewHost, "");
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->iKey, Crc32::Compute(c.sNewHost));
        EXPECT_STREQ(added->sHost.GetText(), c.sNewHost);
        EXPECT_STREQ(added->sSessionText.GetText(), c.sInherited);
        EXPECT_EQ(infos.GetHTTPServer(String(c.sNewHost)), added);
    }
}

TEST(NetworkInfos, AddingAKnownHostReplacesItsSessionText) {
    NetworkInfos infos;
    infos.AddHTTPServer("www.site.com", "old");
    ServerInfos* again = infos.AddHTTPServer("www.site.com", "new");
    EXPECT_STREQ(again->sSessionText.GetText(), "new");
    EXPECT_EQ(infos.GetHTTPServerCount(), 1u);
    // The first server of the domain in key order gives its text.
    infos.AddHTTPServer("a.site.com", "from a");
    // Which host comes first depends on the Crc32 of the names, so the expected text is read from
    // the table.
    const char* first = infos.GetHTTPServerAt(0)->sSessionText.GetText();
    EXPECT_STREQ(infos.AddHTTPServer("c.site.com", "")->sSessionText.GetText(), first);
}

TEST(NetworkInfos, ServerCopiesTakeTheirSessions) {
    ServerInfos server;
    server.sName = "arena";
    SessionInfos session;
    session.sName = "room";
    session.iUserCount = 4;
    ASSERT_TRUE(server.oSessions.Add(Crc32::Compute("room"), session));
    ServerInfos copy;
    copy = server;
    // Emptying the source after the assignment proves that the copy holds sessions of its own;
    // with shared storage the count below would be 0.
    server.oSessions.RemoveAll(true);
    ASSERT_EQ(copy.oSessions.GetCount(), 1u);
    EXPECT_STREQ(copy.oSessions.GetValueAt(0).sName.GetText(), "room");
    EXPECT_EQ(copy.oSessions.GetValueAt(0).iUserCount, 4u);
    EXPECT_STREQ(copy.sName.GetText(), "arena");
}

}  // namespace
