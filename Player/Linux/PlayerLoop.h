// The player's surface and event loop: a desktop window through SDL, or, headless, an off-screen
// surface with SDL for events only; each tick hands the pending events to the client, runs one
// client frame and notices a stop.
#pragma once

#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>

#include "Platform/Linux/LinuxInput.h"
#include "Platform/Linux/LinuxSDLWindow.h"
#include "Player/Linux/PlayerEventInput.h"

namespace Velmora {
namespace Player {
namespace Linux {

// Whether a run without a window was asked for (1) or not (0), or, with -1, whether there is no
// display to open one on (said in a line on out).
bool ChooseHeadless(int asked, std::FILE* out);

// A content rectangle: the asked size in the middle of the available area, or its middle half.
SDL_Rect PlaceWindow(int width, int height, const SDL_Rect& available);

class PlayerLoop {
public:
    PlayerLoop() = default;
    ~PlayerLoop() { Close(); }
    PlayerLoop(const PlayerLoop&) = delete;
    PlayerLoop& operator=(const PlayerLoop&) = delete;

    // Opens a window placed in the display's usable area and hands it to the client as its
    // containers; false when it cannot be made.
    bool OpenWindow(int width, int height, bool resizable, bool show);
    // The window the client takes full screen, hidden until it does: of the display mode closest
    // to the asked size, or of the desktop's when a side is 0, so that the frame is drawn at the
    // size of the screen it fills.
    bool OpenFullScreenWindow(int width, int height);
    // Starts SDL's events and hands the client an off-screen surface of that size (640 x 480 when
    // a side is 0) and an input source fed by the events.
    bool OpenHeadless(int width, int height);
    void Close();

    // Runs ticks until the loop stops: frames is the number of game frames (frames in which a game
    // ran, the loading ones not counted) after which it stops, 0 for none.
    void Run(unsigned frames);
    // One tick; false once the loop has ended.
    bool Tick();
    // Hands one event to the client and acts on what it says about the window.
    void HandleEvent(const SDL_Event& event);

    SDL_Window* GetWindow() const { return pWindow; }
    unsigned GetFramesRun() const { return iFramesRun; }
    // The ticks in which a game ran a frame.
    unsigned GetGameFramesRun() const { return iGameFramesRun; }
    // The microseconds each tick sleeps after its frame.
    int GetSleepTime() const { return iSleepTime; }
    bool IsStopping() const { return bWantStop; }

private:
    void SetContainers(int width, int height);

    SDL_Window* pWindow = nullptr;
    Uint32 iSubsystems = 0;
    std::unique_ptr<Platform::Linux::SDLWindowSource> pWindowSource;
    std::unique_ptr<Platform::Linux::SDLInputSource> pWindowInput;
    std::unique_ptr<EventInputSource> pHeadlessInput;
    bool bWantStop = false;
    int iSleepTime = 0;
    unsigned iFrameLimit = 0;
    unsigned iFramesRun = 0;
    unsigned iGameFramesRun = 0;
    Uint64 iLastFrameTicks = 0;
};

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
