// Terrain node meshes: their sizes and index widths, the grid's step and start, the skirts, the
// samples every vertex takes from the geometry maps, the mesh cache, and the height and normal
// lookups at the terrain's corners.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TerrainGrid.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Builds small terrains, has their chunk tree make node meshes, and reads the vertex and index
// buffers back to compare them with values worked out here. FillMaps gives the geometry maps
// recognisable samples, MeshOf reaches a node's mesh through its object's shape, and SampleAt
// finds the expected sample without using the tree. The order matters in each test: lay out the
// grid, set maps and chunk size, build the tree, then build node meshes. The last two tests cover
// the mesh cache and the tree's height and normal lookups.
typedef TerrainChunkTree::Node Node;

// Holds only static helpers and no state of its own; each test makes its own Terrain on top of the
// kernel that the base fixture provides.
class TerrainNodeMeshTest : public KernelTestFixture {
protected:
    // Every sample of every chunk gets its own height (chunk x 1000 + column x 10 + row x 0.1)
    // and a normal of its own bytes.
    static void FillMaps(Terrain& terrain, u8 size) {
        for (u32 c = 0; c < terrain.GetChunkCount(); ++c) {
            TerrainGeometryMap& map = terrain.GetChunkAt(c).GetGeometryMap();
            ASSERT_TRUE(map.SetSize(size));
            for (u8 column = 0; column < size; ++column) {
                for (u8 row = 0; row < size; ++row) {
                    // The three parts do not overlap for the sizes used here, so a wrong chunk,
                    // column or row shows in the height: chunk 2, column 3, row 4 gives 2030.4.
                    map.SetHeight(column, row, float(c) * 1000.0f + float(column) * 10.0f + float(row) * 0.1f);
                    // These normals are not of unit length, which lets a test tell a raw sample
                    // from a normalised one.
                    map.SetNormal(column, row, Vector3(float(column) / size, 0.5f, float(row) / size));
                }
            }
        }
    }
    // Gives null when the object has no shape or the shape no mesh instance, which is how the
    // tests see that a node has no mesh. No reference is added, so the pointer is good only while
    // something else holds the mesh.
    static GFXMesh* MeshOf(const Node& node) {
        ObjectShapeAttributes* shape =
            static_cast<ObjectShapeAttributes*>(node.pObject->GetAttributes(Object::kTypeShape));
        GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
        return instance ? instance->GetMesh() : nullptr;
    }
    static Vector3 Position(GFXVertexBuffer* vb, u32 i) {
        // Stride and offset come from the buffer, so the helper does not depend on the vertex
        // layout. The index is widened to 64 bits before the multiplication so that the byte
        // offset cannot wrap.
        return *reinterpret_cast<const Vector3*>(vb->GetVertexData() + u64(i) * vb->GetStride() +
                                                 vb->GetOffset(GFXVertexBuffer::kPosition));
    }
    static Vector3 Normal(GFXVertexBuffer* vb, u32 i) {
        return *reinterpret_cast<const Vector3*>(vb->GetVertexData() + u64(i) * vb->GetStride() +
                                                 vb->GetOffset(GFXVertexBuffer::kNormal));
    }
    // The sample the world position falls on or after, found on the grid independently.
    static const TerrainGeometryMap::Element& SampleAt(const Terrain& terrain, float x, float z) {
        const Box& box = terrain.GetBoundingBox();
        const u32 w = terrain.GetGridWidth(), d = terrain.GetGridDepth();
        // The chunk width is cut to a whole number, like the grid step of the meshes.
        const float chunk = std::trunc((box.max.x - box.min.x) / float(w));
        // Clamped at 0 before the cast, because converting a negative float to an unsigned integer
        // is undefined.
        u32 column = u32(std::max(0.0f, float(w) * (x - box.min.x) / (box.max.x - box.min.x)));
        u32 row = u32(std::max(0.0f, float(d) * (z - box.min.z) / (box.max.z - box.min.z)));
        // A position on the far border gives column w, one past the last chunk. It is taken back
        // to the last chunk, where the fraction below becomes 1 and picks the last sample.
        column = std::min(column, w - 1);
        row = std::min(row, d - 1);
        const TerrainGeometryMap& map = terrain.GetChunkAt(row * w + column).GetGeometryMap();
        const float fx = std::min(1.0f, std::max(0.0f, (x - box.min.x - float(column) * chunk) / chunk));
        const float fz = std::min(1.0f, std::max(0.0f, (z - box.min.z - float(row) * chunk) / chunk));
        const u32 s = map.GetSize();
        // The map's column runs along z and its row along x, hence fz first. The cast rounds down:
        // with 9 samples a fraction of 0.55 gives 4.4, so sample 4. The map must have samples, or
        // s - 1 wraps.
        return map.GetElement(u8(fz * float(s - 1)), u8(fx * float(s - 1)));
    }
};

TEST_F(TerrainNodeMeshTest, MeshSizesAndIndexWidthFollowTheChunkSize) {
    const struct {
        u8 iCells;
        // A leaf has (n + 1) x (n + 1) vertices and 6 x n x n indices; an inner node adds four
        // skirts of n + 1 vertices and 6 x n indices each. For 32 cells: 33 x 33 = 1089 and 6144,
        // then 1089 + 132 = 1221 and 6144 + 768 = 6912.
        u32 iLeafVertices, iLeafIndices, iInnerVertices, iInnerIndices;
        // The cases close in on the switch from 2 to 4 bytes: 65532 vertices still take 2, while
        // 65536 take 4 although their highest index, 65535, would fit in 16 bits. With 254 cells
        // the leaf and the root differ in width.
        u8 iLeafIndexSize, iInnerIndexSize;
    } cases[] = {
        {32, 1089, 6144, 1221, 6912, 2, 2},
        {253, 64516, 384054, 65532, 390126, 2, 2},
        {254, 65025, 387096, 66045, 393192, 2, 4},
        {255, 65536, 390150, 66560, 396270, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.iCells));
        Terrain terrain;
        Velmora::Test::BuildTerrainGrid(terrain, 2, 2);
        terrain.SetChunkSize(c.iCells);
        TerrainChunkTree& tree = terrain.GetChunkTree();
        ASSERT_TRUE(tree.Build(&terrain));
        // Over 2 x 2 chunks the root's children are already the leaves, so these two nodes cover a
        // mesh with skirts and one without.
        const u32 root = tree.GetRootAt(0), leaf = u32(tree.GetNodeAt(root).aChildren[0]);
        for (u32 node : {root, leaf}) {
            EXPECT_TRUE(tree.BuildNodeMesh(node));
            // Building must clear the request flag.
            EXPECT_EQ(tree.GetNodeAt(node).iFlags & TerrainChunkTree::kNodeFlagMeshNeeded, 0u);
            GFXMesh* mesh = MeshOf(tree.GetNodeAt(node));
            ASSERT_NE(mesh, nullptr);
            ASSERT_EQ(mesh->GetSubsetCount(), 1u);
            GFXMeshSubset* subset = mesh->GetSubsetAt(0);
            const bool inner = node == root;
            EXPECT_EQ(subset->GetVB()->GetVertexCount(), inner ? c.iInnerVertices : c.iLeafVertices);
            EXPECT_EQ(subset->GetVB()->GetVertexFormat(), GFXVertexBuffer::kFormatPositionNormalTex);
            EXPECT_EQ(subset->GetIB()->GetIndexCount(), inner ? c.iInnerIndices : c.iLeafIndices);
            EXPECT_EQ(subset->GetIB()->GetIndexSize(), inner ? c.iInnerIndexSize : c.iLeafIndexSize);
            // Only the grid is drawn when the draw is limited (shadow maps); the skirts follow it
            // and the other draws take them.
            EXPECT_EQ(subset->GetIB()->GetShadowDrawCount(), 6u * c.iCells * c.iCells);
            EXPECT_EQ(subset->GetIB()->GetDrawCount(), inner ? c.iInnerIndices : c.iLeafIndices);
            // The highest index is the last vertex, so the skirt vertices lie within the range
            // given for the draw.
            EXPECT_EQ(subset->GetIB()->GetMaxIndex(), (inner ? c.iInnerVertices : c.iLeafVertices) - 1);
        }
        const ObjectShapeAttributes* shape = static_cast<ObjectShapeAttributes*>(
            tree.GetNodeAt(root).pObject->GetAttributes(Object::kTypeShape));
        EXPECT_EQ(shape->GetMeshInstance()->GetMaterialAt(0), tree.GetNodeMaterial());
        EXPECT_TRUE(shape->GetMeshInstance()->GetRenderableFlags() & GFXRenderable::kRenderableFlagTerrainNode);
    }

    // No cells: no mesh, and the node is not flagged again.
    Terrain terrain;
    Velmora::Test::BuildTerrainGrid(terrain, 1, 1);
    terrain.SetChunkSize(0);
    ASSERT_TRUE(terrain.GetChunkTree().Build(&terrain));
    // Having nothing to build counts as success.
    EXPECT_TRUE(terrain.GetChunkTree().BuildNodeMesh(0));
    EXPECT_EQ(MeshOf(terrain.GetChunkTree().GetNodeAt(0)), nullptr);
    EXPECT_EQ(terrain.GetChunkTree().GetNodeAt(0).iFlags, 0u);
}

TEST_F(TerrainNodeMeshTest, GridStepIsTheNodeWidthOverTheCellsRoundedDown) {
    const struct {
        u32 iGrid;
        float fExtent;
        u8 iCells;
        // The step is the node width over the cells, rounded down, and the start is minus half the
        // cells, also rounded down, times the step. For 5 cells over 32: 6.4 becomes 6, half of 5
        // becomes 2, so the grid runs from -12 to 18.
        float fStep, fStart;
    } cases[] = {
        {1, 32.0f, 32, 1.0f, -16.0f},   // a leaf
        {8, 32.0f, 32, 8.0f, -128.0f},  // the root over 8 x 8 chunks
        {1, 40.0f, 32, 1.0f, -16.0f},   // 40 / 32 rounds down
        {1, 32.0f, 5, 6.0f, -12.0f},    // odd: from -2 steps to +3 steps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iGrid << " " << c.fExtent << " " << int(c.iCells));
        Terrain terrain;
        Velmora::Test::BuildTerrainGrid(terrain, c.iGrid, c.iGrid, c.fExtent);
        terrain.SetChunkSize(c.iCells);
        TerrainChunkTree& tree = terrain.GetChunkTree();
        ASSERT_TRUE(tree.Build(&terrain));
        const u32 root = tree.GetRootAt(0);
        tree.BuildNodeMesh(root);
        GFXVertexBuffer* vb = MeshOf(tree.GetNodeAt(root))->GetSubsetAt(0)->GetVB();
        // There is one more vertex than cells along a side, so w is the distance in the buffer
        // between neighbours along X.
        const u32 n = c.iCells, w = n + 1;
        // Vertex (i, j) at i + j x W: i along Z, j along X.
        EXPECT_EQ(Position(vb, 0).x, c.fStart);
        EXPECT_EQ(Position(vb, 0).z, c.fStart);
        EXPECT_EQ(Position(vb, n * w).x, c.fStart + float(n) * c.fStep);
        EXPECT_EQ(Position(vb, n).z, c.fStart + float(n) * c.fStep);
        // The end of the first line has moved along Z only; with the axes swapped this would fail.
        EXPECT_EQ(Position(vb, n).x, c.fStart);
    }
}

TEST_F(TerrainNodeMeshTest, VerticesTakeTheSampleUnderThemAndSkirtsHang) {
    Terrain terrain;
    Velmora::Test::BuildTerrainGrid(terrain, 2, 2, 32.0f, -5.0f, 5.0f);
    FillMaps(terrain, 9);
    // Chunk 0's first sample sits 5 above the lowest point: its skirt stops at the lowest point.
    terrain.GetChunkAt(0).GetGeometryMap().SetHeight(0, 0, 0.0f);
    // Eight cells give nine vertices per side, as many as the samples of a chunk. A leaf steps 32
    // / 8 = 4 and meets each sample, while the root steps 64 / 8 = 8 and takes every second one.
    terrain.SetChunkSize(8);
    TerrainChunkTree& tree = terrain.GetChunkTree();
    ASSERT_TRUE(tree.Build(&terrain));
    for (u32 node = 0; node < tree.GetNodeCount(); ++node) {
        SCOPED_TRACE(node);
        ASSERT_TRUE(tree.BuildNodeMesh(node));
        GFXVertexBuffer* vb = MeshOf(tree.GetNodeAt(node))->GetSubsetAt(0)->GetVB();
        // Vertex positions are relative to the node's object, so its translation is added before
        // the terrain is sampled.
        const Vector3 origin = tree.GetNodeAt(node).pObject->GetTransform().ComputeGlobalTranslation();
        // The grid's 81 vertices come first in the buffer, and whatever follows belongs to the
        // skirts.
        const u32 grid = 9 * 9;
        for (u32 v = 0; v < vb->GetVertexCount(); ++v) {
            const Vector3 p = Position(vb, v);
            const TerrainGeometryMap::Element& sample = SampleAt(terrain, origin.x + p.x, origin.z + p.z);
            // A skirt vertex hangs 10 below its sample but not below -5: a sample of 1010 gives
            // 1000, a sample of 0 gives -5.
            const float expected = v < grid ? sample.fHeight : std::max(-5.0f, sample.fHeight - 10.0f);
            ASSERT_EQ(p.y, expected) << v;
            const Vector3 normal = Normal(vb, v);
            ASSERT_FLOAT_EQ(normal.x, float(sample.iNormalX) / 127.0f) << v;
            ASSERT_FLOAT_EQ(normal.z, float(sample.iNormalZ) / 127.0f) << v;
        }
    }
    GFXVertexBuffer* root = MeshOf(tree.GetNodeAt(0))->GetSubsetAt(0)->GetVB();
    // Vertex 81 is the first one of the root's skirts.
    EXPECT_EQ(Position(root, 81).y, -5.0f);
}

TEST_F(TerrainNodeMeshTest, CacheGivesMeshesBackAndKeepsTheNewest92) {
    Terrain terrain;
    Velmora::Test::BuildTerrainGrid(terrain, 2, 2);
    FillMaps(terrain, 5);
    TerrainChunkTree& tree = terrain.GetChunkTree();
    ASSERT_TRUE(tree.Build(&terrain));
    tree.BuildNodeMesh(1);
    GFXMesh* built = MeshOf(tree.GetNodeAt(1));
    ASSERT_NE(built, nullptr);
    tree.DestroyNodeMesh(1);
    EXPECT_EQ(MeshOf(tree.GetNodeAt(1)), nullptr);
    // Detached, it lives on in the cache.
    EXPECT_EQ(built->GetRefCount(), 1u);
    // Destroying the mesh asks for it again, so the node can get it back when it is next drawn.
    EXPECT_TRUE(tree.GetNodeAt(1).iFlags & TerrainChunkTree::kNodeFlagMeshNeeded);
    // Drawn again: the cached mesh, not sampled again (the height changed meanwhile).
    const float before = Position(built->GetSubsetAt(0)->GetVB(), 0).y;
    // A mesh built anew would now have the height 77, so an unchanged height proves that the
    // cached one was used.
    terrain.GetChunkAt(0).GetGeometryMap().Clear(77.0f, Vector3(0.0f, 1.0f, 0.0f));
    tree.BuildNodeMesh(1);
    EXPECT_EQ(MeshOf(tree.GetNodeAt(1)), built);
    EXPECT_EQ(Position(built->GetSubsetAt(0)->GetVB(), 0).y, before);
    // Giving the mesh back keeps its entry and does not add a second one.
    EXPECT_EQ(tree.GetMeshCacheCount(), 1u);

    // 92 more meshes: the first is evicted.
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    for (u32 i = 0; i < TerrainChunkTree::kMeshCacheCapacity; ++i) {
        GFXMesh* mesh = static_cast<GFXMesh*>(resources->CreateTemporaryResource(Resource::kTypeMesh));
        ASSERT_NE(mesh, nullptr);
        // The keys start at 100 to stay clear of this tree's node numbers. The cache takes its own
        // reference, so the test drops the one it got from the factory and the mesh lives on in
        // the cache.
        tree.AddMeshToLRUCache(100 + i, mesh);
        mesh->Release();
    }
    EXPECT_EQ(tree.GetMeshCacheCount(), 92u);
    // With 93 entries added and room for 92, the oldest, node 1, has gone. The node still draws
    // with that mesh, because its instance holds a reference.
    EXPECT_EQ(tree.GetMeshFromLRUCache(1), nullptr);
    EXPECT_NE(tree.GetMeshFromLRUCache(100), nullptr);
    EXPECT_EQ(built->GetRefCount(), 1u);  // the mesh instance's
    tree.RemoveMeshFromLRUCache(100);
    // Removing the single key 100 is expected to take the count from 92 to 0, not to 91.
    EXPECT_EQ(tree.GetMeshCacheCount(), 0u);
}

TEST_F(TerrainNodeMeshTest, HeightAndNormalAtTheCornersAndBetweenSamples) {
    Terrain terrain;
    Velmora::Test::BuildTerrainGrid(terrain, 2, 2);
    FillMaps(terrain, 5);
    TerrainChunkTree& tree = terrain.GetChunkTree();
    ASSERT_TRUE(tree.Build(&terrain));
    const Box& box = terrain.GetBoundingBox();
    const TerrainGeometryMap& first = terrain.GetChunkAt(0).GetGeometryMap();
    const TerrainGeometryMap& last = terrain.GetChunkAt(3).GetGeometryMap();
    for (bool interpolated : {true, false}) {
        SCOPED_TRACE(interpolated);
        EXPECT_EQ(tree.GetVertexHeight(box.min.x, box.min.z, interpolated), first.GetElement(0, 0).fHeight);
        // The far corner belongs to the last sample of the last chunk. It has no neighbour beyond
        // it, so interpolation must stay on that sample.
        EXPECT_EQ(tree.GetVertexHeight(box.max.x, box.max.z, interpolated), last.GetElement(4, 4).fHeight);
    }
    const Vector3 n = tree.GetVertexNormal(box.min.x, box.min.z, false);
    // The factor is 1 / 127: without interpolation the stored bytes are only scaled back.
    EXPECT_FLOAT_EQ(n.y, float(first.GetElement(0, 0).iNormalY) * 0.007874016f);
    // The sample here is shorter than 1, so the unit length shows that the interpolated normal is
    // normalised.
    EXPECT_FLOAT_EQ(tree.GetVertexNormal(box.min.x, box.min.z, true).GetLength(), 1.0f);
    // Halfway between samples (column 1 and 2 along z, row 0 along x) of chunk 0.
    const float x = box.min.x, z = box.min.z + 12.0f;
    EXPECT_FLOAT_EQ(tree.GetVertexHeight(x, z, true), 15.0f);
    EXPECT_FLOAT_EQ(tree.GetVertexHeight(x, z, false), 10.0f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
