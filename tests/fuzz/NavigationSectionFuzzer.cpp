// Fuzz target of the navigation section of the scene file. Input: the section's contents. The
// loaded grid then answers the queries that scripts and navigation controllers make (nearest,
// random, nearest point, normals, a box switch) and is saved and loaded again.
#include <cstdint>

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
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
    MemoryFile file(data, size);
    if (!file.IsOpened()) return 0;

    SceneNavigationManager grid;
    grid.Load(file.Get());
    const u32 count = grid.GetNodeCount();
    for (u32 i = 0; i < count && i < 64; ++i) {
        const Vector3 at = grid.GetNodeAt(i).vPosition;
        grid.FindNearestNode(at);
        grid.FindNearestNodeInCluster(at, grid.GetNodeAt(i).iCluster);
        Vector3 point;
        grid.FindNearestPoint(at + Vector3(0.3f, 0.1f, -0.2f), point);
        grid.GetNodeNormalVector(i);
    }
    grid.FindRandomNode();
    for (u32 c = 0; c < grid.GetClusterCount() && c < 8; ++c) grid.FindRandomNodeInCluster(c);
    if (count > 0) grid.EnableNodesInBox(Box(grid.GetNodeAt(0).vPosition, grid.GetNodeAt(count - 1).vPosition), false);
    grid.FindNearestNode(Vector3(0.0f, 0.0f, 0.0f));
    MemoryFile saved(Velmora::Fuzz::kSaveReserve);
    if (saved.IsOpened() && grid.Save(saved.Get())) {
        saved.Get().SetPosition(0);
        SceneNavigationManager again;
        again.Load(saved.Get());
    }
    return 0;
}
