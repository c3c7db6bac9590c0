// The game's overlay movie: played by the engine's movie player, by a native overlay player where
// the platform has one, or by the host; stopped at its end.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
MOVPlayer* Player() { return Kernel::GetInstance()->GetMOVPlayer(); }
bool HasNativePlayer() {
    MOVPlayer* player = Player();
    return player && player->GetCaps().bNativeOverlayPlayer;
}
}  // namespace

void Game::StopOverlayMovie() {
    if (oStopOverlayExternalMovieCallback) oStopOverlayExternalMovieCallback(this);
    if (HasNativePlayer()) Player()->StopNativeOverlayPlayer();
    if (pOverlayMovie) {
        pOverlayMovie->Stop();
        pOverlayMovie->Release();
        pOverlayMovie = nullptr;
    }
    sOverlayMoviePath.Empty();
}

bool Game::StartOverlayMovie(MOVMovie* movie, const String& name) {
    pOverlayMovie = movie;
    if (!pOverlayMovie) return false;
    if (pOverlayMovie->Play()) {
        sOverlayMoviePath = name;
    } else {
        pOverlayMovie->Release();
        pOverlayMovie = nullptr;
    }
    return !sOverlayMoviePath.IsEmpty();
}

bool Game::PlayOverlayMovie(const String& name) {
    if (name == sOverlayMoviePath) return !sOverlayMoviePath.IsEmpty();
    StopOverlayMovie();
    MOVPlayer* player = Player();
    return StartOverlayMovie(player ? player->OpenMovie(name) : nullptr, name);
}

bool Game::PlayOverlayExternalMovie(const String& name) {
    if (name == sOverlayMoviePath) return !sOverlayMoviePath.IsEmpty();
    StopOverlayMovie();
    if (oPlayOverlayExternalMovieCallback) {
        if (oPlayOverlayExternalMovieCallback(this, name)) sOverlayMoviePath = name;
        return !sOverlayMoviePath.IsEmpty();
    }
    MOVPlayer* player = Player();
    if (!player) return false;
    if (HasNativePlayer()) {
        if (!player->StartNativeOverlayPlayer(name)) return !sOverlayMoviePath.IsEmpty();
        if (player->GetCaps().bNativeOverlayPlayerUntracked) return true;
        sOverlayMoviePath = name;
        return true;
    }
    return StartOverlayMovie(player->OpenExternalMovie(name), name);
}

void Game::PauseOverlayMovie(bool pause) {
    if (HasNativePlayer()) Player()->PauseNativeOverlayPlayer(pause);
}

void Game::StopEndedOverlayMovie() {
    if (sOverlayMoviePath.IsEmpty()) return;
    if (HasNativePlayer()) {
        if (!Player()->IsNativeOverlayPlayerRunning()) StopOverlayMovie();
    } else if (pOverlayMovie && pOverlayMovie->GetPlaybackProgress() >= 1.0f) {
        StopOverlayMovie();
    }
}

}  // namespace EngineCore
}  // namespace Velmora
