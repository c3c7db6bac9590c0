// Mesh subsets: unindexing, the identity index buffer and welding, checked against a plain
// all-pairs welder written from the steps of the operation, and against meshoptimizer's count of
// distinct vertices; and every geometry operation on subsets without vertices or with indices past
// them.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <cmath>
#include <random>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshSubsetTestSupport.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::HeldSubset;
using Velmora::Test::MeshVertex;
using Velmora::Test::Vertex;

bool Close(const float* a, const float* b, u32 count, float tolerance) {
    for (u32 i = 0; i < count; ++i) {
        // The negated comparison makes a NaN count as not close, so a vertex with a NaN does not
        // even equal itself and is never welded.
        if (!(std::fabs(a[i] - b[i]) < tolerance)) return false;
    }
    return true;
}

// Welding as written step by step: every vertex but the last against every vertex, redirecting
// indices one by one, renumbering against each unreferenced vertex, then compacting.
void ReferenceWeld(std::vector<MeshVertex>& vertices, std::vector<u32>& indices) {
    const u32 vertexCount = u32(vertices.size()), indexCount = u32(indices.size());
    // Starts above the coordinates in use, so the loop lowers it to the smallest x, y and z, the
    // low corner of the box around the vertices.
    Vector3 low(9999999.0f, 9999999.0f, 9999999.0f);
    for (const MeshVertex& v : vertices) {
        low.x = std::min(low.x, v.p[0]);
        low.y = std::min(low.y, v.p[1]);
        low.z = std::min(low.z, v.p[2]);
    }
    std::vector<float> distance(vertexCount);
    for (u32 i = 0; i < vertexCount; ++i)
        distance[i] = (Vector3(vertices[i].p[0], vertices[i].p[1], vertices[i].p[2]) - low).GetLength();
    auto equal = [&](u32 a, u32 b) {
        return Close(vertices[a].p, vertices[b].p, 3, 0.0001f) && Close(vertices[a].n, vertices[b].n, 3, 0.001f) &&
               Close(vertices[a].uv, vertices[b].uv, 2, 0.001f);
    };
    // Written as i + 1 < vertexCount because vertexCount - 1 would wrap around for an empty list.
    // The last vertex is never i, so nothing is redirected to it; an earlier equal vertex replaces
    // it.
    for (u32 i = 0; i + 1 < vertexCount; ++i) {
        // Since j also runs below i, a later i takes over what an earlier one had. With 0 equal to
        // 3, i = 0 sends index 3 to 0, and then i = 3 sends both to 3.
        for (u32 j = 0; j < vertexCount; ++j) {
            // The distance test does not reject equal pairs, rounding aside: 0.0001 on three axes
            // is at most about 0.00017 in space, and distances to one fixed point cannot differ by
            // more than that.
            if (!(std::fabs(distance[j] - distance[i]) < 0.001f) || !equal(i, j)) continue;
            // With equal counts, entry j is taken to belong to vertex j and is overwritten
            // whatever it holds. That is right for the identity list alone; the other branch goes
            // by an entry's current value, so chains can end differently.
            if (indexCount == vertexCount) {
                indices[j] = i;
            } else {
                for (u32& index : indices) {
                    if (index == j) index = i;
                }
            }
        }
    }
    std::vector<u32> kept, unreferenced;
    for (u32 v = 0; v < vertexCount; ++v) {
        if (std::find(indices.begin(), indices.end(), v) != indices.end())
            kept.push_back(v);
        else
            unreferenced.push_back(v);
    }
    // An index falls by the number of unreferenced vertices below it. With 0 and 2 unreferenced,
    // index 5 becomes 3 and index 1 becomes 0.
    for (u32& index : indices) {
        u32 below = 0;
        for (u32 u : unreferenced) below += u < index ? 1 : 0;
        index -= below;
    }
    // The kept numbers ascend, so kept[p] is never below p and writing slot p cannot destroy a
    // vertex that is still to be moved.
    for (u32 p = 0; p < kept.size(); ++p) {
        // A slot that already equals its new vertex within the tolerance keeps its own values, so
        // the result can hold the slightly different numbers of a vertex that was welded away.
        if (!equal(kept[p], p)) vertices[p] = vertices[kept[p]];
    }
    vertices.resize(kept.size());
}

// Random triangles over a few points, each corner a copy of its point moved by less than the
// welding tolerance (so that equality chains need not close), with one of two normals.
std::vector<MeshVertex> NearDuplicateCorners(std::mt19937& random, u32 triangles) {
    // Both ranges include their ends: twelve points, and a normal along x for one draw in four.
    std::uniform_int_distribution<int> point(0, 11), normal(0, 3);
    // Two copies of a point can be up to 0.00012 apart. Copies at -0.00006, 0 and 0.00006 weld to
    // their neighbours, but the outer two exceed the position tolerance of 0.0001.
    std::uniform_real_distribution<float> jitter(-0.00006f, 0.00006f);
    std::vector<MeshVertex> corners;
    for (u32 c = 0; c < triangles * 3; ++c) {
        // The points form a grid of four columns and three rows with a spacing of 1, so point 7
        // lies at (3, 1) and different points are much too far apart to weld.
        const int at = point(random);
        const float x = float(at % 4) + jitter(random), y = float(at / 4) + jitter(random);
        corners.push_back(normal(random) == 0 ? Vertex(x, y, 0.5f, 1, 0, 0, x, y) : Vertex(x, y, 0.5f, 0, 0, 1, x, y));
    }
    return corners;
}

// A wrong size leaves this helper alone; the calling test goes on with its next check.
void ExpectSameVertices(const std::vector<MeshVertex>& actual, const std::vector<MeshVertex>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t v = 0; v < actual.size(); ++v) EXPECT_TRUE(Velmora::Test::SameVertex(actual[v], expected[v])) << v;
}

// The reference's indices after the same final step as the subset's: the index buffer's own
// narrowing and triangle order.
std::vector<u32> OptimizedIndices(const std::vector<u32>& indices, u8 size) {
    // The buffer arrives with one reference that belongs to this function, which gives it back
    // once the indices are read.
    GFXIndexBuffer* buffer = Velmora::Test::MakeIB(indices, size);
    buffer->Optimize(true);
    std::vector<u32> out = Velmora::Test::ReadIndices(buffer);
    buffer->Release();
    return out;
}

TEST(GFXMeshSubsetWelding, TheSearchListsNumbersWithinTheTolerance) {
    GFXMeshSubsetIndexDistArray sorted;
    // The search needs its list in ascending order of distance; the numbers beside the distances
    // are in no order.
    for (const GFXMeshSubsetIndexDist& item : {GFXMeshSubsetIndexDist{7, 0.0f}, GFXMeshSubsetIndexDist{3, 0.5f},
                                               GFXMeshSubsetIndexDist{9, 0.5005f}, GFXMeshSubsetIndexDist{1, 0.502f},
                                               GFXMeshSubsetIndexDist{4, 2.0f}})
        sorted.Add(item);
    struct Case {
        float distance;
        std::vector<u32> found;
    };
    // Distance 0.5 finds 3 and 9, as 0.5005 is 0.0005 away, but not 1, whose 0.502 is 0.002 away.
    // The numbers come out in the order of the list, which is why 0.5015 gives 9 before 1.
    const Case cases[] = {{0.5f, {3, 9}}, {0.0f, {7}}, {0.5015f, {9, 1}}, {1.0f, {}}, {2.0009f, {4}}, {-0.5f, {}}};
    Array<u32, Memory::kCategoryMeshes> out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // A leftover entry shows that the search empties its output first, also when it finds
        // nothing.
        out.Add(99);
        EXPECT_EQ(GFXMeshSubsetIndexDistArray_Find(out, sorted, c.distance, 0.001f), !c.found.empty());
        EXPECT_EQ(std::vector<u32>(out.begin(), out.end()), c.found);
    }
    EXPECT_FALSE(GFXMeshSubsetIndexDistArray_Find(out, GFXMeshSubsetIndexDistArray(), 0.0f, 1.0f));
    // The sort function puts the smaller distance first and returns 0 for equal distances.
    EXPECT_EQ(GFXMeshSubsetIndexDistArray_SortFunc(sorted[0], sorted[1]), -1);
    EXPECT_EQ(GFXMeshSubsetIndexDistArray_SortFunc(sorted[1], sorted[0]), 1);
    EXPECT_EQ(GFXMeshSubsetIndexDistArray_SortFunc(sorted[2], sorted[2]), 0);
}

TEST(GFXMeshSubsetWelding, WeldingAQuadKeepsTheLaterVertexOfEachEqualPair) {
    // Two triangles of six vertices; 3 repeats 0 and 4 repeats 2.
    const std::vector<MeshVertex> corners = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0),
                                             Vertex(0, 0, 0), Vertex(1, 1, 0), Vertex(0, 1, 0)};
    HeldSubset subset;
    subset.Fill(corners);
    // Fill was given no indices, so BuildIB has to supply 0 to 5 before OptimizeIB has anything to
    // weld.
    ASSERT_TRUE(subset->BuildIB());
    ASSERT_TRUE(subset->OptimizeIB());
    // Index 0 is redirected to 3 and index 2 to 4, which leaves vertices 0 and 2 unused. The
    // remaining 1, 3, 4 and 5 move up in their old order.
    ExpectSameVertices(subset.Vertices(), {corners[1], corners[3], corners[4], corners[5]});
    const std::vector<u32> indices = subset.Indices();
    ASSERT_EQ(indices.size(), 6u);
    // Whatever the triangle order, the two triangles keep their corners.
    std::vector<std::vector<float>> triangles;
    for (u32 t = 0; t < 2; ++t) {
        std::vector<float> triangle;
        for (u32 c = 0; c < 3; ++c) {
            const MeshVertex v = subset.Vertices()[indices[t * 3 + c]];
            triangle.insert(triangle.end(), {v.p[0], v.p[1]});
        }
        triangles.push_back(triangle);
    }
    // The sort moves whole triangles; the corners inside each keep their order, so a turned-over
    // triangle would still fail.
    std::sort(triangles.begin(), triangles.end());
    EXPECT_EQ(triangles, (std::vector<std::vector<float>>{{0, 0, 1, 0, 1, 1}, {0, 0, 1, 1, 0, 1}}));
}

TEST(GFXMeshSubsetWelding, WeldingMatchesTheAllPairsSteps) {
    struct Case {
        const char* name;
        unsigned seed;
        u32 triangles;
        bool indexed;
    };
    const Case cases[] = {{"identity, small", 1, 8, false},  {"identity, larger", 2, 60, false},
                          {"indexed, small", 3, 8, true},    {"indexed, larger", 4, 60, true},
                          {"indexed, chains", 5, 120, true}, {"identity, chains", 6, 120, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        std::vector<MeshVertex> vertices = NearDuplicateCorners(random, c.triangles);
        std::vector<u32> indices;
        if (c.indexed) {
            // Triangles over a pool that holds unused vertices too.
            std::uniform_int_distribution<u32> pick(0, u32(vertices.size()) - 1);
            // The product is taken from left to right: 8 triangles give 24 / 2 * 3 = 36 indices
            // over 24 vertices. The count is a multiple of three and differs from the vertex
            // count.
            for (u32 k = 0; k < c.triangles * 3 / 2 * 3; ++k) indices.push_back(pick(random));
        } else {
            for (u32 k = 0; k < vertices.size(); ++k) indices.push_back(k);
        }
        // An indexed case with equal counts would send the reference welder into its identity
        // branch, where a random list would lose its triangles.
        ASSERT_NE(c.indexed, indices.size() == vertices.size());
        // Also without room for a second copy of the vertices, which then are compared in place.
        HeldSubset subset, tight;
        subset.Fill(vertices, indices);
        tight.Fill(vertices, indices);
        // Both subsets are filled before this point because ReferenceWeld later rewrites the two
        // lists in place.
        ASSERT_TRUE(subset->OptimizeIB());
        {
            Velmora::Test::LogRecorder quiet;
            // The inner scope ends the failing allocator before the buffers are read back for the
            // checks.
            Velmora::Test::FailingAllocator failing(u32(vertices.size() * sizeof(MeshVertex)));
            ASSERT_TRUE(tight->OptimizeIB());
        }

        ReferenceWeld(vertices, indices);
        // At least one vertex has to go, or the comparisons below would pass without any welding.
        EXPECT_LT(vertices.size(), c.triangles * 3);
        ExpectSameVertices(subset.Vertices(), vertices);
        EXPECT_EQ(subset.Indices(), OptimizedIndices(indices, 2));
        ExpectSameVertices(tight.Vertices(), vertices);
        // The path with little memory has to give the same indices as the usual one, not just an
        // equivalent mesh.
        EXPECT_EQ(tight.Indices(), subset.Indices());
    }
}

TEST(GFXMeshSubsetWelding, AnIndexListAsLongAsTheVerticesKeepsItsTriangles) {
    // Six indices over six vertices, two of them unused: not the identity.
    const std::vector<MeshVertex> vertices = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0),
                                              Vertex(0, 1, 0), Vertex(5, 5, 5), Vertex(6, 6, 6)};
    // Equal counts alone must not be taken for an identity list: treating entry k as vertex k
    // would here write over entries that name other vertices.
    const std::vector<u32> indices = {0, 1, 2, 0, 2, 3};
    HeldSubset subset;
    subset.Fill(vertices, indices);
    ASSERT_TRUE(subset->OptimizeIB());
    // Vertices 4 and 5 are named by no index, so they go although they equal no other vertex.
    ASSERT_EQ(subset.Vertices().size(), 4u);
    std::vector<std::vector<float>> before, after;
    for (u32 k = 0; k < 6; ++k) {
        before.push_back({vertices[indices[k]].p[0], vertices[indices[k]].p[1], vertices[indices[k]].p[2]});
        const MeshVertex v = subset.Vertices()[subset.Indices()[k]];
        after.push_back({v.p[0], v.p[1], v.p[2]});
    }
    // Sorting makes the check independent of the triangle order. It compares the six corner
    // positions with their repeats, not which corners share a triangle.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

TEST(GFXMeshSubsetWelding, KeepsTheVerticesMeshoptimizerCountsAsDistinct) {
    // A grid of quads, each with its own four corners, so that inner corners repeat exactly; two
    // vertices at the end are used by no triangle.
    const u32 side = 12;
    std::vector<MeshVertex> vertices;
    std::vector<u32> indices;
    for (u32 y = 0; y < side; ++y) {
        for (u32 x = 0; x < side; ++x) {
            const u32 first = u32(vertices.size());
            for (u32 c = 0; c < 4; ++c) {
                // Bit 0 of c steps in x and bit 1 in y, so corners 0 to 3 are (0, 0), (1, 0), (0,
                // 1) and (1, 1). Neighbouring quads convert the same whole numbers, so shared
                // corners match bit for bit, as meshoptimizer's comparison needs.
                const float px = float(x + (c & 1)), py = float(y + (c >> 1));
                vertices.push_back(Vertex(px, py, 0, 0, 0, 1, px * 0.1f, py * 0.1f));
            }
            // The triangles 0, 1, 3 and 0, 3, 2 share the diagonal from 0 to 3 and turn the same
            // way.
            for (u32 k : {0u, 1u, 3u, 0u, 3u, 2u}) indices.push_back(first + k);
        }
    }
    vertices.push_back(Vertex(-5, -5, -5));
    vertices.push_back(Vertex(-6, -6, -6));
    struct Case {
        const char* name;
        bool indexed;
    };
    for (const Case& c : {Case{"indexed", true}, Case{"unindexed", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<MeshVertex> input = vertices;
        if (!c.indexed) {
            input.clear();
            // Without indices the input is one vertex per corner: 144 quads of 6 give 864. The two
            // unused vertices never get in.
            for (u32 index : indices) input.push_back(vertices[index]);
        }
        std::vector<unsigned int> remap(input.size());
        const size_t distinct =
            c.indexed ? meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(), input.data(),
                                                    input.size(), sizeof(MeshVertex))
                      : meshopt_generateVertexRemap(remap.data(), nullptr, input.size(), input.data(), input.size(),
                                                    sizeof(MeshVertex));
        // Twelve quads a side have 13 grid points a side, so 169 vertices. The two unused ones do
        // not count, since the remap covers referenced vertices.
        ASSERT_EQ(distinct, (side + 1) * (side + 1));

        HeldSubset subset;
        subset.Fill(input, c.indexed ? indices : std::vector<u32>{});
        if (!c.indexed) {
            ASSERT_TRUE(subset->BuildIB());
        }
        ASSERT_TRUE(subset->OptimizeIB());
        EXPECT_EQ(subset.Vertices().size(), distinct);
        // Welding changes which vertex an index names, not how many indices there are, so all 864
        // remain.
        EXPECT_EQ(subset.Indices().size(), indices.size());
    }
}

TEST(GFXMeshSubsetWelding, ShortIndexListsAreLeftAlone) {
    HeldSubset subset;
    // Vertices 0 and 1 are equal, yet two indices make no triangle, so the subset stays as it is
    // and the call still succeeds.
    subset.Fill({Vertex(0, 0, 0), Vertex(0, 0, 0), Vertex(1, 0, 0)}, {0, 1});
    EXPECT_TRUE(subset->OptimizeIB());
    EXPECT_EQ(subset.Vertices().size(), 3u);
    EXPECT_EQ(subset.Indices(), (std::vector<u32>{0, 1}));
    HeldSubset unindexed;
    unindexed.Fill({Vertex(0, 0, 0)});
    // A missing index buffer is a failure, unlike a short one.
    EXPECT_FALSE(unindexed->OptimizeIB());
}

TEST(GFXMeshSubsetWelding, IdentityIndicesWidenPast65535Vertices) {
    struct Case {
        u32 vertices;
        u8 indexSize;
    };
    // With 65535 vertices the highest index is 65534 and two bytes are used. With 65536 the
    // highest is 65535, which would still fit in two bytes, but the buffer already has four.
    for (const Case& c : {Case{3, 2}, Case{65535, 2}, Case{65536, 4}}) {
        SCOPED_TRACE(c.vertices);
        HeldSubset subset;
        subset.Fill(std::vector<MeshVertex>(c.vertices, Vertex(0, 0, 0)));
        ASSERT_TRUE(subset->BuildIB());
        EXPECT_TRUE(subset->GetFlags() & 0x01);
        ASSERT_EQ(subset->GetIB()->GetIndexCount(), c.vertices);
        EXPECT_EQ(subset->GetIB()->GetIndexSize(), c.indexSize);
        const std::vector<u32> indices = subset.Indices();
        EXPECT_EQ(indices.front(), 0u);
        EXPECT_EQ(indices.back(), c.vertices - 1);
        GFXIndexBuffer* kept = subset->GetIB();
        // A second call succeeds and keeps the existing buffer, so BuildIB never replaces indices
        // that are already there.
        EXPECT_TRUE(subset->BuildIB());
        EXPECT_EQ(subset->GetIB(), kept);
    }
    HeldSubset empty;
    empty.Fill({});
    EXPECT_FALSE(empty->BuildIB());
}

TEST(GFXMeshSubsetWelding, UnindexingCopiesMeshFormatsAndZeroesOthers) {
    const std::vector<u32> indices = {2, 0, 1, 2};
    for (u8 format : {1, 2, 9, 10, 5, 8}) {
        SCOPED_TRACE(int(format));
        GFXVertexBuffer* vb = nullptr;
        ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::VertexFormat(format), GFXVertexBuffer::kUsageStatic, 0, 3, &vb));
        const u32 stride = vb->GetStride();
        ASSERT_TRUE(vb->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
        // The pattern repeats after 256 bytes, so the three vertices get different bytes and a
        // copy from the wrong vertex shows.
        for (u32 b = 0; b < 3 * stride; ++b) vb->GetLockPointer()[b] = u8(b * 7 + 1);
        std::vector<u8> source(vb->GetLockPointer(), vb->GetLockPointer() + 3 * stride);
        vb->Unlock();
        HeldSubset subset;
        subset->SetVB(vb);
        // The subset holds its own reference by now, so the test gives up the one from Create.
        vb->Release();
        GFXIndexBuffer* ib = Velmora::Test::MakeIB(indices);
        subset->SetIB(ib);
        ib->Release();

        subset->RemoveIB();
        ASSERT_EQ(subset->GetIB(), nullptr);
        EXPECT_EQ(subset->GetFlags() & 0x01, 0u);
        GFXVertexBuffer* expanded = subset->GetVB();
        // Unindexing makes one vertex per index: the list 2, 0, 1, 2 turns three vertices into
        // four, with vertex 2 appearing twice.
        ASSERT_EQ(expanded->GetVertexCount(), 4u);
        EXPECT_EQ(expanded->GetVertexFormat(), format);
        ASSERT_TRUE(expanded->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
        // In formats 5 and 8 the new buffer keeps the format and the count, but its vertices are
        // zero.
        const bool copied = format == 1 || format == 2 || format == 9 || format == 10;
        for (u32 k = 0; k < 4; ++k) {
            std::vector<u8> expected(stride, 0);
            // Vertex k has to equal source vertex indices[k]; for k = 3 these are the bytes from 2
            // * stride up to 3 * stride.
            if (copied) expected.assign(source.begin() + indices[k] * stride, source.begin() + (indices[k] + 1) * stride);
            EXPECT_EQ(std::vector<u8>(expanded->GetLockPointer() + k * stride, expanded->GetLockPointer() + (k + 1) * stride),
                      expected);
        }
        expanded->Unlock();
    }
}

TEST(GFXMeshSubsetWelding, UnindexingDropsLevelsOfDetailAndTangents) {
    Velmora::Test::MemoryRecordFile file;
    HeldSubset subset;
    file.Load(Velmora::Test::FullRecord().Write(10).Get());
    ASSERT_TRUE(subset->Load(file.Get(), 10));
    // 0x13 joins 0x01 for indices, 0x02 for levels and 0x10 for tangents; all three must be set
    // first, or their removal would prove nothing.
    ASSERT_EQ(subset->GetFlags() & 0x13, 0x13u);
    subset->RemoveIB();
    EXPECT_EQ(subset->GetFlags() & 0x13, 0u);
    // A level's indices and the tangents refer to the old vertex numbering, which unindexing
    // replaces, so neither can stay.
    EXPECT_EQ(subset->GetLODInfos().GetCount(), 0u);
    EXPECT_EQ(subset->GetTangentVB(), nullptr);
    EXPECT_EQ(subset.Vertices().size(), 3u);
}

// Every geometry operation, with whether it reports success.
struct Operation {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    bool (*run)(GFXMeshSubset&);
};
// RemoveIB returns nothing, so its entry uses the comma operator to report true; that value says
// nothing about the outcome.
const Operation kOperations[] = {
    {"RemoveIB", [](GFXMeshSubset& s) { return s.RemoveIB(), true; }},
    {"BuildIB", [](GFXMeshSubset& s) { return s.BuildIB(); }},
    {"OptimizeIB", [](GFXMeshSubset& s) { return s.OptimizeIB(); }},
    {"ComputeNormals", [](GFXMeshSubset& s) { return s.ComputeNormals(); }},
    {"AverageNormals", [](GFXMeshSubset& s) { return s.AverageNormals(); }},
    {"ComputeAverageNormals", [](GFXMeshSubset& s) { return s.ComputeAverageNormals(); }},
    {"SmoothNormals", [](GFXMeshSubset& s) { return s.SmoothNormals(1.0f); }},
    {"ComputeTexCoordsCubic", [](GFXMeshSubset& s) { return s.ComputeTexCoordsCubic(1.0f); }},
    {"CheckNullAreaPolygons", [](GFXMeshSubset& s) { return s.CheckNullAreaPolygons(); }},
};

TEST(GFXMeshSubsetWelding, OperationsWithoutVertexBufferFail) {
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        HeldSubset subset;
        GFXIndexBuffer* ib = Velmora::Test::MakeIB({0, 1, 2});
        subset->SetIB(ib);
        ib->Release();
        const bool result = operation.run(*subset);
        // RemoveIB's true comes from the table, and BuildIB meets an index buffer that is already
        // set, so neither result is checked. For CheckNullAreaPolygons, false means that it found
        // nothing.
        if (std::string(operation.name) != "RemoveIB" && std::string(operation.name) != "BuildIB") {
            EXPECT_FALSE(result);
        }
        EXPECT_EQ(subset->GetVB(), nullptr);
    }
}

TEST(GFXMeshSubsetWelding, IndicesPastTheVerticesAreReadNowhere) {
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        Velmora::Test::LogRecorder quiet;
        HeldSubset subset;
        // Four vertices allow indices 0 to 3, so 40000 and 70000 lie outside. Entries of four
        // bytes are needed because 70000 does not fit in two.
        subset.Fill({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 0, 0), Vertex(0, 1, 0)},
                    {0, 1, 3, 2, 1, 40000, 70000, 0, 1}, 4);
        // The result is ignored, since an operation may refuse such a subset or work around the
        // bad indices; what counts is that it returns without reading outside the buffers.
        operation.run(*subset);
        // Nine is the number of indices, the most vertices that unindexing could produce here.
        EXPECT_LE(subset.Vertices().size(), 9u);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
