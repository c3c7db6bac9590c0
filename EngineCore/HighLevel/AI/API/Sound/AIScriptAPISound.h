// The operations of the "sound" package on an object's sound controller, free of Lua so that the
// native bindings call them too. Each takes the object a handle resolved to (null for none); an
// object without the sound controller flag counts as none: setters then do nothing and getters give
// their defaults (false, 0, "", and a gain of 1). Values pass to the controller unchanged.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Object;
class SoundController;

class AIScriptAPISound {
public:
    // The controller of an object with the sound controller flag; null otherwise.
    static SoundController* GetController(const Object* object);

    // The sound of the bank under an ID: played (a paused one resumed with the new volume and
    // loop), paused, resumed, stopped, its volume, pitch and progress set. The controller ignores
    // an ID past its bank's limit.
    static void Play(Object* object, u32 id, float volume, bool loop, float priority);
    // The old form of Play: full volume, no loop, priority 1.
    static void PlayOnce(Object* object, u32 id);
    static void Pause(Object* object, u32 id);
    static void Resume(Object* object, u32 id);
    static void Stop(Object* object, u32 id);
    static void SetVolume(Object* object, u32 id, float volume);
    static void SetPitch(Object* object, u32 id, float pitch);
    static bool IsPlaying(Object* object, u32 id);
    static bool IsPaused(Object* object, u32 id);
    static float GetPlaybackProgress(Object* object, u32 id);
    static void SetPlaybackProgress(Object* object, u32 id, float progress);
    // The name of the bank's sound under the ID, looked up whatever the bank's limit; "" when the
    // bank holds none.
    static String GetName(Object* object, u32 id);

    // Distance attenuation ("spatialization") and its settings, the Doppler effect.
    static void EnableSpatialization(Object* object, bool enable);
    static bool IsSpatializationEnabled(Object* object);
    static void SetSpatializationRolloffFactor(Object* object, float factor);
    static float GetSpatializationRolloffFactor(Object* object);
    static void SetSpatializationReferenceDistance(Object* object, float distance);
    static float GetSpatializationReferenceDistance(Object* object);
    // The gain distance attenuation gives the object's sounds now, heard from the current game's
    // audio listener (Game::GetAudioListener): 1 without attenuation, a game, a listener, or with
    // the listener within 0.000001 of the object. Changes nothing.
    static float GetSpatializationGain(Object* object);
    static void EnableDopplerEffect(Object* object, bool enable);
    static bool IsDopplerEffectEnabled(Object* object);
};

}  // namespace EngineCore
}  // namespace Velmora
