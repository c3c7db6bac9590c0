// The game manager's game hand-over and the users of the multiplayer session.
#include "ClientCore/Engine/GameManager.h"

#include "ClientCore/Engine/SystemInfo.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {
// The runtime identifiers the game gives its default user's main object and camera.
const u32 kDistantUserObjectID = 0x80000000u;
}  // namespace

GameManager::GameManager()
    : pNetworkManager(nullptr), pGame(nullptr), iGameKey(0), bSavesFolderCreated(false), iUserIDCounter(0) {}

GameManager::~GameManager() {
    if (pNetworkManager) pNetworkManager->SetGameManager(nullptr);
    RemoveDistantPlayers();
}

void GameManager::InitGame(Game* game, const String& packText) {
    pGame = game;
    iGameKey = 0;
    if (game) {
        iGameKey = game->GetID();
        if (iGameKey == 0) {
            const String& name = game->GetName();
            iGameKey = Crc32::Compute(name.GetCharCount(), name.GetText()) ^ 0x203Cu;
        }
        sGameKeyText.Format("%.8x", iGameKey);
        sKeyFileName = SystemInfo::ComputeKeyFileName(packText);
        if (!sUserSavesPath.IsEmpty()) {
            sSavesFolder = sUserSavesPath;
        } else {
            sSavesFolder = Kernel::GetInstance()->GetWorkPath();
            sSavesFolder += "Saves";
        }
        bSavesFolderCreated = false;
        game->SetPlayerEnvironmentSaveCallback(&GamePlayerEnvironmentSave, this);
        game->SetPlayerEnvironmentLoadCallback(&GamePlayerEnvironmentLoad, this);
        game->SetPlayerEnvironmentDeleteCallback(&GamePlayerEnvironmentDelete, this);
        game->SetPlayerEnvironmentVariableSaveCallback(&GamePlayerEnvironmentSaveVariable, this);
        game->SetPlayerEnvironmentVariableLoadCallback(&GamePlayerEnvironmentLoadVariable, this);
        game->SetPlayerFileSaveCallback(&GamePlayerFileSave, this);
        game->Stop();
        game->Run();
    }
    if (QMBINConnectionManager* connections = pNetworkManager ? pNetworkManager->GetQMBINConnectionManager() : nullptr)
        connections->Reset();
}

void GameManager::SetUserSavesPath(const String& path) {
    sUserSavesPath = path;
    FileUtils::ConvertToValidDirectoryName(sUserSavesPath);
}

void GameManager::Reset(bool restarting) {
    RemoveDistantPlayers();
    if (pNetworkManager) pNetworkManager->Reset(restarting);
    if (FileManager* files = Kernel::GetInstance()->GetFileManager()) files->RemoveAllPakFile();
}

void GameManager::RemoveDistantPlayers() {
    if (!pGame) return;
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
        user = pGame->CreatePlayer(userID, kDistantUserObjectID, kDistantUserObjectID);
        if (!user) return;
        user->SetLocal(false);
    }
    if (!user->IsLocal()) user->SetSceneID(sceneID);
}

// A local user leaves the session through its QMBIN connection, which the QMBIN connection
// manager will hold.
void GameManager::RemoveGamePlayer(u32 userID) {
    if (!pGame) return;
    GamePlayer* user = pGame->GetPlayer(userID);
    if (user && !user->IsLocal()) pGame->DestroyPlayer(userID);
}

void GameManager::RemoveGamePlayerAt(u32 index) {
    if (pGame && index < pGame->GetPlayerCount()) RemoveGamePlayer(pGame->GetPlayerAt(index)->GetID());
}

// The old identifier's QMBIN connections are dropped even when it stays: the caller assigns anew.
void GameManager::ChangePlayerID(u32 oldID, u32 newID) {
    if (QMBINConnectionManager* connections = pNetworkManager ? pNetworkManager->GetQMBINConnectionManager() : nullptr)
        connections->RemoveAssignedRequest(oldID);
    if (pGame && oldID != newID) {
        pGame->SetPlayerID(oldID, newID);
        bSavesFolderCreated = false;
    }
}

}  // namespace ClientCore
}  // namespace Velmora
