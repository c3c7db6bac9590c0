// The "hud" package's operations on a user's HUD sounds and cursor, free of Lua so that the script
// rows and their native twins call the same code. The bank rows take the current user for a null
// one; every other row wants a local user's handle. Volumes are the scripts' 0 to 255, fades their
// milliseconds, sound indices the bank's identifiers (unknown ones change nothing), the cursor in
// percent of the viewport. With no user a setter does nothing and a getter gives its default.
#pragma once

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDComponent.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;

class AIScriptAPIHUDSounds {
public:
    // No name removes the bank (true); a name that loads no sound bank keeps it (false). A change
    // of bank stops the old one's sounds at once.
    static bool SetSoundBank(GamePlayer* user, StringView name);
    static String GetSoundBankName(GamePlayer* user);
    // A sound that plays on unpaused and not fading out is left as it is.
    static void PlaySound(GamePlayer* user, u32 index, float volume, bool loop, float fadeMs);
    static void PauseSound(GamePlayer* user, u32 index, float fadeMs);
    static void ResumeSound(GamePlayer* user, u32 index, float fadeMs);
    static void StopSound(GamePlayer* user, u32 index, float fadeMs);
    static void StopAllSounds(GamePlayer* user, float fadeMs);
    // At once, whatever the fade.
    static void SetSoundVolume(GamePlayer* user, u32 index, float volume, float fadeMs);
    // 0 to 255.
    static float GetSoundPlaybackProgress(GamePlayer* user, u32 index);
    // Playing while it holds a channel, paused ones too.
    static bool IsSoundPlaying(GamePlayer* user, u32 index);
    static bool IsSoundPaused(GamePlayer* user, u32 index);
    // The resource name of the bank's sound, "" for none.
    static String GetSoundName(GamePlayer* user, u32 index);

    static void SetCursorVisible(GamePlayer* user, bool visible);
    static void SetCursorPosition(GamePlayer* user, float x, float y);
    // 50, 50 for no user.
    static AIScriptAPIHUDPair GetCursorPosition(GamePlayer* user);
    // The low 8 bits of the truncated number; kCursorShapeNone gives the choice back to the HUD.
    static void ForceCursorShape(GamePlayer* user, u32 shape);
};

}  // namespace EngineCore
}  // namespace Velmora
