// Fuzz target of the animation bank loader. Input: a whole bank file (engine header, count,
// entries). The clips "a" and "b" are registered so that entries naming them fill the bank; a bank
// that loads is saved and loaded again.
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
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
    factory->CreatePersistantResource(Resource::kTypeAnimClip, String("a"));
    factory->CreatePersistantResource(Resource::kTypeAnimClip, String("b"));
    if (Velmora::Fuzz::WriteScratchFile("Resources/AnimBanks/Fuzz.anb", data, size).empty()) return 0;

    AnimBank* bank = nullptr;
    if (!AnimBank::Create(&bank)) return 0;
    bank->SetName(String("Fuzz"));
    if (bank->Load()) {
        const u32 count = bank->GetClipCount();
        for (u32 i = 0; i < count; ++i) {
            if (!bank->GetClipAt(i) || bank->GetClip(bank->GetClipIndexAt(i)) != bank->GetClipAt(i)) std::abort();
        }
        if (bank->Save(String()) && (!bank->Load() || bank->GetClipCount() != count)) std::abort();
    }
    bank->Release();
    return 0;
}
