// What the visibility-set tests share: shapes with meshes handed over by the tests in place of
// mesh instances, the way in for the computation to read them, and a corridor level with a wall
// across it.
#pragma once

#include <map>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "tests/support/SectorTestScene.h"

namespace Velmora {
namespace EngineCore {

// One shape's mesh: a single subset over the positions, indexed when indices are given.
struct TestShapeMesh {
    std::vector<Vector3> aPositions;
    std::vector<u16> aIndices16;
    std::vector<u32> aIndices32;
    MeshRayPicking::Subset oSubset;
};

inline std::map<const ObjectShapeAttributes*, TestShapeMesh>& TestShapeMeshes() {
    static std::map<const ObjectShapeAttributes*, TestShapeMesh> meshes;
    return meshes;
}

// Gives the object's shape block the mesh, in the object's own space.
inline void SetTestShapeMesh(const Object* object, const TestShapeMesh& mesh) {
    const auto* shape = static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    TestShapeMesh& kept = TestShapeMeshes()[shape] = mesh;
    MeshRayPicking::Subset& subset = kept.oSubset;
    subset.pPositions = kept.aPositions.data();
    subset.iVertexCount = static_cast<u32>(kept.aPositions.size());
    if (!kept.aIndices16.empty()) {
        subset.pIndices = kept.aIndices16.data();
        subset.iIndexSize = 2;
        subset.iIndexCount = static_cast<u32>(kept.aIndices16.size());
    } else if (!kept.aIndices32.empty()) {
        subset.pIndices = kept.aIndices32.data();
        subset.iIndexSize = 4;
        subset.iIndexCount = static_cast<u32>(kept.aIndices32.size());
    }
}

// Runs the computation with the test meshes.
struct SceneSectorPVSTestAccess {
    static bool RebuildPVS(SceneSectorManager& manager) { return manager.RebuildPVS(TestMeshOf); }
    static bool CreateOctree(SceneSectorManager& manager) { return manager.CreateOctree(TestMeshOf); }
    // The visibility set of a sector, for tests that hand-make one.
    static SceneSectorPVS& SetOf(SceneSectorManager& manager, u32 sector) { return manager.aSectors[sector].oPVS; }

private:
    static bool TestMeshOf(const ObjectShapeAttributes& shape, MeshRayPicking::Mesh& mesh) {
        const auto found = TestShapeMeshes().find(&shape);
        if (found == TestShapeMeshes().end()) return false;
        mesh.pSubsets = &found->second.oSubset;
        mesh.iSubsetCount = 1;
        return true;
    }
};

// A visible shape whose bounding box spans the box (as SectorTestScene::AddShape makes them) and
// whose shape block may be given a mesh.
inline Object* AddMeshShape(Scene* scene, const Box& box) {
    Object* shape = scene->CreateObject(Object::kTypeGroup | Object::kTypeShape);
    shape->SetFlags(shape->GetFlags() | Object::kFlagVisible);
    const Vector3 half(0.5f, 0.5f, 0.5f);
    for (const Vector3& at : {box.min + half, box.max - half}) {
        Object* marker = scene->CreateObject(0);
        marker->GetTransform().SetTranslation(at, kGlobalSpace);
        marker->Update(true);
        shape->GetGroupAttributes()->AddSubObject(marker, true, kInvalidIndex);
    }
    shape->Update(true);
    return shape;
}

// Two triangles covering the square at x = x over y and z from lo to hi, facing -x.
inline std::vector<Vector3> WallAcrossX(float x, float lo, float hi) {
    return {Vector3(x, lo, lo), Vector3(x, hi, lo), Vector3(x, hi, hi),
            Vector3(x, lo, lo), Vector3(x, hi, hi), Vector3(x, lo, hi)};
}

// A corridor of 400 x 40 x 40 along x, cut by a wall at x = 175 that fills its cross-section.
// With max depth 3 the tree is the root, six inner sectors and eight leaves of 50 x 40 x 40 in a
// row; the wall lies inside the fourth leaf, [150, 200].
struct CorridorLevel {
    static constexpr float kWallX = 175.0f;

    explicit CorridorLevel(Scene* scene) {
        pShape = AddMeshShape(scene, Box(Vector3(0, 0, 0), Vector3(400, 40, 40)));
        TestShapeMesh wall;
        wall.aPositions = WallAcrossX(kWallX, -1.0f, 41.0f);
        SetTestShapeMesh(pShape, wall);
        SceneSectorManager* sectors = scene->GetSectorManager();
        sectors->SetMaxDepth(3);
        sectors->SetMinLeafObjects(0);
        sectors->SetMinLeafSize(Vector3(1, 1, 1));
    }
    ~CorridorLevel() {
        TestShapeMeshes().erase(static_cast<const ObjectShapeAttributes*>(pShape->GetAttributes(Object::kTypeShape)));
    }
    CorridorLevel(const CorridorLevel&) = delete;
    CorridorLevel& operator=(const CorridorLevel&) = delete;

    Object* pShape;
};

}  // namespace EngineCore
}  // namespace Velmora
