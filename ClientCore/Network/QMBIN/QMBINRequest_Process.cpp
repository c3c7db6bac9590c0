// A QMBIN connection's system commands: building the frames of one command for this connection.
#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINFrame.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "ClientCore/Network/QMBIN/QMBINUsers.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;
using namespace QMBINFrame;

namespace {
// The byte that opens the payload of the version-2 commands, and the one that marks an assigned
// user identifier.
const u8 kVersion2 = 2;
const u8 kUserMarker = 0x55;
}  // namespace

// kAllLocalUsers is resolved here: a server command goes once, for the default user, while a
// client command is built once for each local user. That choice follows asServer as passed,
// whereas the frame kind and payload follow the narrower server flag.
bool QMBINRequest::BuildSystem(MessageBuilder::ServerCommandCode code, u32 user, u32 extra, Buffer* out,
                               bool asServer) {
    QMBINConnectionManager* manager = GetManager();
    if (!out || !manager || !pNetworkManager->GetGameManager()) return false;
    // A client's own connection speaks as a server only while its manager hosts.
    const bool server = asServer && (!bLocal || manager->IsHostMode());
    // Every frame of the command is built from this one copy of the users, so the identifiers,
    // scenes and session name agree with each other.
    QMBINUsers users;
    manager->GetUsers(users);
    // out may already hold earlier frames, and some users of a fan-out may yield nothing, so the
    // result compares sizes instead of combining the calls' answers.
    const u32 before = out->GetSize();
    if (user != kAllLocalUsers) {
        BuildSystemFor(code, user, extra, out, server, users);
    } else if (asServer) {
        BuildSystemFor(code, users.iDefaultUserID, extra, out, server, users);
    } else {
        for (const QMBINUser& local : users.aUsers)
            if (local.bLocal) BuildSystemFor(code, local.iID, extra, out, server, users);
    }
    return out->GetSize() > before;
}

bool QMBINRequest::BuildSystemFor(MessageBuilder::ServerCommandCode code, u32 user, u32 extra, Buffer* out,
                                  bool server, const QMBINUsers& users) {
    QMBINConnectionManager* manager = GetManager();
    const String& tag = manager->GetTag();
    const u8 clientVersion = iClientVersion.load();
    const u8 serverVersion = iServerVersion.load();
    // The directed kinds go only to a peer known to speak version 2. While the version is still 0
    // the plain kind is used, as for a version-1 peer.
    const u8 kind = server ? (clientVersion > 1 ? kKindSystemToClient : kKindSystem)
                           : (serverVersion > 1 ? kKindSystemToServer : kKindSystem);
    Buffer payload;
    switch (code) {
        case MessageBuilder::kServerCommandJoinSession:
            if (users.sSessionName.IsEmpty()) return false;
            AppendU32(&payload, users.iGameKey);
            AppendText(&payload, users.sSessionName);
            break;
        case MessageBuilder::kServerCommandLeaveSession:
        case MessageBuilder::kServerCommandUserNoScene:
        case MessageBuilder::kServerCommandPong:
        case MessageBuilder::kServerCommandRefused:
            break;
        case MessageBuilder::kServerCommandSessionList:
            // A client asks with the game key alone, which the host compares with its own before
            // it answers.
            if (!server) {
                AppendU32(&payload, users.iGameKey);
                break;
            }
            AppendU32(&payload, manager->GetSessionCount());
            for (u32 i = 0; i < manager->GetSessionCount(); ++i) {
                const String name = manager->GetSessionNameAt(i);
                AppendText(&payload, name);
                AppendU32(&payload, manager->GetSessionUserCount(name));
            }
            // A client below version 2 gets no login answer, so its identifier travels behind the
            // list, where SessionListAsClient looks for the marker.
            if (clientVersion < 2) {
                payload.AddData(1, &kUserMarker);
                AppendU32(&payload, user);
            }
            break;
        case MessageBuilder::kServerCommandUserScene: {
            const QMBINUser* known = users.Find(user);
            if (!known) return false;
            AppendU32(&payload, known->iSceneID);
            break;
        }
        case MessageBuilder::kServerCommandSoundDiffusionList: {
            // The lists are not part of the published users: only the main thread builds them.
            const GameManager* games = pNetworkManager->GetGameManager();
            const Game* game = manager->IsMainThread() && games ? games->GetGame() : nullptr;
            const GamePlayer* player = game ? game->GetPlayer(user) : nullptr;
            if (!player) return false;
            const auto& list = player->GetSoundDiffusionList();
            // The receiver skips the leading zero, then checks the count against the bytes left:
            // three listeners make 4 + 4 + 12 bytes, and 12 / 4 admits a count of 3.
            AppendU32(&payload, 0);
            AppendU32(&payload, list.GetCount());
            for (const u32 listed : list) AppendU32(&payload, listed);
            break;
        }
        case MessageBuilder::kServerCommandPing:
            // Pong takes its delay from this timer, so the delay runs from the building of the
            // latest ping.
            manager->RestartPingTimer();
            break;
        case MessageBuilder::kServerCommandLogin:
        case MessageBuilder::kServerCommandAssignUser: {
            const u8 peerVersion = server ? clientVersion : serverVersion;
            // Version 1 has no such commands. An unknown version, 0, passes, since this exchange
            // is what settles it.
            if (peerVersion == 1) return false;
            payload.AddData(1, &kVersion2);
            if (server) {
                payload.AddData(1, &kUserMarker);
                AppendU32(&payload, extra);
                AppendU32(&payload, user);
                // If user 3 is given identifier 57, extra is 3 and user is 57. The payload carries
                // both in that order, but a login's header names 3, which the client still bears,
                // and an assignment's names 57.
                const u32 subject = code == MessageBuilder::kServerCommandLogin ? extra : user;
                return AppendHeader(out, tag, kKindSystemToClient, payload.GetSize(), subject, code) &&
                       out->AddData(payload.GetSize(), payload.GetData());
            }
            AppendU32(&payload, users.iGameKey);
            // The kind is fixed because the peer's version may still be unknown here, and
            // LearnVersions reads the version byte only from a directed frame; under the plain
            // kind it would settle on version 1.
            return AppendHeader(out, tag, kKindSystemToServer, payload.GetSize(), user, code) &&
                   out->AddData(payload.GetSize(), payload.GetData());
        }
        default:
            return false;
    }
    if (!AppendHeader(out, tag, kind, payload.GetSize(), user, code) ||
        !out->AddData(payload.GetSize(), payload.GetData()))
        return false;
    // A join or leave changes the user counts, so a fresh list follows in the same buffer. The
    // recursion ends there, as a session list triggers nothing further.
    if (server && (code == MessageBuilder::kServerCommandJoinSession || code == MessageBuilder::kServerCommandLeaveSession))
        return BuildSystemFor(MessageBuilder::kServerCommandSessionList, user, extra, out, server, users);
    return true;
}

}  // namespace ClientCore
}  // namespace Velmora
