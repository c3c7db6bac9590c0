// Mesh subset levels of detail: the level list and its references, the choice of a level per
// detail factor, the collapsible edges (checked against a plain all-pairs search written from
// the steps of the operation), the collapse rules, and generated levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshSubsetTestSupport.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::HeldSubset;
using Velmora::Test::LogRecorder;
using Velmora::Test::MakeIB;
using Velmora::Test::MeshVertex;
using Velmora::Test::ReadIndices;
using Velmora::Test::Vertex;

// Small meshes, a four-triangle fan and flat grids, go through the level-of-detail calls of
// GFXMeshSubset, and the resulting levels, flags and reference counts are compared with values
// worked out by hand or by the slow ReferenceEdges search. Edges and Values copy the engine arrays
// into standard vectors so that whole lists can be compared. Buffers from MakeIB come with a
// reference of the test's own, which the test releases at its end. Where distances should decide a
// collapse, ComputeBoundingBox runs after Fill and before the level is generated.
typedef std::vector<std::pair<u32, u32>> EdgeList;

EdgeList Edges(const GFXMeshSubset::LODEdgeArray& edges) {
    EdgeList list;
    for (const GFXMeshSubset::GFXLODEdge& e : edges) list.emplace_back(e.iSource, e.iTarget);
    return list;
}

// The order is kept, so the comparisons check the sequence in which entries were added and not
// just which ones are there.
std::vector<u32> Values(const GFXMeshSubset::U32Array& array) { return std::vector<u32>(array.begin(), array.end()); }

// A square of four triangles around a centre vertex 4; corners 0 to 3 are on the border.
std::vector<MeshVertex> FanVertices(float cx, float cy) {
    // With cx = cy = 0 all four corners are equally far from the centre; moving the centre makes
    // one corner the nearest.
    return {Vertex(-1, -1, 0), Vertex(1, -1, 0), Vertex(1, 1, 0), Vertex(-1, 1, 0), Vertex(cx, cy, 0)};
}
// Each spoke from 4 to a corner is shared by two triangles, and each outer edge belongs to one.
// That makes the spokes collapsible and the corners border vertices.
const std::vector<u32> kFanIndices = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};

// A flat grid of side × side quads, two triangles each, on vertices (side + 1) × rows.
void Grid(u32 side, u32 rows, std::vector<MeshVertex>& vertices, std::vector<u32>& indices) {
    vertices.clear();
    indices.clear();
    // rows counts rows of vertices, so there is one row of quads less: Grid(4, 5) gives 25
    // vertices and 4 × 4 × 2 = 32 triangles.
    for (u32 y = 0; y < rows; ++y) {
        for (u32 x = 0; x <= side; ++x) vertices.push_back(Vertex(float(x), float(y), 0));
    }
    for (u32 y = 0; y + 1 < rows; ++y) {
        for (u32 x = 0; x < side; ++x) {
            // For side 4, the quad at x = 1, y = 2 has v = 2 × 5 + 1 = 11 and up = 16, giving
            // triangles 11 12 17 and 11 17 16 that share the diagonal.
            const u32 v = y * (side + 1) + x, up = v + side + 1;
            indices.insert(indices.end(), {v, v + 1, up + 1, v, up + 1, up});
        }
    }
}

// Triangles as sorted corner triples, sorted, so that reordered buffers compare equal.
std::vector<std::array<u32, 3>> TriangleSet(const std::vector<u32>& indices) {
    std::vector<std::array<u32, 3>> set;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::array<u32, 3> t = {indices[i], indices[i + 1], indices[i + 2]};
        // Rotating the smallest corner to the front keeps the winding: 4 1 2 becomes 1 2 4, while
        // its flipped twin 4 2 1 becomes 1 4 2 and still compares as different.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        set.push_back(t);
    }
    std::sort(set.begin(), set.end());
    return set;
}

TEST(GFXMeshSubsetLOD, ChoosesTheLastLevelWhoseThresholdIsAboveTheFactor) {
    HeldSubset subset;
    subset.Fill(FanVertices(0, 0), kFanIndices);
    GFXIndexBuffer* main = subset->GetIB();
    EXPECT_EQ(subset->ChooseIB(0.1f), main);

    GFXIndexBuffer* first = MakeIB({0, 1, 2});
    GFXIndexBuffer* second = MakeIB({0, 2, 3});
    // Levels go in with falling thresholds, from fine to coarse, so the last one still above the
    // factor is the coarsest that applies.
    subset->AddLOD(first, 0.5f);
    subset->AddLOD(second, 0.2f);
    const struct {
        float factor;
        // The comparison is strict: a factor equal to a threshold does not reach that level, so
        // 0.5 still draws the main buffer and 0.2 still draws the first level.
        GFXIndexBuffer* expected;
    } cases[] = {{0.7f, main}, {0.5f, main}, {0.3f, first}, {0.2f, first}, {0.1f, second}, {0.0f, second}};
    for (const auto& c : cases) EXPECT_EQ(subset->ChooseIB(c.factor), c.expected) << c.factor;

    // A level emptied by SetLOD draws as the level before it.
    subset->SetLOD(0, nullptr, 0.5f);
    // The emptied level keeps its place in the list. At 0.3 the search lands on it and falls back
    // to the main buffer, while 0.1 goes on to the second level.
    EXPECT_EQ(subset->ChooseIB(0.3f), main);
    EXPECT_EQ(subset->ChooseIB(0.1f), second);
    first->Release();
    second->Release();
}

TEST(GFXMeshSubsetLOD, LevelListHoldsOneReferencePerLevelAndKeepsItsFlag) {
    HeldSubset subset;
    subset.Fill(FanVertices(0, 0), kFanIndices);
    GFXIndexBuffer* a = MakeIB({0, 1, 2});
    GFXIndexBuffer* b = MakeIB({0, 2, 3});

    // A null buffer adds no level, so the flag stays off too.
    subset->AddLOD(nullptr, 0.5f);
    EXPECT_EQ(subset->GetLODInfos().GetCount(), 0u);
    EXPECT_EQ(subset->GetFlags() & GFXMeshSubset::kFlagHasLOD, 0u);

    subset->AddLOD(a, 0.5f);
    // One reference is the test's own from MakeIB, the other belongs to the level list.
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_NE(subset->GetFlags() & GFXMeshSubset::kFlagHasLOD, 0u);

    // The same buffer again: only the threshold changes.
    subset->SetLOD(0, a, 0.4f);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(subset->GetLODInfos()[0].fThreshold, 0.4f);
    subset->SetLOD(0, b, 0.3f);
    // Replacing the buffer gives back the list's reference to a and takes one to b.
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 2u);
    EXPECT_EQ(subset->GetLODInfos()[0].pIndexBuffer, b);
    // Past the end: nothing.
    subset->SetLOD(1, a, 0.1f);
    EXPECT_EQ(subset->GetLODInfos().GetCount(), 1u);
    EXPECT_EQ(a->GetRefCount(), 1u);

    subset->AddLOD(a, 0.1f);
    // The list is now b, a. An index past the end removes nothing and returns the unchanged count;
    // removing index 0 then moves a to the front.
    EXPECT_EQ(subset->RemoveLOD(5), 2u);
    EXPECT_EQ(subset->RemoveLOD(0), 1u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    EXPECT_EQ(subset->GetLODInfos()[0].pIndexBuffer, a);
    EXPECT_EQ(subset->RemoveLOD(0), 0u);
    EXPECT_EQ(a->GetRefCount(), 1u);
    // The flag goes with the last level, and removing from the empty list just returns 0.
    EXPECT_EQ(subset->GetFlags() & GFXMeshSubset::kFlagHasLOD, 0u);
    EXPECT_EQ(subset->RemoveLOD(0), 0u);
    a->Release();
    b->Release();
}

// The collapsible edges as the operation's steps read: every triangle's directed edges against
// every other triangle, all-pairs duplicate removal, then the border orientation.
void ReferenceEdges(const std::vector<u32>& indices, EdgeList& edges, std::vector<u32>& borders) {
    edges.clear();
    borders.clear();
    const size_t triangles = indices.size() / 3;
    auto holds = [&](size_t t, u32 v) {
        return indices[t * 3] == v || indices[t * 3 + 1] == v || indices[t * 3 + 2] == v;
    };
    for (size_t t = 0; t < triangles; ++t) {
        for (u32 i = 0; i < 3; ++i) {
            // The remainder closes the triangle: for i = 2 the edge runs from the third corner
            // back to the first.
            const u32 a = indices[t * 3 + i], b = indices[t * 3 + (i + 1) % 3];
            bool shared = false;
            // Direction does not matter here, since another triangle needs to hold both ends in
            // whatever order. Skipping t itself matters, because a triangle holds the ends of its
            // own edges.
            for (size_t u = 0; u < triangles && !shared; ++u) shared = u != t && holds(u, a) && holds(u, b);
            if (shared) {
                edges.emplace_back(a, b);
            } else {
                // An unshared edge makes both its ends border vertices, listed in the order they
                // are first met because the test compares that order as well.
                for (u32 v : {a, b}) {
                    if (std::find(borders.begin(), borders.end(), v) == borders.end()) borders.push_back(v);
                }
            }
        }
    }
    for (size_t i = 0; i < edges.size(); ++i) {
        // The first occurrence stays with its direction and later copies go, reversed ones
        // included. After an erase d is not advanced, since the next edge has moved into its
        // place.
        for (size_t d = i + 1; d < edges.size();) {
            const bool same = edges[d] == edges[i] || (edges[d].first == edges[i].second && edges[d].second == edges[i].first);
            if (same)
                edges.erase(edges.begin() + long(d));
            else
                ++d;
        }
    }
    auto onBorder = [&](u32 v) { return std::find(borders.begin(), borders.end(), v) != borders.end(); };
    for (size_t i = 0; i < edges.size();) {
        // A collapse moves the source onto the target, so a border vertex may not be a source or
        // the outline would change. Edges between two border vertices are dropped, edges with one
        // are turned to start inside, and edges with none stay as found.
        if (onBorder(edges[i].first)) {
            if (onBorder(edges[i].second)) {
                edges.erase(edges.begin() + long(i));
                continue;
            }
            std::swap(edges[i].first, edges[i].second);
        }
        ++i;
    }
}

TEST(GFXMeshSubsetLOD, CollapsibleEdgesOfAFanLeadFromTheCentreToTheBorder) {
    HeldSubset subset;
    subset.Fill(FanVertices(0, 0), kFanIndices);
    GFXMeshSubset::LODEdgeArray edges;
    GFXMeshSubset::U32Array borders;
    ASSERT_TRUE(subset->FindCollapsableEdgeList(edges, borders));
    // The search first finds (4, 0), (1, 4), (2, 4) and (3, 4). The last three start on the border
    // and are turned, which leaves all four leading away from the centre.
    EXPECT_EQ(Edges(edges), (EdgeList{{4, 0}, {4, 1}, {4, 2}, {4, 3}}));
    EXPECT_EQ(Values(borders), (std::vector<u32>{0, 1, 2, 3}));

    // Two triangles sharing an edge between border vertices: nothing to collapse.
    HeldSubset quad;
    quad.Fill(FanVertices(0, 0), {0, 1, 2, 0, 2, 3});
    // The diagonal 0 2 is shared, but each of its ends also lies on an outer edge, so it is
    // dropped and no level is added.
    EXPECT_FALSE(quad->FindCollapsableEdgeList(edges, borders));
    EXPECT_EQ(quad->GenerateLOD(0.5f, 0.0f), 0u);
    EXPECT_EQ(quad->GetLODInfos().GetCount(), 0u);
}

TEST(GFXMeshSubsetLOD, CollapsibleEdgesMatchTheAllPairsSearch) {
    // The fixed seed gives the same 40 meshes on each run, so a failing round can be repeated.
    std::mt19937 random(84);
    std::vector<MeshVertex> vertices;
    std::vector<u32> grid;
    Grid(6, 7, vertices, grid);
    for (int round = 0; round < 40; ++round) {
        // Holes, repeated triangles and degenerate corners, from a grid with its own shared edges.
        std::vector<u32> indices;
        for (size_t t = 0; t < grid.size(); t += 3) {
            const u32 pick = random() % 8;
            if (pick == 0) continue;
            indices.insert(indices.end(), grid.begin() + long(t), grid.begin() + long(t) + 3);
            // The repeat has two corners swapped, so its edges run the other way and test the
            // removal of reversed duplicates. The degenerate triangle below has an edge from a
            // vertex to itself.
            if (pick == 1) indices.insert(indices.end(), {grid[t + 1], grid[t], grid[t + 2]});
            if (pick == 2) indices.insert(indices.end(), {grid[t], grid[t], grid[t + 2]});
        }
        HeldSubset subset;
        subset.Fill(vertices, indices);
        GFXMeshSubset::LODEdgeArray edges;
        GFXMeshSubset::U32Array borders;
        const bool found = subset->FindCollapsableEdgeList(edges, borders);
        EdgeList expectedEdges;
        std::vector<u32> expectedBorders;
        ReferenceEdges(indices, expectedEdges, expectedBorders);
        EXPECT_EQ(found, !expectedEdges.empty());
        EXPECT_EQ(Edges(edges), expectedEdges) << "round " << round;
        EXPECT_EQ(Values(borders), expectedBorders) << "round " << round;
    }
}

TEST(GFXMeshSubsetLOD, CollapsesTheBestScoringEdgeOntoItsBorderVertex) {
    // The centre of the fan collapses onto the nearest corner; equal distances (and a box too
    // small to measure them) leave the first edge in the list.
    const struct {
        // From (0.5, 0.5) the corner 2 at (1, 1) is about 0.71 away and the next nearest about
        // 1.58. Without a computed box the same centre goes to corner 0, the first edge in the
        // list.
        float cx, cy;
        bool zeroBox;
        u32 target;
    } cases[] = {{0, 0, false, 0}, {0.5f, 0.5f, false, 2}, {-0.5f, 0.5f, false, 3}, {0.5f, 0.5f, true, 0}};
    for (const auto& c : cases) {
        HeldSubset subset;
        subset.Fill(FanVertices(c.cx, c.cy), kFanIndices);
        if (!c.zeroBox) subset->ComputeBoundingBox();
        LogRecorder log;
        // Keeping half of four triangles means removing two, which one collapse does. The result
        // is the number of collapsible edges left: 0, because the remaining spokes now join border
        // vertices.
        EXPECT_EQ(subset->GenerateLOD(0.5f, 0.5f), 0u);
        ASSERT_EQ(subset->GetLODInfos().GetCount(), 1u);
        EXPECT_EQ(subset->GetLODInfos()[0].fThreshold, 0.5f);
        EXPECT_NE(subset->GetFlags() & GFXMeshSubset::kFlagHasLOD, 0u);
        // The two triangles holding both ends are gone; the others now use the target.
        std::vector<u32> expected;
        for (size_t t = 0; t < kFanIndices.size(); t += 3) {
            std::vector<u32> tri(kFanIndices.begin() + long(t), kFanIndices.begin() + long(t) + 3);
            // In the fan, a triangle with the target also has the centre 4, so it would have one
            // corner twice after the collapse. For target 2 that removes 4 1 2 and 4 2 3 and
            // leaves 2 0 1 and 2 3 0.
            if (std::find(tri.begin(), tri.end(), c.target) != tri.end()) continue;
            std::replace(tri.begin(), tri.end(), 4u, c.target);
            expected.insert(expected.end(), tri.begin(), tri.end());
        }
        EXPECT_EQ(TriangleSet(ReadIndices(subset->GetLODInfos()[0].pIndexBuffer)), TriangleSet(expected))
            << c.cx << ", " << c.cy;
        EXPECT_TRUE(log.Has("0:2 faces removed ( 50% left )"));
        // The subset's own buffer is untouched.
        EXPECT_EQ(subset.Indices(), kFanIndices);
    }
}

TEST(GFXMeshSubsetLOD, CollapseFollowsTheEdgeRulesStepByStep) {
    HeldSubset subset;
    subset.Fill(FanVertices(0, 0), kFanIndices);
    subset->ComputeBoundingBox();
    GFXMeshSubset::LODEdgeArray edges;
    GFXMeshSubset::U32Array borders;
    ASSERT_TRUE(subset->FindCollapsableEdgeList(edges, borders));
    GFXMeshSubset::U32Array indices, removed;
    for (u32 index : kFanIndices) indices.Add(index);
    // The vertex buffer stays locked for reading over both CollapseEdge calls and is unlocked
    // after the second.
    ASSERT_TRUE(subset->GetVB()->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    ASSERT_TRUE(subset->CollapseEdge(edges, borders, indices, *subset->GetVB(), removed));
    // 4 went into 0: triangles 0 (4 0 1) and 3 (4 3 0) collapsed, and every edge from 4 to a border
    // vertex now joins two border vertices.
    EXPECT_EQ(Values(removed), (std::vector<u32>{0, 9}));
    EXPECT_EQ(Values(indices), (std::vector<u32>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(edges.IsEmpty());
    // Nothing left to collapse.
    EXPECT_FALSE(subset->CollapseEdge(edges, borders, indices, *subset->GetVB(), removed));
    // The list of removed triangles is emptied by a call that finds no edge, so old entries do not
    // linger.
    EXPECT_TRUE(removed.IsEmpty());
    subset->GetVB()->Unlock();
}

TEST(GFXMeshSubsetLOD, KeepRatioSetsTheNumberOfTrianglesToRemove) {
    std::vector<MeshVertex> vertices;
    std::vector<u32> indices;
    Grid(4, 5, vertices, indices);
    const struct {
        float ratio;
        // The upper bound comes first in each case: {0.5f, 17, 16} accepts 16 or 17 removed
        // triangles.
        u32 removedAtMost, removedAtLeast;
    } cases[] = {
        // A budget of 0 still collapses once.
        {1.0f, 2, 2},
        // 32 × 0.5 = 16 triangles, reached by collapses of two.
        {0.5f, 17, 16},
        {0.0f, 32, 2},
    };
    for (const auto& c : cases) {
        HeldSubset subset;
        subset.Fill(vertices, indices);
        subset->ComputeBoundingBox();
        GFXMeshSubset::LODEdgeArray edges;
        GFXMeshSubset::U32Array borders;
        ASSERT_TRUE(subset->FindCollapsableEdgeList(edges, borders));
        const u32 edgesBefore = edges.GetCount();
        const u32 left = subset->GenerateLOD(0.25f, c.ratio);
        EXPECT_LT(left, edgesBefore);
        ASSERT_EQ(subset->GetLODInfos().GetCount(), 1u);
        const std::vector<u32> level = ReadIndices(subset->GetLODInfos()[0].pIndexBuffer);
        const u32 removed = u32(indices.size() - level.size()) / 3;
        EXPECT_LE(removed, c.removedAtMost) << c.ratio;
        EXPECT_GE(removed, c.removedAtLeast) << c.ratio;
        EXPECT_EQ(level.size() % 3, 0u);
        for (size_t t = 0; t < level.size(); t += 3) {
            // A collapsed triangle left in the level would show up as one with the same corner
            // twice.
            EXPECT_TRUE(level[t] != level[t + 1] && level[t + 1] != level[t + 2] && level[t] != level[t + 2]);
        }
    }
}

TEST(GFXMeshSubsetLOD, GeneratedLevelsNarrowToTwoByteIndicesWhenTheyFit) {
    const struct {
        // 256 vertices per row make 256 × 256 = 65536 vertices with a highest index of 65535,
        // which just fits two bytes. One more row takes it to 65791.
        u32 side, rows;
        u8 indexSize;
    } cases[] = {{255, 256, 2}, {255, 257, 4}};
    for (const auto& c : cases) {
        std::vector<MeshVertex> vertices;
        std::vector<u32> indices;
        Grid(c.side, c.rows, vertices, indices);
        HeldSubset subset;
        // The source has four-byte indices, so a two-byte level shows that the narrowing happened
        // during generation.
        subset.Fill(vertices, indices, 4);
        subset->ComputeBoundingBox();
        LogRecorder log;
        EXPECT_GT(subset->GenerateLOD(0.5f, 1.0f), 0u);
        ASSERT_EQ(subset->GetLODInfos().GetCount(), 1u);
        GFXIndexBuffer* level = subset->GetLODInfos()[0].pIndexBuffer;
        EXPECT_EQ(level->GetIndexSize(), c.indexSize) << vertices.size() << " vertices";
        // A ratio of 1 still makes one collapse, which removes two triangles or six indices. The
        // last vertex is a grid corner on the border, so it survives and remains the highest
        // index.
        EXPECT_EQ(level->GetIndexCount(), indices.size() - 6);
        EXPECT_EQ(level->GetMaxIndex(), vertices.size() - 1);
        EXPECT_EQ(log.Get().size(), 1u);
    }
}

TEST(GFXMeshSubsetLOD, GenerateIndexesAnUnindexedSubsetAndRejectsBadInput) {
    // The fan as separate corners is welded back to five vertices first.
    std::vector<MeshVertex> corners;
    for (u32 index : kFanIndices) corners.push_back(FanVertices(0, 0)[index]);
    HeldSubset unindexed;
    unindexed.Fill(corners);
    unindexed->ComputeBoundingBox();
    unindexed->GenerateLOD(0.5f, 0.5f);
    // Generation rewrites the subset's own vertices here: twelve separate corners become five
    // shared ones. Without the welding no edge would be shared and nothing could collapse.
    EXPECT_EQ(unindexed.Vertices().size(), 5u);
    ASSERT_EQ(unindexed->GetLODInfos().GetCount(), 1u);
    EXPECT_EQ(ReadIndices(unindexed->GetLODInfos()[0].pIndexBuffer).size(), 6u);

    HeldSubset empty;
    EXPECT_EQ(empty->GenerateLOD(0.5f, 0.5f), 0u);
    EXPECT_EQ(empty->GetFlags() & GFXMeshSubset::kFlagHasLOD, 0u);

    // Trailing indices that form no triangle are left out; an index past the vertices stops it.
    const struct {
        std::vector<u32> indices;
        // Thirteen or fourteen indices still make four triangles. Ratio 0 asks for all of them to
        // go, but after one collapse no edge is left, so two triangles or six indices remain. In
        // the last case index 5 is past the five vertices and no level is added.
        size_t levelSize;
    } cases[] = {{{4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}, 6},
                 {{4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 1}, 6},
                 {{4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 5}, 0}};
    for (const auto& c : cases) {
        HeldSubset subset;
        subset.Fill(FanVertices(0, 0), c.indices);
        subset->ComputeBoundingBox();
        subset->GenerateLOD(0.5f, 0.0f);
        const size_t levelSize =
            subset->GetLODInfos().IsEmpty() ? 0 : ReadIndices(subset->GetLODInfos()[0].pIndexBuffer).size();
        EXPECT_EQ(levelSize, c.levelSize) << c.indices.size();
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
