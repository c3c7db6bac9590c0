/*
 * Checks how a sector manager reads and writes its section of a scene file, and that damaged
 * sections end in a sound tree or in none. Section turns settings and a list of entries into the
 * bytes of a chosen file version, LoadBytes feeds them to a manager through the in-memory file,
 * and ExpectTree compares the sectors with the same entries. The tests change one part of this
 * path at a time: version, visibility sizes, tree links, sector count, length or single bytes.
 * Load returns true even when it drops a tree, so the tests judge a load by sector count, file
 * position and warnings.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "tests/EngineCore/HighLevel/Scene/SceneSectorTestSupport.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;

namespace {

// Stands in an entry for a parent or child that does not exist. The root has no parent and a leaf
// has no children.
const u32 kNone = 0xFFFFFFFFu;

// One sector entry of the sectoring section, field by field.
struct Entry {
    // Indices into the entry list, in file order. In a valid tree a parent comes before its
    // children.
    u32 iParent, iUpper, iLower;
    u8 iAxis;
    float fPosition;
    // Bit t is stored in byte t / 8 at position t % 8, lowest bit first. The set {0x2B, 0x01} thus
    // marks sectors 0, 1, 3, 5 and 8.
    std::vector<u8> aVisibility;
    Box oBox;
    u16 iDepth;  // expected after loading; not stored
};

// Nine sectors in the order a build creates them: the root split at x = 16, its upper half at
// x = 24, whose upper quarter is split at y = 4, and its lower half at x = 8. Leaves carry sets.
std::vector<Entry> NineSectorTree() {
    // All boxes span 0 to 8 on z, so only the x and y ranges vary, which fits a tree split along
    // axes 1 and 2.
    auto box = [](float x0, float y0, float x1, float y1) { return Box(Vector3(x0, y0, 0), Vector3(x1, y1, 8)); };
    // The upper child covers the side above the split position. Sector 1 spans x from 16 to 32 and
    // splits at 24, so its upper child 3 takes 24 to 32 and its lower child 4 takes 16 to 24. Nine
    // sectors need nine bits, hence two bytes in each leaf's set.
    return {
        {kNone, 1, 2, 1, 16, {}, box(0, 0, 32, 8), 0},
        {0, 3, 4, 1, 24, {}, box(16, 0, 32, 8), 1},
        {0, 7, 8, 1, 8, {}, box(0, 0, 16, 8), 1},
        {1, 5, 6, 2, 4, {}, box(24, 0, 32, 8), 2},
        {1, kNone, kNone, 0, 0, {0x13, 0x00}, box(16, 0, 24, 8), 2},
        {3, kNone, kNone, 0, 0, {0x2B, 0x01}, box(24, 4, 32, 8), 3},
        {3, kNone, kNone, 0, 0, {0x4B, 0x01}, box(24, 0, 32, 4), 3},
        {2, kNone, kNone, 0, 0, {0x85, 0x00}, box(8, 0, 16, 8), 2},
        {2, kNone, kNone, 0, 0, {0x05, 0x01}, box(0, 0, 8, 8), 2},
    };
}

// The values differ from those of SetOtherSettings, so a check can tell a field that was read from
// one that kept its old value.
struct SectionFields {
    u32 iFlags = 0x3;
    u16 iMaxDepth = 6;
    u16 iMinLeafObjects = 2;
    Vector3 vMinLeafSize = Vector3(4, 5, 6);
    u16 iResolution = 600;  // stored values are taken unclamped
    Box oPVSArea = Box(Vector3(-10, -20, -30), Vector3(10, 20, 30));
    Box oMaxArea = Box(Vector3(-100, -200, -300), Vector3(100, 200, 300));
};

// The section of a scene file of the given version, written from the layout table.
RecordBytes Section(u8 version, const SectionFields& f, const std::vector<Entry>& entries) {
    RecordBytes b;
    // Fields came in by version, so the sector count moves: it starts at byte 16 in version 22, at
    // 20 from version 30 and at 48 from version 35.
    if (version >= 30) b.U32(f.iFlags);
    b.U16(f.iMaxDepth).U16(f.iMinLeafObjects).Vec3(f.vMinLeafSize.x, f.vMinLeafSize.y, f.vMinLeafSize.z);
    if (version >= 35) {
        // The resolution is followed by a second 16-bit value, written as 1, which the loader must
        // step over to reach the area.
        b.U16(f.iResolution).U16(1);
        b.Vec3(f.oPVSArea.min.x, f.oPVSArea.min.y, f.oPVSArea.min.z);
        b.Vec3(f.oPVSArea.max.x, f.oPVSArea.max.y, f.oPVSArea.max.z);
    }
    b.U32(static_cast<u32>(entries.size()));
    for (const Entry& e : entries) {
        b.U32(e.iParent).U32(e.iUpper).U32(e.iLower).U8(e.iAxis).F32(e.fPosition);
        // The byte count comes before the set, so a reader can skip a set of any length. An entry
        // takes 45 bytes plus its set.
        b.U32(static_cast<u32>(e.aVisibility.size())).Bytes(e.aVisibility);
        b.Vec3(e.oBox.min.x, e.oBox.min.y, e.oBox.min.z).Vec3(e.oBox.max.x, e.oBox.max.y, e.oBox.max.z);
    }
    // The maximum area is the one setting behind the entries, so it can be reached only after all
    // of them have been read.
    if (version >= 39) {
        b.Vec3(f.oMaxArea.min.x, f.oMaxArea.min.y, f.oMaxArea.min.z);
        b.Vec3(f.oMaxArea.max.x, f.oMaxArea.max.y, f.oMaxArea.max.z);
    }
    return b;
}

class SceneSectorManagerFileTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a file
        // that did not open.
        ASSERT_TRUE(oFile.IsOpened());
    }
    // Settings that no section below writes, to see which fields a version leaves alone.
    static void SetOtherSettings(SceneSectorManager& manager) {
        // With no other flag set here, the flags of a version below 30 can be compared with this
        // one alone.
        manager.SetUseAdaptiveSplits(true);
        manager.SetMaxDepth(9);
        manager.SetMinLeafObjects(7);
        manager.SetMinLeafSize(Vector3(1, 2, 3));
        manager.SetPVSComputationResolution(16);
        manager.SetPVSComputationArea(Box(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
        manager.SetMaxArea(Box(Vector3(-5, -5, -5), Vector3(5, 5, 5)));
    }
    void LoadBytes(SceneSectorManager& manager, const std::vector<u8>& bytes, u8 version) {
        oFile.Load(bytes);
        // The result is true for damaged bytes as well. Tests that expect a dropped tree look at
        // the sector count afterwards.
        EXPECT_TRUE(manager.Load(oFile.Get(), version));
    }
    static void ExpectTree(const SceneSectorManager& manager, const std::vector<Entry>& entries) {
        // The counts must agree before the loop, which uses one index for both lists. A fatal
        // failure leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
        // as well.
        ASSERT_EQ(manager.GetSectorCount(), entries.size());
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormedTree(manager));
        for (u32 i = 0; i < entries.size(); ++i) {
            const SceneSectorManager::Sector& s = manager.GetSector(i);
            const Entry& e = entries[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(s.iParent, e.iParent);
            EXPECT_EQ(s.iUpperChild, e.iUpper);
            EXPECT_EQ(s.iLowerChild, e.iLower);
            EXPECT_EQ(s.iSplitAxis, e.iAxis);
            EXPECT_EQ(s.fSplitPosition, e.fPosition);
            // The depth is not in the file, so this checks what the load derives from the parent
            // links: sector 5 goes through 3 and 1 to the root and gets 3.
            EXPECT_EQ(s.iDepth, e.iDepth);
            EXPECT_EQ(s.iFrustumMark, 0u);
            EXPECT_TRUE(BoxEquals(s.oBox, e.oBox));
            // An entry without visibility bytes must give a set of zero bytes, and then the bit
            // loop below does not run.
            ASSERT_EQ(s.oPVS.GetByteCount(), e.aVisibility.size());
            for (u32 t = 0; t < 8 * e.aVisibility.size(); ++t)
                EXPECT_EQ(s.oPVS.IsSectorVisible(t), ((e.aVisibility[t / 8] >> (t % 8)) & 1) != 0) << "bit " << t;
        }
    }

    MemoryRecordFile oFile;
};

TEST_F(SceneSectorManagerFileTest, EachVersionReadsItsFieldsAndKeepsTheOthers) {
    const SectionFields f;
    // One version from before the optional fields, the three that each add some, and a later one
    // that uses the same layout as 39.
    for (u8 version : {22, 30, 35, 39, 42}) {
        SCOPED_TRACE(static_cast<int>(version));
        SceneSectorManager manager;
        SetOtherSettings(manager);
        const RecordBytes bytes = Section(version, f, NineSectorTree());
        LoadBytes(manager, bytes.Get(), version);
        // The load must consume exactly the bytes of this version. A field read too many or too
        // few would show here even if the values happened to fit.
        EXPECT_EQ(oFile.Get().GetPosition(), bytes.Size());
        ASSERT_NO_FATAL_FAILURE(ExpectTree(manager, NineSectorTree()));
        EXPECT_EQ(manager.GetLeafCount(), 5u);
        EXPECT_EQ(manager.GetMaxDepth(), f.iMaxDepth);
        EXPECT_EQ(manager.GetMinLeafObjects(), f.iMinLeafObjects);
        EXPECT_EQ(manager.GetMinLeafSize(), f.vMinLeafSize);
        EXPECT_EQ(manager.GetFlags(), version >= 30 ? f.iFlags : SceneSectorManager::kFlagUseAdaptiveSplits);
        EXPECT_EQ(manager.GetPVSComputationResolution(), version >= 35 ? f.iResolution : 16u);
        EXPECT_TRUE(BoxEquals(manager.GetPVSComputationArea(),
                              version >= 35 ? f.oPVSArea : Box(Vector3(-1, -1, -1), Vector3(1, 1, 1))));
        EXPECT_TRUE(
            BoxEquals(manager.GetMaxArea(), version >= 39 ? f.oMaxArea : Box(Vector3(-5, -5, -5), Vector3(5, 5, 5))));
        // The loaded tree answers queries.
        EXPECT_EQ(manager.FindSector(Vector3(30, 5, 1)), 5u);
        // A point on a split plane goes to the upper side: x = 24 leads from the root to 1 and on
        // to 3, and y = 4 leads to 5. The value z = 8 lies on the outer face and still counts as
        // inside.
        EXPECT_EQ(manager.FindSector(Vector3(24, 4, 8)), 5u);
        // Sectors 5 and 6 share the plane y = 4, and touching does not count as overlapping.
        // Sector 6 lies inside its ancestor 1, so that pair does.
        EXPECT_FALSE(manager.AreSectorsOverlapping(5, 6));
        EXPECT_TRUE(manager.AreSectorsOverlapping(6, 1));
    }
}

TEST_F(SceneSectorManagerFileTest, SavingWritesTheCurrentLayoutByteForByte) {
    const RecordBytes bytes = Section(42, SectionFields(), NineSectorTree());
    SceneSectorManager manager;
    LoadBytes(manager, bytes.Get(), 42);
    MemoryRecordFile saved;
    // Save takes no version. Starting from bytes of version 42, the output must repeat them in
    // full, visibility sets included.
    ASSERT_TRUE(manager.Save(saved.Get()));
    EXPECT_EQ(saved.Contents(), bytes.Get());
}

TEST_F(SceneSectorManagerFileTest, ABuiltTreeSurvivesSaveAndLoad) {
    SectorTestScene scene;
    // A fixed seed gives the same 60 boxes in each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
    for (int i = 0; i < 60; ++i) {
        const Vector3 min(coordinate(random), coordinate(random), coordinate(random));
        scene.AddShape(Box(min, min + Vector3(3, 5, 2)));
    }
    SceneSectorManager built;
    built.SetScene(scene.Get());
    built.SetMaxDepth(7);
    built.SetUseAdaptiveSplits(true);
    ASSERT_TRUE(built.Sectorize());
    // Marks sectors before saving, so that the zero marks expected after the load show that marks
    // do not travel through the file.
    ASSERT_TRUE(built.MarkSectorsInFrustum(Frustum()));
    ASSERT_TRUE(built.Save(oFile.Get()));

    SceneSectorManager loaded;
    // Writing left the position at the end of the data, and the load has to start at the
    // beginning.
    oFile.Rewind();
    ASSERT_TRUE(loaded.Load(oFile.Get(), 42));
    ASSERT_EQ(loaded.GetSectorCount(), built.GetSectorCount());
    ASSERT_NO_FATAL_FAILURE(ExpectWellFormedTree(loaded));
    EXPECT_EQ(loaded.GetLeafCount(), built.GetLeafCount());
    EXPECT_EQ(loaded.GetFlags(), built.GetFlags());
    for (u32 i = 0; i < built.GetSectorCount(); ++i) {
        const SceneSectorManager::Sector& a = built.GetSector(i);
        const SceneSectorManager::Sector& b = loaded.GetSector(i);
        EXPECT_EQ(a.iUpperChild, b.iUpperChild);
        EXPECT_EQ(a.iSplitAxis, b.iSplitAxis);
        EXPECT_EQ(a.fSplitPosition, b.fSplitPosition);
        EXPECT_EQ(a.iDepth, b.iDepth);
        EXPECT_TRUE(BoxEquals(a.oBox, b.oBox));
        EXPECT_EQ(b.iFrustumMark, 0u);
        // No visibility was computed for the built tree, so no sector may come back with a set.
        EXPECT_FALSE(b.oPVS.HasBits());
    }
}

TEST_F(SceneSectorManagerFileTest, AnEmptySectionLeavesTheTreeAndStopsAfterTheCount) {
    SceneSectorManager manager;
    // Loads a full tree first, so that there is something for the empty section to leave in place.
    LoadBytes(manager, Section(42, SectionFields(), NineSectorTree()).Get(), 42);
    SectionFields empty;
    // The depth stands before the sector count and is taken over. The new maximum area stands
    // behind it and is not, so the old one must remain.
    empty.iMaxDepth = 3;
    empty.oMaxArea = Box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    const RecordBytes bytes = Section(42, empty, {});
    LoadBytes(manager, bytes.Get(), 42);
    EXPECT_EQ(oFile.Get().GetPosition(), bytes.Size() - 24);  // the max area is not read
    ASSERT_NO_FATAL_FAILURE(ExpectTree(manager, NineSectorTree()));
    EXPECT_EQ(manager.GetMaxDepth(), 3u);
    EXPECT_TRUE(BoxEquals(manager.GetMaxArea(), SectionFields().oMaxArea));
    EXPECT_EQ(manager.GetLeafCount(), 5u);
}

TEST_F(SceneSectorManagerFileTest, VisibilityBytesOfAnotherSizeAreSkippedAndSmallTreesCarryNoSets) {
    std::vector<Entry> entries = NineSectorTree();
    entries[4].aVisibility = {0x13, 0x01, 0xEE, 0xEE, 0xEE};  // three bytes more than a set holds
    entries[7].aVisibility = {0x85};                          // one byte short
    entries[5].iAxis = 3;                                     // a leaf's axis is not kept
    SceneSectorManager manager;
    const RecordBytes bytes = Section(42, SectionFields(), entries);
    LoadBytes(manager, bytes.Get(), 42);
    // Reaching the exact end shows that sets of a wrong size are skipped by their stored length.
    // Otherwise every entry after sector 4 would be read from the wrong place.
    EXPECT_EQ(oFile.Get().GetPosition(), bytes.Size());
    // From here the list describes the expected tree: sectors 4 and 7 lose their sets, and leaf 5
    // has axis 0 again.
    entries[4].aVisibility.clear();
    entries[7].aVisibility.clear();
    entries[5].iAxis = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectTree(manager, entries));
    EXPECT_TRUE(BoxEquals(manager.GetMaxArea(), SectionFields().oMaxArea));

    // Three sectors: below the size of a set, so the stored bytes are skipped.
    const std::vector<Entry> small = {
        {kNone, 1, 2, 3, 4, {}, Box(Vector3(0, 0, 0), Vector3(8, 8, 8)), 0},
        {0, kNone, kNone, 0, 0, {0x07}, Box(Vector3(0, 0, 4), Vector3(8, 8, 8)), 1},
        {0, kNone, kNone, 0, 0, {}, Box(Vector3(0, 0, 0), Vector3(8, 8, 4)), 1},
    };
    const RecordBytes smallBytes = Section(42, SectionFields(), small);
    // The same manager loads again, so this also checks that a smaller tree replaces the nine
    // sectors from before.
    LoadBytes(manager, smallBytes.Get(), 42);
    EXPECT_EQ(oFile.Get().GetPosition(), smallBytes.Size());
    std::vector<Entry> expected = small;
    expected[1].aVisibility.clear();
    ASSERT_NO_FATAL_FAILURE(ExpectTree(manager, expected));
}

// 40,000 leaves, each with one visibility byte (46 bytes of file a sector): a set for the whole
// tree each would take 200 MB. Only the one set stored at its full size is kept.
TEST_F(SceneSectorManagerFileTest, SetsAreKeptOnlyAtTheSizeTheTreeGivesThem) {
    const u32 count = 40000;
    std::vector<Entry> entries(count, Entry{0, kNone, kNone, 0, 0, {0xFF}, Box(Vector3(0, 0, 0), Vector3(1, 1, 1)), 1});
    entries[0].iParent = kNone;
    entries[0].iDepth = 0;
    // A full set for 40,000 sectors takes 5,000 bytes. Sector 7 alone gets that size, while the
    // others store one byte that does not fit and is skipped.
    entries[7].aVisibility.assign(SceneSectorPVS::GetByteCountFor(count), 0x00);
    // The top bit of the last byte is bit 8 * 4999 + 7 = 39999, which belongs to the last sector.
    entries[7].aVisibility[4999] = 0x80;
    const RecordBytes bytes = Section(42, SectionFields(), entries);
    SceneSectorManager manager;
    const u32 before = Memory::GetAllocSize();
    oFile.Load(bytes.Get());
    // The memory file holds its own copy of the bytes, about 1.8 MB. It is measured apart so that
    // the limit below applies to the manager alone.
    const u32 fileBytes = Memory::GetAllocSize() - before;
    EXPECT_TRUE(manager.Load(oFile.Get(), 42));
    EXPECT_EQ(oFile.Get().GetPosition(), bytes.Size());
    ASSERT_EQ(manager.GetSectorCount(), count);
    // Six MiB leave about 157 bytes for each sector, the one full set included.
    EXPECT_LT(Memory::GetAllocSize() - before - fileBytes, 6u << 20);
    u32 sets = 0;
    for (u32 i = 0; i < count; ++i) sets += manager.GetSector(i).oPVS.HasBits() ? 1 : 0;
    EXPECT_EQ(sets, 1u);
    EXPECT_TRUE(manager.GetSector(7).oPVS.IsSectorVisible(39999));
    EXPECT_FALSE(manager.GetSector(7).oPVS.IsSectorVisible(39998));
}

TEST_F(SceneSectorManagerFileTest, RecordsThatDoNotFormATreeDropItWithAWarning) {
    struct Case {
        const char* szName;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*Mutate)(std::vector<Entry>&);
        // Used by the last case: 4,000 visibility bytes are announced, but after the cut of 3,000
        // just 1,118 follow the count, since the 118 bytes behind the set are cut off as well.
        size_t iCutBytes;  // taken off the end of the section
    } cases[] = {
        {"root with a parent", [](std::vector<Entry>& e) { e[0].iParent = 0; }, 0},
        {"parent after the sector", [](std::vector<Entry>& e) { e[3].iParent = 5; }, 0},
        {"parent is the sector", [](std::vector<Entry>& e) { e[3].iParent = 3; }, 0},
        {"child beyond the tree", [](std::vector<Entry>& e) { e[1].iUpper = 9; }, 0},
        {"child far beyond the tree", [](std::vector<Entry>& e) { e[1].iLower = 0xFFFFFFFE; }, 0},
        {"child is the sector", [](std::vector<Entry>& e) { e[1].iUpper = 1; }, 0},
        {"child before the sector", [](std::vector<Entry>& e) { e[2].iLower = 1; }, 0},
        {"one child only", [](std::vector<Entry>& e) { e[1].iLower = kNone; }, 0},
        {"both children the same", [](std::vector<Entry>& e) { e[1].iLower = 3; }, 0},
        {"child names another parent", [](std::vector<Entry>& e) { e[5].iParent = 1; }, 0},
        {"inner sector without axis", [](std::vector<Entry>& e) { e[2].iAxis = 0; }, 0},
        {"inner sector with axis 4", [](std::vector<Entry>& e) { e[2].iAxis = 4; }, 0},
        {"visibility count past the end", [](std::vector<Entry>& e) { e[6].aVisibility.resize(4000); }, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        std::vector<Entry> entries = NineSectorTree();
        c.Mutate(entries);
        std::vector<u8> bytes = Section(42, SectionFields(), entries).Get();
        bytes.resize(bytes.size() - c.iCutBytes);
        SceneSectorManager manager;
        // Loads a valid tree first, so that the zero counts below show that a failed load also
        // drops the tree the manager had.
        LoadBytes(manager, Section(42, SectionFields(), NineSectorTree()).Get(), 42);
        // Clears earlier messages, because the damaged load must produce exactly one.
        Warnings().clear();
        LoadBytes(manager, bytes, 42);
        EXPECT_EQ(manager.GetSectorCount(), 0u);
        EXPECT_EQ(manager.GetLeafCount(), 0u);
        EXPECT_EQ(manager.GetMaxDepth(), SectionFields().iMaxDepth);  // settings before the tree are read
        // A fatal check, since the next line reads the first warning.
        ASSERT_EQ(Warnings().size(), 1u);
        EXPECT_EQ(Warnings()[0], "Scene '' sector tree of 9 sectors dropped: no tree in its records, or no memory");
    }
}

TEST_F(SceneSectorManagerFileTest, ATreeWithoutRoomIsDropped) {
    const std::vector<u8> bytes = Section(42, SectionFields(), NineSectorTree()).Get();
    SceneSectorManager manager;
    // Fills the file before the failing allocator exists, so that the failure hits the manager's
    // load and not the preparation of the file.
    oFile.Load(bytes);
    {
        // Given the byte size of nine sectors, the room that this tree needs. The inner block ends
        // its lifetime before the checks run.
        FailingAllocator failing(static_cast<u32>(9 * sizeof(SceneSectorManager::Sector)));
        EXPECT_TRUE(manager.Load(oFile.Get(), 42));
    }
    EXPECT_EQ(manager.GetSectorCount(), 0u);
    EXPECT_EQ(manager.GetLeafCount(), 0u);
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(SceneSectorManagerFileTest, SectorCountsBeyondTheDataDropTheTree) {
    const std::vector<u8> good = Section(42, SectionFields(), NineSectorTree()).Get();
    // Bytes before the sector count in version 42: flags, maximum depth, minimum leaf objects,
    // minimum leaf size, resolution, the second 16-bit value and the visibility area, 48 in all.
    const size_t countOffset = 4 + 2 + 2 + 12 + 2 + 2 + 24;
    // With 10, the last entry would need at least 45 bytes where the 24 of the maximum area are
    // left. With 8, sector 2 names child 8, which is then outside the tree. The two large values
    // go far beyond the data.
    for (u32 count : {10u, 8u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        std::vector<u8> bytes = good;
        std::memcpy(&bytes[countOffset], &count, 4);
        SceneSectorManager manager;
        LoadBytes(manager, bytes, 42);
        EXPECT_EQ(manager.GetSectorCount(), 0u);
        EXPECT_EQ(manager.GetLeafCount(), 0u);
    }
}

// Whatever the bytes, a load ends with a sound tree or none, and every query stays in range.
void ExpectSoundAfterLoad(SceneSectorManager& manager, std::mt19937& random) {
    ASSERT_NO_FATAL_FAILURE(ExpectWellFormedTree(manager, false));
    const u32 count = manager.GetSectorCount();
    // The tree covers 0 to 32 at most, so this range gives points inside it and on every side
    // outside.
    std::uniform_real_distribution<float> coordinate(-40.0f, 40.0f);
    for (int i = 0; i < 20; ++i) {
        const Vector3 p(coordinate(random), coordinate(random), coordinate(random));
        const u32 found = manager.FindSector(p);
        ASSERT_TRUE(found == kInvalidIndex || found < count);
        const u32 filed = manager.FindBestSector(Box(p, p + Vector3(2, 2, 2)));
        ASSERT_TRUE(filed == kInvalidIndex || filed < count);
        // Indices up to count + 1 are used, so the call also meets sectors that do not exist.
        // Adding 2 keeps the divisor above zero when the tree was dropped.
        manager.AreSectorsOverlapping(random() % (count + 2), random() % (count + 2));
    }
    Frustum frustum;
    // One tilt-free plane facing along x is set, so that marking has something to test sectors
    // against. The result is not checked, as the bytes decide what the tree looks like.
    frustum.SetPlane(0, Plane(1, 0, 0, -10));
    manager.MarkSectorsInFrustum(frustum);
}

TEST_F(SceneSectorManagerFileTest, TruncationAtEveryOffsetNeverReadsOutOfRange) {
    std::mt19937 random(3);
    for (u8 version : {22, 30, 35, 39}) {
        const std::vector<u8> good = Section(version, SectionFields(), NineSectorTree()).Get();
        // Tries each shorter length, from no bytes at all to one byte less than the full section,
        // so a cut falls inside every field once.
        for (size_t length = 0; length < good.size(); ++length) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(version) << " length " << length);
            SceneSectorManager manager;
            LoadBytes(manager, std::vector<u8>(good.begin(), good.begin() + length), version);
            ASSERT_NO_FATAL_FAILURE(ExpectSoundAfterLoad(manager, random));
            // A load takes the whole tree or nothing. Nine sectors can remain when the cut lies
            // behind the entries, for example in the maximum area of version 39.
            ASSERT_TRUE(manager.GetSectorCount() == 0 || manager.GetSectorCount() == 9u);
        }
    }
}

TEST_F(SceneSectorManagerFileTest, CorruptedBytesNeverReadOutOfRange) {
    std::mt19937 random(11);
    const std::vector<u8> good = Section(42, SectionFields(), NineSectorTree()).Get();
    for (int round = 0; round < 3000; ++round) {
        std::vector<u8> bytes = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        // One to four bytes are overwritten at random places. A place may be hit twice or receive
        // the value it had, so some rounds change less.
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<u8>(random());
        SceneSectorManager manager;
        // LoadBytes also expects the load to return true, whatever the changed bytes say.
        LoadBytes(manager, bytes, 42);
        ASSERT_NO_FATAL_FAILURE(ExpectSoundAfterLoad(manager, random)) << "round " << round;
    }
}

}  // namespace
