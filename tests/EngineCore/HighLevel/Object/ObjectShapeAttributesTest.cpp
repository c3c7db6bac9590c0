/*
 * Checks an object's shape block, which holds at most one mesh instance and a list of curves:
 * picking, bounding volumes, records, copying, resource references and ownership. Picking is
 * compared with a plain test of each triangle in world space. The flags byte ties the parts
 * together: loading fills it, creating and destroying an instance changes it, and saving drops the
 * bits whose part is not there. Curves count for the box but are not stored, so after a round trip
 * their bit may be left without any curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshInstanceRecordWriter.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshInstanceTestSupport.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MeshInstanceRecord;
using Velmora::Test::RandomGeometry;
using Velmora::Test::RecordBytes;

namespace {

class ObjectShapeAttributesTest : public AttributeBlockFixture<ObjectShapeAttributes, Object::kTypeShape> {
protected:
    // The base SetUp makes the block, so pShape can be filled only after it has run.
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
        // Called after the three setters, so that rotation, scale and translation are all taken in
        // before points are converted.
        transform.Update();
    }

    // A registered mesh "Rock" of two triangles side by side in the plane z = 0, x from -1 to 3.
    GFXMesh* NewRock() {
        GFXMesh* mesh = static_cast<GFXMesh*>(NewResource(Resource::kTypeMesh, "Rock"));
        // Subset 0 covers x from -1 to 1 and subset 1 covers x from 1 to 3, so the x of a hit
        // tells which subset it belongs to.
        for (float x : {-1.0f, 1.0f}) {
            GFXVertexBuffer* vb = Velmora::Test::MakeVB(
                {Velmora::Test::Vertex(x, -1, 0), Velmora::Test::Vertex(x + 2, -1, 0), Velmora::Test::Vertex(x, 1, 0)});
            mesh->CreateSubset()->SetVB(vb);
            // Gives up the reference from creation, so that the subset alone keeps the buffer
            // alive.
            vb->Release();
        }
        // Has to follow the loop, because the bounds must cover both subsets.
        mesh->ComputeBoundingVolumes();
        return mesh;
    }

    // Borrowed from the fixture: the block of pObject, not released here.
    ObjectShapeAttributes* pShape = nullptr;
};

// Triangles of one subset in the object's space, and the picking input over them.
struct LocalMesh {
    std::vector<std::vector<Vector3>> aSubsets;
    std::vector<MeshRayPicking::Subset> aInput;
    MeshRayPicking::Mesh oMesh;

    // Call this after all triangles have been added. It stores raw pointers into aSubsets and
    // aInput, so a vector that grows later, or a copy of the struct, would leave them pointing at
    // the old data.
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

// One expected hit, with the squared world distance from the start of the segment. The hits are
// listed by subset and then by triangle, the order in which the block's own search must report
// them.
struct WorldHit {
    u32 subset, triangle;
    float sqrDist;
};

// Every triangle carried into world space and tested against the world segment.
std::vector<WorldHit> BruteForce(const LocalMesh& mesh, const Transform& transform, const Ray3& ray) {
    std::vector<WorldHit> hits;
    for (u32 s = 0; s < mesh.aSubsets.size(); ++s) {
        const std::vector<Vector3>& corners = mesh.aSubsets[s];
        // Three corners make a triangle, so t / 3 is its index. Writing t + 2 on the left avoids
        // size() - 2, which would wrap round for an empty subset.
        for (u32 t = 0; t + 2 < corners.size(); t += 3) {
            // The corners are copied because LocalToGlobal changes its argument, and the mesh has
            // to stay in the object's space for the next ray.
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
    // The corners lie in a cube from -1 to 1, at most sqrt(3) = 1.732 from the centre. A radius of
    // 1.8 therefore holds them all, and the sphere test cannot drop a real hit.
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
        // Must stop the test on a mismatch, and so must the count below, since the loop after them
        // reads the arrays by the expected length.
        ASSERT_EQ(found, !expected.empty()) << "ray " << i;
        ASSERT_EQ(subsets.GetCount(), expected.size()) << "ray " << i;
        for (u32 h = 0; h < expected.size(); ++h) {
            EXPECT_EQ(subsets[h], expected[h].subset);
            EXPECT_EQ(triangles[h], expected[h].triangle);
            // The tolerance grows with the distance, because float rounding in the conversion
            // between spaces does too: 0.001 near zero, 0.101 at a squared distance of 100.
            EXPECT_NEAR(distances[h], expected[h].sqrDist, 1e-3f * (1.0f + expected[h].sqrDist)) << "ray " << i;
        }

        // 99 is no valid index here, with 3 subsets of 6 triangles each, so a value left unwritten
        // can be recognised.
        u32 subset = 99, triangle = 99;
        float distance = -1.0f;
        EXPECT_EQ(pShape->SearchNearestIntersectingMeshSubset(mesh.oMesh, ray, subset, &distance, &triangle), found);
        if (!found) {
            EXPECT_EQ(subset, 99u);  // outputs untouched
            EXPECT_EQ(distance, -1.0f);
            continue;
        }
        ++hitRays;
        // The strict comparison in the loop below keeps the earlier of two equal hits, which is
        // the tie rule the next test checks for the block.
        size_t nearest = 0;
        for (size_t h = 1; h < expected.size(); ++h)
            if (expected[h].sqrDist < expected[nearest].sqrDist) nearest = h;
        EXPECT_EQ(subset, expected[nearest].subset) << "ray " << i;
        EXPECT_EQ(triangle, expected[nearest].triangle) << "ray " << i;
        EXPECT_NEAR(distance, expected[nearest].sqrDist, 1e-3f * (1.0f + distance));
    }
    // Without this the test could pass with rays that nearly all miss, and the nearest hit would
    // hardly be compared.
    EXPECT_GT(hitRays, 30);
}

TEST_F(ObjectShapeAttributesTest, PickingTiesGoToTheFirstHitAndTheSphereRejectsEarly) {
    RandomGeometry random(9);
    Place(random);
    // The same triangle twice in subset 1, and again in subset 2: equal distances.
    const std::vector<Vector3> triangle = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(0, 1, 0)};
    LocalMesh mesh;
    // Subset 0 lies far off the segment, so the right answer is subset 1 and differs from the 0
    // that the variable starts with.
    mesh.aSubsets = {{Vector3(5, 5, 5), Vector3(6, 5, 5), Vector3(5, 6, 5)}, triangle, triangle};
    mesh.aSubsets[1].insert(mesh.aSubsets[1].end(), triangle.begin(), triangle.end());
    // Comes after the insert, which may move the triangles of subset 1 to new memory.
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
    // Of the two equal triangles in subset 1 the first is reported, so a later hit must be
    // strictly nearer to replace it.
    EXPECT_EQ(index, 0u);
    // The hit lies half way along the segment.
    EXPECT_NEAR(distance, (to - from).GetSqrLength() / 4.0f, 1e-3f * distance);
    u32 onlySubset = 7;
    // The distance and triangle outputs are optional: null for both still gives the subset.
    ASSERT_TRUE(pShape->SearchNearestIntersectingMeshSubset(mesh.oMesh, ray, onlySubset, nullptr, nullptr));
    EXPECT_EQ(onlySubset, 1u);

    // Moving the bounding sphere off the segment rejects the mesh before any triangle.
    mesh.oMesh.oBoundingSphere = Sphere(Vector3(0, 0, 50), 1.0f);
    // Set to 42 so that the check below can tell that a miss leaves the output alone.
    subset = 42;
    EXPECT_FALSE(pShape->SearchNearestIntersectingMeshSubset(mesh.oMesh, ray, subset, &distance, &index));
    EXPECT_EQ(subset, 42u);
    Array<u32> subsets;
    EXPECT_FALSE(pShape->SearchIntersectingMeshSubsets(mesh.oMesh, ray, subsets, nullptr, nullptr));
    EXPECT_EQ(subsets.GetCount(), 0u);
}

TEST_F(ObjectShapeAttributesTest, AShapeWithoutMeshOrCurvesGivesNoBox) {
    pObject->GetTransform().SetTranslation(Vector3(4, 5, 6), kParentSpace);
    // Starts with a box that is not zero, to show that a false result still resets it to zeros and
    // leaves no old bounds behind.
    Box box(Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_FALSE(pShape->ComputeBoundingBox(box));
    EXPECT_EQ(box.min, Vector3(0, 0, 0));
    EXPECT_EQ(box.max, Vector3(0, 0, 0));
    EXPECT_EQ(pShape->GetWorldSphere().radius, 0.0f);
    EXPECT_EQ(pShape->GetWorldBox().max, Vector3(0, 0, 0));
    // The object falls back to a unit cube around its position.
    pObject->Update(true);
    // Half a unit to each side of the position (4, 5, 6), as in 4 - 0.5 = 3.5 and 4 + 0.5 = 4.5.
    EXPECT_EQ(pObject->GetBoundingBox().min, Vector3(3.5f, 4.5f, 5.5f));
    EXPECT_EQ(pObject->GetBoundingBox().max, Vector3(4.5f, 5.5f, 6.5f));
}

// Shape sections: (record version, section body, flags after loading, load result).
struct ShapeCase {
    const char* name;
    u8 version;
    RecordBytes body;
    // The flags expected after loading. Bit 0x2 stands for a mesh instance and must agree with
    // whether one exists; bit 0x4 stands for curves.
    u8 flags;
    bool loaded;
};

TEST_F(ObjectShapeAttributesTest, RecordSectionsByVersion) {
    MeshInstanceRecord record;
    // A recognisable opacity, which shows that the instance's own data was read and not just the
    // flags byte.
    record.iOpacity = 99;
    const ShapeCase cases[] = {
        {"empty section", 52, RecordBytes(), 0, true},
        {"flags without instance", 52, RecordBytes().U8(0x0), 0x0, true},
        // Curves are not stored: the bit is read as it is and kept until the next save.
        {"curves bit", 29, RecordBytes().U8(0x4), 0x4, true},
        {"instance", 52, RecordBytes().U8(0x2).Bytes(record.Write(52).Get()), 0x2, true},
        // Before version 29 there is no flags byte: an instance record always follows.
        {"version 28", 28, record.Write(28), 0x2, true},
    };
    for (const ShapeCase& c : cases) {
        Warnings().clear();
        ObjectShapeAttributes shape;
        bool endsAtSection = false;
        EXPECT_EQ(LoadSection(shape, c.body, c.version, endsAtSection), c.loaded) << c.name;
        // The reader must stop exactly at the end of the section in every version, or whatever
        // follows in the file would be read from the wrong place.
        EXPECT_TRUE(endsAtSection) << c.name;
        EXPECT_EQ(shape.GetFlags(), c.flags) << c.name;
        EXPECT_EQ(shape.GetMeshInstance() != nullptr, (c.flags & 0x2) != 0) << c.name;
        if (shape.GetMeshInstance()) {
            EXPECT_EQ(shape.GetMeshInstance()->GetOpacity(), 99) << c.name;
        }
    }
}

TEST_F(ObjectShapeAttributesTest, SaveWritesFlagsWithoutMissingPartsAndRoundTrips) {
    ObjectShapeAttributes shape;
    ASSERT_TRUE(LoadBytes(shape, SectionBytes(RecordBytes().U8(0x4)), 52));
    // Saving also changes the block: the curves bit is cleared in its own flags, not just in the
    // bytes written.
    const std::vector<u8> saved = SaveBytes(shape);
    // No curves are held, so the curves bit goes.
    EXPECT_EQ(saved, SectionBytes(RecordBytes().U8(0x0)));
    EXPECT_EQ(shape.GetFlags(), 0u);

    ObjectShapeAttributes reloaded;
    ASSERT_TRUE(LoadBytes(reloaded, saved, 52));
    EXPECT_EQ(SaveBytes(reloaded), saved);
}

TEST_F(ObjectShapeAttributesTest, TheInstanceRecordRoundTripsAndCopies) {
    GFXMesh* rock = NewRock();
    GFXMaterial* stone = static_cast<GFXMaterial*>(NewResource(Resource::kTypeMaterial, "Stone"));
    stone->SetPreLightingReceiver(true);
    ASSERT_TRUE(pShape->CreateMeshInstance(rock));
    GFXMeshInstance* instance = pShape->GetMeshInstance();
    instance->SetMaterial(1, stone);
    instance->SetOpacity(40);
    GFXVertexBuffer* colors = Velmora::Test::MakeColorVB({0xFF0000FF, 0x00FF00FF, 0x0000FFFF});
    // The three colours match the three corners of subset 1. The release that follows leaves the
    // instance as the holder of the buffer.
    instance->SetColorVB(1, colors);
    colors->Release();

    const std::vector<u8> saved = SaveBytes(*pShape);
    ASSERT_GT(saved.size(), 5u);
    // The section puts four bytes in front of its body, so index 4 is the flags byte.
    EXPECT_EQ(saved[4], ObjectShapeAttributes::kFlagHasMeshInstance);
    ObjectShapeAttributes* loaded = NewBlock<ObjectShapeAttributes>(Object::kTypeShape);
    Warnings().clear();
    ASSERT_TRUE(LoadBytes(*loaded, saved, 52));
    // The mesh and the material are both registered under the names in the record, so there is
    // nothing to report.
    EXPECT_TRUE(Warnings().empty());
    ASSERT_NE(loaded->GetMeshInstance(), nullptr);
    EXPECT_EQ(loaded->GetMeshInstance()->GetMesh(), rock);
    EXPECT_EQ(loaded->GetMeshInstance()->GetMaterialAt(1), stone);
    EXPECT_EQ(loaded->GetMeshInstance()->GetOpacity(), 40);
    EXPECT_EQ(Velmora::Test::ReadColors(loaded->GetMeshInstance()->GetColorVB(1)),
              (Velmora::Test::Colors{0xFF0000FF, 0x00FF00FF, 0x0000FFFF}));
    EXPECT_EQ(SaveBytes(*loaded), saved);

    // Copy: a source without an instance changes nothing; otherwise the instance is copied in.
    Object* bare = NewObject();
    ObjectShapeAttributes* copy = BlockOf(bare);
    Object* empty = NewObject(Object::kTypeShape);
    // Copying from a shape without an instance still succeeds, and does not create an empty one.
    EXPECT_TRUE(copy->Copy(empty));
    EXPECT_EQ(copy->GetMeshInstance(), nullptr);
    EXPECT_TRUE(copy->Copy(pObject));
    ASSERT_NE(copy->GetMeshInstance(), nullptr);
    EXPECT_EQ(copy->GetFlags(), ObjectShapeAttributes::kFlagHasMeshInstance);
    EXPECT_EQ(copy->GetMeshInstance()->GetMaterialAt(1), stone);
    // The material is shared between the two instances, but the colour buffer is duplicated, so
    // recolouring the copy leaves the source as it was.
    EXPECT_NE(copy->GetMeshInstance()->GetColorVB(1), instance->GetColorVB(1));
    EXPECT_EQ(SaveBytes(*copy), saved);
    // A null source is accepted as nothing to copy.
    EXPECT_TRUE(copy->CopyMeshInstance(nullptr));
}

TEST_F(ObjectShapeAttributesTest, TruncatedSectionsLoadCleanly) {
    NewRock();
    MeshInstanceRecord record;
    record.sMesh = "Rock";
    record.aMaterials = {MeshInstanceRecord::Material("Stone")};
    record.aColors = {MeshInstanceRecord::Absent(), MeshInstanceRecord::Colors({1, 2, 3})};
    const std::vector<u8> full = SectionBytes(RecordBytes().U8(0x2).Bytes(record.Write(52).Get()));
    for (size_t size = 0; size < full.size(); ++size) {
        ObjectShapeAttributes shape;
        // The result is left unchecked, since a cut record may or may not count as loaded. What
        // has to hold at each length is that the flag and the instance agree.
        LoadBytes(shape, std::vector<u8>(full.begin(), full.begin() + size), 52);
        EXPECT_EQ(shape.GetMeshInstance() != nullptr,
                  (shape.GetFlags() & ObjectShapeAttributes::kFlagHasMeshInstance) != 0)
            << size;
    }
}

TEST_F(ObjectShapeAttributesTest, ReferencedResourcesAreTheMeshItsSkeletonAndTheSubsetsMaterials) {
    GFXMesh* rock = NewRock();
    GFXSkeleton* body = static_cast<GFXSkeleton*>(NewResource(Resource::kTypeSkeleton, "Body"));
    GFXMaterial* stone = static_cast<GFXMaterial*>(NewResource(Resource::kTypeMaterial, "Stone"));
    GFXMaterial* extra = static_cast<GFXMaterial*>(NewResource(Resource::kTypeMaterial, "Extra"));
    ResourceRefList list;
    // No instance exists yet, so there is nothing to list and the call returns false.
    EXPECT_FALSE(pShape->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    ASSERT_TRUE(pShape->CreateMeshInstance(rock));
    rock->SetSkeleton(body);
    pShape->GetMeshInstance()->SetMaterial(1, stone);
    // Past the mesh's subsets: not a reference.
    pShape->GetMeshInstance()->SetMaterial(2, extra);

    EXPECT_TRUE(pShape->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list[0].iType, static_cast<u8>(Resource::kTypeMesh));
    EXPECT_EQ(list[0].sName, String("Rock"));
    EXPECT_EQ(list[1].iType, static_cast<u8>(Resource::kTypeSkeleton));
    EXPECT_EQ(list[2].iType, static_cast<u8>(Resource::kTypeMaterial));
    EXPECT_EQ(list[2].sName, String("Stone"));
    // Nothing new the second time; by type only that type; modified only, the changed mesh alone.
    EXPECT_FALSE(pShape->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    ResourceRefList materials;
    EXPECT_TRUE(pShape->SearchReferencedResources(Resource::kTypeMaterial, materials, false, false));
    EXPECT_EQ(materials.GetCount(), 1u);
    ASSERT_TRUE(rock->HasBeenModified());
    // Makes sure that the mesh is the sole changed resource, which the filtered search below
    // relies on.
    ASSERT_FALSE(stone->HasBeenModified() || body->HasBeenModified());
    ResourceRefList modified;
    EXPECT_TRUE(pShape->SearchReferencedResources(Resource::kTypeAll, modified, true, false));
    ASSERT_EQ(modified.GetCount(), 1u);
    EXPECT_EQ(modified[0].sName, String("Rock"));
    rock->SetSkeleton(nullptr);
}

TEST_F(ObjectShapeAttributesTest, TheBoxHoldsTheMeshInWorldSpace) {
    GFXMesh* rock = NewRock();
    ASSERT_TRUE(pShape->CreateMeshInstance(rock));
    Transform& transform = pObject->GetTransform();
    transform.SetTranslation(Vector3(10, 0, 0), kParentSpace);
    transform.SetScale(Vector3(2, 1, 1));
    transform.Update();
    Box box;
    ASSERT_TRUE(pShape->ComputeBoundingBox(box));
    // Local x from -1 to 3 is doubled and moved by 10, giving 8 to 16; y and z keep their local
    // values.
    EXPECT_EQ(box.min, Vector3(8, -1, 0));
    EXPECT_EQ(box.max, Vector3(16, 1, 0));
    EXPECT_EQ(pShape->GetWorldSphere().center, Vector3(12, 0, 0));
    // The box measures 8 by 2 by 0, so its diagonal is sqrt(64 + 4) and the radius half of that,
    // about 4.12.
    EXPECT_NEAR(pShape->GetWorldSphere().radius, std::sqrt(68.0f) / 2, 1e-5f);

    // Mesh options that skip the frustum test make a cube of half the diagonal.
    for (u32 option : {0x2u, 0x10u}) {
        pShape->GetMeshInstance()->SetMeshOptions(option);
        ASSERT_TRUE(pShape->ComputeBoundingBox(box));
        const float half = std::sqrt(68.0f) / 2;
        EXPECT_NEAR(box.min.x, 12 - half, 1e-5f);
        EXPECT_NEAR(box.max.y, half, 1e-5f);
        EXPECT_NEAR(box.min.z, -half, 1e-5f);
        EXPECT_EQ(pShape->GetWorldBox().max, box.max);
    }

    // Picking goes through the instance's mesh while the shape announces it.
    MeshRayPicking::Mesh mesh;
    ASSERT_TRUE(pShape->GetPickingMesh(mesh));
    EXPECT_EQ(mesh.iSubsetCount, 2u);
    u32 subset = 9;
    float distance = 0;
    // World x = 13 is local x = (13 - 10) / 2 = 1.5, inside subset 1 alone. The hit lies 5 units
    // along the segment, so the squared distance is 25.
    ASSERT_TRUE(pShape->SearchNearestIntersectingMeshSubset(mesh, Ray3(Vector3(13, -0.5f, 5), Vector3(13, -0.5f, -5)),
                                                            subset, &distance, nullptr));
    EXPECT_EQ(subset, 1u);
    EXPECT_NEAR(distance, 25.0f, 1e-3f);
    // An instance without a mesh counts as no shape at all, both for picking and for the box.
    pShape->GetMeshInstance()->SetMesh(nullptr);
    EXPECT_FALSE(pShape->GetPickingMesh(mesh));
    EXPECT_FALSE(pShape->ComputeBoundingBox(box));
}

TEST_F(ObjectShapeAttributesTest, CurvesWidenTheBoxButStayOutOfTheRecord) {
    // Curves alone, every point below zero: the box's maximum is negative too.
    GFXCurve* first = pShape->AddCurve();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pShape->GetFlags(), ObjectShapeAttributes::kFlagHasCurves);
    first->AddPoint(Vector3(-5, -4, -3));
    first->AddPoint(Vector3(-2, -1, -6));
    GFXCurve* second = pShape->AddCurve();
    ASSERT_NE(second, nullptr);
    second->SetStartColor(GFXColor(0x12345678u));
    second->AddPoint(Vector3(-3, -2, -7));
    Box box;
    ASSERT_TRUE(pShape->ComputeBoundingBox(box));
    // Minimum and maximum are taken over the points of both curves. A maximum that started at zero
    // would stay there and make the box too large.
    EXPECT_EQ(box.min, Vector3(-5, -4, -7));
    EXPECT_EQ(box.max, Vector3(-2, -1, -3));
    EXPECT_EQ(pShape->GetWorldSphere().center, Vector3(-3.5f, -2.5f, -5));

    // With a mesh, the curves widen the mesh's box, in the object's space.
    ASSERT_TRUE(pShape->CreateMeshInstance(NewRock()));
    pObject->GetTransform().SetTranslation(Vector3(10, 0, 0), kParentSpace);
    pObject->GetTransform().Update();
    ASSERT_TRUE(pShape->ComputeBoundingBox(box));
    // The local boxes are joined first, giving (-5, -4, -7) to (3, 1, 0), and the object's 10
    // along X is added after that.
    EXPECT_EQ(box.min, Vector3(5, -4, -7));
    EXPECT_EQ(box.max, Vector3(13, 1, 0));
    // Removes the instance so that the saves below deal with the curves bit alone.
    pShape->DestroyMeshInstance();

    // Removal keeps the order of the others; the curves bit stays until a save finds no curve.
    pShape->RemoveCurveAt(2);
    pShape->RemoveCurveAt(0);
    ASSERT_EQ(pShape->GetCurveCount(), 1u);
    // The start colour identifies the survivor as the second curve, now at index 0.
    EXPECT_EQ(pShape->GetCurveAt(0)->GetStartColor().iRGBA, 0x12345678u);
    EXPECT_EQ(SaveBytes(*pShape), SectionBytes(RecordBytes().U8(0x4)));  // the curves themselves are not kept
    pShape->RemoveCurveAt(0);
    EXPECT_EQ(pShape->GetCurveAt(0), nullptr);
    // Removing the last curve leaves the bit set; the save below clears it, in the record and in
    // the block.
    EXPECT_EQ(pShape->GetFlags(), ObjectShapeAttributes::kFlagHasCurves);
    EXPECT_EQ(SaveBytes(*pShape), SectionBytes(RecordBytes().U8(0x0)));
    EXPECT_EQ(pShape->GetFlags(), 0u);
    EXPECT_FALSE(pShape->ComputeBoundingBox(box));
}

TEST_F(ObjectShapeAttributesTest, TheShapeOwnsOneMeshInstance) {
    GFXMesh* mesh = nullptr;
    GFXMaterial* material = nullptr;
    // Create gives one reference to each resource, which this test holds until the end. Counts
    // above one therefore belong to mesh instances.
    ASSERT_TRUE(GFXMesh::Create(&mesh));
    ASSERT_TRUE(GFXMaterial::Create(&material));
    EXPECT_FALSE(pShape->ResetMeshInstance()) << "no instance";

    ASSERT_TRUE(pShape->CreateMeshInstance(mesh));
    GFXMeshInstance* instance = pShape->GetMeshInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetMesh(), mesh);
    EXPECT_EQ(pShape->GetFlags() & ObjectShapeAttributes::kFlagHasMeshInstance, ObjectShapeAttributes::kFlagHasMeshInstance);
    instance->SetMaterial(0, material);

    ASSERT_TRUE(pShape->ResetMeshInstance());
    // The old pointer is still good here, because a reset empties the instance in place and does
    // not replace it.
    EXPECT_EQ(instance->GetMesh(), nullptr);
    EXPECT_EQ(instance->GetMaterialCount(), 0u);
    // The test still holds one reference to each, so a sum of 2 means that the instance has let go
    // of both.
    EXPECT_EQ(mesh->GetRefCount() + material->GetRefCount(), 2u);

    // A new instance replaces the old one; destroying the block destroys it.
    ASSERT_TRUE(pShape->CreateMeshInstance(nullptr));
    EXPECT_EQ(pShape->GetMeshInstance()->GetMesh(), nullptr);
    pShape->GetMeshInstance()->SetMesh(mesh);
    EXPECT_EQ(mesh->GetRefCount(), 2u);
    {
        // A second block in its own scope: its instance adds a reference to the mesh, and the
        // count falls back to 2 when the block is destroyed.
        ObjectShapeAttributes other;
        ASSERT_TRUE(other.CreateMeshInstance(mesh));
        EXPECT_EQ(mesh->GetRefCount(), 3u);
    }
    EXPECT_EQ(mesh->GetRefCount(), 2u);
    pShape->DestroyMeshInstance();
    EXPECT_EQ(pShape->GetMeshInstance(), nullptr);
    // Destroying the instance clears its bit at once, unlike the curves bit, which waits for a
    // save.
    EXPECT_EQ(pShape->GetFlags(), 0u);
    EXPECT_EQ(mesh->GetRefCount(), 1u);
    mesh->Release();
    material->Release();
}

}  // namespace
