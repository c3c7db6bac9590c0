// A scene's music: the list of musics the scene refers to by index, the one playing with its
// crossfade to the next, the music volume ramp, and the scene's reverb level and preset.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace EngineCore {

class Scene;
class SNDMusic;

class SceneSoundManager {
public:
    SceneSoundManager();
    // Stops its channels and drops every music.
    ~SceneSoundManager();
    SceneSoundManager(const SceneSoundManager&) = delete;
    SceneSoundManager& operator=(const SceneSoundManager&) = delete;

    void SetScene(Scene* scene) { pScene = scene; }
    Scene* GetScene() const { return pScene; }

    // The referenced music of that index, or none to fade to silence.
    void SetNextMusic(u32 index, float fadeTime, float startProgress);
    // Any music, referenced or not; none fades to silence. Asking for the current one does nothing.
    void SetNextMusicAdditional(SNDMusic* music, float fadeTime, float startProgress);
    // Last in each scene frame, paused or not.
    void RunOneFrame(float timeStep);
    void SetMusicPaused(bool paused, float fadeTime);
    void SetMusicVolume(float volume, float fadeTime);
    float GetMusicVolume() const { return fMusicVolume; }
    SNDMusic* GetCurrentMusic() { return pCurrentMusic; }
    const SNDMusic* GetCurrentMusic() const { return pCurrentMusic; }
    // The sound device's channels of the music playing out and of the one fading in; -1 for none.
    s32 GetOutgoingChannel() const { return iOutgoingChannel; }
    s32 GetCurrentChannel() const { return iCurrentChannel; }
    float GetCurrentMusicLength() const;
    // 0 to 1.
    float GetCurrentMusicPlaybackProgress() const;
    void EnableMusicSpectrumAnalyzer(bool) {}
    float GetMusicSpectrumAnalyzerValue(u32) const { return 0.0f; }

    void SetSoundReverbLevel(float level) { fReverbLevel = level; }
    float GetSoundReverbLevel() const { return fReverbLevel; }
    // False, the old preset kept, when the sound device refuses it.
    bool SetSoundReverbPreset(u32 preset);
    u32 GetSoundReverbPreset() const { return iReverbPreset; }

    SNDMusic* GetReferencedMusic(u32 index) const;
    u32 GetReferencedMusicCount() const { return oMusics.GetCount(); }
    // 0xFFFFFFFF out of range.
    u32 GetReferencedMusicIDAt(u32 position) const;
    SNDMusic* GetReferencedMusicAt(u32 position) const;
    // The entry holds a reference; music must not be null.
    void SetReferencedMusic(u32 index, SNDMusic* music);
    void RemoveReferencedMusic(u32 index);
    void RemoveReferencedMusicAt(u32 position);
    // Keys become 0 .. count - 1 in their order, each entry keeping its music.
    void RemoveReferencedMusicHoles();
    // Also lets go of the playing musics, leaving their channels to Reinit.
    void RemoveAllReferencedMusics();

    // Back to silence with the referenced musics and the reverb kept.
    void Reinit();
    void Clear();
    // The scene's music section (opened and closed by the scene file): a version byte, a count,
    // then one music name per entry; an empty or missing name leaves a hole.
    bool Load(File& file);
    bool Save(File& file);
    // The source's musics under keys 0, 1, 2 ... in their order; reverb is not copied.
    bool Copy(const SceneSoundManager& source);
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly) const;

private:
    void StopChannel(s32& channel);
    static void ReleaseMusic(SNDMusic*& music);

    Scene* pScene;
    IntegerHashTable<SNDMusic*, 0> oMusics;
    SNDMusic* pOutgoingMusic;
    s32 iOutgoingChannel;
    SNDMusic* pCurrentMusic;
    s32 iCurrentChannel;
    float fCrossfadeDuration;
    float fCrossfadeElapsed;
    float fMusicVolume;
    float fTargetMusicVolume;
    float fVolumeFadeTimeLeft;
    float fReverbLevel;
    u32 iReverbPreset;
};

}  // namespace EngineCore
}  // namespace Velmora
