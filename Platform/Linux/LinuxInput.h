// The pointer, the window and the keyboard as SDL2 reports them, in plain types, for the input
// device: a source it samples once per frame (tests put their own in its place), and the reader
// of the keyboard, wheel and button events that the shell's event loop hands over.
#pragma once

#include <array>

union SDL_Event;
struct SDL_Window;

namespace Velmora {
namespace Platform {
namespace Linux {

// One key press or release. Named keys are identified by their position on the keyboard; the
// others by the character they type.
struct KeyStroke {
    // The engine's number of a named key (arrows, function keys, modifiers, editing and keypad
    // keys); 255 for the other keys.
    unsigned char iNamedKey = 255;
    // The Latin-1 code of the character the key typed (0x80 for the euro sign); 0 when none.
    unsigned char iCharacterCode = 0;
    // The first UTF-16 unit of the text typed (or the control character of a named key); 0 when
    // none or when the text is longer than two units.
    unsigned short iCharacter = 0;
    bool bDown = false;
    // Shift, Control and the GUI keys, which bypass the keyboard queue.
    bool bDirect = false;
};

// What the pointer, the window and the keyboard are doing now.
class InputSource {
public:
    virtual ~InputSource() = default;
    // The window covers the whole display.
    virtual bool IsFullScreen() = 0;
    virtual void GetDisplaySize(int& width, int& height) = 0;
    // In window coordinates, not drawable pixels.
    virtual void GetWindowSize(int& width, int& height) = 0;
    // The pointer in window coordinates and the buttons held: left bit 0, right bit 1, middle
    // bit 2, the side buttons bits 3 and 4.
    virtual void GetPointer(int& x, int& y, unsigned& buttons) = 0;
    // The window is shown, not minimised, and has the keyboard focus.
    virtual bool IsActive() = 0;
    // Moves the pointer to a place in window coordinates.
    virtual void WarpPointer(int x, int y) = 0;
    virtual void ShowCursor() = 0;
    // The keys held now (each as pressed without text, its character the one the key types
    // without modifiers); writes at most max and returns how many.
    virtual int GetHeldKeys(KeyStroke* keys, int max) = 0;
    // The modifiers held now; the Option key (Alt here) is bit 0x800. None by default.
    virtual unsigned GetKeyModifiers() { return 0; }
};

// The source of an SDL window (never destroyed here).
class SDLInputSource : public InputSource {
public:
    explicit SDLInputSource(SDL_Window* window) : pWindow(window) {}
    bool IsFullScreen() override;
    void GetDisplaySize(int& width, int& height) override;
    void GetWindowSize(int& width, int& height) override;
    void GetPointer(int& x, int& y, unsigned& buttons) override;
    bool IsActive() override;
    void WarpPointer(int x, int y) override;
    void ShowCursor() override;
    int GetHeldKeys(KeyStroke* keys, int max) override;
    unsigned GetKeyModifiers() override;

private:
    SDL_Window* pWindow;
};

// Where the reader delivers what the events said.
class InputEventListener {
public:
    virtual ~InputEventListener() = default;
    virtual void OnKeyStroke(const KeyStroke& stroke) = 0;
    // A vertical wheel step: positive away from the user.
    virtual void OnWheel(int steps) = 0;
    // A mouse button pressed or released, as its bit of GetPointer's buttons.
    virtual void OnMouseButton(unsigned button, bool down) = 0;
    // A joystick's button pressed or released; the joystick by SDL's instance number.
    virtual void OnJoypadButton(int joystickID, int button, bool down) = 0;
};

// Turns SDL's keyboard, wheel, mouse button and joystick button events into key strokes, wheel
// steps and button changes. A key press waits for
// the text event that SDL sends right after it; a release repeats the stroke of its press, so
// that a key is released as what it was pressed as whatever the modifiers do meanwhile.
// Repeats are ignored.
class SDLInputEventReader {
public:
    SDLInputEventReader();
    void HandleEvent(const SDL_Event& event, InputEventListener& listener);
    // Delivers a press still waiting for its text.
    void Flush(InputEventListener& listener);
    // Forgets the keys held and a waiting press.
    void Reset();

private:
    static constexpr int kScancodeCount = 512;

    void Deliver(InputEventListener& listener, int scancode, const KeyStroke& stroke);

    KeyStroke oPending;
    int iPendingScancode;
    std::array<KeyStroke, kScancodeCount> aPressed;
    std::array<bool, kScancodeCount> aIsPressed;
};

// SDL's button state (left, middle, right, then the side buttons) in the engine's order: left
// bit 0, right bit 1, middle bit 2, the side buttons bits 3 and 4.
unsigned TranslateMouseButtons(unsigned state);
// The stroke of a key without text: its named key, else the character of its key code.
KeyStroke TranslateKey(int scancode, int keycode, bool down);
// The Latin-1 code (0x80 for the euro sign, 0 for others) and the first UTF-16 unit (0 when the
// text needs more than two) of UTF-8 text.
void TranslateText(const char* text, unsigned char& characterCode, unsigned short& character);

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
