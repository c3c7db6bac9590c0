// The client's music and sound-effect levels.
#pragma once

namespace Velmora {
namespace ClientCore {

// Per cent, 0 to 100; a negative level is muted at its absolute value.
struct SoundOptions {
    int iMusicLevel = 100;
    int iSoundLevel = 100;
};

}  // namespace ClientCore
}  // namespace Velmora
