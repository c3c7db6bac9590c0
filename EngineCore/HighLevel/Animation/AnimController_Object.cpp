// Animation controller: the object channel, mixed over the active layers into the owner's
// translation (absolute or incremental), rotation and scale, and the rotation blend.
#include <algorithm>
#include <cmath>

#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Animation/AnimControllerKeys.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
using namespace AnimControllerKeys;

// The channel a layer's clip has under the key, with at least one track.
const AnimChannel* LayerChannel(const AnimClip* clip, u32 key) {
    const AnimChannel* channel = clip ? clip->GetChannel(key) : nullptr;
    return channel && channel->GetTracks().GetCount() ? channel : nullptr;
}
}  // namespace

// Picks between the two forms of a track by how many frames one step covers. With a speed of 30
// and a step of 1/60 the rate is 0.5 and the keyed curve is read; with a speed of 60 it is 1.0,
// above the 0.99 limit, and the baked curve is taken if the channel has one. The result can be
// null, so callers test it.
const AnimCurve* AnimController::ChooseTrackCurve(const AnimChannel& channel, u32 type, float framesPerStep) {
    const AnimTrack::Type trackType = static_cast<AnimTrack::Type>(type);
    if (framesPerStep > kBakedFramesPerStep) {
        const AnimCurve* baked = channel.GetBakedTrackCurve(trackType);
        if (baked) return baked;
    }
    return channel.GetTrackCurve(trackType);
}

// Reads the keyed translation track directly, whatever the layer's speed, without going through
// ChooseTrackCurve. A channel key of zero counts as no object channel.
bool AnimController::EvaluateObjectTranslation(u8 layer, float frame, Vector3& out) const {
    if (!iObjectChannelKey) return false;
    const AnimClip* clip = GetLayerClip(layer);
    const AnimChannel* channel = clip ? clip->GetChannel(iObjectChannelKey) : nullptr;
    const AnimCurve* curve = channel ? channel->GetTrackCurve(AnimTrack::kTypeTranslation) : nullptr;
    return curve && EvaluateCurve(*curve, frame, out);
}

// Stores the movement between two frames, which RunOneFrame_Object adds to its next incremental
// step. If a cursor jumps from frame 100, where x is 10, back to frame 0, where x is 0, then from
// = 0 and to = 100 give a delta of 10. With a last x of 9.5 and a new x of 0.5, the step becomes
// 0.5 - 9.5 + 10 = 1 instead of -9. If either frame has no value, the stored delta stays as it
// was.
void AnimController::ComputeObjectLayerLastTranslationDelta(u8 layer, float from, float to, bool accumulate) {
    Vector3 a, b;
    if (layer >= kLayerCount || !EvaluateObjectTranslation(layer, to, a) || !EvaluateObjectTranslation(layer, from, b))
        return;
    const Vector3 delta = a - b;
    aLayers[layer].vLastTranslationDelta = accumulate ? aLayers[layer].vLastTranslationDelta + delta : delta;
}

void AnimController::ResetObjectLayerLastTranslationDelta(u8 layer) {
    if (layer < kLayerCount) aLayers[layer].vLastTranslationDelta = Vector3();
}

// Makes the value at the present cursor the base of the next incremental step, so that movement is
// measured from here. Without a translation value the old base is kept.
void AnimController::ResetObjectLayerLastTranslation(u8 layer) {
    Vector3 value;
    if (layer < kLayerCount && EvaluateObjectTranslation(layer, aLayers[layer].fCursor, value))
        aLayers[layer].vLastTranslation = value;
}

// Starts from the first key and turns the result towards each further key by that key's share of
// the total weight. Two keys weighted 0.75 and 0.25 give t = 0.25, a quarter of the way from the
// first to the second. The total must not be zero; the layers gathered by CollectActiveLayers each
// weigh at least kMinLevel.
Quaternion AnimController::ComputeFinalRotation(u32 count, const JointRBlendKey* keys) const {
    if (count == 0) return Quaternion();
    Quaternion r = keys[0].qRotation;
    if (count == 1) return r;
    float total = 0.0f;
    for (u32 i = 0; i < count; ++i) total += keys[i].fWeight;
    for (u32 i = 1; i < count; ++i) {
        const float t = keys[i].fWeight / total;
        Quaternion q = keys[i].qRotation;
        float c = r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w;
        // A quaternion and its negation are the same rotation, so a negative dot product is
        // flipped to blend along the shorter arc.
        if (c < 0.0f) {
            q = Quaternion(-q.x, -q.y, -q.z, -q.w);
            c = -c;
        }
        float a, b;
        // For nearly equal rotations the sine is close to zero and dividing by it would fail, so
        // plain linear weights are used. A dot product rounded to just above 1 also lands there
        // and never reaches acos.
        if (1.0f - c > 0.000001f) {
            const float theta = std::acos(c);
            const float s = std::sin(theta);
            a = std::sin((1.0f - t) * theta) / s;
            b = std::sin(t * theta) / s;
        } else {
            a = 1.0f - t;
            b = t;
        }
        r = Quaternion(r.x * a + q.x * b, r.y * a + q.y * b, r.z * a + q.z * b, r.w * a + q.w * b);
    }
    return r;
}

// Returns one past the last active layer, not the number of active ones. With layers 0 and 2
// active the result is 3 and clips[1] is null, so callers must skip null entries.
u8 AnimController::CollectActiveLayers(const AnimClip* clips[kLayerCount]) const {
    u8 visited = 0;
    for (u8 i = 0; i < kLayerCount; ++i) {
        clips[i] = nullptr;
        const BlendLayer& l = aLayers[i];
        // The negated comparison also leaves out a level that is not a number.
        if (l.iFlags & kLayerFlagOutOfRange || !(l.fLevel >= kMinLevel)) continue;
        const AnimClip* clip = GetLayerClip(i);
        if (!clip || !clip->GetChannelCount()) continue;
        clips[i] = clip;
        visited = static_cast<u8>(i + 1);
    }
    return visited;
}

// Gathers the tracks of every active layer first and touches the transform only afterwards. The
// result is true once a layer has a channel with tracks, even if the ignore flags kept all its
// values out.
bool AnimController::RunOneFrame_Object(float dt, bool /*force*/) {
    if (sObjectChannelName.IsEmpty() || !pObject) return false;
    const AnimClip* clips[kLayerCount];
    const u8 visited = CollectActiveLayers(clips);
    if (!visited) return false;

    KeyList<Vector3> translations, scales;
    KeyList<JointRBlendKey> rotations;
    bool hadChannel = false;
    // A very short step is treated as 1/60 second when choosing tracks, so a speed of 60 picks
    // baked tracks at dt = 0.005 too, where the real rate would be 0.3.
    const float stepTime = std::max(dt, kMinStep);
    for (u8 i = 0; i < visited; ++i) {
        BlendLayer& l = aLayers[i];
        const AnimChannel* channel = LayerChannel(clips[i], iObjectChannelKey);
        if (!channel) continue;
        hadChannel = true;
        const float framesPerStep = l.fSpeed * stepTime;
        const AnimCurve* curve;
        Vector3 v;
        if (!(iFlags & kFlagObjectIgnoreTranslation) &&
            (curve = ChooseTrackCurve(*channel, AnimTrack::kTypeTranslation, framesPerStep)) &&
            EvaluateCurve(*curve, l.fCursor, v)) {
            if (iFlags & kFlagObjectIncrementalTranslation) {
                // The step is the movement since the last value read plus any pending jump
                // correction. Both are used before they are updated below, and the correction is
                // cleared so that it counts once.
                translations.Add(l.fLevel, v - l.vLastTranslation + l.vLastTranslationDelta);
                l.vLastTranslation = v;
                l.vLastTranslationDelta = Vector3();
            } else {
                translations.Add(l.fLevel, v);
            }
        }
        Quaternion q;
        if (!(iFlags & kFlagObjectIgnoreRotation) &&
            (curve = ChooseTrackCurve(*channel, AnimTrack::kTypeRotation, framesPerStep)) &&
            EvaluateCurve(*curve, l.fCursor, q))
            rotations.Add(l.fLevel, JointRBlendKey{l.fLevel, q});
        if (!(iFlags & kFlagObjectIgnoreScale) &&
            (curve = ChooseTrackCurve(*channel, AnimTrack::kTypeScale, framesPerStep)) &&
            EvaluateCurve(*curve, l.fCursor, v))
            scales.Add(l.fLevel, v);
    }
    if (!hadChannel) return false;

    Transform& transform = pObject->GetTransform();
    if (translations.iCount) {
        // At full level the layers' translations add up regardless of level: 2 and 4 at equal
        // levels give 6, where the blend gives 3.
        const Vector3 t = (iFlags & kFlagObjectFullLevelTranslation) ? translations.Sum() : translations.Blend();
        // The increment is turned by the rotation the object has before this frame's rotation is
        // set, so this has to stay ahead of SetRotation below.
        if (iFlags & kFlagObjectIncrementalTranslation)
            transform.Translate(Transform::RotateVector(transform.GetRotation(), t), kParentSpace);
        else
            transform.SetTranslation(t, kParentSpace);
    }
    if (rotations.iCount)
        transform.SetRotation(ComputeFinalRotation(rotations.iCount, rotations.aValues), kParentSpace);
    if (scales.iCount) transform.SetScale(scales.Blend());
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
