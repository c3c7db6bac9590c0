// The scope in which a game is the kernel's current game: entered by the game's lifecycle
// operations and its frame so that everything they reach finds the game running them.
#pragma once

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

// A game that is current already stays current after the scope, so nested operations (a reset
// inside a start, a stop from a script during a frame) leave the outer one's game in place.
class Game::CurrentGameScope {
public:
    explicit CurrentGameScope(Game* game) : bEntered(Kernel::GetInstance()->GetCurrentGame() != game) {
        if (bEntered) Kernel::GetInstance()->SetCurrentGame(game);
    }
    ~CurrentGameScope() {
        if (bEntered) Kernel::GetInstance()->SetCurrentGame(nullptr);
    }
    CurrentGameScope(const CurrentGameScope&) = delete;
    CurrentGameScope& operator=(const CurrentGameScope&) = delete;

private:
    const bool bEntered;
};

}  // namespace EngineCore
}  // namespace Velmora
