// The operations of the "music" package on a scene's sound manager, free of Lua so that its native
// bindings call them too. A null scene (an unresolved handle) or a scene without a sound manager
// makes the setters do nothing and the getters give 0 or false.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class Scene;

class AIScriptAPIMusic {
public:
    // The music index that names no music: playing it fades the current one out.
    static constexpr u32 kNoMusic = 0xFFFFFFFF;

    // The scene's music of that index becomes the next one, crossfaded over fadeTime seconds and
    // started at initialProgress (0 to 1) of its length.
    static void Play(Scene* scene, u32 index, float fadeTime, float initialProgress);
    static void Pause(Scene* scene, float fadeTime);
    static void Resume(Scene* scene, float fadeTime);
    static void Stop(Scene* scene, float fadeTime);
    static void SetVolume(Scene* scene, float volume, float fadeTime);
    static float GetPlaybackProgress(Scene* scene);
    // A music resource by its name as given (not one of the scene's list) played as the next
    // music; an empty name stops the music (true). False for no scene or a name that loads nothing,
    // the current music going on.
    static bool PlayAdditional(Scene* scene, StringView name, float fadeTime);
    // No music spectrum on this platform: enabling does nothing and the levels read 0.
    static void EnableSpectrumAnalyzer(Scene* scene, bool enable);
    static float GetSpectrumLevel(Scene* scene, u32 frequency);
};

}  // namespace EngineCore
}  // namespace Velmora
