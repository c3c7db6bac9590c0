// HUD tree: the interface sounds of its sound bank. One playback state per sound identifier, the
// channel it plays on, and the volume fades the frame step advances.
#include <cmath>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Fade times below this count as none, which also keeps the divisions by the fade time away from
// zero.
constexpr float kSoundFadeEpsilon = 0.000001f;
constexpr float kSoundPriority = 0.5f;
// Either flag marks a sound that is on its way out, and which PlayASound and ResumeSound may
// therefore bring back.
constexpr u32 kSoundFadeFlags = HUDTree::kSoundFlagPauseAfterFade | HUDTree::kSoundFlagStopAfterFade;

SNDDevice* SoundDevice() { return Kernel::GetInstance()->GetSNDDevice(); }
}  // namespace

void HUDTree::SetSoundBank(SoundBank* bank) {
    if (bank == pSoundBank) return;
    if (pSoundBank) {
        // The channels play sounds of the old bank, so they are stopped before its reference is
        // released.
        StopAllSoundsAtOnce();
        pSoundBank->Release();
    }
    pSoundBank = bank;
    if (bank) bank->AddRef();
}

// Grows the list until it has an entry for the identifier: 4 on an empty list adds five. Growth
// may move the entries, so the pointer should not be kept across another call.
HUDTree::SoundInfo* HUDTree::GetPlayableSound(u32 id) {
    if (!pSoundBank || !SoundDevice() || id >= pSoundBank->GetSoundIDLimit()) return nullptr;
    while (aSounds.GetCount() <= id) {
        if (aSounds.Add(SoundInfo()) == kInvalidIndex) return nullptr;
    }
    return &aSounds[id];
}

HUDTree::SoundInfo* HUDTree::GetPlayingSound(u32 id) {
    SoundInfo* info = GetPlayableSound(id);
    return info && info->iChannel >= 0 && SoundDevice()->IsChannelPlaying(info->iChannel) ? info : nullptr;
}

void HUDTree::StartFade(SoundInfo& info, float target, float fadeTime, u32 flags) {
    info.iFlags = flags;
    info.fTargetVolume = target;
    info.fFadeRate = (target - info.fCurrentVolume) / fadeTime;
}

// A sound without a channel is started. One that is playing and not fading out is left as it is,
// so repeated calls do not restart it. One that is paused or fading out is brought back on its own
// channel.
void HUDTree::PlayASound(u32 id, float volume, bool loop, float fadeTime) {
    SoundInfo* info = GetPlayableSound(id);
    SNDSound* sound = info ? pSoundBank->GetSound(id) : nullptr;
    if (!sound) return;
    SNDDevice* device = SoundDevice();
    const bool atOnce = fadeTime < kSoundFadeEpsilon;
    if (info->iChannel < 0) {
        info->iFlags = 0;
        info->fCurrentVolume = atOnce ? volume : 0.0f;
        info->fFadeRate = atOnce ? 0.0f : volume / fadeTime;
        // The volume asked for is kept apart from the current one, so ResumeSound can return to it
        // after a fade to silence.
        info->fVolume = info->fTargetVolume = volume;
        // A fade-in starts silent: a first frame at the full volume would be heard as a click.
        info->iChannel =
            device->Play(sound, info->fCurrentVolume, loop, kSoundPriority, 0.0f, false, nullptr, nullptr, 0.0f, 1.0f);
        return;
    }
    const bool paused = device->IsChannelPaused(info->iChannel);
    if (!paused && !(info->iFlags & kSoundFadeFlags)) return;
    info->fVolume = volume;
    if (atOnce) {
        info->iFlags = 0;
        info->fCurrentVolume = info->fTargetVolume = volume;
        info->fFadeRate = 0.0f;
        device->SetSoundChannelVolume(info->iChannel, volume);
    } else {
        // A paused sound fades in from silence, while one caught during its fade-out rises from
        // the volume it has reached.
        if (paused) {
            info->fCurrentVolume = 0.0f;
            device->SetSoundChannelVolume(info->iChannel, 0.0f);
        }
        StartFade(*info, volume, fadeTime, 0);
    }
    // Released only after the volume is set, so the sound is not heard at its old level first.
    device->PauseChannel(info->iChannel, false);
    device->SetChannelLooping(info->iChannel, loop);
}

// Does nothing for a sound already paused or fading out, so a pause cannot replace a stop that is
// under way.
void HUDTree::PauseSound(u32 id, float fadeTime) {
    SoundInfo* info = GetPlayingSound(id);
    if (!info || (info->iFlags & kSoundFadeFlags) || SoundDevice()->IsChannelPaused(info->iChannel)) return;
    if (fadeTime < kSoundFadeEpsilon)
        SoundDevice()->PauseChannel(info->iChannel, true);
    else
        StartFade(*info, 0.0f, fadeTime, kSoundFlagPauseAfterFade);
}

// Mirrors the second half of PlayASound, but returns to the remembered volume and leaves the
// looping alone.
void HUDTree::ResumeSound(u32 id, float fadeTime) {
    SoundInfo* info = GetPlayableSound(id);
    if (!info || info->iChannel < 0) return;
    SNDDevice* device = SoundDevice();
    const bool paused = device->IsChannelPaused(info->iChannel);
    if (!paused && !(info->iFlags & kSoundFadeFlags)) return;
    if (fadeTime < kSoundFadeEpsilon) {
        info->iFlags = 0;
        info->fCurrentVolume = info->fTargetVolume = info->fVolume;
        info->fFadeRate = 0.0f;
        device->SetSoundChannelVolume(info->iChannel, info->fVolume);
    } else {
        if (paused) {
            info->fCurrentVolume = 0.0f;
            device->SetSoundChannelVolume(info->iChannel, 0.0f);
        }
        StartFade(*info, info->fVolume, fadeTime, 0);
    }
    device->PauseChannel(info->iChannel, false);
}

void HUDTree::StopSound(u32 id, float fadeTime) {
    SoundInfo* info = GetPlayingSound(id);
    // Only a running stop is left alone; a fade towards a pause is replaced by the stop.
    if (!info || (info->iFlags & kSoundFlagStopAfterFade)) return;
    info->iFlags = 0;
    if (fadeTime >= kSoundFadeEpsilon)
        StartFade(*info, 0.0f, fadeTime, kSoundFlagStopAfterFade);
    else if (SoundDevice()->StopChannel(info->iChannel))
        info->iChannel = -1;
}

void HUDTree::StopAllSoundsAtOnce() {
    SNDDevice* device = SoundDevice();
    // Also while the device is suspended: the list may not keep channels of a bank let go.
    for (SoundInfo& info : aSounds) {
        if (device && info.iChannel >= 0) device->StopChannel(info.iChannel);
    }
    aSounds.RemoveAll();
}

void HUDTree::StopAllSounds(float fadeTime) {
    if (fadeTime < kSoundFadeEpsilon) {
        StopAllSoundsAtOnce();
        return;
    }
    SNDDevice* device = SoundDevice();
    // A fade needs the frame step, which does not run while the device is suspended; stopping at
    // once, above, has no such condition.
    if (!device || device->IsSuspended()) return;
    for (SoundInfo& info : aSounds) {
        if (info.iChannel < 0 || !device->IsChannelPlaying(info.iChannel) || (info.iFlags & kSoundFlagStopAfterFade))
            continue;
        StartFade(info, 0.0f, fadeTime, kSoundFlagStopAfterFade);
    }
}

void HUDTree::SetSoundVolume(u32 id, float volume, float /*fadeTime*/) {
    SoundInfo* info = GetPlayableSound(id);
    if (!info || info->iChannel < 0) return;
    // Also replaces the remembered volume, so a later ResumeSound returns to this one.
    info->fVolume = info->fCurrentVolume = volume;
    SoundDevice()->SetSoundChannelVolume(info->iChannel, volume);
}

float HUDTree::GetSoundPlaybackProgress(u32 id) const {
    const SNDDevice* device = SoundDevice();
    // Checks the list's length instead of growing it, as a sound never asked for has no progress.
    if (!pSoundBank || !device || id >= aSounds.GetCount() || aSounds[id].iChannel < 0) return 0.0f;
    return device->GetChannelPlaybackProgress(aSounds[id].iChannel);
}

// True as long as a channel is held, which includes a paused sound.
bool HUDTree::IsSoundPlaying(u32 id) const { return pSoundBank && id < aSounds.GetCount() && aSounds[id].iChannel >= 0; }

bool HUDTree::IsSoundPaused(u32 id) const {
    const SNDDevice* device = SoundDevice();
    return pSoundBank && device && id < aSounds.GetCount() && device->IsChannelPaused(aSounds[id].iChannel);
}

// Advances the fades by one frame and lets go of finished channels. Nothing moves while the device
// is suspended, so a fade continues from where it stood.
void HUDTree::RunSoundFades(float frameTime) {
    SNDDevice* device = SoundDevice();
    if (!pSoundBank || aSounds.GetCount() == 0 || !device || device->IsSuspended()) return;
    for (SoundInfo& info : aSounds) {
        if (info.iChannel >= 0 && !device->IsChannelPlaying(info.iChannel)) {
            // Without this PlayASound would take the finished sound for one still playing and not
            // start it again.
            info.iChannel = -1;
            continue;
        }
        if (info.fFadeRate == 0.0f) continue;
        const float step = info.fFadeRate * frameTime;
        // Compares sizes, so rising and falling fades share the test. From 0.5 to 1 at a rate of
        // 0.5 and a frame time of 0.5 the step is 0.25: the volume becomes 0.75, and the next
        // step, no longer smaller than the rest, lands exactly on 1.
        if (std::fabs(step) < std::fabs(info.fTargetVolume - info.fCurrentVolume)) {
            info.fCurrentVolume += step;
            device->SetSoundChannelVolume(info.iChannel, info.fCurrentVolume);
            continue;
        }
        info.fCurrentVolume = info.fTargetVolume;
        info.fFadeRate = 0.0f;
        device->SetSoundChannelVolume(info.iChannel, info.fCurrentVolume);
        // The pause or stop waits until the target volume has been set, so the sound is not cut
        // off while still audible.
        if (info.iFlags & kSoundFlagPauseAfterFade) {
            device->PauseChannel(info.iChannel, true);
        } else if (info.iFlags & kSoundFlagStopAfterFade) {
            device->StopChannel(info.iChannel);
            info.iChannel = -1;
        }
        info.iFlags = 0;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
