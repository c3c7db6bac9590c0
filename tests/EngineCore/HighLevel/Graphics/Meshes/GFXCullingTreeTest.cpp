// Triangle culling tree: its limits (leaf size, depth, vertex count, empty boxes), the shape of a
// built tree, and the visible indices it writes, checked for random frusta against a frustum test
// of every triangle's own box.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXCullingTree.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshSubsetTestSupport.h"
#include "tests/support/MathTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::HeldSubset;
using Velmora::Test::MakeIB;
using Velmora::Test::MakeVB;
using Velmora::Test::MeshVertex;
using Velmora::Test::RandomGeometry;
using Velmora::Test::ReadIndices;
using Velmora::Test::Vertex;

// Keeps the three indices in stored order, so winding counts in comparisons. std::array compares
// element by element, which is what lets the tests sort triangles and search for them.
typedef std::array<u32, 3> Triangle;

// count small triangles, one after the other along x, each on its own three vertices.
std::vector<MeshVertex> Strip(u32 count) {
    // Triangle t owns vertices 3t to 3t + 2, so Identity(count * 3) is the matching index list.
    // Each triangle is 0.5 wide and starts on a whole x, which leaves a gap of 0.5 before the next
    // one.
    std::vector<MeshVertex> vertices;
    for (u32 t = 0; t < count; ++t) {
        const float x = float(t);
        vertices.insert(vertices.end(), {Vertex(x, 0, 0), Vertex(x + 0.5f, 0, 0), Vertex(x, 1, 0)});
    }
    return vertices;
}

std::vector<u32> Identity(u32 count) {
    std::vector<u32> indices(count);
    for (u32 i = 0; i < count; ++i) indices[i] = i;
    return indices;
}

// Random triangles in a 20-unit cube: mostly small ones, some long enough to cross split planes.
void RandomMesh(std::mt19937& random, u32 triangles, std::vector<MeshVertex>& vertices, std::vector<u32>& indices) {
    // The first range places the centres and the other two spread the corners around them. A
    // corner of a large triangle can therefore lie up to 16 units from the origin on an axis,
    // outside the cube of the centres.
    std::uniform_real_distribution<float> position(-10.0f, 10.0f), small(-0.4f, 0.4f), large(-6.0f, 6.0f);
    vertices.clear();
    for (u32 t = 0; t < triangles; ++t) {
        const float cx = position(random), cy = position(random), cz = position(random);
        // About one triangle in ten is large. These supply the triangles that no child box can
        // hold whole, which the tree has to keep in its split nodes.
        const bool isLarge = random() % 10 == 0;
        for (u32 c = 0; c < 3; ++c) {
            auto& d = isLarge ? large : small;
            vertices.push_back(Vertex(cx + d(random), cy + d(random), cz + d(random)));
        }
    }
    // Triangles in shuffled order, each naming its own vertices.
    std::vector<u32> order = Identity(triangles);
    // Shuffling separates the index order from the vertex order, so a tree that ignored the index
    // buffer and numbered the vertices itself would not store the same sequence.
    std::shuffle(order.begin(), order.end(), random);
    indices.clear();
    for (u32 t : order) indices.insert(indices.end(), {t * 3, t * 3 + 1, t * 3 + 2});
}

std::vector<Triangle> Triangles(const std::vector<u32>& indices, u32 count) {
    std::vector<Triangle> triangles;
    // Adding 2 to i, instead of subtracting from count, avoids unsigned wrap-around when count is
    // 0. An incomplete triple at the end is dropped: with count 7, i takes 0 and 3 and stops at 6.
    // The count must not exceed the size of the list.
    for (u32 i = 0; i + 2 < count; i += 3) triangles.push_back({indices[i], indices[i + 1], indices[i + 2]});
    return triangles;
}

Box TriangleBox(const std::vector<MeshVertex>& vertices, const Triangle& t) {
    // The box starts inside out, so the first vertex replaces both limits on each axis. This needs
    // positions within 1e9 of the origin.
    Box box(Vector3(1e9f, 1e9f, 1e9f), Vector3(-1e9f, -1e9f, -1e9f));
    for (u32 v : t) {
        for (u32 a = 0; a < 3; ++a) {
            box.min[a] = std::min(box.min[a], vertices[v].p[a]);
            box.max[a] = std::max(box.max[a], vertices[v].p[a]);
        }
    }
    return box;
}

bool InBox(const Box& box, const MeshVertex& v) {
    for (u32 a = 0; a < 3; ++a) {
        // The limits are inclusive, because a tight box has vertices lying exactly on its faces
        // and those must count as held.
        if (v.p[a] < box.min[a] || v.p[a] > box.max[a]) return false;
    }
    return true;
}

bool TriangleInBox(const Box& box, const std::vector<MeshVertex>& vertices, const Triangle& t) {
    return InBox(box, vertices[t[0]]) && InBox(box, vertices[t[1]]) && InBox(box, vertices[t[2]]);
}

// A random camera looking into the cube from outside or inside it.
Frustum RandomFrustum(RandomGeometry& random) {
    Matrix44 camera, view, projection, flip;
    camera.CreateLookAt(random.Vector(-25, 25), random.Vector(-5, 5), Vector3(0, 1, 0));
    view.SetInverse(camera);
    // The camera looks along its +Z; projections look down -Z.
    flip.CreateIdentity();
    // Negating x and z together is a half turn about y, so the view is turned round without being
    // mirrored.
    flip.m[0] = -1.0f;
    flip.m[10] = -1.0f;
    const float angle = random.Uniform(0.1f, 0.8f);
    // The near distance is at most 10 and the far distance at least 12, so the two cannot meet or
    // swap.
    projection.CreatePersp(angle / random.Uniform(0.8f, 2.0f), angle, random.Uniform(0.5f, 10.0f),
                           random.Uniform(12.0f, 60.0f), false);
    Frustum frustum;
    // The flip stands between the view and the projection because it converts from the camera's
    // forward direction to the one the projection expects.
    frustum.Setup(projection * flip * view);
    return frustum;
}

GFXIndexBuffer* MakeTarget(u32 count, u8 size = 2) {
    GFXIndexBuffer* buffer = nullptr;
    // The expectation does not stop the caller if creation fails. The caller holds the reference
    // and has to release the buffer.
    EXPECT_TRUE(GFXIndexBuffer::Create(size, GFXIndexBuffer::kUsageDynamic, 0, count, &buffer));
    return buffer;
}

// The indices the last UpdateIB drew.
std::vector<u32> Drawn(GFXIndexBuffer* buffer) {
    std::vector<u32> all = ReadIndices(buffer);
    // The buffer keeps its full size whatever was drawn, so indices past the draw count are not
    // part of the last update and are cut off. Taking the minimum keeps resize from padding the
    // list with zeros if the count were ever larger than the buffer.
    all.resize(std::min<size_t>(all.size(), buffer->GetDrawCount()));
    return all;
}

// Builds a tree from plain lists and holds the buffers for as long as the tree is in use. The
// constructor records the result instead of asserting it, so tests of refused input can use it
// too; check built before relying on the tree.
struct BuiltTree {
    BuiltTree(const std::vector<MeshVertex>& vertices, const std::vector<u32>& indices, u32 depth) {
        vb = MakeVB(vertices);
        // An empty list means no index buffer at all, which makes Build take the vertices in
        // order. An index buffer that exists but is empty is a different case and is tested
        // separately.
        ib = indices.empty() ? nullptr : MakeIB(indices);
        built = tree.Build(vb, ib, depth);
    }
    ~BuiltTree() {
        vb->Release();
        if (ib) ib->Release();
    }
    GFXVertexBuffer* vb;
    GFXIndexBuffer* ib;
    GFXCullingTree tree;
    bool built;
};

TEST(GFXCullingTree, LeavesHoldAtMost128TrianglesUnlessTheDepthStopsSplitting) {
    // The depth counts the levels of split nodes (at least 1): 2000 triangles in a row halve four
    // times before a half fits in a leaf.
    const struct {
        // The limit of 128 triangles is 384 indices, so 387 is the first whole triangle count that
        // splits. The halves of 2000 run 1000, 500, 250 and 125, and only the last fits in a leaf,
        // hence depth 4. With a limit of 2 the splitting stops at 500 per leaf, and with a limit
        // of 0 the root stays whole and still reports depth 1.
        u32 triangles, indexCount, maxDepth;
        bool split;
        u32 depth;
    } cases[] = {
        {128, 384, 16, false, 1}, {129, 387, 1, true, 1}, {129, 387, 0, false, 1}, {2000, 6000, 0, false, 1},
        {2000, 6000, 16, true, 4}, {2000, 6000, 2, true, 2},
        // A trailing index that forms no triangle is left out.
        {128, 385, 16, false, 1},
    };
    for (const auto& c : cases) {
        std::vector<u32> indices = Identity(c.triangles * 3);
        // For the 385 case this appends one spare index of 0; the other rows already have the
        // right length. The stored count must then still be 384.
        indices.resize(c.indexCount, 0);
        BuiltTree built(Strip(c.triangles), indices, c.maxDepth);
        ASSERT_TRUE(built.built) << c.indexCount;
        EXPECT_EQ(built.tree.GetIndices().GetCount(), c.triangles * 3);
        // A tree that did not split consists of its root alone, so more than one node means the
        // root was divided.
        EXPECT_EQ(built.tree.GetNodes().GetCount() > 1, c.split) << c.indexCount << " depth " << c.maxDepth;
        EXPECT_EQ(built.tree.GetDepth(), c.depth) << c.indexCount << " depth " << c.maxDepth;
    }
}

TEST(GFXCullingTree, BuildRefusesWhatSixteenBitIndicesCannotServe) {
    const struct {
        u32 vertexCount;
        bool builds;
    } sizes[] = {{65535, true}, {65536, false}};
    for (const auto& s : sizes) {
        // Strip makes whole triangles only, so one more than needed is built and the list is then
        // cut to the exact size. Both sizes give 21846 triangles, or 65538 vertices, before the
        // cut.
        std::vector<MeshVertex> vertices = Strip(s.vertexCount / 3 + 1);
        vertices.resize(s.vertexCount);
        BuiltTree built(vertices, {}, 16);
        EXPECT_EQ(built.built, s.builds) << s.vertexCount;
        // 65535 is divisible by three, so without an index buffer every vertex ends up as one
        // stored index.
        EXPECT_EQ(built.tree.GetIndices().GetCount(), s.builds ? s.vertexCount : 0u);
    }

    // All positions at the origin, an empty index buffer, indices past the vertices.
    BuiltTree origin(std::vector<MeshVertex>(9, Vertex(0, 0, 0)), {}, 16);
    // With all vertices at one point the box has no extent and the build is refused. A refused
    // build must also leave no nodes and a depth of 0.
    EXPECT_FALSE(origin.built);
    EXPECT_EQ(origin.tree.GetNodes().GetCount(), 0u);
    EXPECT_EQ(origin.tree.GetDepth(), 0u);
    // Two triangles have vertices 0 to 5, so index 6 is the first one out of range.
    BuiltTree past(Strip(2), {0, 1, 2, 3, 4, 6}, 16);
    EXPECT_FALSE(past.built);
    GFXVertexBuffer* vb = MakeVB(Strip(2));
    GFXIndexBuffer* empty = MakeIB({});
    GFXCullingTree tree;
    EXPECT_FALSE(tree.Build(vb, empty, 16));
    EXPECT_FALSE(tree.Build(nullptr, nullptr, 16));
    vb->Release();
    empty->Release();

    // The subset keeps a tree only while it is built.
    HeldSubset subset;
    subset.Fill(Strip(200), Identity(600));
    EXPECT_TRUE(subset->BuildCullingTree(16));
    ASSERT_NE(subset->GetCullingTree(), nullptr);
    EXPECT_NE(subset->GetFlags() & GFXMeshSubset::kFlagHasCullingTree, 0u);
    // The subset still holds the tree from the successful build. The refused build below has to
    // drop that tree and clear its flag, or the subset would be culled with indices of its former
    // geometry.
    subset.Fill(std::vector<MeshVertex>(3, Vertex(0, 0, 0)));
    // Without an index buffer only the three vertices at the origin count, so the refusal comes
    // from the empty box and not from the indices.
    subset->SetIB(nullptr);
    EXPECT_FALSE(subset->BuildCullingTree(16));
    EXPECT_EQ(subset->GetCullingTree(), nullptr);
    EXPECT_EQ(subset->GetFlags() & GFXMeshSubset::kFlagHasCullingTree, 0u);
}

TEST(GFXCullingTree, SplitsAlongTheLongestAxisPreferringZThenY) {
    const struct {
        Vector3 extent;
        // Axes are numbered from 1: x is 1, y is 2 and z is 3. On a tie the higher number wins, so
        // (3, 3, 1) gives 2 and a cube gives 3.
        u32 axis;
    } cases[] = {{Vector3(2, 2, 2), 3}, {Vector3(3, 1, 1), 1}, {Vector3(1, 3, 1), 2}, {Vector3(1, 1, 3), 3},
                 {Vector3(3, 3, 1), 2}, {Vector3(3, 1, 3), 3}, {Vector3(1, 3, 3), 3}};
    for (const auto& c : cases) {
        // One triangle spanning the box from the origin to the extent.
        BuiltTree built({Vertex(0, 0, 0), Vertex(c.extent.x, c.extent.y, c.extent.z), Vertex(0, c.extent.y, 0)}, {}, 16);
        ASSERT_TRUE(built.built);
        // Node 0 is the root, whose box here is the box of the single triangle.
        EXPECT_EQ(built.tree.FindBestSplitAxis(0), c.axis) << c.extent.x << " " << c.extent.y << " " << c.extent.z;
    }
}

TEST(GFXCullingTree, EveryTriangleBelongsToOneNodeWhoseBoxHoldsIt) {
    std::mt19937 random(73);
    std::vector<MeshVertex> vertices;
    std::vector<u32> indices;
    RandomMesh(random, 3000, vertices, indices);
    BuiltTree built(vertices, indices, 16);
    ASSERT_TRUE(built.built);
    const GFXCullingTree::NodeArray& nodes = built.tree.GetNodes();
    const std::vector<u32> stored(built.tree.GetIndices().begin(), built.tree.GetIndices().end());

    // Collects the triangles of every node, split nodes included, to be compared with the whole
    // mesh at the end.
    std::vector<Triangle> owned;
    u32 splitNodes = 0, crossing = 0;
    for (u32 n = 0; n < nodes.GetCount(); ++n) {
        const GFXCullingTree::Node& node = nodes[n];
        ASSERT_EQ(node.iIndexCount % 3, 0u);
        // A node owns a contiguous run of the stored indices, given by an offset and a count, and
        // the run has to end inside the array. The loop further down reads through it without
        // checking again.
        ASSERT_LE(node.iIndexOffset + node.iIndexCount, stored.size());
        const bool leaf = node.iFirstChild == GFXCullingTree::kNoNode && node.iSecondChild == GFXCullingTree::kNoNode;
        if (leaf) {
            // 384 indices are 128 triangles. The bound applies to every leaf only while the depth
            // limit of 16 is not what ended the splitting.
            EXPECT_LE(node.iIndexCount, 384u);
        }
        // Pre-order numbering: the first child follows its parent.
        if (node.iFirstChild != GFXCullingTree::kNoNode) {
            EXPECT_EQ(node.iFirstChild, n + 1);
        }
        for (u32 child : {node.iFirstChild, node.iSecondChild}) {
            if (child == GFXCullingTree::kNoNode) continue;
            // The links must agree in both directions: a child names as its parent the node that
            // names it as a child.
            EXPECT_EQ(nodes[child].iParent, n);
        }
        if (!leaf) ++splitNodes;
        for (u32 i = node.iIndexOffset; i < node.iIndexOffset + node.iIndexCount; i += 3) {
            const Triangle t = {stored[i], stored[i + 1], stored[i + 2]};
            owned.push_back(t);
            EXPECT_TRUE(TriangleInBox(node.oBox, vertices, t));
            if (leaf) continue;
            // A split node keeps only the triangles that no child's box holds whole.
            for (u32 child : {node.iFirstChild, node.iSecondChild}) {
                if (child != GFXCullingTree::kNoNode) {
                    // A triangle that fitted into a child's box but stayed in the parent would be
                    // drawn whenever the parent is in view, even with that child culled.
                    EXPECT_FALSE(TriangleInBox(nodes[child].oBox, vertices, t));
                }
            }
            ++crossing;
        }
    }
    // These two minimums show that the tree really split and really kept crossing triangles.
    // Without them the checks above could pass on a single leaf.
    EXPECT_GT(splitNodes, 3u);
    EXPECT_GT(crossing, 0u);
    std::vector<Triangle> expected = Triangles(indices, u32(indices.size()));
    // Nodes store the triangles in an order of their own, so both lists are sorted first. Equality
    // then shows that no triangle was lost, repeated or given another winding.
    std::sort(owned.begin(), owned.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(owned, expected);
}

TEST(GFXCullingTree, UpdateDrawsEveryTriangleInViewOnce) {
    std::mt19937 random(84);
    RandomGeometry geometry(85);
    std::vector<MeshVertex> vertices;
    std::vector<u32> indices;
    RandomMesh(random, 4000, vertices, indices);
    BuiltTree built(vertices, indices, 16);
    ASSERT_TRUE(built.built);
    // The target has room for the whole mesh, so a triangle missing from the result was culled and
    // not cut off for lack of space.
    GFXIndexBuffer* target = MakeTarget(u32(indices.size()));
    std::vector<Triangle> sorted = Triangles(indices, u32(indices.size()));
    // The order is needed by std::includes and by the walk below, which both read this list as the
    // sorted reference.
    std::sort(sorted.begin(), sorted.end());

    u32 partial = 0;
    for (int trial = 0; trial < 100; ++trial) {
        const Frustum frustum = RandomFrustum(geometry);
        ASSERT_TRUE(built.tree.UpdateIB(target, frustum, false, nullptr, nullptr));
        ASSERT_EQ(target->GetDrawCount() % 3, 0u);
        std::vector<Triangle> drawn = Triangles(Drawn(target), target->GetDrawCount());
        // Sorting puts repeats side by side for the search below. The mesh names each vertex once,
        // so two equal triangles can only come from drawing one of them twice.
        std::sort(drawn.begin(), drawn.end());
        // Each once, and nothing but the subset's triangles.
        EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end()) << trial;
        EXPECT_TRUE(std::includes(sorted.begin(), sorted.end(), drawn.begin(), drawn.end())) << trial;
        u32 kept = 0, missed = 0;
        for (const Triangle& t : sorted) {
            // The check runs one way: a triangle whose own box meets the frustum must be drawn,
            // while drawing one outside it is allowed, since the tree decides by node.
            if (!frustum.IntersectFast(TriangleBox(vertices, t))) continue;
            ++kept;
            if (!std::binary_search(drawn.begin(), drawn.end(), t)) ++missed;
        }
        EXPECT_EQ(missed, 0u) << trial;
        // Counts the trials in which some triangles are in view and some are not; the others would
        // not tell culling from drawing everything or nothing.
        if (kept > 0 && kept < sorted.size()) ++partial;
    }
    // The frusta do cut the mesh, so the tree is not just drawing everything.
    EXPECT_GT(partial, 25u);
    target->Release();
}

TEST(GFXCullingTree, UpdateWritesWithinItsTargetAndReportsRejectedRoots) {
    std::mt19937 random(7);
    std::vector<MeshVertex> vertices;
    std::vector<u32> indices;
    RandomMesh(random, 1000, vertices, indices);
    BuiltTree built(vertices, indices, 16);
    ASSERT_TRUE(built.built);
    Frustum everything;
    Matrix44 wide;
    wide.CreateIdentity();
    // Scaling by 0.01 takes the farthest possible corner, 16 units out, to 0.16, so the whole mesh
    // lies well within the clip range.
    wide.m[0] = wide.m[5] = wide.m[10] = 0.01f;
    everything.Setup(wide);

    // A camera looking away from the mesh rejects the root: nothing is drawn.
    Matrix44 camera, view, projection, flip;
    // The camera stands at z = 100 and looks towards z = 200, while the mesh reaches z = 16 at
    // most and is therefore entirely behind it.
    camera.CreateLookAt(Vector3(0, 0, 100), Vector3(0, 0, 200), Vector3(0, 1, 0));
    view.SetInverse(camera);
    flip.CreateIdentity();
    flip.m[0] = flip.m[10] = -1.0f;
    projection.CreatePersp(0.5f, 0.5f, 1.0f, 50.0f, false);
    Frustum away;
    away.Setup(projection * flip * view);
    GFXIndexBuffer* target = MakeTarget(u32(indices.size()));
    // A rejected root still returns true. The result says whether the target could be used, and
    // the draw count says whether anything is visible.
    EXPECT_TRUE(built.tree.UpdateIB(target, away, false, nullptr, nullptr));
    EXPECT_EQ(target->GetDrawCount(), 0u);
    EXPECT_TRUE(built.tree.UpdateIB(target, everything, false, nullptr, nullptr));
    EXPECT_EQ(target->GetDrawCount(), indices.size());
    // This complete list is the reference for the smaller targets below, each of which must
    // receive its beginning.
    const std::vector<u32> full = Drawn(target);

    // Sequential mode numbers the positions instead.
    EXPECT_TRUE(built.tree.UpdateIB(target, everything, true, nullptr, nullptr));
    // The values written are 0, 1, 2 and so on, up to the number of indices drawn, in place of the
    // stored vertex indices.
    EXPECT_EQ(Drawn(target), Identity(u32(indices.size())));

    // Smaller targets and 4-byte targets take what they can hold, in the same order.
    for (const auto& shape : {std::make_pair(1000u, u8(2)), std::make_pair(1001u, u8(2)), std::make_pair(7u, u8(4)),
                              std::make_pair(u32(indices.size()), u8(4))}) {
        GFXIndexBuffer* small = MakeTarget(shape.first, shape.second);
        EXPECT_TRUE(built.tree.UpdateIB(small, everything, false, nullptr, nullptr));
        // The cut is made by index and not by triangle: 1000 is 333 triangles and one index more,
        // and 7 is two triangles and one more. The draw count equals the capacity even then.
        EXPECT_EQ(small->GetDrawCount(), shape.first);
        EXPECT_EQ(Drawn(small), std::vector<u32>(full.begin(), full.begin() + shape.first));
        small->Release();
    }

    // No target, or one without room at all.
    EXPECT_FALSE(built.tree.UpdateIB(nullptr, everything, false, nullptr, nullptr));
    GFXIndexBuffer* none = MakeTarget(0);
    EXPECT_FALSE(built.tree.UpdateIB(none, everything, false, nullptr, nullptr));
    none->Release();
    // An empty tree draws nothing.
    GFXCullingTree empty;
    // The target still carries a draw count from an earlier update, so an empty tree has to reset
    // it to 0 and not merely leave the buffer alone.
    EXPECT_TRUE(empty.UpdateIB(target, everything, false, nullptr, nullptr));
    EXPECT_EQ(target->GetDrawCount(), 0u);
    target->Release();
}

TEST(GFXCullingTree, UpdateCarriesTheFrustumByTheGivenMatrix) {
    std::mt19937 random(11);
    RandomGeometry geometry(12);
    std::vector<MeshVertex> vertices;
    std::vector<u32> indices;
    RandomMesh(random, 1500, vertices, indices);
    BuiltTree built(vertices, indices, 16);
    ASSERT_TRUE(built.built);
    GFXIndexBuffer* target = MakeTarget(u32(indices.size()));
    for (int trial = 0; trial < 20; ++trial) {
        const Frustum frustum = RandomFrustum(geometry);
        Matrix44 M, inverse;
        M.CreateTransfo(geometry.Vector(-5, 5), geometry.Rotation());
        inverse.SetInverse(M);
        Frustum carried = frustum;
        // Moving a copy of the frustum beforehand gives the reference. Handing the same matrix to
        // UpdateIB must lead to the same indices in the same order.
        carried.Transform(M, &inverse);
        ASSERT_TRUE(built.tree.UpdateIB(target, carried, false, nullptr, nullptr));
        const std::vector<u32> expected = Drawn(target);
        ASSERT_TRUE(built.tree.UpdateIB(target, frustum, false, &M, &inverse));
        EXPECT_EQ(Drawn(target), expected);
        // The inverse is optional. Without it the update must still succeed, and here only the
        // number of indices is compared.
        ASSERT_TRUE(built.tree.UpdateIB(target, frustum, false, &M, nullptr));
        EXPECT_EQ(Drawn(target).size(), expected.size());
    }
    target->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
