// Mesh subset culling tree: the subset builds and owns the tree that its mesh instances walk to
// draw only the triangles in view.
#include <new>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXCullingTree.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kGFXMeshSubsetCullingTreeSourcePath =
    "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset_CullingTree";
}  // namespace

bool GFXMeshSubset::BuildCullingTree(u8 maxDepth) {
    if (!pCullingTree) {
        void* block = Memory::OptimizedMalloc(sizeof(GFXCullingTree), Memory::kCategoryMeshes,
                                              kGFXMeshSubsetCullingTreeSourcePath, __LINE__);
        if (!block) {
            Log::Error(Log::kCategoryNone, "Not enough memory to allocate culling tree");
            iFlags &= ~u32(kFlagHasCullingTree);
            return false;
        }
        pCullingTree = new (block) GFXCullingTree();
    }
    if (!pCullingTree->Build(pVertexBuffer, pIndexBuffer, maxDepth)) {
        RemoveCullingTree();
        return false;
    }
    iFlags |= kFlagHasCullingTree;
    return true;
}

void GFXMeshSubset::RemoveCullingTree() {
    if (pCullingTree) {
        pCullingTree->~GFXCullingTree();
        Memory::OptimizedFree(pCullingTree, sizeof(GFXCullingTree));
        pCullingTree = nullptr;
    }
    iFlags &= ~u32(kFlagHasCullingTree);
}

}  // namespace EngineCore
}  // namespace Velmora
