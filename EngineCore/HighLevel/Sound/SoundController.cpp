// Sound controller: plays, per-ID state, following the object, deactivation and its record section.
#include "EngineCore/HighLevel/Sound/SoundController.h"

#include <cmath>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Play, pause, stop and the queries use this unfiltered device, so they still reach one that is
// suspended. The per-frame and spatial updates go through GetActiveDevice instead and are skipped
// during a suspension. Callers test the result for null.
SNDDevice* ControllerDevice() { return Kernel::GetInstance()->GetSNDDevice(); }
}  // namespace

SoundController::SoundController()
    : pObject(nullptr), pSoundBank(nullptr), iFlags(0), fReferenceDistance(1.0f), fRolloffFactor(1.0f) {}

SoundController::~SoundController() { SetSoundBank(nullptr); }

SNDDevice* SoundController::GetActiveDevice() {
    SNDDevice* device = ControllerDevice();
    return device && !device->IsSuspended() ? device : nullptr;
}

// Setting the bank already held returns early, so its only reference is not dropped and taken
// again. The entries in aSounds are indexed by ID and not by bank, so after a change an entry's
// channel goes on while new plays look the ID up in the new bank.
void SoundController::SetSoundBank(SoundBank* bank) {
    if (bank == pSoundBank) return;
    if (pSoundBank) pSoundBank->Release();
    pSoundBank = bank;
    if (bank) bank->AddRef();
}

// The array grows only on demand and up to the ID asked for: with 2 entries and ID 5, 5 + 1 - 2 =
// 4 default entries are added, making 6. The test id >= count comes first, so the unsigned
// subtraction cannot wrap. Growth may move the array, so a pointer from an earlier call must not
// be kept across this one.
SoundController::SoundInfo* SoundController::GetWritableInfo(u32 id) {
    if (!pSoundBank || id >= pSoundBank->GetSoundIDLimit()) return nullptr;
    if (id >= aSounds.GetCount() && aSounds.AddEmpty(id + 1 - aSounds.GetCount(), true) == kInvalidIndex)
        return nullptr;
    return &aSounds[id];
}

// The queries use this instead of GetWritableInfo so that asking about an ID never played adds no
// entry; null here reads as not playing, not paused, progress 0.
const SoundController::SoundInfo* SoundController::GetInfo(u32 id) const {
    return pSoundBank && id < aSounds.GetCount() ? &aSounds[id] : nullptr;
}

Vector3 SoundController::GetObjectPosition() const { return pObject ? pObject->GetGlobalPosition() : Vector3(); }

// Both PlaySound and the reactivation in AutoPauseAllSounds start channels here. The result is the
// channel to store in the entry, or -1 when the bank has no sound for the ID.
s32 SoundController::PlayChannel(SNDDevice& device, u32 id, float volume, bool loop, float priority,
                                 float startProgress) {
    SNDSound* sound = pSoundBank ? pSoundBank->GetSound(id) : nullptr;
    if (!sound) return -1;
    if (iFlags & kFlagDistanceAttenuation) {
        const Vector3 position = GetObjectPosition();
        // The velocity is passed whether or not the Doppler flag is set, which is why
        // EnableDopplerEffect zeroes it on every change.
        return device.Play(sound, volume, loop, priority, startProgress, true, &position, &oVelocity, fRolloffFactor,
                           fReferenceDistance);
    }
    return device.Play(sound, volume, loop, priority, startProgress, true, nullptr, nullptr, 0.0f, 1.0f);
}

void SoundController::PlaySound(u32 id, float volume, bool loop, float priority) {
    SNDDevice* device = ControllerDevice();
    // An ID below the limit may still have no sound, since a bank's IDs can have gaps. Testing
    // this before GetWritableInfo avoids growing the array for such an ID.
    if (!device || !pSoundBank || id >= pSoundBank->GetSoundIDLimit() || !pSoundBank->GetSound(id)) return;
    SoundInfo* info = GetWritableInfo(id);
    // An auto-paused sound has no channel but counts as playing. Starting one here would leave a
    // second start to be made when the object is activated.
    if (!info || info->bAutoPaused) return;
    // A finished sound keeps its channel number until RunOneFrame resets it to -1; only then does
    // a new play take this branch.
    if (info->iChannel == -1) {
        info->iChannel = PlayChannel(*device, id, volume, loop, priority, 0.0f);
        if (info->iChannel == -1) return;
    } else {
        // A sound that plays is left alone.
        if (!device->IsChannelPaused(info->iChannel)) return;
        device->PauseChannel(info->iChannel, false);
        device->SetSoundChannelVolume(info->iChannel, volume);
        device->SetChannelLooping(info->iChannel, loop);
        // The object may have moved while the sound was paused, and OnObjectUpdate moves only
        // channels the device reports as playing.
        if (iFlags & kFlagDistanceAttenuation) device->SetChannelPosition(info->iChannel, GetObjectPosition());
        info->bPaused = false;
    }
    // Reached only after a start or a resume, so a failed or ignored play does not disturb the
    // stored settings. AutoPauseAllSounds later restarts the sound from them, and the priority
    // given to a resume takes effect only there.
    info->fVolume = volume;
    info->fPriority = priority;
    info->bLoop = loop;
}

void SoundController::PauseSound(u32 id) {
    SoundInfo* info = GetWritableInfo(id);
    SNDDevice* device = ControllerDevice();
    if (!info || !device) return;
    if (info->bAutoPaused) {
        info->bPaused = true;
    } else if (info->iChannel != -1 && !info->bPaused) {
        device->PauseChannel(info->iChannel, true);
        info->bPaused = true;
    }
}

void SoundController::ResumeSound(u32 id) {
    SoundInfo* info = GetWritableInfo(id);
    SNDDevice* device = ControllerDevice();
    if (!info || !device) return;
    if (info->bAutoPaused) {
        info->bPaused = false;
    } else if (info->iChannel != -1 && info->bPaused) {
        device->PauseChannel(info->iChannel, false);
        info->bPaused = false;
    }
}

void SoundController::StopSound(u32 id) {
    SoundInfo* info = GetWritableInfo(id);
    SNDDevice* device = ControllerDevice();
    if (!info || !device) return;
    if (info->bAutoPaused) {
        // The channel was already stopped at deactivation. Clearing the mark is enough, because
        // activation brings back only marked entries.
        info->bAutoPaused = false;
    } else if (info->iChannel != -1) {
        device->StopChannel(info->iChannel);
        info->iChannel = -1;
    }
}

// While auto-paused the volume is only stored, and PlayChannel gets it on activation. With neither
// a channel nor the mark the value is dropped, since the next PlaySound brings its own.
void SoundController::SetSoundVolume(u32 id, float volume) {
    SoundInfo* info = GetWritableInfo(id);
    SNDDevice* device = ControllerDevice();
    if (!info || !device) return;
    if (info->bAutoPaused) {
        info->fVolume = volume;
    } else if (info->iChannel != -1) {
        info->fVolume = volume;
        device->SetSoundChannelVolume(info->iChannel, volume);
    }
}

void SoundController::SetSoundPitch(u32 id, float pitch) {
    SoundInfo* info = GetWritableInfo(id);
    SNDDevice* device = ControllerDevice();
    if (!info || !device) return;
    if (info->bAutoPaused) {
        info->fPitch = pitch;
    } else if (info->iChannel != -1) {
        info->fPitch = pitch;
        device->SetChannelPitch(info->iChannel, pitch);
    }
}

// For an auto-paused sound this moves the point from which activation will restart it, as no
// channel exists to seek in.
void SoundController::SetSoundPlaybackProgress(u32 id, float progress) {
    SoundInfo* info = GetWritableInfo(id);
    SNDDevice* device = ControllerDevice();
    if (!info || !device) return;
    if (info->bAutoPaused)
        info->fSavedProgress = progress;
    else if (info->iChannel != -1)
        device->SetChannelPlaybackProgress(info->iChannel, progress);
}

bool SoundController::IsSoundPlaying(u32 id) const {
    const SoundInfo* info = GetInfo(id);
    const SNDDevice* device = ControllerDevice();
    if (!info) return false;
    if (info->bAutoPaused) return true;
    return info->iChannel != -1 && device && device->IsChannelPlaying(info->iChannel);
}

bool SoundController::IsSoundPaused(u32 id) const {
    const SoundInfo* info = GetInfo(id);
    const SNDDevice* device = ControllerDevice();
    // The device is asked, not bPaused; an auto-paused entry has channel -1 and so answers false.
    return info && info->iChannel != -1 && device && device->IsChannelPaused(info->iChannel);
}

float SoundController::GetSoundPlaybackProgress(u32 id) const {
    const SoundInfo* info = GetInfo(id);
    const SNDDevice* device = ControllerDevice();
    if (!info) return 0.0f;
    if (info->bAutoPaused) return info->fSavedProgress;
    return info->iChannel != -1 && device ? device->GetChannelPlaybackProgress(info->iChannel) : 0.0f;
}

// Running channels are not touched here. PlayChannel reads the flag at the next start, and
// OnObjectUpdate reads it before moving the channels.
void SoundController::EnableDistanceAttenuation(bool enable) {
    if (enable)
        iFlags |= kFlagDistanceAttenuation;
    else
        iFlags &= ~kFlagDistanceAttenuation;
}

void SoundController::EnableDopplerEffect(bool enable) {
    if (((iFlags & kFlagDopplerEffect) != 0) == enable) return;
    if (enable)
        iFlags |= kFlagDopplerEffect;
    else
        iFlags &= ~kFlagDopplerEffect;
    oLastPosition = Vector3();
    oVelocity = Vector3();
    SNDDevice* device = GetActiveDevice();
    // Switching off must also send the zeroed velocity to playing channels, or they would keep the
    // last one they were given. Switching on needs no call, as RunOneFrame supplies the velocity.
    if (enable || !device) return;
    for (const SoundInfo& info : aSounds) {
        if (info.iChannel != -1 && device->IsChannelPlaying(info.iChannel))
            device->SetChannelVelocity(info.iChannel, oVelocity);
    }
}

void SoundController::SetAttenuationReferenceDistance(float distance) {
    if (std::fabs(distance - fReferenceDistance) < kEpsilon) return;
    // Zero and negative distances become kEpsilon: going from 1 to -5 stores kEpsilon. The value
    // is kept even without a running device or attenuation, and later plays use it.
    fReferenceDistance = distance > kEpsilon ? distance : kEpsilon;
    SNDDevice* device = GetActiveDevice();
    if (!(iFlags & kFlagDistanceAttenuation) || !device) return;
    for (const SoundInfo& info : aSounds) {
        if (info.iChannel != -1 && device->IsChannelPlaying(info.iChannel))
            device->SetChannelReferenceDistance(info.iChannel, fReferenceDistance);
    }
}

void SoundController::SetAttenuationRolloffFactor(float factor) {
    if (std::fabs(factor - fRolloffFactor) < kEpsilon) return;
    fRolloffFactor = factor > kEpsilon ? factor : kEpsilon;
    SNDDevice* device = GetActiveDevice();
    if (!(iFlags & kFlagDistanceAttenuation) || !device) return;
    for (const SoundInfo& info : aSounds) {
        if (info.iChannel != -1 && device->IsChannelPlaying(info.iChannel))
            device->SetChannelRolloffFactor(info.iChannel, fRolloffFactor);
    }
}

// Finished channels are dropped whatever the flags are, before the velocity work that may return
// early.
bool SoundController::RunOneFrame(float dt) {
    SNDDevice* device = GetActiveDevice();
    if (!pSoundBank || !pObject || !device) return true;
    for (SoundInfo& info : aSounds) {
        if (info.iChannel != -1 && !device->IsChannelPlaying(info.iChannel)) info.iChannel = -1;
    }
    const u32 spatial = kFlagDistanceAttenuation | kFlagDopplerEffect;
    // Both bits are required: 0x2 | 0x4 is 0x6, so Doppler alone (0x4) stops here.
    if ((iFlags & spatial) != spatial) return true;
    const Vector3 position = GetObjectPosition();
    const Vector3 moved = position - oLastPosition;
    const float squared = moved.x * moved.x + moved.y * moved.y + moved.z * moved.z;
    // Ends the step for moves of about 0.001 units or less and keeps the square root below from
    // being a zero divisor. oLastPosition is not advanced, so slow movement adds up over frames
    // until it passes the threshold.
    if (squared <= kEpsilon) return true;
    // The direction of movement, scaled by the frame rate: its length does not depend on the distance.
    const float scale = (std::fabs(dt) < kEpsilon ? 0.0f : 1.0f / dt) / std::sqrt(squared);
    // With dt 0.02 and a move of (3, 0, 4), squared is 25 and the scale 50 / 5 = 10, giving (30,
    // 0, 40) of length 50, which is 1 / dt. A dt near zero gives a zero velocity instead of a
    // division by zero.
    const Vector3 velocity(moved.x * scale, moved.y * scale, moved.z * scale);
    if (std::fabs(velocity.x - oVelocity.x) < kEpsilon && std::fabs(velocity.y - oVelocity.y) < kEpsilon &&
        std::fabs(velocity.z - oVelocity.z) < kEpsilon)
        return true;
    oLastPosition = position;
    oVelocity = velocity;
    for (const SoundInfo& info : aSounds) {
        if (info.iChannel != -1 && device->IsChannelPlaying(info.iChannel))
            device->SetChannelVelocity(info.iChannel, oVelocity);
    }
    return true;
}

void SoundController::OnObjectUpdate() {
    SNDDevice* device = GetActiveDevice();
    if (!(iFlags & kFlagDistanceAttenuation) || aSounds.GetCount() == 0 || !device) return;
    const Vector3 position = GetObjectPosition();
    for (const SoundInfo& info : aSounds) {
        if (info.iChannel != -1 && device->IsChannelPlaying(info.iChannel))
            device->SetChannelPosition(info.iChannel, position);
    }
}

void SoundController::AutoPauseAllSounds(bool pause) {
    SNDDevice* device = ControllerDevice();
    if (!device) return;
    // The loop runs by index because the index is the sound ID that PlayChannel needs.
    for (u32 id = 0; id < aSounds.GetCount(); ++id) {
        SoundInfo& info = aSounds[id];
        if (pause && info.iChannel != -1) {
            // The progress must be read before the channel is stopped. A second deactivation finds
            // channel -1 and leaves the saved progress as it is.
            info.fSavedProgress = device->GetChannelPlaybackProgress(info.iChannel);
            device->StopChannel(info.iChannel);
            info.iChannel = -1;
            info.bAutoPaused = true;
        } else if (!pause && info.bAutoPaused) {
            info.iChannel = PlayChannel(*device, id, info.fVolume, info.bLoop, info.fPriority, info.fSavedProgress);
            // The mark is cleared even when PlayChannel returned -1, so a sound that cannot
            // restart is not tried again at the next activation.
            info.bAutoPaused = false;
            // The sound comes back playing, whatever it was before the object left.
            info.bPaused = false;
        }
    }
}

bool SoundController::Reinit() {
    SNDDevice* device = ControllerDevice();
    for (SoundInfo& info : aSounds) {
        if (info.iChannel == -1) continue;
        // The channel is stopped before the entry is reset, since the reset puts -1 over its
        // number.
        if (device) device->StopChannel(info.iChannel);
        info = SoundInfo();
    }
    oLastPosition = Vector3();
    oVelocity = Vector3();
    return true;
}

// The old bank goes first, so a section that cannot be opened leaves the controller without one. A
// bank that cannot be fetched is no failure: the settings are still read and the result is true.
bool SoundController::Load(File& file, u8 version) {
    SetSoundBank(nullptr);
    RecordReader outer(file);
    if (!outer.BeginSection()) return false;
    RecordReader reader(file);
    String name;
    reader.Read(name);
    if (!name.IsEmpty()) {
        Resource* bank = ResourceFactory::GetPackResource(Resource::kTypeSoundBank, name);
        if (bank) {
            SetSoundBank(static_cast<SoundBank*>(bank));
            // SetSoundBank has taken its own reference by now, so the one that came with the fetch
            // is given back; releasing first could destroy the bank.
            bank->Release();
        }
    }
    // Older records leave the flags and both attenuation settings at their current values.
    if (version >= kSettingsRecordVersion) {
        reader.Read(iFlags);
        reader.Read(fReferenceDistance);
        reader.Read(fRolloffFactor);
    }
    file.EndReadSection();
    return true;
}

bool SoundController::Save(File& file) const {
    if (!file.BeginWriteSection()) return false;
    // The order must match the reads in Load. The settings are written unconditionally, so the
    // record has to carry version 42 or later for Load to read them.
    file << (pSoundBank ? pSoundBank->GetName() : String()) << iFlags << fReferenceDistance << fRolloffFactor;
    file.EndWriteSection();
    return true;
}

bool SoundController::SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly) const {
    if (!pSoundBank) return false;
    bool added = false;
    if ((type == Resource::kTypeSoundBank || type == Resource::kTypeAll) &&
        pSoundBank->AddReferenceTo(list, modifiedOnly))
        added = true;
    // The bank's sounds are searched even when the bank itself was just added; either addition
    // makes the result true.
    if (pSoundBank->SearchReferencedResources(type, list, modifiedOnly, false)) added = true;
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
