// Index buffers in system memory: the index range, narrowing to 16 bits, triangle reordering,
// copies and the file record in both of its forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Builds small index buffers, changes them through locks, copies, resizes and loads, and compares
// the indices and the recorded index range afterwards. Held owns one buffer for a scope, with Fill
// to write it and Indices to read it back. The tests rely on one rule: unlocking a static buffer
// after a write records its lowest and highest index, while a dynamic buffer reports the unknown
// range 0 to 0xFFFFFFFF. Log messages are matched as a number, a colon and the text.
typedef GFXIndexBuffer IB;

// Owns one reference to a buffer and gives it up in the destructor, so a test that returns early
// from a failed ASSERT still releases it.
struct Held {
    // EXPECT is used because ASSERT returns from the function, which GoogleTest does not allow in
    // a constructor.
    Held(u8 size, u32 count, IB::Usage usage = IB::kUsageStatic) { EXPECT_TRUE(IB::Create(size, usage, 0, count, &p)); }
    Held(u8 size, const std::vector<u32>& indices, IB::Usage usage = IB::kUsageStatic)
        : Held(size, u32(indices.size()), usage) {
        Fill(indices);
    }
    ~Held() {
        if (p) p->Release();
    }
    // Writes from index 0 without resizing, so the list may not be longer than the buffer.
    // Unlocking records a new range on a static buffer, which the range tests depend on.
    void Fill(const std::vector<u32>& indices) {
        ASSERT_TRUE(p->Lock(IB::kLockWrite, 0, 0, IB::kLockOptionNone));
        for (u32 i = 0; i < indices.size(); ++i) p->SetLockedIndex(i, indices[i]);
        p->Unlock();
    }
    // An empty result means either no indices or a failed lock.
    std::vector<u32> Indices() const {
        std::vector<u32> out;
        if (!p->Lock(IB::kLockRead, 0, 0, IB::kLockOptionNone)) return out;
        for (u32 i = 0; i < p->GetIndexCount(); ++i) out.push_back(p->GetLockedIndex(i));
        p->Unlock();
        return out;
    }
    IB* operator->() const { return p; }
    IB* p = nullptr;
};

TEST(GFXIndexBuffer, StaticBuffersKnowTheirRangeAfterEachWrite) {
    Held fresh(2, 3);
    EXPECT_EQ(fresh->GetIndexCount(), 3u);
    EXPECT_EQ(fresh->GetDrawCount(), 3u);
    EXPECT_EQ(fresh->GetShadowDrawCount(), 3u);
    EXPECT_EQ(fresh->GetMinIndex(), 0u);
    // A static buffer that has not been written has no known range yet, although its memory
    // exists.
    EXPECT_EQ(fresh->GetMaxIndex(), 0xFFFFFFFFu);

    Held buffer(4, {7, 3, 90000});
    EXPECT_EQ(buffer->GetMinIndex(), 3u);
    EXPECT_EQ(buffer->GetMaxIndex(), 90000u);
    // A read lock leaves the range alone.
    buffer->SetIndexRange(1, 2);
    ASSERT_TRUE(buffer->Lock(IB::kLockReadWrite, 0, 0, IB::kLockOptionNone));
    // The lock allows writing, but passing false says that nothing was changed, so the range
    // stays. The next case is the reverse: true after a read lock, which also leaves it.
    buffer->Unlock(false);
    EXPECT_EQ(buffer->GetMaxIndex(), 2u);
    ASSERT_TRUE(buffer->Lock(IB::kLockRead, 0, 0, IB::kLockOptionNone));
    buffer->Unlock(true);
    EXPECT_EQ(buffer->GetMaxIndex(), 2u);

    Held dynamic(2, {4, 5}, IB::kUsageDynamic);
    EXPECT_EQ(dynamic->GetMaxIndex(), 0xFFFFFFFFu);
    // Becoming static scans the indices already present, giving 4 and 5. Going back to dynamic
    // forgets them, since later writes would not be tracked.
    EXPECT_TRUE(dynamic->ChangeUsage(IB::kUsageStatic));
    EXPECT_EQ(dynamic->GetMinIndex(), 4u);
    EXPECT_EQ(dynamic->GetMaxIndex(), 5u);
    EXPECT_TRUE(dynamic->ChangeUsage(IB::kUsageDynamic));
    EXPECT_EQ(dynamic->GetMinIndex(), 0u);
    EXPECT_EQ(dynamic->GetMaxIndex(), 0xFFFFFFFFu);

    Held empty(2, 0);
    // With no indices to scan, the range stays unknown instead of becoming 0 to 0.
    empty->UpdateMinMax();
    EXPECT_EQ(empty->GetMaxIndex(), 0xFFFFFFFFu);
    Velmora::Test::LogRecorder log;
    EXPECT_FALSE(empty->Lock(IB::kLockRead, 0, 0, IB::kLockOptionNone));
    EXPECT_TRUE(log.Has("1:Locking an empty index buffer"));
}

// The recorded range against a vertex count: an unknown range reaches nothing; one reaching the
// count warns the first time only, until a write records a new range.
TEST(GFXIndexBuffer, RangePastTheVerticesWarnsOncePerRecordedRange) {
    Velmora::Test::LogRecorder log;
    Held dynamic(2, {0, 1, 9}, IB::kUsageDynamic);
    // The maximum of 0xFFFFFFFF stands for unknown here and must not be taken for an index past
    // the vertices, even though index 9 really is.
    EXPECT_FALSE(dynamic->IsRangePast(4));
    Held buffer(2, {0, 1, 4});
    // Index 4 is the last valid one among 5 vertices and the first invalid one among 4.
    EXPECT_FALSE(buffer->IsRangePast(5));
    EXPECT_TRUE(buffer->IsRangePast(4));
    // The result stays true on each call; just the warning is held back.
    EXPECT_TRUE(buffer->IsRangePast(4));
    const std::string warning = "2:Index 4 reaches past the 4 vertices: the subset is not drawn";
    EXPECT_EQ(std::count(log.Get().begin(), log.Get().end(), warning), 1);
    // The indices are the same as before, but the write records a range anew, and that alone
    // allows a second warning.
    buffer.Fill({0, 1, 4});
    EXPECT_TRUE(buffer->IsRangePast(4));
    EXPECT_EQ(std::count(log.Get().begin(), log.Get().end(), warning), 2);
    buffer.Fill({0, 1, 3});
    EXPECT_FALSE(buffer->IsRangePast(4));
}

TEST(GFXIndexBuffer, ResizeKeepsLeadingIndices) {
    Held buffer(2, {1, 2, 3});
    // Lowers the draw count so the check below can show that Resize sets it back to the full new
    // count.
    buffer->SetDrawCount(1);
    EXPECT_TRUE(buffer->Resize(5));
    // The added indices are zero, which also brings the lowest index down from 1 to 0.
    EXPECT_EQ(buffer.Indices(), (std::vector<u32>{1, 2, 3, 0, 0}));
    EXPECT_EQ(buffer->GetDrawCount(), 5u);
    EXPECT_EQ(buffer->GetShadowDrawCount(), 5u);
    EXPECT_EQ(buffer->GetMinIndex(), 0u);
    EXPECT_TRUE(buffer->Resize(2));
    EXPECT_EQ(buffer.Indices(), (std::vector<u32>{1, 2}));
    // Resizing to 0 frees the data but leaves the count at 2, so a count above 0 does not prove
    // that there is data.
    EXPECT_TRUE(buffer->Resize(0));
    EXPECT_EQ(buffer->GetIndexData(), nullptr);
    EXPECT_EQ(buffer->GetIndexCount(), 2u);
}

TEST(GFXIndexBuffer, OptimizeNarrowsWhenEveryIndexFits) {
    // 65535 is the highest value that fits 16 bits, and 65536 in the next case is the first that
    // does not. One such index keeps the whole buffer at 4 bytes. The false argument leaves out
    // the reordering.
    Held fits(4, {0, 65535, 7});
    EXPECT_TRUE(fits->Optimize(false));
    EXPECT_EQ(fits->GetIndexSize(), 2);
    EXPECT_EQ(fits.Indices(), (std::vector<u32>{0, 65535, 7}));
    EXPECT_EQ(fits->GetMaxIndex(), 65535u);

    Held wide(4, {0, 65536, 7});
    EXPECT_FALSE(wide->Optimize(false));
    EXPECT_EQ(wide->GetIndexSize(), 4);
    EXPECT_EQ(wide.Indices(), (std::vector<u32>{0, 65536, 7}));

    Held narrow(2, {0, 1, 2});
    // The result tells whether anything changed. Indices that are 16-bit already leave nothing to
    // narrow.
    EXPECT_FALSE(narrow->Optimize(false));
    EXPECT_EQ(narrow.Indices(), (std::vector<u32>{0, 1, 2}));
    Held empty(4, 0);
    EXPECT_FALSE(empty->Optimize(true));
}

TEST(GFXIndexBuffer, OptimizeMovesTheTriangleSharingMostNextToTheCurrentOne) {
    // Sharing counts equal indices between the current triangle and a later one, and the best is
    // swapped into the next place. In the fourth case (0, 1, 2) shares one index with (9, 9, 2)
    // and two with (5, 1, 2), so those swap. Then (5, 1, 2) is current, shares two with (8, 1, 2)
    // against one with (9, 9, 2), and they swap as well, which leaves (9, 9, 2) last.
    const struct {
        std::vector<u32> in;
        std::vector<u32> out;
        bool changed;
    } cases[] = {
        {{0, 1, 2, 5, 6, 7, 1, 2, 3}, {0, 1, 2, 1, 2, 3, 5, 6, 7}, true},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
        // Ties go to the first candidate, which already follows.
        {{0, 1, 2, 7, 8, 2, 2, 9, 10}, {0, 1, 2, 7, 8, 2, 2, 9, 10}, false},
        // A later candidate wins only by sharing strictly more.
        {{0, 1, 2, 9, 9, 2, 5, 1, 2, 8, 1, 2}, {0, 1, 2, 5, 1, 2, 8, 1, 2, 9, 9, 2}, true},
        // A trailing partial triangle is never read as one.
        {{0, 1, 2, 5, 6, 7, 1, 2}, {0, 1, 2, 5, 6, 7, 1, 2}, false},
    };
    for (const auto& c : cases) {
        Held buffer(2, c.in);
        // The buffer is 16-bit from the start, so true can only mean that triangles moved.
        EXPECT_EQ(buffer->Optimize(true), c.changed);
        EXPECT_EQ(buffer.Indices(), c.out);
    }
}

TEST(GFXIndexBuffer, CopyRangeConvertsAndOffsets) {
    Held wide(4, {70000, 5, 6});
    Held narrow(2, 3);
    EXPECT_TRUE(narrow->CopyRange(wide.p, 0, 0, 3, nullptr));
    // Going from 32 to 16 bits keeps the low half: 70000 - 65536 = 4464. The copy succeeds all the
    // same.
    EXPECT_EQ(narrow.Indices(), (std::vector<u32>{4464, 5, 6}));

    const u32 offset = 100;
    Held same(2, {1, 2, 3});
    Held target(2, 4);
    // Takes 2 indices from source place 1 to target place 2 and adds the offset to each: 2 and 3
    // become 102 and 103. Places 0 and 1 keep their zeros, and the target's range is brought up to
    // date.
    EXPECT_TRUE(target->CopyRange(same.p, 1, 2, 2, &offset));
    EXPECT_EQ(target.Indices(), (std::vector<u32>{0, 0, 102, 103}));
    EXPECT_EQ(target->GetMaxIndex(), 103u);
    // Count 0 copies the whole source. Here it also widens 16-bit indices into a 32-bit buffer.
    EXPECT_TRUE(wide->CopyRange(same.p, 0, 0, 0, nullptr));
    EXPECT_EQ(wide.Indices(), (std::vector<u32>{1, 2, 3}));

    // Refused in turn: no source, source places 2 and 3 when there are only 3 indices, and target
    // places 3 and 4 when there are only 4.
    EXPECT_FALSE(target->CopyRange(nullptr, 0, 0, 1, nullptr));
    EXPECT_FALSE(target->CopyRange(same.p, 2, 0, 2, nullptr));
    EXPECT_FALSE(target->CopyRange(same.p, 0, 3, 2, nullptr));
    // A refused copy must not leave either buffer locked.
    EXPECT_EQ(same->GetLockMode(), IB::kLockNone);
    EXPECT_EQ(target->GetLockMode(), IB::kLockNone);
}

TEST(GFXIndexBuffer, FileRecordRoundTripsAndReadsTheOldestForm) {
    Held buffer(2, {3, 1, 65535});
    Velmora::Test::MemoryRecordFile file;
    ASSERT_TRUE(file.IsOpened());
    ASSERT_TRUE(buffer->Save(file.Get()));
    // The current form starts with 0xFFFFFFFF and a version byte, then count, index size and
    // indices. The oldest form starts with the count itself, so the marker in that place is what
    // tells them apart.
    const std::vector<u8> expected =
        Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(1).U32(3).U8(2).U16(3).U16(1).U16(65535).Get();
    EXPECT_EQ(file.Contents(), expected);

    const std::vector<std::vector<u8>> records = {
        expected,
        Velmora::Test::RecordBytes().U32(3).U8(2).U16(3).U16(1).U16(65535).Get(),
    };
    for (const std::vector<u8>& record : records) {
        // Starts with another index size and count, so the values checked below have to come from
        // the record.
        Held loaded(4, 7);
        file.Load(record);
        ASSERT_TRUE(loaded->Load(file.Get()));
        // The whole record and nothing more must be consumed, because other data may follow it in
        // a file.
        EXPECT_EQ(file.Get().GetPosition(), record.size());
        EXPECT_EQ(loaded->GetIndexSize(), 2);
        EXPECT_EQ(loaded.Indices(), (std::vector<u32>{3, 1, 65535}));
        EXPECT_EQ(loaded->GetDrawCount(), 3u);
        EXPECT_EQ(loaded->GetShadowDrawCount(), 3u);
        EXPECT_EQ(loaded->GetMinIndex(), 1u);
        EXPECT_EQ(loaded->GetMaxIndex(), 65535u);
    }

    Held loaded(4, 7);
    // A record with no indices is valid. It frees the 7 indices held before and leaves no data.
    file.Load(Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(1).U32(0).U8(4).Get());
    EXPECT_TRUE(loaded->Load(file.Get()));
    EXPECT_EQ(loaded->GetIndexCount(), 0u);
    EXPECT_EQ(loaded->GetIndexData(), nullptr);

    Velmora::Test::LogRecorder log;
    EXPECT_FALSE(loaded->Save(file.Get()));
    EXPECT_TRUE(log.Has("3:Could not lock index buffer data while attempting to save it"));
    // A count the record cannot hold, or an index size that does not exist, is refused.
    for (const std::vector<u8>& bad : {Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(1).U32(0x40000000u).U8(4).Get(),
                                       Velmora::Test::RecordBytes().U32(2).U8(3).U16(1).U16(2).U16(3).Get()}) {
        file.Load(bad);
        EXPECT_FALSE(loaded->Load(file.Get()));
        EXPECT_EQ(loaded->GetIndexCount(), 0u);
        EXPECT_EQ(loaded->GetIndexData(), nullptr);
    }
}

TEST(GFXIndexBuffer, BuffersJoinTheContextLossListWhileTheyLive) {
    // Static because the callback below is a lambda without captures and can reach a static local
    // but not an ordinary one. It is cleared first in case the test is repeated in one process.
    static std::vector<std::pair<IB*, bool>> calls;
    calls.clear();
    GFXResourceContext::Set(nullptr, nullptr,
                            [](IB* buffer, bool registered) { calls.emplace_back(buffer, registered); });
    IB* buffer = nullptr;
    ASSERT_TRUE(IB::CreateEmpty(&buffer));
    EXPECT_EQ(buffer->GetIndexSize(), 4);
    // Released while the callback is still installed; after Clear the removal would not be
    // recorded.
    buffer->Release();
    GFXResourceContext::Clear();
    // The buffer is gone by now, and its pointer is compared as an address only.
    EXPECT_EQ(calls, (std::vector<std::pair<IB*, bool>>{{buffer, true}, {buffer, false}}));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
