// Fuzz target of the scene file (.scn) loader. Input: a whole scene file, loaded the way the
// player loads a scene by name (header, body, object updates, sectorisation when the file has no
// usable tree), then saved. The mesh "Rock" and the material "Stone" are registered for the
// shapes' mesh instances.
#include <cstdint>
#include <string>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;
using Velmora::Fuzz::MemoryFile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    if (Velmora::Fuzz::WriteScratchFile("Scenes/Fuzz.scn", data, size).empty()) return 0;
    Velmora::Fuzz::RegisterShapeResources();
    SceneFactory* factory = Kernel::GetInstance()->GetSceneFactory();
    Scene* scene = factory ? factory->CreateTemporaryScene(nullptr) : nullptr;
    if (!scene) return 0;
    scene->SetName(String("Fuzz"));
    if (scene->Load(false)) {
        MemoryFile saved(Velmora::Fuzz::kSaveReserve);
        if (saved.IsOpened()) scene->Save(saved.Get());
    }
    scene->Release();
    return 0;
}
