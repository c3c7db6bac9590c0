// Reloading a game: emptying what its game file and its running filled in, then reading the
// file again.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"

namespace Velmora {
namespace EngineCore {

void Game::ReleaseLoadedContent() {
    StopOverlayMovie();
    DestroyAllPlayers();
    DestroyAllRuntimeObjects();
    RemoveAllObjectModelsForcedToBeLoaded();
    RemoveAllResourcesForcedToBeLoaded();
    RemoveAllDefaultPlayerAIModels();
    SetDefaultPlayerMainObjectModel(nullptr);
    SetDefaultPlayerMainCameraModel(nullptr);
    SetGlobalAudioListenerObject(nullptr);
    RemoveAllReferencedScenes();
}

bool Game::Reload() {
    // Users, objects and scenes go while the plug-ins whose code they may still call are there.
    ReleaseLoadedContent();
    UnregisterAllNativePlugins();
    const bool loaded = Load();
    if (GameFactory* factory = GetFactory()) factory->OnGameReloaded(this);
    return loaded;
}

}  // namespace EngineCore
}  // namespace Velmora
