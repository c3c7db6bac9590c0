// Key numbers from SDL's keyboard events and from a polled keyboard.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/LowLevel/Input/FakeInputSource.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::FakeInputSource;
using Test::KeyEvent;
using Test::TextEvent;

// A copy of one queued event's key, direction and character, so a whole frame can be compared as a
// vector: EXPECT_EQ then checks the number and order of the events as well as their fields.
struct Received {
    int iKey;
    int iDown;
    int iCharacter;
    bool operator==(const Received& o) const {
        return iKey == o.iKey && iDown == o.iDown && iCharacter == o.iCharacter;
    }
};

// gtest prints a failed comparison through this. Hex mode sticks to the stream, so it is set back
// to decimal at the end; otherwise the key number of the next element would come out in hex.
std::ostream& operator<<(std::ostream& out, const Received& r) {
    return out << "{key " << r.iKey << ", down " << r.iDown << ", char 0x" << std::hex << r.iCharacter << std::dec
               << "}";
}

class INPDeviceKeysTest : public ::testing::Test {
protected:
    // Key presses are queued only while the device has focus, which comes from the window and
    // needs an input rectangle of at least 2 x 2. IsKeyDown also reports false unless keyboard
    // handling is on.
    void SetUp() override {
        oDevice.SetWindow(&oSource);
        oDevice.SetWindowRect(0, 0, 640, 480);
        oDevice.EnableKeyboardHandling();
    }
    // Runs one update and drains what it released, until the peek returns null. An update changes
    // each key at most once, so a press and its release that arrive together take two calls to
    // come out.
    std::vector<Received> Frame() {
        oDevice.Update();
        std::vector<Received> received;
        while (INPDevice::KeyboardEvent* event = oDevice.PeekNextKeyboardEvent())
            received.push_back({event->iKey, event->iDown, event->iCharacter});
        return received;
    }

    // Declared before the device, so it is destroyed after it and the pointer given to SetWindow
    // stays valid for the device's whole life.
    FakeInputSource oSource;
    INPDevice oDevice;
};

TEST_F(INPDeviceKeysTest, KeyOfEachPressFromItsPositionOrItsCharacter) {
    struct Case {
        SDL_Scancode eScancode;
        SDL_Keycode iKeycode;
        const char* sText;  // null: no text follows the press
        // The letters count from 0 for a, and 255 means that no key matches.
        int iKey;
        // One UTF-16 unit, or 0 when the press has no character.
        int iCharacter;
    };
    // Rows run in order on the same device, so each must leave its key released and the queue
    // empty for the next.
    const Case cases[] = {
        // Letters and digits by their character, whatever the position or the shift.
        {SDL_SCANCODE_A, SDLK_a, "a", 0, 'a'},
        {SDL_SCANCODE_A, SDLK_a, "A", 0, 'A'},
        {SDL_SCANCODE_Q, SDLK_a, "a", 0, 'a'},  // A on a French layout
        {SDL_SCANCODE_Z, SDLK_z, "z", 25, 'z'},
        {SDL_SCANCODE_A, SDLK_a, nullptr, 0, 'a'},  // Control+A types nothing: the key code's
        {SDL_SCANCODE_0, SDLK_0, "0", 56, '0'},
        {SDL_SCANCODE_9, SDLK_9, "9", 65, '9'},
        {SDL_SCANCODE_1, SDLK_AMPERSAND, "&", 99, '&'},  // French layout, unshifted
        {SDL_SCANCODE_1, SDLK_1, "!", 78, '!'},
        // Symbols, and those above 0x7F read as Latin-1 with the euro sign at 0x80.
        {SDL_SCANCODE_COMMA, SDLK_COMMA, ",", 77, ','},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, "/", 95, '/'},
        {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, "\\", 96, '\\'},
        {SDL_SCANCODE_5, SDLK_5, "%", 114, '%'},
        {SDL_SCANCODE_E, SDLK_e, "\xe2\x82\xac", 98, 0x20AC},
        {SDL_SCANCODE_7, 0xE8, "\xc3\xa8", 107, 0xE8},
        {SDL_SCANCODE_2, 0xE9, "\xc3\xa9", 108, 0xE9},
        {SDL_SCANCODE_0, 0xE0, "\xc3\xa0", 109, 0xE0},
        {SDL_SCANCODE_9, 0xE7, "\xc3\xa7", 110, 0xE7},
        {SDL_SCANCODE_APOSTROPHE, 0xF9, "\xc3\xb9", 111, 0xF9},
        {SDL_SCANCODE_4, SDLK_4, "\xc2\xa4", 255, 0xA4},            // the currency sign counts only when polled
        {SDL_SCANCODE_MINUS, 0xDF, "\xc3\x9f", 255, 0xDF},          // unlisted: no key, its character
        {SDL_SCANCODE_G, SDLK_g, "\xf0\x9f\x91\x8d", 255, 0xD83D},  // two UTF-16 units: the first
        {SDL_SCANCODE_G, SDLK_g, "a\xf0\x9f\x91\x8d", 0, 0},        // three: no character
        // Named keys by their position, with their control characters when no text comes.
        {SDL_SCANCODE_UP, SDLK_UP, nullptr, 30, 0x1E},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, nullptr, 31, 0x1F},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, nullptr, 32, 0x1D},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, nullptr, 33, 0x1C},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, nullptr, 34, 0x1B},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr, 35, 0x0D},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, " ", 36, ' '},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, nullptr, 37, 0x0B},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, nullptr, 38, 0x0C},
        {SDL_SCANCODE_HOME, SDLK_HOME, nullptr, 39, 0x01},
        {SDL_SCANCODE_END, SDLK_END, nullptr, 40, 0x04},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, nullptr, 41, 0},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, nullptr, 42, 0x7F},
        {SDL_SCANCODE_TAB, SDLK_TAB, nullptr, 43, 0x09},
        {SDL_SCANCODE_F1, SDLK_F1, nullptr, 44, 0},
        {SDL_SCANCODE_F12, SDLK_F12, nullptr, 55, 0},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, "0", 66, '0'},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, nullptr, 75, 0},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, nullptr, 76, 0x08},
        {SDL_SCANCODE_LALT, SDLK_LALT, nullptr, 112, 0},
        {SDL_SCANCODE_RALT, SDLK_RALT, nullptr, 113, 0},
        // An unlisted position falls back on the character, control characters included.
        {SDL_SCANCODE_INTERNATIONAL1, 0x0D, nullptr, 35, 0x0D},
        {SDL_SCANCODE_F13, SDLK_F13, nullptr, 255, 0},
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, nullptr, 255, 0},
    };
    for (const Case& c : cases) {
        oDevice.HandleEvent(KeyEvent(true, c.eScancode, c.iKeycode));
        // The text has to come between press and release: a press waits for its text, which can
        // change both key and character. SDLK_1 followed by "!" gives key 78, while SDLK_a with no
        // text falls back on its key code and gives key 0 with 'a'.
        if (c.sText) oDevice.HandleEvent(TextEvent(c.sText));
        oDevice.HandleEvent(KeyEvent(false, c.eScancode, c.iKeycode));
        EXPECT_EQ(Frame(), (std::vector<Received>{{c.iKey, 1, c.iCharacter}})) << c.eScancode << " " << c.iKeycode;
        // The release carries the character of the press although no text comes with it: for the
        // "A" row the frames are {0, 1, 'A'} and then {0, 0, 'A'}.
        EXPECT_EQ(Frame(), (std::vector<Received>{{c.iKey, 0, c.iCharacter}})) << c.eScancode << " " << c.iKeycode;
    }
}

TEST_F(INPDeviceKeysTest, KeyIsReleasedAsItWasPressed) {
    // Shift down, 1 down ("!"), Shift up, 1 up: the release is of "!", not of "1".
    oDevice.HandleEvent(KeyEvent(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    oDevice.HandleEvent(KeyEvent(true, SDL_SCANCODE_1, SDLK_1));
    oDevice.HandleEvent(TextEvent("!"));
    oDevice.HandleEvent(KeyEvent(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    // No Frame() has run yet: Shift changes inside HandleEvent, while the 1 pressed before it is
    // still in the queue.
    EXPECT_TRUE(oDevice.IsKeyDown(INPDevice::kKeyLShift) == false);
    oDevice.HandleEvent(KeyEvent(false, SDL_SCANCODE_1, SDLK_1));
    // Only the 1 key shows up here, since neither Shift event is queued.
    EXPECT_EQ(Frame(), (std::vector<Received>{{78, 1, '!'}}));
    EXPECT_EQ(Frame(), (std::vector<Received>{{78, 0, '!'}}));
    EXPECT_FALSE(oDevice.IsKeyDown(78));
    EXPECT_FALSE(oDevice.IsKeyDown(56));
    // A release whose press was never seen goes by its key code.
    oDevice.HandleEvent(KeyEvent(false, SDL_SCANCODE_B, SDLK_b));
    // Key 1 is b, and the character comes from SDLK_b because there is no press to take it from.
    EXPECT_EQ(Frame(), (std::vector<Received>{{1, 0, 'b'}}));
}

TEST_F(INPDeviceKeysTest, RepeatsAndStrayTextAreIgnored) {
    oDevice.HandleEvent(KeyEvent(true, SDL_SCANCODE_A, SDLK_a));
    oDevice.HandleEvent(TextEvent("a"));
    // The last argument marks an automatic repeat. It opens no new press, so the second "a" below
    // finds nothing waiting for text and is dropped, just like the "x".
    oDevice.HandleEvent(KeyEvent(true, SDL_SCANCODE_A, SDLK_a, true));
    oDevice.HandleEvent(TextEvent("a"));
    oDevice.HandleEvent(TextEvent("x"));  // an input method's text
    EXPECT_EQ(Frame(), (std::vector<Received>{{0, 1, 'a'}}));
    // The second frame matters: a further event for the same key would be held back by the
    // one-change-per-frame rule and appear only now.
    EXPECT_EQ(Frame(), std::vector<Received>{});
}

TEST_F(INPDeviceKeysTest, ModifiersBypassTheQueue) {
    const struct {
        SDL_Scancode eScancode;
        SDL_Keycode iKeycode;
        // Both GUI keys share number 112 with the left Alt key. Left Alt itself goes through the
        // queue, as the table of the first test shows; GUI does not.
        INPDevice::Key iKey;
    } cases[] = {{SDL_SCANCODE_LCTRL, SDLK_LCTRL, 26},   {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 27},
                 {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 28}, {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 29},
                 {SDL_SCANCODE_LGUI, SDLK_LGUI, 112},    {SDL_SCANCODE_RGUI, SDLK_RGUI, 112}};
    for (const auto& c : cases) {
        oDevice.HandleEvent(KeyEvent(true, c.eScancode, c.iKeycode));
        // Checked without an update in between, because the state must change as soon as the event
        // is handled.
        EXPECT_TRUE(oDevice.IsKeyDown(c.iKey)) << c.eScancode;
        oDevice.HandleEvent(KeyEvent(false, c.eScancode, c.iKeycode));
        EXPECT_FALSE(oDevice.IsKeyDown(c.iKey)) << c.eScancode;
    }
    // None of the twelve events above may have reached the queue.
    EXPECT_EQ(Frame(), std::vector<Received>{});
}

TEST_F(INPDeviceKeysTest, PolledKeyboard) {
    // From here on Update takes the key states from the window's list of held keys instead of from
    // queued events.
    oDevice.DisableKeyboardEventQueueHandling();
    using Platform::Linux::KeyStroke;
    // A held key is given either by its key number or by a one-byte character code; each helper
    // fills one field and leaves the other at its default.
    auto named = [](u8 key) {
        KeyStroke stroke;
        stroke.iNamedKey = key;
        return stroke;
    };
    auto character = [](u8 code) {
        KeyStroke stroke;
        stroke.iCharacterCode = code;
        return stroke;
    };
    struct Case {
        std::vector<KeyStroke> aHeld;
        // In ascending order, as the scan below collects them: holding 41, 30, 76 and 44 gives
        // {30, 41, 44, 76}.
        std::vector<int> aDown;
    };
    // Nothing is reset between rows, so they also prove that polling releases keys: the third row
    // expects nothing down although 0 and 28 were down in the second. Code 0xA4 gives key 98, the
    // number that the euro sign has in events.
    const Case cases[] = {
        {{character('a')}, {0}},
        {{named(28), character('a')}, {0, 28}},  // Shift does not matter to letters
        {{named(112), character('a')}, {}},      // Alt or GUI does
        {{character(0xA4), character(0xE9), character(0xE8)}, {98, 107, 108}},
        {{character('1'), character(';')}, {57, 80}},
        {{named(41), named(30), named(76), named(44)}, {30, 41, 44, 76}},
        // Delete, Alt and the keypad are not polled.
        {{named(42), named(113), named(66)}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        oSource.aHeldKeys = c.aHeld;
        oDevice.Update();
        std::vector<int> down;
        // Scans every number rather than just the expected ones, so a key that is down by mistake
        // fails the row too.
        for (int key = 0; key < 256; ++key)
            if (oDevice.IsKeyDown(static_cast<INPDevice::Key>(key))) down.push_back(key);
        EXPECT_EQ(down, c.aDown) << c.aHeld.size();
    }
    // Keys outside the polled set keep what was set otherwise.
    oDevice.__SetKeyState(42, true);
    oDevice.__SetKeyState(112, true);
    // The last row left the held list empty, so this update would release any polled key. Keys 42
    // and 112 stay down because polling neither sets nor clears them, even though a held 112 does
    // suppress letters.
    oDevice.Update();
    EXPECT_TRUE(oDevice.IsKeyDown(42));
    EXPECT_TRUE(oDevice.IsKeyDown(112));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
