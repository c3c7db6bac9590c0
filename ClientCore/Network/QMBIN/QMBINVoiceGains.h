// The left and right gains of a received voice: the inverse-distance attenuation of the speaker's
// sound source as heard by a listener object, panned by the direction it comes from.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
class GamePlayer;
class Object;
struct Vector3;
}  // namespace EngineCore

namespace ClientCore {

using EngineCore::s32;

struct QMBINVoiceGains {
    // 16.16 fixed point.
    static constexpr s32 kUnity = 65536;
    // No ear falls below this, nor rises above 1; a gain that is not a number ends here too.
    static constexpr float kFloor = 0.2f;
    // Beyond it the voice fades no further.
    static constexpr float kMaxDistance = 1000.0f;

    // Unity for both ears unless the speaker has a sound source object and the listening user
    // (which may be null) has a listener object: its own sound source, else its active camera,
    // else its main camera.
    static QMBINVoiceGains Compute(const EngineCore::GamePlayer& speaker, const EngineCore::GamePlayer* listener);
    // The gains of a source at sourcePosition heard at listenerPosition, with the listener's x axis
    // pointing to its right ear.
    static QMBINVoiceGains Compute(const EngineCore::Vector3& sourcePosition, float referenceDistance,
                                   float rolloffFactor, const EngineCore::Vector3& listenerPosition,
                                   const EngineCore::Vector3& listenerXAxis);

    s32 iLeft = kUnity;
    s32 iRight = kUnity;
};

}  // namespace ClientCore
}  // namespace Velmora
