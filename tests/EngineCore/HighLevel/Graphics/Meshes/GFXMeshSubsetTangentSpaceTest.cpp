// Mesh subsets: the tangent buffer with its handedness, the one-triangle tangent, morphing between
// two subsets, the runtime unindexed copies and the pruning of unused skin joints.
#include <gtest/gtest.h>

#include <vector>

#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshTestSupport.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

std::vector<Vector4> ReadTangents(GFXVertexBuffer* buffer) {
    std::vector<Vector4> tangents;
    if (!buffer) return tangents;
    EXPECT_EQ(buffer->GetVertexFormat(), GFXVertexBuffer::kFormatTangent);
    tangents.resize(buffer->GetVertexCount());
    if (buffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone))
        std::memcpy(tangents.data(), buffer->GetLockPointer(), tangents.size() * sizeof(Vector4));
    buffer->Unlock();
    return tangents;
}

// A subset whose tangent buffer holds the given tangents.
void SetTangents(HeldSubset& subset, const std::vector<Vector4>& tangents) {
    subset->BuildTangentSpace();
    GFXVertexBuffer* buffer = subset->GetTangentVB();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->GetVertexCount(), tangents.size());
    ASSERT_TRUE(buffer->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    std::memcpy(buffer->GetLockPointer(), tangents.data(), tangents.size() * sizeof(Vector4));
    buffer->Unlock();
}

void ExpectTangent(const Vector4& got, const Vector4& expected) {
    EXPECT_TRUE(VectorsNear(got.GetXYZ(), expected.GetXYZ(), 1e-6f));
    EXPECT_EQ(got.w, expected.w);
}

TEST(GFXMeshSubsetTangentSpaceTest, MirroredCoordinatesGiveNegativeHandedness) {
    // Two triangles in the XY plane facing +Z: the left one textured as laid out, the right one
    // with u running against x. The third triangle's coordinates lie on a line.
    HeldSubset subset;
    subset.Fill({Vertex(0, 0, 0, 0, 0, 1, 0, 0), Vertex(1, 0, 0, 0, 0, 1, 1, 0), Vertex(0, 1, 0, 0, 0, 1, 0, 1),
                 Vertex(2, 0, 0, 0, 0, 1, 0, 0), Vertex(3, 0, 0, 0, 0, 1, -1, 0), Vertex(2, 1, 0, 0, 0, 1, 0, 1),
                 Vertex(4, 0, 0, 0, 0, 1, 0, 0), Vertex(5, 0, 0, 0, 0, 1, 1, 1), Vertex(4, 1, 0, 0, 0, 1, 2, 2)});
    ASSERT_TRUE(subset->BuildTangentSpace());
    EXPECT_TRUE(subset->GetFlags() & GFXMeshSubset::kFlagHasTangentBuffer);
    const std::vector<Vector4> tangents = ReadTangents(subset->GetTangentVB());
    ASSERT_EQ(tangents.size(), 9u);
    for (int v = 0; v < 3; ++v) ExpectTangent(tangents[v], Vector4(1, 0, 0, 1));
    for (int v = 3; v < 6; ++v) ExpectTangent(tangents[v], Vector4(-1, 0, 0, -1));
    for (int v = 6; v < 9; ++v) ExpectTangent(tangents[v], Vector4(0, 0, 0, 1));
}

TEST(GFXMeshSubsetTangentSpaceTest, SharedVerticesSumTheirTrianglesAndFollowTheNormal) {
    // A quad through four shared vertices, tilted normals: the tangent is made orthogonal to them.
    const float s = 0.70710678f;
    HeldSubset subset;
    subset.Fill({Vertex(0, 0, 0, s, 0, s, 0, 0), Vertex(1, 0, 0, s, 0, s, 1, 0), Vertex(1, 1, 0, s, 0, s, 1, 1),
                 Vertex(0, 1, 0, s, 0, s, 0, 1)},
                {0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(subset->BuildTangentSpace());
    for (const Vector4& tangent : ReadTangents(subset->GetTangentVB())) ExpectTangent(tangent, Vector4(s, 0, -s, 1));

    // Other primitive types have no tangents; a vertex buffer without coordinates neither.
    subset->SetPrimitiveType(GFXMeshSubset::PrimitiveType(1));
    EXPECT_FALSE(subset->BuildTangentSpace());
    HeldSubset colours;
    GFXVertexBuffer* buffer = nullptr;
    ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionColor, GFXVertexBuffer::kUsageStatic, 0, 3,
                                        &buffer));
    colours->SetVB(buffer);
    buffer->Release();
    EXPECT_FALSE(colours->BuildTangentSpace());
    EXPECT_EQ(colours->GetTangentVB(), nullptr);
}

TEST(GFXMeshSubsetTangentSpaceTest, OneTriangleTangentFollowsTheTextureDirection) {
    struct Case {
        float u[3], v[3];
        Vector3 expected;
    };
    const Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const Case cases[] = {
        {{0, 1, 0}, {0, 0, 1}, Vector3(1, 0, 0)},   // as laid out
        {{0, -1, 0}, {0, 0, 1}, Vector3(-1, 0, 0)},  // u mirrored
        {{0, 0, 1}, {0, 1, 0}, Vector3(0, 1, 0)},   // u along y
        {{0, 0, 0}, {0, 0, 0}, Vector3(0, 0, 0)},   // no texture extent
    };
    for (const Case& c : cases) {
        const Vector3 got = GFXMeshSubset::CalculateTangentSpaceVector(p0, p1, p2, c.u[0], c.v[0], c.u[1], c.v[1],
                                                                       c.u[2], c.v[2]);
        EXPECT_TRUE(VectorsNear(got, c.expected, 1e-6f)) << c.u[1] << " " << c.u[2];
    }
}

// count vertices at x = x0 + i, normal (nx, 0, 1 - nx).
std::vector<MeshVertex> Row(u32 count, float y, float nx) {
    std::vector<MeshVertex> vertices;
    for (u32 i = 0; i < count; ++i) vertices.push_back(Vertex(float(i), y, 0, nx, 0, 1 - nx));
    return vertices;
}

TEST(GFXMeshSubsetTangentSpaceTest, MorphingBlendsTheCommonVertices) {
    // A at y = 0, B two units away at y = 2; the target has more vertices than both.
    HeldSubset a, b, target;
    a.Fill(Row(10, 0, 0));
    b.Fill(Row(8, 2, 1));
    target.Fill(Row(12, 9, 0));

    struct Case {
        float factor, maxDistance, y;
    };
    // A maximum distance moves 0.5 towards B whatever the factor; without one the factor is
    // clamped to [0, 1].
    for (const Case& c : {Case{0.1f, 0.5f, 0.5f}, Case{0.9f, 0.5f, 0.5f}, Case{2.0f, 0.0f, 2.0f},
                          Case{-1.0f, 0.0f, 0.0f}, Case{0.25f, 0.0f, 0.5f}, Case{0.5f, 5.0f, 2.0f}}) {
        SCOPED_TRACE(c.factor);
        EXPECT_TRUE(target->Morph(&*a, &*b, c.factor, true, false, false, c.maxDistance));
        const std::vector<MeshVertex> got = target.Vertices();
        for (u32 v = 0; v < 8; ++v) {
            EXPECT_FLOAT_EQ(got[v].p[1], c.y);
            EXPECT_EQ(got[v].p[0], float(v));
            EXPECT_EQ(got[v].n[2], 1.0f);  // normals not asked for
        }
        for (u32 v = 8; v < 12; ++v) EXPECT_TRUE(SameVertex(got[v], Row(12, 9, 0)[v]));
    }

    // Normals are interpolated, not renormalised.
    EXPECT_TRUE(target->Morph(&*a, &*b, 0.5f, false, true, false, 0.0f));
    EXPECT_EQ(target.Vertices()[3].n[0], 0.5f);
    EXPECT_EQ(target.Vertices()[3].n[2], 0.5f);

    // Tangents, all four components; without tangent buffers nothing asked for is written.
    EXPECT_FALSE(target->Morph(&*a, &*b, 0.5f, false, false, true, 0.0f));
    EXPECT_TRUE(target->Morph(&*a, &*b, 0.5f, true, false, true, 0.0f));
    SetTangents(a, std::vector<Vector4>(10, Vector4(1, 0, 0, 1)));
    SetTangents(b, std::vector<Vector4>(8, Vector4(0, 1, 0, -1)));
    SetTangents(target, std::vector<Vector4>(12, Vector4(0, 0, 1, 1)));
    EXPECT_TRUE(target->Morph(&*a, &*b, 0.25f, false, false, true, 0.0f));
    const std::vector<Vector4> tangents = ReadTangents(target->GetTangentVB());
    EXPECT_EQ(tangents[7], Vector4(0.75f, 0.25f, 0, 0.5f));
    EXPECT_EQ(tangents[8], Vector4(0, 0, 1, 1));

    // A subset may morph into one of its sources.
    EXPECT_TRUE(a->Morph(&*a, &*b, 1.0f, true, false, false, 0.0f));
    EXPECT_EQ(a.Vertices()[7].p[1], 2.0f);
    EXPECT_EQ(a.Vertices()[8].p[1], 0.0f);

    EXPECT_FALSE(target->Morph(nullptr, &*b, 0.5f, true, true, true, 0.0f));
    HeldSubset empty;
    EXPECT_FALSE(target->Morph(&*a, &*empty, 0.5f, true, true, true, 0.0f));
}

TEST(GFXMeshSubsetTangentSpaceTest, RuntimeUnindexedDataCopiesOneVertexPerIndex) {
    // Unindexed: the buffers themselves are shared.
    HeldSubset plain;
    plain.Fill({Vertex(0, 0, 0, 0, 0, 1, 0, 0), Vertex(1, 0, 0, 0, 0, 1, 1, 0), Vertex(0, 1, 0, 0, 0, 1, 0, 1)});
    ASSERT_TRUE(plain->BuildTangentSpace());
    ASSERT_TRUE(plain->BuildRuntimeUnindexedData());
    EXPECT_TRUE(plain->GetFlags() & GFXMeshSubset::kFlagHasRuntimeUnindexedData);
    EXPECT_EQ(plain->GetRuntimeUnindexedVB(), plain->GetVB());
    EXPECT_EQ(plain->GetRuntimeUnindexedTangentVB(), plain->GetTangentVB());
    // A new tangent buffer is shared in turn.
    ASSERT_TRUE(plain->BuildTangentSpace());
    EXPECT_EQ(plain->GetRuntimeUnindexedTangentVB(), plain->GetTangentVB());

    // Indexed: vertex k of the copy is vertex IB[k], and so are the tangents.
    HeldSubset indexed;
    const std::vector<MeshVertex> vertices = {Vertex(0, 0, 0, 0, 0, 1, 0, 0), Vertex(1, 0, 0, 0, 0, 1, 1, 0),
                                              Vertex(1, 1, 0, 0, 0, 1, -1, 1), Vertex(0, 1, 0, 0, 0, 1, 0, 1)};
    const std::vector<u32> indices = {0, 1, 2, 2, 3, 0};
    indexed.Fill(vertices, indices);
    ASSERT_TRUE(indexed->BuildRuntimeUnindexedData());
    GFXVertexBuffer* copy = indexed->GetRuntimeUnindexedVB();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, indexed->GetVB());
    EXPECT_EQ(indexed->GetRuntimeUnindexedTangentVB(), nullptr);
    const std::vector<MeshVertex> unindexed = ReadVertices(copy);
    ASSERT_EQ(unindexed.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_TRUE(SameVertex(unindexed[k], vertices[indices[k]])) << k;

    // Building tangents refreshes the copies, keeping a copy that still fits.
    ASSERT_TRUE(indexed->BuildTangentSpace());
    EXPECT_EQ(indexed->GetRuntimeUnindexedVB(), copy);
    const std::vector<Vector4> tangents = ReadTangents(indexed->GetTangentVB());
    const std::vector<Vector4> copied = ReadTangents(indexed->GetRuntimeUnindexedTangentVB());
    ASSERT_EQ(copied.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(copied[k], tangents[indices[k]]) << k;

    indexed->RemoveRuntimeUnindexedData();
    EXPECT_EQ(indexed->GetRuntimeUnindexedVB(), nullptr);
    EXPECT_FALSE(indexed->GetFlags() & GFXMeshSubset::kFlagHasRuntimeUnindexedData);
    indexed->InvalidateRuntimeUnindexedData();  // nothing to refresh
    EXPECT_EQ(indexed->GetRuntimeUnindexedVB(), nullptr);

    // An index past the vertices builds nothing and drops what was built.
    ASSERT_TRUE(indexed->BuildRuntimeUnindexedData());
    GFXIndexBuffer* bad = MakeIB({0, 1, 9});
    indexed->SetIB(bad);
    bad->Release();
    indexed->InvalidateRuntimeUnindexedData();
    EXPECT_EQ(indexed->GetRuntimeUnindexedVB(), nullptr);
    EXPECT_EQ(indexed->GetRuntimeUnindexedTangentVB(), nullptr);
    EXPECT_FALSE(indexed->GetFlags() & GFXMeshSubset::kFlagHasRuntimeUnindexedData);
}

TEST(GFXMeshSubsetTangentSpaceTest, RuntimeCopiesTakeTheComponentsOfWiderRecordVertices) {
    // A record may store format 1 vertices 36 bytes apart; the copy has the layout's 32.
    const std::vector<MeshVertex> vertices = {Vertex(0, 0, 0, 0, 0, 1, 0, 0), Vertex(1, 0, 0, 0, 1, 0, 1, 0),
                                              Vertex(0, 1, 0, 1, 0, 0, 0, 1)};
    RecordBytes record;
    record.U32(0xFFFFFFFFu).U8(2).U32(3).U8(36).U8(1).U8(0);
    for (const MeshVertex& v : vertices)
        record.Vec3(v.p[0], v.p[1], v.p[2]).Vec3(v.n[0], v.n[1], v.n[2]).Vec2(v.uv[0], v.uv[1]).U32(0xDEADBEEFu);
    MemoryRecordFile file;
    file.Load(record.Get());
    GFXVertexBuffer* wide = nullptr;
    ASSERT_TRUE(GFXVertexBuffer::CreateEmpty(&wide));
    ASSERT_TRUE(wide->Load(file.Get()));
    ASSERT_EQ(wide->GetStride(), 36);
    HeldSubset subset;
    subset->SetVB(wide);
    wide->Release();
    GFXIndexBuffer* indices = MakeIB({2, 0, 1, 1, 1, 2});
    subset->SetIB(indices);
    indices->Release();

    ASSERT_TRUE(subset->BuildRuntimeUnindexedData());
    const std::vector<MeshVertex> copied = ReadVertices(subset->GetRuntimeUnindexedVB());
    ASSERT_EQ(copied.size(), 6u);
    const u32 expected[] = {2, 0, 1, 1, 1, 2};
    for (size_t k = 0; k < 6; ++k) EXPECT_TRUE(SameVertex(copied[k], vertices[expected[k]])) << k;
}

SkinnedVertex Skinned(std::vector<u8> weights, std::vector<u8> joints) {
    SkinnedVertex vertex = {};
    for (u32 k = 0; k < 4; ++k) {
        vertex.weights[k] = weights[k];
        vertex.joints[k] = joints[k];
    }
    return vertex;
}

TEST(GFXMeshSubsetTangentSpaceTest, UnusedSkinJointsAreDroppedAndSlotsRenumbered) {
    HeldSubset subset;
    GFXVertexBuffer* buffer = MakeSkinnedVB({Skinned({200, 55, 0, 0}, {0, 2, 1, 0}),  // slot 1 without weight
                                             Skinned({255, 0, 0, 0}, {2, 1, 3, 3})});
    subset->SetVB(buffer);
    buffer->Release();
    for (const char* name : {"J0", "J1", "J2"}) subset->AddInfluencingJoint(JointKey(name));
    subset->RemoveUnusedInfluencingJoints();

    const GFXMeshSubset::JointInfoArray& joints = subset->GetInfluencingJoints();
    ASSERT_EQ(joints.GetCount(), 2u);
    EXPECT_EQ(joints[0].iJointID, JointKey("J0"));
    EXPECT_EQ(joints[1].iJointID, JointKey("J2"));
    const std::vector<SkinnedVertex> vertices = ReadSkinnedVertices(subset->GetVB());
    EXPECT_EQ(std::vector<u8>(vertices[0].joints, vertices[0].joints + 4), (std::vector<u8>{0, 1, 0, 0}));
    EXPECT_EQ(std::vector<u8>(vertices[1].joints, vertices[1].joints + 4), (std::vector<u8>{1, 0, 2, 2}));

    // Every joint in use: nothing changes.
    subset->RemoveUnusedInfluencingJoints();
    EXPECT_EQ(subset->GetInfluencingJoints().GetCount(), 2u);
    const std::vector<SkinnedVertex> again = ReadSkinnedVertices(subset->GetVB());
    EXPECT_EQ(std::vector<u8>(again[1].joints, again[1].joints + 4), (std::vector<u8>{1, 0, 2, 2}));
}

}  // namespace
