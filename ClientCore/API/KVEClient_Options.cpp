// The C interface's options: the window and quality options, the game's options, the cache and
// saves folders, and the sound switch.
#include <cstdint>
#include <cstring>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::ClientEngine;
using Velmora::ClientCore::KVEClientInstance;
using Velmora::ClientCore::OptionsManager;

namespace {

// Passes settings from a C host on to the engine objects that hold them. Every call looks up the
// engine or the kernel afresh through KVEClientInstance, tests each pointer on the way to the
// manager or device, and returns silently when one is null. A value set too early is therefore
// dropped, not kept for later. Game options take one more step, since GameOptionWord turns the
// host's float into the 32-bit word that SetGameOption receives.
OptionsManager* EngineOptions() {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    return engine ? engine->GetOptionsManager() : nullptr;
}

// The game reads these options as floats: they travel as the float's own bits.
bool IsFloatGameOption(u32 option) {
    // Both ends of the range count: 63 and 70 are floats, while 62 and 71 are converted to
    // integers. A float option left out here would lose its fraction, so 0.5 would arrive as 0.
    return option == 24 || option == 31 || option == 32 || option == 36 || (option >= 63 && option <= 70);
}

// Truncated toward zero; a value no 64-bit integer holds (NaN included) gives the smallest one,
// as the processor's conversion does.
s64 TruncateTo64(float value) {
    // The test is negated so that NaN, which fails both comparisons, lands here too. Casting such
    // values directly would be undefined behaviour.
    if (!(value > -9223372036854775808.0f && value < 9223372036854775808.0f)) return INT64_MIN;
    return static_cast<s64>(value);
}

// The word of a game option.
u32 GameOptionWord(u32 option, float value) {
    if (IsFloatGameOption(option)) {
        u32 bits;
        // Copies the bits without converting the number: 1.0 becomes 0x3F800000, not 1.
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
    const s64 whole = TruncateTo64(value);
    // Option 10 must fit a signed 32-bit integer: 3000000000 does not, so it becomes 0x80000000.
    if (option == 10) return static_cast<u32>(whole >= INT32_MIN && whole <= INT32_MAX ? whole : INT32_MIN);
    // The others keep the low 32 bits: 3000000000 stays 0xB2D05E00, and -1 becomes 0xFFFFFFFF.
    return static_cast<u32>(static_cast<u64>(whole));
}

}  // namespace

extern "C" {

void KVEClient_SetOption(unsigned int code, int value) {
    OptionsManager* options = EngineOptions();
    if (!options) return;
    switch (code) {
        case KVEClient_Option_PosX:
            options->SetPosX(static_cast<s16>(value));
            break;
        case KVEClient_Option_PosY:
            options->SetPosY(static_cast<s16>(value));
            break;
        case KVEClient_Option_Width:
            // The cast keeps the low 16 bits without a range check: 70000 arrives as 4464.
            options->SetWidth(static_cast<u16>(value));
            break;
        case KVEClient_Option_Height:
            options->SetHeight(static_cast<u16>(value));
            break;
        case KVEClient_Option_AllowFullScreen:
            options->SetAllowFullScreen(value != 0);
            break;
        case KVEClient_Option_ForceFailsafe:
            options->SetForceFailsafe(value != 0);
            break;
        case KVEClient_Option_AALevel:
            options->SetAppAALevel(static_cast<s16>(value));
            break;
        case KVEClient_Option_ShadowLevel:
            options->SetAppShadowLevel(value);
            break;
        case KVEClient_Option_PostRELevel:
            options->SetAppPostRELevel(value);
            break;
        case KVEClient_Option_ReflectLevel:
            options->SetAppReflectLevel(value);
            break;
        default:
            break;
    }
}

void KVEClient_SetGameOption(unsigned int option, float value) {
    if (OptionsManager* options = EngineOptions()) options->SetGameOption(option, GameOptionWord(option, value));
}

void KVEClient_SetCachePath(const char* path) {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    if (engine && engine->GetCacheManager())
        engine->GetCacheManager()->SetUserCachePath(String(KVEClientInstance::Text(path)));
}

void KVEClient_SetSavesPath(const char* path) {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    if (engine && engine->GetGameManager())
        engine->GetGameManager()->SetUserSavesPath(String(KVEClientInstance::Text(path)));
}

void KVEClient_SetAudioDisabled(void) {
    const Kernel* kernel = KVEClientInstance::GetInitializedKernel();
    // The call takes no argument, so it can only turn sound off.
    if (kernel && kernel->GetSNDDevice()) kernel->GetSNDDevice()->SetDriver(SNDDevice::kDriverNone);
}

}  // extern "C"
