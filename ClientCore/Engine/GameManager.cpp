// The game manager's game hand-over, its frame and the users of the multiplayer session.
#include "ClientCore/Engine/GameManager.h"

#include "ClientCore/Engine/SystemInfo.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {
// The runtime identifiers the game gives its default user's main object and camera.
const u32 kDistantUserObjectID = 0x80000000u;

// Clears a callback only while it still leads to owner: the host may have put its own in.
template <typename Holder, typename Function>
void ClearCallbackIfOwned(Holder& holder, const HostCallback<Function>& callback, void (Holder::*set)(Function, void*),
                  const void* owner) {
    // Ownership is judged by the user data alone. InitGame registers its callbacks with the
    // manager as user data, so a callback carrying another pointer is left in place.
    if (callback.pUserData == owner) (holder.*set)(nullptr, nullptr);
}
}  // namespace

GameManager::GameManager()
    : pNetworkManager(nullptr),
      pGame(nullptr),
      iGameKey(0),
      bSavesFolderCreated(false),
      bEnvironmentDocumentAwaited(false),
      iUserIDCounter(0),
      bEventBufferB(false) {}

GameManager::~GameManager() {
    // The links that lead here are cut first: the network manager's, then the game's callbacks.
    // Destroying the distant users afterwards can then no longer call into this object through
    // them.
    if (pNetworkManager) pNetworkManager->SetGameManager(nullptr);
    if (pGame) ClearGameCallbacks();
    RemoveDistantPlayers();
    DestroyQueues();
}

// The result is null without a network manager, so callers test it before use.
QMBINConnectionManager* GameManager::GetConnections() const {
    return pNetworkManager ? pNetworkManager->GetQMBINConnectionManager() : nullptr;
}

void GameManager::ClearGameCallbacks() {
    // The game is used without a test, so the caller must make sure there is one.
    Game& game = *pGame;
    ClearCallbackIfOwned(game, game.GetPlayerEnvironmentSaveCallback(), &Game::SetPlayerEnvironmentSaveCallback, this);
    ClearCallbackIfOwned(game, game.GetPlayerEnvironmentLoadCallback(), &Game::SetPlayerEnvironmentLoadCallback, this);
    ClearCallbackIfOwned(game, game.GetPlayerEnvironmentDeleteCallback(), &Game::SetPlayerEnvironmentDeleteCallback, this);
    ClearCallbackIfOwned(game, game.GetPlayerEnvironmentVariableSaveCallback(), &Game::SetPlayerEnvironmentVariableSaveCallback,
                 this);
    ClearCallbackIfOwned(game, game.GetPlayerEnvironmentVariableLoadCallback(), &Game::SetPlayerEnvironmentVariableLoadCallback,
                 this);
    ClearCallbackIfOwned(game, game.GetPlayerFileSaveCallback(), &Game::SetPlayerFileSaveCallback, this);
    ClearCallbackIfOwned(game, game.GetPlayerSceneChangedCallback(), &Game::SetPlayerSceneChangedCallback, this);
    if (MessageManager* messages = game.GetMessageManager())
        ClearCallbackIfOwned(*messages, messages->GetAIMessageFlushCallback(), &MessageManager::SetAIMessageFlushCallback, this);
}

void GameManager::InitGame(Game* game, const String& packText) {
    pGame = game;
    iGameKey = 0;
    if (game) {
        iGameKey = game->GetID();
        // An identifier of 0 counts as no identifier, and the key is then derived from the name,
        // so games without an identifier but with different names normally get different keys.
        if (iGameKey == 0) {
            const String& name = game->GetName();
            iGameKey = Crc32::Compute(name.GetCharCount(), name.GetText()) ^ 0x203Cu;
        }
        // The key becomes eight lowercase hexadecimal digits, padded with zeros: 0x203C gives
        // "0000203c".
        sGameKeyText.Format("%.8x", iGameKey);
        sKeyFileName = SystemInfo::ComputeKeyFileName(packText);
        if (!sUserSavesPath.IsEmpty()) {
            sSavesFolder = sUserSavesPath;
        } else {
            sSavesFolder = Kernel::GetInstance()->GetWorkPath();
            // "Saves" is joined directly to the work path, which therefore has to bring its own
            // trailing separator.
            sSavesFolder += "Saves";
        }
        // The path may have changed with this hand-over, so an earlier folder creation no longer
        // counts.
        bSavesFolderCreated = false;
        game->SetPlayerSceneChangedCallback(&GamePlayerSceneChanged, this);
        game->SetPlayerEnvironmentSaveCallback(&GamePlayerEnvironmentSave, this);
        game->SetPlayerEnvironmentLoadCallback(&GamePlayerEnvironmentLoad, this);
        game->SetPlayerEnvironmentDeleteCallback(&GamePlayerEnvironmentDelete, this);
        game->SetPlayerEnvironmentVariableSaveCallback(&GamePlayerEnvironmentSaveVariable, this);
        game->SetPlayerEnvironmentVariableLoadCallback(&GamePlayerEnvironmentLoadVariable, this);
        game->SetPlayerFileSaveCallback(&GamePlayerFileSave, this);
        if (MessageManager* messages = game->GetMessageManager())
            messages->SetAIMessageFlushCallback(&GameAIMetaMessageFlush, this);
        // The callbacks are in place before the restart, so what the game raises through them
        // while it starts already reaches this manager.
        game->Stop();
        game->Run();
    } else {
        DestroyQueues();
    }
    if (QMBINConnectionManager* connections = GetConnections()) connections->Reset();
}

void GameManager::SetUserSavesPath(const String& path) {
    sUserSavesPath = path;
    // The conversion works in place on the manager's own copy, and the saves folder already in use
    // isn't changed.
    FileUtils::ConvertToValidDirectoryName(sUserSavesPath);
}

void GameManager::RunOneFrame() {
    if (!pGame) return;
    // The document is applied first, so the environment it carries is loaded before the events,
    // commands and HUD calls handled in the same frame.
    ApplyPendingDocument();
    RequestLocalUserConnections();
    ProcessExternalAIMessage();
    ProcessLuaCommand();
    ProcessHUDCall();
    ProcessAudioStream();
}

// A document without a "VE" element, or whose element names no user, is dropped all the same.
void GameManager::ApplyPendingDocument() {
    // An empty document is the usual state between arrivals and costs the frame only this test.
    if (oPendingDocument.IsEmpty()) return;
    if (const XMLNode* root = oPendingDocument.GetDocument().RootElement())
        MessageBuilder::GamePlayerEnvironmentLoad(root->FirstChildElement("VE"), pGame);
    // Emptying the document keeps the next frame from loading the same environment again over
    // later changes.
    oPendingDocument.Empty();
}

// The main connection speaks version 2 once it hosts or has joined a version-2 server. A reserved
// user asks once: the reservation stands until the server's answer assigns the connection.
void GameManager::RequestLocalUserConnections() {
    if (!IsSessionConnected()) return;
    QMBINConnectionManager* connections = GetConnections();
    QMBINRequest* main = connections ? connections->GetLocalMessageRequest() : nullptr;
    // Without a main connection, or while its server version is still below 2, nothing is
    // reserved. The test is repeated each frame, so the requests start once the version is known.
    if (!main || main->GetServerVersion() < 2) return;
    const u32 current = pGame->GetDefaultPlayerID();
    for (u32 i = 0; i < pGame->GetLocalPlayerCount(); ++i) {
        const u32 id = pGame->GetLocalPlayerAt(i)->GetID();
        // The current user is passed over, as is a user who already has a connection or a
        // reservation.
        if (id == current || connections->HasAssignedBuffer(id)) continue;
        // The null request only reserves a place for this user. It makes HasAssignedBuffer hold in
        // later frames, without which the command below would be sent again every frame.
        connections->AssignBufferRequest(nullptr, id);
        main->SendSystemMessage(MessageBuilder::kServerCommandAssignUser, id, 0, false);
    }
}

void GameManager::Reset(bool restarting) {
    // A document requested before the reset is no longer waited for.
    bEnvironmentDocumentAwaited = false;
    RemoveDistantPlayers();
    if (pNetworkManager) pNetworkManager->Reset(restarting);
    if (FileManager* files = Kernel::GetInstance()->GetFileManager()) files->RemoveAllPakFile();
}

void GameManager::RemoveDistantPlayers() {
    if (!pGame) return;
    // The index moves on only past local users. Removing a distant user shifts the next one into
    // its place: with local A and distant B and C, B is removed at index 1 and C is then found at
    // index 1. Local users must be stepped over here, because RemoveGamePlayer leaves them in the
    // table and the loop would never end.
    for (u32 i = 0; i < pGame->GetPlayerCount();) {
        GamePlayer* user = pGame->GetPlayerAt(i);
        if (user->IsLocal()) {
            ++i;
        } else {
            RemoveGamePlayer(user->GetID());
        }
    }
}

void GameManager::AddGamePlayer(u32 userID, u32 sceneID) {
    if (!pGame) return;
    GamePlayer* user = pGame->GetPlayer(userID);
    if (!user) {
        // A new distant user gets the same runtime identifier for its main object and its camera;
        // the last argument marks it as not local.
        user = pGame->CreatePlayer(userID, kDistantUserObjectID, kDistantUserObjectID, false);
        // Creation can fail, and the user is then left out without a report to the caller.
        if (!user) return;
    }
    if (!user->IsLocal()) user->SetSceneID(sceneID);
}

void GameManager::RemoveGamePlayer(u32 userID) {
    if (!pGame) return;
    GamePlayer* user = pGame->GetPlayer(userID);
    // An unknown identifier is ignored, so removing the same distant user twice does no harm.
    if (!user) return;
    if (!user->IsLocal()) {
        // The user pointer must not be used after this call, hence the return right behind it.
        pGame->DestroyPlayer(userID);
        return;
    }
    QMBINConnectionManager* connections = GetConnections();
    // The leave command goes over the connection assigned to this very user. Without one nothing
    // is sent, and the user stays in the game either way.
    if (QMBINRequest* c = connections ? connections->GetBufferRequestForUser(userID) : nullptr)
        c->SendSystemMessage(MessageBuilder::kServerCommandLeaveSession, userID, 0, false);
}

void GameManager::RemoveGamePlayerAt(u32 index) {
    // The position is turned into an identifier at once, since positions shift when users are
    // removed. An index past the end of the table is ignored.
    if (pGame && index < pGame->GetPlayerCount()) RemoveGamePlayer(pGame->GetPlayerAt(index)->GetID());
}

// The old identifier's QMBIN connections are dropped even when it stays: the caller assigns anew.
void GameManager::ChangePlayerID(u32 oldID, u32 newID) {
    // Connections are looked up by user identifier, so they are dropped while the old one is still
    // known. Equal identifiers drop the connections but leave the user and the saves folder state
    // alone.
    if (QMBINConnectionManager* connections = GetConnections()) connections->RemoveAssignedRequest(oldID);
    if (pGame && oldID != newID) {
        pGame->SetPlayerID(oldID, newID);
        bSavesFolderCreated = false;
    }
}

// Only the scene's presence goes to the server, not its ID.
void GameManager::GamePlayerSceneChanged(GamePlayer* user, void* owner) {
    // The owner is the manager that InitGame registered along with this callback.
    const GameManager* self = static_cast<const GameManager*>(owner);
    // Distant users are left out because their scene comes from the session, through
    // AddGamePlayer; only a local user's change is news to the server.
    if (!self || !user || !user->IsLocal() || !IsSessionConnected()) return;
    QMBINConnectionManager* connections = self->GetConnections();
    QMBINRequest* c = connections ? connections->GetBufferRequestForUser(user->GetID()) : nullptr;
    if (!c) return;
    // Scene ID 7 and scene ID 9 give the same command, and only ID 0 gives the other one.
    const MessageBuilder::ServerCommandCode code =
        user->GetSceneID() != 0 ? MessageBuilder::kServerCommandUserScene : MessageBuilder::kServerCommandUserNoScene;
    c->SendSystemMessage(code, user->GetID(), 0, false);
}

}  // namespace ClientCore
}  // namespace Velmora
