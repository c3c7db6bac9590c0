// Whether the machine has somewhere to play sound, found without opening anything: so that a
// machine without a sound card or a sound server leaves its sound off quietly, instead of letting
// the sound libraries try each output and print why each one failed.
#pragma once

namespace Velmora {
namespace Platform {
namespace Linux {

// True when OpenAL's outputs are named in ALSOFT_DRIVERS, when a sound server is named in
// PULSE_SERVER or listens in $XDG_RUNTIME_DIR (PulseAudio's or PipeWire's socket), or when a sound
// card offers a playback device (ALSA's /dev/snd/pcmC*D*p, or OSS's /dev/dsp).
bool HasSoundOutput();

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
