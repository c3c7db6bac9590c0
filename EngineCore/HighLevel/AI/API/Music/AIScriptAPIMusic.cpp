// The "music" package's operations on a scene's SceneSoundManager and the resource factory.
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPIMusic.h"

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Sound/SNDMusic.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Runs the music operations of a scene through its SceneSoundManager, which is fetched again on
// each call and may be null. Playing, stopping and changing tracks all come down to setting the
// manager's next music with a fade time. Playing by name first loads the music through the
// kernel's ResourceFactory, and the reference obtained there is released before returning.
SceneSoundManager* MusicManager(Scene* scene) { return scene ? scene->GetSoundManager() : nullptr; }
}  // namespace

void AIScriptAPIMusic::Play(Scene* scene, u32 index, float fadeTime, float initialProgress) {
    if (SceneSoundManager* manager = MusicManager(scene)) manager->SetNextMusic(index, fadeTime, initialProgress);
}

void AIScriptAPIMusic::Pause(Scene* scene, float fadeTime) {
    // Pause and Resume are the same manager call with the flag turned round, each with its own
    // fade time.
    if (SceneSoundManager* manager = MusicManager(scene)) manager->SetMusicPaused(true, fadeTime);
}

void AIScriptAPIMusic::Resume(Scene* scene, float fadeTime) {
    if (SceneSoundManager* manager = MusicManager(scene)) manager->SetMusicPaused(false, fadeTime);
}

// Stopping is playing the index that names no music, so it goes through the same fade as a change
// of track.
void AIScriptAPIMusic::Stop(Scene* scene, float fadeTime) { Play(scene, kNoMusic, fadeTime, 0.0f); }

void AIScriptAPIMusic::SetVolume(Scene* scene, float volume, float fadeTime) {
    if (SceneSoundManager* manager = MusicManager(scene)) manager->SetMusicVolume(volume, fadeTime);
}

float AIScriptAPIMusic::GetPlaybackProgress(Scene* scene) {
    const SceneSoundManager* manager = MusicManager(scene);
    return manager ? manager->GetCurrentMusicPlaybackProgress() : 0.0f;
}

bool AIScriptAPIMusic::PlayAdditional(Scene* scene, StringView name, float fadeTime) {
    SceneSoundManager* manager = MusicManager(scene);
    // Tested before the name, so an empty name gives false and not true when there is no manager.
    if (!manager) return false;
    // Handled before the factory is fetched: stopping needs no resource and works without a
    // factory.
    if (name.IsEmpty()) {
        manager->SetNextMusic(kNoMusic, fadeTime, 0.0f);
        return true;
    }
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource =
        factory ? factory->GetResource(Resource::kTypeMusic, String(name.GetText()), String(), false) : nullptr;
    if (!resource) return false;
    // The type is checked before the static_cast below, which checks nothing itself. The resource
    // was obtained all the same, so this way out has to release it too.
    if (resource->GetType() != Resource::kTypeMusic) {
        resource->Release();
        return false;
    }
    // The sound manager takes its own reference.
    manager->SetNextMusicAdditional(static_cast<SNDMusic*>(resource), fadeTime, 0.0f);
    // Gives back the reference obtained from GetResource. It must follow the call above: released
    // earlier, the resource could be gone before the manager holds it.
    resource->Release();
    return true;
}

void AIScriptAPIMusic::EnableSpectrumAnalyzer(Scene* scene, bool enable) {
    if (SceneSoundManager* manager = MusicManager(scene)) manager->EnableMusicSpectrumAnalyzer(enable);
}

float AIScriptAPIMusic::GetSpectrumLevel(Scene* scene, u32 frequency) {
    const SceneSoundManager* manager = MusicManager(scene);
    // The frequency is passed on without a range check here.
    return manager ? manager->GetMusicSpectrumAnalyzerValue(frequency) : 0.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
