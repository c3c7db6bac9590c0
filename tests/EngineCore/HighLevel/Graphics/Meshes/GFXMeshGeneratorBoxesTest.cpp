// Mesh generator: the inside cube of the environment and the box, vertex by vertex as written and
// as finished subsets (welded, indexed, with normals facing in or out), and the builders' refusal
// of missing meshes and subsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::HeldMesh;
using Velmora::Test::HeldSubset;
using Velmora::Test::MeshVertex;

struct Corner {
    float x, y, z, u, v;
};

// The inside cube's faces for a half size of (1, 2, 3), vertices 0 to 5 as written.
std::vector<std::vector<Corner>> VRCubeTable() {
    // Each row lists the four corners of one face, in the order z = -3, x = 1, z = 3, x = -1, y =
    // 2, y = -2. The position in this list is the face number passed to WriteVRCubeFace.
    const std::vector<std::vector<Corner>> corners = {
        {{1, 2, -3, 1, 1}, {-1, 2, -3, 0, 1}, {-1, -2, -3, 0, 0}, {1, -2, -3, 1, 0}},
        {{1, 2, 3, 1, 1}, {1, 2, -3, 0, 1}, {1, -2, -3, 0, 0}, {1, -2, 3, 1, 0}},
        {{1, 2, 3, 0, 1}, {1, -2, 3, 0, 0}, {-1, -2, 3, 1, 0}, {-1, 2, 3, 1, 1}},
        {{-1, 2, 3, 0, 1}, {-1, -2, 3, 0, 0}, {-1, -2, -3, 1, 0}, {-1, 2, -3, 1, 1}},
        {{1, 2, 3, 1, 1}, {-1, 2, 3, 0, 1}, {-1, 2, -3, 0, 0}, {1, 2, -3, 1, 0}},
        {{1, -2, 3, 1, 0}, {1, -2, -3, 1, 1}, {-1, -2, -3, 0, 1}, {-1, -2, 3, 0, 0}},
    };
    std::vector<std::vector<Corner>> faces;
    // The four corners become the triangles 0, 1, 2 and 2, 3, 0, which share the diagonal from
    // corner 0 to corner 2.
    for (const std::vector<Corner>& c : corners) faces.push_back({c[0], c[1], c[2], c[2], c[3], c[0]});
    return faces;
}

// The box's 36 vertices for size (2, 4, 6) about the origin.
std::vector<Corner> BoxTable() {
    // Every three rows of numbers form one triangle, and their order matters because the written
    // vertices are compared one by one.
    return {
        {1, 2, 3, 1, 0},    {1, 2, -3, 1, 1},   {-1, 2, -3, 0, 1},  {-1, 2, -3, 0, 1},  {-1, 2, 3, 0, 0},
        {1, 2, 3, 1, 0},    {1, -2, 3, 1, 1},   {-1, -2, -3, 0, 0}, {1, -2, -3, 1, 0},  {-1, -2, -3, 0, 0},
        {1, -2, 3, 1, 1},   {-1, -2, 3, 0, 1},  {-1, 2, 3, 1, 1},   {-1, 2, -3, 0, 1},  {-1, -2, -3, 0, 0},
        {-1, -2, -3, 0, 0}, {-1, -2, 3, 1, 0},  {-1, 2, 3, 1, 1},   {1, 2, 3, 0, 1},    {1, -2, -3, 1, 0},
        {1, 2, -3, 1, 1},   {1, -2, -3, 1, 0},  {1, 2, 3, 0, 1},    {1, -2, 3, 0, 0},   {1, 2, 3, 1, 1},
        {-1, -2, 3, 0, 0},  {1, -2, 3, 1, 0},   {-1, -2, 3, 0, 0},  {1, 2, 3, 1, 1},    {-1, 2, 3, 0, 1},
        {1, 2, -3, 0, 1},   {1, -2, -3, 0, 0},  {-1, -2, -3, 1, 0}, {-1, -2, -3, 1, 0}, {-1, 2, -3, 1, 1},
        {1, 2, -3, 0, 1},
    };
}

// The table's corners with each coordinate scaled by factor over the table's own (1, 2, 3).
std::vector<Corner> Scaled(const std::vector<Corner>& table, const Vector3& factor, const Vector3& offset) {
    // The table's y and z are divided by 2 and 3 to bring them to 1 or -1, which x already is, so
    // factor acts as the half size. With a factor of 2 and an offset of -20, a table y of 2
    // becomes -20 + 2 / 2 * 2 = -18. Texture coordinates are passed through unchanged.
    std::vector<Corner> out;
    for (const Corner& c : table)
        out.push_back({offset.x + c.x * factor.x, offset.y + c.y / 2 * factor.y, offset.z + c.z / 3 * factor.z, c.u, c.v});
    return out;
}

void ExpectWritten(const std::vector<MeshVertex>& written, const std::vector<Corner>& expected) {
    // A wrong size leaves this helper before the loop can index past the shorter list. The calling
    // test itself carries on.
    ASSERT_EQ(written.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        // Positions go through divisions and multiplications and may differ by rounding, so they
        // get a tolerance. Texture coordinates are copied as 0 or 1 and must match exactly.
        EXPECT_FLOAT_EQ(written[k].p[0], expected[k].x);
        EXPECT_FLOAT_EQ(written[k].p[1], expected[k].y);
        EXPECT_FLOAT_EQ(written[k].p[2], expected[k].z);
        EXPECT_EQ(written[k].uv[0], expected[k].u);
        EXPECT_EQ(written[k].uv[1], expected[k].v);
    }
}

// A format 1 buffer of count vertices filled by write.
template <typename Write>
std::vector<MeshVertex> WriteInto(u32 count, Write write) {
    // The buffer has its full size before it is locked, because the writers fill existing vertices
    // and do not append. It is unlocked before being read back and released only after the copy is
    // made.
    GFXVertexBuffer* buffer = Velmora::Test::MakeVB(std::vector<MeshVertex>(count));
    EXPECT_TRUE(buffer->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    write(*buffer);
    buffer->Unlock();
    std::vector<MeshVertex> vertices = Velmora::Test::ReadVertices(buffer);
    buffer->Release();
    return vertices;
}

// The triangles of a finished subset as corners (position and texture coordinates), each turned so
// that its smallest corner comes first, sorted; the winding is kept.
typedef std::vector<float> Key;
std::vector<std::vector<Key>> Triangles(const std::vector<Corner>& corners) {
    std::vector<std::vector<Key>> triangles;
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        std::vector<Key> triangle;
        for (size_t k = 0; k < 3; ++k) {
            const Corner& c = corners[t + k];
            triangle.push_back({c.x, c.y, c.z, c.u, c.v});
        }
        // Rotating gives a triangle one spelling whichever corner it starts from: B, C, A becomes
        // A, B, C. A reversed triangle such as A, C, B stays different, so a flipped winding is
        // still caught.
        std::rotate(triangle.begin(), std::min_element(triangle.begin(), triangle.end()), triangle.end());
        triangles.push_back(triangle);
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

std::vector<Corner> Expanded(const GFXMeshSubset* subset) {
    const std::vector<MeshVertex> vertices = Velmora::Test::ReadVertices(subset->GetVB());
    std::vector<Corner> corners;
    for (u32 index : Velmora::Test::ReadIndices(subset->GetIB())) {
        // An index past the vertices makes at() throw, which fails the test instead of reading
        // outside the list.
        const MeshVertex& v = vertices.at(index);
        corners.push_back({v.p[0], v.p[1], v.p[2], v.uv[0], v.uv[1]});
    }
    return corners;
}

Vector3 NormalOf(const MeshVertex& v) { return Vector3(v.n[0], v.n[1], v.n[2]); }
// Normals from the flat-normal step are unit vectors to within rounding.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

Vector3 PositionOf(const MeshVertex& v) { return Vector3(v.p[0], v.p[1], v.p[2]); }

TEST(GFXMeshGenerator, TheInsideCubeWritesEachFaceOfItsTable) {
    const std::vector<std::vector<Corner>> faces = VRCubeTable();
    for (u32 face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        // Half sizes apart on every axis show which table column feeds which coordinate.
        ExpectWritten(WriteInto(6, [&](GFXVertexBuffer& b) { GFXMeshGenerator::WriteVRCubeFace(b, 0, face, Vector3(1, 2, 3)); }),
                      faces[face]);
        // A half size of one gives the unit version of the same face, so the table is scaled down
        // to 1 on each axis.
        ExpectWritten(WriteInto(6, [&](GFXVertexBuffer& b) { GFXMeshGenerator::WriteVRCubeFace(b, 0, face, Vector3(1, 1, 1)); }),
                      Scaled(faces[face], Vector3(1, 1, 1), Vector3()));
    }
}

TEST(GFXMeshGenerator, TheInsideCubeEndsAsSixWeldedIndexedFacesLookingIn) {
    HeldMesh mesh;
    // GenerateVRCube takes the full size, whereas WriteVRCubeFace takes half of it. A size of 2
    // therefore corresponds to the table scaled to a half size of 1.
    ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateVRCube(mesh.p, Vector3(2, 2, 2)));
    ASSERT_EQ(mesh->GetSubsetCount(), 6u);
    const std::vector<std::vector<Corner>> faces = VRCubeTable();
    for (u32 face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const GFXMeshSubset* subset = mesh->GetSubsetAt(face);
        EXPECT_EQ(subset->GetPrimitiveType(), GFXMeshSubset::kPrimitiveTriangleList);
        EXPECT_TRUE(subset->GetFlags() & GFXMeshSubset::kFlagIndexed);
        const std::vector<MeshVertex> vertices = Velmora::Test::ReadVertices(subset->GetVB());
        // Six vertices are written per face and two corners occur twice, so welding leaves four.
        // The centre computed below relies on there being exactly four.
        ASSERT_EQ(vertices.size(), 4u);
        EXPECT_EQ(Velmora::Test::ReadIndices(subset->GetIB()).size(), 6u);
        // Indexing may reorder triangles and change their first corner, so the comparison goes
        // through the normalised, sorted form.
        EXPECT_EQ(Triangles(Expanded(subset)), Triangles(Scaled(faces[face], Vector3(1, 1, 1), Vector3())));
        // Every normal is the face's unit axis pointing into the cube, against the face's centre.
        Vector3 centre;
        // Four corners weighted by a quarter each add up to the face's centre, which lies one unit
        // from the origin.
        for (const MeshVertex& v : vertices) centre += PositionOf(v) * 0.25f;
        for (const MeshVertex& v : vertices) {
            // Both the centre and the normal have length 1, so a dot product of -1 leaves only the
            // direction straight back into the cube. A normal facing outwards would give 1.
            EXPECT_NEAR(NormalOf(v).Dot(centre), -1.0f, 1e-5f);
            EXPECT_NEAR(NormalOf(v).GetLength(), 1.0f, 1e-5f);
        }
    }
}

TEST(GFXMeshGenerator, TheBoxWritesItsTableAboutItsCentre) {
    // The centre differs on every axis, so an offset applied to the wrong coordinate would show.
    const Vector3 centre(10, -20, 0.5f);
    ExpectWritten(WriteInto(36, [&](GFXVertexBuffer& b) { GFXMeshGenerator::WriteBoxVertices(b, Vector3(2, 4, 6), centre); }),
                  Scaled(BoxTable(), Vector3(1, 2, 3), centre));
    // A full size of 1 means a half size of 0.5, hence the factor of 0.5 on each axis.
    ExpectWritten(WriteInto(36, [&](GFXVertexBuffer& b) { GFXMeshGenerator::WriteBoxVertices(b, Vector3(1, 1, 1), Vector3()); }),
                  Scaled(BoxTable(), Vector3(0.5f, 0.5f, 0.5f), Vector3()));
}

TEST(GFXMeshGenerator, TheUnitBoxEndsWeldedAndIndexedWithOutwardNormals) {
    HeldSubset subset;
    ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(subset.p, Vector3(1, 1, 1), Vector3(0, 0, 0)));
    EXPECT_EQ(subset->GetPrimitiveType(), GFXMeshSubset::kPrimitiveTriangleList);
    EXPECT_TRUE(subset->GetFlags() & GFXMeshSubset::kFlagIndexed);
    const std::vector<MeshVertex> vertices = subset.Vertices();
    // Four corners per face: the normals keep the faces apart.
    EXPECT_EQ(vertices.size(), 24u);
    EXPECT_EQ(Triangles(Expanded(subset.p)), Triangles(Scaled(BoxTable(), Vector3(0.5f, 0.5f, 0.5f), Vector3())));
    for (u32 index : subset.Indices()) {
        const MeshVertex& v = vertices[index];
        // Every vertex in use must be a true corner of the box, at exactly 0.5 or -0.5 on all
        // three axes.
        for (u32 a = 0; a < 3; ++a) EXPECT_EQ(std::fabs(v.p[a]), 0.5f);
    }
    // Each triangle's corners carry the outward axis of the face they all lie on.
    const std::vector<u32> indices = subset.Indices();
    for (u32 t = 0; t < 12; ++t) {
        const MeshVertex* c[3] = {&vertices[indices[t * 3]], &vertices[indices[t * 3 + 1]], &vertices[indices[t * 3 + 2]]};
        Vector3 axis;
        for (u32 a = 0; a < 3; ++a) {
            // The corners of a triangle agree only on the axis their face is perpendicular to.
            // Doubling that shared 0.5 or -0.5 gives the outward unit axis, so the face at x =
            // -0.5 yields (-1, 0, 0).
            if (c[0]->p[a] == c[1]->p[a] && c[1]->p[a] == c[2]->p[a]) axis[a] = c[0]->p[a] * 2;
        }
        for (u32 k = 0; k < 3; ++k) ExpectNear(NormalOf(*c[k]), axis);
    }
    // The box is computed explicitly before it is read, so the limits below come from the finished
    // vertices.
    subset->ComputeBoundingBox();
    EXPECT_EQ(subset->GetBoundingBox().min, Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(subset->GetBoundingBox().max, Vector3(0.5f, 0.5f, 0.5f));
}

TEST(GFXMeshGenerator, MissingMeshesAndSubsetsAreRefused) {
    GFXMeshGenerator* generator = GFXMeshGenerator::GetInstance();
    // The second vector is default constructed and serves as the origin in the calls below.
    const Vector3 one(1, 1, 1), zero;
    EXPECT_FALSE(generator->GenerateVRCube(nullptr, one));
    EXPECT_FALSE(generator->GenerateBox(nullptr, one, zero));
    EXPECT_FALSE(generator->GenerateQuad(nullptr));
    EXPECT_FALSE(generator->GeneratePlane(nullptr, zero, Vector3(1, 0, 0), Vector3(0, 1, 0), 1, 1, 1));
    EXPECT_FALSE(generator->GeneratePerspectiveCorrectionPlane(nullptr));
    EXPECT_FALSE(generator->GenerateBoxCorners(nullptr, one, zero));
    EXPECT_FALSE(generator->GenerateCylinder(nullptr, 1, 1, one, zero, 8, 1, true, true));
    EXPECT_FALSE(generator->GenerateCone(nullptr, 1, 1, one, zero, 8, 1, true));
    EXPECT_FALSE(generator->GenerateSphere(nullptr, zero, 1, 8));
    EXPECT_FALSE(generator->GenerateDemiSphere(nullptr, zero, 1, 8));
    EXPECT_FALSE(generator->GenerateTorus(nullptr, zero, 2, 0.5f, 8, 8));
    EXPECT_FALSE(generator->GenerateCircle(nullptr, 1));
    EXPECT_FALSE(generator->GenerateDisk(nullptr, 1));
    EXPECT_FALSE(generator->GenerateLine(nullptr, 0));
    EXPECT_FALSE(generator->GenerateCross(nullptr, 0));
    // A real 2 by 2 array is passed, so the missing subset is the only null pointer in the height
    // map call.
    const u8 heights[4] = {};
    EXPECT_FALSE(generator->GenerateHeightMap(nullptr, one, 2, 2, heights, 2));
    EXPECT_FALSE(generator->GenerateCameraGizmo(nullptr));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
