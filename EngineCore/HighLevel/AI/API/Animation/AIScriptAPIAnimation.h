// The operations of the "animation" package, free of Lua so that native bindings call them too.
// Each takes the object a handle resolved to (null for none) and works on its animation
// controller; an object without the animation controller flag counts as none: setters then do
// nothing and getters give their defaults (0, false, "", and 1 for the skeleton scale).
// A layer is the low 8 bits of the integer given: setters ignore layers above 7 and getters give
// their defaults for them. Clips are read by the low 8 bits of the clip index.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AnimController;
class Object;

class AIScriptAPIAnimation {
public:
    // The controller of an object with the animation controller flag; null otherwise.
    static AnimController* GetController(Object* object);

    // The layer's clip: a new index clears the finished bit and, when the bank holds that clip,
    // takes its key-frame range with the cursor at its start; the same index changes nothing.
    static void SetCurrentClip(Object* object, u32 layer, u32 clip);
    static u32 GetCurrentClip(Object* object, u32 layer);
    static void SetPlaybackSpeed(Object* object, u32 layer, float speed);
    static float GetPlaybackSpeed(Object* object, u32 layer);
    // The level clamped to 0-1 (NaN 0), reached over the fade time; at once below 0.000001 s.
    static void SetPlaybackLevel(Object* object, u32 layer, float level, float fadeTime);
    // The level reached so far during a fade.
    static float GetPlaybackLevel(Object* object, u32 layer);
    // The begin frame raises a cursor below it; the end frame lowers a cursor above it.
    static void SetPlaybackKeyFrameBegin(Object* object, u32 layer, u32 frame);
    static u32 GetPlaybackKeyFrameBegin(Object* object, u32 layer);
    static void SetPlaybackKeyFrameEnd(Object* object, u32 layer, u32 frame);
    static u32 GetPlaybackKeyFrameEnd(Object* object, u32 layer);
    // Modes are the low 8 bits of the integer given, stored unchecked.
    static void SetPlaybackMode(Object* object, u32 layer, u32 mode);
    static u32 GetPlaybackMode(Object* object, u32 layer);
    static void SetPlaybackBlendMode(Object* object, u32 layer, u32 mode);
    static u32 GetPlaybackBlendMode(Object* object, u32 layer);
    static void SetPlaybackCursor(Object* object, u32 layer, float cursor);
    static float GetPlaybackCursor(Object* object, u32 layer);
    // The other layer's cursor set on the layer; nothing when either is above 7.
    static void MatchPlaybackCursor(Object* object, u32 layer, u32 otherLayer);
    static void SetSkeletonScale(Object* object, u32 layer, float scale);
    static float GetSkeletonScale(Object* object, u32 layer);
    static void SetPlaybackIgnoreNotAnimatedChannels(Object* object, u32 layer, bool ignore);
    static bool GetPlaybackIgnoreNotAnimatedChannels(Object* object, u32 layer);
    static void SetPlaybackIgnoreIfCursorOutOfRange(Object* object, u32 layer, bool ignore);
    static bool GetPlaybackIgnoreIfCursorOutOfRange(Object* object, u32 layer);

    // The whole controller: the joints' scale tracks and playback itself.
    static void SetPlaybackIgnoreJointsScaleTracks(Object* object, bool ignore);
    static bool GetPlaybackIgnoreJointsScaleTracks(Object* object);
    static void EnablePlayback(Object* object, bool enable);

    // The object channel by name ("" for none) and its tracks. A track type is the low 8 bits of
    // the integer given: 1 translation, 2 rotation, 3 scale; the setter of another type does
    // nothing and its getter answers false. Incremental updates and full playback levels are the
    // translation track's alone.
    static void SetObjectChannel(Object* object, StringView name);
    static void SetObjectChannelUseTrack(Object* object, u32 trackType, bool use);
    static bool GetObjectChannelUseTrack(Object* object, u32 trackType);
    static void SetObjectChannelUseTrackIncrementalUpdates(Object* object, u32 trackType, bool use);
    static bool GetObjectChannelUseTrackIncrementalUpdates(Object* object, u32 trackType);
    static void SetObjectChannelUseTrackFullPlaybackLevels(Object* object, u32 trackType, bool use);
    static bool GetObjectChannelUseTrackFullPlaybackLevels(Object* object, u32 trackType);

    // The bank's clips. A channel index is a position in the clip's channels (in ascending order of
    // their keys); one past the last gives the defaults. A track type is taken modulo 32 as a bit
    // of the channel's 16-bit track mask.
    static u32 GetClipKeyFrameRangeMin(Object* object, u32 clip);
    static u32 GetClipKeyFrameRangeMax(Object* object, u32 clip);
    static u32 GetClipChannelCount(Object* object, u32 clip);
    static String GetClipChannelName(Object* object, u32 clip, u32 channel);
    static bool GetClipChannelHasTrack(Object* object, u32 clip, u32 channel, u32 trackType);
    static String GetClipName(Object* object, u32 clip);
};

}  // namespace EngineCore
}  // namespace Velmora
