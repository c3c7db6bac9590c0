// Game pads through SDL2's joysticks, in plain types: the joysticks SDL lists, which of them SDL
// knows as game controllers, and the raw axes (-32768 to 32767), buttons and hats of one opened.
#pragma once

struct _SDL_Joystick;

namespace Velmora {
namespace Platform {
namespace Linux {

// Starts SDL's game controller subsystem once for the caller (each start wants its stop);
// false when SDL cannot.
bool StartJoypads();
void StopJoypads();
// The joysticks SDL lists now; SDL sees joysticks plugged in or out when the shell's event loop
// runs.
int CountJoysticks();
bool IsGameController(int index);

class Joystick {
public:
    static constexpr int kAxisMaximum = 32767;
    static constexpr int kAxisMinimum = -32768;
    // The hat's bits.
    enum Hat : unsigned { kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8 };

    Joystick() : pJoystick(nullptr) {}
    ~Joystick() { Close(); }
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    bool Open(int index);
    void Close();
    bool IsOpen() const { return pJoystick != nullptr; }
    // Still plugged in.
    bool IsAttached() const;
    // SDL's number of the joystick in its events; -1 when closed.
    int GetInstanceID() const;
    int GetAxisCount() const;
    int GetButtonCount() const;
    int GetHatCount() const;
    int GetAxis(int axis) const;
    // An axis that rested at its minimum when SDL first saw it: a trigger, which SDL spreads over
    // the whole range (at rest -32768, pulled fully 32767). False until the axis has reported.
    bool IsTriggerAxis(int axis) const;
    bool IsButtonDown(int button) const;
    unsigned GetHat(int hat) const;

private:
    _SDL_Joystick* pJoystick;
};

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
