// The "animation" package's native bindings, each one call of AIScriptAPIAnimation as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPIAnimation.h"
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPI_Animation.h"

namespace Velmora {
namespace EngineCore {

// Gives native code the same animation operations that scripts have, through wrappers of one
// shape. Control passes from a wrapper straight into AIScriptAPINativeBinding, instantiated on the
// address of one AIScriptAPIAnimation operation, and the binding's int goes back unchanged. The
// wrappers keep no state and look at no argument themselves, so calls share only what the
// operations act on. The parameter macro must go on naming its parameters argc, args and results,
// since the bodies use those names. A row added to the .def declares a twin that needs its
// definition here, or a reference to it fails at link time.
int KVEX_AIScriptAPI_animation_setCurrentClip(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetCurrentClip>(argc, args, results);
}
// The body has the same form as a setter's: results is only handed on, so storing the clip that
// was read is the binding's work and not this wrapper's.
int KVEX_AIScriptAPI_animation_getCurrentClip(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetCurrentClip>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_setPlaybackSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackSpeed>(argc, args, results);
}
// The operation is a template argument, so it is fixed at compile time. Pointing this name at
// another operation means editing this line; nothing can rebind it at run time.
int KVEX_AIScriptAPI_animation_getPlaybackSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackSpeed>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_setPlaybackLevel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackLevel>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getPlaybackLevel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackLevel>(argc, args, results);
}
// The range is set by two separate calls, and nothing in this wrapper compares them. Going from
// 0..10 to 20..30 with the begin first asks for 20..10 until the end is set; with the end first it
// passes through 0..30, which stays in order.
int KVEX_AIScriptAPI_animation_setPlaybackKeyFrameBegin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackKeyFrameBegin>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getPlaybackKeyFrameBegin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackKeyFrameBegin>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_setPlaybackKeyFrameEnd(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackKeyFrameEnd>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getPlaybackKeyFrameEnd(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackKeyFrameEnd>(argc, args, results);
}
// The playback mode and the blend mode have wrappers with the same signature, so exchanging their
// template arguments would leave both wrappers' declarations valid. Check the operation's name
// against the wrapper's name when copying a body.
int KVEX_AIScriptAPI_animation_setPlaybackMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackMode>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getPlaybackMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackMode>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_setPlaybackBlendMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackBlendMode>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getPlaybackBlendMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackBlendMode>(argc, args, results);
}
// Setting the cursor is a call of its own: this wrapper does not also set a clip or a range, so a
// caller that changes several of them makes one call for each.
int KVEX_AIScriptAPI_animation_setPlaybackCursor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackCursor>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getPlaybackCursor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackCursor>(argc, args, results);
}
// Matching is bound to its own operation and is not built here from the cursor's getter and
// setter. A change to those two wrappers therefore does not alter this one.
int KVEX_AIScriptAPI_animation_matchPlaybackCursor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::MatchPlaybackCursor>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_setSkeletonScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetSkeletonScale>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getSkeletonScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetSkeletonScale>(argc, args, results);
}
// The object channel is the one setting of its group without a getter wrapper here; the three
// track settings that follow each have a pair.
int KVEX_AIScriptAPI_animation_setObjectChannel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetObjectChannel>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_setObjectChannelUseTrack(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetObjectChannelUseTrack>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getObjectChannelUseTrack(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetObjectChannelUseTrack>(argc, args, results);
}
// Three operations share the prefix SetObjectChannelUseTrack and differ only in their ending.
// Losing the ending here would still name an existing operation, so the mistake would not show up
// as an unknown name.
int KVEX_AIScriptAPI_animation_setObjectChannelUseTrackIncrementalUpdates(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetObjectChannelUseTrackIncrementalUpdates>(argc, args,
                                                                                                       results);
}
int KVEX_AIScriptAPI_animation_getObjectChannelUseTrackIncrementalUpdates(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetObjectChannelUseTrackIncrementalUpdates>(argc, args,
                                                                                                       results);
}
int KVEX_AIScriptAPI_animation_setObjectChannelUseTrackFullPlaybackLevels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetObjectChannelUseTrackFullPlaybackLevels>(argc, args,
                                                                                                       results);
}
int KVEX_AIScriptAPI_animation_getObjectChannelUseTrackFullPlaybackLevels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetObjectChannelUseTrackFullPlaybackLevels>(argc, args,
                                                                                                       results);
}
// From here to getClipName the wrappers only read, and no setter stands beside them. The minimum
// and maximum of the key-frame range come from two calls, as the begin and end of a layer's
// playback do.
int KVEX_AIScriptAPI_animation_getClipKeyFrameRangeMin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetClipKeyFrameRangeMin>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getClipKeyFrameRangeMax(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetClipKeyFrameRangeMax>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getClipChannelCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetClipChannelCount>(argc, args, results);
}
// Name and track queries are separate from the channel count, so a caller that walks a clip's
// channels asks for the count first and then makes one call for each channel.
int KVEX_AIScriptAPI_animation_getClipChannelName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetClipChannelName>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getClipChannelHasTrack(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetClipChannelHasTrack>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getClipName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetClipName>(argc, args, results);
}
// The three ignore settings are bound as three independent pairs and not as one set of flags, so
// changing one of them needs no reading back of the other two.
int KVEX_AIScriptAPI_animation_setPlaybackIgnoreNotAnimatedChannels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackIgnoreNotAnimatedChannels>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getPlaybackIgnoreNotAnimatedChannels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackIgnoreNotAnimatedChannels>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_setPlaybackIgnoreIfCursorOutOfRange(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackIgnoreIfCursorOutOfRange>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getPlaybackIgnoreIfCursorOutOfRange(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackIgnoreIfCursorOutOfRange>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_setPlaybackIgnoreJointsScaleTracks(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::SetPlaybackIgnoreJointsScaleTracks>(argc, args, results);
}
int KVEX_AIScriptAPI_animation_getPlaybackIgnoreJointsScaleTracks(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::GetPlaybackIgnoreJointsScaleTracks>(argc, args, results);
}
// Enabling has neither a getter nor a separate disabling wrapper beside it.
int KVEX_AIScriptAPI_animation_enablePlayback(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIAnimation::EnablePlayback>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
