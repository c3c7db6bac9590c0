// The "scene" package's sound reverb rows, free of Lua so that the native bindings call them too:
// the scene's reverb preset, which the sound device must accept, and its reverb level, which the
// scene's sound manager hands to the device at each of the scene's frames, paused or not.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Scene;

class AIScriptAPISceneReverb {
public:
    // True at once for the preset in force (0 on a new scene); otherwise true only when the sound
    // device takes the preset, which then becomes the scene's. False for a null scene.
    static bool SetPreset(Scene* scene, u32 preset);
    static void SetLevel(Scene* scene, float level);
};

}  // namespace EngineCore
}  // namespace Velmora
