/*
 * Exercises growth, range editing, searching, key application, assignment and file transfer of
 * Buffer, and the reading side of CommandBuffer. Most tests fill a buffer through Make, change it,
 * and compare its used bytes through Text, with capacity checked separately where the growth rule
 * matters. Failure paths are reached by placing a FailingAllocator in an inner scope, so that
 * allocation works again before the results are compared. File tests go through a temporary file
 * or a custom stream whose reported length differs from what it yields.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

// The length comes from GetSize, not from a terminator, so zero bytes inside the data are kept and
// reserved but unused capacity never shows up in a comparison.
std::string Text(const Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// A first AddData into an empty buffer allocates exactly what it needs, so the result has its
// capacity equal to its size. Tests that count capacity steps start from that.
Buffer Make(const std::string& text) {
    Buffer buffer;
    buffer.AddData(static_cast<u32>(text.size()), text.data());
    return buffer;
}

// A file in the test's temporary folder, removed with the object.
class TempFile {
public:
    // mkstemp overwrites the six X characters in place, which is why it gets a pointer into sPath;
    // the finished name is then what Path returns and what the destructor removes. The checks are
    // EXPECT because ASSERT returns from the function, which a constructor does not allow.
    explicit TempFile(const std::string& content) : sPath(testing::TempDir() + "bufferXXXXXX") {
        const int fd = mkstemp(&sPath[0]);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        // Closed at once, since the tests open the file again by its path.
        close(fd);
    }
    ~TempFile() { std::remove(sPath.c_str()); }
    const char* Path() const { return sPath.c_str(); }

private:
    std::string sPath;
};

TEST(Buffer, GrowsExactly) {
    Buffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_TRUE(buffer.AddData(10, "0123456789"));
    EXPECT_EQ(buffer.GetCapacity(), 10u);
    EXPECT_EQ(buffer.GetSize(), 10u);
    EXPECT_TRUE(buffer.AddData(5, "abcde"));
    EXPECT_EQ(buffer.GetCapacity(), 15u);
    EXPECT_EQ(Text(buffer), "0123456789abcde");
    // Adding nothing succeeds even without a source and leaves the size at 15; the next call alone
    // brings it to 17.
    EXPECT_TRUE(buffer.AddData(0, nullptr));
    EXPECT_TRUE(buffer.AddData(2, nullptr));  // reserves only
    EXPECT_EQ(buffer.GetSize(), 17u);
    // Realloc sets the capacity itself and cuts the data with it, 17 bytes to 4. Reserve only ever
    // raises the capacity, so asking for 2 afterwards leaves it at 4.
    EXPECT_TRUE(buffer.Realloc(4));
    EXPECT_EQ(Text(buffer), "0123");
    EXPECT_TRUE(buffer.Reserve(2));
    EXPECT_EQ(buffer.GetCapacity(), 4u);
    EXPECT_TRUE(buffer.Reserve(20));
    EXPECT_EQ(buffer.GetCapacity(), 20u);
    buffer.FreeExtra();
    EXPECT_EQ(buffer.GetCapacity(), 4u);
    // SetDataSize moves the end of the data within the existing block and does not grow it: 5 is
    // refused at capacity 4, while 1 is accepted.
    EXPECT_FALSE(buffer.SetDataSize(5));
    EXPECT_TRUE(buffer.SetDataSize(1));
    EXPECT_EQ(Text(buffer), "0");
    // With the last byte gone the size is 0, so trimming the spare capacity gives up the block
    // altogether and the data pointer is null again.
    buffer.RemoveLeft(1);
    buffer.FreeExtra();
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
}

TEST(Buffer, GeometricReserveGrowsByHalfAndFallsBackToTheExactSize) {
    Buffer buffer = Make("0123456789");
    EXPECT_TRUE(buffer.ReserveGeometric(10));
    EXPECT_EQ(buffer.GetCapacity(), 10u);
    // One byte more than the capacity triggers growth by half: 10 + 5 = 15, which covers the 11
    // asked for.
    EXPECT_TRUE(buffer.ReserveGeometric(11));
    EXPECT_EQ(buffer.GetCapacity(), 15u);
    EXPECT_TRUE(buffer.ReserveGeometric(40));  // beyond half as much again: exactly what is asked
    EXPECT_EQ(buffer.GetCapacity(), 40u);
    EXPECT_EQ(Text(buffer), "0123456789");
    {
        // 60 bytes cannot be had (the block carries a 4-byte count): the exact 41 are taken.
        FailingAllocator failing(64);
        EXPECT_TRUE(buffer.ReserveGeometric(41));
        EXPECT_EQ(buffer.GetCapacity(), 41u);
        // Half as much again would be 41 + 20 = 61, less than the 70 needed, so 70 is the only
        // size to try. With its count it exceeds the limit, and the old block must stay as it was.
        EXPECT_FALSE(buffer.ReserveGeometric(70));
        EXPECT_EQ(buffer.GetCapacity(), 41u);
    }
    EXPECT_EQ(Text(buffer), "0123456789");
    Buffer empty;
    EXPECT_TRUE(empty.ReserveGeometric(0));
    // Half of a zero capacity is still zero, so the first growth must come from the requested
    // size.
    EXPECT_TRUE(empty.ReserveGeometric(3));
    EXPECT_EQ(empty.GetCapacity(), 3u);
}

TEST(Buffer, RecordsAddedOneByOneMoveTheBlockFewTimes) {
    // 4,000 records appended and 4,000 inserted at the front: the block moves a logarithmic number
    // of times, where exact growth would move it for every record.
    Buffer appended;
    Buffer inserted;
    u32 appendedMoves = 0;
    u32 insertedMoves = 0;
    for (u32 i = 0; i < 4000; ++i) {
        const u8 record[5] = {u8(i), u8(i >> 8), 1, 2, 3};
        // A move is detected by comparing the data address before and after the call; the
        // comparison adds 1 when it changed.
        const u8* before = appended.GetData();
        ASSERT_TRUE(appended.AddDataGeometric(sizeof(record), record));
        appendedMoves += appended.GetData() != before;
        before = inserted.GetData();
        ASSERT_TRUE(inserted.InsertHoleGeometric(sizeof(record), 0));
        // The hole has no defined content until it is filled, and the data pointer must be fetched
        // again because the insertion may have moved the block.
        std::memcpy(inserted.GetData(), record, sizeof(record));
        insertedMoves += inserted.GetData() != before;
    }
    // Growing by half from 5 bytes to 20,000 takes roughly twenty steps, so 40 leaves a margin yet
    // is far below one move per record.
    EXPECT_LT(appendedMoves, 40u);
    EXPECT_LT(insertedMoves, 40u);
    ASSERT_EQ(appended.GetSize(), 20000u);
    ASSERT_EQ(inserted.GetSize(), 20000u);
    for (u32 i = 0; i < 4000; ++i) {
        // The first two bytes of a record hold its index, low byte first. Inserting at the front
        // reverses the order, so record i lies at position 3999 - i: record 0 ends up at byte
        // 19,995.
        EXPECT_EQ(appended.GetData()[5 * i] | appended.GetData()[5 * i + 1] << 8, int(i & 0xFFFF));
        EXPECT_EQ(inserted.GetData()[5 * (3999 - i)] | inserted.GetData()[5 * (3999 - i) + 1] << 8, int(i & 0xFFFF));
    }
    // Bytes taken from the buffer itself survive its growth.
    Buffer self = Make("abcd");
    // The capacity goes 4, 8, 12, 18, 27, 27, 40, so the source block is replaced in some rounds
    // and stays put in others. Both cases must copy the same four bytes.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(self.AddDataGeometric(4, self.GetData()));
    EXPECT_EQ(Text(self).substr(0, 12), "abcdabcdabcd");
    EXPECT_EQ(self.GetSize(), 28u);
}

// Each row edits a fresh "0123456789", so rows do not depend on each other. Positions beyond the
// end are cut to the end for insertion and removal, and an inverted range removes nothing. The
// rows using the buffer's own bytes matter most: growth or shifting the tail can displace the
// source before it is copied.
TEST(Buffer, RangeEditing) {
    const struct {
        const char* name;
        void (*edit)(Buffer&);
        const char* expected;
    } cases[] = {
        {"insert", [](Buffer& b) { EXPECT_TRUE(b.InsertDataAt(2, "XY", 3)); }, "012XY3456789"},
        {"insert at end", [](Buffer& b) { EXPECT_TRUE(b.InsertDataAt(2, "XY", 10)); }, "0123456789XY"},
        {"insert beyond end", [](Buffer& b) { EXPECT_TRUE(b.InsertDataAt(2, "XY", 99)); }, "0123456789XY"},
        {"insert null", [](Buffer& b) { EXPECT_FALSE(b.InsertDataAt(2, nullptr, 3)); }, "0123456789"},
        {"insert own bytes", [](Buffer& b) { EXPECT_TRUE(b.InsertDataAt(4, b.GetData() + 6, 1)); },
         "06789123456789"},
        {"hole", [](Buffer& b) {
             // The hole's bytes are unspecified, so they are filled before the whole text is
             // compared.
             EXPECT_TRUE(b.InsertHoleAt(2, 1));
             std::memcpy(b.GetData() + 1, "__", 2);
         },
         "0__123456789"},
        {"write inside", [](Buffer& b) { EXPECT_TRUE(b.WriteDataAt(3, "abc", 2)); }, "01abc56789"},
        {"write past end", [](Buffer& b) { EXPECT_TRUE(b.WriteDataAt(4, "abcd", 8)); }, "01234567abcd"},
        {"write at end", [](Buffer& b) { EXPECT_TRUE(b.WriteDataAt(2, "ab", 10)); }, "0123456789ab"},
        {"write own bytes", [](Buffer& b) { EXPECT_TRUE(b.WriteDataAt(10, b.GetData(), 5)); }, "012340123456789"},
        {"append own bytes", [](Buffer& b) { EXPECT_TRUE(b.AddData(10, b.GetData())); }, "01234567890123456789"},
        {"remove left", [](Buffer& b) { b.RemoveLeft(3); }, "3456789"},
        {"remove all", [](Buffer& b) { b.RemoveLeft(50); }, ""},
        {"remove mid", [](Buffer& b) { b.RemoveMid(2, 5); }, "0156789"},
        {"remove mid past end", [](Buffer& b) { b.RemoveMid(8, 50); }, "01234567"},
        {"remove empty range", [](Buffer& b) { b.RemoveMid(5, 2); }, "0123456789"},
        {"mid into itself", [](Buffer& b) { EXPECT_TRUE(b.Mid(2, 5, &b)); }, "234"},
    };
    for (const auto& c : cases) {
        Buffer buffer = Make("0123456789");
        c.edit(buffer);
        EXPECT_EQ(Text(buffer), c.expected) << c.name;
    }
    // Writing beyond the end differs from inserting there: the position is kept and the gap is
    // zeroed. Writing at 5 into two bytes gives three zeros and a size of 6. The expected string
    // needs its explicit length because of those zeros.
    Buffer gap = Make("ab");
    EXPECT_TRUE(gap.WriteDataAt(1, "z", 5));
    EXPECT_EQ(Text(gap), std::string("ab\0\0\0z", 6));
}

// FindData returns the absolute position of the first match starting at or after the given offset.
// Searching "abc" from 1 skips the match at 0 and gives 3; from 4 no match is left. A pattern
// longer than the data, or a start at its end, must give kInvalidIndex without reading past the
// block.
TEST(Buffer, FindAndMid) {
    const Buffer buffer = Make("abcabcxyz");
    const struct {
        const char* pattern;
        u32 from;
        u32 expected;
    } cases[] = {
        {"xyz", 0, 6}, {"abc", 1, 3}, {"abc", 4, kInvalidIndex}, {"a", 9, kInvalidIndex},
        {"z", 8, 8},   {"q", 0, kInvalidIndex}, {"abcabcxyzq", 0, kInvalidIndex},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buffer.FindData(static_cast<u32>(std::strlen(c.pattern)),
                                  reinterpret_cast<const u8*>(c.pattern), c.from),
                  c.expected)
            << c.pattern << " " << c.from;
    }
    EXPECT_EQ(buffer.FindData(1, nullptr, 0), kInvalidIndex);
    Buffer out = Make("old content that is longer");
    // The second argument of Mid is an exclusive end, not a length: 3 to 6 yields three bytes. An
    // end past the data is cut to it, and an inverted range succeeds with an empty result. The
    // longer old content of the target must not remain behind.
    EXPECT_TRUE(buffer.Mid(3, 6, &out));
    EXPECT_EQ(Text(out), "abc");
    EXPECT_TRUE(buffer.Mid(7, 100, &out));
    EXPECT_EQ(Text(out), "yz");
    EXPECT_TRUE(buffer.Mid(6, 2, &out));
    EXPECT_EQ(Text(out), "");
    EXPECT_FALSE(buffer.Mid(0, 1, nullptr));
}

// The key is combined by exclusive or, so applying it to zeros exposes the key bytes used, and
// applying it twice with the same arguments restores the data. The last argument is the position
// in the key at which the first affected byte starts: phase 2 gives 0x44, 0x88, then wraps to
// 0x11.
TEST(Buffer, ApplyKey) {
    const u8 key[] = {0x11, 0x22, 0x44, 0x88};
    Buffer buffer;
    const u8 zeros[6] = {};
    buffer.AddData(6, zeros);
    buffer.ApplyKey(4, key, 0, 3, 2);
    const u8 phased[] = {0x44, 0x88, 0x11, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer.GetData(), phased, 6), 0);
    buffer.ApplyKey(4, key, 0, 3, 2);
    EXPECT_EQ(std::memcmp(buffer.GetData(), zeros, 6), 0);

    // Offset and count are cut to the data; a phase may exceed the key length.
    buffer.ApplyKey(4, key, 4, 100, 5);
    // From offset 4 only two of the 100 bytes exist, and phase 5 in a key of 4 is position 1,
    // hence 0x22 and 0x44.
    const u8 tail[] = {0, 0, 0, 0, 0x22, 0x44};
    EXPECT_EQ(std::memcmp(buffer.GetData(), tail, 6), 0);
    // A start at the end of the data, an empty key and a null key each leave the data alone. The
    // empty key needs its own guard, as a phase cannot be reduced modulo zero.
    buffer.ApplyKey(4, key, 6, 10, 0);
    buffer.ApplyKey(0, key, 0, 10, 0);
    buffer.ApplyKey(4, nullptr, 0, 10, 0);
    EXPECT_EQ(std::memcmp(buffer.GetData(), tail, 6), 0);

    const std::string text = "The quick brown fox jumps over the lazy dog";
    Buffer scrambled = Make(text);
    scrambled.ApplyKey(3, "key", 5, 30, 1);
    EXPECT_NE(Text(scrambled), text);
    scrambled.ApplyKey(3, "key", 5, 30, 1);
    EXPECT_EQ(Text(scrambled), text);
}

TEST(Buffer, Assignment) {
    Buffer target = Make("12345");
    const u8* block = target.GetData();
    target = Make("abcde");
    // Content that fits the target exactly is copied into the block it already owns. The shorter
    // "xy" below instead leaves a capacity of 2, so assignment does not retain spare room.
    EXPECT_EQ(target.GetData(), block);
    EXPECT_EQ(Text(target), "abcde");
    target = Make("xy");
    EXPECT_EQ(Text(target), "xy");
    EXPECT_EQ(target.GetCapacity(), 2u);
    const Buffer& same = target;
    // Assigning a buffer to itself must keep its bytes; releasing the target's block before
    // copying would destroy the source.
    target = same;
    EXPECT_EQ(Text(target), "xy");
    target = Buffer();
    EXPECT_EQ(target.GetSize(), 0u);
    const Buffer copy(Make("copied"));
    EXPECT_EQ(Text(copy), "copied");
}

// The warning callback is a plain function pointer and cannot carry state, so the messages go to
// this global list. The test that uses it clears it first.
std::vector<std::string> gWarnings;
void RecordWarning(int, const char* text) { gWarnings.emplace_back(text); }

TEST(Buffer, FailedGrowthWarnsAndChangesNothing) {
    gWarnings.clear();
    Log::SetWarningCallback(&RecordWarning);
    Buffer buffer = Make("abc");
    {
        FailingAllocator failing;
        // Three refused operations must give three warnings, in this order. The first needs 3 + 3
        // = 6 bytes, the number its message has to name.
        EXPECT_FALSE(buffer.AddData(3, "def"));
        EXPECT_FALSE(buffer.InsertDataAt(1, "x", 0));
        EXPECT_FALSE(buffer.Realloc(100));
    }
    // The callback is removed before the checks, so warnings from later code do not reach the
    // list.
    Log::SetWarningCallback(nullptr);
    EXPECT_EQ(Text(buffer), "abc");
    EXPECT_EQ(buffer.GetCapacity(), 3u);
    ASSERT_EQ(gWarnings.size(), 3u);
    EXPECT_NE(gWarnings[0].find("Not enough memory to allocate buffer (6 bytes requested)"), std::string::npos);
}

// A subclass that allocates its blocks itself, as the animation key buffer does.
class CountingBuffer : public Buffer {
public:
    u32 iAllocations = 0;

protected:
    // Counts the request whether or not it succeeds, then leaves the allocation to the base class.
    bool AllocArray(u8*& out, u32 bytes) override {
        ++iAllocations;
        return Buffer::AllocArray(out, bytes);
    }
};

TEST(Buffer, BlocksComeFromTheVirtualAllocator) {
    CountingBuffer buffer;
    buffer.AddData(4, "abcd");
    buffer.AddData(4, "efgh");
    Buffer source = Make("0123456789");
    EXPECT_TRUE(source.Mid(0, 5, &buffer));
    // The two appends each grow the block, to 4 and then 8 bytes. Mid writes its 5 bytes into that
    // existing room, so it adds no third allocation.
    EXPECT_EQ(buffer.iAllocations, 2u);
    EXPECT_EQ(Text(buffer), "01234");
}

TEST(Buffer, FileRoundTrip) {
    // One and a half chunks plus 17 bytes make the transfer loop run more than once and end on a
    // partial chunk. The fill pattern makes a lost, repeated or shifted chunk visible.
    std::string big(3 * Buffer::kFileChunkSize / 2 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 7);
    const TempFile file("");
    Buffer written = Make(big);
    ASSERT_TRUE(written.DumpToFile(file.Path()));
    Buffer loaded;
    ASSERT_TRUE(loaded.LoadFromFile(file.Path(), 0, 0));
    EXPECT_EQ(loaded.GetSize(), big.size());
    // Compared as a boolean so that a mismatch does not print both large strings.
    EXPECT_TRUE(Text(loaded) == big);
    ASSERT_TRUE(Make("tail").AppendToFile(file.Path()));
    // Reading from the old length to the end must give just the appended bytes, which shows that
    // the file was extended and not rewritten.
    ASSERT_TRUE(loaded.LoadFromFile(file.Path(), static_cast<u32>(big.size()), 0));
    EXPECT_EQ(Text(loaded), "tail");
    EXPECT_FALSE(written.DumpToFile(nullptr));
    EXPECT_FALSE(written.DumpToFile("/nonexistent-folder/file"));
}

TEST(Buffer, LoadFromFileRanges) {
    const TempFile file("0123456789");
    // A length of 0 means the rest of the file, and then an empty rest counts as failure. An
    // explicit length is only an upper limit, so even reading nothing succeeds.
    const struct {
        u32 offset;
        u32 length;
        bool loaded;
        const char* expected;
    } cases[] = {
        {0, 0, true, "0123456789"},
        {3, 0, true, "3456789"},
        {10, 0, false, ""},  // offset at the end of the file with the whole rest asked for
        {11, 0, false, ""},
        {2, 4, true, "2345"},
        {6, 10, true, "6789"},  // a short read of an explicit length keeps what was read
        {10, 4, true, ""},
        {50, 4, true, ""},
    };
    for (const auto& c : cases) {
        // Starting with old content shows that a load discards it even when it fails.
        Buffer buffer = Make("previous");
        EXPECT_EQ(buffer.LoadFromFile(file.Path(), c.offset, c.length), c.loaded) << c.offset << " " << c.length;
        EXPECT_EQ(Text(buffer), c.expected) << c.offset << " " << c.length;
    }
    Buffer buffer;
    // The cast picks between the path and the stream overload, which a bare null pointer would
    // leave ambiguous.
    EXPECT_FALSE(buffer.LoadFromFile(static_cast<const char*>(nullptr), 0, 0));
    EXPECT_FALSE(buffer.LoadFromFile("/nonexistent-folder/file", 0, 0));
    EXPECT_FALSE(buffer.LoadFromFile(static_cast<FILE*>(nullptr), 0, 0));
}

// A stream that claims more bytes than it delivers, as a file truncated while being read does.
struct ShortStream {
    // Seeking to the end reports iClaimed, while reading stops at iDelivered. Both work from
    // iPosition, which has to start at 0.
    long iClaimed;
    long iDelivered;
    long iPosition;
};

// The stream keeps a pointer to the given object as its cookie, so that object must outlive the
// returned FILE.
FILE* OpenShortStream(ShortStream& stream) {
    cookie_io_functions_t functions = {};
    functions.read = [](void* cookie, char* out, size_t size) -> ssize_t {
        ShortStream& s = *static_cast<ShortStream*>(cookie);
        const long available = s.iDelivered - s.iPosition;
        // After a seek beyond the delivered bytes the difference is negative; it has to become 0,
        // which stdio takes as end of file, before the conversion to an unsigned size.
        const size_t n = available > 0 ? std::min(size, static_cast<size_t>(available)) : 0;
        std::memset(out, 'r', n);
        s.iPosition += static_cast<long>(n);
        return static_cast<ssize_t>(n);
    };
    // The new position is written back through offset, as fopencookie requires; this is how a size
    // query by seeking to the end arrives at the claimed length.
    functions.seek = [](void* cookie, off64_t* offset, int whence) -> int {
        ShortStream& s = *static_cast<ShortStream*>(cookie);
        s.iPosition = (whence == SEEK_END ? s.iClaimed : whence == SEEK_CUR ? s.iPosition : 0) + *offset;
        *offset = s.iPosition;
        return 0;
    };
    return fopencookie(&stream, "r", functions);
}

TEST(Buffer, ShortReadOfTheWholeFileFails) {
    ShortStream whole = {100, 60, 0};
    FILE* file = OpenShortStream(whole);
    ASSERT_NE(file, nullptr);
    Buffer buffer = Make("previous");
    // The size query says 100 but only 60 bytes arrive, so the load fails and drops both the
    // partial data and the block.
    EXPECT_FALSE(buffer.LoadFromFile(file, 0, 0));
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
    // With an explicit length the bytes that came are kept.
    EXPECT_TRUE(buffer.LoadFromFile(file, 10, 80));
    EXPECT_EQ(Text(buffer), std::string(50, 'r'));
    fclose(file);
}

TEST(CommandBuffer, ReadsPastTheEndYieldZero) {
    CommandBuffer buffer;
    EXPECT_EQ(buffer.ReadU32(), 0u);  // empty: no data block at all
    EXPECT_EQ(buffer.ReadU8(), 0u);
    // Puts the reader back at the start before data is added, whatever the failed reads did to the
    // position.
    buffer.SetReadOffset(0);
    const u32 word = 0xA1B2C3D4u;
    const float number = 2.5f;
    buffer.AddData(4, &word);
    buffer.AddData(4, &number);
    buffer.AddData(3, "xyz");
    EXPECT_EQ(buffer.ReadU32(), word);
    EXPECT_EQ(buffer.ReadFloat(), number);
    EXPECT_EQ(buffer.ReadU8(), 'x');
    EXPECT_EQ(buffer.GetUnreadSize(), 2u);
    // Nine of the eleven bytes are consumed here. A read that does not fit uses up the remainder,
    // so the position is saved to show that the last two bytes can still be read after going back.
    const u32 offset = buffer.GetReadOffset();
    EXPECT_EQ(buffer.ReadU32(), 0u);  // two bytes left: the read does not fit
    EXPECT_EQ(buffer.GetUnreadSize(), 0u);
    EXPECT_EQ(buffer.ReadU8(), 0u);
    buffer.SetReadOffset(offset);
    char rest[2];
    EXPECT_TRUE(buffer.ReadData(2, rest));
    EXPECT_EQ(std::string(rest, 2), "yz");
    // Adding 4 to this offset in 32 bits would wrap to 2 and look like a valid position. The read
    // must yield zero instead, and the offset stops at the largest value.
    buffer.SetReadOffset(0xFFFFFFFEu);
    EXPECT_EQ(buffer.ReadU32(), 0u);
    EXPECT_EQ(buffer.GetReadOffset(), 0xFFFFFFFFu);
}

}  // namespace
