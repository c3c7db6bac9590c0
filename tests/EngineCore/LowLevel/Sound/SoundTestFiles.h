// Sound files for the tests, made by standard tools: Ogg Vorbis from sox's synthesiser (alone or
// through oggenc), and the raw PCM that oggdec decodes them to.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ExternalTool.h"

namespace Velmora {
namespace Test {

// An Ogg Vorbis file of a sine tone; empty when sox failed.
inline std::vector<unsigned char> MakeToneOgg(unsigned channels, unsigned rate, const std::string& seconds,
                                              unsigned hertz = 440) {
    std::vector<unsigned char> ogg;
    if (!RunTool("sox -n -t ogg -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " - synth " +
                     seconds + " sine " + std::to_string(hertz),
                 {}, ogg))
        ogg.clear();
    return ogg;
}

// The same tone synthesised by sox as raw 16-bit samples and encoded by oggenc (mono, 44100 Hz);
// empty when either failed.
inline std::vector<unsigned char> MakeOggencTone(const std::string& seconds, unsigned hertz) {
    std::vector<unsigned char> ogg;
    // In parentheses: RunTool's redirections belong to the whole pipe, not to oggenc alone.
    if (!RunTool("(sox -n -t raw -e signed -b 16 -r 44100 -c 1 - synth " + seconds + " sine " + std::to_string(hertz) +
                     " | oggenc -Q -r -B 16 -C 1 -R 44100 -o - -)",
                 {}, ogg))
        ogg.clear();
    return ogg;
}

// An Ogg Vorbis file of white noise at the highest quality, which compresses badly: about 50 kB
// per second of stereo at 44100 Hz.
inline std::vector<unsigned char> MakeNoiseOgg(unsigned channels, unsigned rate, const std::string& seconds) {
    std::vector<unsigned char> ogg;
    if (!RunTool("sox -n -t ogg -C 10 -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " - synth " +
                     seconds + " whitenoise vol 0.5 2>/dev/null",
                 {}, ogg))
        ogg.clear();
    return ogg;
}

// 16-bit signed little-endian PCM, channels interleaved, as oggdec writes it.
inline std::vector<unsigned char> DecodeWithOggdec(const std::vector<unsigned char>& ogg) {
    std::vector<unsigned char> pcm;
    if (!RunTool("oggdec -Q -R -o - -", ogg, pcm)) pcm.clear();
    return pcm;
}

}  // namespace Test
}  // namespace Velmora
