// A QMBIN connection's received system commands: logins and the identifiers a host hands out,
// session lists, joins and leaves, scenes, sound diffusion lists, pings and refusals, each handled
// on the server side (a host's own logic) or on the client side.
#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkInfos.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINFrame.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;
using namespace QMBINFrame;

namespace {

typedef MessageBuilder::ServerCommandCode Command;

const u8 kSystemUserMarker = 0x55;
const u32 kNoUser = QMBINConnectionManager::kNoUser;

// What the handling of one system frame works with.
struct SystemFrame {
    QMBINRequest* pConnection;
    QMBINConnectionManager* pManager;
    GameManager* pGames;
    NetworkInfos* pInfos;
    u8 iKind;
    u32 iUser;
    bool bServerSide;

    Game* GetGame() const { return pGames->GetGame(); }
    GamePlayer* GetPlayer(u32 id) const { return GetGame() ? GetGame()->GetPlayer(id) : nullptr; }
    bool IsLocalUser(u32 id) const {
        const GamePlayer* player = GetPlayer(id);
        return player && player->IsLocal();
    }
    // An answer on the connection the frame came on, built as server exactly when the frame was
    // handled on the server side.
    void Answer(Command code, u32 user, u32 extra = 0) const {
        pConnection->SendSystemMessage(code, user, extra, bServerSide);
    }
    // Whether this connection may bring the user (kNoUser: a new one): one it carries already, or
    // one more while it carries fewer than its share, a client's few on the host's side, a
    // session's on a client's. The first user beyond is reported, and every one beyond dropped.
    bool MayBring(u32 user) const {
        if (user != kNoUser && pManager->GetBufferRequestForUser(user) == pConnection) return true;
        const u32 limit =
            bServerSide ? QMBINConnectionManager::kMaxUsersPerClient : QMBINConnectionManager::kMaxUsersPerServer;
        if (pManager->GetAssignedUserCount(pConnection) < limit) return true;
        if (pConnection->TakeUserCapWarning())
            Log::WarningF(Log::kCategoryNetwork, "QMBIN connection brings more than %u users: further users dropped",
                          limit);
        return false;
    }
    // A user the game did not know, or a distant one, now carried by this connection.
    void AddRemoteUser(u32 user, u32 scene) const {
        if (!MayBring(user)) return;
        pGames->AddGamePlayer(user, scene);
        pManager->AssignBufferRequest(pConnection, user);
    }
    // The client's record of the server it plays on; null when there is none.
    ServerInfos* GetCurrentServer() const {
        u32 index;
        if (!pInfos || pInfos->iCurrentServerKey == 0 ||
            !pInfos->oQMBINServers.SearchIndex(pInfos->iCurrentServerKey, index))
            return nullptr;
        return &pInfos->oQMBINServers.GetValueAt(index);
    }
};

bool IsLoginCommand(u32 command) {
    return command == MessageBuilder::kServerCommandSessionList || command == MessageBuilder::kServerCommandLogin ||
           command == MessageBuilder::kServerCommandAssignUser;
}

// Before commands 4, 4096 and 16384: the other side's version, from the frame's kind or the
// version byte that opens the payload of 4096 and 16384 (consumed, or skipped once known).
void LearnVersions(const SystemFrame& frame, u32 command, PayloadReader& payload) {
    QMBINRequest* c = frame.pConnection;
    const bool versioned = command != MessageBuilder::kServerCommandSessionList;
    u8 version = 0;
    if (frame.bServerSide) {
        if (c->GetClientVersion() == 0) {
            c->SetServerVersion(2);
            if (!versioned)
                version = frame.iKind == kKindSystemToServer ? 2 : 1;
            else if (frame.iKind != kKindSystemToServer || !payload.ReadU8(version))
                version = 1;
            c->SetClientVersion(version);
        } else if (c->GetClientVersion() >= 2 && versioned) {
            payload.Skip(1);
        }
        return;
    }
    if (c->GetServerVersion() == 0) {
        if (!versioned)
            version = frame.iKind == kKindSystemToClient ? 2 : 1;
        else if (frame.iKind != kKindSystemToClient || !payload.ReadU8(version))
            version = 1;
        c->SetServerVersion(version);
        c->SetClientVersion(2);
    } else if (c->GetServerVersion() >= 2 && versioned) {
        payload.Skip(1);
    }
}

// The key a client presents must be the host's game key; a refused client hears 1024.
bool CheckIdentity(const SystemFrame& frame, PayloadReader& payload) {
    u32 key = 0;
    if (payload.ReadU32(key) && key == frame.pGames->GetGameKey()) return true;
    Log::WarningF(Log::kCategoryNetwork, "QMBIN client of user %u refused: it presented another game's key",
                  frame.iUser);
    frame.Answer(MessageBuilder::kServerCommandRefused, frame.iUser);
    return false;
}

void JoinSessionAsServer(const SystemFrame& frame, PayloadReader& payload) {
    QMBINConnectionManager* manager = frame.pManager;
    const u32 user = frame.iUser;
    // A name that cannot be read joins nothing, and the sender hears so.
    String name;
    if (!payload.Skip(4) || !payload.ReadText(name)) name.Empty();
    if (!manager->GetSessionForUserID(user).IsEmpty()) {
        manager->BroadcastSystemMessage(MessageBuilder::kServerCommandLeaveSession, user, kNoUser);
        frame.Answer(MessageBuilder::kServerCommandLeaveSession, user);
    }
    if (!manager->AddUserToSession(name, user)) {
        frame.Answer(MessageBuilder::kServerCommandLeaveSession, user);
        return;
    }
    if (!frame.pConnection->IsLocal()) frame.AddRemoteUser(user, 0);
    manager->BroadcastSystemMessage(MessageBuilder::kServerCommandJoinSession, user, kNoUser);
    frame.Answer(MessageBuilder::kServerCommandJoinSession, user);
    frame.Answer(MessageBuilder::kServerCommandUserScene, user);
    // The newcomer learns every member and its scene.
    Array<unsigned, Memory::kCategoryNetwork> members;
    manager->GetSessionUserList(name, members);
    manager->SetRecipients(members);
    for (const unsigned member : members) {
        if (member == user) continue;
        frame.Answer(MessageBuilder::kServerCommandJoinSession, member);
        frame.Answer(MessageBuilder::kServerCommandUserScene, member);
    }
}

void JoinSessionAsClient(const SystemFrame& frame) {
    if (frame.pInfos) {
        // The first confirmation: users left over from an earlier session go.
        if (frame.pInfos->iCurrentSessionStatus == NetworkInfos::kStatusPending) {
            Game* game = frame.GetGame();
            for (u32 i = 0; game && i < game->GetPlayerCount();) {
                const GamePlayer* player = game->GetPlayerAt(i);
                const u32 before = game->GetPlayerCount();
                if (!player->IsLocal()) frame.pGames->RemoveGamePlayer(player->GetID());
                if (game->GetPlayerCount() == before) ++i;
            }
        }
        frame.pInfos->iCurrentSessionStatus = NetworkInfos::kStatusConnected;
    }
    // No user bears the identifier of every local user.
    if (frame.iUser == kNoUser) return;
    const GamePlayer* player = frame.GetPlayer(frame.iUser);
    if (player && player->IsLocal()) {
        if (player->GetSceneID() != 0) frame.Answer(MessageBuilder::kServerCommandUserScene, frame.iUser);
        return;
    }
    frame.AddRemoteUser(frame.iUser, 0);
}

void LeaveSession(const SystemFrame& frame) {
    QMBINConnectionManager* manager = frame.pManager;
    const String session = manager->GetSessionForUserID(frame.iUser);
    if (!session.IsEmpty()) manager->RemoveUserFromSession(session, frame.iUser);
    if (!frame.IsLocalUser(frame.iUser)) frame.pGames->RemoveGamePlayer(frame.iUser);
    if (frame.bServerSide)
        manager->BroadcastSystemMessage(MessageBuilder::kServerCommandLeaveSession, frame.iUser, kNoUser);
}

void SessionListAsServer(const SystemFrame& frame, PayloadReader& payload) {
    if (!CheckIdentity(frame, payload)) return;
    QMBINRequest* c = frame.pConnection;
    QMBINConnectionManager* manager = frame.pManager;
    u32 user = frame.iUser;
    if (c->GetClientVersion() <= 1) {
        // A version-1 client learns its identifier here: a new one for the small numbers it starts
        // with, and for one that another connection carries already.
        const bool heldElsewhere = manager->HasAssignedBuffer(user) && manager->GetBufferRequestForUser(user) != c;
        const bool fresh = user <= 4 || heldElsewhere;
        if (!frame.MayBring(fresh ? kNoUser : user)) return;
        if (fresh) user = frame.pGames->TakeNewUserID();
        manager->AssignBufferRequest(c, user);
    }
    frame.Answer(MessageBuilder::kServerCommandSessionList, user);
}

void SessionListAsClient(const SystemFrame& frame, PayloadReader& payload) {
    ServerInfos* server = frame.GetCurrentServer();
    if (server) server->oSessions.RemoveAll(true);
    if (payload.GetRemaining() < 5) return;
    u32 count = 0;
    bool whole = payload.ReadU32(count);
    for (u32 i = 0; whole && i < count; ++i) {
        SessionInfos session;
        whole = payload.ReadText(session.sName) && payload.ReadU32(session.iUserCount);
        if (whole && server) server->oSessions.Add(Crc32::Compute(session.sName.GetText()), session);
    }
    if (NetworkInfos* infos = frame.pInfos) {
        infos->iCurrentServerStatus =
            infos->iCurrentServerKey != 0 ? NetworkInfos::kStatusConnected : NetworkInfos::kStatusNone;
        infos->iCurrentSessionStatus =
            infos->iCurrentSessionKey != 0 ? NetworkInfos::kStatusConnected : NetworkInfos::kStatusNone;
    }
    u8 marker = 0;
    u32 assigned = 0;
    if (!whole || !payload.ReadU8(marker) || marker != kSystemUserMarker || !payload.ReadU32(assigned)) return;
    const Game* game = frame.GetGame();
    if (game) frame.pGames->ChangePlayerID(game->GetDefaultPlayerID(), assigned);
    frame.pManager->AssignBufferRequest(frame.pConnection, assigned);
}

void Scene(const SystemFrame& frame, u32 command, PayloadReader& payload) {
    u32 scene = 0;
    if (command == MessageBuilder::kServerCommandUserScene && !payload.ReadU32(scene)) return;
    if (frame.iUser != kNoUser && !frame.IsLocalUser(frame.iUser)) frame.AddRemoteUser(frame.iUser, scene);
    if (frame.bServerSide) frame.pManager->BroadcastSystemMessage(static_cast<Command>(command), frame.iUser, kNoUser);
}

void SoundDiffusionList(const SystemFrame& frame, PayloadReader& payload) {
    GamePlayer* player = frame.GetPlayer(frame.iUser);
    if (!player || player->IsLocal()) return;
    u32 count = 0;
    // A count the payload does not hold leaves the list as it was.
    if (!payload.Skip(4) || !payload.ReadU32(count) || count > payload.GetRemaining() / 4) {
        Log::WarningF(Log::kCategoryNetwork, "QMBIN sound diffusion list of user %u ignored: cut short", frame.iUser);
        return;
    }
    player->EmptySoundDiffusionList();
    for (u32 i = 0, listed = 0; i < count && payload.ReadU32(listed); ++i) player->AddUserToSoundDiffusionList(listed);
}

void Pong(const SystemFrame& frame) {
    if (!frame.bServerSide) {
        if (ServerInfos* server = frame.GetCurrentServer()) {
            const float delay = frame.pManager->GetPingTimerElapsed();
            frame.pManager->SetLastPingDelay(delay);
            server->fCurrentPing = delay;
            server->fAveragePing = (server->fAveragePing + delay) * 0.5f;
        }
    }
    frame.pConnection->SetRetryCount(0);
    frame.pConnection->ResetIdleTimeOut();
}

void Refused(const SystemFrame& frame) {
    if (!frame.IsLocalUser(frame.iUser)) return;
    Log::WarningF(Log::kCategoryNetwork, "QMBIN server refused user %u", frame.iUser);
    if (frame.pInfos) {
        frame.pInfos->iCurrentServerStatus = NetworkInfos::kStatusNone;
        frame.pInfos->iCurrentSessionStatus = NetworkInfos::kStatusNone;
    }
    frame.pManager->RequestLeaveServer();
}

// 4096 (login) and 16384 (a further local user).
void NewIdentifierAsServer(const SystemFrame& frame, u32 command, PayloadReader& payload) {
    if (!CheckIdentity(frame, payload) || !frame.MayBring(kNoUser)) return;
    const u32 user = frame.pGames->TakeNewUserID();
    frame.pManager->AssignBufferRequest(frame.pConnection, user);
    frame.Answer(static_cast<Command>(command), user, frame.iUser);
}

void NewIdentifierAsClient(const SystemFrame& frame, u32 command, PayloadReader& payload) {
    u8 marker = 0;
    u32 previous = 0, user = 0;
    if (payload.GetRemaining() < 9 || !payload.PeekU8(marker) || marker != kSystemUserMarker) return;
    payload.Skip(1);
    payload.ReadU32(previous);
    payload.ReadU32(user);
    frame.pGames->ChangePlayerID(previous, user);
    frame.pManager->AssignBufferRequest(frame.pConnection, user);
    const bool pendingJoin = frame.pInfos && frame.pInfos->iCurrentSessionStatus == NetworkInfos::kStatusPending;
    if (command == MessageBuilder::kServerCommandLogin) {
        if (pendingJoin) frame.Answer(MessageBuilder::kServerCommandJoinSession, user);
        return;
    }
    frame.Answer(MessageBuilder::kServerCommandJoinSession, user);
    frame.Answer(MessageBuilder::kServerCommandUserScene, user);
}

}  // namespace

bool QMBINRequest::AcceptsSystemFrame(u8 kind, u32 user, u32 command) const {
    const QMBINConnectionManager* manager = GetManager();
    if (bLocal || !manager->IsHostMode()) return true;
    if (kind == kKindSystemToClient) {
        Log::WarningF(Log::kCategoryNetwork, "QMBIN command %u of user %u dropped: a client sent a server frame",
                      command, user);
        return false;
    }
    // Logins come before any identifier is assigned, and a ping (a LAN search's too) changes nothing.
    if (IsLoginCommand(command) || command == MessageBuilder::kServerCommandPing || IsAssignedHere(user)) return true;
    Log::WarningF(Log::kCategoryNetwork, "QMBIN command %u of user %u dropped: not a user of this connection", command,
                  user);
    return false;
}

void QMBINRequest::ProcessSystemFrame(u8 kind, u32 user, u32 command, PayloadReader& payload) {
    QMBINConnectionManager* manager = GetManager();
    SystemFrame frame = {this,
                         manager,
                         pNetworkManager->GetGameManager(),
                         pNetworkManager->GetNetworkInfos(),
                         kind,
                         user,
                         manager->IsHostMode() && kind != kKindSystemToClient};
    if (IsLoginCommand(command)) LearnVersions(frame, command, payload);
    switch (command) {
        case MessageBuilder::kServerCommandJoinSession:
            if (frame.bServerSide)
                JoinSessionAsServer(frame, payload);
            else
                JoinSessionAsClient(frame);
            break;
        case MessageBuilder::kServerCommandLeaveSession:
            LeaveSession(frame);
            break;
        case MessageBuilder::kServerCommandSessionList:
            if (frame.bServerSide)
                SessionListAsServer(frame, payload);
            else
                SessionListAsClient(frame, payload);
            break;
        case MessageBuilder::kServerCommandUserScene:
        case MessageBuilder::kServerCommandUserNoScene:
            Scene(frame, command, payload);
            break;
        case MessageBuilder::kServerCommandSoundDiffusionList:
            SoundDiffusionList(frame, payload);
            break;
        case MessageBuilder::kServerCommandPing:
            ResetIdleTimeOut();
            frame.Answer(MessageBuilder::kServerCommandPong, user);
            break;
        case MessageBuilder::kServerCommandPong:
            Pong(frame);
            break;
        case MessageBuilder::kServerCommandRefused:
            Refused(frame);
            break;
        case MessageBuilder::kServerCommandLogin:
        case MessageBuilder::kServerCommandAssignUser:
            if (frame.bServerSide)
                NewIdentifierAsServer(frame, command, payload);
            else
                NewIdentifierAsClient(frame, command, payload);
            break;
        default:
            break;
    }
}

void QMBINRequest::ProcessSystem() {
    QMBINConnectionManager* manager = GetManager();
    if (!manager || !pNetworkManager->GetGameManager()) return;
    const String tag = manager->GetTag();
    CommandBuffer& input = oSystemInput;
    // Handling a frame may queue more on this very input (a host's own connection): each payload
    // is copied out, and the data is read again for each frame.
    Buffer payload;
    for (u32 at = input.GetReadOffset(); input.GetSize() >= at + 5;) {
        const u32 pos = FindTag(input.GetData(), input.GetSize(), at, tag);
        if (pos == 0xFFFFFFFFu || input.GetSize() - pos < kHeaderSize) break;
        const u8* header = input.GetData() + pos;
        const u8 kind = header[kKindOffset];
        const u32 length = LoadU32(header + kLengthOffset);
        const u32 user = LoadU32(header + kUserOffset);
        const u32 command = LoadU32(header + kTargetOffset);
        const u32 available = input.GetSize() - pos - kHeaderSize;
        payload.SetDataSize(0);
        payload.AddData(length < available ? length : available, header + kHeaderSize);
        {
            Thread::ScopedLock lock(oTimerMutex);
            oIdleTimer.Reset();
        }
        at = length < available ? pos + kHeaderSize + length : input.GetSize();
        input.SetReadOffset(at);
        if (!IsSystemKind(kind) || !AcceptsSystemFrame(kind, user, command)) continue;
        PayloadReader reader(payload.GetData(), payload.GetSize());
        ProcessSystemFrame(kind, user, command, reader);
    }
    input.SetDataSize(0);
    input.SetReadOffset(0);
}

}  // namespace ClientCore
}  // namespace Velmora
