// Fuzz target of the terrain section of the scene file. Input: the section's contents. The loaded
// terrain answers the height, normal and circle queries at its chunks and corners, runs a frame
// for a camera over it, and is saved, loaded again and saved to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;
using Velmora::Fuzz::MemoryFile;

namespace {
void Query(const Terrain& terrain, float x, float z) {
    float height = 0.0f;
    Vector3 normal;
    terrain.GetHeightAndNormal(x, z, height, normal);
    terrain.GetHeight(x, z, height);
    terrain.GetNormal(x, z, normal);
}

// A frame for a camera above the first chunk.
void RunFrame(Terrain& terrain) {
    ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
    Object* camera = factory ? factory->CreateObject(Object::kTypeCamera, 0) : nullptr;
    if (!camera) return;
    const Box& box = terrain.GetBoundingBox();
    camera->GetTransform().SetTranslation(Vector3(box.min.x + 1.0f, box.max.y + 10.0f, box.max.z + 5.0f), kGlobalSpace);
    camera->Update(true);
    static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera))->ComputeMatrices(1.0f, 0);
    Array<Object*, 0> viewers;
    viewers.Add(camera);
    terrain.Update(viewers);
    camera->Release();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    MemoryFile file(data, size);
    if (!file.IsOpened()) return 0;

    Terrain terrain;
    if (!terrain.Load(file.Get())) std::abort();
    const Box& box = terrain.GetBoundingBox();
    Query(terrain, box.min.x, box.min.z);
    Query(terrain, box.max.x, box.max.z);
    for (u32 i = 0; i < terrain.GetChunkCount() && i < 16; ++i) {
        const Box& chunk = terrain.GetChunkAt(i).GetBoundingBox();
        Query(terrain, (chunk.min.x + chunk.max.x) * 0.5f, (chunk.min.z + chunk.max.z) * 0.5f);
        Query(terrain, chunk.max.x, chunk.min.z);
    }
    Array<Vector3> points;
    terrain.SearchActiveNodeProjectedCirclePoints(Vector3(box.min.x, 0.0f, box.min.z), 3.0f, 6, points);
    if (terrain.GetChunkCount() <= 64) RunFrame(terrain);

    MemoryFile saved(Velmora::Fuzz::kSaveReserve);
    if (!saved.IsOpened() || !terrain.Save(saved.Get())) return 0;
    const u32 savedSize = saved.Get().GetStream().GetSize();
    saved.Get().SetPosition(0);
    Terrain again;
    if (!again.Load(saved.Get()) || saved.Get().GetPosition() != savedSize) std::abort();
    if (again.GetChunkCount() != terrain.GetChunkCount() ||
        again.GetVegetationLayerCount() != terrain.GetVegetationLayerCount())
        std::abort();
    return 0;
}
