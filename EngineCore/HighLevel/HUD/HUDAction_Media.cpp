// HUD action: the commands that play, pause and stop a component's movie clip, and play, pause,
// resume and stop the sounds of the tree's sound bank.
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Fade times are in milliseconds in the stream and in seconds for the tree: 500 becomes 0.5.
constexpr float kSoundSecondsPerMillisecond = 0.001f;
// Volumes of 0 to 255 become 0 to 1; larger numbers are not cut off here.
constexpr float kVolumeScale = 1.0f / 255.0f;
}  // namespace

// False means the type is not a media command and nothing was read; a missing component, clip or
// tree still counts as handled.
bool HUDAction::RunMediaCommand(u8 type) {
    switch (type) {
        case kCommandTypePlayMovie:
        case kCommandTypePauseMovie:
        case kCommandTypeStopMovie: {
            HUDElement* element = CommandRead_Element();
            SkipCommandArguments();
            MOVMovie* movie = element ? element->MovieGetClip() : nullptr;
            if (!movie) return true;
            if (type == kCommandTypePlayMovie)
                movie->Play();
            else if (type == kCommandTypePauseMovie)
                movie->Pause();
            else
                movie->Stop();
            return true;
        }
        case kCommandTypePlaySound: case kCommandTypePlaySoundLoop: case kCommandTypeStopSound:
        case kCommandTypePauseSound: case kCommandTypeResumeSound:
            break;
        default: return false;
    }
    // The id travels as a float, which holds whole numbers exactly up to 16777216.
    const u32 id = NumberToUnsigned(CommandRead_Number());
    const bool play = type == kCommandTypePlaySound || type == kCommandTypePlaySoundLoop;
    // Only the play commands carry a volume; reading one for the others would take their fade
    // instead.
    const float volume = play ? CommandRead_Number() * kVolumeScale : 0.0f;
    // The fade may be left out; without the peek the read would swallow the command's end marker.
    const float fade = PeekCommandArgumentType() != kArgumentTypeEnd ? CommandRead_Number() * kSoundSecondsPerMillisecond : 0.0f;
    SkipCommandArguments();
    if (!pTree) return true;
    switch (type) {
        case kCommandTypePlaySound: pTree->PlayASound(id, volume, false, fade); break;
        case kCommandTypePlaySoundLoop: pTree->PlayASound(id, volume, true, fade); break;
        case kCommandTypeStopSound: pTree->StopSound(id, fade); break;
        case kCommandTypePauseSound: pTree->PauseSound(id, fade); break;
        default: pTree->ResumeSound(id, fade); break;
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
