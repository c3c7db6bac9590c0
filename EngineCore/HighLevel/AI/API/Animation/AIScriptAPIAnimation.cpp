// The "animation" package's layer rows and whole-controller flags, over the object's animation
// controller.
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPIAnimation.h"

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The layer number a script gives: the low 8 bits of its integer.
u8 LayerOf(u32 layer) { return static_cast<u8>(layer); }

// The layer's fields when the object has a controller and the layer exists; null otherwise.
const AnimController::BlendLayer* ReadLayer(Object* object, u32 layer) {
    // Goes through GetController, so a null object and an object without the controller flag both
    // end here as a null controller.
    const AnimController* controller = AIScriptAPIAnimation::GetController(object);
    // The bound is tested on the cut-down number, before GetLayer is reached. Layer 8 is refused,
    // while 258 is cut to 2 and reads layer 2. Any new reader of a layer should come through here
    // to keep that order.
    return controller && LayerOf(layer) < AnimController::kLayerCount ? &controller->GetLayer(LayerOf(layer)) : nullptr;
}

// A layer field read back, or the default.
template <typename T, T AnimController::BlendLayer::*Field>
T LayerField(Object* object, u32 layer, T fallback) {
    // The field is a template argument, a pointer to member, so one body serves each getter whose
    // result type is exactly the field's type. Fields that need a conversion call ReadLayer
    // themselves.
    const AnimController::BlendLayer* fields = ReadLayer(object, layer);
    return fields ? fields->*Field : fallback;
}

// The boolean layer settings are bits of the one iFlags field, so they are masked out here and not
// read through LayerField. A missing controller or layer reads as a cleared bit.
bool LayerFlag(Object* object, u32 layer, u8 flag) {
    const AnimController::BlendLayer* fields = ReadLayer(object, layer);
    return fields && (fields->iFlags & flag) != 0;
}

// Reads the whole flag word, changes the one bit and writes the word back, so the other flags keep
// their values. With flags 0x5 and flag 0x4, on leaves 0x5 and off gives 0x1.
void SetControllerFlag(Object* object, u32 flag, bool on) {
    if (AnimController* controller = AIScriptAPIAnimation::GetController(object))
        controller->SetFlags(on ? controller->GetFlags() | flag : controller->GetFlags() & ~flag);
}
}  // namespace

AnimController* AIScriptAPIAnimation::GetController(Object* object) {
    // The object's flag is tested before the controller is asked for, and the other operations of
    // the package get their controller from here. An object without the flag therefore behaves
    // like no object at all.
    return object && (object->GetFlags() & Object::kFlagHasAnimController) ? object->GetAnimController() : nullptr;
}

// The controller's own operations ignore layers above 7.
#define AISCRIPTAPI_ANIMATION_LAYER_SETTER(Name, Type, Operation, Conversion) \
    void AIScriptAPIAnimation::Name(Object* object, u32 layer, Type value) {  \
        if (AnimController* controller = GetController(object))               \
            controller->Operation(LayerOf(layer), Conversion(value));         \
    }
// The conversions are macros so that the setter macro can take them by name: a function-like macro
// is expanded only once its parenthesis follows, which happens inside the setter's body. This one
// passes the value through unchanged.
#define AISCRIPTAPI_ANIMATION_AS_IS(value) value
// Cut to 8 bits first and only then made an enumerator, so 257 is stored as mode 1. No check is
// made that the result names a known mode.
#define AISCRIPTAPI_ANIMATION_PLAYBACK_MODE(value) static_cast<AnimController::PlaybackMode>(static_cast<u8>(value))
#define AISCRIPTAPI_ANIMATION_BLEND_MODE(value) static_cast<AnimController::BlendMode>(static_cast<u8>(value))
// Each line below defines one setter: method name, value type, controller operation and
// conversion. The layer is cut to 8 bits in the macro but not bounded there, and a missing
// controller makes the call do nothing. The macros are undefined after the last line, so a new
// setter of this shape has to stand above them.
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetCurrentClip, u32, ChangeClip, AISCRIPTAPI_ANIMATION_AS_IS)
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetPlaybackSpeed, float, ChangePlaybackSpeed, AISCRIPTAPI_ANIMATION_AS_IS)
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetPlaybackKeyFrameBegin, u32, ChangePlaybackKeyFrameBegin,
                                   AISCRIPTAPI_ANIMATION_AS_IS)
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetPlaybackKeyFrameEnd, u32, ChangePlaybackKeyFrameEnd, AISCRIPTAPI_ANIMATION_AS_IS)
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetPlaybackMode, u32, ChangePlaybackMode, AISCRIPTAPI_ANIMATION_PLAYBACK_MODE)
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetPlaybackBlendMode, u32, ChangeBlendMode, AISCRIPTAPI_ANIMATION_BLEND_MODE)
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetPlaybackCursor, float, SetPlaybackCursor, AISCRIPTAPI_ANIMATION_AS_IS)
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetSkeletonScale, float, ChangeSkeletonScale, AISCRIPTAPI_ANIMATION_AS_IS)
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetPlaybackIgnoreNotAnimatedChannels, bool, ChangePlaybackIgnoreNotAnimatedChannels,
                                   AISCRIPTAPI_ANIMATION_AS_IS)
AISCRIPTAPI_ANIMATION_LAYER_SETTER(SetPlaybackIgnoreIfCursorOutOfRange, bool, ChangePlaybackIgnoreIfCursorOutOfRange,
                                   AISCRIPTAPI_ANIMATION_AS_IS)
#undef AISCRIPTAPI_ANIMATION_LAYER_SETTER
#undef AISCRIPTAPI_ANIMATION_AS_IS
#undef AISCRIPTAPI_ANIMATION_PLAYBACK_MODE
#undef AISCRIPTAPI_ANIMATION_BLEND_MODE

void AIScriptAPIAnimation::SetPlaybackLevel(Object* object, u32 layer, float level, float fadeTime) {
    // Written out because it carries two values, which the one-value macro cannot take. Level and
    // fade time go on as given; the clamping is left to the controller.
    if (AnimController* controller = GetController(object))
        controller->ChangePlaybackLevel(LayerOf(layer), level, fadeTime);
}

void AIScriptAPIAnimation::MatchPlaybackCursor(Object* object, u32 layer, u32 otherLayer) {
    AnimController* controller = GetController(object);
    // The other layer is bounded here because GetLayer is called on it directly, while the target
    // layer is left to the controller's own check. The cursor is copied once: the two layers are
    // not tied together, and later changes to one do not reach the other.
    if (controller && LayerOf(otherLayer) < AnimController::kLayerCount)
        controller->SetPlaybackCursor(LayerOf(layer), controller->GetLayer(LayerOf(otherLayer)).fCursor);
}

u32 AIScriptAPIAnimation::GetCurrentClip(Object* object, u32 layer) {
    // The fallback 0 is also a possible clip index, so a caller cannot tell a missing layer from
    // one that plays clip 0.
    return LayerField<u32, &AnimController::BlendLayer::iClipIndex>(object, layer, 0);
}
float AIScriptAPIAnimation::GetPlaybackSpeed(Object* object, u32 layer) {
    return LayerField<float, &AnimController::BlendLayer::fSpeed>(object, layer, 0.0f);
}
float AIScriptAPIAnimation::GetPlaybackLevel(Object* object, u32 layer) {
    return LayerField<float, &AnimController::BlendLayer::fLevel>(object, layer, 0.0f);
}
u32 AIScriptAPIAnimation::GetPlaybackKeyFrameBegin(Object* object, u32 layer) {
    return LayerField<u32, &AnimController::BlendLayer::iKeyFrameBegin>(object, layer, 0);
}
u32 AIScriptAPIAnimation::GetPlaybackKeyFrameEnd(Object* object, u32 layer) {
    return LayerField<u32, &AnimController::BlendLayer::iKeyFrameEnd>(object, layer, 0);
}
u32 AIScriptAPIAnimation::GetPlaybackMode(Object* object, u32 layer) {
    const AnimController::BlendLayer* fields = ReadLayer(object, layer);
    // The field is an enumeration while scripts work with integers, so it is converted here rather
    // than read through LayerField.
    return fields ? static_cast<u32>(fields->ePlaybackMode) : 0;
}
u32 AIScriptAPIAnimation::GetPlaybackBlendMode(Object* object, u32 layer) {
    const AnimController::BlendLayer* fields = ReadLayer(object, layer);
    return fields ? static_cast<u32>(fields->eBlendMode) : 0;
}
float AIScriptAPIAnimation::GetPlaybackCursor(Object* object, u32 layer) {
    return LayerField<float, &AnimController::BlendLayer::fCursor>(object, layer, 0.0f);
}
float AIScriptAPIAnimation::GetSkeletonScale(Object* object, u32 layer) {
    // The fallback is 1, the scale that changes nothing, so a caller that multiplies by the result
    // is not thrown to zero by a missing layer.
    return LayerField<float, &AnimController::BlendLayer::fSkeletonScale>(object, layer, 1.0f);
}
bool AIScriptAPIAnimation::GetPlaybackIgnoreNotAnimatedChannels(Object* object, u32 layer) {
    return LayerFlag(object, layer, AnimController::kLayerFlagIgnoreNotAnimatedChannels);
}
bool AIScriptAPIAnimation::GetPlaybackIgnoreIfCursorOutOfRange(Object* object, u32 layer) {
    return LayerFlag(object, layer, AnimController::kLayerFlagIgnoreIfCursorOutOfRange);
}

void AIScriptAPIAnimation::SetPlaybackIgnoreJointsScaleTracks(Object* object, bool ignore) {
    SetControllerFlag(object, AnimController::kFlagIgnoreJointsScaleTracks, ignore);
}
bool AIScriptAPIAnimation::GetPlaybackIgnoreJointsScaleTracks(Object* object) {
    const AnimController* controller = GetController(object);
    // Kept on the controller's flag word and not on a layer, which is why no layer number is
    // taken.
    return controller && (controller->GetFlags() & AnimController::kFlagIgnoreJointsScaleTracks);
}
void AIScriptAPIAnimation::EnablePlayback(Object* object, bool enable) {
    // Only the playback bit changes here; the layers' clips, cursors and levels are not touched by
    // this call.
    SetControllerFlag(object, AnimController::kFlagPlaybackEnabled, enable);
}

}  // namespace EngineCore
}  // namespace Velmora
