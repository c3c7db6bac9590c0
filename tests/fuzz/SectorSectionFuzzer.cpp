// Fuzz target of the sector-tree section of the scene file. Input: one byte, the scene file
// version the section is read as, then the section. The loaded tree then answers the queries a
// frame makes (sector of a point, frustum marks, overlaps) and is saved and loaded again.
#include <cstdint>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;
using Velmora::Fuzz::KernelScope;
using Velmora::Fuzz::MemoryFile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    InputCursor input(data, size);
    const u8 version = input.TakeU8();
    MemoryFile file(input.GetRest(), input.GetRestSize());
    if (!file.IsOpened()) return 0;

    SceneSectorManager manager;
    manager.Load(file.Get(), version);
    const u32 count = manager.GetSectorCount();
    if (count > 0) {
        const Box& root = manager.GetSector(0).oBox;
        manager.FindSector(root.min);
        manager.FindSector(root.max);
        manager.FindSector((root.min + root.max) * 0.5f);
        manager.MarkSectorsInFrustum(Frustum());
        for (u32 i = 0; i + 1 < count && i < 64; ++i) manager.AreSectorsOverlapping(i, i + 1);
        manager.AreSectorsOverlapping(0, count - 1);
    }
    MemoryFile saved(Velmora::Fuzz::kSaveReserve);
    if (saved.IsOpened() && manager.Save(saved.Get())) {
        saved.Get().SetPosition(0);
        SceneSectorManager again;
        again.Load(saved.Get(), Scene::kFileVersion);
    }
    return 0;
}
