// The "mesh" package's geometry rows against what the test computes from the triangles: flat and
// averaged normals of a cube built through the rows, tangents of a textured quad, and the boxes
// and sphere updateBoundingVolumes gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"

using namespace Velmora::EngineCore;

namespace MeshGeometryTest {

using M = AIScriptAPIMesh;

// Builds subsets through the script rows, runs the geometry rows on them, and compares the outcome
// with values worked out here from the same vertices. AddSubset writes positions, optional
// attributes and indices under write locks, and Read fetches the result back under read locks. The
// tangent and bounding tests read the mesh's own buffers and boxes instead. The subsets of a test
// live in one mesh, which the fixture creates and releases around it.
class AIScriptAPIMeshGeometryTest : public Velmora::Test::ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        // A failure here skips the test body, but TearDown still runs, which is why it checks
        // pMesh for null.
        ASSERT_TRUE(GFXMesh::Create(&pMesh));
    }
    void TearDown() override {
        // The mesh is released before the base fixture takes down what it set up, the reverse of
        // the order in SetUp.
        if (pMesh) pMesh->Release();
        ObjectScriptFixture::TearDown();
    }
    // A new subset with these positions (and texture coordinates, normals when given) and
    // indices (none when empty), written through the rows.
    u32 AddSubset(const std::vector<glm::vec3>& positions, const std::vector<u32>& indices,
                  const std::vector<glm::vec2>& uvs = {}, const std::vector<glm::vec3>& normals = {}) {
        // The new subset goes to the end, so the count before adding is its index: 0 for the
        // first, 1 for the second.
        const u32 s = M::GetSubsetCount(pMesh);
        // These helpers use EXPECT because a fatal assertion cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(M::AddSubset(pMesh));
        EXPECT_TRUE(M::CreateSubsetVertexBuffer(pMesh, s, static_cast<u32>(positions.size())));
        EXPECT_TRUE(M::LockSubsetVertexBuffer(pMesh, s, GFXVertexBuffer::kLockWrite));
        for (u32 v = 0; v < positions.size(); ++v) {
            M::SetSubsetVertexPosition(pMesh, s, v, positions[v].x, positions[v].y, positions[v].z);
            // The attribute lists may be shorter than the positions or empty. Vertices past their
            // end are simply not written.
            if (v < uvs.size()) M::SetSubsetVertexTexCoord(pMesh, s, v, 0, uvs[v].x, uvs[v].y);
            if (v < normals.size()) M::SetSubsetVertexNormal(pMesh, s, v, normals[v].x, normals[v].y, normals[v].z);
        }
        M::UnlockSubsetVertexBuffer(pMesh, s);
        // Without an index buffer Read treats the vertices themselves as the corners, in order.
        if (indices.empty()) return s;
        EXPECT_TRUE(M::CreateSubsetIndexBuffer(pMesh, s, 0, static_cast<u32>(indices.size()), false, 1.0f));
        EXPECT_TRUE(M::LockSubsetIndexBuffer(pMesh, s, 0, GFXVertexBuffer::kLockWrite));
        for (u32 i = 0; i < indices.size(); ++i) M::SetSubsetIndexValue(pMesh, s, 0, i, indices[i]);
        M::UnlockSubsetIndexBuffer(pMesh, s, 0);
        return s;
    }
    // The subset's positions and normals, and its corners in triangle order, read through the rows.
    void Read(u32 s, std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals, std::vector<u32>& corners) {
        const u32 count = M::GetSubsetVertexCount(pMesh, s);
        // Callers reuse the same vectors for several subsets, so what an earlier read left has to
        // go first.
        positions.clear();
        normals.clear();
        corners.clear();
        EXPECT_TRUE(M::LockSubsetVertexBuffer(pMesh, s, GFXVertexBuffer::kLockRead));
        for (u32 v = 0; v < count; ++v) {
            const Vector3 p = M::GetSubsetVertexPosition(pMesh, s, v).vValue;
            const Vector3 n = M::GetSubsetVertexNormal(pMesh, s, v).vValue;
            positions.emplace_back(p.x, p.y, p.z);
            normals.emplace_back(n.x, n.y, n.z);
        }
        M::UnlockSubsetVertexBuffer(pMesh, s);
        const u32 indexCount = M::GetSubsetIndexCount(pMesh, s, 0);
        // An unindexed subset has corner i at vertex i, so callers can walk triangles the same way
        // in both cases.
        if (indexCount == 0) {
            for (u32 v = 0; v < count; ++v) corners.push_back(v);
            return;
        }
        EXPECT_TRUE(M::LockSubsetIndexBuffer(pMesh, s, 0, GFXVertexBuffer::kLockRead));
        for (u32 i = 0; i < indexCount; ++i) corners.push_back(M::GetSubsetIndexValue(pMesh, s, 0, i).iValue);
        M::UnlockSubsetIndexBuffer(pMesh, s, 0);
    }

    GFXMesh* pMesh = nullptr;
};

// The winding decides the sign. For the cube's first triangle 0, 2, 1 the edges are (2, 2, 0) and
// (2, 0, 0), their cross product is (0, 0, -4) and the normal (0, 0, -1), pointing out of the
// cube. A triangle without area has no usable normal here.
glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    return glm::normalize(glm::cross(b - a, c - a));
}

// Compares each component on its own, so a failure names the axis; label and at only identify the
// place in the message.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* label, u32 at) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << label << " " << at;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << label << " " << at;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << label << " " << at;
}

// The unit cube's corners and its twelve outward triangles.
const std::vector<glm::vec3> kCubeCorners = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                             {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Each face is two neighbouring triangles, so its diagonal touches two corners twice and the other
// two once. That makes the averaged normals below uneven, not simply diagonal.
const std::vector<u32> kCubeTriangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                         2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};

TEST_F(AIScriptAPIMeshGeometryTest, CubeNormalsFlatAtZeroAndAveragedAt180) {
    const u32 flat = AddSubset(kCubeCorners, kCubeTriangles);
    const u32 averaged = AddSubset(kCubeCorners, kCubeTriangles);
    // The last argument is the angle limit: at 0 only triangles facing the same way share a
    // normal, at 180 all that meet at a corner do.
    M::ComputeSubsetVertexNormals(pMesh, flat, 0.0f);
    M::ComputeSubsetVertexNormals(pMesh, averaged, 180.0f);

    // Flat: every corner of every triangle carries that triangle's normal; the faces' corners
    // split, so the eight corners become four per face.
    std::vector<glm::vec3> positions, normals;
    std::vector<u32> corners;
    Read(flat, positions, normals, corners);
    // Six faces with four corners each. The two triangles of a face are coplanar, so even at limit
    // 0 they keep sharing their diagonal's corners.
    EXPECT_EQ(positions.size(), 24u);
    ASSERT_EQ(corners.size(), kCubeTriangles.size());
    for (u32 t = 0; t + 2 < corners.size(); t += 3) {
        // The face normal comes from the positions read back, so the check does not depend on how
        // the split vertices were numbered. It does rely on the winding being kept.
        const glm::vec3 face = FaceNormal(positions[corners[t]], positions[corners[t + 1]], positions[corners[t + 2]]);
        for (u32 k = 0; k < 3; ++k) ExpectNear(normals[corners[t + k]], face, "flat", t);
    }

    // Averaged: the eight corners stay, each with the normalised sum of the normals of the
    // triangles that touch it.
    Read(averaged, positions, normals, corners);
    ASSERT_EQ(positions.size(), 8u);
    std::vector<glm::vec3> sums(8, glm::vec3(0.0f));
    for (u32 t = 0; t < kCubeTriangles.size(); t += 3) {
        const glm::vec3 face = FaceNormal(kCubeCorners[kCubeTriangles[t]], kCubeCorners[kCubeTriangles[t + 1]],
                                          kCubeCorners[kCubeTriangles[t + 2]]);
        // Each triangle counts once, with no weight for its angle. Corner 1 touches two +x
        // triangles, one -y and one -z, so its sum is (2, -1, -1) and its normal about (0.816,
        // -0.408, -0.408).
        for (u32 k = 0; k < 3; ++k) sums[kCubeTriangles[t + k]] += face;
    }
    for (u32 v = 0; v < 8; ++v) {
        ExpectNear(positions[v], kCubeCorners[v], "position kept", v);
        ExpectNear(normals[v], glm::normalize(sums[v]), "averaged", v);
    }
}

TEST_F(AIScriptAPIMeshGeometryTest, QuadTangentsFromItsTriangles) {
    // A trapezoid in a tilted plane, its texture turned and stretched so that u runs along one
    // slanted edge: nothing lines up with an axis.
    const std::vector<glm::vec3> p = {{0, 0, 0}, {2, 0, 1}, {1.5f, 1, 1.25f}, {0.25f, 1, 0.25f}};
    const std::vector<glm::vec2> uv = {{0, 0}, {0, 2}, {1, 1.5f}, {0.75f, 0.1f}};
    const std::vector<u32> indices = {0, 1, 2, 0, 2, 3};
    const glm::vec3 n = FaceNormal(p[0], p[1], p[2]);
    // All four vertices get the first triangle's normal, the same n that the expected tangents are
    // made perpendicular to further down.
    const u32 s = AddSubset(p, indices, uv, std::vector<glm::vec3>(4, n));
    M::ComputeSubsetVertexTangents(pMesh, s);
    const GFXVertexBuffer* tangents = pMesh->GetSubsetAt(s)->GetTangentVB();
    ASSERT_NE(tangents, nullptr);

    std::vector<glm::vec3> tangentSums(4, glm::vec3(0.0f)), bitangentSums(4, glm::vec3(0.0f));
    for (u32 t = 0; t < indices.size(); t += 3) {
        const u32 i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        const glm::vec3 e1 = p[i1] - p[i0], e2 = p[i2] - p[i0];
        const glm::vec2 d1 = uv[i1] - uv[i0], d2 = uv[i2] - uv[i0];
        // Inverse of the texture-space determinant; a triangle whose texture coordinates lie on
        // one line would divide by zero. For the first triangle d1 = (0, 2) and d2 = (1, 1.5), so
        // r = 1 / (0 - 2) = -0.5.
        const float r = 1.0f / (d1.x * d2.y - d2.x * d1.y);
        for (const u32 v : {i0, i1, i2}) {
            // Solves e1 = d1.x * T + d1.y * B and the same for e2. The first triangle gives T =
            // (0, 1, 0.5) and B = (1, 0, 0.5), and indeed 2 * B = (2, 0, 1) = e1. The sums are not
            // normalised per triangle, so longer tangents weigh more at the shared vertices 0 and
            // 2.
            tangentSums[v] += (e1 * d2.y - e2 * d1.y) * r;
            bitangentSums[v] += (e2 * d1.x - e1 * d2.x) * r;
        }
    }
    // The getter returns a pointer to const, but reading the contents needs Lock and Unlock on the
    // buffer.
    GFXVertexBuffer* locked = const_cast<GFXVertexBuffer*>(tangents);
    ASSERT_TRUE(locked->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    for (u32 v = 0; v < 4; ++v) {
        // Takes out the part of the sum that runs along the normal, then normalises what is left.
        const glm::vec3 expected = glm::normalize(tangentSums[v] - n * glm::dot(n, tangentSums[v]));
        // The sign tells whether the bitangent follows cross(n, T) or opposes it. At vertex 1,
        // which only the first triangle touches, the product is negative, so -1 is expected.
        const float handedness = glm::dot(glm::cross(n, tangentSums[v]), bitangentSums[v]) < 0.0f ? -1.0f : 1.0f;
        // Four floats per vertex: the tangent's direction, then its handedness. The handedness is
        // exactly 1 or -1, so it can be compared without a tolerance.
        const float* actual = locked->GetLockedComponent<float>(GFXVertexBuffer::kTangent, v);
        ExpectNear(glm::vec3(actual[0], actual[1], actual[2]), expected, "tangent", v);
        EXPECT_EQ(actual[3], handedness) << v;
    }
    locked->Unlock();
}

TEST_F(AIScriptAPIMeshGeometryTest, UpdateBoundingVolumesFromTheVertices) {
    const std::vector<glm::vec3> a = {{1, 2, -3}, {-4, 0.5f, 2}, {0, -1, 1}};
    const std::vector<glm::vec3> b = {{3, -6, 0.25f}, {2, 2, 2}};
    // No indices are given, so the volumes have to come from the vertices alone.
    AddSubset(a, {});
    AddSubset(b, {});
    // A box that does not fit the vertices, so the subset check below passes only if the update
    // replaces it.
    M::SetSubsetBoundingBox(pMesh, 0, 5, 5, 5, -5, -5, -5);
    M::UpdateBoundingVolumes(pMesh);

    glm::vec3 low(1e9f), high(-1e9f);
    float radius = 0.01f;
    for (const auto* list : {&a, &b}) {
        for (const glm::vec3& v : *list) {
            low = glm::min(low, v);
            high = glm::max(high, v);
            // The radius is measured from the origin, not from the box's centre. The farthest
            // vertex is (3, -6, 0.25), at about 6.71, so the starting value of 0.01 plays no part
            // here.
            radius = std::max(radius, glm::length(v));
        }
    }
    const Box& box = pMesh->GetBoundingBox();
    ExpectNear(glm::vec3(box.min.x, box.min.y, box.min.z), low, "box min", 0);
    ExpectNear(glm::vec3(box.max.x, box.max.y, box.max.z), high, "box max", 0);
    const Box& first = pMesh->GetSubsetAt(0)->GetBoundingBox();
    // The subset's box covers its own vertices only: its lowest y is -1, while the whole mesh
    // reaches -6 through the second subset.
    ExpectNear(glm::vec3(first.min.x, first.min.y, first.min.z), glm::vec3(-4, -1, -3), "subset box", 0);
    // The sphere stays centred on the origin although the mesh's box, from (-4, -6, -3) to (3, 2,
    // 2), has its middle elsewhere.
    EXPECT_EQ(pMesh->GetBoundingSphere().center, Vector3(0, 0, 0));
    EXPECT_NEAR(pMesh->GetBoundingSphere().radius, radius, 1e-5f);
    EXPECT_TRUE(pMesh->HasBeenModified());
}

}  // namespace MeshGeometryTest
