// The desktop's mouse cursor through SDL, or its record without a window.
#include "Platform/Linux/LinuxCursor.h"

#include <SDL2/SDL.h>

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

// Keeps the wanted visibility and shape in bShown and eShape and passes them to SDL when the
// object drives the desktop and SDL's video runs. The setters store first and apply after, so
// turning the desktop on later replays what was stored. Theme cursors are made when a shape is
// first applied and kept until driving ends or the object goes.
SDL_SystemCursor ThemeCursorOf(SystemCursor::Shape shape) {
    switch (shape) {
        case SystemCursor::kPointingHand:
            return SDL_SYSTEM_CURSOR_HAND;
        case SystemCursor::kCross:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case SystemCursor::kWatch:
            return SDL_SYSTEM_CURSOR_WAIT;
        case SystemCursor::kIBeam:
            return SDL_SYSTEM_CURSOR_IBEAM;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

}  // namespace

SystemCursor::~SystemCursor() { FreeThemeCursors(); }

void SystemCursor::FreeThemeCursors() {
    // Cursors die with SDL's video: those made before it stopped are gone already.
    const bool videoRuns = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    for (SDL_Cursor*& cursor : aThemeCursors) {
        if (cursor && videoRuns) SDL_FreeCursor(cursor);
        // Null makes ApplyShape create the cursor anew later.
        cursor = nullptr;
    }
}

void SystemCursor::SetDrivesDesktop(bool drives) {
    if (drives == bDrivesDesktop) return;
    if (!drives) {
        // The default goes up first, so that no cursor being freed is still in use.
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetCursor(SDL_GetDefaultCursor());
        FreeThemeCursors();
    }
    // Stored before applying, since both calls below return at once while it is false.
    bDrivesDesktop = drives;
    if (!drives) return;
    ApplyVisibility();
    ApplyShape();
}

void SystemCursor::Show() {
    if (bShown) return;
    bShown = true;
    ApplyVisibility();
}

void SystemCursor::Hide() {
    if (!bShown) return;
    bShown = false;
    ApplyVisibility();
}

void SystemCursor::SetShape(Shape shape) {
    // eShape indexes aThemeCursors, so a value outside the enum becomes the arrow.
    const Shape asked = shape >= kArrow && shape < kShapeCount ? shape : kArrow;
    if (asked == eShape) return;
    eShape = asked;
    ApplyShape();
}

void SystemCursor::ApplyVisibility() const {
    if (bDrivesDesktop && SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(bShown ? SDL_ENABLE : SDL_DISABLE);
}

void SystemCursor::ApplyShape() {
    if (!bDrivesDesktop || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Cursor*& cursor = aThemeCursors[eShape];
    if (!cursor) cursor = SDL_CreateSystemCursor(ThemeCursorOf(eShape));
    // A theme without that cursor leaves the one shown.
    if (cursor) SDL_SetCursor(cursor);
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
