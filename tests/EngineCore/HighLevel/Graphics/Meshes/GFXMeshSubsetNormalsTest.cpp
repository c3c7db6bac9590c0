// Mesh subsets: flat normals of a shared-vertex cube, normals averaged over shared positions (from
// the vertices' own normals and from the triangles'), angle-limited smoothing checked against a scan
// of every vertex pair, and cubic texture coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshSubsetTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::HeldSubset;
using Velmora::Test::MeshVertex;
using Velmora::Test::Vertex;

// Meshes with known answers go through the normal and texture-coordinate calls of GFXMeshSubset,
// and the vertices read back are compared with values from geometry or from a plain scan of all
// pairs. Position and Normal turn the raw float arrays of a test vertex into vectors for that. The
// calls rewrite the vertices in place, so each case fills a fresh HeldSubset and keeps its input
// apart for the comparison.
Vector3 Position(const MeshVertex& v) { return Vector3(v.p[0], v.p[1], v.p[2]); }
Vector3 Normal(const MeshVertex& v) { return Vector3(v.n[0], v.n[1], v.n[2]); }

void ExpectNormalNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The unit octahedron, its eight faces wound outwards; every vertex is shared by four faces.
void Octahedron(std::vector<MeshVertex>& vertices, std::vector<u32>& indices) {
    // The normals start at zero, so whatever the tests read back must come from the triangles.
    vertices = {Vertex(1, 0, 0, 0, 0, 0), Vertex(-1, 0, 0, 0, 0, 0), Vertex(0, 1, 0, 0, 0, 0),
                Vertex(0, -1, 0, 0, 0, 0), Vertex(0, 0, 1, 0, 0, 0), Vertex(0, 0, -1, 0, 0, 0)};
    indices.clear();
    for (u32 face = 0; face < 8; ++face) {
        // The bits of face pick one end of each axis: face 1 takes vertices 1, 2 and 4. It has one
        // negative axis, so it is wound 1 4 2, which makes its normal point to (-1, 1, 1), away
        // from the centre.
        const u32 x = face & 1, y = 2 + ((face >> 1) & 1), z = 4 + ((face >> 2) & 1);
        // An odd number of negative axes turns the winding.
        const bool turned = ((face & 1) + ((face >> 1) & 1) + ((face >> 2) & 1)) % 2 == 1;
        indices.insert(indices.end(), {x, turned ? z : y, turned ? y : z});
    }
}

TEST(GFXMeshSubsetNormals, FlatNormalsSplitACubeIntoItsFaces) {
    std::vector<MeshVertex> corners;
    // The bits of v are the coordinates: corner 5, binary 101, lies at (1, 0, 1).
    for (u32 v = 0; v < 8; ++v) corners.push_back(Vertex(float(v & 1), float((v >> 1) & 1), float(v >> 2), 0, 0, 0));
    // Two triangles per face.
    const std::vector<u32> indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                      2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    HeldSubset subset;
    subset.Fill(corners, indices);
    ASSERT_TRUE(subset->ComputeNormals());
    ASSERT_NE(subset->GetIB(), nullptr);
    EXPECT_TRUE(subset->GetFlags() & 0x01);
    const std::vector<MeshVertex> vertices = subset.Vertices();
    const std::vector<u32> welded = subset.Indices();
    // Each of the eight corners belongs to three faces with different normals, so it is split in
    // three: 8 × 3 = 24. The index count stays at 36.
    EXPECT_EQ(vertices.size(), 24u);
    ASSERT_EQ(welded.size(), 36u);
    for (u32 t = 0; t < 12; ++t) {
        const Vector3 n = Normal(vertices[welded[t * 3]]);
        // A unit axis, the one along which the triangle's corners do not move.
        EXPECT_FLOAT_EQ(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0f);
        const u32 axis = std::fabs(n.x) > 0.5f ? 0 : (std::fabs(n.y) > 0.5f ? 1 : 2);
        for (u32 c = 0; c < 3; ++c) {
            const MeshVertex& v = vertices[welded[t * 3 + c]];
            ExpectNormalNear(Normal(v), n);
            EXPECT_EQ(v.p[axis], vertices[welded[t * 3]].p[axis]);
        }
    }
}

TEST(GFXMeshSubsetNormals, TriangleAveragesPointAlongTheOctahedronsVertices) {
    std::vector<MeshVertex> vertices;
    std::vector<u32> indices;
    Octahedron(vertices, indices);
    HeldSubset indexed;
    indexed.Fill(vertices, indices);
    Array<Vector3, Memory::kCategoryMeshes> out;
    // This entry is there to show that results are appended, so the normal of vertex v is at 1 +
    // v.
    out.Add(Vector3(7, 7, 7));
    ASSERT_TRUE(indexed->ComputeAverageNormals(out));
    ASSERT_EQ(out.GetCount(), 7u) << "appended after what the array held";
    // The four faces around a vertex lie symmetrically about its axis, so their sideways parts
    // cancel and the average points along the vertex's own position.
    for (u32 v = 0; v < 6; ++v) ExpectNormalNear(out[1 + v], Position(vertices[v]));
    EXPECT_EQ(Normal(indexed.Vertices()[0]), Vector3(0, 0, 0)) << "the array variant leaves the vertices";

    // Unindexed, each corner finds the other corners at its position.
    std::vector<MeshVertex> corners;
    for (u32 index : indices) corners.push_back(vertices[index]);
    HeldSubset unindexed;
    unindexed.Fill(corners);
    ASSERT_TRUE(unindexed->ComputeAverageNormals());
    for (const MeshVertex& v : unindexed.Vertices()) ExpectNormalNear(Normal(v), Position(v));
}

TEST(GFXMeshSubsetNormals, AveragingJoinsNormalsAtOnePosition) {
    HeldSubset subset;
    // The second vertex is 0.00005 away from the first and still counts as the same position. The
    // third stands alone, and its normal of length 2 comes back with length 1.
    subset.Fill({Vertex(0, 0, 0, 1, 0, 0), Vertex(0, 0, 0.00005f, 0, 1, 0), Vertex(1, 0, 0, 0, 0, 2)});
    ASSERT_TRUE(subset->AverageNormals());
    const std::vector<MeshVertex> vertices = subset.Vertices();
    const float half = std::sqrt(0.5f);
    ExpectNormalNear(Normal(vertices[0]), Vector3(half, half, 0));
    ExpectNormalNear(Normal(vertices[1]), Vector3(half, half, 0));
    ExpectNormalNear(Normal(vertices[2]), Vector3(0, 0, 1));
}

TEST(GFXMeshSubsetNormals, SmoothingJoinsNormalsWithinTheAngle) {
    // The angles decide the cases: a and c are about 37 degrees apart, b and c about 53, a and b
    // 90. Within 45 degrees only a and c join; within 180 all three do.
    const Vector3 a(1, 0, 0), b(0, 1, 0), c(0.8f, 0.6f, 0);
    const float pi = 3.14159265f;
    struct Case {
        const char* name;
        float angle;
        Vector3 expected[3];
    };
    const Case cases[] = {
        {"zero", 0.0f, {a, b, c}},
        {"negative", -1.0f, {a, b, c}},
        {"a quarter turn", pi / 4, {(a + c).GetNormalized(), b, (a + c).GetNormalized()}},
        {"half a turn", pi, {(a + b + c).GetNormalized(), (a + b + c).GetNormalized(), (a + b + c).GetNormalized()}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HeldSubset subset;
        // The fourth vertex is at another position, so it keeps its normal even at the widest
        // angle.
        subset.Fill({Vertex(2, 3, 4, a.x, a.y, a.z), Vertex(2, 3, 4, b.x, b.y, b.z), Vertex(2, 3, 4, c.x, c.y, c.z),
                     Vertex(9, 9, 9, 0, 0, 1)});
        ASSERT_TRUE(subset->SmoothNormals(k.angle));
        const std::vector<MeshVertex> vertices = subset.Vertices();
        for (u32 v = 0; v < 3; ++v) ExpectNormalNear(Normal(vertices[v]), k.expected[v]);
        ExpectNormalNear(Normal(vertices[3]), Vector3(0, 0, 1));
    }
}

TEST(GFXMeshSubsetNormals, SmoothingMatchesAScanOfEveryPair) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> point(0, 5);
    // Two vertices at one grid point can be up to 0.000016 apart, so pairs fall on both sides of
    // the 0.00001 limit. Closeness then does not carry over from pair to pair, and grouping the
    // vertices into clusters would give other sums.
    std::uniform_real_distribution<float> jitter(-0.000008f, 0.000008f), component(-1.0f, 1.0f);
    std::vector<MeshVertex> vertices;
    for (u32 v = 0; v < 300; ++v) {
        const Vector3 n = Vector3(component(random), component(random), component(random)).GetNormalized();
        vertices.push_back(Vertex(float(point(random)) + jitter(random), jitter(random), float(point(random)) * 0.5f, n.x,
                                  n.y, n.z));
    }
    // A NaN coordinate is close to nothing, not even to itself, and neither is an infinite one,
    // since infinity minus infinity is NaN; their sums take in no normal. The huge but finite
    // values still match themselves with a difference of 0.
    vertices[5].p[0] = std::nanf("");
    vertices[6].p[1] = HUGE_VALF;
    vertices[7].p[2] = -3e38f;
    vertices[8].p[2] = -3e38f;
    const float angle = 1.2f, limit = std::cos(angle);
    std::vector<Vector3> expected(vertices.size());
    for (size_t j = 0; j < vertices.size(); ++j) {
        Vector3 sum;
        for (size_t k = 0; k < vertices.size(); ++k) {
            bool close = true;
            for (u32 a = 0; a < 3; ++a) close = close && std::fabs(vertices[j].p[a] - vertices[k].p[a]) < 1e-5f;
            // The sum reads the original normals, never ones already smoothed, so the order of the
            // vertices does not feed into the result.
            if (close && Normal(vertices[j]).Dot(Normal(vertices[k])) >= limit) sum += Normal(vertices[k]);
        }
        expected[j] = sum.GetNormalized();
    }
    HeldSubset subset;
    subset.Fill(vertices);
    ASSERT_TRUE(subset->SmoothNormals(angle));
    const std::vector<MeshVertex> smoothed = subset.Vertices();
    // The comparison is exact, so the operation has to add the normals in the same order as the
    // scan: another order can round differently.
    for (size_t v = 0; v < vertices.size(); ++v) EXPECT_EQ(Normal(smoothed[v]), expected[v]) << v;
}

TEST(GFXMeshSubsetNormals, CubicCoordinatesProjectOnTheFacedPlane) {
    struct Case {
        const char* name;
        Vector3 normal;
        // These are the position components expected as texture coordinates, 0 for x to 2 for z.
        // The ties in the cases show the precedence: y wins over x, and z wins over x.
        u32 u, v;
    };
    const Case cases[] = {
        {"facing +z", Vector3(0, 0, 1), 0, 1}, {"facing -x", Vector3(-1, 0, 0), 1, 2},
        {"facing +y", Vector3(0, 1, 0), 0, 2}, {"between x and y", Vector3(0.5f, 0.5f, 0), 0, 2},
        {"between x and z", Vector3(0.5f, 0, 0.5f), 0, 1},
    };
    const float scale = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 n = c.normal;
        // The last corner has z = 10 because 9 would put all three on one line and leave a
        // triangle without area.
        const std::vector<MeshVertex> corners = {Vertex(1, 2, 3, n.x, n.y, n.z), Vertex(4, 5, 6, n.x, n.y, n.z),
                                                 Vertex(7, 8, 10, n.x, n.y, n.z)};
        HeldSubset subset;
        subset.Fill(corners);
        ASSERT_TRUE(subset->ComputeTexCoordsCubic(scale));
        const std::vector<MeshVertex> vertices = subset.Vertices();
        for (u32 k = 0; k < 3; ++k) {
            // Facing -x, the corner (4, 5, 6) takes y and z, so at scale 0.5 its coordinates are
            // (2.5, 3).
            EXPECT_EQ(vertices[k].uv[0], corners[k].p[c.u] * scale);
            EXPECT_EQ(vertices[k].uv[1], corners[k].p[c.v] * scale);
        }
    }
    // An empty subset counts as success for the planar variant.
    EXPECT_TRUE(HeldSubset()->ComputeTexCoordsPlanar(1.0f));
}

TEST(GFXMeshSubsetNormals, IndexedSubsetsGetTheirIndexingBack) {
    std::vector<MeshVertex> vertices;
    std::vector<u32> indices;
    Octahedron(vertices, indices);
    // The unary plus turns each lambda into a plain function pointer; without it the two would
    // have different types and could not share one list.
    for (bool (*operation)(GFXMeshSubset&) :
         {+[](GFXMeshSubset& s) { return s.ComputeTexCoordsCubic(1.0f); }, +[](GFXMeshSubset& s) { return s.ComputeNormals(); }}) {
        HeldSubset subset;
        subset.Fill(vertices, indices);
        ASSERT_TRUE(operation(*subset));
        ASSERT_NE(subset->GetIB(), nullptr);
        const std::vector<u32> welded = subset.Indices();
        EXPECT_EQ(welded.size(), 24u);
        // Corners that differ in their new data stay apart; none is left unused.
        const std::set<u32> used(welded.begin(), welded.end());
        // As many different indices as vertices means that no vertex is left over from the time
        // the mesh was unindexed.
        EXPECT_EQ(used.size(), subset.Vertices().size());
        EXPECT_GE(subset.Vertices().size(), 6u);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
