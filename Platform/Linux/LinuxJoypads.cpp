/*
 * Wraps SDL's joystick calls so that callers need no SDL types. StartJoypads comes first, since
 * the count and the indexes mean something only while the subsystem runs. A Joystick holds at most
 * one SDL handle: Open closes the earlier one before it takes the next, and the destructor closes
 * the last. With no handle the queries answer 0, false or -1 without calling SDL.
 */
#include "Platform/Linux/LinuxJoypads.h"

#include <SDL.h>

namespace Velmora {
namespace Platform {
namespace Linux {

bool StartJoypads() { return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

void StopJoypads() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

int CountJoysticks() {
    const int count = SDL_NumJoysticks();
    // SDL reports an error as a negative number; as 0 it makes loops over the joysticks run no
    // times.
    return count < 0 ? 0 : count;
}

bool IsGameController(int index) { return SDL_IsGameController(index) == SDL_TRUE; }

bool Joystick::Open(int index) {
    Close();
    pJoystick = SDL_JoystickOpen(index);
    return pJoystick != nullptr;
}

void Joystick::Close() {
    if (pJoystick) SDL_JoystickClose(pJoystick);
    pJoystick = nullptr;
}

bool Joystick::IsAttached() const { return pJoystick && SDL_JoystickGetAttached(pJoystick) == SDL_TRUE; }

int Joystick::GetInstanceID() const { return pJoystick ? SDL_JoystickInstanceID(pJoystick) : -1; }

int Joystick::GetAxisCount() const { return pJoystick ? SDL_JoystickNumAxes(pJoystick) : 0; }

int Joystick::GetButtonCount() const { return pJoystick ? SDL_JoystickNumButtons(pJoystick) : 0; }

int Joystick::GetHatCount() const { return pJoystick ? SDL_JoystickNumHats(pJoystick) : 0; }

int Joystick::GetAxis(int axis) const { return pJoystick ? SDL_JoystickGetAxis(pJoystick, axis) : 0; }

bool Joystick::IsTriggerAxis(int axis) const {
    Sint16 initial = 0;
    // Rest values of -32768 and -32767 both count as a trigger; a stick resting near 0 does not.
    return pJoystick && SDL_JoystickGetAxisInitialState(pJoystick, axis, &initial) == SDL_TRUE &&
           initial <= kAxisMinimum + 1;
}

bool Joystick::IsButtonDown(int button) const { return pJoystick && SDL_JoystickGetButton(pJoystick, button) != 0; }

unsigned Joystick::GetHat(int hat) const { return pJoystick ? SDL_JoystickGetHat(pJoystick, hat) : 0; }

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
