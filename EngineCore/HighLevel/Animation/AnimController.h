// The animation controller of an object: eight blend layers playing clips of one animation bank,
// mixed by their levels, driving the object's transform from one named clip channel (the object
// channel) and posing the skeleton of a skinned shape, applied at a rate that falls with the
// object's size on screen, and saved as a section of the object record.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class AnimBank;
class AnimChannel;
class AnimClip;
class AnimCurve;
class File;
class Object;

class AnimController {
public:
    static constexpr u8 kLayerCount = 8;

    enum PlaybackMode : u32 {
        kPlaybackModeOnce = 0,
        kPlaybackModeOnceReversed = 1,
        kPlaybackModeLoop = 2,
        kPlaybackModeLoopReversed = 3,
        kPlaybackModeLoopMirrored = 4
    };
    enum BlendMode : u32 { kPlaybackBlendModeDefault = 0, kPlaybackBlendModeAdditive = 1 };

    enum Flags : u32 {
        kFlagPoseJointsWhenNotDrawn = 0x01,
        kFlagIgnoreJointsScaleTracks = 0x02,
        kFlagPlaybackEnabled = 0x04,
        kFlagObjectIgnoreTranslation = 0x08,
        kFlagObjectIgnoreRotation = 0x10,
        kFlagObjectIgnoreScale = 0x20,
        kFlagObjectIncrementalTranslation = 0x40,
        kFlagObjectFullLevelTranslation = 0x80
    };
    enum LayerFlags : u8 {
        kLayerFlagForward = 0x01,
        kLayerFlagOutOfRange = 0x02,
        kLayerFlagIgnoreNotAnimatedChannels = 0x04,
        kLayerFlagIgnoreIfCursorOutOfRange = 0x08
    };
    enum PendingFlags : u8 { kPendingApply = 0x01 };

    struct BlendLayer {
        u8 iFlags;
        PlaybackMode ePlaybackMode;
        BlendMode eBlendMode;
        u32 iClipIndex;
        float fCursor;
        float fSpeed;
        float fLevel;
        float fTargetLevel;
        float fLevelSpeed;
        u32 iKeyFrameBegin;
        u32 iKeyFrameEnd;
        float fSkeletonScale;
        Vector3 vLastTranslation;
        Vector3 vLastTranslationDelta;
    };

    // One weighted rotation of a blend.
    struct JointRBlendKey {
        float fWeight;
        Quaternion qRotation;
    };

    AnimController();
    // Releases the bank.
    ~AnimController();

    void SetObject(Object* object) { pObject = object; }
    Object* GetObject() const { return pObject; }

    // Holds one reference on the bank; a bank with a first clip gives layer 0 its range and cursor.
    void SetAnimBank(AnimBank* bank);
    AnimBank* GetAnimBank() const { return pAnimBank; }

    u32 GetFlags() const { return iFlags; }
    void SetFlags(u32 flags) { iFlags = flags; }
    // The object channel by name; its key is the CRC-32 of the name, 0 for an empty name.
    void SetObjectChannel(const String& name);
    const String& GetObjectChannelName() const { return sObjectChannelName; }
    u32 GetObjectChannelKey() const { return iObjectChannelKey; }
    // The intervals between two applications of the layers and the screen sizes between which the
    // interval moves from the minimum (large on screen) to the maximum (small on screen).
    void SetUpdateIntervals(float minimum, float maximum, float fullRateSize, float lowestRateSize);
    float GetMinUpdateInterval() const { return fMinUpdateInterval; }
    float GetMaxUpdateInterval() const { return fMaxUpdateInterval; }
    float GetFullRateScreenSize() const { return fFullRateScreenSize; }
    float GetLowestRateScreenSize() const { return fLowestRateScreenSize; }

    // The layer's fields; layer numbers above 7 give layer 0's (callers keep them in range).
    const BlendLayer& GetLayer(u8 layer) const { return aLayers[layer < kLayerCount ? layer : 0]; }

    // Layer operations: a layer number above 7, or a non-finite number, changes nothing; but a
    // level is clamped to 0-1 first, NaN giving 0.
    void ChangeClip(u8 layer, u32 clipIndex);
    void SetPlaybackCursor(u8 layer, float cursor);
    void ChangePlaybackSpeed(u8 layer, float speed);
    void ChangePlaybackLevel(u8 layer, float level, float blendTime);
    void ChangePlaybackKeyFrameBegin(u8 layer, u32 frame);
    void ChangePlaybackKeyFrameEnd(u8 layer, u32 frame);
    void ChangePlaybackMode(u8 layer, PlaybackMode mode);
    void ChangeBlendMode(u8 layer, BlendMode mode);
    void ChangePlaybackIgnoreNotAnimatedChannels(u8 layer, bool on) {
        SetLayerFlag(layer, kLayerFlagIgnoreNotAnimatedChannels, on);
    }
    void ChangePlaybackIgnoreIfCursorOutOfRange(u8 layer, bool on) {
        SetLayerFlag(layer, kLayerFlagIgnoreIfCursorOutOfRange, on);
    }
    void ChangeSkeletonScale(u8 layer, float scale);

    // The frame: applies the layers when due (always with force, without a camera or at a fixed
    // interval), then moves the cursors. Always true.
    bool RunOneFrame(float dt, const Object* camera, bool force);
    bool Reinit() { return true; }

    // The record section, read with the object record's version.
    bool Load(File& file, u8 version);
    bool Save(File& file) const;
    // Takes the other's bank, object channel, flags and update intervals; the layers stay.
    bool Copy(const AnimController* other);
    // The bank (for the bank type or every type) and what the bank refers to.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly) const;

    // Advances every layer's level blend and cursor by dt seconds.
    void UpdateCursors(float dt);
    // Sets the owner's transform from the object channel of the active layers; true when a layer
    // had the channel.
    bool RunOneFrame_Object(float dt, bool force);
    // Poses the skeleton of the owner's skinned mesh instance from the active layers; false when
    // the owner is no skinned shape, has not been drawn for a second (unless forced or bit 0x01 is
    // set) or no joint was written.
    bool RunOneFrame_Joints(float dt, bool force);
    // The blend of several weighted rotations (not normalised); the first rotation for one key.
    Quaternion ComputeFinalRotation(u32 count, const JointRBlendKey* keys) const;

    void ComputeObjectLayerLastTranslationDelta(u8 layer, float from, float to, bool accumulate);
    void ResetObjectLayerLastTranslationDelta(u8 layer);
    void ResetObjectLayerLastTranslation(u8 layer);

    // The clip a layer plays (null when the bank has none under its index) and the track curve a
    // layer reads for a channel: the baked one above 0.99 frames per step when there is one.
    const AnimClip* GetLayerClip(u8 layer) const;
    static const AnimCurve* ChooseTrackCurve(const AnimChannel& channel, u32 type, float framesPerStep);

private:
    // The clips of the active layers (out-of-range bit clear, a level of at least 0.000001, a clip
    // with channels), null for the others; returns the number of layers up to the last active one.
    u8 CollectActiveLayers(const AnimClip* clips[kLayerCount]) const;
    void SetLayerFlag(u8 layer, u8 flag, bool on);
    // Whether the layers are due this frame (adds dt to the time since the last application).
    bool IsApplicationDue(float dt, const Object* camera);
    // The object channel translation of a layer at a frame; false when it is not defined.
    bool EvaluateObjectTranslation(u8 layer, float frame, Vector3& out) const;
    void UpdateLevel(BlendLayer& layer, float dt);
    void UpdateCursor(u8 index, float dt);

    Object* pObject;
    AnimBank* pAnimBank;
    u32 iFlags;
    u8 iPending;
    BlendLayer aLayers[kLayerCount];
    u32 iObjectChannelKey;
    String sObjectChannelName;
    float fTimeSinceLastApplication;
    float fMinUpdateInterval;
    float fMaxUpdateInterval;
    float fFullRateScreenSize;
    float fLowestRateScreenSize;
};

}  // namespace EngineCore
}  // namespace Velmora
