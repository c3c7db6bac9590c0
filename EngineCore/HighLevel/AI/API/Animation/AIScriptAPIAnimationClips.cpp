// The "animation" package's object channel rows and the queries on the clips of the controller's
// bank.
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPIAnimation.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimChannel.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The controller flag that marks the object channel's track of that type unused; 0 for a type
// other than translation (1), rotation (2) and scale (3).
u32 UnusedTrackFlag(u32 trackType) {
    // Only the low 8 bits choose the case, so 257 counts as translation and 256 falls to the
    // default.
    switch (static_cast<u8>(trackType)) {
        case 1:
            return AnimController::kFlagObjectIgnoreTranslation;
        case 2:
            return AnimController::kFlagObjectIgnoreRotation;
        case 3:
            return AnimController::kFlagObjectIgnoreScale;
        default:
            // Zero is no flag at all, so callers can refuse an unknown type with a single test
            // before they touch the flag word.
            return 0;
    }
}

// Same 8-bit cut as UnusedTrackFlag, so both agree on which integers mean translation.
bool IsTranslationTrack(u32 trackType) { return static_cast<u8>(trackType) == 1; }

// A translation-only flag of the controller.
void SetTranslationFlag(Object* object, u32 trackType, u32 flag, bool on) {
    AnimController* controller = AIScriptAPIAnimation::GetController(object);
    // For rotation, scale or an unknown type nothing is written, since the flag passed in belongs
    // to translation alone. Otherwise one bit changes and the rest of the word is kept.
    if (controller && IsTranslationTrack(trackType))
        controller->SetFlags(on ? controller->GetFlags() | flag : controller->GetFlags() & ~flag);
}
bool GetTranslationFlag(Object* object, u32 trackType, u32 flag) {
    const AnimController* controller = AIScriptAPIAnimation::GetController(object);
    return controller && IsTranslationTrack(trackType) && (controller->GetFlags() & flag);
}

// The bank's clip under the low 8 bits of the index; null without controller, bank or clip.
const AnimClip* ClipOf(Object* object, u32 clip) {
    const AnimController* controller = AIScriptAPIAnimation::GetController(object);
    const AnimBank* bank = controller ? controller->GetAnimBank() : nullptr;
    // The index is cut to 8 bits before the bank is asked, so clip 256 finds clip 0. A controller
    // may have no bank, hence the separate test.
    return bank ? bank->GetClip(static_cast<u8>(clip)) : nullptr;
}

// The clip's channel at a position; null past its channels.
const AnimChannel* ChannelOf(Object* object, u32 clip, u32 channel) {
    const AnimClip* found = ClipOf(object, clip);
    // The position is compared with the count before GetChannelAt is called. In a clip of 3
    // channels, positions 0 to 2 are found and 3 gives null; the channel number is not cut to 8
    // bits as the clip index is.
    return found && channel < found->GetChannelCount() ? &found->GetChannelAt(channel) : nullptr;
}
}  // namespace

void AIScriptAPIAnimation::SetObjectChannel(Object* object, StringView name) {
    AnimController* controller = GetController(object);
    if (!controller) return;
    String copy;
    // The controller is given a String, so the view is copied by its character count instead of
    // relying on a closing NUL.
    copy.AddData(name.GetCharCount(), name.GetText());
    controller->SetObjectChannel(copy);
}

void AIScriptAPIAnimation::SetObjectChannelUseTrack(Object* object, u32 trackType, bool use) {
    AnimController* controller = GetController(object);
    const u32 flag = UnusedTrackFlag(trackType);
    // The stored bit means ignore, so the sense is turned round: using the track clears the bit
    // and not using it sets the bit. An unknown type has flag 0 and is left out.
    if (controller && flag) controller->SetFlags(use ? controller->GetFlags() & ~flag : controller->GetFlags() | flag);
}
bool AIScriptAPIAnimation::GetObjectChannelUseTrack(Object* object, u32 trackType) {
    const AnimController* controller = GetController(object);
    const u32 flag = UnusedTrackFlag(trackType);
    // The flag has to be non-zero before its bit is tested: without that, an unknown type would
    // find no ignore bit set and be reported as used.
    return controller && flag && !(controller->GetFlags() & flag);
}
void AIScriptAPIAnimation::SetObjectChannelUseTrackIncrementalUpdates(Object* object, u32 trackType, bool use) {
    // Unlike the ignore bits, this one is stored in its plain sense, so use goes through without
    // being turned round.
    SetTranslationFlag(object, trackType, AnimController::kFlagObjectIncrementalTranslation, use);
}
bool AIScriptAPIAnimation::GetObjectChannelUseTrackIncrementalUpdates(Object* object, u32 trackType) {
    return GetTranslationFlag(object, trackType, AnimController::kFlagObjectIncrementalTranslation);
}
void AIScriptAPIAnimation::SetObjectChannelUseTrackFullPlaybackLevels(Object* object, u32 trackType, bool use) {
    SetTranslationFlag(object, trackType, AnimController::kFlagObjectFullLevelTranslation, use);
}
bool AIScriptAPIAnimation::GetObjectChannelUseTrackFullPlaybackLevels(Object* object, u32 trackType) {
    return GetTranslationFlag(object, trackType, AnimController::kFlagObjectFullLevelTranslation);
}

u32 AIScriptAPIAnimation::GetClipKeyFrameRangeMin(Object* object, u32 clip) {
    const AnimClip* found = ClipOf(object, clip);
    // A missing clip gives 0 here and for the maximum too, which looks the same as a range holding
    // only frame 0.
    return found ? found->GetFirstKeyFrame() : 0;
}
u32 AIScriptAPIAnimation::GetClipKeyFrameRangeMax(Object* object, u32 clip) {
    const AnimClip* found = ClipOf(object, clip);
    return found ? found->GetLastKeyFrame() : 0;
}
u32 AIScriptAPIAnimation::GetClipChannelCount(Object* object, u32 clip) {
    const AnimClip* found = ClipOf(object, clip);
    // A loop over positions from 0 up to this count stays within what ChannelOf accepts, and runs
    // zero times for a missing clip.
    return found ? found->GetChannelCount() : 0;
}
String AIScriptAPIAnimation::GetClipChannelName(Object* object, u32 clip, u32 channel) {
    const AnimChannel* found = ChannelOf(object, clip, channel);
    return found ? found->GetName() : String();
}
bool AIScriptAPIAnimation::GetClipChannelHasTrack(Object* object, u32 clip, u32 channel, u32 trackType) {
    const AnimChannel* found = ChannelOf(object, clip, channel);
    // The modulo keeps the shift below 32, the width of the widened mask, since a larger shift is
    // undefined. With mask 0x0006, types 1 and 2 answer true, 3 answers false and 34 acts as 2;
    // types 16 to 31 meet only zero bits.
    return found && ((u32(found->GetTrackMask()) >> (trackType % 32)) & 1u);
}
String AIScriptAPIAnimation::GetClipName(Object* object, u32 clip) {
    const AnimClip* found = ClipOf(object, clip);
    return found ? found->GetName() : String();
}

}  // namespace EngineCore
}  // namespace Velmora
