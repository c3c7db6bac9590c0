// The operations of the "microphone" package, free of Lua so that its native bindings call them
// too: audio capture, its spectrum and recordings on the kernel's sound device, and the current
// user's diffusion list. Without a sound device the capture calls do nothing or give false or 0;
// without a current game or user the diffusion calls give false, 0 or no identifier.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPIMicrophone {
public:
    // The largest spectrum width the sound device keeps.
    static constexpr u32 kMaxSpectrumWidth = 256;

    static void SetRate(u32 rate);
    static bool Enable(bool enable);
    static float GetActivityLevel();
    static bool EnableSpectrumAnalyzer(bool enable);
    // A width rounded to a power of two: 0 gives 2, a power of two stays, any other width goes to
    // the nearer of the powers just below and just above it (the lower one on a tie). A width of
    // 2^31 or more has no power above it in 32 bits and gives the largest width kept.
    static u32 RoundSpectrumWidth(u32 width);
    static void SetSpectrumWidth(u32 width);
    static u32 GetSpectrumWidth();
    // Appends one number per spectrum level to table, after what it holds. False, nothing
    // written, while the analyser is off or without a table.
    static bool AppendSpectrumLevels(AIVariable::Table* table);
    static void SetRecordingQuality(float quality);
    // Records into the cache file of the name with the music extension when it stops.
    static bool StartRecordingAsMusic(StringView name);
    static bool StartDiffusion();
    // Ends a recording of either kind.
    static void StopRecording();

    static bool AddUserToDiffusionList(u32 userID);
    static void RemoveUserFromDiffusionList(u32 userID);
    static bool IsUserInDiffusionList(u32 userID);
    static void EmptyDiffusionList();
    static u32 GetDiffusionListUserCount();
    // False when index is not below the count.
    static bool GetDiffusionListUserIDAt(u32 index, u32& userID);
};

}  // namespace EngineCore
}  // namespace Velmora
