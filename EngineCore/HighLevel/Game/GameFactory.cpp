// The kernel's list of games.
#include "EngineCore/HighLevel/Game/GameFactory.h"

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Hands out games by name, loading one from its file when no listed game matches, and runs,
// pauses, resumes or stops the listed games in list order. RemoveGame only drops the pointer and
// releases nothing; emptying the list works by releasing games, whose destruction then removes
// them from it.
const char* const kRule = "========================";
}  // namespace

GameFactory::GameFactory() : sGameFolder("Games/"), aCallbacks() {}

GameFactory::~GameFactory() {
    // The report has to come first, while the games are still alive to give their names and
    // reference counts.
    DumpContent();
    RemoveAllGames();
}

Game* GameFactory::GetGame(const String& name) {
    for (Game* game : aGames) {
        if (game->GetName() == name) {
            game->AddRef();
            return game;
        }
    }
    Game* game = Game::Create();
    if (!game) return nullptr;
    game->SetName(name);
    game->SetModified(true);
    if (!game->Load()) {
        // Not listed yet: this release destroys it.
        game->Release();
        return nullptr;
    }
    // Listing waits until the load has succeeded, so later calls cannot find a game that failed to
    // load.
    aGames.Add(game);
    return game;
}

Game* GameFactory::CreateEmptyGame() {
    Game* game = Game::Create();
    if (game) aGames.Add(game);
    return game;
}

bool GameFactory::RemoveGame(Game* game) {
    const u32 index = aGames.Find(game);
    // Not being found is a normal result: a game whose load failed is destroyed without ever
    // having been listed.
    if (index == kInvalidIndex) return false;
    aGames.RemoveAt(index);
    return true;
}

void GameFactory::RemoveAllGames() {
    // A game leaves the list when its last reference goes.
    while (!aGames.IsEmpty()) aGames[0]->Release();
}

bool GameFactory::RunAllGames() {
    bool result = true;
    // The count is read again on each pass, which keeps the index in range if a start changes the
    // list.
    for (u32 i = 0; i < aGames.GetCount(); ++i) {
        // A failed start makes the result false but does not keep the later games from starting.
        if (!aGames[i]->Run()) result = false;
    }
    return result;
}

void GameFactory::PauseAllGames() {
    for (u32 i = 0; i < aGames.GetCount(); ++i) aGames[i]->Pause();
}

void GameFactory::ResumeAllGames() {
    for (u32 i = 0; i < aGames.GetCount(); ++i) aGames[i]->Resume();
}

void GameFactory::StopAllGames() {
    for (u32 i = 0; i < aGames.GetCount(); ++i) aGames[i]->Stop();
}

void GameFactory::RestartAllGames() {
    for (u32 i = 0; i < aGames.GetCount(); ++i) {
        // Each game is stopped and started before the next is touched, so the first runs again
        // while the second has not yet been stopped.
        aGames[i]->Stop();
        aGames[i]->Run();
    }
}

void GameFactory::DumpContent() const {
    Log::Message(Log::kCategoryNone, kRule);
    Log::Message(Log::kCategoryNone, "Dumping Game Factory :");
    Log::Message(Log::kCategoryNone, kRule);
    Log::MessageF(Log::kCategoryNone, "Games (%d) :", static_cast<int>(aGames.GetCount()));
    for (const Game* game : aGames) {
        Log::MessageF(Log::kCategoryNone, "    -> '%s' (%d)",
                      game->GetName().IsEmpty() ? "Unknown" : game->GetName().GetText(),
                      static_cast<int>(game->GetRefCount()));
    }
    Log::Message(Log::kCategoryNone, kRule);
}

}  // namespace EngineCore
}  // namespace Velmora
