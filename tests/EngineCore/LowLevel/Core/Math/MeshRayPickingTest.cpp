/*
 * Checks MeshRayPicking::SearchIntersectingSubsets against a brute-force walk that calls
 * Ray3::Intersect on one triangle after another. PickingMesh owns the vertex and index buffers,
 * and its subsets only point into them, so a fixture must outlive each search made through Get().
 * Random rays go through both paths, and subsets, distances and triangle numbers must agree
 * exactly and in order. The other tests change one condition at a time, such as the bounding
 * sphere, the subset count, the facing or the index data, after first showing that the same
 * segment does hit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/MeshRayPicking.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RandomGeometry;

namespace {

// Vertices laid out as a vertex buffer would hold them: a position followed by two more floats.
struct Vertex {
    // The position comes first, so a pointer to the vertex array is also a pointer to the first
    // position; sizeof(Vertex) as stride then skips u and v.
    Vector3 position;
    float u, v;
};

// Three parallel lists with one entry per hit triangle, so a subset number repeats when several of
// its triangles are hit.
struct Hits {
    std::vector<u32> subsets;
    std::vector<float> distances;
    std::vector<u32> triangles;
};

// Three subsets of random triangles: plain vertices, 16-bit indices and 32-bit indices.
class PickingMesh {
public:
    // The subsets keep raw pointers from data(), and oMesh points at the member array aSubsets.
    // Each vector is therefore filled completely before its pointer is taken, since a later
    // push_back could move the buffer.
    explicit PickingMesh(unsigned seed) {
        RandomGeometry random(seed);
        for (int i = 0; i < 24; ++i) aPlain.push_back({random.Vector(-1.0f, 1.0f), 0.0f, 0.0f});
        for (int i = 0; i < 12; ++i) aShared16.push_back({random.Vector(-1.0f, 1.0f), 0.0f, 0.0f});
        // 7 and 12 share no factor, so the indices run 0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5 and
        // repeat. Each triangle gets three different corners, and 30 indices make 10 triangles.
        for (int i = 0; i < 30; ++i) aIndices16.push_back(static_cast<u16>((i * 7) % 12));
        for (int i = 0; i < 12; ++i) aShared32.push_back({random.Vector(-1.0f, 1.0f), 0.0f, 0.0f});
        // Same idea with step 5 and offset 3: 3, 8, 1, then 6, 11, 4 and so on, giving 9 triangles
        // in another order than the 16-bit subset.
        for (int i = 0; i < 27; ++i) aIndices32.push_back(static_cast<u32>((i * 5 + 3) % 12));
        // No index fields are set for this subset, so its 24 vertices are taken three at a time as
        // 8 triangles.
        aSubsets[0].pPositions = aPlain.data();
        aSubsets[0].iStride = sizeof(Vertex);
        aSubsets[0].iVertexCount = static_cast<u32>(aPlain.size());
        aSubsets[1].pPositions = aShared16.data();
        aSubsets[1].iStride = sizeof(Vertex);
        aSubsets[1].iVertexCount = static_cast<u32>(aShared16.size());
        aSubsets[1].pIndices = aIndices16.data();
        aSubsets[1].iIndexSize = 2;
        aSubsets[1].iIndexCount = static_cast<u32>(aIndices16.size());
        aSubsets[2].pPositions = aShared32.data();
        aSubsets[2].iStride = sizeof(Vertex);
        aSubsets[2].iVertexCount = static_cast<u32>(aShared32.size());
        aSubsets[2].pIndices = aIndices32.data();
        aSubsets[2].iIndexSize = 4;
        aSubsets[2].iIndexCount = static_cast<u32>(aIndices32.size());
        // A corner with components in [-1, 1] lies at most sqrt(3), about 1.73, from the origin.
        // Radius 2 encloses the mesh, so the sphere test cannot hide a hit that BruteForce finds.
        oMesh.oBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 2.0f);
        oMesh.pSubsets = aSubsets;
        oMesh.iSubsetCount = 3;
    }

    const MeshRayPicking::Mesh& Get() const { return oMesh; }
    MeshRayPicking::Mesh& Get() { return oMesh; }

    // Every triangle tested on its own, in subset and triangle order.
    Hits BruteForce(const Ray3& ray) const {
        Hits hits;
        for (u32 s = 0; s < 3; ++s) {
            const std::vector<Vector3> corners = Corners(s);
            // Writing the bound as t + 2 < size keeps it valid for an empty list, where size - 2
            // would wrap around because the type is unsigned.
            for (u32 t = 0; t + 2 < corners.size(); t += 3) {
                float sqrDist = 0.0f;
                // The last argument turns on back-face culling, which the search is expected to
                // apply as well.
                if (!ray.Intersect(corners[t], corners[t + 1], corners[t + 2], sqrDist, true)) continue;
                hits.subsets.push_back(s);
                hits.distances.push_back(sqrDist);
                // Triangle numbers start again at 0 in each subset: corners 6, 7 and 8 belong to
                // triangle 2.
                hits.triangles.push_back(t / 3);
            }
        }
        return hits;
    }

    // Resolves the indices into a flat corner list, three entries per triangle, so the callers
    // need not know how a subset is stored.
    std::vector<Vector3> Corners(u32 subset) const {
        std::vector<Vector3> corners;
        if (subset == 0)
            for (const Vertex& v : aPlain) corners.push_back(v.position);
        else if (subset == 1)
            for (u16 i : aIndices16) corners.push_back(aShared16[i].position);
        else
            for (u32 i : aIndices32) corners.push_back(aShared32[i].position);
        return corners;
    }

    std::vector<Vertex> aPlain, aShared16, aShared32;
    std::vector<u16> aIndices16;
    std::vector<u32> aIndices32;
    MeshRayPicking::Subset aSubsets[3];
    MeshRayPicking::Mesh oMesh;
};

// Copies an Array into a std::vector, so that EXPECT_EQ can compare whole lists and print them on
// failure.
template <typename T>
std::vector<T> ToVector(const Array<T>& array) {
    return std::vector<T>(array.GetItems(), array.GetItems() + array.GetCount());
}

TEST(MeshRayPickingTest, EveryHitMatchesTheBruteForceWalk) {
    PickingMesh mesh(7);
    RandomGeometry random(11);
    int hitCount = 0;
    for (int i = 0; i < 400; ++i) {
        // Both end points come from a range three times as wide as the mesh, which yields misses
        // as well as hits.
        const Ray3 ray(random.Vector(-3.0f, 3.0f), random.Vector(-3.0f, 3.0f));
        const Hits expected = mesh.BruteForce(ray);
        Array<u32> subsets, triangles;
        Array<float> distances;
        const bool found = MeshRayPicking::SearchIntersectingSubsets(mesh.Get(), ray, subsets, &distances, &triangles);
        EXPECT_EQ(found, !expected.subsets.empty()) << "ray " << i;
        EXPECT_EQ(ToVector(subsets), expected.subsets) << "ray " << i;
        // Compared without a tolerance: the search has to report the very squared distances that
        // Ray3::Intersect produces.
        EXPECT_EQ(ToVector(distances), expected.distances) << "ray " << i;
        EXPECT_EQ(ToVector(triangles), expected.triangles) << "ray " << i;
        hitCount += found ? 1 : 0;

        // With only the triangle list asked for, the distances are simply not given.
        Array<u32> subsetsOnly, trianglesOnly;
        MeshRayPicking::SearchIntersectingSubsets(mesh.Get(), ray, subsetsOnly, nullptr, &trianglesOnly);
        EXPECT_EQ(ToVector(trianglesOnly), expected.triangles);

        // Without the optional lists each hit subset comes once, in subset order.
        std::vector<u32> hitSubsets;
        // Comparing with the last entry is enough because BruteForce lists subsets in ascending
        // order: 0, 0, 2 becomes 0, 2.
        for (u32 s : expected.subsets)
            if (hitSubsets.empty() || hitSubsets.back() != s) hitSubsets.push_back(s);
        Array<u32> firstHits;
        EXPECT_EQ(MeshRayPicking::SearchIntersectingSubsets(mesh.Get(), ray, firstHits, nullptr, nullptr), found);
        EXPECT_EQ(ToVector(firstHits), hitSubsets) << "ray " << i;
    }
    EXPECT_GT(hitCount, 20);  // the sample exercises hits, not only misses
}

TEST(MeshRayPickingTest, TheBoundingSphereRejectsTheWholeMesh) {
    PickingMesh mesh(3);
    // A segment straight through every subset's first triangle.
    const std::vector<Vector3> corners = mesh.Corners(0);
    // The centroid lies inside the first triangle of subset 0, and the normal follows from its
    // winding. Starting 5 units out on the normal's side makes the segment meet the front face, so
    // culling cannot drop it.
    const Vector3 centroid = (corners[0] + corners[1] + corners[2]) * (1.0f / 3.0f);
    const Vector3 normal = (corners[1] - corners[0]).Cross(corners[2] - corners[1]).GetNormalized();
    const Ray3 ray(centroid + normal * 5.0f, centroid - normal * 5.0f);
    Array<u32> subsets;
    Array<float> distances;
    // Must hold before the sphere is moved; otherwise the later miss would prove nothing about the
    // sphere.
    ASSERT_TRUE(MeshRayPicking::SearchIntersectingSubsets(mesh.Get(), ray, subsets, &distances, nullptr));

    // The same segment against a sphere it misses finds nothing and appends nothing.
    mesh.Get().oBoundingSphere = Sphere(Vector3(100.0f, 0.0f, 0.0f), 1.0f);
    // Emptied so that the counts checked below can only come from the next search.
    subsets.RemoveAll();
    distances.RemoveAll();
    EXPECT_FALSE(MeshRayPicking::SearchIntersectingSubsets(mesh.Get(), ray, subsets, &distances, nullptr));
    EXPECT_EQ(subsets.GetCount(), 0u);
    EXPECT_EQ(distances.GetCount(), 0u);

    // And a mesh without subsets finds nothing.
    mesh.Get().oBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 2.0f);
    // The enclosing sphere is back in place, so the subset count alone accounts for the miss.
    mesh.Get().iSubsetCount = 0;
    EXPECT_FALSE(MeshRayPicking::SearchIntersectingSubsets(mesh.Get(), ray, subsets, &distances, nullptr));
}

TEST(MeshRayPickingTest, BackFacesAndBadIndicesAreNotHit) {
    // One triangle facing +Z (winding counter-clockwise seen from +Z).
    const Vector3 positions[3] = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(0, 1, 0)};
    const u16 goodIndices[3] = {0, 1, 2};
    const u16 badIndices[3] = {0, 1, 3};
    MeshRayPicking::Subset subset;
    // The stride keeps its default here, which has to suit tightly packed Vector3 positions.
    subset.pPositions = positions;
    subset.iVertexCount = 3;
    MeshRayPicking::Mesh mesh;
    mesh.oBoundingSphere = Sphere(Vector3(0, 0, 0), 2.0f);
    mesh.pSubsets = &subset;
    mesh.iSubsetCount = 1;
    const Ray3 front(Vector3(0, 0, 2), Vector3(0, 0, -2));
    const Ray3 back(Vector3(0, 0, -2), Vector3(0, 0, 2));
    Array<u32> subsets;
    Array<float> distances;
    ASSERT_TRUE(MeshRayPicking::SearchIntersectingSubsets(mesh, front, subsets, &distances, nullptr));
    // The ray starts at z = 2 and meets the triangle at z = 0; the reported value is the squared
    // distance, 2 * 2 = 4.
    EXPECT_FLOAT_EQ(distances[0], 4.0f);
    EXPECT_FALSE(MeshRayPicking::SearchIntersectingSubsets(mesh, back, subsets, &distances, nullptr));

    // iIndexSize is not set, so this step also relies on the default size matching u16 indices.
    subset.pIndices = goodIndices;
    subset.iIndexCount = 3;
    EXPECT_TRUE(MeshRayPicking::SearchIntersectingSubsets(mesh, front, subsets, nullptr, nullptr));
    // An index past the vertices or an index size other than 2 or 4 reads nothing.
    subset.pIndices = badIndices;
    // Index 3 equals the vertex count, which makes it the first value out of range.
    EXPECT_FALSE(MeshRayPicking::SearchIntersectingSubsets(mesh, front, subsets, nullptr, nullptr));
    subset.pIndices = goodIndices;
    // With valid indices restored, the unsupported size is the only reason left for a miss.
    subset.iIndexSize = 1;
    EXPECT_FALSE(MeshRayPicking::SearchIntersectingSubsets(mesh, front, subsets, nullptr, nullptr));
}

}  // namespace
