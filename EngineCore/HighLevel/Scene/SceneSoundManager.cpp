// A scene's music: playback with crossfade and volume ramp, the referenced musics and their file
// section.
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"

#include "EngineCore/HighLevel/Sound/SNDMusic.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Tolerance below which a volume difference, a remaining fade time, a crossfade duration or a
// music length counts as zero; it also keeps the divisions below away from tiny divisors.
const float kSmall = 0.000001f;
const float kDefaultFadeTime = 0.5f;
const u32 kNoMusic = 0xFFFFFFFFu;

// Looked up afresh at each use; the callers test the result for null, so the manager keeps its
// state consistent without a device.
SNDDevice* SoundDevice() { return Kernel::GetInstance()->GetSNDDevice(); }

// A NaN fails both comparisons and comes out as NaN, which is why SetMusicVolume turns it away
// before clamping.
float ClampUnit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
float Abs(float value) { return value < 0.0f ? -value : value; }

// Drivers whose channels report their own playback progress.
bool DriverReportsChannelProgress(u32 driver) {
    switch (driver) {
        case 1: case 9: case 10: case 11: case 12: case 14:
            return true;
        default:
            return false;
    }
}
}  // namespace

// The volume starts at 0 with a target of 1, so the first half second of frames ramps it up,
// whether or not a music is playing.
SceneSoundManager::SceneSoundManager()
    : pScene(nullptr),
      pOutgoingMusic(nullptr),
      iOutgoingChannel(-1),
      pCurrentMusic(nullptr),
      iCurrentChannel(-1),
      fCrossfadeDuration(kDefaultFadeTime),
      fCrossfadeElapsed(0.0f),
      fMusicVolume(0.0f),
      fTargetMusicVolume(1.0f),
      fVolumeFadeTimeLeft(kDefaultFadeTime),
      fReverbLevel(0.0f),
      iReverbPreset(0) {}

SceneSoundManager::~SceneSoundManager() { Clear(); }

void SceneSoundManager::ReleaseMusic(SNDMusic*& music) {
    if (music) music->Release();
    music = nullptr;
}

// The channel is reset to -1 even when there is no device, so stopping it twice does nothing the
// second time.
void SceneSoundManager::StopChannel(s32& channel) {
    if (channel == -1) return;
    if (SNDDevice* device = SoundDevice()) device->StopChannel(channel);
    channel = -1;
}

void SceneSoundManager::SetNextMusic(u32 index, float fadeTime, float startProgress) {
    SetNextMusicAdditional(GetReferencedMusic(index), fadeTime, startProgress);
}

// Only sets up the change; RunOneFrame carries it out. pOutgoingMusic is the music already heard
// and pCurrentMusic the one wanted. They are equal when no change is under way, and the playing
// channel is then held in iOutgoingChannel. Each pointer holds its own reference, even when both
// name the same music.
void SceneSoundManager::SetNextMusicAdditional(SNDMusic* music, float fadeTime, float startProgress) {
    if (music == pCurrentMusic) return;
    // Cuts off a music that was still fading in. If C is requested while A fades to B, B's channel
    // stops here and A stays as the outgoing music for the new crossfade.
    if (iCurrentChannel != -1 && iCurrentChannel != iOutgoingChannel) StopChannel(iCurrentChannel);
    ReleaseMusic(pCurrentMusic);
    // A fade time that is no number would never end.
    fCrossfadeDuration = fadeTime == fadeTime ? fadeTime : 0.0f;
    fCrossfadeElapsed = 0.0f;
    iCurrentChannel = -1;
    // With no current music, RunOneFrame fades the outgoing one down and then stops its channel.
    if (!music) return;
    // The music still heard, fading out, asked for again: it stays, on its channel and at its
    // place, the current music again rather than a second, silent copy of it.
    if (music == pOutgoingMusic) {
        music->AddRef();
        pCurrentMusic = music;
        return;
    }
    music->AddRef();
    pCurrentMusic = music;
    SNDDevice* device = SoundDevice();
    // Two musics can overlap only with at least two music channels. Otherwise the channel stays -1
    // and RunOneFrame starts the music once the outgoing one has been stopped.
    if (device && device->GetCaps().iMusicChannelCount >= 2)
        iCurrentChannel = device->Play(music, 0.0f, true, 1.0f, startProgress);
}

void SceneSoundManager::RunOneFrame(float timeStep) {
    SNDDevice* device = SoundDevice();
    if (device) device->SetGlobalReverbLevel(fReverbLevel);

    if (Abs(fMusicVolume - fTargetMusicVolume) >= kSmall) {
        if (fVolumeFadeTimeLeft > kSmall) {
            // Dividing the remaining gap by the remaining time gives a straight ramp. From 0 to 1
            // with 0.5 left and steps of 0.1, the first frame gives 0.2 and leaves 0.4; the second
            // adds 0.8 * 0.1 / 0.4 and gives 0.4.
            fMusicVolume = ClampUnit(fMusicVolume + (fTargetMusicVolume - fMusicVolume) * timeStep / fVolumeFadeTimeLeft);
            fVolumeFadeTimeLeft = fVolumeFadeTimeLeft - timeStep > 0.0f ? fVolumeFadeTimeLeft - timeStep : 0.0f;
        } else {
            // Lands exactly on the target once the time has run out. A fade time of zero, below
            // zero or NaN also comes here, so the volume changes on the next frame.
            fMusicVolume = fTargetMusicVolume;
        }
    }

    // No change under way: the one channel just follows the volume ramp. This also restores full
    // volume to an outgoing music that was asked for again in mid-fade.
    if (pCurrentMusic == pOutgoingMusic) {
        if (iOutgoingChannel != -1 && device) device->SetMusicChannelVolume(iOutgoingChannel, fMusicVolume);
        return;
    }
    if (fCrossfadeElapsed >= fCrossfadeDuration) {
        // The old channel stops before Play below, so that a device with a single music channel
        // has it free.
        StopChannel(iOutgoingChannel);
        if (pCurrentMusic) {
            // This reference is for pOutgoingMusic, which takes the same pointer below;
            // pCurrentMusic keeps the one it has.
            pCurrentMusic->AddRef();
            if (iCurrentChannel == -1 && device)
                iCurrentChannel = device->Play(pCurrentMusic, fMusicVolume, true, 1.0f, 0.0f);
        }
        ReleaseMusic(pOutgoingMusic);
        pOutgoingMusic = pCurrentMusic;
        // The channel moves along with the music. Clearing iCurrentChannel afterwards keeps the
        // next SetNextMusicAdditional from stopping the music that should fade out.
        iOutgoingChannel = iCurrentChannel;
        iCurrentChannel = -1;
        fCrossfadeElapsed = 0.0f;
        fCrossfadeDuration = 0.0f;
    } else {
        // The two volumes add up to fMusicVolume. At 0.5 of a crossfade of 2, t is 0.25, so a
        // volume of 0.8 splits into 0.6 outgoing and 0.2 incoming.
        const float t = Abs(fCrossfadeDuration) < kSmall ? 0.0f : fCrossfadeElapsed / fCrossfadeDuration;
        if (device && iOutgoingChannel != -1) device->SetMusicChannelVolume(iOutgoingChannel, fMusicVolume * (1.0f - t));
        if (device && iCurrentChannel != -1) device->SetMusicChannelVolume(iCurrentChannel, fMusicVolume * t);
    }
    // Added after the volumes are set, so the first frame of a crossfade is at t = 0.
    fCrossfadeElapsed += timeStep;
}

void SceneSoundManager::SetMusicPaused(bool paused, float) {
    SNDDevice* device = SoundDevice();
    if (!device) return;
    // Outside a crossfade iCurrentChannel is -1 and the playing music is found on
    // iOutgoingChannel.
    if (iCurrentChannel != -1)
        device->PauseChannel(iCurrentChannel, paused);
    else if (iOutgoingChannel != -1)
        device->PauseChannel(iOutgoingChannel, paused);
}

void SceneSoundManager::SetMusicVolume(float volume, float fadeTime) {
    // The channels take volumes from 0 to 1; a volume that is no number leaves the target as it is.
    if (volume != volume) return;
    fTargetMusicVolume = ClampUnit(volume);
    fVolumeFadeTimeLeft = fadeTime;
}

float SceneSoundManager::GetCurrentMusicLength() const { return pCurrentMusic ? pCurrentMusic->GetLength() : 0.0f; }

float SceneSoundManager::GetCurrentMusicPlaybackProgress() const {
    const SNDDevice* device = SoundDevice();
    if (device && DriverReportsChannelProgress(device->GetDriver())) {
        const s32 channel = iCurrentChannel != -1 ? iCurrentChannel : iOutgoingChannel;
        return channel == -1 ? 0.0f : ClampUnit(device->GetChannelPlaybackProgress(channel));
    }
    if (!pCurrentMusic) return 0.0f;
    const float length = pCurrentMusic->GetLength();
    // A cursor of 30 in a length of 120 gives 0.25; a length near zero gives 0 instead of a
    // division.
    return Abs(length) < kSmall ? 0.0f : ClampUnit(pCurrentMusic->GetCursor() / length);
}

bool SceneSoundManager::SetSoundReverbPreset(u32 preset) {
    if (preset == iReverbPreset) return true;
    SNDDevice* device = SoundDevice();
    // The preset is recorded only after the device accepts it, so a refused one can be tried
    // again; the test above answers true for the recorded preset without asking the device.
    if (!device || !device->SetGlobalReverbPropertiesByPreset(preset)) return false;
    iReverbPreset = preset;
    return true;
}

SNDMusic* SceneSoundManager::GetReferencedMusic(u32 index) const {
    u32 position;
    return oMusics.SearchIndex(index, position) ? oMusics.GetValueAt(position) : nullptr;
}

u32 SceneSoundManager::GetReferencedMusicIDAt(u32 position) const {
    return position < oMusics.GetCount() ? oMusics.GetKeyAt(position) : kNoMusic;
}

SNDMusic* SceneSoundManager::GetReferencedMusicAt(u32 position) const {
    return position < oMusics.GetCount() ? oMusics.GetValueAt(position) : nullptr;
}

void SceneSoundManager::SetReferencedMusic(u32 index, SNDMusic* music) {
    if (!music) return;
    u32 position;
    if (oMusics.SearchIndex(index, position)) {
        SNDMusic*& held = oMusics.GetValueAt(position);
        // Setting the same music again must leave the count alone, as the entry already holds its
        // reference.
        if (held == music) return;
        held->Release();
        held = music;
    } else if (!oMusics.Add(index, music)) {
        Log::WarningF(Log::kCategorySound, "Scene music %u could not be referenced: out of memory", index);
        return;
    }
    // Reached by both the replaced and the added entry; a failed Add returns earlier, so no
    // reference is taken without an entry to hold it.
    music->AddRef();
}

void SceneSoundManager::RemoveReferencedMusic(u32 index) {
    u32 position;
    if (oMusics.SearchIndex(index, position)) RemoveReferencedMusicAt(position);
}

void SceneSoundManager::RemoveReferencedMusicAt(u32 position) {
    if (position >= oMusics.GetCount()) return;
    oMusics.GetValueAt(position)->Release();
    oMusics.RemoveAt(position);
}

void SceneSoundManager::RemoveReferencedMusicHoles() {
    // Keys ascend, so the key at i is at least i and the entry comes back at the same position.
    for (u32 i = 0; i < oMusics.GetCount(); ++i) {
        // Keys 0, 3, 7 become 0, 1, 7 and then 0, 1, 2. The entry's reference moves with it, so no
        // count changes.
        if (oMusics.GetKeyAt(i) == i) continue;
        SNDMusic* music = oMusics.GetValueAt(i);
        oMusics.RemoveAt(i);
        oMusics.Add(i, music);
    }
}

// Does not stop any channel, so Clear and Copy call Reinit first.
void SceneSoundManager::RemoveAllReferencedMusics() {
    ReleaseMusic(pOutgoingMusic);
    ReleaseMusic(pCurrentMusic);
    for (u32 i = 0; i < oMusics.GetCount(); ++i) oMusics.GetValueAt(i)->Release();
    oMusics.RemoveAll(true);
}

void SceneSoundManager::Reinit() {
    // Channels stop before the references go, so none is left playing a music the manager has let
    // go of.
    StopChannel(iOutgoingChannel);
    StopChannel(iCurrentChannel);
    ReleaseMusic(pOutgoingMusic);
    ReleaseMusic(pCurrentMusic);
    fCrossfadeDuration = kDefaultFadeTime;
    fCrossfadeElapsed = 0.0f;
    fMusicVolume = 0.0f;
    fTargetMusicVolume = 1.0f;
    fVolumeFadeTimeLeft = kDefaultFadeTime;
}

void SceneSoundManager::Clear() {
    Reinit();
    RemoveAllReferencedMusics();
}

bool SceneSoundManager::Load(File& file) {
    // Made inside the scene's section, whose end bounds every read.
    RecordReader reader(file);
    u8 version = 0;
    u32 count = 0;
    // A section too short for its header counts as an empty list, not as a failed load.
    if (!reader.Read(version) || !reader.Read(count)) return true;
    for (u32 i = 0; i < count; ++i) {
        String name;
        if (!reader.Read(name)) {
            Log::WarningF(Log::kCategoryLoadSave, "Scene music list: %u names announced, %u found", count, i);
            break;
        }
        // The index still advances: names "a", "", "b" end up under keys 0 and 2.
        if (name.IsEmpty()) continue;
        Resource* resource = ResourceFactory::GetPackResource(Resource::kTypeMusic, name);
        if (!resource) continue;
        SetReferencedMusic(i, static_cast<SNDMusic*>(resource));
        // SetReferencedMusic took a reference of its own, so the one obtained with the resource is
        // given back.
        resource->Release();
    }
    return true;
}

// Names are written in key order without their keys, so entries 0 and 5 are read back as 0 and 1.
bool SceneSoundManager::Save(File& file) {
    file << static_cast<u8>(1) << oMusics.GetCount();
    for (u32 i = 0; i < oMusics.GetCount(); ++i) file << oMusics.GetValueAt(i)->GetName();
    return true;
}

bool SceneSoundManager::Copy(const SceneSoundManager& source) {
    // Without this test a self-copy would empty its own list before reading it.
    if (&source == this) return true;
    Reinit();
    RemoveAllReferencedMusics();
    for (u32 i = 0; i < source.oMusics.GetCount(); ++i) SetReferencedMusic(i, source.oMusics.GetValueAt(i));
    return true;
}

bool SceneSoundManager::SearchReferencedResources(Resource::Type type, ResourceRefList& list,
                                                  bool modifiedOnly) const {
    bool found = false;
    for (u32 i = 0; i < oMusics.GetCount(); ++i) {
        const SNDMusic* music = oMusics.GetValueAt(i);
        // The |= operator does not short-circuit, so each music is still added to the list after
        // one has been found.
        if (type == Resource::kTypeMusic || type == Resource::kTypeAll) found |= music->AddReferenceTo(list, modifiedOnly);
        found |= music->SearchReferencedResources(type, list, modifiedOnly, true);
    }
    return found;
}

}  // namespace EngineCore
}  // namespace Velmora
