/*
 * Turns SDL's events and polled state into the engine's key strokes, button bits and wheel steps.
 * Two paths share the translation helpers: the reader takes events one at a time and passes
 * results to a listener, while the source asks SDL for the current state of its window, pointer
 * and keyboard. The reader holds back a non-direct press until its text arrives, and remembers
 * delivered presses by scancode so that releases can repeat them. A press without text goes out at
 * the next key event or at Flush, so the caller needs to flush once it has handed over its events.
 */
#include "Platform/Linux/LinuxInput.h"

#include <SDL.h>

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

// One row of the table that TranslateKey searches by scancode; a key listed there keeps its number
// whatever the keyboard layout makes of it.
struct NamedKey {
    SDL_Scancode eScancode;
    unsigned char iKey;
    // The character a press reports when no text comes with it.
    unsigned char iControlCharacter;
    // The reader delivers such a press at once instead of holding it back for a text event.
    bool bDirect;
};

// The keys known by their position, with the engine's numbers for them (the scripts' key
// constants).
const NamedKey kNamedKeys[] = {
    {SDL_SCANCODE_LCTRL, 26, 0, true},         {SDL_SCANCODE_RCTRL, 27, 0, true},
    {SDL_SCANCODE_LSHIFT, 28, 0, true},        {SDL_SCANCODE_RSHIFT, 29, 0, true},
    {SDL_SCANCODE_UP, 30, 0x1E, false},        {SDL_SCANCODE_DOWN, 31, 0x1F, false},
    {SDL_SCANCODE_RIGHT, 32, 0x1D, false},     {SDL_SCANCODE_LEFT, 33, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, 34, 0x1B, false},    {SDL_SCANCODE_RETURN, 35, 0x0D, false},
    {SDL_SCANCODE_SPACE, 36, 0x20, false},     {SDL_SCANCODE_PAGEUP, 37, 0x0B, false},
    {SDL_SCANCODE_PAGEDOWN, 38, 0x0C, false},  {SDL_SCANCODE_HOME, 39, 0x01, false},
    {SDL_SCANCODE_END, 40, 0x04, false},       {SDL_SCANCODE_INSERT, 41, 0, false},
    {SDL_SCANCODE_DELETE, 42, 0x7F, false},    {SDL_SCANCODE_TAB, 43, 0x09, false},
    {SDL_SCANCODE_F1, 44, 0, false},           {SDL_SCANCODE_F2, 45, 0, false},
    {SDL_SCANCODE_F3, 46, 0, false},           {SDL_SCANCODE_F4, 47, 0, false},
    {SDL_SCANCODE_F5, 48, 0, false},           {SDL_SCANCODE_F6, 49, 0, false},
    {SDL_SCANCODE_F7, 50, 0, false},           {SDL_SCANCODE_F8, 51, 0, false},
    {SDL_SCANCODE_F9, 52, 0, false},           {SDL_SCANCODE_F10, 53, 0, false},
    {SDL_SCANCODE_F11, 54, 0, false},          {SDL_SCANCODE_F12, 55, 0, false},
    {SDL_SCANCODE_KP_0, 66, 0, false},         {SDL_SCANCODE_KP_1, 67, 0, false},
    {SDL_SCANCODE_KP_2, 68, 0, false},         {SDL_SCANCODE_KP_3, 69, 0, false},
    {SDL_SCANCODE_KP_4, 70, 0, false},         {SDL_SCANCODE_KP_5, 71, 0, false},
    {SDL_SCANCODE_KP_6, 72, 0, false},         {SDL_SCANCODE_KP_7, 73, 0, false},
    {SDL_SCANCODE_KP_8, 74, 0, false},         {SDL_SCANCODE_KP_9, 75, 0, false},
    {SDL_SCANCODE_BACKSPACE, 76, 0x08, false}, {SDL_SCANCODE_LALT, 112, 0, false},
    {SDL_SCANCODE_RALT, 113, 0, false},        {SDL_SCANCODE_LGUI, 112, 0, true},
    {SDL_SCANCODE_RGUI, 112, 0, true},
};

constexpr unsigned kEuroSign = 0x20AC;

// Code points up to 0xFF pass unchanged and the euro sign becomes 0x80. Everything else gives 0,
// the same value that stands for no character.
unsigned char LatinCode(unsigned codePoint) {
    if (codePoint <= 0xFF) return static_cast<unsigned char>(codePoint);
    return codePoint == kEuroSign ? 0x80 : 0;
}

// The code point at text[i] and the index after it; U+FFFD for a malformed sequence.
unsigned DecodeUTF8(const unsigned char* text, int& i) {
    const unsigned lead = text[i++];
    // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a sequence, such as a stray continuation byte.
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits: five, four or three for one, two or three continuation
    // bytes. The euro sign E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    unsigned codePoint = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The terminating zero fails this test too, so a sequence cut short never reads past the
        // end of the text. The index stays on the offending byte, which the next call takes as a
        // lead byte.
        if ((text[i] & 0xC0) != 0x80) return 0xFFFD;
        codePoint = (codePoint << 6) | (text[i++] & 0x3F);
    }
    return codePoint;
}

// Above 0xFFFF this is the high surrogate: U+1F600 leaves 0xF600 after the subtraction, 0x3D after
// the shift, and gives 0xD83D.
unsigned short FirstUTF16Unit(unsigned codePoint) {
    return codePoint < 0x10000 ? static_cast<unsigned short>(codePoint)
                               : static_cast<unsigned short>(0xD800 + ((codePoint - 0x10000) >> 10));
}

}  // namespace

// SDL puts middle before right, so those two bits swap places: right alone arrives as 0x04 and
// leaves as 0x02.
unsigned TranslateMouseButtons(unsigned state) {
    return ((state & SDL_BUTTON_LMASK) ? 0x01u : 0u) | ((state & SDL_BUTTON_RMASK) ? 0x02u : 0u) |
           ((state & SDL_BUTTON_MMASK) ? 0x04u : 0u) | ((state & SDL_BUTTON_X1MASK) ? 0x08u : 0u) |
           ((state & SDL_BUTTON_X2MASK) ? 0x10u : 0u);
}

// The table goes first, so a named key gets its control character and never the character of its
// key code. For other keys iNamedKey keeps its default of 255, and a key code of 97 gives 97 in
// both character fields.
KeyStroke TranslateKey(int scancode, int keycode, bool down) {
    KeyStroke stroke;
    stroke.bDown = down;
    for (const NamedKey& named : kNamedKeys) {
        if (named.eScancode != scancode) continue;
        stroke.iNamedKey = named.iKey;
        stroke.iCharacterCode = named.iControlCharacter;
        stroke.iCharacter = named.iControlCharacter;
        stroke.bDirect = named.bDirect;
        return stroke;
    }
    // Keys without a character have codes derived from their position.
    if (keycode > 0 && !(keycode & SDLK_SCANCODE_MASK)) {
        stroke.iCharacterCode = LatinCode(static_cast<unsigned>(keycode));
        stroke.iCharacter = FirstUTF16Unit(static_cast<unsigned>(keycode));
    }
    return stroke;
}

// Null or empty text gives 0 for both results. Counting stops once the text exceeds two UTF-16
// units; then the character is 0 but the code still comes from the first code point: "abc" gives
// 97 and 0.
void TranslateText(const char* text, unsigned char& characterCode, unsigned short& character) {
    characterCode = 0;
    character = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    if (!bytes || !bytes[0]) return;
    int i = 0;
    const unsigned first = DecodeUTF8(bytes, i);
    int units = first < 0x10000 ? 1 : 2;
    while (bytes[i] && units <= 2) units += DecodeUTF8(bytes, i) < 0x10000 ? 1 : 2;
    characterCode = LatinCode(first);
    if (units <= 2) character = FirstUTF16Unit(first);
}

SDLInputEventReader::SDLInputEventReader() { Reset(); }

// A pending scancode of -1 means that no press is waiting. The stored strokes can stay, as they
// are read only where aIsPressed is set. The listener hears nothing of the dropped keys.
void SDLInputEventReader::Reset() {
    iPendingScancode = -1;
    aIsPressed.fill(false);
}

void SDLInputEventReader::Flush(InputEventListener& listener) {
    if (iPendingScancode < 0) return;
    const int scancode = iPendingScancode;
    // Cleared before delivery, so a listener that calls Flush again does not get the same press
    // twice.
    iPendingScancode = -1;
    Deliver(listener, scancode, oPending);
}

// The scancode indexes both arrays and must lie within kScancodeCount; HandleEvent checks that
// before a press gets here.
void SDLInputEventReader::Deliver(InputEventListener& listener, int scancode, const KeyStroke& stroke) {
    if (stroke.bDown) {
        aPressed[scancode] = stroke;
        aIsPressed[scancode] = true;
    }
    listener.OnKeyStroke(stroke);
}

void SDLInputEventReader::HandleEvent(const SDL_Event& event, InputEventListener& listener) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Any key event ends the wait for text, which keeps strokes in order: an arrow's
            // press, which brings no text, reaches the listener before its own release.
            Flush(listener);
            const int scancode = event.key.keysym.scancode;
            if (scancode < 0 || scancode >= kScancodeCount) return;
            if (event.type == SDL_KEYUP) {
                // A key that typed "A" is released as "A" even when Shift went up first. Without a
                // recorded press, as after Reset, the release is translated afresh from its key
                // code.
                if (aIsPressed[scancode]) {
                    KeyStroke stroke = aPressed[scancode];
                    stroke.bDown = false;
                    aIsPressed[scancode] = false;
                    listener.OnKeyStroke(stroke);
                } else {
                    listener.OnKeyStroke(TranslateKey(scancode, event.key.keysym.sym, false));
                }
                return;
            }
            // The flush above has left nothing waiting, so the text that accompanies a repeat is
            // dropped as well.
            if (event.key.repeat) return;
            const KeyStroke stroke = TranslateKey(scancode, event.key.keysym.sym, true);
            if (stroke.bDirect) {
                Deliver(listener, scancode, stroke);
                return;
            }
            oPending = stroke;
            iPendingScancode = scancode;
            return;
        }
        case SDL_TEXTINPUT: {
            // Text that follows no press (a repeat, an input method) is not a key.
            if (iPendingScancode < 0) return;
            unsigned char code;
            unsigned short character;
            TranslateText(event.text.text, code, character);
            // The text replaces the characters guessed from the key code, while the named key
            // number stays: keypad 5 keeps 71 and gains the character "5".
            oPending.iCharacterCode = code;
            oPending.iCharacter = character;
            Flush(listener);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const Uint8 number = event.button.button;
            // SDL numbers buttons from 1 and SDL_BUTTON shifts by the number less one, so the
            // range check also keeps 0 from a negative shift. Right is number 3, mask 0x04, and
            // becomes 0x02; buttons beyond the fifth give 0 and are not reported.
            const unsigned button =
                number >= SDL_BUTTON_LEFT && number <= SDL_BUTTON_X2 ? TranslateMouseButtons(SDL_BUTTON(number)) : 0u;
            if (button) listener.OnMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
            return;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            listener.OnJoypadButton(event.jbutton.which, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
            return;
        case SDL_MOUSEWHEEL: {
            int steps = event.wheel.y;
            // A flipped wheel reports the opposite sign, so -1 becomes 1. A purely horizontal
            // scroll has y of 0 and is not passed on.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps != 0) listener.OnWheel(steps);
            return;
        }
        default:
            return;
    }
}

// SDL's desktop full-screen flag contains this bit, so both kinds of full screen count.
bool SDLInputSource::IsFullScreen() { return (SDL_GetWindowFlags(pWindow) & SDL_WINDOW_FULLSCREEN) != 0; }

void SDLInputSource::GetDisplaySize(int& width, int& height) {
    SDL_Rect bounds = {0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(pWindow);
    // A failed lookup gives a negative index, for which the first display stands in.
    SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds);
    width = bounds.w;
    height = bounds.h;
}

void SDLInputSource::GetWindowSize(int& width, int& height) { SDL_GetWindowSize(pWindow, &width, &height); }

void SDLInputSource::GetPointer(int& x, int& y, unsigned& buttons) {
    // Global, so that a pointer outside the window is seen as outside.
    int windowX = 0, windowY = 0;
    const Uint32 state = SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(pWindow, &windowX, &windowY);
    // Both positions are in desktop coordinates: a pointer at 500 with the window at 400 gives
    // 100, and one left of or above the window gives a negative value.
    x -= windowX;
    y -= windowY;
    buttons = TranslateMouseButtons(state);
}

bool SDLInputSource::IsActive() {
    const Uint32 flags = SDL_GetWindowFlags(pWindow);
    return (flags & SDL_WINDOW_SHOWN) && (flags & SDL_WINDOW_INPUT_FOCUS) &&
           !(flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

void SDLInputSource::WarpPointer(int x, int y) { SDL_WarpMouseInWindow(pWindow, x, y); }

void SDLInputSource::ShowCursor() { SDL_ShowCursor(SDL_ENABLE); }

// Walks the keys in scancode order, so when more than max are held the highest scancodes are left
// out; a max of 0 writes nothing.
int SDLInputSource::GetHeldKeys(KeyStroke* keys, int max) {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    int held = 0;
    for (int scancode = 0; scancode < count && held < max; ++scancode) {
        if (!state[scancode]) continue;
        keys[held++] = TranslateKey(scancode, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)), true);
    }
    return held;
}

// KMOD_ALT covers the left and the right Alt key.
unsigned SDLInputSource::GetKeyModifiers() { return (SDL_GetModState() & KMOD_ALT) ? 0x800u : 0u; }

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
