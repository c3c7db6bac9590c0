// The "microphone" package's operations on the kernel's SNDDevice and the current user's
// GamePlayer.
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPIMicrophone.h"

#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIApplication.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Forwards microphone operations to one of two owners, looked up afresh on each call: the kernel's
// sound device for capture, spectrum and recordings, and the current user's GamePlayer for the
// diffusion list. Nothing is kept here between calls, so a change of device or user is picked up
// by the next one. The owner is tested for null before it is used. The work done on this side is
// the rounding of a spectrum width, the copy of the levels into a table and the search of the
// diffusion list.
SNDDevice* CaptureDevice() { return Kernel::GetInstance()->GetSNDDevice(); }
GamePlayer* CurrentUser() { return AIScriptAPIApplication::GetCurrentUser(); }
}  // namespace

void AIScriptAPIMicrophone::SetRate(u32 rate) {
    if (SNDDevice* device = CaptureDevice()) device->SetAudioCaptureFrequency(rate);
}

bool AIScriptAPIMicrophone::Enable(bool enable) {
    SNDDevice* device = CaptureDevice();
    // The result is the device's own answer, not the new state: false can mean no device or a
    // device that answered false, also when capture is being switched off.
    return device && device->EnableAudioCapture(enable);
}

float AIScriptAPIMicrophone::GetActivityLevel() {
    const SNDDevice* device = CaptureDevice();
    return device ? device->GetAudioCaptureActivityLevel() : 0.0f;
}

bool AIScriptAPIMicrophone::EnableSpectrumAnalyzer(bool enable) {
    SNDDevice* device = CaptureDevice();
    return device && device->EnableAudioCaptureSpectrumAnalyzer(enable);
}

u32 AIScriptAPIMicrophone::RoundSpectrumWidth(u32 width) {
    // Zero needs its own case: 0 & (0 - 1) is 0, so the power of two test below would let it
    // through as a width of 0.
    if (width == 0) return 2;
    // This has to come before the search: from 2^31 on, low would reach 2^31 and low << 1 would
    // wrap to 0, which spoils the comparison. 2^31 itself is a power of two but ends here too.
    if (width >= 0x80000000u) return kMaxSpectrumWidth;
    if ((width & (width - 1)) == 0) return width;
    // Climbs to the highest power of two below width; comparing with width / 2 keeps low from
    // passing width. For 7 the half is 3, so low goes 1, 2, 4 and stops.
    u32 low = 1;
    while (low <= width / 2) low <<= 1;
    const u32 high = low << 1;
    // With low 4 and high 8, 5 gives 4 (1 against 3), 6 gives 4 (2 against 2) and 7 gives 8 (3
    // against 1). The result is not capped here: 400 gives 512.
    return width - low > high - width ? high : low;
}

void AIScriptAPIMicrophone::SetSpectrumWidth(u32 width) {
    if (SNDDevice* device = CaptureDevice()) device->SetAudioCaptureSpectrumLevelCount(RoundSpectrumWidth(width));
}

u32 AIScriptAPIMicrophone::GetSpectrumWidth() {
    const SNDDevice* device = CaptureDevice();
    return device ? device->GetAudioCaptureSpectrumLevelCount() : 0;
}

bool AIScriptAPIMicrophone::AppendSpectrumLevels(AIVariable::Table* table) {
    const SNDDevice* device = CaptureDevice();
    if (!device || !device->IsAudioCaptureSpectrumAnalyzerEnabled() || !table) return false;
    const u32 count = device->GetAudioCaptureSpectrumLevelCount();
    // The room for the whole spectrum is made in one step and the levels then fill it from first
    // on: 4 levels with first at 10 go to 10 to 13. A failed append is caught before anything is
    // indexed.
    const u32 first = table->AddEmpty(count, true);
    if (first == kInvalidIndex) return false;
    for (u32 i = 0; i < count; ++i) (*table)[first + i].SetNumberValue(device->GetAudioCaptureSpectrumLevelAt(i));
    return true;
}

void AIScriptAPIMicrophone::SetRecordingQuality(float quality) {
    if (SNDDevice* device = CaptureDevice()) device->SetRecordingQuality(quality);
}

bool AIScriptAPIMicrophone::StartRecordingAsMusic(StringView name) {
    SNDDevice* device = CaptureDevice();
    return device && device->StartRecordingAsMusic(String(name.GetText()));
}

bool AIScriptAPIMicrophone::StartDiffusion() {
    SNDDevice* device = CaptureDevice();
    return device && device->StartRecordingAsStream();
}

void AIScriptAPIMicrophone::StopRecording() {
    if (SNDDevice* device = CaptureDevice()) device->StopRecording();
}

bool AIScriptAPIMicrophone::AddUserToDiffusionList(u32 userID) {
    GamePlayer* user = CurrentUser();
    return user && user->AddUserToSoundDiffusionList(userID);
}

void AIScriptAPIMicrophone::RemoveUserFromDiffusionList(u32 userID) {
    if (GamePlayer* user = CurrentUser()) user->RemoveUserFromSoundDiffusionList(userID);
}

bool AIScriptAPIMicrophone::IsUserInDiffusionList(u32 userID) {
    const GamePlayer* user = CurrentUser();
    if (!user) return false;
    // A linear search, so its cost grows with the list.
    for (u32 listed : user->GetSoundDiffusionList()) {
        if (listed == userID) return true;
    }
    return false;
}

void AIScriptAPIMicrophone::EmptyDiffusionList() {
    if (GamePlayer* user = CurrentUser()) user->EmptySoundDiffusionList();
}

u32 AIScriptAPIMicrophone::GetDiffusionListUserCount() {
    const GamePlayer* user = CurrentUser();
    return user ? user->GetSoundDiffusionList().GetCount() : 0;
}

bool AIScriptAPIMicrophone::GetDiffusionListUserIDAt(u32 index, u32& userID) {
    const GamePlayer* user = CurrentUser();
    // The bound is checked before the list is indexed, and userID is left as the caller set it
    // when the answer is false.
    if (!user || index >= user->GetSoundDiffusionList().GetCount()) return false;
    userID = user->GetSoundDiffusionList()[index];
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
