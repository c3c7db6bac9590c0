// The desktop's mouse cursor over the player's window: shown or hidden, and shaped from the
// desktop's cursor theme through SDL. Without a window (headless) it only records what it was
// asked, so that runs and tests without a display can tell what a user would see.
#pragma once

#include <array>

struct SDL_Cursor;

namespace Velmora {
namespace Platform {
namespace Linux {

class SystemCursor {
public:
    // The theme's cursors the engine uses.
    enum Shape : int { kArrow = 0, kPointingHand, kCross, kWatch, kIBeam, kShapeCount };

    // Shown, the arrow, recording only.
    SystemCursor() = default;
    // Gives back the theme cursors it made.
    ~SystemCursor();
    SystemCursor(const SystemCursor&) = delete;
    SystemCursor& operator=(const SystemCursor&) = delete;

    // Whether the desktop's cursor follows (a window exists) or the calls are only recorded. The
    // shown state and the shape are carried over to the desktop when it starts following.
    void SetDrivesDesktop(bool drives);
    bool DrivesDesktop() const { return bDrivesDesktop; }

    // Each reaches the desktop only when it changes what it shows, so that they may be called
    // every frame.
    void Show();
    void Hide();
    void SetShape(Shape shape);

    bool IsShown() const { return bShown; }
    Shape GetShape() const { return eShape; }

private:
    void ApplyVisibility() const;
    void ApplyShape();
    void FreeThemeCursors();

    bool bDrivesDesktop = false;
    bool bShown = true;
    Shape eShape = kArrow;
    // Made on first use, one per shape.
    std::array<SDL_Cursor*, kShapeCount> aThemeCursors = {};
};

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
