// The bridge between the client and the running game: it holds the game with its key and saves
// folder, the network document waiting to be applied and the counter of LAN users, runs the host
// side of each frame, and keeps the game's users in step with the multiplayer session (distant
// users created, placed, renumbered and removed; local users' connections, scene changes and
// leaving told to the server).
#pragma once

#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {
class Game;
class GamePlayer;
}

namespace ClientCore {

using EngineCore::Game;
using EngineCore::String;
using EngineCore::u32;
using EngineCore::XMLObject;

class NetworkManager;
class QMBINConnectionManager;

// Main thread only.
class GameManager {
public:
    GameManager();
    // Makes the network manager forget this one; a game held loses the callbacks that lead here
    // and its distant users.
    ~GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // Null unlinks the network manager.
    void Init(NetworkManager* networkManager) { pNetworkManager = networkManager; }
    NetworkManager* GetNetworkManager() const { return pNetworkManager; }

    // Hands a game over (the caller keeps its reference; null drops it). The game's key is its
    // identifier, else the CRC-32 of its name XOR 0x203C; the key file name comes from the pack's
    // text (URL or path, empty for the loading pack); the saves folder is the user saves path,
    // else the kernel's work path + "Saves", not created yet. The game gets the scene-changed
    // callback, then starts afresh (stopped and run: its users are gone but the default one).
    // Both forms reset the QMBIN connections.
    void InitGame(Game* game, const String& packText);
    Game* GetGame() const { return pGame; }
    u32 GetGameKey() const { return iGameKey; }
    const String& GetGameKeyText() const { return sGameKeyText; }
    const String& GetKeyFileName() const { return sKeyFileName; }

    // The host's saves folder, made a valid folder name; used from the next hand-over on.
    void SetUserSavesPath(const String& path);
    const String& GetUserSavesPath() const { return sUserSavesPath; }
    const String& GetSavesFolder() const { return sSavesFolder; }
    // Whether the saves folder was made since the last hand-over or user renumbering.
    bool IsSavesFolderCreated() const { return bSavesFolderCreated; }
    void SetSavesFolderCreated(bool created) { bSavesFolderCreated = created; }

    // The host side of a client frame, with a game: the pending document's first "VE" element is
    // loaded into the user it names and the document emptied; then, in a connected session whose
    // main connection speaks version 2, each further local user without a connection is reserved
    // one and asks the server for it.
    void RunOneFrame();

    // Before the game closes: the distant users are removed and the network manager reset (halted
    // for good unless restarting), and every pack is dropped from the file manager.
    void Reset(bool restarting);

    // The network, start-up or environment document waiting for the next frame.
    XMLObject& GetPendingDocument() { return oPendingDocument; }

    // The next identifier a LAN host gives a joining user: 1, 2, ... never reused.
    u32 TakeNewUserID() { return ++iUserIDCounter; }

    // A user of the session: made distant when the game has none of that ID; a distant user is
    // then moved to the scene, a local one keeps its own.
    void AddGamePlayer(u32 userID, u32 sceneID);
    // A distant user is destroyed; a local one stays and tells the server it leaves.
    void RemoveGamePlayer(u32 userID);
    // The user at that position of the game's user table.
    void RemoveGamePlayerAt(u32 index);
    // The user's QMBIN connections are dropped; different IDs also renumber the user and the saves
    // folder counts as not created.
    void ChangePlayerID(u32 oldID, u32 newID);

    // The game's scene-changed callback (owner: the game manager): in a connected session a local
    // user's connection tells the server it is in a scene (16) or in none (32).
    static void GamePlayerSceneChanged(EngineCore::GamePlayer* user, void* owner);

private:
    QMBINConnectionManager* GetConnections() const;
    void RemoveDistantPlayers();
    void ClearGameCallbacks();
    void ApplyPendingDocument();
    void RequestLocalUserConnections();

    XMLObject oPendingDocument;
    NetworkManager* pNetworkManager;
    Game* pGame;
    u32 iGameKey;
    String sUserSavesPath, sSavesFolder, sGameKeyText, sKeyFileName;
    bool bSavesFolderCreated;
    u32 iUserIDCounter;
};

}  // namespace ClientCore
}  // namespace Velmora
