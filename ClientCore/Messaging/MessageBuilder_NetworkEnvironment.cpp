// The network-environment half of the message builder: the document that names the servers, the
// session texts and the local user, read into the network manager's records and the running game.
#include <cerrno>
#include <cstdlib>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/HTTP/HTTPRequest.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

constexpr int kLogCategoryTransfer = 102;
constexpr int kLogCategoryConfiguration = 115;
constexpr u32 kEnvironmentSaveMethodOption = 57;

// The third name is optional; its null default is tested before any comparison.
bool NameIs(const XMLNode* node, const char* a, const char* b, const char* c = nullptr) {
    const String& name = node->GetName();
    return name == a || name == b || (c && name == c);
}

bool IsLocal(const String& address) { return address.Compare("LOCAL", false) == 0; }

// Stops at the terminator too, so for a text of blanks only the result points at the final zero,
// which is what IsBlank tests.
const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
    return text;
}

bool IsBlank(const char* text) { return *SkipBlanks(text) == 0; }

// A document, as opposed to a form-encoded text: its first character after blanks opens markup.
bool IsMarkup(const char* text) { return *SkipBlanks(text) == '<'; }

// Equal texts give equal keys, so reading a document again updates the records it made before
// instead of adding new ones.
u32 Key(const String& text) { return Crc32::Compute(text.GetCharCount(), text.GetText()); }

// The first child of that name, else the first of the other name.
const XMLNode* ChildOf(const XMLNode* root, const char* name, const char* longName) {
    // The short name wins even when an element with the long name stands earlier in the document.
    const XMLNode* child = root->GetChild(name);
    return child ? child : root->GetChild(longName);
}

// Returns a pointer to the table's own entry, so callers fill the record in place; null when the
// key can be neither found nor added, which they must check.
template <typename Table>
auto* FindOrAdd(Table& table, u32 key) {
    u32 index;
    // AddEmpty is used only for its success, so a second search is what gives the index of the new
    // entry.
    if (!table.SearchIndex(key, index) && (!table.AddEmpty(key) || !table.SearchIndex(key, index)))
        return static_cast<decltype(&table.GetValueAt(0))>(nullptr);
    return &table.GetValueAt(index);
}

// Acts on a pending status alone, so the first outcome reached stands: once a refusal has set it
// to none, a later call asking for authenticated changes nothing.
void EndPendingStatus(NetworkInfos& infos, int status) {
    if (infos.iNetworkStatus == NetworkInfos::kNetworkPending) infos.iNetworkStatus = status;
}

// Applies one parsed document to the records and the running game. It keeps references only, so
// both objects must outlive it. ReadServers goes before ReadUsers, because a local user's effect
// on the status depends on the servers already recorded.
class NetworkDocumentReader {
public:
    NetworkDocumentReader(NetworkInfos& infos, GameManager& gameManager) : oInfos(infos), oGameManager(gameManager) {}

    void ReadServers(const XMLNode* servers) {
        for (u32 i = 0; i < servers->GetChildCount(); ++i) {
            const XMLNode* child = servers->GetChild(i);
            // Text and other nodes between the elements are passed over; elements with an unknown
            // name are ignored further down.
            if (child->GetKind() != XMLNode::kKindElement) continue;
            if (NameIs(child, "S", "SS", "KVEServer")) {
                ReadQMBINServer(child);
            } else if (NameIs(child, "ES", "EnvServer", "I")) {
                ReadEnvironmentServer(child);
            } else if (NameIs(child, "AS", "AuthServer")) {
                ReadAuthenticationServer(child);
            } else if (NameIs(child, "DS", "DataServer")) {
                ReadDataServer(child);
            }
        }
    }

    void ReadUsers(const XMLNode* users) {
        for (u32 i = 0; i < users->GetChildCount(); ++i) {
            const XMLNode* child = users->GetChild(i);
            if (child->GetKind() != XMLNode::kKindElement || !NameIs(child, "L", "Local")) continue;
            ReadLocalUser(child);
        }
        // Settles a login that no local user has settled. After an "INVALID" or unreadable id the
        // status is already none, and this call leaves it so.
        EndPendingStatus(oInfos, NetworkInfos::kNetworkAuthenticated);
    }

private:
    static String Address(const XMLNode* node) { return MessageBuilder::FirstAttribute(node, "u", "url"); }
    static String SessionText(const XMLNode* node) {
        return MessageBuilder::FirstAttribute(node, "s", "session", "ids");
    }

    void ReadQMBINServer(const XMLNode* node) {
        const String address = Address(node);
        // Without an address no record is made or changed.
        if (address.IsEmpty()) return;
        const String name = MessageBuilder::FirstAttribute(node, "n", "name");
        // The key comes from the name, not the address: a server listed again under the same name
        // with a new address has its host and port replaced.
        const u32 key = Key(name);
        ServerInfos* server = FindOrAdd(oInfos.oQMBINServers, key);
        if (!server) return;
        NetworkManager::BuildHostName(address, server->sHost, server->iPort);
        server->sName = name;
        server->sSessionText = SessionText(node);
        server->iKey = key;
        // Without a session text no session is added, and those already in the record stay.
        if (server->sSessionText.IsEmpty()) return;
        SessionInfos* session = FindOrAdd(server->oSessions, Key(server->sSessionText));
        if (session) session->sName = server->sSessionText;
    }

    void ReadEnvironmentServer(const XMLNode* node) {
        const String address = Address(node);
        if (address.IsEmpty()) {
            Log::Warning(kLogCategoryConfiguration,
                         "Malformed network configuration (Environnement Server address missing).");
            return;
        }
        // Done before the test for a local address, so the save method applies to a local
        // environment as well.
        if (Game* game = oGameManager.GetGame()) {
            const String method = MessageBuilder::FirstAttribute(node, "m", "method");
            // Only "POST" selects 1; a missing or different method gives 0.
            game->SetOption(kEnvironmentSaveMethodOption, method.Compare("POST", false) == 0 ? 1 : 0, true);
        }
        // Key 0 stands for no remote environment server.
        if (IsLocal(address)) {
            oInfos.iEnvironmentServerKey = 0;
            return;
        }
        // The key is stored before the record is fetched: the getter takes no argument and can
        // only go by what oInfos holds.
        oInfos.iEnvironmentServerKey = Key(address);
        // The environment server doubles as data server while none is set. A data server element
        // read later replaces this key, and one read earlier with a remote address is kept.
        if (oInfos.iDataServerKey == 0) oInfos.iDataServerKey = oInfos.iEnvironmentServerKey;
        if (ServerInfos* server = oInfos.GetEnvironnmentServer()) {
            server->sHost = address;
            server->sSessionText = SessionText(node);
        }
        Kernel* kernel = Kernel::GetInstance();
        // Both the kernel and its network records may be absent; the URL is then simply not passed
        // on.
        if (Kernel::NetworkInfos* kernelInfos = kernel ? kernel->GetNetworkInfos() : nullptr)
            kernelInfos->sCurrentUserEnvironmentURL = address;
    }

    void ReadAuthenticationServer(const XMLNode* node) {
        const String address = Address(node);
        if (address.IsEmpty()) {
            Log::Warning(kLogCategoryConfiguration,
                         "Malformed network configuration (Authenticate Server address missing).");
            return;
        }
        // Set ahead of the getter for the same reason as the environment server's key.
        oInfos.iAuthenticationServerKey = Key(address);
        if (ServerInfos* server = oInfos.GetAuthenticateServer()) {
            server->sHost = address;
            server->sSessionText = SessionText(node);
        }
    }

    void ReadDataServer(const XMLNode* node) {
        const String address = Address(node);
        if (address.IsEmpty()) {
            Log::Warning(kLogCategoryConfiguration, "Malformed network configuration (Data Server address missing).");
            return;
        }
        // Also drops a key that an earlier environment server element put here as the default.
        if (IsLocal(address)) {
            oInfos.iDataServerKey = 0;
            return;
        }
        oInfos.iDataServerKey = Key(address);
        if (ServerInfos* server = oInfos.GetDataServer()) {
            server->sHost = address;
            server->sSessionText = SessionText(node);
        }
    }

    void ReadLocalUser(const XMLNode* node) {
        const String text = MessageBuilder::FirstAttribute(node, "idu", "userId");
        // An explicit refusal: a pending login ends as none and the game's player id is not
        // touched.
        if (text.Compare("INVALID", false) == 0) {
            EndPendingStatus(oInfos, NetworkInfos::kNetworkNone);
            return;
        }
        if (text.IsEmpty()) {
            Log::Warning(kLogCategoryConfiguration, "Malformed network configuration (User id missing).");
            return;
        }
        u32 id;
        // ReadUserID accepts 4294967295, the largest 32-bit value, so that id is turned away here.
        // The order matters, since id is set only when ReadUserID succeeds.
        if (!MessageBuilder::ReadUserID(text, &id) || id == 0xFFFFFFFFu) {
            EndPendingStatus(oInfos, NetworkInfos::kNetworkNone);
            return;
        }
        // Counts what the tables hold at this moment, which is why the servers must have been read
        // first.
        const bool anyServer = oInfos.oQMBINServers.GetCount() + oInfos.oHTTPServers.GetCount() > 0;
        // A pending login succeeds. From none, a user id is enough only when some server is known;
        // any other status is left alone.
        if (oInfos.iNetworkStatus == NetworkInfos::kNetworkPending ||
            (oInfos.iNetworkStatus == NetworkInfos::kNetworkNone && anyServer))
            oInfos.iNetworkStatus = NetworkInfos::kNetworkAuthenticated;
        // Without a running game the status still changes, but there is no player to rename.
        if (Game* game = oGameManager.GetGame()) {
            Log::MessageF(kLogCategoryTransfer, "Local User : %u", id);
            oGameManager.ChangePlayerID(game->GetDefaultPlayerID(), id);
        }
    }

    NetworkInfos& oInfos;
    GameManager& oGameManager;
};

}  // namespace

String MessageBuilder::FirstAttribute(const XMLNode* node, const char* first, const char* second, const char* third) {
    for (const char* name : {first, second, third}) {
        const char* value = name ? node->Attribute(name) : nullptr;
        // An attribute that is present but empty counts as absent: u="" with url="x" gives "x".
        if (value && *value) return String(value);
    }
    return String();
}

bool MessageBuilder::ReadUserID(const String& text, u32* id) {
    const char* digits = text.GetText();
    // strtoull would itself skip leading blanks and take a sign, turning "-1" into a huge number,
    // so the first character must be a digit.
    if (*digits < '0' || *digits > '9') return false;
    // strtoull sets errno on overflow but never clears it; a stale ERANGE would refuse a good id.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits, &end, 10);
    // The whole text must be used up: "12a" stops at the 'a' and fails. 4294967295 passes,
    // 4294967296 does not. On failure id is not written.
    if (*end != '\0' || errno == ERANGE || value > 0xFFFFFFFFull) return false;
    *id = static_cast<u32>(value);
    return true;
}

unsigned MessageBuilder::ProcessXML(const char* data, unsigned size, unsigned, bool complete, const char*, void*,
                                    void* networkManager) {
    NetworkManager* network = static_cast<NetworkManager*>(networkManager);
    GameManager* gameManager = network ? network->GetGameManager() : nullptr;
    NetworkInfos* infos = network ? network->GetNetworkInfos() : nullptr;
    // kSizeBadStatus is a marker carried in size, so it is ruled out before size is used as a byte
    // count. infos may be null here, hence the test below.
    if (!gameManager || !infos || size == HTTPRequest::kSizeBadStatus) {
        if (infos) EndPendingStatus(*infos, NetworkInfos::kNetworkNone);
        return HTTPRequest::kDataCannotProcess;
    }
    // A whole answer without a byte is as blank as one of blanks only.
    if (size == 0 && complete) {
        EndPendingStatus(*infos, NetworkInfos::kNetworkNone);
        return HTTPRequest::kDataFinished;
    }
    // Nothing is parsed before the transfer is complete; until then the caller is asked to keep
    // the data.
    if (size == 0 || !complete) return HTTPRequest::kDataKeep;
    if (!data) return HTTPRequest::kDataFinished;

    String text;
    // Copied by its size, so data need not end with a zero, and decoding works on the copy.
    text.AddData(size, data);
    // Only a form-encoded answer is decoded: a document's own texts (session texts above all) may
    // hold "+" and "%" that must reach the records as they are.
    if (!IsMarkup(text.GetText())) text.URLDecode();
    // The text carries session texts and user ids: only its size goes to the log.
    Log::MessageF(kLogCategoryTransfer, "Network Environement : %u bytes", size);

    XMLObject& holder = gameManager->GetPendingDocument();
    // Emptied before any of the outcomes below, so a blank or broken answer does not leave the
    // previous document in the holder.
    holder.Empty();
    // A login answered with nothing usable has failed: it never stays pending.
    if (IsBlank(text.GetText())) {
        EndPendingStatus(*infos, NetworkInfos::kNetworkNone);
        return HTTPRequest::kDataFinished;
    }
    if (!holder.CreateFromString(text.GetText())) {
        // A failed parse must not leave a partial tree for those who read the holder later.
        holder.Empty();
        XMLParseInfo& parse = holder.GetDocument().GetParseInfo();
        // A text cut short may fail without an error of its own.
        Log::WarningF(kLogCategoryTransfer, "incomplete XML : %s",
                      parse.bErrorOccurred ? parse.sErrorText.GetText() : "the document ends too early.");
        // Cleared only after the warning has used the error's text.
        parse.ClearError();
        EndPendingStatus(*infos, NetworkInfos::kNetworkNone);
        return HTTPRequest::kDataCannotProcess;
    }
    const XMLNode* root = holder.GetDocument().RootElement();
    if (!root) {
        EndPendingStatus(*infos, NetworkInfos::kNetworkNone);
        return HTTPRequest::kDataFinished;
    }

    // The reader works on the tree inside the holder, which stays there after this call for the
    // game manager's use.
    NetworkDocumentReader reader(*infos, *gameManager);
    const XMLNode* servers = ChildOf(root, "N", "Network");
    // Servers first: ReadLocalUser looks at the server tables to decide whether a user id
    // authenticates.
    if (servers) reader.ReadServers(servers);
    const XMLNode* users = ChildOf(root, "U", "Users");
    if (users) {
        reader.ReadUsers(users);
    } else {
        // Servers without users still answer a login; anything else (an error document) refuses it.
        EndPendingStatus(*infos, servers ? NetworkInfos::kNetworkAuthenticated : NetworkInfos::kNetworkNone);
    }
    return HTTPRequest::kDataFinished;
}

// Hands the text over as one complete transfer, so a single call does all the work. The result is
// inverted: false means processed, and an empty text also gives false.
bool MessageBuilder::RunXML(const String& text, void* networkManager) {
    return ProcessXML(text.GetText(), text.GetCharCount(), 0, true, nullptr, nullptr, networkManager) != 0;
}

}  // namespace ClientCore
}  // namespace Velmora
