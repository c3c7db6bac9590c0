// Mesh picking: both queries give what a test of every triangle gives, on random segments and
// boxes against a mesh of unindexed, 16-bit and 32-bit indexed subsets beside subsets the queries
// leave out.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Corners are kept in list order, because the box query is compared corner by corner.
struct Triangle {
    Vector3 a, b, c;
};

// Builds a mesh of five subsets and a parallel record of their triangles. An index into aTriangles
// is also the subset index in the mesh, which lets the tests compare subset numbers directly.
class GFXMeshPickingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
        // C++ leaves the order of these three draws open, so the points may differ between
        // compilers. The tests still hold, since expected results come from the same vertices.
        auto point = [&] { return Vector3(coordinate(oRandom), coordinate(oRandom), coordinate(oRandom)); };
        auto vertices = [&](u32 count) {
            std::vector<MeshVertex> out;
            for (u32 i = 0; i < count; ++i) {
                const Vector3 p = point();
                out.push_back(Vertex(p.x, p.y, p.z));
            }
            return out;
        };
        auto indices = [&](u32 count, u32 vertexCount) {
            std::vector<u32> out;
            // The upper bound is inclusive, hence vertexCount - 1. Indices may repeat within a
            // triangle, so degenerate triangles can occur too.
            for (u32 i = 0; i < count; ++i) out.push_back(std::uniform_int_distribution<u32>(0, vertexCount - 1)(oRandom));
            return out;
        };
        // An empty index list makes the subset unindexed: 90 vertices give 30 triangles.
        AddSubset(vertices(90), {}, 2);
        AddSubset(vertices(20), indices(60, 20), 2);
        AddSubset(vertices(25), indices(47, 25), 4);  // two corners left over
        // Not a triangle list: never picked.
        oMesh.Add(vertices(30))->SetPrimitiveType(GFXMeshSubset::PrimitiveType(1));
        // The empty entry holds this subset's place, so later positions still match the mesh.
        aTriangles.emplace_back();
        oMesh->CreateSubset();  // no vertices
        aTriangles.emplace_back();
        // The volumes are computed once every subset exists, because the segment query rejects the
        // whole mesh by its bounding sphere.
        oMesh->ComputeBoundingVolumes();
    }

    void AddSubset(const std::vector<MeshVertex>& vertices, const std::vector<u32>& indices, u8 indexSize) {
        oMesh.Add(vertices, indices, indexSize);
        std::vector<Triangle> triangles;
        const size_t corners = indices.empty() ? vertices.size() : indices.size();
        // Resolves a corner to a position, directly when unindexed and through the index list
        // otherwise.
        auto at = [&](size_t corner) {
            const MeshVertex& v = vertices[indices.empty() ? corner : indices[corner]];
            return Vector3(v.p[0], v.p[1], v.p[2]);
        };
        // Leftover corners are dropped: with 47, the last triangle starts at 42, since 45 + 2 is
        // not below 47, giving 15. Adding to first instead of subtracting from the unsigned count
        // also avoids wrapping on short lists.
        for (size_t first = 0; first + 2 < corners; first += 3)
            triangles.push_back(Triangle{at(first), at(first + 1), at(first + 2)});
        aTriangles.push_back(triangles);
    }

    Vector3 RandomPoint(float extent) {
        std::uniform_real_distribution<float> coordinate(-extent, extent);
        return Vector3(coordinate(oRandom), coordinate(oRandom), coordinate(oRandom));
    }

    // The fixed seed makes a failing round number reproducible, and each test starts from the same
    // state because it gets a fresh fixture.
    std::mt19937 oRandom{20261215};
    HeldMesh oMesh;
    // Per subset, its triangles as the test sees them (none for the subsets left out).
    std::vector<std::vector<Triangle>> aTriangles;
};

std::vector<u32> ToVector(const Array<u32>& array) { return std::vector<u32>(array.begin(), array.end()); }

TEST_F(GFXMeshPickingTest, SegmentsHitWhatEveryTriangleTestHits) {
    u32 segmentsWithHits = 0;
    for (int n = 0; n < 10000; ++n) {
        // Endpoints reach twice as far as the mesh's vertices, so segments may start outside, end
        // inside or miss.
        const Ray3 segment(RandomPoint(4.0f), RandomPoint(4.0f));
        // The first three lists run in parallel, one entry per hit. Hits on triangles 4 and 7 of
        // subset 0 and 2 of subset 1 give subsets {0, 0, 1}, triangles {4, 7, 2} and firstHits {0,
        // 1}.
        std::vector<u32> subsets, triangles, firstHits;
        std::vector<float> distances;
        for (u32 s = 0; s < aTriangles.size(); ++s) {
            for (u32 t = 0; t < aTriangles[s].size(); ++t) {
                const Triangle& tri = aTriangles[s][t];
                float distance = 0.0f;
                if (!segment.Intersect(tri.a, tri.b, tri.c, distance, true)) continue;
                subsets.push_back(s);
                distances.push_back(distance);
                triangles.push_back(t);
                // Comparing with the last entry is enough to avoid duplicates, because subsets are
                // visited in rising order.
                if (firstHits.empty() || firstHits.back() != s) firstHits.push_back(s);
            }
        }
        segmentsWithHits += subsets.empty() ? 0 : 1;

        Array<u32> gotSubsets, gotTriangles;
        Array<float> gotDistances;
        ASSERT_EQ(oMesh->SearchIntersectingSubsets(segment, gotSubsets, &gotDistances, &gotTriangles), !subsets.empty())
            << n;
        ASSERT_EQ(ToVector(gotSubsets), subsets) << n;
        // Floats are compared exactly, so the query must reach the same distances as the direct
        // test, in the same order.
        ASSERT_EQ(std::vector<float>(gotDistances.begin(), gotDistances.end()), distances) << n;
        ASSERT_EQ(ToVector(gotTriangles), triangles) << n;

        // With one list only, it is the one filled beside the subsets.
        Array<u32> onlySubsets, onlyTriangles;
        oMesh->SearchIntersectingSubsets(segment, onlySubsets, nullptr, &onlyTriangles);
        ASSERT_EQ(ToVector(onlyTriangles), triangles) << n;

        // Without the optional lists each hit subset comes once.
        Array<u32> hitSubsets;
        ASSERT_EQ(oMesh->SearchIntersectingSubsets(segment, hitSubsets, nullptr, nullptr), !firstHits.empty()) << n;
        ASSERT_EQ(ToVector(hitSubsets), firstHits) << n;
    }
    // Guards against a run in which nearly everything misses and the comparisons only match empty
    // lists.
    EXPECT_GT(segmentsWithHits, 1000u);
}

TEST_F(GFXMeshPickingTest, BoxesCollectWhatEveryTriangleTestCollects) {
    std::uniform_real_distribution<float> halfSize(0.0f, 1.0f);
    u32 boxesWithHits = 0;
    for (int n = 0; n < 10000; ++n) {
        const Vector3 centre = RandomPoint(3.0f);
        const Vector3 half(halfSize(oRandom), halfSize(oRandom), halfSize(oRandom));
        // The half sizes are not negative, so the first corner is the minimum and the second the
        // maximum.
        const Box box(centre - half, centre + half);
        std::vector<Vector3> expected;
        for (const std::vector<Triangle>& triangles : aTriangles) {
            for (const Triangle& tri : triangles) {
                if (!box.Intersect(tri.a, tri.b, tri.c)) continue;
                // Each hit adds its three corners in order, so two hit triangles make a flat list
                // of six points.
                expected.insert(expected.end(), {tri.a, tri.b, tri.c});
            }
        }
        boxesWithHits += expected.empty() ? 0 : 1;
        Array<Vector3> corners;
        ASSERT_EQ(oMesh->SearchIntersectingTriangles(box, corners), !expected.empty()) << n;
        ASSERT_EQ(std::vector<Vector3>(corners.begin(), corners.end()), expected) << n;
    }
    EXPECT_GT(boxesWithHits, 1000u);
}

TEST_F(GFXMeshPickingTest, TheBoundingSphereRejectsTheWholeMesh) {
    // Through a triangle but outside a sphere set too small: nothing is tested.
    const Triangle& tri = aTriangles[0][0];
    const Vector3 centre = (tri.a + tri.b + tri.c) * (1.0f / 3.0f);
    // Which way the normal points does not matter, as the segment extends half a unit to either
    // side of the centre.
    const Vector3 normal = (tri.b - tri.a).Cross(tri.c - tri.b).GetNormalized();
    const Ray3 segment(centre + normal * 0.5f, centre - normal * 0.5f);
    Array<u32> subsets;
    // This hit, with the computed sphere still in place, shows that the later miss comes from the
    // sphere alone.
    EXPECT_TRUE(oMesh->SearchIntersectingSubsets(segment, subsets, nullptr, nullptr));
    // The sphere's centre is 99.5 from the nearest end of the segment and its radius is 1, so they
    // cannot touch although the triangle has not moved.
    oMesh->SetBoundingSphere(Sphere(centre + normal * 100.0f, 1.0f));
    // Emptied so that the last check sees only what the second query adds.
    subsets.RemoveAll();
    EXPECT_FALSE(oMesh->SearchIntersectingSubsets(segment, subsets, nullptr, nullptr));
    EXPECT_TRUE(subsets.IsEmpty());
}

}  // namespace
