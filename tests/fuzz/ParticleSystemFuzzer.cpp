// Fuzz target of the particle system loader. Input: a whole par file (engine header and the fields
// of versions 1 to 17). A system that loads is saved and loaded again, then played by a synchronous
// emitter for a few frames, the negative-delay pre-run and every emitter shape included.
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;

namespace {
// Keeps each input quick: the pre-run may take 10,000 steps.
constexpr u16 kEmitterLimit = 32;

void Play(GFXParticleSystem* system) {
    system->SetSystemUseSynchronousUpdate(true);
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(system);
    emitter.SetMaxCountLimit(kEmitterLimit);
    emitter.Play();
    for (u32 frame = 0; frame < 4; ++frame) {
        emitter.RunOneFrame(0.05f, false, nullptr);
        if (emitter.GetParticleCount() > emitter.GetCapacity() || emitter.GetCapacity() > kEmitterLimit) std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    if (Velmora::Fuzz::WriteScratchFile("Resources/Particles/Fuzz.par", data, size).empty()) return 0;

    GFXParticleSystem* system = nullptr;
    if (!GFXParticleSystem::Create(&system)) return 0;
    system->SetName(String("Fuzz"));
    if (system->Load()) {
        const u16 count = system->GetSettings().iMaxCount;
        const u32 flags = system->GetFlags();
        if (system->Save(String()) &&
            (!system->Load() || system->GetSettings().iMaxCount != count || system->GetFlags() != flags))
            std::abort();
        Play(system);
    }
    system->Release();
    return 0;
}
