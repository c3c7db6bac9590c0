// Fuzz target of the mesh subset record loader. Input: a byte whose value modulo 10, plus 1, is
// the mesh file version (1 to 10), then one subset record. A loaded subset is copied; the copy is
// welded, given flat and smooth normals and cubic coordinates; the subset is saved and loaded
// again in the latest layout.
#include <cstdint>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;
using Velmora::Fuzz::MemoryFile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    InputCursor input(data, size);
    const u8 version = u8(input.TakeU8() % 10 + 1);
    MemoryFile file(input.GetRest(), input.GetRestSize());
    if (!file.IsOpened()) return 0;
    GFXMeshSubset subset;
    subset.Load(file.Get(), version);
    subset.ComputeBoundingBox();

    GFXMeshSubset copy;
    copy.Copy(&subset);
    copy.BuildIB();
    copy.OptimizeIB();
    copy.AverageNormals();
    copy.ComputeAverageNormals();
    copy.SmoothNormals(0.7f);
    copy.ComputeTexCoordsCubic(2.0f);
    copy.ComputeNormals();
    copy.RemoveIB();

    MemoryFile saved(Velmora::Fuzz::kSaveReserve);
    if (!saved.IsOpened() || !subset.Save(saved.Get())) return 0;
    saved.Get().SetPosition(0);
    GFXMeshSubset again;
    again.Load(saved.Get(), 10);
    return 0;
}
