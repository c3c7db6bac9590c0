// The "animation" package: its tables and bindings, each one call of AIScriptAPIAnimation.
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPI_Animation.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPIAnimation.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The .def list is included twice with different row macros defined: here its function entries
// become table rows, below its constants do. An entry added to the list reaches its table without
// a change here. The end row closes the table, so it has to stay last.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_SCRIPT_FUNCTION AISCRIPTAPI_SCRIPT_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPI_Animation.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// Second pass over the same list, now with the constant macro defined, closed by its own end row.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPI_Animation.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// As a constexpr constructor taking only tables with static storage, it lets the instance below be
// initialized as a constant, before any run-time initializer of the program, so its use does not
// hang on the order in which source files start up.
constexpr AIScriptAPI_Animation::AIScriptAPI_Animation() : AIScriptAPIPackage("animation", kFunctions, kConstants) {}

// The single definition of the static member. It is const and is built from the two tables above,
// which live as long as the program.
const AIScriptAPI_Animation AIScriptAPI_Animation::oInstance;

// The pattern of each binding below: the operation's address is a template argument, so every
// operation gets its own instantiation with its parameter and result types known at compile time.
// Lua passes only the state, and the int returned is, by Lua's convention for C functions, the
// number of results left on the stack.
int AIScriptAPI_animation_setCurrentClip(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetCurrentClip>(state);
}
// Getter and setter share one template: the signature of the operation is what tells them apart,
// here a u32 result against void.
int AIScriptAPI_animation_getCurrentClip(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetCurrentClip>(state);
}
int AIScriptAPI_animation_setPlaybackSpeed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackSpeed>(state);
}
int AIScriptAPI_animation_getPlaybackSpeed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackSpeed>(state);
}
// Takes four parameters where most layer setters take three; the template is given the whole
// signature, so no separate wrapper is needed.
int AIScriptAPI_animation_setPlaybackLevel(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackLevel>(state);
}
int AIScriptAPI_animation_getPlaybackLevel(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackLevel>(state);
}
int AIScriptAPI_animation_setPlaybackKeyFrameBegin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackKeyFrameBegin>(state);
}
int AIScriptAPI_animation_getPlaybackKeyFrameBegin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackKeyFrameBegin>(state);
}
int AIScriptAPI_animation_setPlaybackKeyFrameEnd(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackKeyFrameEnd>(state);
}
int AIScriptAPI_animation_getPlaybackKeyFrameEnd(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackKeyFrameEnd>(state);
}
// The mode travels as a plain u32 and is cut to 8 bits in the operation, so native callers get the
// same treatment as scripts.
int AIScriptAPI_animation_setPlaybackMode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackMode>(state);
}
int AIScriptAPI_animation_getPlaybackMode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackMode>(state);
}
int AIScriptAPI_animation_setPlaybackBlendMode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackBlendMode>(state);
}
int AIScriptAPI_animation_getPlaybackBlendMode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackBlendMode>(state);
}
int AIScriptAPI_animation_setPlaybackCursor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackCursor>(state);
}
int AIScriptAPI_animation_getPlaybackCursor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackCursor>(state);
}
// Both layer numbers are plain integers of the same type, so their order matters: the layer to
// change comes first, the one whose cursor is read second.
int AIScriptAPI_animation_matchPlaybackCursor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::MatchPlaybackCursor>(state);
}
int AIScriptAPI_animation_setSkeletonScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetSkeletonScale>(state);
}
int AIScriptAPI_animation_getSkeletonScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetSkeletonScale>(state);
}
// The name arrives as a StringView, and the operation makes its own String before handing it to
// the controller.
int AIScriptAPI_animation_setObjectChannel(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetObjectChannel>(state);
}
// The boolean says whether the track is used, the opposite of the controller's stored ignore bit;
// the operation does the turning, not the binding.
int AIScriptAPI_animation_setObjectChannelUseTrack(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetObjectChannelUseTrack>(state);
}
int AIScriptAPI_animation_getObjectChannelUseTrack(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetObjectChannelUseTrack>(state);
}
// With a track type other than 1 the call has no effect, and the matching getter answers false.
int AIScriptAPI_animation_setObjectChannelUseTrackIncrementalUpdates(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetObjectChannelUseTrackIncrementalUpdates>(state);
}
int AIScriptAPI_animation_getObjectChannelUseTrackIncrementalUpdates(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetObjectChannelUseTrackIncrementalUpdates>(state);
}
int AIScriptAPI_animation_setObjectChannelUseTrackFullPlaybackLevels(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetObjectChannelUseTrackFullPlaybackLevels>(state);
}
int AIScriptAPI_animation_getObjectChannelUseTrackFullPlaybackLevels(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetObjectChannelUseTrackFullPlaybackLevels>(state);
}
// The clip queries take a clip index, not a layer. To ask about the clip a layer plays, a script
// passes on the result of the current-clip getter.
int AIScriptAPI_animation_getClipKeyFrameRangeMin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetClipKeyFrameRangeMin>(state);
}
int AIScriptAPI_animation_getClipKeyFrameRangeMax(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetClipKeyFrameRangeMax>(state);
}
int AIScriptAPI_animation_getClipChannelCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetClipChannelCount>(state);
}
// The result is a String returned by value, so it does not point into the clip; a missing channel
// gives an empty one.
int AIScriptAPI_animation_getClipChannelName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetClipChannelName>(state);
}
// The track type is taken modulo 32 here, whereas the object channel calls above cut it to 8 bits
// and accept only 1 to 3.
int AIScriptAPI_animation_getClipChannelHasTrack(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetClipChannelHasTrack>(state);
}
int AIScriptAPI_animation_getClipName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetClipName>(state);
}
// From here on come the ignore settings. This pair and the next are held for each layer and so
// take a layer number.
int AIScriptAPI_animation_setPlaybackIgnoreNotAnimatedChannels(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackIgnoreNotAnimatedChannels>(state);
}
int AIScriptAPI_animation_getPlaybackIgnoreNotAnimatedChannels(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackIgnoreNotAnimatedChannels>(state);
}
int AIScriptAPI_animation_setPlaybackIgnoreIfCursorOutOfRange(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackIgnoreIfCursorOutOfRange>(state);
}
int AIScriptAPI_animation_getPlaybackIgnoreIfCursorOutOfRange(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackIgnoreIfCursorOutOfRange>(state);
}
// Acts on the whole controller, so after the object the only parameter is the boolean.
int AIScriptAPI_animation_setPlaybackIgnoreJointsScaleTracks(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::SetPlaybackIgnoreJointsScaleTracks>(state);
}
int AIScriptAPI_animation_getPlaybackIgnoreJointsScaleTracks(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::GetPlaybackIgnoreJointsScaleTracks>(state);
}
// Switches a controller flag and has no getter beside it in the class, so a script that needs the
// state later has to remember what it set.
int AIScriptAPI_animation_enablePlayback(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIAnimation::EnablePlayback>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
