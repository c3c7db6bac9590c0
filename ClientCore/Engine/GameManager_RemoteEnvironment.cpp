// The game manager's users' environments and files on the network document's servers: the form
// requests of environment loads and saves, the user-file upload, and the fetch of the network or
// environment document.
#include <cstring>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

constexpr int kRemoteEnvironmentLogCategory = 102;
// Option 57's field method; 0 sends the environment as one XML document.
constexpr u32 kEnvironmentSendMethodXML = 0;

// Form encoding (application/x-www-form-urlencoded): letters, digits and "*-._" stay, a space
// becomes '+', every other byte %XX; so that no name or value can add or split a field.
String FormEncode(const char* bytes, u32 count) {
    static const char kHexDigits[] = "0123456789ABCDEF";
    Buffer encoded;
    // Three bytes for each input byte is the worst case, reached when every byte is escaped: 10
    // bytes need at most 30. A failed reservation gives an empty string, which the callers cannot
    // tell from an empty value.
    if (!encoded.Reserve(count * 3)) return String();
    for (u32 i = 0; i < count; ++i) {
        // The unsigned type matters: as a signed char, a byte above 127 would be negative, and its
        // shift below would index before the digit table.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // strchr also finds the NUL that ends its set, so without the test for 0 a zero byte would
        // pass unescaped instead of becoming %00.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr("*-._", c))) {
            encoded.AddData(1, &c);
        } else if (c == ' ') {
            encoded.AddData(1, "+");
        } else {
            // High half first, then low: byte 0xE9 gives digits 14 and 9, so "%E9". The array has
            // no NUL, hence the explicit count of 3.
            const char escape[3] = {'%', kHexDigits[c >> 4], kHexDigits[c & 15]};
            encoded.AddData(3, escape);
        }
    }
    String text;
    text.AddData(encoded.GetSize(), reinterpret_cast<const char*>(encoded.GetData()));
    return text;
}

String FormEncode(const String& text) { return FormEncode(text.GetText(), text.GetCharCount()); }

// Only the value is encoded. The name goes out as given, so it must be a fixed one that needs no
// escaping; names taken from data have to pass through FormEncode first, as the variable names of
// a save do.
void AddFormField(HTTPConnectionManager& http, const char* name, const String& value, unsigned reserve = 0) {
    http.AddPostValue(String(name), FormEncode(value), reserve);
}

// A variable's value as the field method sends it.
String FormValue(const AIVariable& variable) {
    // Numbers carry the six decimals of %f, so 1.5 is sent as "1.500000". A type without a case
    // leaves the text empty, and the variable is still sent, with an empty value.
    String text;
    switch (variable.GetType()) {
        case AIVariable::kTypeNumber:
            text.Format("%f", static_cast<double>(variable.GetNumberValue()));
            break;
        case AIVariable::kTypeString:
            text = variable.GetStringValue();
            break;
        case AIVariable::kTypeBoolean:
            text = variable.GetBooleanValue() ? "true" : "false";
            break;
        default:
            break;
    }
    return text;
}

}  // namespace

// Null when there is no network manager, no network document yet or no such server in it, so
// callers test the result with IsServerUsable.
ServerInfos* GameManager::GetEnvironmentServer() const {
    NetworkInfos* infos = pNetworkManager ? pNetworkManager->GetNetworkInfos() : nullptr;
    return infos ? infos->GetEnvironnmentServer() : nullptr;
}

ServerInfos* GameManager::GetDataServer() const {
    NetworkInfos* infos = pNetworkManager ? pNetworkManager->GetNetworkInfos() : nullptr;
    return infos ? infos->GetDataServer() : nullptr;
}

// A server entry with an empty host counts as no server at all.
bool GameManager::IsServerUsable(const ServerInfos* server) { return server && !server->sHost.IsEmpty(); }

// The reply, an environment document, reaches the user through the pending document.
bool GameManager::SendRemoteEnvironmentLoad(GamePlayer* user, const String& environmentName, const String* pattern) {
    // The network manager and the environment server are used unchecked here and in
    // SendRemoteEnvironmentSave, so both must be known to exist before either is called.
    HTTPConnectionManager* http = pNetworkManager->GetHTTPConnectionManager();
    const ServerInfos* server = GetEnvironmentServer();
    if (!http) return false;
    String id;
    id.Format("%u", user->GetID());
    AddFormField(*http, "ENVNAME", environmentName);
    AddFormField(*http, "PLAYER", id);
    // Without a pattern no VAR field is sent at all, rather than an empty one.
    if (pattern) AddFormField(*http, "VAR", *pattern);
    return http->SendPostMessage(server->sHost, server->sSessionText, MessageBuilder::GetXMLCallback(), nullptr,
                                 pNetworkManager);
}

// No reply is awaited.
bool GameManager::SendRemoteEnvironmentSave(GamePlayer* user, const String& environmentName, const String* pattern) {
    HTTPConnectionManager* http = pNetworkManager->GetHTTPConnectionManager();
    const ServerInfos* server = GetEnvironmentServer();
    if (!http) return false;
    // With no game the field form is used. Any option value other than 0 selects it too.
    const u32 method = pGame ? pGame->GetOption(Game::kOptionDistantEnvironmentSendMethod) : 1;
    if (method == kEnvironmentSendMethodXML) {
        Buffer document;
        const bool built =
            pattern
                ? MessageBuilder::BuildGamePlayerEnvironmentVariableSave_XML(user, environmentName, *pattern, &document)
                : MessageBuilder::BuildGamePlayerEnvironmentSave_XML(user, environmentName, &document);
        // The failure returns before any post value is added, so no half-made form is left on the
        // connection manager.
        if (!built) {
            Log::Warning(kRemoteEnvironmentLogCategory, "fail to build XML Player Environment");
            return false;
        }
        // The whole document travels as one field. It is encoded by its byte count, so the buffer
        // needs no closing NUL.
        http->AddPostValue(String("qmm"),
                           FormEncode(reinterpret_cast<const char*>(document.GetData()), document.GetSize()), 0);
    } else {
        String id;
        id.Format("%u", user->GetID());
        // The reserve counts 100 for each variable plus 50, so 12 variables ask for 1250. It uses
        // the full count, before the pattern leaves any out.
        AddFormField(*http, "SAVE_ENVNAME", environmentName, user->GetEnvironmentVariableCount() * 100 + 50);
        AddFormField(*http, "SAVE_PLAYER", id);
        for (u32 i = 0; i < user->GetEnvironmentVariableCount(); ++i) {
            const String& name = user->GetEnvironmentVariableNameAt(i);
            // A pattern that matches no variable still sends the request, with only the two SAVE_
            // fields.
            if (pattern && !MatchesVariablePattern(name, *pattern)) continue;
            http->AddPostValue(FormEncode(name), FormEncode(FormValue(*user->GetEnvironmentVariable(name))), 0);
        }
    }
    return http->SendPostMessage(server->sHost, server->sSessionText);
}

// A local document is read and applied before the return, so true means it was taken. For a remote
// one true only means that the fetch has started; its end shows in bEnvironmentDocumentAwaited.
bool GameManager::GetEnvironnementConfig(const String& path) {
    if (path.IsEmpty()) return false;
    // The mark is looked for anywhere in the path, not just at its start.
    if (path.FindFirst("file:/") != kInvalidIndex) {
        String local = path;
        FileUtils::ConvertToValidFileName(local);
        Buffer document;
        if (!document.LoadFromFile(local.GetText(), 0, 0)) {
            Log::WarningF(kRemoteEnvironmentLogCategory, "Failed to read environment document %s.", local.GetText());
            return false;
        }
        // The file is handed over as a transfer that arrived in one piece: size equals total and
        // complete is true. Only kDataFinished counts as success.
        const unsigned answer =
            MessageBuilder::GetXMLCallback()(reinterpret_cast<const char*>(document.GetData()), document.GetSize(),
                                             document.GetSize(), true, nullptr, nullptr, pNetworkManager);
        if (answer == HTTPRequest::kDataFinished) return true;
        Log::WarningF(kRemoteEnvironmentLogCategory, "Failed to apply environment document %s.", local.GetText());
        return false;
    }
    HTTPConnectionManager* http = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    if (!http) {
        Log::Warning(kRemoteEnvironmentLogCategory, "No HTTP connection to fetch the environment document.");
        return false;
    }
    bEnvironmentDocumentAwaited = true;
    // The flag takes the result of the send, so a request that could not start leaves no wait
    // behind.
    bEnvironmentDocumentAwaited = http->SendGetMessage(pNetworkManager->BuildValidUrl(path, String()), String(),
                                                       &EnvironmentDocumentData, nullptr, pNetworkManager);
    return bEnvironmentDocumentAwaited;
}

// Wraps the XML callback so that the end of the fetch can be noticed. As a plain callback it has
// no object of its own and finds the game manager through the network manager passed as last
// argument.
unsigned GameManager::EnvironmentDocumentData(const char* data, unsigned size, unsigned total, bool complete,
                                              const char* header, void* userData, void* networkManager) {
    // Nothing came yet: the transfer's silence counts, so that a server that is down or mute ends it.
    if (size == 0 && !complete) return HTTPRequest::kDataNothing;
    const unsigned answer =
        MessageBuilder::GetXMLCallback()(data, size, total, complete, header, userData, networkManager);
    NetworkManager* network = static_cast<NetworkManager*>(networkManager);
    GameManager* self = network ? network->GetGameManager() : nullptr;
    // A refused or failed transfer, or the whole body taken, ends the wait.
    const bool ended = complete || size == HTTPRequest::kSizeBadStatus || answer == HTTPRequest::kDataFinished ||
                       answer == HTTPRequest::kDataCannotProcess;
    if (self && ended) self->bEnvironmentDocumentAwaited = false;
    // The XML callback's answer goes back unchanged; the wait flag is only a side effect.
    return answer;
}

// The path is made first even for an upload, so a file name refused for the saves folder is not
// sent to the server either.
bool GameManager::SaveGamePlayerFile(GamePlayer*, const String& fileName, const Buffer& data) {
    String path;
    if (!MakeSavesFilePath(fileName, "", path)) return false;
    const ServerInfos* server = GetDataServer();
    if (IsServerUsable(server)) {
        HTTPConnectionManager* http = pNetworkManager->GetHTTPConnectionManager();
        // The server gets the bare file name, not the local path. A failed upload is the final
        // result: nothing is then written locally.
        return http && http->SendBuffer(server->sHost, server->sSessionText, data, fileName);
    }
    // The folder must be ready before the write; if either step fails, the save reports false.
    if (!PrepareSavesFolder() || !FileUtils::SaveFileBuffer(FileUtils::kPoolPlayerSaves, path, data)) return false;
    Log::MessageF(kRemoteEnvironmentLogCategory, "Write local GamePlayerFile %s.", path.GetText());
    return true;
}

// The owner must be the GameManager itself, since it is cast without a check; a null owner makes
// the save fail.
bool GameManager::GamePlayerFileSave(GamePlayer* user, const String& fileName, const Buffer& data, void* owner) {
    return owner && static_cast<GameManager*>(owner)->SaveGamePlayerFile(user, fileName, data);
}

}  // namespace ClientCore
}  // namespace Velmora
