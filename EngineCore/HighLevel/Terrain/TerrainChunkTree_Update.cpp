// Terrain chunk tree: the per-frame level of detail. Refines nodes by their size on the viewers'
// screens into the active list, sorts it, builds the missing meshes, schedules texture loads,
// computes the loading progress and releases what stops being drawn.
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Picks the terrain nodes to draw and feeds them meshes and textures. Update records the viewers'
// positions and frustums and the quality setting, then descends from the roots, replacing a node
// by its children where they are large enough on screen. The chosen nodes gather in aActiveNodes,
// which is sorted before the loading loop so that the rationed texture loads reach visible, near
// nodes first.
ObjectCameraAttributes* CameraOf(const Object* viewer) {
    return viewer ? static_cast<ObjectCameraAttributes*>(viewer->GetAttributes(Object::kTypeCamera)) : nullptr;
}

float SquaredDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

// A failed map skips the node whatever the quality. Below the top quality, inner nodes keep their
// own maps only on levels divisible by 5 minus the quality: at quality 2 the divisor is 3, so
// level 3 keeps them while levels 4 and 5 do not.
bool TerrainChunkTree::IsNodeTextureSkipped(u32 node) const {
    const Node& n = *aNodes[node];
    if (n.iFlags & (kNodeFlagAlbedoMapFailed | kNodeFlagNormalMapFailed | kNodeFlagLightMapFailed)) return true;
    if (iTerrainQuality >= kMaxTerrainQuality || n.iParent == kNone || n.IsLeaf()) return false;
    return n.iLevel % (5 - iTerrainQuality) != 0;
}

void TerrainChunkTree::Update(const Array<Object*>& viewers) {
    if (!pTerrain || viewers.IsEmpty()) return;
    aViewerPositions.RemoveAll(false);
    aViewerFrustums.RemoveAll(false);
    for (const Object* viewer : viewers) {
        aViewerPositions.Add(viewer ? viewer->GetTransform().ComputeGlobalTranslation() : Vector3());
        const ObjectCameraAttributes* camera = CameraOf(viewer);
        aViewerFrustums.Add(camera ? camera->GetFrustum() : Frustum());
    }
    // The particle updater reads the box meanwhile: written only when the terrain's changed, which
    // happens after the terrain waited for it.
    if (std::memcmp(&oTerrainBoundingBox, &pTerrain->GetBoundingBox(), sizeof(Box)) != 0)
        oTerrainBoundingBox = pTerrain->GetBoundingBox();
    if (const Scene* scene = pTerrain->GetScene()) {
        if (sScenePackPrefix.IsEmpty()) sScenePackPrefix = scene->GetName().TrimAfterLastSlash(false, true);
        sDataProfileName = scene->GetDataProfileName();
    }
    if (const Game* game = Kernel::GetInstance()->GetCurrentGame()) {
        u8 quality = u8(game->GetOption(Game::kOptionTerrainsQuality));
        if (quality > kMaxTerrainQuality) quality = kMaxTerrainQuality;
        if (quality != iTerrainQuality) {
            // Stored before the call, because IsNodeTextureSkipped reads the new value from this
            // member to decide what is released.
            iTerrainQuality = quality;
            HandleVisualQualityChange();
        }
    }
    aActiveNodes.RemoveAll(false);
    if (aActiveNodes.GetCapacity() < pTerrain->GetChunkCount())
        aActiveNodes.Grow(pTerrain->GetChunkCount() - aActiveNodes.GetCapacity());
    // False from UpdateRecursive means that nothing was added, so the root itself must stand for
    // its whole area.
    for (u32 root : aRoots)
        if (!aNodes[root]->HoldsNoChunk() && !UpdateRecursive(root, viewers)) AddActiveNode(root);
    if (aActiveNodes.GetCount() > 1)
        std::qsort(aActiveNodes.GetItems(), aActiveNodes.GetCount(), sizeof(ActiveNode), NodeSortFunc);

    Kernel* kernel = Kernel::GetInstance();
    if (!sPendingDownload.IsEmpty() && kernel->GetCacheFileStatus(sPendingDownload) >= 1.0f) sPendingDownload.Empty();
    ++iFramesSinceTextureLoad;
    u32 waiting = 0;
    for (u32 i = 0; i < aActiveNodes.GetCount(); ++i) {
        const u32 node = aActiveNodes[i].iNode;
        if (aNodes[node]->iFlags & kNodeFlagMeshNeeded) BuildNodeMesh(node);
        if (!aNodes[node]->HasMissingMap()) continue;
        // Takes the entry's index, so the list must already be sorted. When no target comes back,
        // the node loads its own maps, unless it is skipped; then it does not count as waiting.
        s32 target = ChooseBestTexturesAndUVsForActiveNode(i);
        if (target == kNone) {
            if (IsNodeTextureSkipped(node)) continue;
            target = s32(node);
        }
        // The interval is tested first, so no load is tried too early. A refused load leaves the
        // counter alone and the next node may try in the same call; a successful one resets it,
        // which makes the remaining nodes wait if the interval is not 0.
        if (iFramesSinceTextureLoad < iTextureLoadInterval || !LoadNodeTextures(u32(target)))
            ++waiting;
        else
            iFramesSinceTextureLoad = 0;
    }
    // With 8 active nodes, 3 of them needing a load and one load started now, 2 wait and the
    // progress is 1 - 2/8 = 0.75. An empty list counts as complete, which also avoids a division
    // by zero.
    fLoadingProgress = aActiveNodes.IsEmpty() ? 1.0f : 1.0f - float(waiting) / float(aActiveNodes.GetCount());
}

// Relies on the viewer arrays Update has just filled. Squared distances are enough because they
// are only compared, and a node outside the frustums is still listed, marked as not visible.
void TerrainChunkTree::AddActiveNode(u32 node) {
    const Node& n = *aNodes[node];
    ActiveNode entry;
    entry.iNode = node;
    const Vector3 position = n.pObject ? n.pObject->GetTransform().ComputeGlobalTranslation() : Vector3();
    // A viewer at a position that is not a number gives no distance; the sort then still sees
    // numbers only.
    entry.fDistance = FLT_MAX;
    for (const Vector3& viewer : aViewerPositions) {
        const float d = SquaredDistance(viewer, position);
        if (d < entry.fDistance) entry.fDistance = d;
    }
    entry.bVisible = false;
    for (const Frustum& frustum : aViewerFrustums)
        if (frustum.IntersectFast(n.oBoundingBox)) entry.bVisible = true;
    for (u32 m = 0; m < kMapCount; ++m) entry.aTextures[m] = n.aTextures[m];
    entry.vUVOffset = Vector2(0.0f, 0.0f);
    entry.vUVScale = Vector2(1.0f, 1.0f);
    aActiveNodes.Add(entry);
}

// True means that the active list already covers this node's area; false means that nothing was
// added and the caller must add the node. With a threshold of 0.5, a node of size 0.9 and leaf
// children of 0.6, 0.3, 0.3 and 0.3, the first child adds itself, this call adds the other three,
// and the node stays out.
bool TerrainChunkTree::UpdateRecursive(u32 node, const Array<Object*>& viewers) {
    if (viewers.IsEmpty()) return false;
    bool refined = false;
    for (const Object* viewer : viewers) {
        const ObjectCameraAttributes* camera = CameraOf(viewer);
        // A size that is not a number fails the comparison and refines nothing.
        if (camera && camera->ComputeScreenSize(aNodes[node]->oBoundingBox) >= fScreenSizeThreshold) refined = true;
    }
    if (!refined) return false;
    bool childActive[4] = {false, false, false, false};
    bool anyChild = false;
    for (u32 k = 0; k < 4; ++k) {
        const s32 child = aNodes[node]->aChildren[k];
        if (child == kNone || aNodes[u32(child)]->HoldsNoChunk()) continue;
        childActive[k] = UpdateRecursive(u32(child), viewers);
        anyChild = anyChild || childActive[k];
    }
    const Node& n = *aNodes[node];
    if (anyChild) {
        // Since this node is not drawn once a child is, the children that added nothing are added
        // here, or their areas would be left as holes.
        for (u32 k = 0; k < 4; ++k)
            if (!childActive[k] && n.aChildren[k] != kNone && !aNodes[u32(n.aChildren[k])]->HoldsNoChunk())
                AddActiveNode(u32(n.aChildren[k]));
        return true;
    }
    AddActiveNode(node);
    if (!n.IsLeaf())
        for (s32 child : n.aChildren)
            if (child != kNone) UnloadResourcesRecursive(u32(child));
    return true;
}

// Visibility outranks distance: a visible node at 900 comes before a hidden one at 4. Comparing
// instead of subtracting keeps small fractional differences from being lost in the int result.
int TerrainChunkTree::NodeSortFunc(const void* a, const void* b) {
    const ActiveNode& x = *static_cast<const ActiveNode*>(a);
    const ActiveNode& y = *static_cast<const ActiveNode*>(b);
    if (x.bVisible != y.bVisible) return x.bVisible ? -1 : 1;
    if (x.fDistance < y.fDistance) return -1;
    return y.fDistance < x.fDistance ? 1 : 0;
}

// Only releases maps; those that a higher quality calls for are left to Update's loading loop.
void TerrainChunkTree::HandleVisualQualityChange() {
    for (u32 i = 0; i < aNodes.GetCount(); ++i)
        if (IsNodeTextureSkipped(i))
            for (u32 m = 0; m < kMapCount; ++m) UnloadNodeTexture(i, m);
}

void TerrainChunkTree::UnloadResourcesRecursive(u32 node) {
    DestroyNodeMesh(node);
    for (u32 m = 0; m < kMapCount; ++m) UnloadNodeTexture(node, m);
    const Node& n = *aNodes[node];
    if (n.IsLeaf()) return;
    for (s32 child : n.aChildren)
        if (child != kNone) UnloadResourcesRecursive(u32(child));
}

// Goes through the whole tree rather than the active list, so nodes not drawn at present are
// passed on too.
void TerrainChunkTree::UpdateNodesSectors() {
    const Scene* scene = pTerrain ? pTerrain->GetScene() : nullptr;
    SceneSectorManager* sectors = scene ? scene->GetSectorManager() : nullptr;
    if (!sectors) return;
    for (const Node* node : aNodes)
        if (node->pObject && !node->HoldsNoChunk()) sectors->UpdateObject(node->pObject, &node->oBoundingBox);
}

}  // namespace EngineCore
}  // namespace Velmora
