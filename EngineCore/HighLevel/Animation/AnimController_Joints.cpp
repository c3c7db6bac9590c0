// Animation controller: the skeleton pose of a skinned shape, each joint mixed over the active
// layers from the clip channel named like the joint, in default and additive blend modes.
#include <algorithm>

#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Animation/AnimControllerKeys.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"

namespace Velmora {
namespace EngineCore {

namespace {
using namespace AnimControllerKeys;

// A shape not drawn for longer than this (seconds) keeps its pose.
constexpr float kMaxUndrawnTime = 1.0f;

// The value of a channel's track of a type at the cursor; false without a channel, a track or a
// value of that kind.
template <typename T>
bool ReadJointTrack(const AnimChannel* channel, AnimTrack::Type type, float framesPerStep, float cursor, T& out) {
    const AnimCurve* curve = channel ? AnimController::ChooseTrackCurve(*channel, type, framesPerStep) : nullptr;
    return curve && EvaluateCurve(*curve, cursor, out);
}

// The mix of one list of default-mode keys, the initial value without keys, plus the weighted
// additive offsets.
Vector3 MixJointVector(const KeyList<Vector3>& keys, const KeyList<Vector3>& offsets, const Vector3& initial) {
    return (keys.iCount ? keys.Blend() : initial) + offsets.WeightedSum();
}
}  // namespace

bool AnimController::RunOneFrame_Joints(float dt, bool force) {
    if (!pObject || !(pObject->GetType() & Object::kTypeShape)) return false;
    const auto* shape = static_cast<const ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape));
    GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    if (!instance) return false;
    if (!force && !(iFlags & kFlagPoseJointsWhenNotDrawn) && instance->GetLastRenderingTimeDelta() > kMaxUndrawnTime)
        return false;
    GFXSkinningData* skinning = instance->GetSkinningData();
    const GFXSkeleton* skeleton = skinning ? skinning->GetSkeleton() : nullptr;
    if (!instance->GetMesh() || !(instance->GetFlags() & GFXMeshInstance::kFlagSkinned) || !skeleton) return false;
    if (!skinning->Lock(GFXSkinningData::kLockWrite)) return false;

    const AnimClip* clips[kLayerCount];
    const u8 visited = CollectActiveLayers(clips);
    // Every joint of the skeleton that the pose holds, whatever their number.
    const u32 jointCount = std::min(skeleton->GetJointCount(), skinning->GetJointCount());
    if (jointCount == 0) {
        skinning->Unlock();
        return false;
    }

    const float stepTime = std::max(dt, kMinStep);
    const bool ignoreScale = (iFlags & kFlagIgnoreJointsScaleTracks) != 0;
    bool written = false;
    for (u32 j = 0; j < jointCount; ++j) {
        const GFXSkeleton::Joint& bind = skeleton->GetJointAt(j);
        const u32 key = skeleton->GetJointKeyAt(j);
        KeyList<Vector3> translations, translationOffsets, scales, scaleOffsets;
        KeyList<JointRBlendKey> rotations;
        bool touched = false;
        for (u8 i = 0; i < visited; ++i) {
            if (!clips[i]) continue;
            const BlendLayer& l = aLayers[i];
            // Without a channel the layer either leaves the joint to the others or pulls it
            // towards its initial pose.
            const AnimChannel* channel = clips[i]->GetChannel(key);
            if (!channel && (l.iFlags & kLayerFlagIgnoreNotAnimatedChannels)) continue;
            touched = true;
            const float framesPerStep = l.fSpeed * stepTime;
            const bool additive = l.eBlendMode != kPlaybackBlendModeDefault;

            Vector3 t;
            if (!ReadJointTrack(channel, AnimTrack::kTypeTranslation, framesPerStep, l.fCursor, t))
                t = bind.vLocalTranslation;
            else if (l.fSkeletonScale != 1.0f)
                t = t * l.fSkeletonScale;
            if (additive)
                translationOffsets.Add(l.fLevel, t - bind.vLocalTranslation);
            else
                translations.Add(l.fLevel, t);

            // Additive layers offset translation and scale only.
            if (!additive) {
                Quaternion q;
                if (!ReadJointTrack(channel, AnimTrack::kTypeRotation, framesPerStep, l.fCursor, q))
                    q = bind.qLocalRotation;
                rotations.Add(l.fLevel, JointRBlendKey{l.fLevel, q});
            }

            if (!ignoreScale) {
                Vector3 s;
                if (!ReadJointTrack(channel, AnimTrack::kTypeScale, framesPerStep, l.fCursor, s)) s = bind.vScale;
                if (additive)
                    scaleOffsets.Add(l.fLevel, s - bind.vScale);
                else
                    scales.Add(l.fLevel, s);
            }
        }
        if (!touched) continue;
        GFXSkinningData::Joint& pose = skinning->GetJointAt(j);
        pose.vPoseTranslation = MixJointVector(translations, translationOffsets, bind.vLocalTranslation);
        pose.qPoseRotation =
            rotations.iCount ? ComputeFinalRotation(rotations.iCount, rotations.aValues) : bind.qLocalRotation;
        pose.vPoseScale = MixJointVector(scales, scaleOffsets, bind.vScale);
        skinning->SetChanged();
        written = true;
    }
    skinning->Unlock();
    if (written) pObject->InvalidateBoundingVolumesInternal(true, false);
    return written;
}

}  // namespace EngineCore
}  // namespace Velmora
