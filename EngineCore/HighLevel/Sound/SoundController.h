// An object's sound controller: plays the sounds of one sound bank by ID at the object's position,
// keeps per ID the channel and the settings of the last play, moves the channels with the object,
// gives them a velocity for the Doppler effect, and stops and brings back its sounds when the
// object is deactivated and activated.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

class File;
class Object;
class SNDDevice;
class SoundBank;

class SoundController {
public:
    enum Flags : u32 { kFlagDistanceAttenuation = 0x2, kFlagDopplerEffect = 0x4 };
    // Records from this object record version on carry the flags and the attenuation settings.
    static constexpr u8 kSettingsRecordVersion = 42;

    struct SoundInfo {
        s32 iChannel = -1;
        float fVolume = 1.0f;
        float fPitch = 1.0f;
        float fPriority = 1.0f;
        // Playback progress taken when the object was deactivated.
        float fSavedProgress = 0.0f;
        bool bLoop = false;
        bool bPaused = false;
        // Stopped by the object's deactivation; played again on its activation.
        bool bAutoPaused = false;
    };

    SoundController();
    // Releases the bank; stops no channel.
    virtual ~SoundController();
    SoundController(const SoundController&) = delete;
    SoundController& operator=(const SoundController&) = delete;

    Object* GetObject() const { return pObject; }
    void SetObject(Object* object) { pObject = object; }
    SoundBank* GetSoundBank() const { return pSoundBank; }
    // Holds one reference on the bank; the per-sound state stays.
    void SetSoundBank(SoundBank* bank);
    u32 GetFlags() const { return iFlags; }
    float GetReferenceDistance() const { return fReferenceDistance; }
    float GetRolloffFactor() const { return fRolloffFactor; }
    const Vector3& GetVelocity() const { return oVelocity; }
    u32 GetSoundInfoCount() const { return aSounds.GetCount(); }
    const SoundInfo& GetSoundInfoAt(u32 id) const { return aSounds[id]; }

    // The operations below ignore an ID the bank does not cover, and do nothing without a bank.
    // A sound that plays is not restarted; a paused one is resumed with the new volume and loop.
    void PlaySound(u32 id, float volume, bool loop, float priority);
    void PauseSound(u32 id);
    void ResumeSound(u32 id);
    void StopSound(u32 id);
    void SetSoundVolume(u32 id, float volume);
    void SetSoundPitch(u32 id, float pitch);
    void SetSoundPlaybackProgress(u32 id, float progress);
    // An auto-paused sound counts as playing and not as paused.
    bool IsSoundPlaying(u32 id) const;
    bool IsSoundPaused(u32 id) const;
    float GetSoundPlaybackProgress(u32 id) const;

    void EnableDistanceAttenuation(bool enable);
    void EnableDopplerEffect(bool enable);
    // Kept at 0.000001 or above; changes below 0.000001 are ignored.
    void SetAttenuationReferenceDistance(float distance);
    void SetAttenuationRolloffFactor(float factor);

    // The object's calls: its frame (drops finished channels, updates the Doppler velocity), a
    // change of its transform, its activation and deactivation, its reset.
    bool RunOneFrame(float dt);
    void OnObjectUpdate();
    void OnObjectActivate() { AutoPauseAllSounds(false); }
    void OnObjectDeactivate() { AutoPauseAllSounds(true); }
    void AutoPauseAllSounds(bool pause);
    bool Reinit();

    // The controller's section of an object record: the bank's name (fetched below the current
    // pack), then from version 42 the flags and the attenuation settings.
    bool Load(File& file, u8 version);
    bool Save(File& file) const;
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly) const;

private:
    // The entry of an ID the bank covers, the array grown to it; null otherwise.
    SoundInfo* GetWritableInfo(u32 id);
    const SoundInfo* GetInfo(u32 id) const;
    // A play of the bank's sound for an ID with the controller's spatial settings.
    s32 PlayChannel(SNDDevice& device, u32 id, float volume, bool loop, float priority, float startProgress);
    Vector3 GetObjectPosition() const;
    // The device when it runs (initialised, not suspended), else null.
    static SNDDevice* GetActiveDevice();

    Object* pObject;
    SoundBank* pSoundBank;
    u32 iFlags;
    Array<SoundInfo, Memory::kCategoryDefault> aSounds;
    float fReferenceDistance;
    float fRolloffFactor;
    Vector3 oLastPosition;
    Vector3 oVelocity;
};

}  // namespace EngineCore
}  // namespace Velmora
