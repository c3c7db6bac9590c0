// The address helpers of the HTTP and QMBIN layers: server addresses, URLs, the root of relative
// addresses, and the machine's LAN address.
#include "ClientCore/Network/NetworkManager.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>

#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// The port given by the leading digits of text from start; 0 (no port, which nothing connects to)
// when there are none and for a number beyond 65535, which would otherwise wrap onto another port.
int PortNumber(const String& text, u32 start, u32 end) {
    int value = 0;
    // BuildHostName passes kInvalidIndex for "no end", so there the character count is what stops
    // the scan; GetHTTPHostName passes the end of the host part.
    for (u32 i = start; i < end && i < text.GetCharCount(); ++i) {
        const char c = text.GetText()[i];
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Tested after every digit, so value is at most 65535 before the next multiplication and
        // cannot overflow: "5354abc" gives 5354, "65536" gives 0.
        if (value > 0xFFFF) return 0;
    }
    return value;
}

String DottedQuad(u32 hostOrderAddress) {
    String text;
    text.Format("%u.%u.%u.%u", hostOrderAddress >> 24, (hostOrderAddress >> 16) & 0xFF, (hostOrderAddress >> 8) & 0xFF,
                hostOrderAddress & 0xFF);
    return text;
}

}  // namespace

void NetworkManager::BuildHostName(const String& address, String& host, int& port) {
    const u32 colon = address.FindFirstOf(":");
    if (colon == kInvalidIndex) {
        host = address;
        port = kDefaultServerPort;
        return;
    }
    // host is written before the port is read from address, so the two must not be the same
    // string. "name:7000" gives "name" and 7000; "name:" gives port 0, not the default.
    host = address.Left(colon);
    port = PortNumber(address, colon + 1, kInvalidIndex);
}

bool NetworkManager::GetHTTPHostName(const String& url, String& host, int& port, bool& secure) {
    secure = url.GetCharCount() >= 5 && url.Left(5).Compare("https", false) == 0;
    const u32 scheme = url.FindFirst("://");
    // Without a scheme the host begins at the first character; with one, the search for the path's
    // '/' must start behind "://" or it would stop at the scheme's own slashes.
    const u32 start = scheme == kInvalidIndex ? 0 : scheme + 3;
    u32 end = url.FindFirstOf("/", start);
    const bool noPath = end == kInvalidIndex;
    if (noPath) end = url.GetCharCount();
    const u32 colon = url.FindFirstOf(":", start, end);
    if (colon != kInvalidIndex) {
        host = url.Mid(start, colon - start);
        port = PortNumber(url, colon + 1, end);
    } else {
        host = url.Mid(start, end - start);
        port = secure ? 443 : 80;
    }
    return noPath;
}

void NetworkManager::SetHTTPRootURLFrom(const String& url) {
    if (url.FindFirst("http://", 0, kInvalidIndex, false) == kInvalidIndex &&
        url.FindFirst("https://", 0, kInvalidIndex, false) == kInvalidIndex)
        return;
    const u32 slash = url.FindLastOf("/");
    sHTTPRootURL = slash == kInvalidIndex ? url : url.Left(slash + 1);
    sSourcePage = sHTTPRootURL;
    Log::MessageF(Log::kCategoryNone, "change Source Page to %s ", sSourcePage.GetText());
}

void NetworkManager::SetHTTPRootURL(const String& url) { SetHTTPRootURLFrom(url); }

void NetworkManager::SetHTTPRootURLIfEmpty(const String& url) {
    // The first accepted address wins. One that SetHTTPRootURLFrom ignores leaves the root empty,
    // so a later call can still set it.
    if (sHTTPRootURL.IsEmpty()) SetHTTPRootURLFrom(url);
}

String NetworkManager::BuildValidUrl(const String& url, const String& base) const {
    if (url.FindFirst("://") != kInvalidIndex) return url;
    const String& root = base.IsEmpty() ? sHTTPRootURL : base;
    if (root.IsEmpty()) return url;
    String result;
    if (url.GetText()[0] == '/') {
        const u32 slash = root.FindFirstOf("/", 10);
        result = slash == kInvalidIndex ? root : root.Left(slash);
    } else {
        // No separator is added, so a base should end with '/', as the root taken from a page
        // address does.
        result = root;
    }
    result += url;
    return result;
}

bool NetworkManager::IsPrivateIPv4(u32 address) {
    return (address >> 24) == 10 || (address >> 20) == ((172u << 4) | 1) || (address >> 16) == ((192u << 8) | 168);
}

String NetworkManager::GetCurrentIP() const {
    char name[256] = {};
    // One byte less than the zeroed buffer is offered, so the name stays terminated even when it
    // is cut short.
    if (gethostname(name, 255) != 0) return String();

    addrinfo hints = {};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* resolved = nullptr;
    const bool hasAddresses = getaddrinfo(name, nullptr, &hints, &resolved) == 0;
    String result;
    for (const addrinfo* entry = hasAddresses ? resolved : nullptr; entry; entry = entry->ai_next) {
        const u32 address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
        if (address != 0xFFFFFFFFu && IsPrivateIPv4(address)) result = DottedQuad(address);
    }
    if (resolved) freeaddrinfo(resolved);
    if (!result.IsEmpty()) return result;

    // Systems that map their host name to a loopback address: the first private address of an
    // interface that is up.
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* entry = interfaces; entry && result.IsEmpty(); entry = entry->ifa_next) {
            // An interface without an address has a null ifa_addr, so this is tested before the
            // family; the family must be known before the cast to sockaddr_in below.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP) ||
                (entry->ifa_flags & IFF_LOOPBACK))
                continue;
            const u32 address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
            if (IsPrivateIPv4(address)) result = DottedQuad(address);
        }
        freeifaddrs(interfaces);
    }
    if (!result.IsEmpty()) return result;
    // The name is of use only if it resolved; otherwise the result is empty.
    return hasAddresses ? String(name) : String();
}

}  // namespace ClientCore
}  // namespace Velmora
