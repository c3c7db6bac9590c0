// Meshes: their files of versions 2, 8 and 10 and the version 10 file they write, the skeleton
// link, bounding volumes, subset removal, copies, and files that are malformed or cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Exercises meshes from both ends: some tests build a MeshFile in memory, write it as a chosen
// version and load those bytes into pMesh, while others add subsets by code to pMesh or to a
// HeldMesh. Results are then read back through the getters and compared with values worked out by
// hand from the vertices. A skeleton file has to be on disk before a mesh naming it is loaded,
// since loading resolves the link at once. Warnings gather in one list, so a test that compares
// the list clears it just before the step it judges.
const float kFar = 9999999.0f;

// GoogleTest constructs a new fixture object for each test, so one test can release or replace
// pMesh without upsetting the next.
class GFXMeshTest : public MeshFixture {
protected:
    // Matches the whole text of a warning, not a part of it, so a changed word or mesh name in the
    // message makes this return false.
    bool Warned(const std::string& text) const {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }
};

// Compares exactly, without tolerance. That works because the expected corners are coordinates
// taken over from vertices or stored boxes, not results of rounding arithmetic.
void ExpectBox(const Box& box, const Vector3& min, const Vector3& max) {
    EXPECT_EQ(box.min, min);
    EXPECT_EQ(box.max, max);
}

// The parent name stays empty, which makes the joint a root.
std::vector<SkeletonFileJoint> RootJoint(const std::string& name) {
    std::vector<SkeletonFileJoint> joints(1);
    joints[0].sName = name;
    return joints;
}

// Two triangles whose volumes differ from those the file states.
MeshFile TwoTriangles() {
    MeshFile file;
    // Bit 0, which marks a mesh linked to a skeleton, is left clear; tests that want the link set
    // it themselves.
    file.iFlags = 0x300;
    const float sphere[4] = {9, 9, 9, 9};
    const float box[6] = {-7, -7, -7, 7, 7, 7};
    std::copy(sphere, sphere + 4, file.aSphere);
    std::copy(box, box + 6, file.aBox);
    // The vertex farthest from the origin is (0, -4, 0), so a computed sphere has radius 4 where
    // the file says 9. The computed box runs from (0, -4, 0) to (3, 1, 2) where the file says -7
    // to 7. Either result therefore shows which source was used.
    file.aSubsets = {TriangleRecord({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}),
                     TriangleRecord({Vertex(3, 0, 0), Vertex(0, -4, 0), Vertex(0, 0, 2)})};
    return file;
}

TEST_F(GFXMeshTest, FilesOfEachVersionGiveTheirSubsetsAndVolumes) {
    for (unsigned version : {2u, 8u, 10u}) {
        SCOPED_TRACE("version " + std::to_string(version));
        ASSERT_TRUE(LoadMesh(TwoTriangles().Write(version)));
        ASSERT_EQ(pMesh->GetSubsetCount(), 2u);
        EXPECT_EQ(pMesh->GetFlags(), 0x300u);
        EXPECT_EQ(pMesh->GetSubsetAt(1)->GetVB()->GetVertexCount(), 3u);
        if (version == 10) {
            // The stored volumes are trusted.
            EXPECT_EQ(pMesh->GetBoundingSphere().center, Vector3(9, 9, 9));
            EXPECT_EQ(pMesh->GetBoundingSphere().radius, 9.0f);
            ExpectBox(pMesh->GetBoundingBox(), Vector3(-7, -7, -7), Vector3(7, 7, 7));
            // This box belongs to the subset's own record and also disagrees with its vertices, so
            // subset boxes are shown to come from the file too.
            ExpectBox(pMesh->GetSubsetAt(0)->GetBoundingBox(), Vector3(-1, -2, -3), Vector3(4, 5, 6));
            EXPECT_FALSE(pMesh->HasBeenModified());
        } else {
            // Older files get theirs from the vertices: a sphere about the origin.
            EXPECT_EQ(pMesh->GetBoundingSphere().center, Vector3(0, 0, 0));
            EXPECT_FLOAT_EQ(pMesh->GetBoundingSphere().radius, 4.0f);
            ExpectBox(pMesh->GetBoundingBox(), Vector3(0, -4, 0), Vector3(3, 1, 2));
            ExpectBox(pMesh->GetSubsetAt(0)->GetBoundingBox(), Vector3(0, 0, 0), Vector3(1, 1, 0));
            // Volumes that had to be computed differ from what is on disk, and the mesh reports
            // itself as modified after such a load.
            EXPECT_TRUE(pMesh->HasBeenModified());
        }
    }
}

TEST_F(GFXMeshTest, SavingWritesAVersion10FileThatLoadsBackTheSame) {
    // Without this file the link would fail during the load and bit 0 would be cleared, so the
    // flags could not come back as 0x301.
    WriteFile("Body", WriteSkeleton(3, 0, RootJoint("Hips")));
    MeshFile file = TwoTriangles();
    file.iFlags |= 1;
    file.sSkeleton = "Body";
    file.aSubsets[0] = FullRecord();
    // Loading from version 8 makes the mesh compute its volumes. The radius of 4 checked after the
    // reload thus proves that the computed values were saved, not the 9 stated in the source file.
    ASSERT_TRUE(LoadMesh(file.Write(8)));
    ASSERT_TRUE(pMesh->Save(String()));
    // Kept for the byte comparison at the end, because the second save overwrites the same file.
    const std::string saved = TemporaryFolder::ReadFile(MeshPath("Rock"));
    ASSERT_GT(saved.size(), 8u);
    EXPECT_EQ(saved[7], 10);  // the version after the tag

    ASSERT_TRUE(pMesh->Load());
    EXPECT_FALSE(pMesh->HasBeenModified());
    EXPECT_EQ(pMesh->GetFlags(), 0x301u);
    ASSERT_NE(pMesh->GetSkeleton(), nullptr);
    EXPECT_STREQ(pMesh->GetSkeleton()->GetName().GetText(), "Body");
    ASSERT_EQ(pMesh->GetSubsetCount(), 2u);
    const GFXMeshSubset& full = *pMesh->GetSubsetAt(0);
    EXPECT_EQ(full.GetFlags() & 0x17u, 0x17u);
    EXPECT_EQ(full.GetInfluencingJoints().GetCount(), 2u);
    EXPECT_EQ(ReadIndices(full.GetIB()), (std::vector<u32>{0, 1, 2}));
    EXPECT_FLOAT_EQ(pMesh->GetBoundingSphere().radius, 4.0f);
    ExpectBox(pMesh->GetBoundingBox(), Vector3(0, -4, 0), Vector3(3, 1, 2));
    const std::vector<MeshVertex> second = ReadVertices(pMesh->GetSubsetAt(1)->GetVB());
    ASSERT_EQ(second.size(), 3u);
    EXPECT_TRUE(SameVertex(second[1], Vertex(0, -4, 0)));

    // Saving what was loaded gives the same bytes again.
    ASSERT_TRUE(pMesh->Save(String()));
    // Equal bytes mean that loading and saving lose or reorder nothing, including the fields that
    // have no check of their own above.
    EXPECT_EQ(TemporaryFolder::ReadFile(MeshPath("Rock")), saved);
}

TEST_F(GFXMeshTest, TheSkeletonLinkResolvesJointsOrWarnsAndUnlinks) {
    std::vector<SkeletonFileJoint> joints(2);
    joints[0].sName = "Hips";
    joints[1].sName = "Head";
    joints[1].sParent = "Hips";
    WriteFile("Walker", WriteSkeleton(3, 0, joints));
    MeshFile file;
    file.iFlags = 1;
    file.aSubsets = {FullRecord()};
    // The order differs from that of the skeleton file and one name is unknown, so an index copied
    // from the position in either list would not pass by design.
    file.aSubsets[0].aJoints = {"Head", "Hips", "Tail"};

    file.sSkeleton = "Walker";
    ASSERT_TRUE(LoadMesh(file.Write(10)));
    ASSERT_NE(pMesh->GetSkeleton(), nullptr);
    EXPECT_EQ(pMesh->GetFlags(), 1u);
    const GFXMeshSubset::JointInfoArray& infos = pMesh->GetSubsetAt(0)->GetInfluencingJoints();
    ASSERT_EQ(infos.GetCount(), 3u);
    u32 head = 0, hips = 0;
    // Skeleton joints are kept sorted by key, not in file order, so the expected indices are
    // looked up instead of written as 0 and 1.
    ASSERT_TRUE(pMesh->GetSkeleton()->SearchJointIndex(JointKey("Head"), head));
    ASSERT_TRUE(pMesh->GetSkeleton()->SearchJointIndex(JointKey("Hips"), hips));
    EXPECT_EQ(infos[0].iJointIndex, head);
    EXPECT_EQ(infos[1].iJointIndex, hips);
    // A skeleton holds at most 255 joints, with indices 0 to 254, which leaves 255 free as the
    // mark for a joint that was not found.
    EXPECT_EQ(infos[2].iJointIndex, 255);  // not in the skeleton

    file.sSkeleton = "Ghost";
    Warnings().clear();
    ASSERT_TRUE(LoadMesh(file.Write(10)));
    EXPECT_EQ(pMesh->GetSkeleton(), nullptr);
    // A failed link does not fail the load: the mesh stays usable, but bit 0 is cleared so that
    // the flags agree with the null skeleton.
    EXPECT_EQ(pMesh->GetFlags(), 0u);
    ASSERT_GE(Warnings().size(), 2u);
    // Only the last two entries are compared, in order: first the resource that could not be
    // found, then the mesh giving up its link.
    EXPECT_EQ(std::vector<std::string>(Warnings().end() - 2, Warnings().end()),
              (std::vector<std::string>{"Could not load resource 'Ghost'", "Could not load skeleton"}));

    // An empty name keeps the flag without a skeleton.
    file.sSkeleton = "";
    Warnings().clear();
    ASSERT_TRUE(LoadMesh(file.Write(10)));
    EXPECT_EQ(pMesh->GetSkeleton(), nullptr);
    EXPECT_EQ(pMesh->GetFlags(), 1u);
    EXPECT_TRUE(Warnings().empty());

    // The factory makes meshes, which find their skeleton the same way.
    file.sSkeleton = "Walker";
    WriteMesh("Boulder", file.Write(10));
    Resource* resource =
        Kernel::GetInstance()->GetResourceFactory()->GetResource(Resource::kTypeMesh, String("Boulder"), String(), false);
    ASSERT_NE(resource, nullptr);
    GFXMesh* boulder = static_cast<GFXMesh*>(resource);
    EXPECT_EQ(boulder->GetSubsetCount(), 1u);
    ASSERT_NE(boulder->GetSkeleton(), nullptr);
    EXPECT_STREQ(boulder->GetSkeleton()->GetName().GetText(), "Walker");
    // Gives back the reference obtained from GetResource; the mesh must not be used after this.
    resource->Release();
}

TEST_F(GFXMeshTest, SubsetsWithMoreThan64JointsWarnOfSkinningOnTheCPU) {
    struct Case {
        u32 joints;
        int warned;  // the count in the warning, 0 for none
    };
    // The count is judged as a byte.
    for (const Case& c : {Case{64, 0}, Case{65, 65}, Case{320, 0}, Case{321, 65}}) {
        SCOPED_TRACE(c.joints);
        pMesh->DestroyAllSubsets();
        // Setting the skeleton already held does nothing, so it is unlinked first; otherwise the
        // later SetSkeleton would skip the joint check from the second case on.
        pMesh->SetSkeleton(nullptr);
        // An empty subset takes index 0, so the warning has to name subset 1 and a fixed index in
        // the message would be noticed.
        pMesh->CreateSubset();
        GFXMeshSubset* skinned = pMesh->CreateSubset();
        for (u32 j = 0; j < c.joints; ++j) skinned->AddInfluencingJoint(j + 1);
        Warnings().clear();
        pMesh->SetSkeleton(pSkeleton);
        EXPECT_EQ(pMesh->GetFlags() & 1u, 1u);
        const std::vector<std::string> expected =
            c.warned ? std::vector<std::string>{"Detected " + std::to_string(c.warned) +
                                                " skeleton joints for subset 1 of mesh 'Rock', skinning will be "
                                                "performed on the CPU"}
                     : std::vector<std::string>{};
        EXPECT_EQ(Warnings(), expected);
    }
    // Taken while the mesh holds the skeleton, so the mesh's own reference is included and
    // unlinking must lower the count by exactly one.
    const u32 references = pSkeleton->GetRefCount();
    pMesh->SetSkeleton(pSkeleton);  // the same one: nothing happens
    EXPECT_EQ(pSkeleton->GetRefCount(), references);
    pMesh->SetSkeleton(nullptr);
    EXPECT_EQ(pSkeleton->GetRefCount(), references - 1);
    EXPECT_EQ(pMesh->GetFlags() & 1u, 0u);
}

TEST_F(GFXMeshTest, BoundingVolumes) {
    // No subset: the box stays inverted, the sphere is the smallest.
    pMesh->ComputeBoundingVolumes();
    // With min at +kFar and max at -kFar, the first vertex merged replaces both corners, so no
    // special case is needed for it.
    ExpectBox(pMesh->GetBoundingBox(), Vector3(kFar, kFar, kFar), Vector3(-kFar, -kFar, -kFar));
    EXPECT_EQ(pMesh->GetBoundingSphere().radius, 0.01f);
    EXPECT_EQ(pMesh->GetBoundingSphere().center, Vector3(0, 0, 0));

    // Vertices close to the origin keep the smallest radius.
    HeldMesh tiny;
    // The largest distance from the origin is 0.005, below the floor of 0.01.
    tiny.Add({Vertex(0.001f, 0, 0), Vertex(0, 0.005f, 0), Vertex(0, 0, -0.002f)});
    tiny->ComputeBoundingVolumes();
    EXPECT_EQ(tiny->GetBoundingSphere().radius, 0.01f);

    // The sphere is about the origin, not about the box; an empty subset adds nothing.
    HeldMesh far;
    // The distances are 10, 11 and about 10.05, so the radius is 11. A sphere fitted around the
    // box would have a radius of only about 0.71.
    far.Add({Vertex(10, 0, 0), Vertex(11, 0, 0), Vertex(10, 1, 0)});
    far.Add({});
    // The point lies on a corner of the other subset's box, so it leaves the computed result alone
    // and matters only for the merge below.
    far->GetSubsetAt(1)->SetBoundingBox(Box(Vector3(10, 0, 0), Vector3(10, 0, 0)));
    far->ComputeBoundingVolumes();
    EXPECT_EQ(far->GetBoundingSphere().center, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(far->GetBoundingSphere().radius, 11.0f);
    ExpectBox(far->GetBoundingBox(), Vector3(10, 0, 0), Vector3(11, 1, 0));

    // The update merges the stored boxes without reading vertices.
    far->GetSubsetAt(0)->SetBoundingBox(Box(Vector3(-5, 2, 3), Vector3(0, 4, 3)));
    far->UpdateBoundingVolumes();
    ExpectBox(far->GetBoundingBox(), Vector3(-5, 0, 0), Vector3(10, 4, 3));
    // The value is sqrt(3) * 9999999 as a float, the length of the vector (kFar, kFar, kFar), and
    // not a fit to the merged box.
    EXPECT_EQ(far->GetBoundingSphere().radius, 17320506.0f);

    // A file without subsets loads, with a warning and zero volumes.
    MeshFile empty;
    ASSERT_TRUE(LoadMesh(empty.Write(10)));
    EXPECT_TRUE(Warned("Mesh 'Rock' has no subsets"));
    // Zero is below the 0.01 that ComputeBoundingVolumes gives a mesh without subsets, so the
    // volumes were not computed here.
    EXPECT_EQ(pMesh->GetBoundingSphere().radius, 0.0f);
    ExpectBox(pMesh->GetBoundingBox(), Vector3(0, 0, 0), Vector3(0, 0, 0));
}

TEST_F(GFXMeshTest, DestroyingSubsetsMovesTheLaterOnesDown) {
    GFXMeshSubset* first = pMesh->CreateSubset();
    pMesh->CreateSubset();
    GFXMeshSubset* third = pMesh->CreateSubset();
    // The return value is the number of subsets left. Index 3 is one past the end, so nothing is
    // removed and the count stays 3.
    EXPECT_EQ(pMesh->DestroySubsetAt(3), 3u);
    EXPECT_EQ(pMesh->DestroySubsetAt(1), 2u);
    EXPECT_EQ(pMesh->GetSubsetAt(0), first);
    EXPECT_EQ(pMesh->GetSubsetAt(1), third);
}

TEST_F(GFXMeshTest, CopiesOwnTheirSubsetsAndShareTheSkeleton) {
    // Reversed indices can be told from a plain 0, 1, 2 sequence, so the check on the copy proves
    // that the index buffer was really carried over.
    GFXMeshSubset* indexed = HeldMesh::AddTo(*pMesh, {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {2, 1, 0});
    indexed->AddInfluencingJoint(JointKey("Hips"));
    HeldMesh::AddTo(*pMesh, {Vertex(0, 0, 5), Vertex(1, 0, 5), Vertex(0, 1, 5)});
    pMesh->SetSkeleton(pSkeleton);
    pMesh->ComputeBoundingVolumes();

    HeldMesh copy;
    // The target starts with a subset of its own; the count of 2 after the copy shows that old
    // subsets are replaced, not added to.
    copy.Add({Vertex(7, 7, 7)});
    EXPECT_FALSE(copy->Copy(nullptr));
    ASSERT_TRUE(copy->Copy(pMesh));
    ASSERT_EQ(copy->GetSubsetCount(), 2u);
    EXPECT_EQ(copy->GetSkeleton(), pSkeleton);
    EXPECT_EQ(copy->GetFlags(), pMesh->GetFlags());
    EXPECT_EQ(copy->GetBoundingSphere().radius, pMesh->GetBoundingSphere().radius);
    ExpectBox(copy->GetBoundingBox(), pMesh->GetBoundingBox().min, pMesh->GetBoundingBox().max);
    for (u32 i = 0; i < 2; ++i) {
        // Different pointers with equal contents show a deep copy, for the subsets as well as for
        // their vertex buffers.
        EXPECT_NE(copy->GetSubsetAt(i), pMesh->GetSubsetAt(i));
        EXPECT_NE(copy->GetSubsetAt(i)->GetVB(), pMesh->GetSubsetAt(i)->GetVB());
        const std::vector<MeshVertex> a = ReadVertices(copy->GetSubsetAt(i)->GetVB());
        const std::vector<MeshVertex> b = ReadVertices(pMesh->GetSubsetAt(i)->GetVB());
        ASSERT_EQ(a.size(), b.size());
        for (size_t v = 0; v < a.size(); ++v) EXPECT_TRUE(SameVertex(a[v], b[v]));
    }
    EXPECT_EQ(ReadIndices(copy->GetSubsetAt(0)->GetIB()), (std::vector<u32>{2, 1, 0}));
    EXPECT_EQ(copy->GetSubsetAt(0)->GetInfluencingJoints().GetCount(), 1u);

    // The copy outlives its source; a copy onto itself changes nothing.
    pMesh->Release();
    // Cleared so that nothing reaches the released mesh through this pointer.
    pMesh = nullptr;
    // A copy that dropped its own subsets before reading the source would come out empty here.
    ASSERT_TRUE(copy->Copy(copy.p));
    EXPECT_EQ(copy->GetSubsetCount(), 2u);
    EXPECT_EQ(ReadVertices(copy->GetSubsetAt(1)->GetVB()).size(), 3u);
    EXPECT_EQ(copy->GetSkeleton(), pSkeleton);
}

TEST_F(GFXMeshTest, OptimizingIndexesWeldsAndPrunesEverySubset) {
    GFXMeshSubset* subset =
        HeldMesh::AddTo(*pMesh, {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(0, 1, 0), Vertex(1, 0, 0),
                                 Vertex(1, 1, 0)});
    pMesh->CreateSubset();  // no vertices: passed over
    EXPECT_TRUE(pMesh->Optimize());
    EXPECT_TRUE(pMesh->HasBeenModified());
    // Of six vertices, (0, 1, 0) and (1, 0, 0) each occur twice, so welding leaves four. The two
    // triangles still need six indices.
    EXPECT_EQ(subset->GetVB()->GetVertexCount(), 4u);
    EXPECT_EQ(ReadIndices(subset->GetIB()).size(), 6u);
}

TEST_F(GFXMeshTest, MalformedFilesFailCleanly) {
    // A count beyond what the bytes left could hold is refused before anything is reserved.
    MeshFile file = TwoTriangles();
    // The first count is absurd, the second only one more than the two records present, so both a
    // huge and a near miss must be caught.
    for (u32 count : {0xFFFFFFFFu, 3u}) {
        SCOPED_TRACE(count);
        file.iSubsetCount = count;
        Warnings().clear();
        EXPECT_FALSE(LoadMesh(file.Write(10)));
        EXPECT_TRUE(Warned("Mesh 'Rock' is truncated"));
        // Records read before the shortage was noticed may remain, but never more than the file
        // really held.
        EXPECT_LE(pMesh->GetSubsetCount(), 2u);
    }

    // A file cut anywhere leaves a mesh that every operation can use. Cuts before the subsets,
    // between two of them and inside the skeleton name fail; inside a record the subset reader
    // takes what it finds.
    file = TwoTriangles();
    // The file was built anew above, which also drops the false subset count. Bit 0 makes the
    // skeleton name part of the file.
    file.iFlags = 1;
    file.sSkeleton = "Body";
    file.aSubsets.push_back(FullRecord());
    WriteFile("Body", WriteSkeleton(3, 0, RootJoint("Hips")));
    const std::vector<u8> whole = file.Write(10).Get();
    // The subsets start at byte 56 and the first two records take 140 bytes each, so cuts at 196
    // and 336 fall exactly between records. The name 'Body' fills the last 8 bytes.
    const size_t subsetsStart = 56, triangleRecord = 140, nameStart = whole.size() - 8;
    for (size_t size = 0; size < whole.size(); ++size) {
        RecordBytes cut;
        cut.Bytes(std::vector<u8>(whole.begin(), whole.begin() + size));
        const bool loaded = LoadMesh(cut);
        // At these sizes the next record or the name is missing or incomplete, so failure is
        // certain. For other cuts the result is left open and only the state of the mesh is
        // checked.
        if (size <= subsetsStart || size == subsetsStart + triangleRecord ||
            size == subsetsStart + 2 * triangleRecord || size >= nameStart) {
            EXPECT_FALSE(loaded) << size;
        }
        EXPECT_LE(pMesh->GetSubsetCount(), 3u);
        pMesh->ComputeBoundingVolumes();
        Array<u32> subsets;
        Array<float> distances;
        // The ray passes through the first triangle, and the box below encloses both triangles.
        // The results are not compared, since they depend on the cut; the calls only have to
        // finish on whatever was read.
        pMesh->SearchIntersectingSubsets(Ray3(Vector3(0.2f, 0.2f, 5), Vector3(0.2f, 0.2f, -5)), subsets, &distances,
                                         nullptr);
        Array<Vector3> corners;
        pMesh->SearchIntersectingTriangles(Box(Vector3(-9, -9, -9), Vector3(9, 9, 9)), corners);
    }
    RecordBytes all;
    all.Bytes(whole);
    // The loop stops one byte short of the full size, so this confirms that the uncut bytes load
    // and that the failures came from the cuts alone.
    EXPECT_TRUE(LoadMesh(all));
    EXPECT_EQ(pMesh->GetSubsetCount(), 3u);
}

}  // namespace
