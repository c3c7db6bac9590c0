// The triangle tree that the visibility sets are sampled against: the triangles of the visible
// shapes' meshes, in world space.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Octree.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"

namespace Velmora {
namespace EngineCore {

namespace {

const char* const kSceneSectorManagerOctreeSourcePath = "EngineCore/HighLevel/Scene/SceneSectorManagerOctree.cpp";
// Levels of the triangle tree.
constexpr u32 kOctreeMaxDepth = 32;
// Triangles of this area or less hide nothing.
constexpr float kMinTriangleArea = 0.000001f;

// Visible itself and through every parent.
bool IsShown(const Object* object) {
    for (; object; object = object->GetParent()) {
        if (!(object->GetFlags() & Object::kFlagVisible)) return false;
    }
    return true;
}

}  // namespace

// Shapes offer the mesh of their mesh instance.
bool SceneSectorManager::GetShapeMesh(const ObjectShapeAttributes& shape, MeshRayPicking::Mesh& mesh) {
    return shape.GetPickingMesh(mesh);
}

// The mesh source is a parameter of the overload below; this form passes the shapes' own meshes.
bool SceneSectorManager::CreateOctree() { return CreateOctree(GetShapeMesh); }

// CreateOctree tests pOctree after calling this, so it counts on Free leaving the pointer null.
void SceneSectorManager::DestroyOctree() {
    if (pOctree) Free(pOctree);
}

// Gathers the world-space triangles of the shown shapes into one flat list, three vertices per
// triangle, and builds the tree from it. True means a tree with at least one node stands ready;
// false leaves none, which RebuildPVS takes as nothing to sample against and ends without computed
// sets.
bool SceneSectorManager::CreateOctree(ShapeMeshGetter getMesh) {
    DestroyOctree();
    if (!Alloc(pOctree, true, kSceneSectorManagerOctreeSourcePath, __LINE__, Memory::kCategorySectoring)) return false;
    Octree::VertexList vertices;
    vertices.Grow(4096);
    if (pScene) {
        const Scene::ObjectFastAccessCache::ObjectSet& shapes =
            pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kShapes);
        for (u32 i = 0; i < shapes.GetCount(); ++i) {
            const Object* object = shapes.GetValueAt(i);
            const ObjectShapeAttributes* shape =
                static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
            MeshRayPicking::Mesh mesh;
            if (shape && IsShown(object) && getMesh(*shape, mesh)) AddShapeTriangles(*object, mesh, vertices);
        }
    }
    if (vertices.GetCount()) pOctree->Build(vertices, kOctreeMaxDepth);
    // A tree left empty (no triangle, or no memory to build it) is of no use.
    if (pOctree->GetNodeCount() == 0) DestroyOctree();
    return pOctree != nullptr;
}

void SceneSectorManager::AddShapeTriangles(const Object& object, const MeshRayPicking::Mesh& mesh,
                                           Array<Vector3>& vertices) {
    const Transform& transform = object.GetTransform();
    for (u32 s = 0; s < mesh.iSubsetCount; ++s) {
        const MeshRayPicking::Subset& subset = mesh.pSubsets[s];
        if (!subset.pPositions) continue;
        // Without indices the vertices themselves are the corners, taken in order.
        const u32 corners = subset.pIndices ? subset.iIndexCount : subset.iVertexCount;
        // Corners that do not fill a triangle are ignored: with 8 corners the triangles start at 0
        // and 3, and 6 + 2 < 8 fails. Adding to first rather than subtracting from corners keeps
        // an empty subset from wrapping around.
        for (u32 first = 0; first + 2 < corners; first += 3) {
            Vector3 triangle[3];
            bool complete = true;
            for (u32 k = 0; k < 3 && complete; ++k) {
                complete = MeshRayPicking::GetCorner(subset, first + k, triangle[k]);
                transform.LocalToGlobal(triangle[k], true, true, true, false);
            }
            if (!complete) continue;
            const float coords[9] = {triangle[0].x, triangle[0].y, triangle[0].z, triangle[1].x, triangle[1].y,
                                     triangle[1].z, triangle[2].x, triangle[2].y, triangle[2].z};
            // The negated comparison also drops an area that is not a number. A right triangle
            // with legs of 0.001 has an area of 0.0000005 and is left out.
            if (!(Math::Calculate3DPolygonArea(coords, 3) > kMinTriangleArea)) continue;
            const u32 at = vertices.AddEmpty(3, false);
            // Out of memory ends this shape only: whole triangles already listed stay, and a tree
            // with fewer triangles can only hide less.
            if (at == kInvalidIndex) return;
            for (u32 k = 0; k < 3; ++k) vertices[at + k] = triangle[k];
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
