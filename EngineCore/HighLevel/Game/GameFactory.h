// The kernel's list of games: it loads each game file once, shares the game by reference and
// forgets a game when it is destroyed. The list holds the reference each game was created with.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Game;

class GameFactory {
public:
    typedef void (*GameCallback)(const String& gameName, void* userData);

    GameFactory();
    // Reports the list, then releases every game.
    ~GameFactory();
    GameFactory(const GameFactory&) = delete;
    GameFactory& operator=(const GameFactory&) = delete;

    // The folder of game files under the kernel's work path.
    const String& GetGameFolder() const { return sGameFolder; }

    // The listed game of that exact name with a reference added, or a new game loaded from its
    // game file; null when the file cannot be loaded (the new game is then destroyed).
    Game* GetGame(const String& name);
    // A new listed game, without a name and without loading.
    Game* CreateEmptyGame();
    // Forgets the game (its destructor calls this); false when it is not listed.
    bool RemoveGame(Game* game);
    // Releases the first game until the list is empty.
    void RemoveAllGames();
    u32 GetGameCount() const { return aGames.GetCount(); }
    // Each game in list order; RunAllGames is true when every start succeeded.
    bool RunAllGames();
    void PauseAllGames();
    void ResumeAllGames();
    void StopAllGames();
    // Stop then Run on each game.
    void RestartAllGames();
    Game* GetGameAt(u32 index) const { return aGames[index]; }
    void DumpContent() const;

    // Notification points the games call; the stored callbacks are kept but not invoked.
    void SetGameLoadedCallback(GameCallback callback, void* userData) { SetCallback(kLoaded, callback, userData); }
    void SetGameUnloadedCallback(GameCallback callback, void* userData) { SetCallback(kUnloaded, callback, userData); }
    void SetGameModifiedCallback(GameCallback callback, void* userData) { SetCallback(kModified, callback, userData); }
    void SetGameReloadedCallback(GameCallback callback, void* userData) { SetCallback(kReloaded, callback, userData); }
    void SetGameSavedCallback(GameCallback callback, void* userData) { SetCallback(kSaved, callback, userData); }
    void SetGameWillSaveCallback(GameCallback callback, void* userData) { SetCallback(kWillSave, callback, userData); }
    void OnGameLoaded(Game*) {}
    void OnGameUnloaded(Game*) {}
    void OnGameModified(Game*) {}
    void OnGameReloaded(Game*) {}
    void OnGameSaved(Game*) {}
    void OnGameWillSave(Game*) {}

private:
    enum CallbackSlot : u32 { kLoaded, kUnloaded, kModified, kReloaded, kSaved, kWillSave, kCallbackCount };
    struct Callback {
        GameCallback pFunction;
        void* pUserData;
    };

    void SetCallback(CallbackSlot slot, GameCallback callback, void* userData) {
        aCallbacks[slot].pFunction = callback;
        aCallbacks[slot].pUserData = userData;
    }

    Array<Game*, 0> aGames;
    String sGameFolder;
    Callback aCallbacks[kCallbackCount];
};

}  // namespace EngineCore
}  // namespace Velmora
