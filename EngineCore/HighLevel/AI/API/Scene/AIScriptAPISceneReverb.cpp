// The "scene" package's sound reverb rows over the scene's SceneSoundManager.
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneReverb.h"

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
SceneSoundManager* SoundOf(Scene* scene) { return scene ? scene->GetSoundManager() : nullptr; }
}  // namespace

bool AIScriptAPISceneReverb::SetPreset(Scene* scene, u32 preset) {
    SceneSoundManager* sound = SoundOf(scene);
    return sound && sound->SetSoundReverbPreset(preset);
}

void AIScriptAPISceneReverb::SetLevel(Scene* scene, float level) {
    if (SceneSoundManager* sound = SoundOf(scene)) sound->SetSoundReverbLevel(level);
}

}  // namespace EngineCore
}  // namespace Velmora
