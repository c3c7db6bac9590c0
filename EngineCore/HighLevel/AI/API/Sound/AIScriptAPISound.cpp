// The "sound" package's operations on an object's SoundController, and the spatialization gain
// heard from the game's audio listener.
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPISound.h"

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

// Puts one gate in front of every operation on an object's sounds: GetController tests the pointer
// before it reads the object's flags, and the flag before it asks for the controller. The
// operations below call it first and then either forward to the controller or fall through to a
// default, so a null object needs no test of its own. Nothing is kept here between calls; the
// state read and changed belongs to the controller. GetName goes one step further, into the
// controller's sound bank, and GetSpatializationGain also reaches through the kernel to the
// current game's listener.
SoundController* AIScriptAPISound::GetController(const Object* object) {
    return object && (object->GetFlags() & Object::kFlagHasSoundController) ? object->GetSoundController() : nullptr;
}

void AIScriptAPISound::Play(Object* object, u32 id, float volume, bool loop, float priority) {
    if (SoundController* controller = GetController(object)) controller->PlaySound(id, volume, loop, priority);
}

// Goes through Play, so it shares the same controller test; volume, loop and priority are fixed at
// 1, false and 1.
void AIScriptAPISound::PlayOnce(Object* object, u32 id) { Play(object, id, 1.0f, false, 1.0f); }

void AIScriptAPISound::Pause(Object* object, u32 id) {
    if (SoundController* controller = GetController(object)) controller->PauseSound(id);
}

void AIScriptAPISound::Resume(Object* object, u32 id) {
    if (SoundController* controller = GetController(object)) controller->ResumeSound(id);
}

void AIScriptAPISound::Stop(Object* object, u32 id) {
    if (SoundController* controller = GetController(object)) controller->StopSound(id);
}

void AIScriptAPISound::SetVolume(Object* object, u32 id, float volume) {
    if (SoundController* controller = GetController(object)) controller->SetSoundVolume(id, volume);
}

void AIScriptAPISound::SetPitch(Object* object, u32 id, float pitch) {
    if (SoundController* controller = GetController(object)) controller->SetSoundPitch(id, pitch);
}

// False has two meanings, no controller or a sound that isn't playing; the short circuit keeps a
// null controller from being dereferenced.
bool AIScriptAPISound::IsPlaying(Object* object, u32 id) {
    const SoundController* controller = GetController(object);
    return controller && controller->IsSoundPlaying(id);
}

bool AIScriptAPISound::IsPaused(Object* object, u32 id) {
    const SoundController* controller = GetController(object);
    return controller && controller->IsSoundPaused(id);
}

// A result of 0 can also mean that there is no controller.
float AIScriptAPISound::GetPlaybackProgress(Object* object, u32 id) {
    const SoundController* controller = GetController(object);
    return controller ? controller->GetSoundPlaybackProgress(id) : 0.0f;
}

void AIScriptAPISound::SetPlaybackProgress(Object* object, u32 id, float progress) {
    if (SoundController* controller = GetController(object)) controller->SetSoundPlaybackProgress(id, progress);
}

// Each lookup passes a null on to the next, so a missing controller, bank or sound all end in the
// same empty name.
String AIScriptAPISound::GetName(Object* object, u32 id) {
    const SoundController* controller = GetController(object);
    const SoundBank* bank = controller ? controller->GetSoundBank() : nullptr;
    const SNDSound* sound = bank ? bank->GetSound(id) : nullptr;
    return sound ? sound->GetName() : String();
}

void AIScriptAPISound::EnableSpatialization(Object* object, bool enable) {
    if (SoundController* controller = GetController(object)) controller->EnableDistanceAttenuation(enable);
}

bool AIScriptAPISound::IsSpatializationEnabled(Object* object) {
    const SoundController* controller = GetController(object);
    return controller && (controller->GetFlags() & SoundController::kFlagDistanceAttenuation);
}

void AIScriptAPISound::SetSpatializationRolloffFactor(Object* object, float factor) {
    if (SoundController* controller = GetController(object)) controller->SetAttenuationRolloffFactor(factor);
}

// Reads the stored setting without testing the attenuation flag, so a value here doesn't mean that
// attenuation is on.
float AIScriptAPISound::GetSpatializationRolloffFactor(Object* object) {
    const SoundController* controller = GetController(object);
    return controller ? controller->GetRolloffFactor() : 0.0f;
}

void AIScriptAPISound::SetSpatializationReferenceDistance(Object* object, float distance) {
    if (SoundController* controller = GetController(object)) controller->SetAttenuationReferenceDistance(distance);
}

float AIScriptAPISound::GetSpatializationReferenceDistance(Object* object) {
    const SoundController* controller = GetController(object);
    return controller ? controller->GetReferenceDistance() : 0.0f;
}

float AIScriptAPISound::GetSpatializationGain(Object* object) {
    const SoundController* controller = GetController(object);
    // A null object yields a null controller and returns here, which is why object can be
    // dereferenced further down without a test.
    if (!controller || !(controller->GetFlags() & SoundController::kFlagDistanceAttenuation)) return 1.0f;
    const Game* game = Kernel::GetInstance()->GetCurrentGame();
    const Object* listener = game ? game->GetAudioListener() : nullptr;
    if (!listener) return 1.0f;
    // Global positions put both objects in one space even when either has a parent: an object at
    // (3, 0, 4) and a listener at the origin are 5 apart.
    const float distance =
        (object->GetTransform().ComputeGlobalTranslation() - listener->GetTransform().ComputeGlobalTranslation())
            .GetLength();
    // The negated test also catches a NaN distance, which compares false and gives 1; written as
    // distance <= 0.000001f it would let NaN through to the gain.
    if (!(distance > 0.000001f)) return 1.0f;
    return SNDDevice::ComputeSourceGainFromDistance(distance, controller->GetRolloffFactor(),
                                                    controller->GetReferenceDistance());
}

void AIScriptAPISound::EnableDopplerEffect(Object* object, bool enable) {
    if (SoundController* controller = GetController(object)) controller->EnableDopplerEffect(enable);
}

bool AIScriptAPISound::IsDopplerEffectEnabled(Object* object) {
    const SoundController* controller = GetController(object);
    return controller && (controller->GetFlags() & SoundController::kFlagDopplerEffect);
}

}  // namespace EngineCore
}  // namespace Velmora
