// Combining a group into one mesh: the merged mesh holds the children's triangles in world space
// once placed like the group (winding included), shares subsets where it can and splits them
// below 65,535 vertices, keeps mirrored faces outward and normals unit length, applies base-map UV
// scales, carries sensors and colliders over, and refuses every child that cannot join with
// nothing made.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshSubsetTestSupport.h"
#include "tests/support/AttributeTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MeshVertex;

namespace {

// Three positions in winding order; the order carries meaning, since a reversed triangle faces the
// other way.
typedef std::array<Vector3, 3> Triangle;

// A target that receives a temporary mesh needs an ID with the runtime flag. The last refusal case
// uses 12, without the flag, and is turned down.
const u32 kRuntimeID = Object::kRuntimeIDFlag | 7u;

Quaternion TurnAboutY(float angle) {
    Quaternion q;
    q.SetAxisAngle(Vector3(0.0f, 1.0f, 0.0f), angle);
    return q;
}

// A tetrahedron around the origin, one vertex per face corner, its normals the outward face
// normals at length 0.9 (so that a renormalisation shows).
std::vector<MeshVertex> Tetrahedron() {
    // The corners add up to zero, so the origin is the centre. The outward checks in the mirroring
    // test depend on that.
    const Vector3 corners[4] = {Vector3(1, 1, 1), Vector3(-1, -1, 1), Vector3(-1, 1, -1), Vector3(1, -1, -1)};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::vector<MeshVertex> vertices;
    for (const auto& face : faces) {
        const Vector3 &a = corners[face[0]], &b = corners[face[1]], &c = corners[face[2]];
        // Each face lists its corners so that this product points outward. For face {0, 2, 1} it
        // is (-4, 4, 4), on the same side as the corner sum (-1, 1, 1).
        Vector3 n = (b - a).Cross(c - a);
        n = n * (0.9f / n.GetLength());
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = corners[face[k]];
            // Corners are not shared between faces, which gives 12 vertices and lets each face
            // have its own normal. U runs 0, 0.25, 0.5 over the corners and V is 0.5.
            vertices.push_back(Velmora::Test::Vertex(p.x, p.y, p.z, n.x, n.y, n.z, 0.25f * k, 0.5f));
        }
    }
    return vertices;
}

// The indices 0 to count - 1. They serve as a plain index buffer and also stand in for one when a
// subset has none.
std::vector<u32> Sequence(u32 count) {
    std::vector<u32> indices(count);
    for (u32 i = 0; i < count; ++i) indices[i] = i;
    return indices;
}

// The triangle turned so that its smallest corner comes first (winding kept).
Triangle Canonical(Triangle t) {
    // Orders points by x, then y, then z. Being strict, it treats equal corners as settled, so the
    // loop below ends for them too.
    const auto less = [](const Vector3& a, const Vector3& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    };
    while (less(t[1], t[0]) || less(t[2], t[0])) t = {t[1], t[2], t[0]};
    // Rotating keeps the winding visible: corners with x of 3, 1, 2 become 1, 2, 3, while the
    // mirrored 3, 2, 1 becomes 1, 3, 2 and does not match.
    return t;
}

// The triangles of a buffer pair carried by a matrix, each turned canonically, sorted.
std::vector<Triangle> WorldTriangles(GFXVertexBuffer* vb, GFXIndexBuffer* ib, const Matrix44& toWorld) {
    const std::vector<MeshVertex> vertices = Velmora::Test::ReadVertices(vb);
    // A null index buffer means the vertices are used in the order they are stored.
    const std::vector<u32> indices = ib ? Velmora::Test::ReadIndices(ib) : Sequence(u32(vertices.size()));
    std::vector<Triangle> triangles;
    // Comparing t + 2 with the size avoids an unsigned wrap on an empty list and skips leftover
    // indices that do not fill a triangle.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        Triangle corners;
        for (int k = 0; k < 3; ++k) {
            const float* p = vertices[indices[t + k]].p;
            corners[k] = toWorld.TransformVector34(Vector3(p[0], p[1], p[2]));
        }
        triangles.push_back(Canonical(corners));
    }
    return triangles;
}

// Compares the two lists as collections, so the order in which the merge wrote its triangles does
// not matter. Both are taken by value, because matched entries are erased from b. The search is
// quadratic, which suits the few dozen triangles used here.
bool SameTriangles(std::vector<Triangle> a, std::vector<Triangle> b) {
    if (a.size() != b.size()) return false;
    const auto close = [](const Triangle& x, const Triangle& y) {
        for (int k = 0; k < 3; ++k)
            if ((x[k] - y[k]).GetLength() > 1e-4f) return false;
        return true;
    };
    // Each triangle of a matched once in b.
    for (const Triangle& t : a) {
        auto it = std::find_if(b.begin(), b.end(), [&](const Triangle& u) { return close(t, u); });
        if (it == b.end()) return false;
        // Removing the match makes duplicates count: a triangle that occurs twice in a has to
        // occur twice in b.
        b.erase(it);
    }
    return true;
}

class ObjectCombineTest : public AttributeTestFixture {
protected:
    // Gives the group a translation, a turn and a scale of 1.5, so a merge that ignores the
    // group's placement, or applies it twice, fails the triangle comparison. The target starts
    // without attributes, and the merge has to give it its shape.
    void SetUp() override {
        AttributeTestFixture::SetUp();
        pGroup = NewObject(Object::kTypeGroup);
        pTarget = NewObject(0);
        pTarget->SetID(kRuntimeID);
        Transform& transform = pGroup->GetTransform();
        transform.SetTranslation(Vector3(1.0f, 2.0f, -3.0f), kParentSpace);
        transform.SetRotation(TurnAboutY(0.7f), kParentSpace);
        transform.SetScale(Vector3(1.5f, 1.5f, 1.5f));
        pMaterial = NewMaterial();
    }
    void TearDown() override {
        // Gives back the references that NewMaterial and the refusal test stored in aHeld, before
        // the base fixture is torn down.
        for (Resource* resource : aHeld) resource->Release();
        AttributeTestFixture::TearDown();
    }

    GFXMaterial* NewMaterial() {
        GFXMaterial* material = nullptr;
        EXPECT_TRUE(GFXMaterial::Create(&material));
        aHeld.push_back(material);
        return material;
    }
    // A shape child of the group with one subset of those vertices (indexed unless told otherwise),
    // placed by translation, scale and a turn about y.
    Object* AddChild(const std::vector<MeshVertex>& vertices, const Vector3& translation,
                     const Vector3& scale = Vector3(1, 1, 1), float turn = 0.0f, bool indexed = true,
                     GFXMaterial* material = nullptr) {
        Object* child = NewObject(Object::kTypeShape);
        GFXMesh* mesh = nullptr;
        EXPECT_TRUE(GFXMesh::Create(&mesh));
        GFXMeshSubset* subset = mesh->CreateSubset();
        GFXVertexBuffer* vb = Velmora::Test::MakeVB(vertices);
        subset->SetVB(vb);
        // The subset keeps the buffer for later reads, so the test drops the reference it got from
        // MakeVB. The index buffer and the mesh below are handled the same way.
        vb->Release();
        if (indexed) {
            GFXIndexBuffer* ib = Velmora::Test::MakeIB(Sequence(u32(vertices.size())), 2);
            subset->SetIB(ib);
            ib->Release();
        }
        ObjectShapeAttributes* shape = static_cast<ObjectShapeAttributes*>(child->GetAttributes(Object::kTypeShape));
        // The instance has to exist before a material can be set on it, and the mesh already has
        // its one subset at this point, so slot 0 is valid.
        EXPECT_TRUE(shape->CreateMeshInstance(mesh));
        shape->GetMeshInstance()->SetMaterial(0, material ? material : pMaterial);
        mesh->Release();
        Transform& transform = child->GetTransform();
        transform.SetTranslation(translation, kParentSpace);
        if (turn != 0.0f) transform.SetRotation(TurnAboutY(turn), kParentSpace);
        transform.SetScale(scale);
        // The child joins the group after its shape and local placement are complete. Children
        // keep the order of the AddChild calls, which the index and vertex checks rely on.
        EXPECT_TRUE(pGroup->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex));
        return child;
    }
    // Returns null for an object without a shape block, so it can be used on a target that was
    // never combined.
    static GFXMeshInstance* InstanceOf(const Object* object) {
        const ObjectShapeAttributes* shape =
            static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
        return shape ? shape->GetMeshInstance() : nullptr;
    }
    GFXMesh* Merged() const {
        GFXMeshInstance* instance = InstanceOf(pTarget);
        return instance ? instance->GetMesh() : nullptr;
    }
    // Asks for a temporary mesh, which needs no name but does need the runtime ID that SetUp gives
    // the target.
    bool Combine() { return Object::CombineObjectsGroup(pGroup, pTarget, String(""), true); }

    // Every triangle of the children in world space, against the merged mesh's through the target.
    void ExpectSameWorldTriangles() {
        // Brings the children's local-to-global matrices up to date, since they are read directly
        // below.
        pGroup->Update(true);
        std::vector<Triangle> children, merged;
        for (u32 i = 0; i < pGroup->GetGroupAttributes()->GetSubObjectCount(); ++i) {
            const Object* child = pGroup->GetGroupAttributes()->GetSubObjectAt(i);
            // AddChild makes one subset per mesh, so index 0 covers the whole child.
            const GFXMeshSubset* subset = InstanceOf(child)->GetMesh()->GetSubsetAt(0);
            const std::vector<Triangle> t =
                WorldTriangles(subset->GetVB(), subset->GetIB(), child->GetTransform().GetLocalToGlobalMatrix());
            children.insert(children.end(), t.begin(), t.end());
        }
        GFXMesh* mesh = Merged();
        // A failed assertion leaves this helper only; the calling test goes on after it.
        ASSERT_NE(mesh, nullptr);
        // The merge may spread the children over several subsets, so the triangles of all of them
        // are gathered before the comparison.
        for (u32 l = 0; l < mesh->GetSubsetCount(); ++l) {
            const GFXMeshSubset* subset = mesh->GetSubsetAt(l);
            const std::vector<Triangle> t =
                WorldTriangles(subset->GetVB(), subset->GetIB(), pTarget->GetTransform().GetLocalToGlobalMatrix());
            merged.insert(merged.end(), t.begin(), t.end());
        }
        EXPECT_TRUE(SameTriangles(children, merged)) << children.size() << " against " << merged.size();
    }

    Object* pGroup = nullptr;
    Object* pTarget = nullptr;
    GFXMaterial* pMaterial = nullptr;
    std::vector<Resource*> aHeld;
};

TEST_F(ObjectCombineTest, TwoChildrenOfOneMaterialShareOneSubsetInTheGroupsPlace) {
    const std::vector<MeshVertex> tetrahedron = Tetrahedron();
    AddChild(tetrahedron, Vector3(4, 0, 0));
    AddChild(tetrahedron, Vector3(-4, 1, 0), Vector3(1, 1, 1), 1.2f);
    ASSERT_TRUE(Combine());
    GFXMesh* mesh = Merged();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetSubsetCount(), 1u);
    const GFXMeshSubset* subset = mesh->GetSubsetAt(0);
    // Two tetrahedra of 12 vertices each.
    EXPECT_EQ(subset->GetVB()->GetVertexCount(), 24u);
    EXPECT_EQ(subset->GetVB()->GetUsage(), GFXVertexBuffer::kUsageStatic);
    EXPECT_EQ(subset->GetIB()->GetUsage(), GFXIndexBuffer::kUsageStatic);
    // The second child's indices follow the first child's vertices.
    const std::vector<u32> indices = Velmora::Test::ReadIndices(subset->GetIB());
    // Each child was indexed 0 to 11. The second child's indices are raised by the 12 vertices
    // before it, which gives 12 to 23.
    EXPECT_EQ(indices, Sequence(24));
    EXPECT_EQ(InstanceOf(pTarget)->GetMaterialAt(0), pMaterial);
    // The merged vertices are relative to the group, so the target has to stand where the group
    // stands for the world positions to agree.
    EXPECT_EQ(pTarget->GetTransform().GetTranslation(), pGroup->GetTransform().GetTranslation());
    ExpectSameWorldTriangles();
    // Neither child has a collider or a sensor, so the target must not gain one.
    EXPECT_FALSE(pTarget->GetType() & Object::kTypeCollider);
    EXPECT_FALSE(pTarget->GetType() & Object::kTypeSensor);
}

// Temporary and named meshes hold the same triangles; indexed and unindexed children and two
// materials give a subset per kind.
TEST_F(ObjectCombineTest, TheMergedMeshHoldsTheChildrensWorldTriangles) {
    const std::vector<MeshVertex> tetrahedron = Tetrahedron();
    GFXMaterial* other = NewMaterial();
    // The four children form three kinds: indexed with the shared material, unindexed with the
    // shared material (two children, which share a subset), and indexed with the other material.
    // That is why 3 subsets are expected below.
    AddChild(tetrahedron, Vector3(4, 0, 0), Vector3(2, 0.5f, 1), 0.3f);
    AddChild(tetrahedron, Vector3(0, 3, 0), Vector3(1, 1, 1), 0.0f, false);
    AddChild(tetrahedron, Vector3(0, 0, 5), Vector3(1, 1, 1), 2.0f, true, other);
    AddChild(tetrahedron, Vector3(0, -2, 0), Vector3(0.5f, 0.5f, 0.5f), 0.0f, false);
    for (bool temporary : {true, false}) {
        SCOPED_TRACE(temporary ? "temporary" : "named");
        if (!temporary) {
            // The target already has a shape from the first pass, so the named pass starts with a
            // new one. It gets no runtime ID, as its mesh is not temporary.
            ReleaseNow(pTarget);
            pTarget = NewObject(0);
        }
        ASSERT_TRUE(Object::CombineObjectsGroup(pGroup, pTarget, String(temporary ? "" : "Combined"), temporary));
        EXPECT_EQ(Merged()->GetSubsetCount(), 3u);
        ExpectSameWorldTriangles();
        if (!temporary) {
            EXPECT_EQ(std::string(Merged()->GetName().GetBuffer()), "Combined");
        }
    }
}

// Mirroring reverses the winding, which the merge restores: every face of the tetrahedron still
// points away from its centre. Normals come out unit length after a scale, untouched without.
TEST_F(ObjectCombineTest, MirroredFacesStayOutwardAndNormalsUnitLength) {
    const struct {
        const char* szName;
        Vector3 vScale;
        bool bIndexed;
        // The normals start at length 0.9. A scaled or mirrored child must come out at 1, while
        // 0.9 in the last case shows that the normals were left alone.
        float fNormalLength;
    } cases[] = {
        {"mirrored, indexed", Vector3(-1, 1, 1), true, 1.0f},
        {"mirrored, unindexed", Vector3(1, 1, -1), false, 1.0f},
        {"scale 2", Vector3(2, 2, 2), true, 1.0f},
        {"unit scale", Vector3(1, 1, 1), true, 0.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Takes out the child of the previous case, so that each merge holds a single tetrahedron.
        pGroup->GetGroupAttributes()->RemoveAllSubObjects(false);
        // With the group at the identity the merged tetrahedron stays centred on the origin, which
        // the outward test needs.
        pGroup->GetTransform().SetLocalValues(Vector3(0, 0, 0), Quaternion(), Vector3(1, 1, 1), Vector3(0, 0, 0));
        ReleaseNow(pTarget);
        pTarget = NewObject(0);
        pTarget->SetID(kRuntimeID);
        AddChild(Tetrahedron(), Vector3(0, 0, 0), c.vScale, 0.0f, c.bIndexed);
        ASSERT_TRUE(Combine());
        const GFXMeshSubset* subset = Merged()->GetSubsetAt(0);
        const std::vector<MeshVertex> vertices = Velmora::Test::ReadVertices(subset->GetVB());
        const std::vector<u32> indices =
            subset->GetIB() ? Velmora::Test::ReadIndices(subset->GetIB()) : Sequence(u32(vertices.size()));
        // Four faces of three corners each, indexed or not.
        ASSERT_EQ(indices.size(), 12u);
        for (size_t t = 0; t < indices.size(); t += 3) {
            const float* a = vertices[indices[t]].p;
            const float* b = vertices[indices[t + 1]].p;
            const float* d = vertices[indices[t + 2]].p;
            const Vector3 pa(a[0], a[1], a[2]), pb(b[0], b[1], b[2]), pd(d[0], d[1], d[2]);
            // Seen from the origin, a face's centre lies in its outward direction, so a positive
            // dot product means outward winding. Mirrored in x without any correction, the first
            // face would give (-4, -4, -4) against a centre of (1/3, 1/3, 1/3), which is -4;
            // swapping two corners makes it 4.
            const Vector3 centre = (pa + pb + pd) * (1.0f / 3.0f);
            EXPECT_GT((pb - pa).Cross(pd - pa).Dot(centre), 0.0f) << "face " << t / 3;
        }
        for (const MeshVertex& v : vertices)
            EXPECT_NEAR(Vector3(v.n[0], v.n[1], v.n[2]).GetLength(), c.fNormalLength, 1e-5f);
        // An unscaled child must keep its normals bit for bit, so they are compared as raw bytes
        // and not within a tolerance. The vertices also have to stay in source order for this.
        if (c.fNormalLength != 1.0f) {
            const std::vector<MeshVertex> source = Tetrahedron();
            for (size_t i = 0; i < source.size(); ++i)
                EXPECT_EQ(std::memcmp(source[i].n, vertices[i].n, sizeof(source[i].n)), 0) << i;
        }
    }
}

TEST_F(ObjectCombineTest, BaseMapUVScaleAndOffsetReachTheCoordinates) {
    Object* child = AddChild(Tetrahedron(), Vector3(0, 0, 0));
    InstanceOf(child)->SetAdditionalBaseMapUVScale(0, Vector2(2.0f, 2.0f));
    // The scale is applied before the offset: V goes from 0.5 to 0.5 * 2 + 0.125 = 1.125. Adding
    // the offset first would give 1.25. U has no offset and is just doubled.
    InstanceOf(child)->SetAdditionalBaseMapUVOffset(0, Vector2(0.0f, 0.125f));
    ASSERT_TRUE(Combine());
    const std::vector<MeshVertex> source = Tetrahedron();
    const std::vector<MeshVertex> merged = Velmora::Test::ReadVertices(Merged()->GetSubsetAt(0)->GetVB());
    ASSERT_EQ(merged.size(), source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_FLOAT_EQ(merged[i].uv[0], source[i].uv[0] * 2.0f);
        EXPECT_FLOAT_EQ(merged[i].uv[1], source[i].uv[1] * 2.0f + 0.125f);
    }
}

// Subsets stay below 65,535 vertices: two children of 40,000 each get one subset each.
TEST_F(ObjectCombineTest, SubsetsThatWouldReach65535VerticesSplit) {
    std::vector<MeshVertex> many(40000, Velmora::Test::Vertex(0, 0, 0));
    // Spreads the vertices along x so that they are not all the same point.
    for (size_t i = 0; i < many.size(); ++i) many[i].p[0] = float(i);
    AddChild(many, Vector3(0, 0, 0), Vector3(1, 1, 1), 0.0f, false);
    AddChild(many, Vector3(0, 1, 0), Vector3(1, 1, 1), 0.0f, false);
    ASSERT_TRUE(Combine());
    // Both children have the same material and no index buffer, so they would share a subset if
    // size allowed. Together they reach 80,000 vertices, so the second child starts a new one.
    ASSERT_EQ(Merged()->GetSubsetCount(), 2u);
    EXPECT_EQ(Merged()->GetSubsetAt(0)->GetVB()->GetVertexCount(), 40000u);
    EXPECT_EQ(Merged()->GetSubsetAt(1)->GetVB()->GetVertexCount(), 40000u);
}

TEST_F(ObjectCombineTest, SensorsAndCollidersCarryOver) {
    Object* first = AddChild(Tetrahedron(), Vector3(3, 0, 0));
    Object* second = AddChild(Tetrahedron(), Vector3(-3, 0, 0));
    first->CreateAttributes(Object::kTypeCollider | Object::kTypeSensor, true);
    // Both children need a collider, because a group where just some have one is refused, as the
    // next test shows. A sensor on one child is enough.
    second->CreateAttributes(Object::kTypeCollider, true);
    u32 index = 0;
    auto* sensors = static_cast<ObjectSensorAttributes*>(first->GetAttributes(Object::kTypeSensor));
    ASSERT_TRUE(sensors->CreateSensor(index));
    ASSERT_TRUE(sensors->CreateSensor(index));
    ASSERT_TRUE(Combine());
    EXPECT_TRUE(pTarget->GetType() & Object::kTypeCollider);
    auto* carried = static_cast<ObjectSensorAttributes*>(pTarget->GetAttributes(Object::kTypeSensor));
    ASSERT_NE(carried, nullptr);
    // Both sensors of the first child arrive, though the second child has no sensor block.
    EXPECT_EQ(carried->GetSensorCount(), 2u);
}

// Every refusal leaves the target without a shape and makes no mesh.
TEST_F(ObjectCombineTest, ChildrenThatCannotJoinRefuseTheWholeGroup) {
    // The light map is also used as the overriding base map in a later case. It and the skeleton
    // are shared by the cases and stay in aHeld until TearDown.
    GFXTexture* lightmap = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&lightmap));
    aHeld.push_back(lightmap);
    GFXSkeleton* skeleton = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&skeleton));
    aHeld.push_back(skeleton);
    const struct {
        const char* szName;
        // Receives the group's one child, already attached, and makes the single change that
        // should cause the refusal. A lone unchanged child does combine, as the mirroring test
        // shows, so the refusal comes from that change.
        std::function<void(Object* child)> fSetUp;
    } cases[] = {
        {"one collider child of two",
         [this](Object* child) {
             child->CreateAttributes(Object::kTypeCollider, true);
             // The second child has no collider, which makes the group mixed.
             AddChild(Tetrahedron(), Vector3(0, 5, 0));
         }},
        {"group that is also a shape", [this](Object*) { pGroup->CreateAttributes(Object::kTypeShape, true); }},
        {"group without children", [this](Object*) { pGroup->GetGroupAttributes()->RemoveAllSubObjects(false); }},
        {"AI controller", [](Object* child) { child->CreateAIController(); }},
        {"sound controller", [](Object* child) { child->CreateSoundController(); }},
        {"light child", [](Object* child) { child->CreateAttributes(Object::kTypeLight, true); }},
        {"skinned mesh", [skeleton](Object* child) { InstanceOf(child)->GetMesh()->SetSkeleton(skeleton); }},
        {"light map", [lightmap](Object* child) { InstanceOf(child)->SetLightMapTexture(lightmap); }},
        {"curves",
         [](Object* child) {
             static_cast<ObjectShapeAttributes*>(child->GetAttributes(Object::kTypeShape))->AddCurve();
         }},
        {"overridden diffuse colour",
         [](Object* child) { InstanceOf(child)->SetOverriddenDiffuse(0, GFXColor(0xFF000080u)); }},
        {"overridden base map", [lightmap](Object* child) { InstanceOf(child)->SetOverriddenBaseMap(0, lightmap); }},
        {"overridden opacity", [](Object* child) { InstanceOf(child)->SetOverriddenOpacity(0, 0.5f, 1.0f); }},
        {"temporary mesh for a target with a scene ID", [this](Object*) { pTarget->SetID(12); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Group and target are both replaced for each case, since some setups change the group
        // itself or the target's ID, and those changes would carry over into the next case.
        ReleaseNow(pGroup);
        pGroup = NewObject(Object::kTypeGroup);
        ReleaseNow(pTarget);
        pTarget = NewObject(0);
        pTarget->SetID(kRuntimeID);
        // The child is built and added before the setup runs, so a setup can still add to the
        // group or empty it.
        c.fSetUp(AddChild(Tetrahedron(), Vector3(0, 0, 0)));
        EXPECT_FALSE(Combine());
        // A refusal must come before anything is attached: the target still has no shape block at
        // all.
        EXPECT_EQ(pTarget->GetAttributes(Object::kTypeShape), nullptr);
    }
    // Null group or target, and a persistent mesh without a name.
    EXPECT_FALSE(Object::CombineObjectsGroup(nullptr, pTarget, String(""), true));
    EXPECT_FALSE(Object::CombineObjectsGroup(pGroup, nullptr, String(""), true));
    // The mesh is not temporary here, so the runtime ID is not required and the empty name is what
    // gets the call refused.
    EXPECT_FALSE(Object::CombineObjectsGroup(pGroup, pTarget, String(""), false));
    EXPECT_EQ(pTarget->GetAttributes(Object::kTypeShape), nullptr);
}

}  // namespace
