// The client's server records: role-server lookups and the HTTP servers with their sessions.
#include "ClientCore/Network/NetworkInfos.h"

#include <arpa/inet.h>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Keeps HTTP servers and role servers in one table, oHTTPServers, keyed by the CRC-32 of their
// host text. GetRoleServer and AddHTTPServer create a missing record, while GetHTTPServer only
// looks one up. A server added without session text copies both session texts from the first
// record, in table order, whose host ends in the same domain. Hosts taken for addresses have no
// such domain, and any host with a colon or bracket counts as one. The returned pointers lead into
// the table itself.
bool IsAddressLiteral(const String& host) {
    in_addr address;
    return inet_pton(AF_INET, host.GetText(), &address) == 1 || host.FindFirstOf(":[") != kInvalidIndex;
}

// The domain a host shares its session with: the text from its first point, when that leaves at
// least two labels ("www.site.com" gives ".site.com"); empty otherwise.
String SessionDomain(const String& host) {
    if (IsAddressLiteral(host)) return String();
    const u32 point = host.FindFirstOf(".");
    if (point == kInvalidIndex) return String();
    const String domain = host.Mid(point, host.GetCharCount() - point);
    const u32 nextPoint = domain.FindFirstOf(".", 1);
    if (nextPoint == kInvalidIndex || nextPoint == 1 || nextPoint + 1 >= domain.GetCharCount()) return String();
    return domain;
}

}  // namespace

ServerInfos* NetworkInfos::GetRoleServer(u32 key) {
    if (key == 0) return nullptr;
    u32 index;
    if (!oHTTPServers.SearchIndex(key, index)) {
        // The second search is needed to learn the index at which the new record was placed.
        if (!oHTTPServers.AddEmpty(key) || !oHTTPServers.SearchIndex(key, index)) return nullptr;
        oHTTPServers.GetValueAt(index).iKey = key;
    }
    return &oHTTPServers.GetValueAt(index);
}

ServerInfos* NetworkInfos::AddHTTPServer(const String& host, const String& sessionText) {
    const u32 key = Crc32::Compute(host.GetText());
    u32 index;
    if (!oHTTPServers.SearchIndex(key, index)) {
        if (!oHTTPServers.AddEmpty(key) || !oHTTPServers.SearchIndex(key, index)) return nullptr;
    }
    ServerInfos& server = oHTTPServers.GetValueAt(index);
    server.iKey = key;
    server.sHost = host;
    server.sSessionText = sessionText;
    if (!sessionText.IsEmpty() || host.IsEmpty()) return &server;

    const String domain = SessionDomain(host);
    if (domain.IsEmpty()) return &server;
    for (u32 i = 0; i < oHTTPServers.GetCount(); ++i) {
        const ServerInfos& other = oHTTPServers.GetValueAt(i);
        // The domain begins with its point, so "mysite.com" does not match ".site.com".
        if ((!other.sSessionText.IsEmpty() || !other.sSecureSessionText.IsEmpty()) && other.sHost.EndsBy(domain)) {
            server.sSessionText = other.sSessionText;
            server.sSecureSessionText = other.sSecureSessionText;
            break;
        }
    }
    return &server;
}

ServerInfos* NetworkInfos::GetHTTPServer(const String& host) { return GetHTTPServer(Crc32::Compute(host.GetText())); }

ServerInfos* NetworkInfos::GetHTTPServer(u32 key) {
    u32 index;
    return oHTTPServers.SearchIndex(key, index) ? &oHTTPServers.GetValueAt(index) : nullptr;
}

}  // namespace ClientCore
}  // namespace Velmora
