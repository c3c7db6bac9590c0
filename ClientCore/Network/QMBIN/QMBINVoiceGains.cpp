// Attenuating and panning a received voice.
#include "ClientCore/Network/QMBIN/QMBINVoiceGains.h"

#include <cmath>

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Clamps to the range from kFloor to 1 and truncates to fixed point: 0.5 gives 32768 and the floor
// of 0.2 gives 13107.
s32 ToFixed(float gain) {
    if (std::isnan(gain)) gain = QMBINVoiceGains::kFloor;
    gain = std::fmin(std::fmax(gain, QMBINVoiceGains::kFloor), 1.0f);
    return static_cast<s32>(gain * static_cast<float>(QMBINVoiceGains::kUnity));
}

}  // namespace

QMBINVoiceGains QMBINVoiceGains::Compute(const GamePlayer& speaker, const GamePlayer* listener) {
    const Object* source = speaker.GetSoundSourceObject();
    const Object* ear = nullptr;
    if (listener) {
        ear = listener->GetSoundSourceObject();
        if (!ear) ear = listener->GetActiveCamera();
        if (!ear) ear = listener->GetMainCamera();
    }
    // Without both positions there is nothing to attenuate or pan, and the default gains play the
    // voice at full level in both ears.
    if (!source || !ear) return QMBINVoiceGains();
    return Compute(source->GetGlobalPosition(), speaker.GetSoundSourceReferenceDistance(),
                   speaker.GetSoundSourceRolloffFactor(), ear->GetGlobalPosition(),
                   ear->GetTransform().GetXAxis(kGlobalSpace));
}

QMBINVoiceGains QMBINVoiceGains::Compute(const Vector3& sourcePosition, float referenceDistance, float rolloffFactor,
                                         const Vector3& listenerPosition, const Vector3& listenerXAxis) {
    const Vector3 toSource = sourcePosition - listenerPosition;
    const float distance = toSource.GetLength();
    // A source nearer than the reference distance counts as being at it, which makes the
    // attenuation 1.
    const float clamped = std::fmin(std::fmax(distance, referenceDistance), kMaxDistance);
    // The cosine of the angle to the right ear, provided listenerXAxis has unit length: 1 is fully
    // right, -1 fully left. Almost coincident positions give 0, which centres the voice and avoids
    // dividing by zero.
    const float side = distance * distance > 1e-10f ? toSource.Dot(listenerXAxis) / distance : 0.0f;
    // Squares the value but keeps its sign, so 0.5 becomes 0.25 and -0.5 becomes -0.25.
    const float pan = side * std::fabs(side);
    // Inverse distance, clamped: 0 / 0 for a reference distance of 0 is left to the floor.
    const float attenuation = referenceDistance / (referenceDistance + rolloffFactor * (clamped - referenceDistance));
    QMBINVoiceGains gains;
    // With reference distance 10, rolloff 1 and distance 20, attenuation is 10 / (10 + 10) = 0.5.
    // Straight ahead both ears get 32768; fully right, the left falls to the floor, 13107, and the
    // right reaches 65536.
    gains.iLeft = ToFixed((1.0f - pan) * attenuation);
    gains.iRight = ToFixed((1.0f + pan) * attenuation);
    return gains;
}

}  // namespace ClientCore
}  // namespace Velmora
