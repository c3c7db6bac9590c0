// Fuzz target of the sound bank loader. Input: a whole bank file (engine header, count, entries).
// The sounds "a" and "b" are registered so that entries naming them fill the bank; a bank that
// loads is saved and loaded again.
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    if (!factory) return 0;
    // The factory's tables keep these until the scope releases every registered resource.
    factory->CreatePersistantResource(Resource::kTypeSound, String("a"));
    factory->CreatePersistantResource(Resource::kTypeSound, String("b"));
    if (Velmora::Fuzz::WriteScratchFile("Resources/SoundBanks/Fuzz.snb", data, size).empty()) return 0;

    SoundBank* bank = nullptr;
    if (!SoundBank::Create(&bank)) return 0;
    bank->SetName(String("Fuzz"));
    if (bank->Load()) {
        const u32 count = bank->GetSoundCount();
        if (count != 0 && bank->GetSoundIDLimit() != bank->GetSoundIDAt(count - 1) + 1) std::abort();
        if (bank->GetSoundIDLimit() > SoundBank::kSoundIDCount) std::abort();
        if (bank->Save(String()) && (!bank->Load() || bank->GetSoundCount() != count)) std::abort();
    } else if (bank->GetSoundCount() != 0) {
        std::abort();
    }
    bank->Release();
    return 0;
}
