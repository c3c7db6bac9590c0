// The "mesh" package: its table against the published rows, and the edge cases of subsets,
// levels, locks, accessors, normals, morphs, bounds and the lookup by name as one table run
// through both twins, with what scripts cannot read (thresholds, index sizes, boxes, the sphere)
// checked on the mesh behind the handle.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace MeshPackageTest {

class AIScriptAPI_MeshTest : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Shape::oInstance);
        Expose(AIScriptAPI_Mesh::oInstance);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"mesh"})));
    }
    // The statements with M the twin of the package and m a handle of a new runtime mesh shown by
    // a new object o.
    std::string RunThrough(const char* twins, const std::string& statements) {
        pObject = Add("o");
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local M, o = twins.mesh, obj ( 'o' ) local m = shape.createRuntimeMesh ( o, false ) " + statements);
    }
    // The mesh the object of the last run shows.
    GFXMesh* Mesh() const {
        const auto* shape = static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape));
        return shape && shape->GetMeshInstance() ? shape->GetMeshInstance()->GetMesh() : nullptr;
    }

    Object* pObject = nullptr;
};

TEST_F(AIScriptAPI_MeshTest, TableMatchesThePublishedRows) {
    const char* const morph = "hMesh, nSubset, hBaseMesh, nBaseSubset, hTargetMesh, nTargetSubset, nFactor";
    ExpectPackageShape(
        AIScriptAPI_Mesh::oInstance, "mesh",
        {{"getSubsetCount", "nCount", "hMesh", 0},
         {"getSubsetVertexCount", "nCount", "hMesh, nSubset", 0},
         {"getSubsetIndexCount", "nCount", "hMesh, nSubset, nLOD", 0},
         {"getSubsetLODCount", "nCount", "hMesh, nSubset", 0},
         {"addSubset", "bOK", "hMesh", 0},
         {"removeSubset", "", "hMesh, nSubset", 0},
         {"createSubsetVertexBuffer", "bOK", "hMesh, nSubset, nVertexCount", 0},
         {"destroySubsetVertexBuffer", "", "hMesh, nSubset", 0},
         {"createSubsetIndexBuffer", "bOK", "hMesh, nSubset, nLOD, nIndexCount, b32bpi, nLODThreshold", 0},
         {"destroySubsetIndexBuffer", "", "hMesh, nSubset, nLOD", 0},
         {"destroySubsetIndexBuffers", "", "hMesh, nSubset, bRebuildVertexBuffer", 0},
         {"lockSubsetVertexBuffer", "bOK", "hMesh, nSubset, kLockMode", 0},
         {"unlockSubsetVertexBuffer", "", "hMesh, nSubset", 0},
         {"lockSubsetIndexBuffer", "bOK", "hMesh, nSubset, nLOD, kLockMode", 0},
         {"unlockSubsetIndexBuffer", "", "hMesh, nSubset, nLOD", 0},
         {"setSubsetVertexBufferDynamic", "", "hMesh, nSubset, bDynamic", 0},
         {"isSubsetVertexBufferDynamic", "bDynamic", "hMesh, nSubset", 0},
         {"setSubsetIndexBufferDynamic", "", "hMesh, nSubset, nLOD, bDynamic", 0},
         {"isSubsetIndexBufferDynamic", "bDynamic", "hMesh, nSubset, nLOD", 0},
         {"setSubsetVertexPosition", "", "hMesh, nSubset, nVertex, x, y, z", 0},
         {"getSubsetVertexPosition", "x, y, z", "hMesh, nSubset, nVertex", 0},
         {"setSubsetVertexNormal", "", "hMesh, nSubset, nVertex, i, j, k", 0},
         {"getSubsetVertexNormal", "i, j, k", "hMesh, nSubset, nVertex", 0},
         {"setSubsetVertexTexCoord", "", "hMesh, nSubset, nVertex, nSet, u, v", 0},
         {"getSubsetVertexTexCoord", "u, v", "hMesh, nSubset, nVertex, nSet", 0},
         {"setSubsetIndexValue", "", "hMesh, nSubset, nLOD, nIndex, nValue", 0},
         {"getSubsetIndexValue", "nValue", "hMesh, nSubset, nLOD, nIndex", 0},
         {"setSubsetBoundingBox", "", "hMesh, nSubset, xmin, ymin, zmin, xmax, ymax, zmax", 0},
         {"computeSubsetVertexNormals", "", "hMesh, nSubset, nAngle", 0},
         {"computeSubsetVertexTangents", "", "hMesh, nSubset", 0},
         {"updateBoundingVolumes", "", "hMesh", 0},
         {"morphSubsetVertexPositions", "", morph, 0},
         {"morphSubsetVertexPositionsAbsolute", "",
          "hMesh, nSubset, hBaseMesh, nBaseSubset, hTargetMesh, nTargetSubset, nMaxDistance", 0},
         {"morphSubsetVertexNormals", "", morph, 0},
         {"morphSubsetVertexTangents", "", morph, 0},
         {"getResourceHandle", "hMesh", "sName", 0}},
        {{"kLockModeRead", 1, 0}, {"kLockModeWrite", 2, 0}, {"kLockModeReadWrite", 3, 0}, {"kLockReadWrite", 3, 1}});
}

// tent ( s ): a new subset s holding a tent of two triangles folded 90 degrees along their shared
// edge (vertices 0 and 1), indexed.
const char* const kTent =
    "local function tent ( s ) M.addSubset ( m ) M.createSubsetVertexBuffer ( m, s, 4 ) "
    "M.lockSubsetVertexBuffer ( m, s, 2 ) M.setSubsetVertexPosition ( m, s, 1, 1, 0, 0 ) "
    "M.setSubsetVertexPosition ( m, s, 2, 0, 1, 0 ) M.setSubsetVertexPosition ( m, s, 3, 0, 0, 1 ) "
    "M.unlockSubsetVertexBuffer ( m, s ) M.createSubsetIndexBuffer ( m, s, 0, 6 ) "
    "M.lockSubsetIndexBuffer ( m, s, 0, 2 ) "
    "for i, v in ipairs ( { 0, 1, 2, 0, 3, 1 } ) do M.setSubsetIndexValue ( m, s, 0, i - 1, v ) end "
    "M.unlockSubsetIndexBuffer ( m, s, 0 ) end ";

// Three subsets of two vertices: 0 the destination, 1 the base (0, 0, 0) and (1, 1, 1), 2 the
// target (2, 4, 6) and (3, 3, 3).
const char* const kMorphSubsets =
    "for s = 0, 2 do M.addSubset ( m ) M.createSubsetVertexBuffer ( m, s, 2 ) end "
    "M.lockSubsetVertexBuffer ( m, 1, 2 ) M.setSubsetVertexPosition ( m, 1, 1, 1, 1, 1 ) "
    "M.unlockSubsetVertexBuffer ( m, 1 ) M.lockSubsetVertexBuffer ( m, 2, 2 ) "
    "M.setSubsetVertexPosition ( m, 2, 0, 2, 4, 6 ) M.setSubsetVertexPosition ( m, 2, 1, 3, 3, 3 ) "
    "M.unlockSubsetVertexBuffer ( m, 2 ) "
    "local function dest ( ) M.lockSubsetVertexBuffer ( m, 0, 1 ) "
    " local r = showAll ( M.getSubsetVertexPosition ( m, 0, 0 ) ) .. ';' .. showAll ( M.getSubsetVertexPosition ( "
    "m, 0, 1 ) ) M.unlockSubsetVertexBuffer ( m, 0 ) return r end ";

TEST_F(AIScriptAPI_MeshTest, EdgeCasesThroughBothTwins) {
    struct Case {
        std::string sStatements;
        const char* szTrace;
        // What the script cannot read, checked on the mesh afterwards.
        std::function<void(const GFXMesh&)> fCheck;
    };
    const Case cases[] = {
        // A new subset has no buffers: no levels, no indices, no vertices, nothing to lock.
        {"trace = showAll ( M.addSubset ( m ), M.getSubsetCount ( m ), M.getSubsetLODCount ( m, 0 ), "
         "M.getSubsetIndexCount ( m, 0, 0 ), M.getSubsetVertexCount ( m, 0 ), M.lockSubsetVertexBuffer ( m, 0, 2 ), "
         "M.lockSubsetIndexBuffer ( m, 0, 0, 2 ) )",
         "true,1,0,0,0,false,false", nullptr},
        // Levels 0 and 1 make two; level 3 is past the next free one; level 1 is replaced; level 1
        // before level 0 fails.
        {"M.addSubset ( m ) M.addSubset ( m ) local early = M.createSubsetIndexBuffer ( m, 1, 1, 3 ) "
         "trace = showAll ( early, M.createSubsetIndexBuffer ( m, 0, 0, 6 ), M.createSubsetIndexBuffer ( m, 0, 1, 3 ), "
         "M.getSubsetLODCount ( m, 0 ), M.createSubsetIndexBuffer ( m, 0, 3, 3 ), "
         "M.createSubsetIndexBuffer ( m, 0, 1, 9 ), M.getSubsetIndexCount ( m, 0, 1 ), M.getSubsetLODCount ( m, 0 ), "
         "M.getSubsetIndexCount ( m, 0, 2 ) )",
         "false,true,true,2,false,true,9,2,0",
         [](const GFXMesh& mesh) {
             const GFXMeshSubset& s = *mesh.GetSubsetAt(0);
             ASSERT_EQ(s.GetLODInfos().GetCount(), 1u);
             EXPECT_EQ(s.GetLODInfos()[0].fThreshold, 0.5f);
             EXPECT_EQ(s.GetLODInfos()[0].pIndexBuffer->GetIndexCount(), 9u);
         }},
        // An emptied level keeps counting, without indices or a lock; dropping all levels and the
        // subset then releases what is left, skipping the emptied entry.
        {"M.addSubset ( m ) M.createSubsetIndexBuffer ( m, 0, 0, 6 ) M.createSubsetIndexBuffer ( m, 0, 1, 3 ) "
         "M.createSubsetIndexBuffer ( m, 0, 2, 3 ) M.destroySubsetIndexBuffer ( m, 0, 1 ) "
         "trace = showAll ( M.getSubsetLODCount ( m, 0 ), M.getSubsetIndexCount ( m, 0, 1 ), "
         "M.lockSubsetIndexBuffer ( m, 0, 1, mesh.kLockModeWrite ), M.getSubsetIndexCount ( m, 0, 2 ) ) "
         "M.destroySubsetIndexBuffer ( m, 0, 3 ) M.destroySubsetIndexBuffers ( m, 0, false ) "
         "trace = trace .. '|' .. showAll ( M.getSubsetLODCount ( m, 0 ), M.getSubsetIndexCount ( m, 0, 0 ) ) "
         "M.createSubsetIndexBuffer ( m, 0, 0, 6 ) M.createSubsetIndexBuffer ( m, 0, 1, 3 ) "
         "M.destroySubsetIndexBuffer ( m, 0, 1 ) M.removeSubset ( m, 0 ) M.removeSubset ( m, 0 ) "
         "trace = trace .. '|' .. M.getSubsetCount ( m )",
         "3,0,false,3|0,0|0", nullptr},
        // Four arguments make 2-byte indices with the level's threshold; a fifth decides the size;
        // a sixth, nil, is threshold 0.
        {"M.addSubset ( m ) M.createSubsetIndexBuffer ( m, 0, 0, 3 ) M.createSubsetIndexBuffer ( m, 0, 1, 3 ) "
         "M.createSubsetIndexBuffer ( m, 0, 2, 3, true ) M.createSubsetIndexBuffer ( m, 0, 3, 3, false, nil ) "
         "M.createSubsetIndexBuffer ( m, 0, 4, 3, nil, 0.125 ) trace = M.getSubsetLODCount ( m, 0 )",
         "5",
         [](const GFXMesh& mesh) {
             const GFXMeshSubset& s = *mesh.GetSubsetAt(0);
             EXPECT_EQ(s.GetIB()->GetIndexSize(), 2u);
             const u8 sizes[] = {2, 4, 2, 2};
             const float thresholds[] = {0.5f, 1.0f / 3.0f, 0.0f, 0.125f};
             ASSERT_EQ(s.GetLODInfos().GetCount(), 4u);
             for (u32 i = 0; i < 4; ++i) {
                 EXPECT_EQ(s.GetLODInfos()[i].pIndexBuffer->GetIndexSize(), sizes[i]) << i;
                 EXPECT_EQ(s.GetLODInfos()[i].fThreshold, thresholds[i]) << i;
             }
         }},
        // An empty vertex buffer is made but cannot be locked.
        {"M.addSubset ( m ) trace = showAll ( M.createSubsetVertexBuffer ( m, 0, 0 ), "
         "M.lockSubsetVertexBuffer ( m, 0, mesh.kLockModeRead ), M.getSubsetVertexCount ( m, 0 ) )",
         "true,false,0", nullptr},
        // A write under a read lock changes the buffer's own copy; the new buffer is static and
        // zero-filled; the usage switches.
        {"M.addSubset ( m ) M.createSubsetVertexBuffer ( m, 0, 3 ) M.lockSubsetVertexBuffer ( m, 0, 1 ) "
         "local zero = showAll ( M.getSubsetVertexPosition ( m, 0, 2 ) ) "
         "M.setSubsetVertexPosition ( m, 0, 2, 1, 2, 3 ) M.unlockSubsetVertexBuffer ( m, 0 ) "
         "local unlocked = showAll ( M.getSubsetVertexPosition ( m, 0, 2 ) ) "
         "M.lockSubsetVertexBuffer ( m, 0, 1 ) local d = M.isSubsetVertexBufferDynamic ( m, 0 ) "
         "M.setSubsetVertexBufferDynamic ( m, 0, true ) "
         "trace = showAll ( zero, unlocked, d, M.isSubsetVertexBufferDynamic ( m, 0 ) ) .. '|' .. "
         "showAll ( M.getSubsetVertexPosition ( m, 0, 2 ) )",
         "0,0,0,nil,nil,nil,false,true|1,2,3", nullptr},
        // Accessors: normals and texture set 0 in format 1; set 256 is set 0; sets 1 and 3 and the vertex at the
        // count give nils; a negative vertex is past the count.
        {"M.addSubset ( m ) M.createSubsetVertexBuffer ( m, 0, 2 ) M.lockSubsetVertexBuffer ( m, 0, 3 ) "
         "M.setSubsetVertexNormal ( m, 0, 1, 0, 0.5, 4 ) M.setSubsetVertexTexCoord ( m, 0, 1, 0, 0.25, 0.75 ) "
         "M.setSubsetVertexTexCoord ( m, 0, 1, 1, 9, 9 ) M.setSubsetVertexPosition ( m, 0, 2, 9, 9, 9 ) "
         "M.setSubsetVertexPosition ( m, 0, -1, 9, 9, 9 ) "
         "trace = showAll ( M.getSubsetVertexNormal ( m, 0, 1 ) ) .. '|' .. showAll ( M.getSubsetVertexTexCoord ( "
         "m, 0, 1, 0 ) ) .. '|' .. showAll ( M.getSubsetVertexTexCoord ( m, 0, 1, 1 ) ) .. '|' .. "
         "showAll ( M.getSubsetVertexTexCoord ( m, 0, 1, 3 ) ) .. '|' .. showAll ( M.getSubsetVertexTexCoord ( m, "
         "0, 1, 256 ) ) .. '|' .. showAll ( M.getSubsetVertexPosition ( m, 0, 2 ) ) .. '|' .. "
         "showAll ( M.getSubsetVertexPosition ( m, 0, 1 ) )",
         "0,0.5,4|0.25,0.75|nil,nil|nil,nil|0.25,0.75|nil,nil,nil|0,0,0", nullptr},
        // 70000 in 2 bytes keeps 4464, in 4 bytes all of it; the index at the count, an unlocked
        // buffer and a missing level give nil.
        {"M.addSubset ( m ) M.createSubsetIndexBuffer ( m, 0, 0, 3 ) M.createSubsetIndexBuffer ( m, 0, 1, 3, true ) "
         "M.lockSubsetIndexBuffer ( m, 0, 0, mesh.kLockModeWrite ) M.lockSubsetIndexBuffer ( m, 0, 1, 3 ) "
         "M.setSubsetIndexValue ( m, 0, 0, 2, 70000 ) M.setSubsetIndexValue ( m, 0, 1, 2, 70000 ) "
         "M.setSubsetIndexValue ( m, 0, 0, 3, 5 ) "
         "trace = showAll ( M.getSubsetIndexValue ( m, 0, 0, 2 ), M.getSubsetIndexValue ( m, 0, 1, 2 ), "
         "M.getSubsetIndexValue ( m, 0, 0, 3 ), M.getSubsetIndexValue ( m, 0, 2, 0 ), "
         "M.getSubsetIndexValue ( m, 0, 0, 0 ) ) M.unlockSubsetIndexBuffer ( m, 0, 0 ) "
         "trace = trace .. '|' .. showAll ( M.getSubsetIndexValue ( m, 0, 0, 2 ), "
         "M.isSubsetIndexBufferDynamic ( m, 0, 1 ) )",
         "4464,70000,nil,nil,0|nil,false",
         [](const GFXMesh& mesh) { EXPECT_EQ(mesh.GetSubsetAt(0)->GetIB()->GetMaxIndex(), 4464u); }},
        // 178.5 rounds to 178: flat normals, split where the faces meet (6 vertices); 178.6 rounds
        // to 179: averaged normals on the 4 shared vertices.
        {std::string(kTent) +
             "tent ( 0 ) M.computeSubsetVertexNormals ( m, 0, 178.5 ) "
             "local a = M.getSubsetVertexCount ( m, 0 ) tent ( 1 ) M.computeSubsetVertexNormals ( m, 1, 178.6 ) "
             "trace = showAll ( a, M.getSubsetVertexCount ( m, 1 ), M.getSubsetIndexCount ( m, 1, 0 ) )",
         "6,4,6", nullptr},
        // Factor 2 gives the target, -1 the base, absolute distance 0 the base; a subset out of
        // range or a mesh that does not resolve does nothing.
        {std::string(kMorphSubsets) + "M.morphSubsetVertexPositions ( m, 0, m, 1, m, 2, 2 ) local a = dest ( ) "
                                      "M.morphSubsetVertexPositions ( m, 0, m, 1, m, 2, -1 ) local b = dest ( ) "
                                      "M.morphSubsetVertexPositions ( m, 0, m, 1, m, 2, 2 ) "
                                      "M.morphSubsetVertexPositionsAbsolute ( m, 0, m, 1, m, 2, 0 ) local c = dest ( ) "
                                      "M.morphSubsetVertexPositions ( m, 0, m, 1, m, 2, 2 ) "
                                      "M.morphSubsetVertexPositions ( m, 0, m, 1, m, 3, 0 ) "
                                      "M.morphSubsetVertexPositions ( m, 0, nil, 1, m, 1, 0 ) "
                                      "M.morphSubsetVertexPositions ( m, 0, m, 1, nil, 1, "
                                      "0 ) trace = a .. '|' .. b .. '|' .. c .. '|' .. dest ( )",
         "2,4,6;3,3,3|0,0,0;1,1,1|0,0,0;1,1,1|2,4,6;3,3,3", nullptr},
        // Corners given in reverse are stored so; the sphere becomes the far one.
        {"M.addSubset ( m ) M.setSubsetBoundingBox ( m, 0, 1, 2, 3, -1, -2, -3 ) M.setSubsetBoundingBox ( m, 1, 9, 9, "
         "9, 9, 9, 9 ) trace = M.getSubsetCount ( m )",
         "1",
         [](const GFXMesh& mesh) {
             const Box& box = mesh.GetSubsetAt(0)->GetBoundingBox();
             EXPECT_EQ(box.min, Vector3(1, 2, 3));
             EXPECT_EQ(box.max, Vector3(-1, -2, -3));
             EXPECT_EQ(mesh.GetBoundingSphere().center, Vector3(0, 0, 0));
             EXPECT_EQ(mesh.GetBoundingSphere().radius, 17320506.0f);
             EXPECT_TRUE(mesh.HasBeenModified());
         }},
        // A name not loaded gives nil; a handle that does not resolve gives every default.
        {"trace = showAll ( M.getResourceHandle ( 'Props/NotLoaded' ), M.getSubsetCount ( nil ), M.addSubset ( o ), "
         "M.getSubsetLODCount ( nil, 0 ), M.createSubsetVertexBuffer ( nil, 0, 3 ), M.getSubsetIndexValue ( nil, 0, "
         "0, 0 ) ) .. '|' .. showAll ( M.getSubsetVertexPosition ( nil, 0, 0 ) )",
         "nil,0,false,0,false,nil|nil,nil,nil", nullptr},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            EXPECT_EQ(RunThrough(twins, c.sStatements), c.szTrace) << twins << ": " << c.sStatements;
            if (c.fCheck && Mesh()) c.fCheck(*Mesh());
        }
    }
}

// Locking an empty buffer warns through both twins; so does the index buffer's.
TEST_F(AIScriptAPI_MeshTest, EmptyBufferLocksWarn) {
    for (const char* twins : PackageTwins::kTwins) {
        LogRecorder log;
        EXPECT_EQ(RunThrough(twins,
                             "M.addSubset ( m ) M.createSubsetVertexBuffer ( m, 0, 0 ) "
                             "M.createSubsetIndexBuffer ( m, 0, 0, 0 ) trace = showAll ( "
                             "M.lockSubsetVertexBuffer ( m, 0, 2 ), M.lockSubsetIndexBuffer ( m, 0, 0, 2 ) )"),
                  "false,false")
            << twins;
        EXPECT_TRUE(log.Has("1:Locking an empty vertex buffer")) << twins;
        EXPECT_TRUE(log.Has("1:Locking an empty index buffer")) << twins;
    }
}

// A loaded mesh is found by its name as given, and its handle works the mesh itself.
TEST_F(AIScriptAPI_MeshTest, LoadedMeshByName) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* loaded = factory->CreatePersistantResource(Resource::kTypeMesh, "Props/Crate");
    ASSERT_NE(loaded, nullptr);
    for (const char* twins : PackageTwins::kTwins) {
        EXPECT_EQ(RunThrough(twins,
                             "local h = M.getResourceHandle ( 'Props/Crate' ) "
                             "trace = showAll ( h ~= nil, M.addSubset ( h ) )"),
                  "true,true")
            << twins;
    }
    EXPECT_EQ(static_cast<GFXMesh*>(loaded)->GetSubsetCount(), 2u);
    loaded->Release();
}

}  // namespace MeshPackageTest
