// Animation controller: construction, the bank, the layer operations, the cursor and level
// update and the frame with its update interval by screen size.
#include "EngineCore/HighLevel/Animation/AnimController.h"

#include <algorithm>
#include <cmath>

#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Plays up to eight blend layers, each with its own clip, key frame range, cursor and level.
// RunOneFrame first applies the layers at their present cursors, if an application is due, and
// then moves levels and cursors, so playback keeps time in frames that apply nothing. The setters
// edit layer state between frames, and a clip change also leaves a pending bit that forces the
// next application. With incremental object translation on, code that makes a cursor jump must
// also reset the layer's last translation, or the jump would count as movement.
constexpr float kSmallTime = 0.000001f;

// Level and target start equal with no level speed, so no fade is running. The range of 0 to 1 is
// a placeholder until a bank or clip supplies one.
AnimController::BlendLayer DefaultLayer(float level) {
    AnimController::BlendLayer layer;
    layer.iFlags = AnimController::kLayerFlagForward | AnimController::kLayerFlagIgnoreNotAnimatedChannels |
                   AnimController::kLayerFlagIgnoreIfCursorOutOfRange;
    layer.ePlaybackMode = AnimController::kPlaybackModeLoop;
    layer.eBlendMode = AnimController::kPlaybackBlendModeDefault;
    layer.iClipIndex = 0;
    layer.fCursor = 1.0f;
    layer.fSpeed = 60.0f;
    layer.fLevel = level;
    layer.fTargetLevel = level;
    layer.fLevelSpeed = 0.0f;
    layer.iKeyFrameBegin = 0;
    layer.iKeyFrameEnd = 1;
    layer.fSkeletonScale = 1.0f;
    layer.vLastTranslation = Vector3();
    layer.vLastTranslationDelta = Vector3();
    return layer;
}
}  // namespace

// Both screen sizes start at 0, so a size of 0 or more gets the minimum interval, also 0: the
// layers are applied every frame until SetUpdateIntervals says otherwise. Layer 0 alone starts at
// full level.
AnimController::AnimController()
    : pObject(nullptr),
      pAnimBank(nullptr),
      iFlags(kFlagPlaybackEnabled),
      iPending(0),
      iObjectChannelKey(0),
      fTimeSinceLastApplication(9999.0f),
      fMinUpdateInterval(0.0f),
      fMaxUpdateInterval(0.1f),
      fFullRateScreenSize(0.0f),
      fLowestRateScreenSize(0.0f) {
    for (u8 i = 0; i < kLayerCount; ++i) aLayers[i] = DefaultLayer(i == 0 ? 1.0f : 0.0f);
}

AnimController::~AnimController() {
    SetAnimBank(nullptr);
    sObjectChannelName.Empty();
}

void AnimController::SetAnimBank(AnimBank* bank) {
    // Setting the bank already held must stop here: releasing it first could destroy it before the
    // new reference is taken.
    if (bank == pAnimBank) return;
    if (pAnimBank) pAnimBank->Release();
    pAnimBank = bank;
    if (!bank) return;
    bank->AddRef();
    const AnimClip* first = bank->GetClipCount() ? bank->GetClipAt(0) : nullptr;
    if (!first) return;
    // The other seven layers keep their range and cursor; they get theirs from ChangeClip or the
    // key frame setters.
    aLayers[0].iKeyFrameBegin = first->GetFirstKeyFrame();
    aLayers[0].iKeyFrameEnd = first->GetLastKeyFrame();
    aLayers[0].fCursor = static_cast<float>(first->GetFirstKeyFrame());
}

void AnimController::SetObjectChannel(const String& name) {
    sObjectChannelName = name;
    iObjectChannelKey = name.IsEmpty() ? 0 : AnimClip::ComputeChannelKey(name);
}

void AnimController::SetUpdateIntervals(float minimum, float maximum, float fullRateSize, float lowestRateSize) {
    // One non-finite number rejects all four, so the set is never half changed. A minimum above
    // the maximum is accepted, and IsApplicationDue then treats every frame as due.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(fullRateSize) ||
        !std::isfinite(lowestRateSize))
        return;
    fMinUpdateInterval = minimum;
    fMaxUpdateInterval = maximum;
    fFullRateScreenSize = fullRateSize;
    fLowestRateScreenSize = lowestRateSize;
}

const AnimClip* AnimController::GetLayerClip(u8 layer) const {
    return pAnimBank && layer < kLayerCount ? pAnimBank->GetClip(aLayers[layer].iClipIndex) : nullptr;
}

void AnimController::ChangeClip(u8 layer, u32 clipIndex) {
    // Choosing the clip already playing does not restart it; SetPlaybackCursor does that.
    if (layer >= kLayerCount || aLayers[layer].iClipIndex == clipIndex) return;
    BlendLayer& l = aLayers[layer];
    l.iClipIndex = clipIndex;
    // Mirrored playback starts forward in the new clip, and a layer that had run out of range can
    // become active again.
    l.iFlags = static_cast<u8>((l.iFlags | kLayerFlagForward) & ~kLayerFlagOutOfRange);
    const AnimClip* clip = GetLayerClip(layer);
    // When the bank has no clip under the index, the index is still stored and the old range and
    // cursor stay.
    if (clip) {
        l.iKeyFrameBegin = clip->GetFirstKeyFrame();
        l.iKeyFrameEnd = clip->GetLastKeyFrame();
        l.fCursor = static_cast<float>(l.iKeyFrameBegin);
        // Both values were taken from the old clip; measured against them, the first step in the
        // new clip would show as a jump of the object.
        if (iFlags & kFlagObjectIncrementalTranslation) {
            ResetObjectLayerLastTranslation(layer);
            ResetObjectLayerLastTranslationDelta(layer);
        }
    }
    iPending |= kPendingApply;
}

void AnimController::SetPlaybackCursor(u8 layer, float cursor) {
    if (layer >= kLayerCount || !std::isfinite(cursor)) return;
    // The cursor is not clamped to the range. In a forward loop, one below begin plays up into the
    // range and one past end is wrapped at the next update.
    aLayers[layer].fCursor = cursor;
    aLayers[layer].iFlags &= static_cast<u8>(~kLayerFlagOutOfRange);
    if (iFlags & kFlagObjectIncrementalTranslation) ResetObjectLayerLastTranslation(layer);
}

void AnimController::ChangePlaybackSpeed(u8 layer, float speed) {
    if (layer < kLayerCount && std::isfinite(speed)) aLayers[layer].fSpeed = speed;
}

void AnimController::ChangePlaybackLevel(u8 layer, float level, float blendTime) {
    if (layer >= kLayerCount || !std::isfinite(blendTime)) return;
    BlendLayer& l = aLayers[layer];
    // NaN gives 0, infinities the nearer bound.
    level = std::fminf(std::fmaxf(level, 0.0f), 1.0f);
    // A zero, tiny or negative time sets the level at once, which also keeps the division below
    // away from zero.
    if (blendTime < kSmallTime) {
        l.fLevel = l.fTargetLevel = level;
        l.fLevelSpeed = 0.0f;
    } else {
        l.fTargetLevel = level;
        // Measured from the present level, so a change in the middle of a fade carries on without
        // a jump: from 0.25 to 1 in 0.5 seconds is 1.5 per second.
        l.fLevelSpeed = (level - l.fLevel) / blendTime;
    }
}

void AnimController::ChangePlaybackKeyFrameBegin(u8 layer, u32 frame) {
    if (layer >= kLayerCount) return;
    aLayers[layer].iKeyFrameBegin = frame;
    // The cursor is pulled up to the new begin but never down, and begin is not compared with end.
    // The wrap helpers return begin for an empty or reversed range.
    aLayers[layer].fCursor = std::max(aLayers[layer].fCursor, static_cast<float>(frame));
}

void AnimController::ChangePlaybackKeyFrameEnd(u8 layer, u32 frame) {
    if (layer >= kLayerCount) return;
    aLayers[layer].iKeyFrameEnd = frame;
    aLayers[layer].fCursor = std::min(aLayers[layer].fCursor, static_cast<float>(frame));
}

void AnimController::ChangePlaybackMode(u8 layer, PlaybackMode mode) {
    if (layer >= kLayerCount) return;
    aLayers[layer].ePlaybackMode = mode;
    // A layer that stopped at the end of a single playback can become active again in the new
    // mode; its cursor stays where it was.
    aLayers[layer].iFlags &= static_cast<u8>(~kLayerFlagOutOfRange);
}

void AnimController::ChangeBlendMode(u8 layer, BlendMode mode) {
    if (layer < kLayerCount) aLayers[layer].eBlendMode = mode;
}

void AnimController::SetLayerFlag(u8 layer, u8 flag, bool on) {
    if (layer >= kLayerCount) return;
    if (on)
        aLayers[layer].iFlags |= flag;
    else
        aLayers[layer].iFlags &= static_cast<u8>(~flag);
}

void AnimController::ChangeSkeletonScale(u8 layer, float scale) {
    if (layer < kLayerCount && std::isfinite(scale)) aLayers[layer].fSkeletonScale = scale;
}

void AnimController::UpdateLevel(BlendLayer& layer, float dt) {
    if (!(std::fabs(layer.fLevelSpeed) > 0.0f)) return;
    const float step = layer.fLevelSpeed * dt;
    // Comparing sizes serves rising and falling fades alike, and landing on the target prevents
    // overshoot. At level 0.9 with target 1, speed 2 and dt 0.1, the step of 0.2 exceeds the 0.1
    // left, so the level becomes 1 and the fade ends.
    if (std::fabs(step) >= std::fabs(layer.fTargetLevel - layer.fLevel)) {
        layer.fLevel = layer.fTargetLevel;
        layer.fLevelSpeed = 0.0f;
    } else {
        layer.fLevel += step;
    }
}

namespace {

// A looping cursor that left [begin, end] by more than one range, brought back into it: forward,
// by the part of a range past begin; backward, by the part of a range short of end.
float WrapIntoRange(float cursor, float begin, float end, bool forward) {
    const float range = end - begin;
    if (!(range > 0.0f)) return begin;
    // With a range of 10 to 30, a forward cursor at 75 is 65 past begin; 65 modulo 20 is 5, which
    // gives 15.
    return forward ? begin + std::fmod(cursor - begin, range) : end - std::fmod(end - cursor, range);
}

// A mirrored cursor at cursor, moving forward or not, after step: its place on the back-and-forth
// cycle of twice the range, folded into [begin, end]; forward tells the direction it then moves in.
float MirrorIntoRange(float cursor, float step, float begin, float end, bool& forward) {
    const float range = end - begin;
    if (!(range > 0.0f)) return begin;
    const float cycle = 2.0f * range;
    // The first half of the cycle is the way up and the second half the way down. In a range of 0
    // to 10, a cursor at 4 moving backward has phase 16; a step of 25 makes 41, modulo 20 is 1, so
    // it ends at 1 moving forward.
    const float phase = forward ? cursor - begin : cycle - (cursor - begin);
    float moved = std::fmod(phase + step, cycle);
    // std::fmod keeps the sign of its first argument, so a negative step can leave a negative
    // remainder.
    if (moved < 0.0f) moved += cycle;
    forward = moved < range;
    return forward ? begin + moved : begin + (cycle - moved);
}

}  // namespace

void AnimController::UpdateCursor(u8 index, float dt) {
    BlendLayer& l = aLayers[index];
    const float begin = static_cast<float>(l.iKeyFrameBegin);
    const float end = static_cast<float>(l.iKeyFrameEnd);
    // The speed is in key frames per second: 60 with a dt of 0.05 moves the cursor three frames.
    const float step = l.fSpeed * dt;
    const bool incremental = (iFlags & kFlagObjectIncrementalTranslation) != 0;
    const float old = l.fCursor;
    switch (l.ePlaybackMode) {
        case kPlaybackModeOnce:
        case kPlaybackModeOnceReversed: {
            const bool forward = l.ePlaybackMode == kPlaybackModeOnce;
            const float limit = forward ? end : begin;
            // The exact comparison works because min and max below store the limit itself. The
            // out-of-range bit is set one update after the cursor arrives, which gives RunOneFrame
            // a turn at the final frame first. Without the ignore flag the bit stays clear and the
            // layer holds that frame.
            if (l.fCursor == limit) {
                l.iFlags =
                    static_cast<u8>((l.iFlags & ~kLayerFlagOutOfRange) |
                                    ((l.iFlags & kLayerFlagIgnoreIfCursorOutOfRange) ? kLayerFlagOutOfRange : 0));
            } else {
                l.fCursor = forward ? std::min(l.fCursor + step, end) : std::max(l.fCursor - step, begin);
            }
            break;
        }
        case kPlaybackModeLoop:
        case kPlaybackModeLoopReversed: {
            // One wrap per update, from the far end of the range back to its near end.
            const bool forward = l.ePlaybackMode == kPlaybackModeLoop;
            const float nearEnd = forward ? begin : end;
            const float farEnd = forward ? end : begin;
            float c = forward ? old + step : old - step;
            // Landing exactly on the far end wraps too, so the two ends count as one moment of the
            // loop. In a range of 0 to 30, a cursor at 28 with step 5 reaches 33 and becomes 3.
            if (forward ? c >= end : begin >= c) {
                c = forward ? begin + (c - end) : end - (begin - c);
                // A step longer than the range wraps as many times as it holds the range.
                if (c < begin || c > end) c = WrapIntoRange(c, begin, end, forward);
                // The translation is measured in two pieces, up to the far end and on from the
                // near end, the second added to the first. For 28 to 3 in a range of 0 to 30 that
                // is 28 to 30 plus 0 to 3; a direct difference would run back across the clip.
                if (incremental) {
                    ComputeObjectLayerLastTranslationDelta(index, old, farEnd, false);
                    ComputeObjectLayerLastTranslationDelta(index, nearEnd, c, true);
                    // Stored before the reset, which receives just the layer number, so whatever
                    // it reads from the layer is already at the new position.
                    l.fCursor = c;
                    ResetObjectLayerLastTranslation(index);
                }
            }
            l.fCursor = c;
            break;
        }
        case kPlaybackModeLoopMirrored: {
            float c;
            bool turned = false;
            // Kept because the turns below change the flag, while the long-step case has to start
            // again from the direction before the step.
            const bool wasForward = (l.iFlags & kLayerFlagForward) != 0;
            if (l.iFlags & kLayerFlagForward) {
                c = old + step;
                if (c >= end) {
                    // The part past the end is reflected back: in a range of 0 to 30, 28 plus 5 is
                    // 33 and becomes 27, now moving backward.
                    c = end - (c - end);
                    l.iFlags &= static_cast<u8>(~kLayerFlagForward);
                    turned = true;
                }
            } else {
                c = old - step;
                if (begin >= c) {
                    c = begin + (begin - c);
                    l.iFlags |= kLayerFlagForward;
                    turned = true;
                }
            }
            // A step longer than the range goes back and forth as many times as it holds the range.
            if (c < begin || c > end) {
                bool forward = wasForward;
                // Starts from the old cursor, since c already holds one reflection. In a range of
                // 0 to 10, a forward cursor at 8 with step 25 first gives -13; the fold gives
                // phase 33, modulo 20 is 13, so it ends at 7 moving backward.
                c = MirrorIntoRange(old, step, begin, end, forward);
                l.iFlags = static_cast<u8>(forward ? (l.iFlags | kLayerFlagForward) : (l.iFlags & ~kLayerFlagForward));
                turned = true;
            }
            l.fCursor = c;
            if (turned && incremental) ResetObjectLayerLastTranslation(index);
            break;
        }
        default:
            break;
    }
}

void AnimController::UpdateCursors(float dt) {
    for (u8 i = 0; i < kLayerCount; ++i) {
        // Levels and cursors advance for all eight layers, silent ones included, so a layer faded
        // in later is found further along its clip.
        UpdateLevel(aLayers[i], dt);
        UpdateCursor(i, dt);
    }
}

bool AnimController::IsApplicationDue(float dt, const Object* camera) {
    const ObjectCameraAttributes* attributes =
        camera ? static_cast<const ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera)) : nullptr;
    if (!attributes) return true;
    // Written as a negated comparison so that equal or reversed intervals mean a fixed rate, due
    // every frame. Like the return above, this leaves the elapsed time untouched.
    if (!(fMaxUpdateInterval > fMinUpdateInterval + kSmallTime)) return true;
    fTimeSinceLastApplication += dt;
    const float size = attributes->ComputeScreenSize(pObject->GetBoundingBox());
    float interval;
    if (size >= fFullRateScreenSize) {
        interval = fMinUpdateInterval;
    } else if (size <= fLowestRateScreenSize) {
        interval = fMaxUpdateInterval;
    } else {
        const float range = fFullRateScreenSize - fLowestRateScreenSize;
        // The interval shrinks linearly as the size grows. With sizes 0.1 and 0.5 and intervals 0
        // and 0.1, a size of 0.2 gives t = 0.25 and an interval of 0.075. A nearly empty size
        // range takes the maximum interval instead of dividing by almost zero.
        const float t = std::fabs(range) < kSmallTime ? 0.0f : (size - fLowestRateScreenSize) / range;
        interval = fMinUpdateInterval + (1.0f - t) * (fMaxUpdateInterval - fMinUpdateInterval);
    }
    return fTimeSinceLastApplication >= interval;
}

bool AnimController::RunOneFrame(float dt, const Object* camera, bool force) {
    // Returns before the cursors move, so disabling playback freezes fades and cursors as well as
    // the pose.
    if (!(iFlags & kFlagPlaybackEnabled) || !pAnimBank || !pObject) return true;
    // The scaled time also feeds the update interval: at a factor of 0.5 the layers come due half
    // as often in real time.
    if (pObject->GetScene()) dt *= pObject->GetScene()->GetAnimationsTimeFactor();
    force = force || (iPending & kPendingApply);
    // A forced frame skips IsApplicationDue and its time count, which does no harm because the
    // count is set to zero below.
    if (force || IsApplicationDue(dt, camera)) {
        RunOneFrame_Object(dt, force);
        RunOneFrame_Joints(dt, force);
        fTimeSinceLastApplication = 0.0f;
        iPending &= static_cast<u8>(~kPendingApply);
    }
    // Comes after the application, so a cursor just set by a caller can be shown before it
    // advances.
    UpdateCursors(dt);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
