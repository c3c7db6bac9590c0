// The bridge between the client and the running game: it holds the game with its key and saves
// folder, the network document waiting to be applied and the counter of LAN users, runs the host
// side of each frame, and keeps the game's users in step with the multiplayer session (distant
// users created, placed, renumbered and removed; local users' connections, scene changes and
// leaving told to the server), and carries the host's requests (HUD calls, Lua commands, events,
// event hooks) and the local users' voice into the game and the session.
#pragma once

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {
class Game;
class GamePlayer;
class HUDAction;
}

namespace ClientCore {

using EngineCore::Array;
using EngineCore::Buffer;
using EngineCore::CommandBuffer;
using EngineCore::Game;
using EngineCore::GamePlayer;
using EngineCore::s16;
using EngineCore::String;
using EngineCore::StringHashTable;
using EngineCore::u16;
using EngineCore::u32;
using EngineCore::u8;
using EngineCore::XMLObject;

class NetworkManager;
class QMBINConnectionManager;
struct ServerInfos;

// Main thread only.
class GameManager {
public:
    // A host's watch on the events of one AI model's handler: the arguments after the handler
    // name (at most kHookArgumentCount), whose strings live only during the call.
    typedef void (*EventHook)(u8 argumentCount, const void* arguments, void* userData);
    static constexpr u32 kHookArgumentCount = 64;
    // The count byte of an event record holds the handler name and the host's arguments.
    static constexpr u32 kMaxHostEventArguments = 254;
    // Texts a HUD call keeps; a Lua command takes at most as many arguments.
    static constexpr u32 kMaxCallArguments = 4;

    struct LuaCommand {
        String sAction;
        s16 iArgumentCount = 0;
        // The arguments as one text, separated by commas.
        String sArguments;
    };
    struct HUDCall {
        String sAction;
        // As the host gave it; only the first kMaxCallArguments texts are kept.
        u32 iArgumentCount = 0;
        String aArguments[kMaxCallArguments];
    };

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
    // callback, its message manager the flush callback (SendAIMetaMessage), then starts afresh
    // (stopped and run: its users are gone but the default one). Null destroys the queued Lua
    // commands and HUD calls; host events and hooks stay. Both forms reset the QMBIN connections.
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
    // Then the host's events, Lua commands and HUD calls are carried into the game, and the
    // local users' captured voice goes to the users who hear it.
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

    // Users' environments and files (GameManager_LocalEnvironment.cpp,
    // GameManager_RemoteEnvironment.cpp). An environment lives in the saves folder as "<name>.qms"
    // unless the network document names an environment server, which then gets the loads and
    // saves by HTTP POST; user files go to the data server when there is one. Names of files
    // (environments, user files) must be plain file names: no '/', '\\', "..", NUL, control
    // character or leading '.'; others are refused with a warning. Every operation answers
    // whether it succeeded or its request was queued.
    typedef GamePlayer::Environment::VariableTable EnvironmentTable;
    // Reads the environment's file into the environment table: the saves folder's, else one of
    // the read-only places of older saves.
    bool LoadPlayerEnvironmentFromFile(const String& environmentName);
    // Writes content (binary environment content) as the environment's file; empty content
    // deletes the file. The old file stays whole until the new one is complete.
    bool SavePreBuildPlayerEnvironmentToFile(const String& environmentName, const Buffer& content);
    // Deletes the environment's file; refused while the network document names a data server.
    bool DeleteGamePlayerEnvironment(GamePlayer* user, const String& environmentName);
    // Never available: false, names left as they are.
    bool FindGamePlayerEnvironments(GamePlayer* user, Array<String, 0>& names);
    // The user's environment is emptied and loaded from the server, or from the file.
    bool GetGamePlayerEnvironment(GamePlayer* user, const String& environmentName);
    // The user's whole environment is saved: to the server, or as the file.
    bool SendGamePlayerEnvironment(GamePlayer* user, const String& environmentName);
    // The variables matching pattern (a name, or '*' for any run of characters; letter case
    // counts): the current user's are marked loading (2), then ready (0) when read or none (1).
    bool GetGamePlayerEnvironmentVariable(GamePlayer* user, const String& environmentName, const String& pattern);
    // The user's variables matching pattern are saved: to the server (they stay marked saving,
    // 3), or merged into the file (marked ready).
    bool SendGamePlayerEnvironmentVariable(GamePlayer* user, const String& environmentName, const String& pattern);
    // Fetches the network or environment document: a "file:/" path is read and applied through
    // the pending document at once, another is requested from its server. False for an empty
    // path, an unreadable file or a document that does not parse, and without an HTTP manager.
    bool GetEnvironnementConfig(const String& path);
    // Whether a document that GetEnvironnementConfig asked a server for is still on its way: false
    // once its transfer ended, whether or not a document came of it.
    bool IsEnvironmentDocumentAwaited() const { return bEnvironmentDocumentAwaited; }
    // Uploads data as a file to the data server, else writes it to the saves folder under its name.
    bool SaveGamePlayerFile(GamePlayer* user, const String& fileName, const Buffer& data);
    // The variables of the last file read, or of the last variable save's merge.
    const EnvironmentTable& GetEnvironmentTable() const { return hEnvironment; }

    // The game's callbacks, owner being the game manager; false without one.
    static bool GamePlayerEnvironmentLoad(GamePlayer* user, const String& environmentName, void* owner);
    static bool GamePlayerEnvironmentSave(GamePlayer* user, const String& environmentName, void* owner);
    static bool GamePlayerEnvironmentLoadVariable(GamePlayer* user, const String& environmentName,
                                                  const String& pattern, void* owner);
    static bool GamePlayerEnvironmentSaveVariable(GamePlayer* user, const String& environmentName,
                                                  const String& pattern, void* owner);
    static bool GamePlayerEnvironmentDelete(GamePlayer* user, const String& environmentName, void* owner);
    static bool GamePlayerEnvironmentFind(GamePlayer* user, Array<String, 0>& names, void* owner);
    static bool GamePlayerFileSave(GamePlayer* user, const String& fileName, const Buffer& data, void* owner);

    // Host requests (GameManager_HostRequests.cpp). The queues wait for the frame; an action
    // already running holds both of them, with "Action %s already running", until it stops.
    // False for an empty action name.
    bool AddLuaCommand(const String& actionName, s16 argumentCount, const String& argumentText);
    // Keeps the first kMaxCallArguments texts; false for a null or empty action name.
    bool CallHUDAction(const char* actionName, u16 argumentCount, const char** arguments);
    // False when the model and handler have a hook already.
    bool InstallCurrentUserEventHook(const char* modelName, const char* handlerName, EventHook hook, void* userData);
    void RemoveCurrentUserEventHook(const char* modelName, const char* handlerName);
    // Hands one of the two host event buffers (in turn) to the game's message manager; false
    // without a game.
    bool ProcessExternalAIMessage();
    // The frame's steps; false without a game.
    bool ProcessLuaCommand();
    bool ProcessHUDCall();
    void ProcessAudioStream();
    const Array<LuaCommand, 0>& GetLuaCommands() const { return aLuaCommands; }
    const Array<HUDCall, 0>& GetHUDCalls() const { return aHUDCalls; }
    // The host events waiting for the next hand-over, in the buffer that receives them now.
    const CommandBuffer& GetPendingEvents() const { return bEventBufferB ? oEventBufferB : oEventBufferA; }

    // AI meta messages (GameManager_MetaMessages.cpp). Queues the host's event (a null name is a
    // text of count 0; each host variable a number, string or boolean, any other tag an object
    // argument naming none) for the user. Refused with a warning (false) beyond
    // kMaxHostEventArguments arguments or when the record would not fit its u16 length.
    bool AddAIMetaMessage(u32 userID, const char* modelName, const char* handlerName, u32 argumentCount,
                          const KVEX::AIVariable* arguments);
    // The message manager's flush callback: in a connected session a message for a distant user
    // with a connection leaves as a QMBIN frame (true: consumed) and a scene's event is sent and
    // delivered too; a user event whose model and handler have a hook is shown to it first.
    bool SendAIMetaMessage(CommandBuffer* buffer);
    static bool GameAIMetaMessageFlush(CommandBuffer* buffer, void* owner);

private:
    // Whether the kernel's network information gives the session as connected.
    static bool IsSessionConnected();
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
    bool bEnvironmentDocumentAwaited;
    u32 iUserIDCounter;

    // Users' environments and files.
    static bool MatchesVariablePattern(const String& name, const String& pattern);
    static bool CheckPlainFileName(const String& name, const char* what);
    // The saves folder, made on first use after each hand-over or renumbering; false without one.
    bool PrepareSavesFolder();
    // The saves folder, '/' and name; false for a name that is not a plain file name or without
    // a saves folder.
    bool MakeSavesFilePath(const String& name, const char* extension, String& path);
    // The network document's environment or data server record (its address may be empty);
    // null without one. A server is usable when its record has an address.
    ServerInfos* GetEnvironmentServer() const;
    ServerInfos* GetDataServer() const;
    static bool IsServerUsable(const ServerInfos* server);
    GamePlayer* GetCurrentPlayer() const;
    void RefreshNetworkInfos();
    // The first readable file of the places an environment may be; false with the last path tried.
    bool ReadEnvironmentFile(const String& environmentName, Buffer& file, String& path);
    // Status 2 becomes 1 for the current user's variables named like the user's matching ones.
    void MarkMissingVariables(GamePlayer* user, const String* pattern);
    bool SendRemoteEnvironmentLoad(GamePlayer* user, const String& environmentName, const String* pattern);
    bool SendRemoteEnvironmentSave(GamePlayer* user, const String& environmentName, const String* pattern);
    // The environment document's data callback: the document's own processing, and the end of the
    // wait when its transfer ends.
    static unsigned EnvironmentDocumentData(const char* data, unsigned size, unsigned total, bool complete,
                                            const char* header, void* userData, void* networkManager);

    EnvironmentTable hEnvironment;

    // Host requests.
public:
    // What becomes of a queue's head: its action called, the head dropped, the queue held for a
    // later frame, or the head dropped unrun (no current user or HUD tree).
    enum QueueStep { kQueueStepCall, kQueueStepDrop, kQueueStepWait, kQueueStepNoTree };

private:
    QueueStep FindQueuedAction(const String& name, EngineCore::HUDAction*& action) const;
    // The model name followed by the handler name.
    static String MakeHookKey(const char* modelName, const char* handlerName);
    void DestroyQueues();
    // The hook's arguments from the record at the buffer's read position, parsed whole.
    void CallEventHook(CommandBuffer* buffer);
    // Sends a record to distant users; true when it was consumed.
    bool SendDistantAIMessage(CommandBuffer* buffer);
    void SendAudioStream(GamePlayer* user, QMBINConnectionManager* connections, u32 format);

    Array<LuaCommand, 0> aLuaCommands;
    Array<HUDCall, 0> aHUDCalls;
    StringHashTable<EventHook, 0> hHookFunctions;
    StringHashTable<void*, 0> hHookData;
    KVEX::AIVariable aHookArguments[kHookArgumentCount];
    CommandBuffer oArgumentScratch;
    CommandBuffer oEventBufferA, oEventBufferB;
    bool bEventBufferB;
    Buffer oOutgoingFrame;
    Buffer oAudioStream;
};

}  // namespace ClientCore
}  // namespace Velmora
