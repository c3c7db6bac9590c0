// Mesh subsets: buffers and their references, joints, the box, the null-area check, the copy, and
// the record of mesh files of versions 1 to 10 with Save's clean-up and damaged records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshSubsetTestSupport.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::FullRecord;
using Velmora::Test::HeldSubset;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;
using Velmora::Test::SubsetRecord;
using Velmora::Test::Vertex;

// A joint's ID in the subset is the CRC of its name, so the tests compare IDs with this value
// whether the joint came in by name or by key.
u32 JointNameKey(const char* name) { return Crc32::Compute(name); }

// Loads the bytes as a record of the version; the file is left where the subset stopped reading.
bool LoadRecord(MemoryRecordFile& file, GFXMeshSubset& subset, const RecordBytes& bytes, u8 version) {
    // Load reads from the file's current position, and the tests look at that position afterwards
    // to see how many bytes the subset took.
    file.Load(bytes.Get());
    return subset.Load(file.Get(), version);
}

TEST(GFXMeshSubset, RecordsOfEveryVersionLoadTheirBlocks) {
    for (u8 version = 1; version <= 10; ++version) {
        SCOPED_TRACE(int(version));
        const SubsetRecord record = FullRecord();
        const RecordBytes bytes = record.Write(version);
        MemoryRecordFile file;
        HeldSubset subset;
        ASSERT_TRUE(LoadRecord(file, *subset, bytes, version));
        // A version that skips or adds a block can still give plausible fields, so the end
        // position is checked against the size of the record as well.
        EXPECT_EQ(file.Get().GetPosition(), bytes.Size()) << "the whole record is read, and nothing more";

        // Bit 0x01 goes with the index buffer, 0x02 with levels of detail, 0x04 with joints and
        // 0x10 with tangents. Versions 1 to 5 therefore give 0x103, 6 and 7 give 0x107, and 8 to
        // 10 give 0x117.
        u32 expected = 0x01 | 0x02 | 0x100;
        if (version >= 6) expected |= 0x04;
        if (version >= 8) expected |= 0x10;
        EXPECT_EQ(subset->GetFlags(), expected);
        EXPECT_EQ(subset.Vertices().size(), 3u);
        EXPECT_EQ(subset.Indices(), (std::vector<u32>{0, 1, 2}));
        ASSERT_EQ(subset->GetLODInfos().GetCount(), 1u);
        EXPECT_EQ(subset->GetLODInfos()[0].fThreshold, 0.5f);
        EXPECT_EQ(Velmora::Test::ReadIndices(subset->GetLODInfos()[0].pIndexBuffer), (std::vector<u32>{0, 2, 1}));
        EXPECT_EQ(subset->GetTangentVB() != nullptr, version >= 8);

        // Names before version 7 and keys after give the same joints, unresolved.
        const GFXMeshSubset::JointInfoArray& joints = subset->GetInfluencingJoints();
        // This has to be an assertion, because the loop below uses the same index on the record's
        // own joint list.
        ASSERT_EQ(joints.GetCount(), version >= 6 ? 2u : 0u);
        for (u32 i = 0; i < joints.GetCount(); ++i) {
            EXPECT_EQ(joints[i].iJointID, JointNameKey(record.aJoints[i].c_str()));
            // 255 marks a joint without an index; loading knows no skeleton, so the index stays
            // there until ComputeInfluencingJointsIndices runs.
            EXPECT_EQ(joints[i].iJointIndex, 255);
        }
        const Box& box = subset->GetBoundingBox();
        // The record's triangle has an area, so a box computed from its vertices could not be zero
        // at both ends. Versions before 9 hold no box, and Load leaves it at zero rather than
        // computing one.
        if (version >= 9) {
            EXPECT_EQ(box.min, Vector3(-1, -2, -3));
            EXPECT_EQ(box.max, Vector3(4, 5, 6));
        } else {
            EXPECT_EQ(box.min, Vector3(0, 0, 0));
            EXPECT_EQ(box.max, Vector3(0, 0, 0));
        }
    }
}

// The source is a version 6 record while the saved bytes are read as version 10: Save does not
// keep the version that the subset was loaded from.
TEST(GFXMeshSubset, SaveWritesTheLatestLayoutThatReadsBack) {
    MemoryRecordFile file;
    HeldSubset loaded;
    SubsetRecord record = FullRecord();
    // Runtime flags in a file have no data behind them.
    record.iFlags |= 0x40 | 0x80;
    ASSERT_TRUE(LoadRecord(file, *loaded, record.Write(6), 6));
    // 0xC0 is 0x40 and 0x80 together, the two bits set in the record above; Load has to strip
    // both.
    EXPECT_EQ(loaded->GetFlags() & 0xC0, 0u);

    MemoryRecordFile saved;
    ASSERT_TRUE(loaded->Save(saved.Get()));
    const std::vector<u8> bytes = saved.Contents();
    u32 flags = 0;
    // The record opens with its flags in four bytes. After loading version 6 they are 0x107; Save
    // adds 0x20 from the null-area check, which gives 0x127. Bit 0x10 stays clear because version
    // 6 carries no tangents.
    std::memcpy(&flags, bytes.data(), 4);
    // No triangle of the record is degenerate.
    EXPECT_EQ(flags, 0x01u | 0x02 | 0x04 | 0x20 | 0x100);

    HeldSubset again;
    // Save leaves the position behind the last byte written, so the file has to go back to its
    // start before it is read.
    saved.Rewind();
    ASSERT_TRUE(again->Load(saved.Get(), 10));
    EXPECT_EQ(saved.Get().GetPosition(), bytes.size());
    EXPECT_EQ(again->GetFlags(), flags);
    EXPECT_EQ(again.Vertices().size(), 3u);
    for (u32 v = 0; v < 3; ++v) EXPECT_TRUE(Velmora::Test::SameVertex(again.Vertices()[v], loaded.Vertices()[v]));
    EXPECT_EQ(again.Indices(), loaded.Indices());
    ASSERT_EQ(again->GetLODInfos().GetCount(), 1u);
    EXPECT_EQ(again->GetLODInfos()[0].fThreshold, 0.5f);
    ASSERT_EQ(again->GetInfluencingJoints().GetCount(), 2u);
    EXPECT_EQ(again->GetInfluencingJoints()[1].iJointID, JointNameKey("Knee"));
    EXPECT_EQ(again->GetBoundingBox().max, loaded->GetBoundingBox().max);
}

TEST(GFXMeshSubset, SaveDropsTheFlagsOfEmptyListsSoThatTheFileReadsBack) {
    // Every level of detail is empty, so none is kept; the joint list is empty too.
    SubsetRecord record = FullRecord();
    record.aLODs = {{0.25f, {}}, {0.5f, {}}};
    record.aJoints.clear();
    MemoryRecordFile file;
    HeldSubset subset;
    ASSERT_TRUE(LoadRecord(file, *subset, record.Write(10), 10));
    EXPECT_EQ(subset->GetLODInfos().GetCount(), 0u);
    // Load keeps bit 0x02 although no level was kept, so flag and list disagree until Save puts
    // them in step.
    EXPECT_TRUE(subset->GetFlags() & 0x02);

    MemoryRecordFile saved;
    ASSERT_TRUE(subset->Save(saved.Get()));
    // Save corrects the flags of the subset itself, not just those in the file, so a caller sees
    // GetFlags change across a save.
    EXPECT_EQ(subset->GetFlags() & (0x02 | 0x04), 0u);
    HeldSubset again;
    saved.Rewind();
    ASSERT_TRUE(again->Load(saved.Get(), 10));
    // A flag left set for a list that was not written would make the reader look for a block that
    // is not there, and the end position would no longer match.
    EXPECT_EQ(saved.Get().GetPosition(), saved.Contents().size());
    EXPECT_EQ(again->GetFlags() & (0x02 | 0x04), 0u);
    EXPECT_EQ(again->GetBoundingBox().min, Vector3(-1, -2, -3));
}

TEST(GFXMeshSubset, LoadDropsBuffersThatDoNotFitTheVertices) {
    struct Case {
        const char* name;
        std::vector<u32> indices;
        std::vector<u32> lodIndices;
        u32 tangents;
        // The expected outcome for the three kinds of buffer; a buffer and its flag bit have to go
        // together, so each value is checked against both.
        bool keepsIndices, keepsLOD, keepsTangents;
        // The vertex count expected after loading: 3 normally, 0 where bad indices empty the
        // subset.
        u32 vertices;
    };
    // Indices that address missing vertices empty the subset: its vertices drawn as a plain list
    // would be other triangles.
    const Case cases[] = {
        {"all fit", {0, 1, 2}, {2, 1, 0}, 3, true, true, true, 3},
        {"index past the vertices", {0, 1, 3}, {2, 1, 0}, 3, false, false, false, 0},
        {"level past the vertices", {0, 1, 2}, {0, 1, 7}, 3, true, false, true, 3},
        {"one tangent short", {0, 1, 2}, {2, 1, 0}, 2, true, true, false, 3},
    };
    // The record has three vertices, so 2 is the highest index that fits. In the second row the
    // level {2, 1, 0} fits those three, but it goes too once the vertices are emptied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubsetRecord record = FullRecord();
        record.aIndices = c.indices;
        record.aLODs = {{0.5f, c.lodIndices}};
        record.iTangentCount = c.tangents;
        Velmora::Test::LogRecorder log;
        MemoryRecordFile file;
        HeldSubset subset;
        // Tangents are part of the record from version 8 on, so the tangent row needs a late
        // version.
        RecordBytes bytes = record.Write(10);
        ASSERT_TRUE(LoadRecord(file, *subset, bytes, 10));
        EXPECT_EQ(subset->GetIB() != nullptr, c.keepsIndices);
        EXPECT_EQ((subset->GetFlags() & 0x01) != 0, c.keepsIndices);
        EXPECT_EQ(subset->GetLODInfos().GetCount(), c.keepsLOD ? 1u : 0u);
        EXPECT_EQ(subset->GetTangentVB() != nullptr, c.keepsTangents);
        EXPECT_EQ((subset->GetFlags() & 0x10) != 0, c.keepsTangents);
        // Emptying the subset leaves a vertex buffer with a count of 0, not a null pointer, so
        // callers may still ask it for its count.
        ASSERT_NE(subset->GetVB(), nullptr);
        EXPECT_EQ(subset->GetVB()->GetVertexCount(), c.vertices);
        const auto dropped = std::count_if(log.Get().begin(), log.Get().end(), [](const std::string& line) {
            return line.find("dropped") != std::string::npos;
        });
        // Dropped indices or a dropped level give one log line, even where both go as in the
        // second row. Tangents of the wrong count go without such a line.
        EXPECT_EQ(dropped, c.keepsIndices && c.keepsLOD ? 0 : 1);
    }
}

TEST(GFXMeshSubset, DamagedRecordsLoadWithoutReadingPastTheirData) {
    SubsetRecord absurd = FullRecord();
    // The counts claim 4294967295 entries while the lists still hold one level and two joints,
    // hence the limits of 1 and 2 checked below.
    absurd.iLODCount = 0xFFFFFFFF;
    absurd.iJointCount = 0xFFFFFFFF;
    SubsetRecord emptyLevels = FullRecord();
    emptyLevels.aLODs = {{0.1f, {}}, {0.2f, {}}};
    Velmora::Test::LogRecorder quiet;
    MemoryRecordFile file;
    for (const SubsetRecord& record : {absurd, emptyLevels}) {
        const std::vector<u8> whole = record.Write(10).Get();
        // Every prefix of the record, as a file cut short would hold it.
        for (size_t size = 0; size <= whole.size(); ++size) {
            RecordBytes bytes;
            bytes.Bytes(std::vector<u8>(whole.begin(), whole.begin() + static_cast<long>(size)));
            HeldSubset subset;
            // A short record is not an error for Load: it reports success and keeps what it could
            // read.
            EXPECT_TRUE(LoadRecord(file, *subset, bytes, 10));
            EXPECT_LE(subset->GetLODInfos().GetCount(), 1u);
            EXPECT_LE(subset->GetInfluencingJoints().GetCount(), 2u);
        }
    }
}

TEST(GFXMeshSubset, AVertexCountWithoutVerticesLoadsAsNoVertices) {
    // A stride of 0 holds no body, whatever the count says.
    RecordBytes bytes;
    bytes.U32(0).U32(0).U32(0xFFFFFFFFu).U8(2).U32(0x20000000).U8(0).U8(1);
    Velmora::Test::LogRecorder quiet;
    MemoryRecordFile file;
    HeldSubset subset;
    ASSERT_TRUE(LoadRecord(file, *subset, bytes, 10));
    ASSERT_NE(subset->GetVB(), nullptr);
    EXPECT_EQ(subset->GetVB()->GetVertexCount(), 0u);
    // The operations after loading have to see the corrected count: BuildIB refuses an empty
    // vertex buffer, while Copy succeeds and gives an empty one.
    EXPECT_FALSE(subset->BuildIB());
    HeldSubset copy;
    EXPECT_TRUE(copy->Copy(subset.p));
    EXPECT_EQ(copy->GetVB()->GetVertexCount(), 0u);
}

TEST(GFXMeshSubset, JointsByNameAndKeyResolveThroughTheSkeleton) {
    HeldSubset subset;
    subset->AddInfluencingJoint(String("Knee"));
    subset->AddInfluencingJoint(JointNameKey("Knee"));
    subset->AddInfluencingJoint(String("Missing"));
    EXPECT_TRUE(subset->GetFlags() & 0x04);
    // This refers to the subset's own array, so the same name shows the indices once they are
    // resolved and the empty list after the removal.
    const GFXMeshSubset::JointInfoArray& joints = subset->GetInfluencingJoints();
    EXPECT_EQ(joints[0].iJointID, joints[1].iJointID);

    GFXSkeleton* skeleton = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&skeleton));
    ASSERT_TRUE(skeleton->AddEmptyJoint(String("Hip")));
    ASSERT_TRUE(skeleton->AddEmptyJoint(String("Knee")));
    u32 knee = 0;
    // The expected index is asked of the skeleton, so the test does not depend on how
    // AddEmptyJoint numbers its joints.
    ASSERT_TRUE(skeleton->SearchJointIndex(JointNameKey("Knee"), knee));
    subset->ComputeInfluencingJointsIndices(*skeleton);
    EXPECT_EQ(joints[0].iJointIndex, knee);
    EXPECT_EQ(joints[1].iJointIndex, knee);
    // A joint that the skeleton lacks keeps 255, so code that uses these indices has to expect
    // that value.
    EXPECT_EQ(joints[2].iJointIndex, 255);
    skeleton->Release();

    subset->RemoveAllInfluencingJoints();
    EXPECT_EQ(subset->GetFlags() & 0x04, 0u);
    EXPECT_EQ(joints.GetCount(), 0u);
}

TEST(GFXMeshSubset, BoxCoversThePositions) {
    HeldSubset subset;
    // Each vertex supplies one minimum and one maximum: the first gives y -2 and z 3, the second x
    // -4 and y 5, the third z -6 and x 2. Skipping any of them would change the box.
    subset.Fill({Vertex(1, -2, 3), Vertex(-4, 5, 0), Vertex(2, 0, -6)});
    EXPECT_TRUE(subset->ComputeBoundingBox());
    EXPECT_EQ(subset->GetBoundingBox().min, Vector3(-4, -2, -6));
    EXPECT_EQ(subset->GetBoundingBox().max, Vector3(2, 5, 3));

    HeldSubset empty;
    empty.Fill({});
    EXPECT_TRUE(empty->ComputeBoundingBox());
    EXPECT_EQ(empty->GetBoundingBox().min, Vector3(0, 0, 0)) << "no vertex to read: the box stays";
}

TEST(GFXMeshSubset, NullAreaCheckFindsDegenerateTriangles) {
    struct Case {
        const char* name;
        std::vector<Velmora::Test::MeshVertex> vertices;
        std::vector<u32> indices;
        // True means that a triangle without area was found, so for this check true is the
        // unfavourable answer.
        bool found;
    };
    // Rows with an empty index list have their vertices taken in threes. In the third row the
    // triangle 0, 1, 2 has an area, and 1, 1, 2 has none because it names one vertex twice.
    const Case cases[] = {
        {"clean", {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {}, false},
        {"collinear", {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(2, 0, 0)}, {}, true},
        {"repeated index", {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2, 1, 1, 2}, true},
        {"indexed clean", {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {2, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldSubset subset;
        subset.Fill(c.vertices, c.indices);
        EXPECT_EQ(subset->CheckNullAreaPolygons(), c.found);
        // Flag 0x20 records the opposite of the result: it is set when no such triangle exists.
        EXPECT_EQ((subset->GetFlags() & 0x20) != 0, !c.found);
    }
    // Without buffers there is no triangle to find, so the subset gets the same answer and flag as
    // one whose triangles all have an area.
    HeldSubset bare;
    EXPECT_FALSE(bare->CheckNullAreaPolygons());
    EXPECT_TRUE(bare->GetFlags() & 0x20);
}

TEST(GFXMeshSubset, CopyDuplicatesBuffersButNotLevelsOfDetail) {
    MemoryRecordFile file;
    HeldSubset source;
    ASSERT_TRUE(LoadRecord(file, *source, FullRecord().Write(10), 10));
    // The source's one level has three indices of two bytes, 6 bytes that the copy does not hold.
    const u32 levelBytes = 3 * 2;

    HeldSubset copy;
    // The target starts with a vertex of its own, so Copy has to replace contents and not merely
    // fill an empty subset.
    copy.Fill({Vertex(9, 9, 9)});
    EXPECT_FALSE(copy->Copy(nullptr));
    ASSERT_TRUE(copy->Copy(source.p));
    // The flag of the levels goes with the levels; the other bits carry over unchanged.
    EXPECT_EQ(copy->GetFlags(), source->GetFlags() & ~0x02u);
    EXPECT_EQ(copy->GetLODInfos().GetCount(), 0u);
    // Different pointers show that the buffers are duplicated, not shared, so a later change to
    // one subset's buffers leaves the other alone.
    EXPECT_NE(copy->GetVB(), source->GetVB());
    EXPECT_NE(copy->GetIB(), source->GetIB());
    EXPECT_NE(copy->GetTangentVB(), source->GetTangentVB());
    ASSERT_EQ(copy.Vertices().size(), 3u);
    for (u32 v = 0; v < 3; ++v) EXPECT_TRUE(Velmora::Test::SameVertex(copy.Vertices()[v], source.Vertices()[v]));
    EXPECT_EQ(copy.Indices(), source.Indices());
    EXPECT_EQ(copy->GetTangentVB()->GetVertexCount(), 3u);
    ASSERT_EQ(copy->GetInfluencingJoints().GetCount(), 2u);
    EXPECT_EQ(copy->GetInfluencingJoints()[0].iJointID, JointNameKey("Hip"));
    EXPECT_EQ(copy->GetBoundingBox().max, source->GetBoundingBox().max);
    // The copy uses 150 bytes and the source 156; the difference is the level's index buffer.
    EXPECT_EQ(copy->ComputeDeviceMemoryUsed() + levelBytes, source->ComputeDeviceMemoryUsed());
    // 3 indices of 2 bytes, 3 vertices of 32 and 3 tangents of 16.
    EXPECT_EQ(copy->ComputeDeviceMemoryUsed(), 6u + 96 + 48);
}

TEST(GFXMeshSubset, SettersHoldOneReferenceEach) {
    // Both buffers start with one reference, held by the test, so a count of 2 below means that
    // the subset holds exactly one more.
    GFXVertexBuffer* vb = Velmora::Test::MakeVB({Vertex(0, 0, 0)});
    GFXIndexBuffer* ib = Velmora::Test::MakeIB({0, 0, 0});
    {
        HeldSubset subset;
        subset->SetVB(vb);
        // Setting the buffer that is already held must neither add a second reference nor lose the
        // first.
        subset->SetVB(vb);
        subset->SetIB(ib);
        EXPECT_EQ(vb->GetRefCount(), 2u);
        EXPECT_EQ(ib->GetRefCount(), 2u);
        EXPECT_TRUE(subset->GetFlags() & 0x01);
        subset->SetIB(nullptr);
        EXPECT_EQ(subset->GetFlags() & 0x01, 0u);
        EXPECT_EQ(ib->GetRefCount(), 1u);
    }
    // The end of the scope destroyed the subset, which gave back its vertex buffer reference; the
    // index buffer's was given back by SetIB(nullptr).
    EXPECT_EQ(vb->GetRefCount(), 1u);
    vb->Release();
    ib->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
