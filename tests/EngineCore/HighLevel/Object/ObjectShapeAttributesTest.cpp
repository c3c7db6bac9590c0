#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RandomGeometry;
using Velmora::Test::RecordBytes;

namespace {

class ObjectShapeAttributesTest : public AttributeBlockFixture<ObjectShapeAttributes, Object::kTypeShape> {
protected:
    void SetUp() override {
        AttributeBlockFixture::SetUp();
        pShape = pBlock;
    }

    // Places the object with a rotation and an uneven scale, so local and world distances differ.
    void Place(RandomGeometry& random) {
        Transform& transform = pObject->GetTransform();
        transform.SetTranslation(Vector3(3.0f, -2.0f, 5.0f), kParentSpace);
        transform.SetRotation(random.Rotation(), kParentSpace);
        transform.SetScale(Vector3(2.0f, 0.5f, 1.5f));
        transform.Update();
    }

    ObjectShapeAttributes* pShape = nullptr;
};

// Triangles of one subset in the object's space, and the picking input over them.
struct LocalMesh {
    std::vector<std::vector<Vector3>> aSubsets;
    std::vector<MeshRayPicking::Subset> aInput;
    MeshRayPicking::Mesh oMesh;

    void Finish(const Sphere& bounds) {
        aInput.resize(aSubsets.size());
        for (size_t s = 0; s < aSubsets.size(); ++s) {
            aInput[s].pPositions = aSubsets[s].data();
            aInput[s].iVertexCount = static_cast<u32>(aSubsets[s].size());
        }
        oMesh.oBoundingSphere = bounds;
        oMesh.pSubsets = aInput.data();
        oMesh.iSubsetCount = static_cast<u32>(aInput.size());
    }
};

struct WorldHit {
    u32 subset, triangle;
    float sqrDist;
};

// Every triangle carried into world space and tested against the world segment.
std::vector<WorldHit> BruteForce(const LocalMesh& mesh, const Transform& transform, const Ray3& ray) {
    std::vector<WorldHit> hits;
    for (u32 s = 0; s < mesh.aSubsets.size(); ++s) {
        const std::vector<Vector3>& corners = mesh.aSubsets[s];
        for (u32 t = 0; t + 2 < corners.size(); t += 3) {
            Vector3 world[3] = {corners[t], corners[t + 1], corners[t + 2]};
            for (Vector3& corner : world) transform.LocalToGlobal(corner, true, true, true, true);
            float sqrDist = 0.0f;
            if (ray.Intersect(world[0], world[1], world[2], sqrDist, true)) hits.push_back({s, t / 3, sqrDist});
        }
    }
    return hits;
}

TEST_F(ObjectShapeAttributesTest, PickingGivesSquaredWorldDistancesAndTheNearestHit) {
    RandomGeometry random(5);
    Place(random);
    LocalMesh mesh;
    mesh.aSubsets.resize(3);
    for (auto& subset : mesh.aSubsets)
        for (int i = 0; i < 18; ++i) subset.push_back(random.Vector(-1.0f, 1.0f));
    mesh.Finish(Sphere(Vector3(0, 0, 0), 1.8f));

    const Transform& transform = pObject->GetTransform();
    int hitRays = 0;
    for (int i = 0; i < 300; ++i) {
        // Segments between world points around the object.
        Vector3 from = random.Vector(-2.5f, 2.5f), to = random.Vector(-2.5f, 2.5f);
        transform.LocalToGlobal(from, true, true, true, true);
        transform.LocalToGlobal(to, true, true, true, true);
        const Ray3 ray(from, to);
        const std::vector<WorldHit> expected = BruteForce(mesh, transform, ray);

        Array<u32> subsets, triangles;
        Array<float> distances;
        const bool found = pShape->SearchIntersectingMeshSubsets(mesh.oMesh, ray, subsets, &distances, &triangles);
        ASSERT_EQ(found, !expected.empty()) << "ray " << i;
        ASSERT_EQ(subsets.GetCount(), expected.size()) << "ray " << i;
        for (u32 h = 0; h < expected.size(); ++h) {
            EXPECT_EQ(subsets[h], expected[h].subset);
            EXPECT_EQ(triangles[h], expected[h].triangle);
            EXPECT_NEAR(distances[h], expected[h].sqrDist, 1e-3f * (1.0f + expected[h].sqrDist)) << "ray " << i;
        }

        u32 subset = 99, triangle = 99;
        float distance = -1.0f;
        EXPECT_EQ(pShape->SearchNearestIntersectingMeshSubset(mesh.oMesh, ray, subset, &distance, &triangle), found);
        if (!found) {
            EXPECT_EQ(subset, 99u);  // outputs untouched
            EXPECT_EQ(distance, -1.0f);
            continue;
        }
        ++hitRays;
        size_t nearest = 0;
        for (size_t h = 1; h < expected.size(); ++h)
            if (expected[h].sqrDist < expected[nearest].sqrDist) nearest = h;
        EXPECT_EQ(subset, expected[nearest].subset) << "ray " << i;
        EXPECT_EQ(triangle, expected[nearest].triangle) << "ray " << i;
        EXPECT_NEAR(distance, expected[nearest].sqrDist, 1e-3f * (1.0f + distance));
    }
    EXPECT_GT(hitRays, 30);
}

TEST_F(ObjectShapeAttributesTest, PickingTiesGoToTheFirstHitAndTheSphereRejectsEarly) {
    RandomGeometry random(9);
    Place(random);
    // The same triangle twice in subset 1, and again in subset 2: equal distances.
    const std::vector<Vector3> triangle = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(0, 1, 0)};
    LocalMesh mesh;
    mesh.aSubsets = {{Vector3(5, 5, 5), Vector3(6, 5, 5), Vector3(5, 6, 5)}, triangle, triangle};
    mesh.aSubsets[1].insert(mesh.aSubsets[1].end(), triangle.begin(), triangle.end());
    mesh.Finish(Sphere(Vector3(0, 0, 0), 2.0f));

    const Transform& transform = pObject->GetTransform();
    Vector3 from(0.1f, 0.0f, 3.0f), to(0.1f, 0.0f, -3.0f);
    transform.LocalToGlobal(from, true, true, true, true);
    transform.LocalToGlobal(to, true, true, true, true);
    const Ray3 ray(from, to);

    u32 subset = 0, index = 0;
    float distance = 0.0f;
    ASSERT_TRUE(pShape->SearchNearestIntersectingMeshSubset(mesh.oMesh, ray, subset, &distance, &index));
    EXPECT_EQ(subset, 1u);
    EXPECT_EQ(index, 0u);
    // The hit lies half way along the segment.
    EXPECT_NEAR(distance, (to - from).GetSqrLength() / 4.0f, 1e-3f * distance);
    u32 onlySubset = 7;
    ASSERT_TRUE(pShape->SearchNearestIntersectingMeshSubset(mesh.oMesh, ray, onlySubset, nullptr, nullptr));
    EXPECT_EQ(onlySubset, 1u);

    // Moving the bounding sphere off the segment rejects the mesh before any triangle.
    mesh.oMesh.oBoundingSphere = Sphere(Vector3(0, 0, 50), 1.0f);
    subset = 42;
    EXPECT_FALSE(pShape->SearchNearestIntersectingMeshSubset(mesh.oMesh, ray, subset, &distance, &index));
    EXPECT_EQ(subset, 42u);
    Array<u32> subsets;
    EXPECT_FALSE(pShape->SearchIntersectingMeshSubsets(mesh.oMesh, ray, subsets, nullptr, nullptr));
    EXPECT_EQ(subsets.GetCount(), 0u);
}

TEST_F(ObjectShapeAttributesTest, AShapeWithoutMeshOrCurvesGivesNoBox) {
    pObject->GetTransform().SetTranslation(Vector3(4, 5, 6), kParentSpace);
    Box box(Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_FALSE(pShape->ComputeBoundingBox(box));
    EXPECT_EQ(box.min, Vector3(0, 0, 0));
    EXPECT_EQ(box.max, Vector3(0, 0, 0));
    EXPECT_EQ(pShape->GetWorldSphere().radius, 0.0f);
    EXPECT_EQ(pShape->GetWorldBox().max, Vector3(0, 0, 0));
    // The object falls back to a unit cube around its position.
    pObject->Update(true);
    EXPECT_EQ(pObject->GetBoundingBox().min, Vector3(3.5f, 4.5f, 5.5f));
    EXPECT_EQ(pObject->GetBoundingBox().max, Vector3(4.5f, 5.5f, 6.5f));
}

// Shape sections: (record version, section body, flags after loading, load result).
struct ShapeCase {
    const char* name;
    u8 version;
    RecordBytes body;
    u8 flags;
    bool loaded;
};

TEST_F(ObjectShapeAttributesTest, RecordSectionsByVersion) {
    const ShapeCase cases[] = {
        {"empty section", 52, RecordBytes(), 0, true},
        {"flags without instance", 52, RecordBytes().U8(0x0), 0x0, true},
        // Curves are not stored: the bit is read as it is and kept until the next save.
        {"curves bit", 29, RecordBytes().U8(0x4), 0x4, true},
        // An instance record that cannot be loaded: warned, bit cleared, load false.
        {"instance", 52, RecordBytes().U8(0x2).U32(0x12).U8(255), 0x0, false},
        // Before version 29 there is no flags byte: an instance record always follows.
        {"version 28", 28, RecordBytes().U32(0x12).U8(255).U16(1), 0x0, false},
    };
    for (const ShapeCase& c : cases) {
        Warnings().clear();
        ObjectShapeAttributes shape;
        bool endsAtSection = false;
        EXPECT_EQ(LoadSection(shape, c.body, c.version, endsAtSection), c.loaded) << c.name;
        EXPECT_TRUE(endsAtSection) << c.name;
        EXPECT_EQ(shape.GetFlags(), c.flags) << c.name;
        const bool warned = !Warnings().empty() && Warnings().back() == "Could not load mesh instance data";
        EXPECT_EQ(warned, !c.loaded) << c.name;
    }
}

TEST_F(ObjectShapeAttributesTest, SaveWritesFlagsWithoutMissingPartsAndRoundTrips) {
    ObjectShapeAttributes shape;
    ASSERT_TRUE(LoadBytes(shape, SectionBytes(RecordBytes().U8(0x4)), 52));
    const std::vector<u8> saved = SaveBytes(shape);
    // No curves are held, so the curves bit goes.
    EXPECT_EQ(saved, SectionBytes(RecordBytes().U8(0x0)));
    EXPECT_EQ(shape.GetFlags(), 0u);

    ObjectShapeAttributes reloaded;
    ASSERT_TRUE(LoadBytes(reloaded, saved, 52));
    EXPECT_EQ(SaveBytes(reloaded), saved);
}

TEST_F(ObjectShapeAttributesTest, TruncatedSectionsLoadCleanly) {
    const std::vector<u8> full = SectionBytes(RecordBytes().U8(0x2).U32(7));
    for (size_t size = 0; size < full.size(); ++size) {
        ObjectShapeAttributes shape;
        LoadBytes(shape, std::vector<u8>(full.begin(), full.begin() + size), 52);
        EXPECT_EQ(shape.GetFlags() & ObjectShapeAttributes::kFlagHasMeshInstance, 0) << size;
    }
}

TEST_F(ObjectShapeAttributesTest, TheShapeOwnsOneMeshInstance) {
    GFXMesh* mesh = nullptr;
    GFXMaterial* material = nullptr;
    ASSERT_TRUE(GFXMesh::Create(&mesh));
    ASSERT_TRUE(GFXMaterial::Create(&material));
    EXPECT_FALSE(pShape->ResetMeshInstance()) << "no instance";

    ASSERT_TRUE(pShape->CreateMeshInstance(mesh));
    GFXMeshInstance* instance = pShape->GetMeshInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetMesh(), mesh);
    EXPECT_EQ(pShape->GetFlags() & ObjectShapeAttributes::kFlagHasMeshInstance, ObjectShapeAttributes::kFlagHasMeshInstance);
    instance->SetMaterial(0, material);
    // Until the instance record is written, a saved shape announces none.
    EXPECT_EQ(SaveBytes(*pShape), SectionBytes(RecordBytes().U8(0x0)));

    ASSERT_TRUE(pShape->ResetMeshInstance());
    EXPECT_EQ(instance->GetMesh(), nullptr);
    EXPECT_EQ(instance->GetMaterialCount(), 0u);
    EXPECT_EQ(mesh->GetRefCount() + material->GetRefCount(), 2u);

    // A new instance replaces the old one; destroying the block destroys it.
    ASSERT_TRUE(pShape->CreateMeshInstance(nullptr));
    EXPECT_EQ(pShape->GetMeshInstance()->GetMesh(), nullptr);
    pShape->GetMeshInstance()->SetMesh(mesh);
    EXPECT_EQ(mesh->GetRefCount(), 2u);
    {
        ObjectShapeAttributes other;
        ASSERT_TRUE(other.CreateMeshInstance(mesh));
        EXPECT_EQ(mesh->GetRefCount(), 3u);
    }
    EXPECT_EQ(mesh->GetRefCount(), 2u);
    pShape->DestroyMeshInstance();
    EXPECT_EQ(pShape->GetMeshInstance(), nullptr);
    EXPECT_EQ(pShape->GetFlags(), 0u);
    EXPECT_EQ(mesh->GetRefCount(), 1u);
    mesh->Release();
    material->Release();
}

}  // namespace
