// The movie device: opens movies from the current pack or from a path, keeps the registry of the
// movies that decode on its thread, and carries the hooks of a native overlay player, which this
// platform does not have.
#pragma once

#include "EngineCore/HighLevel/Movie/MOVPlayerThread.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;
class MOVMovie;

class MOVPlayer {
public:
    struct Caps {
        // A native player can show the overlay movie.
        u8 bNativeOverlayPlayer;
        // A started native player needs no tracking by the game.
        u8 bNativeOverlayPlayerUntracked;
    };

    MOVPlayer();

    bool Init();
    bool IsInitialized() const { return bInitialized; }
    bool Shutdown() { return true; }
    // The game calls it on reset; nothing to do.
    bool Reset() { return false; }
    // The game calls it once a frame.
    void Update() { Internal_Update(); }
    Caps GetCaps() const { return oCaps; }

    void RegisterMovie(MOVMovie* movie) { oThread.RegisterMovie(movie); }
    void UnregisterMovie(MOVMovie* movie) { oThread.UnregisterMovie(movie); }
    MOVPlayerThread& GetThread() { return oThread; }

    // The movie resource of the current pack, loaded on first use, with a reference; null when it
    // does not exist or does not load.
    MOVMovie* OpenMovie(const String& name);
    // A temporary movie of the file at path, with a reference; null when it does not open.
    MOVMovie* OpenExternalMovie(const String& path);

    bool StartNativeOverlayPlayer(const String& path) { return Internal_StartNativeOverlayPlayer(path); }
    void PauseNativeOverlayPlayer(bool pause) { Internal_PauseNativeOverlayPlayer(pause); }
    void StopNativeOverlayPlayer() { Internal_StopNativeOverlayPlayer(); }
    bool IsNativeOverlayPlayerRunning() const { return Internal_IsNativeOverlayPlayerRunning(); }
    GFXTexture* GetNativeOverlayPlayerTexture() const { return pNativeOverlayTexture; }

private:
    // The platform's native overlay player: none here.
    void Internal_UpdateCaps() { oCaps = {0, 0}; }
    bool Internal_StartNativeOverlayPlayer(const String&) { return false; }
    void Internal_PauseNativeOverlayPlayer(bool) {}
    void Internal_StopNativeOverlayPlayer() {}
    void Internal_Update() {}
    bool Internal_IsNativeOverlayPlayerRunning() const { return false; }

    Caps oCaps;
    bool bInitialized;
    MOVPlayerThread oThread;
    GFXTexture* pNativeOverlayTexture;
};

}  // namespace EngineCore
}  // namespace Velmora
