// Shapes with mesh instances in a running scene: ray casts through their meshes, visibility sets
// built from their triangles, and a scene saved, packed and loaded again with its meshes,
// materials and vertex colours.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshFileWriter.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshInstanceTestSupport.h"
#include "tests/EngineCore/HighLevel/Scene/SceneSectorPVSTestSupport.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/SceneTestFixture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::EngineCore;
using Velmora::Test::Colors;
using Velmora::Test::MeshVertex;
using Velmora::Test::RandomGeometry;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::Vertex;

namespace {

// Checks that the scene's ray casts, visibility sets and file loading work from the triangles of
// the mesh instances attached to its shapes. Meshes are either built in memory, with the test
// keeping a reference until the scene is gone, or written as a file and loaded by name. The ray
// test compares the scene's answer with a plain search over the same triangles, and the visibility
// test rebuilds the sets with and without a wall. The last test saves a scene, drops what it
// holds, and loads it back from a pack, so that file order and release order both matter.
ObjectShapeAttributes* Shape(const Object* object) {
    return static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
}

// A mesh made at run time with one unindexed triangle-list subset per list of corners.
GFXMesh* MakeMesh(const std::vector<std::vector<Vector3>>& subsets) {
    // The caller receives the reference made by Create and has to release it. The check is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    GFXMesh* mesh = nullptr;
    EXPECT_TRUE(GFXMesh::Create(&mesh));
    for (const std::vector<Vector3>& corners : subsets) {
        std::vector<MeshVertex> vertices;
        for (const Vector3& c : corners) vertices.push_back(Vertex(c.x, c.y, c.z));
        GFXVertexBuffer* vb = Velmora::Test::MakeVB(vertices);
        mesh->CreateSubset()->SetVB(vb);
        // The subset goes on using the buffer after this release, which gives up just the local
        // reference; the ray test reads the vertices back through GetVB.
        vb->Release();
    }
    // Computed once the subsets are in place, so that the bounds cover their corners. The ray test
    // aims at the bounding spheres of the objects carrying these meshes.
    mesh->ComputeBoundingVolumes();
    return mesh;
}

// Owns the meshes made at run time, so that a test which stops early at a failed ASSERT still
// gives them back.
class SceneShapeMeshesTest : public SceneTestFixture {
protected:
    void TearDown() override {
        // The scene goes before the meshes its instances use. Clearing the pointer keeps the base
        // fixture from meeting a scene that has already been released; the last test clears it for
        // the same reason.
        if (pScene) pScene->Release();
        pScene = nullptr;
        for (GFXMesh* mesh : aMeshes) mesh->Release();
        SceneTestFixture::TearDown();
        // The work path belongs to the kernel and outlives the test, while the temporary folders
        // were locals of the test body and are gone by now.
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    // Hands the mesh straight back, so that a call can wrap MakeMesh inside the CreateMeshInstance
    // argument.
    GFXMesh* Held(GFXMesh* mesh) {
        aMeshes.push_back(mesh);
        return mesh;
    }

    std::vector<GFXMesh*> aMeshes;
};

// The expected hit comes from testing the segment against the triangles one by one, with no use of
// the scene's own search. A fixed seed repeats the same shapes and rays in each run.
TEST_F(SceneShapeMeshesTest, LaunchRayHitsShapesWhereTheirTrianglesAre) {
    RandomGeometry random(23);
    std::vector<Object*> shapes;
    for (int i = 0; i < 40; ++i) {
        // Even shapes get one subset and odd shapes two, with six corners or two triangles per
        // subset, so hits in a second subset are covered as well.
        std::vector<std::vector<Vector3>> subsets(1 + i % 2);
        for (auto& corners : subsets)
            for (int c = 0; c < 6; ++c) corners.push_back(random.Vector(-0.6f, 0.6f));
        Object* object = pScene->CreateObject(Object::kTypeShape);
        ASSERT_TRUE(Shape(object)->CreateMeshInstance(Held(MakeMesh(subsets))));
        Transform& transform = object->GetTransform();
        transform.SetRotation(random.Rotation(), kGlobalSpace);
        // Three separate factors make the scale uneven. They stay positive, so no triangle is
        // mirrored and its front face remains the front.
        transform.SetScale(Vector3(random.Uniform(0.5f, 2.0f), random.Uniform(0.5f, 2.0f), random.Uniform(0.5f, 2.0f)));
        MoveTo(object, random.Vector(-5.0f, 5.0f));
        shapes.push_back(object);
    }
    // A shape without an instance is never hit.
    AddObjectAt(Object::kTypeShape, Vector3(0, 0, 0));

    u32 hits = 0;
    for (int trial = 0; trial < 600; ++trial) {
        // With 40 shapes and 600 trials, every shape is aimed at 15 times. The offset moves the
        // target away from the sphere's centre, which gives near misses as well as hits.
        const Vector3 target = shapes[trial % shapes.size()]->GetBoundingSphere().center + random.Vector(-0.5f, 0.5f);
        const Vector3 start = random.Vector(-8.0f, 8.0f);
        // A factor below 1 ends the segment before the target, and one above 1 carries it past. At
        // 0.8 a triangle lying exactly at the target is out of reach, so the end of the segment is
        // tested too.
        const Ray3 segment(start, start + (target - start) * random.Uniform(0.8f, 2.0f));
        // Every triangle carried into the world, back faces culled.
        Object* expected = nullptr;
        // Distances here are squared, as the square root taken of best further down shows.
        // Starting from the segment's own squared length rejects triangles beyond its end, and
        // each nearer hit then lowers the limit.
        float best = (segment.end - segment.start).GetSqrLength();
        for (Object* object : shapes) {
            const GFXMesh* mesh = Shape(object)->GetMeshInstance()->GetMesh();
            for (u32 s = 0; s < mesh->GetSubsetCount(); ++s) {
                const std::vector<MeshVertex> vertices = Velmora::Test::ReadVertices(mesh->GetSubsetAt(s)->GetVB());
                for (size_t t = 0; t + 2 < vertices.size(); t += 3) {
                    Vector3 world[3];
                    for (int k = 0; k < 3; ++k) {
                        const float* p = vertices[t + k].p;
                        world[k] = Vector3(p[0], p[1], p[2]);
                        // Converts the corner in place, so the intersection below runs in the same
                        // space as the segment.
                        object->GetTransform().LocalToGlobal(world[k], true, true, true, true);
                    }
                    float distance = 0.0f;
                    if (segment.Intersect(world[0], world[1], world[2], distance, true) && distance < best) {
                        expected = object;
                        best = distance;
                    }
                }
            }
        }
        Object* hit = nullptr;
        Vector3 point;
        const bool found = pScene->LaunchRay(Object::kTypeAll, segment, hit, &point, nullptr);
        // A miss has to agree as well: when no triangle was found, LaunchRay must return false.
        ASSERT_EQ(found, expected != nullptr) << trial;
        if (!found) continue;
        ++hits;
        EXPECT_EQ(hit, expected) << trial;
        const float length = std::sqrt((point - segment.start).GetSqrLength());
        // The hit point is compared by its distance from the start, with a tolerance that grows
        // with the length: about 0.001 close by and 0.01 at length 9.
        EXPECT_NEAR(length, std::sqrt(best), 1e-3f * (1.0f + length)) << trial;
    }
    // Keeps the test from passing on misses alone, since the comparisons of object and point are
    // skipped for them.
    EXPECT_GT(hits, 100u);
}

TEST_F(SceneShapeMeshesTest, VisibilitySetsAreBuiltFromTheShapesTriangles) {
    CorridorLevel corridor(pScene);
    // The running engine's getter reads the wall from the shape's mesh instance, not the tests'.
    TestShapeMeshes().clear();
    ASSERT_TRUE(
        Shape(corridor.pShape)->CreateMeshInstance(Held(MakeMesh({WallAcrossX(CorridorLevel::kWallX, -1.0f, 41.0f)}))));
    corridor.pShape->Update(true);
    SceneSectorManager* sectors = pScene->GetSectorManager();
    // The wall must be attached and the shape updated before this call, because the sets are
    // computed here from the scene as it stands.
    ASSERT_TRUE(sectors->RebuildPVS());

    u32 hidden = 0;
    for (u32 i = 0; i < sectors->GetSectorCount(); ++i) {
        const SceneSectorManager::Sector& from = sectors->GetSector(i);
        if (!from.IsLeaf()) continue;
        for (u32 j = 0; j < sectors->GetSectorCount(); ++j) {
            const SceneSectorManager::Sector& to = sectors->GetSector(j);
            if (!to.IsLeaf()) continue;
            // The wall at x = 175 hides the leaves left of 150 from those right of 200.
            const bool apart = (from.oBox.max.x <= 150.0f && to.oBox.min.x >= 200.0f) ||
                               (to.oBox.max.x <= 150.0f && from.oBox.min.x >= 200.0f);
            // Checked in both directions: pairs across the wall must be hidden and the remaining
            // leaf pairs visible, a leaf with itself included. A leaf lying between 150 and 200 is
            // apart from none.
            EXPECT_EQ(from.oPVS.IsSectorVisible(j), !apart) << i << " to " << j;
            if (apart) ++hidden;
        }
    }
    // Ordered pairs are counted, so 12 pairs of leaves across the wall give 24. The count also
    // proves that the loop met hidden pairs at all.
    EXPECT_EQ(hidden, 24u);

    // Without the instance's flag nothing stands in the way.
    Shape(corridor.pShape)->DestroyMeshInstance();
    // The sets from the first build must be replaced, not added to: the 24 pairs hidden before are
    // now expected to be visible.
    ASSERT_TRUE(sectors->RebuildPVS());
    for (u32 i = 0; i < sectors->GetSectorCount(); ++i) {
        if (!sectors->GetSector(i).IsLeaf()) continue;
        for (u32 j = 0; j < sectors->GetSectorCount(); ++j) {
            if (sectors->GetSector(j).IsLeaf()) {
                EXPECT_TRUE(sectors->GetSector(i).oPVS.IsSectorVisible(j)) << i << " " << j;
            }
        }
    }
}

TEST_F(SceneShapeMeshesTest, ASceneSavedPackedAndLoadedKeepsItsMeshesMaterialsAndColors) {
    Kernel* kernel = Kernel::GetInstance();
    ResourceFactory* factory = kernel->GetResourceFactory();
    TemporaryFolder source;
    kernel->SetWorkPath(String((source.GetPath() + "/").c_str()));
    Velmora::Test::MeshFile file;
    // One triangle lies at z = 0 and the other at z = 1, which is where the box height of 1
    // checked after loading comes from.
    file.aSubsets = {Velmora::Test::TriangleRecord({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}),
                     Velmora::Test::TriangleRecord({Vertex(0, 0, 1), Vertex(1, 0, 1), Vertex(0, 1, 1)})};
    const std::vector<u8> meshBytes = file.Write(GFXMesh::kVersion).Get();
    source.WriteFile("Resources/Meshes/Rock.msh", std::string(meshBytes.begin(), meshBytes.end()));
    // The two placeholder files put the Materials and Scenes folders in place before the material
    // and the scene are saved into them.
    source.WriteFile("Resources/Materials/Unused.txt", "");
    source.WriteFile("Scenes/Unused.txt", "");
    GFXMaterial* stone =
        static_cast<GFXMaterial*>(factory->CreatePersistantResource(Resource::kTypeMaterial, String("Stone")));
    ASSERT_NE(stone, nullptr);
    // Sets a flag that the loaded material is asked for at the end, which shows that its contents
    // came back and not just its name.
    stone->SetPreLightingReceiver(true);
    ASSERT_TRUE(stone->Save(String()));
    GFXMesh* rock = static_cast<GFXMesh*>(factory->GetResource(Resource::kTypeMesh, String("Rock"), String(), false));
    ASSERT_NE(rock, nullptr);
    ASSERT_EQ(rock->GetSubsetCount(), 2u);

    const std::vector<Colors> colors = {{0xFF0000FF, 0x00FF00FF, 0x0000FFFF}, {0x102030FF, 0x405060FF, 0x708090FF}};
    pScene->SetName(String("Level"));
    for (int i = 0; i < 3; ++i) {
        Object* object = pScene->CreateObject(Object::kTypeShape);
        ASSERT_TRUE(Shape(object)->CreateMeshInstance(rock));
        GFXMeshInstance* instance = Shape(object)->GetMeshInstance();
        instance->SetMaterial(i % 2, stone);
        // The masks are 2, 3 and 4, so their parity repeats i % 2. After loading, the mask alone
        // tells which subset has the material and which colours to expect, whatever order the
        // objects come back in.
        instance->SetLightMask(static_cast<u16>(i + 2));
        GFXVertexBuffer* vb = Velmora::Test::MakeColorVB(colors[i % 2]);
        instance->SetColorVB(i % 2, vb);
        vb->Release();
        MoveTo(object, Vector3(float(i) * 3.0f, 0, 0));
    }
    ASSERT_TRUE(pScene->Save(String((source.GetPath() + "/Scenes/Level.scn").c_str())));
    // Scene, mesh and material are released so that the later load cannot be served from memory.
    // The search for Rock further down confirms that the mesh is gone.
    pScene->Release();
    pScene = nullptr;
    rock->Release();
    stone->Release();

    // The three files in one pack, read from an empty work folder.
    std::vector<Velmora::Test::TestEntry> entries;
    for (const char* name : {"Scenes/Level.scn", "Resources/Meshes/Rock.msh", "Resources/Materials/Stone.mat"})
        entries.push_back({name, TemporaryFolder::ReadFile(source / name)});
    TemporaryFolder target;
    // Moves the work path away from the folder holding the loose files, so that the pack is where
    // the scene, mesh and material can be found.
    kernel->SetWorkPath(String((target.GetPath() + "/").c_str()));
    const std::string path =
        target.WriteFile("level.ypk", Velmora::Test::MakePack(Velmora::Tools::PackWriter::Options(), entries));
    PakFile* pak = nullptr;
    ASSERT_TRUE(Alloc(pak, true, "SceneShapeMeshesTest", __LINE__, 0));
    ASSERT_TRUE(pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
    pak->SetUsePakSystem(true);
    kernel->GetFileManager()->AddPakFile(pak);
    EXPECT_EQ(factory->SearchResource(Resource::kTypeMesh, String("Rock"), String()), nullptr);

    pScene = NewScene();
    // Load is given no path, so the scene's name has to match the Level.scn entry of the pack.
    pScene->SetName(String("Level"));
    // Drops earlier warnings, because the ones left at the end are reported as failures of this
    // load.
    Warnings().clear();
    ASSERT_TRUE(pScene->Load(false));
    u32 shapes = 0;
    for (u32 o = 0; o < pScene->GetObjectCount(); ++o) {
        const Object* object = pScene->GetObjectAt(o);
        // Objects without shape attributes give null here and are passed over; the final count
        // makes sure that the three shapes were not among them.
        if (!Shape(object)) continue;
        const GFXMeshInstance* instance = Shape(object)->GetMeshInstance();
        ASSERT_NE(instance, nullptr);
        const u32 which = instance->GetLightMask() % 2;
        ASSERT_NE(instance->GetMesh(), nullptr);
        EXPECT_EQ(instance->GetMesh()->GetName(), String("Rock"));
        EXPECT_EQ(instance->GetMesh()->GetSubsetCount(), 2u);
        ASSERT_NE(instance->GetMaterialAt(which), nullptr);
        EXPECT_EQ(instance->GetMaterialAt(which)->GetName(), String("Stone"));
        EXPECT_NE(instance->GetMaterialAt(which)->GetMainFlags() & GFXMaterial::kFlagPreLightingReceiver, 0u);
        EXPECT_EQ(Velmora::Test::ReadColors(instance->GetColorVB(which)), colors[which]);
        // Placed where it was, its box from the mesh.
        EXPECT_EQ(object->GetBoundingBox().max.z, 1.0f);
        ++shapes;
    }
    EXPECT_EQ(shapes, 3u);
    for (const std::string& warning : Warnings()) ADD_FAILURE() << warning;
}

}  // namespace
