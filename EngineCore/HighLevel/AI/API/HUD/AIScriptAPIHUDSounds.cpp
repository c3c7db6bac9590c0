// The "hud" package's sound bank, sounds and cursor.
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDSounds.h"

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"

namespace Velmora {
namespace EngineCore {

bool AIScriptAPIHUDSounds::SetSoundBank(GamePlayer* user, StringView name) {
    HUDTree* tree = AIScriptAPIHUD::FallbackTree(user);
    // Without a tree the name is not looked up and the result is false, even for an empty name
    // that would otherwise remove the bank.
    return tree && AIScriptAPIHUD::SetNamedResource<SoundBank>(Resource::kTypeSoundBank, name,
                                                               [tree](SoundBank* bank) { tree->SetSoundBank(bank); });
}

String AIScriptAPIHUDSounds::GetSoundBankName(GamePlayer* user) {
    const HUDTree* tree = AIScriptAPIHUD::FallbackTree(user);
    // No tree and no bank give the same empty name, so a script cannot tell them apart here.
    return tree && tree->GetSoundBank() ? tree->GetSoundBank()->GetName() : String();
}

void AIScriptAPIHUDSounds::PlaySound(GamePlayer* user, u32 index, float volume, bool loop, float fadeMs) {
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user))
        tree->PlayASound(index, AIScriptAPIHUDUnits::VolumeToHUD(volume), loop,
                         AIScriptAPIHUDUnits::MillisecondsToSeconds(fadeMs));
}

void AIScriptAPIHUDSounds::PauseSound(GamePlayer* user, u32 index, float fadeMs) {
    // A fade of 250 reaches the tree as 0.25 seconds; resuming and stopping convert it the same
    // way.
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user))
        tree->PauseSound(index, AIScriptAPIHUDUnits::MillisecondsToSeconds(fadeMs));
}

void AIScriptAPIHUDSounds::ResumeSound(GamePlayer* user, u32 index, float fadeMs) {
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user))
        tree->ResumeSound(index, AIScriptAPIHUDUnits::MillisecondsToSeconds(fadeMs));
}

void AIScriptAPIHUDSounds::StopSound(GamePlayer* user, u32 index, float fadeMs) {
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user))
        tree->StopSound(index, AIScriptAPIHUDUnits::MillisecondsToSeconds(fadeMs));
}

void AIScriptAPIHUDSounds::StopAllSounds(GamePlayer* user, float fadeMs) {
    // Takes no index: the one call covers the sounds of the user's whole tree.
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user))
        tree->StopAllSounds(AIScriptAPIHUDUnits::MillisecondsToSeconds(fadeMs));
}

void AIScriptAPIHUDSounds::SetSoundVolume(GamePlayer* user, u32 index, float volume, float fadeMs) {
    // Uses the same volume conversion as PlaySound, so a number means the same loudness in both.
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user))
        tree->SetSoundVolume(index, AIScriptAPIHUDUnits::VolumeToHUD(volume),
                             AIScriptAPIHUDUnits::MillisecondsToSeconds(fadeMs));
}

float AIScriptAPIHUDSounds::GetSoundPlaybackProgress(GamePlayer* user, u32 index) {
    const HUDTree* tree = AIScriptAPIHUD::UserTree(user);
    // Scales the tree's fraction without rounding: 0.25 gives 63.75.
    return tree ? tree->GetSoundPlaybackProgress(index) * 255.0f : 0.0f;
}

bool AIScriptAPIHUDSounds::IsSoundPlaying(GamePlayer* user, u32 index) {
    const HUDTree* tree = AIScriptAPIHUD::UserTree(user);
    return tree && tree->IsSoundPlaying(index);
}

bool AIScriptAPIHUDSounds::IsSoundPaused(GamePlayer* user, u32 index) {
    const HUDTree* tree = AIScriptAPIHUD::UserTree(user);
    // A paused sound that holds its channel is also reported by IsSoundPlaying, so a script that
    // wants only running sounds must ask both.
    return tree && tree->IsSoundPaused(index);
}

String AIScriptAPIHUDSounds::GetSoundName(GamePlayer* user, u32 index) {
    const HUDTree* tree = AIScriptAPIHUD::UserTree(user);
    // Tree, bank and sound are tested in turn, and a gap at any step ends in the empty name. The
    // tree comes from UserTree, so a null user is not replaced by the current one as it is in
    // GetSoundBankName.
    const SNDSound* sound = tree && tree->GetSoundBank() ? tree->GetSoundBank()->GetSound(index) : nullptr;
    return sound ? sound->GetName() : String();
}

void AIScriptAPIHUDSounds::SetCursorVisible(GamePlayer* user, bool visible) {
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user)) tree->SetCursorVisible(visible);
}

void AIScriptAPIHUDSounds::SetCursorPosition(GamePlayer* user, float x, float y) {
    // Percent is turned into the tree's own coordinates here and turned back in GetCursorPosition;
    // the two conversions must stay inverse for a script to read back what it set.
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user)) tree->SetCursorPosition(AIScriptAPIHUDUnits::PointToHUD(x, y));
}

AIScriptAPIHUDPair AIScriptAPIHUDSounds::GetCursorPosition(GamePlayer* user) {
    const HUDTree* tree = AIScriptAPIHUD::UserTree(user);
    // The middle of the viewport in percent, the unit scripts get from the normal path too.
    if (!tree) return {50.0f, 50.0f};
    return {AIScriptAPIHUDUnits::PositionFromHUD(tree->GetCursorPosition().x),
            AIScriptAPIHUDUnits::PositionFromHUD(tree->GetCursorPosition().y)};
}

void AIScriptAPIHUDSounds::ForceCursorShape(GamePlayer* user, u32 shape) {
    // Numbers above 255 wrap: 256 selects the same shape as 0, and 257 the same as 1.
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user)) tree->ForceCursorShape(AIScriptAPIHUDUnits::Byte(shape));
}

}  // namespace EngineCore
}  // namespace Velmora
