// sound.isPlaying and sound.getSpatializationGain from a Lua loop, 10^6 calls each, through the
// package's bindings against bare Lua C functions that find the object by the same handle path and
// make the same controller read or gain computation. The object's controller holds a bank with one
// sound whose record exists (no device plays it); the game's audio listener stands 5 away.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::NativeSetup;

namespace {

// The controller of the object handle at index 1, as the package finds it.
SoundController* BareController(lua_State* state) {
    // The handle is resolved by the shared bench helper, and an unusable argument comes back as
    // null, so the flags are read only after that test.
    const Object* object = Velmora::Bench::BareObjectArgument(state);
    // The flag decides whether the object has a controller. An object without it gives null, just
    // as a missing object does, and both callers below test for null before using the result.
    return object && (object->GetFlags() & Object::kFlagHasSoundController) ? object->GetSoundController() : nullptr;
}

// Answers false when there is no controller, since the && stops before IsSoundPlaying is called.
// The loop passes 0 as the second argument, the index under which the bell's sound is put in its
// bank.
int BareIsPlaying(lua_State* state) {
    const SoundController* controller = BareController(state);
    lua_pushboolean(state, controller && controller->IsSoundPlaying(static_cast<u32>(lua_tonumber(state, 2))));
    return 1;
}

int BareGain(lua_State* state) {
    const SoundController* controller = BareController(state);
    const Game* game = Kernel::GetInstance()->GetCurrentGame();
    const Object* listener = game ? game->GetGlobalAudioListenerObject() : nullptr;
    // Full gain is the answer whenever a condition below fails: no controller, distance
    // attenuation off, or no listener in the game.
    float gain = 1.0f;
    if (controller && (controller->GetFlags() & SoundController::kFlagDistanceAttenuation) && listener) {
        // Both positions are taken in global space. An offset of (3, 4, 0) gives sqrt(9 + 16) = 5.
        const float d = (controller->GetObject()->GetTransform().ComputeGlobalTranslation() -
                         listener->GetTransform().ComputeGlobalTranslation())
                            .GetLength();
        // When the two objects practically coincide, the gain stays 1 and no distance near zero
        // reaches the gain computation.
        if (d > 0.000001f)
            gain = SNDDevice::ComputeSourceGainFromDistance(d, controller->GetRolloffFactor(),
                                                            controller->GetReferenceDistance());
    }
    lua_pushnumber(state, gain);
    return 1;
}

// A running game holding one handle on the bell, and its audio listener 5 away.
class BellSetup {
public:
    // Any failure on the way leaves iHandle at 0, which IsReady reports, so a half-built setup is
    // never measured.
    BellSetup() {
        if (!oNative.Stack()) return;
        ObjectFactory* objects = Kernel::GetInstance()->GetObjectFactory();
        ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
        pBell = objects->CreateObject(Object::kTypeDummy, 1);
        pListener = objects->CreateObject(Object::kTypeDummy, 2);
        auto* bank = static_cast<SoundBank*>(
            resources->CreatePersistantResource(Resource::kTypeSoundBank, String("BenchBells"), false));
        Resource* sound = resources->CreatePersistantResource(Resource::kTypeSound, String("BenchDing"), false);
        // The order of the chain matters: the bank is used only once it and the sound are known to
        // exist, and the controller is created last, after everything it needs.
        const bool made = pBell && pListener && bank && sound && bank->SetSound(0, static_cast<SNDSound*>(sound)) &&
                          pBell->CreateSoundController();
        if (made) {
            SoundController* controller = pBell->GetSoundController();
            controller->SetSoundBank(bank);
            // The sound's record, with no channel.
            controller->SetSoundVolume(0, 1.0f);
            // Without this flag BareGain would return 1 at once, and its loop would time neither
            // the distance nor the gain computation.
            controller->EnableDistanceAttenuation(true);
            controller->SetAttenuationReferenceDistance(2.0f);
            pListener->GetTransform().SetTranslation(Vector3(3.0f, 4.0f, 0.0f), kGlobalSpace);
            Kernel::GetInstance()->GetCurrentGame()->SetGlobalAudioListenerObject(pListener);
            // Made as the last step, so a valid handle also means that the bank, the record and
            // the listener are in place.
            iHandle = oNative.Stack()->CreateTemporaryHandle(AIStack::kHandleObject, pBell, false);
        }
        // The references held by this constructor are dropped whether or not the setup succeeded,
        // hence outside the branch above.
        if (sound) sound->Release();
        if (bank) bank->Release();
    }
    ~BellSetup() {
        // The game lets go of the listener before the listener is released, so that it does not
        // keep a pointer to an object that may be gone. After an early return from the constructor
        // both object pointers are still null and are skipped.
        if (Game* game = Kernel::GetInstance()->GetCurrentGame()) game->SetGlobalAudioListenerObject(nullptr);
        if (pBell) pBell->Release();
        if (pListener) pListener->Release();
    }
    u32 GetHandle() const { return iHandle; }
    bool IsReady() const { return iHandle != 0 && iHandle != AIStack::kInvalidHandle; }

private:
    // Declared first, so it is built before the constructor's body uses it and destroyed only
    // after the destructor's body has released the objects.
    NativeSetup oNative;
    Object* pBell = nullptr;
    Object* pListener = nullptr;
    u32 iHandle = 0;
};

// The setup is a local of this function, so the object behind the handle lives until the loop has
// finished.
void RunLoop(benchmark::State& bench, lua_CFunction function, const char* loop) {
    BellSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game, bell or bank");
    Velmora::Bench::RunMillionCallLoop(bench, Velmora::Bench::NewHandleCallState(function, setup.GetHandle()), loop);
}

// Copying the globals f and h into locals keeps global table lookups out of the million calls. The
// package and the bare function run the same text, so the loop's own cost is equal on both sides.
const char* const kIsPlayingLoop = "local f, h = f, h for i = 1, 1000000 do local b = f ( h, 0 ) end";
const char* const kGainLoop = "local f, h = f, h for i = 1, 1000000 do local g = f ( h ) end";

void BM_SoundIsPlaying(benchmark::State& bench) { RunLoop(bench, AIScriptAPI_sound_isPlaying, kIsPlayingLoop); }
void BM_SoundIsPlayingBare(benchmark::State& bench) { RunLoop(bench, BareIsPlaying, kIsPlayingLoop); }
void BM_SoundGetSpatializationGain(benchmark::State& bench) {
    RunLoop(bench, AIScriptAPI_sound_getSpatializationGain, kGainLoop);
}
void BM_SoundGetSpatializationGainBare(benchmark::State& bench) { RunLoop(bench, BareGain, kGainLoop); }

}  // namespace

// One run of the loop makes 1,000,000 calls, so 1 ms reads as 1 ns per call.
BENCHMARK(BM_SoundIsPlaying)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundIsPlayingBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundGetSpatializationGain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundGetSpatializationGainBare)->Unit(benchmark::kMillisecond);
