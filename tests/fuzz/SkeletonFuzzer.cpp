// Fuzz target of the skeleton loader. Input: a whole skeleton file (engine header, stored word,
// count, joint sections of versions 1 to 3). A skeleton that loads is posed through skinning data,
// saved and loaded again.
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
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
    if (Velmora::Fuzz::WriteScratchFile("Resources/Skeletons/Fuzz.ske", data, size).empty()) return 0;

    GFXSkeleton* skeleton = nullptr;
    if (!GFXSkeleton::Create(&skeleton)) return 0;
    skeleton->SetName(String("Fuzz"));
    if (skeleton->Load()) {
        const u32 count = skeleton->GetJointCount();
        if (count > GFXSkeleton::kMaxJointCount) std::abort();
        GFXSkinningData* pose = nullptr;
        if (GFXSkinningData::Create(&pose)) {
            pose->SetSkeleton(skeleton);
            if (pose->GetJointCount() != count) std::abort();
            pose->Lock(GFXSkinningData::kLockWrite);
            for (u32 i = 0; i < count; ++i) pose->GetJointAt(i).vRuntimeTranslation = Vector3(1.0f, 0.0f, 0.0f);
            pose->SetChanged();
            pose->Unlock();
            pose->Release();
        }
        if (skeleton->Save(String()) && (!skeleton->Load() || skeleton->GetJointCount() != count)) std::abort();
    }
    skeleton->Release();
    return 0;
}
