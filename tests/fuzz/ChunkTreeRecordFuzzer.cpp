// Fuzz target of the terrain chunk-tree record reader. Input: the grid width and depth (1 to 8
// chunks each, from the low three bits plus one), the terrain section version, then one record.
// The tree loaded (or, for a record that is no tree over the chunks, built) must reach every node
// from its roots; saved and loaded again it must save the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;
using Velmora::Fuzz::MemoryFile;

namespace {
constexpr u8 kNewestSectionVersion = 39;

void AddGrid(Terrain& terrain, u32 width, u32 depth) {
    for (u32 row = 0; row < depth; ++row) {
        for (u32 column = 0; column < width; ++column) {
            u32 index = 0;
            if (!terrain.AddChunk(index)) std::abort();
            const Vector3 centre(32.0f * float(column), 0.0f, 32.0f * float(row));
            terrain.SetChunkPositionAt(index, centre);
            terrain.SetChunkBoundingBoxAt(index, Box(Vector3(centre.x - 16.0f, -1.0f, centre.z - 16.0f),
                                                     Vector3(centre.x + 16.0f, 1.0f, centre.z + 16.0f)));
        }
    }
    terrain.ComputeBoundingBox();
    // Small node meshes keep each run short.
    terrain.SetChunkSize(2);
}

std::vector<u8> Saved(TerrainChunkTree& tree) {
    MemoryFile saved(Velmora::Fuzz::kSaveReserve);
    if (!saved.IsOpened() || !tree.Save(saved.Get())) std::abort();
    const Buffer& stream = saved.Get().GetStream();
    return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetSize());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 0x7FFFFFFFu) return 0;
    const u32 width = (data[0] & 7) + 1, depth = (data[1] & 7) + 1;
    const u8 version = data[2];
    KernelScope kernel;
    std::vector<u8> first;
    {
        MemoryFile file(data + 3, size - 3);
        if (!file.IsOpened()) return 0;
        Terrain terrain;
        AddGrid(terrain, width, depth);
        TerrainChunkTree& tree = terrain.GetChunkTree();
        if (!tree.Load(file.Get(), version, &terrain)) std::abort();
        for (u32 r = 0; r < tree.GetRootCount(); ++r)
            if (tree.GetRootAt(r) >= tree.GetNodeCount()) std::abort();
        for (u32 i = 0; i < tree.GetNodeCount(); ++i) {
            const TerrainChunkTree::Node& node = tree.GetNodeAt(i);
            if (node.IsLeaf() && u32(node.iChunk) >= terrain.GetChunkCount()) std::abort();
            if (!node.IsLeaf())
                for (s32 child : node.aChildren)
                    if (child < 0 || u32(child) >= tree.GetNodeCount()) std::abort();
            tree.BuildNodeMesh(i);
        }
        first = Saved(tree);
    }
    MemoryFile file(first.data(), first.size());
    Terrain terrain;
    AddGrid(terrain, width, depth);
    TerrainChunkTree& tree = terrain.GetChunkTree();
    if (!tree.Load(file.Get(), kNewestSectionVersion, &terrain)) std::abort();
    for (u32 i = 0; i < tree.GetNodeCount(); ++i) tree.BuildNodeMesh(i);
    if (Saved(tree) != first) std::abort();
    return 0;
}
