// The curve record of animation clip files: every form read from records written from the
// record's tables (legacy, raw, compressed with every frame width and both rotation codings), the
// writer's choice of form, save-load round trips, and bad records (unknown key types, sizes that
// are no multiple of a key or run past the record, zero-size legacy keys, no memory).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimCurve.h"
#include "tests/support/AnimCurveRecordWriter.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::AnimCurveRecord;
using Test::FailingAllocator;
using Test::MemoryRecordFile;
using Test::RecordBytes;

// The numeric values of these key types also pick the rows in ThreeKeys, so the tables there must
// list their samples in the same numeric order, with an empty row at index 0.
constexpr u8 kVector3 = AnimCurve::kKeyTypeVector3;
constexpr u8 kQuaternion = AnimCurve::kKeyTypeQuaternion;
constexpr u8 kFloat = AnimCurve::kKeyTypeFloat;
constexpr u8 kVector2 = AnimCurve::kKeyTypeVector2;
constexpr u8 kVector4 = AnimCurve::kKeyTypeVector4;

// A record followed by a marker, so that a test sees where the reader left the stream.
constexpr u32 kMarker = 0xC0FFEE11u;

// Outcome of one load. iMarker equals kMarker when the reader left the stream exactly at the end
// of the record, which is how a test notices bytes read too many or too few.
struct Loaded {
    bool bResult;
    u32 iMarker;
    AnimCurve oCurve;
};

// One in-memory file for every record of the suite, emptied before each use.
MemoryRecordFile& ScratchFile() {
    // The file is shared by LoadRecord, SaveCurve and the tests that use it directly, so each use
    // replaces what an earlier one left there. Anything needed later has to be copied out first,
    // as SaveCurve does by returning the contents by value.
    static MemoryRecordFile file;
    return file;
}

Loaded LoadRecord(const RecordBytes& record, u8 version, AnimCurve curve = AnimCurve()) {
    MemoryRecordFile& file = ScratchFile();
    RecordBytes bytes = record;
    bytes.U32(kMarker);
    file.Load(bytes.Get());
    // Members of a braced initialiser are evaluated from left to right, so Load has filled the
    // curve before it is copied into oCurve. Moving oCurve ahead of bResult in the struct would
    // copy the curve while it is still unread.
    Loaded loaded{curve.Load(file.Get(), version), 0, curve};
    file.Get() >> loaded.iMarker;
    return loaded;
}

std::vector<u8> SaveCurve(AnimCurve& curve, bool compress) {
    MemoryRecordFile& file = ScratchFile();
    // Emptying the file first makes the returned bytes exactly what this one Save wrote.
    file.Load({});
    EXPECT_TRUE(curve.Save(file.Get(), compress));
    return file.Contents();
}

// The keys as frames and value components, for comparing curves.
std::vector<std::vector<float>> Keys(const AnimCurve& curve) {
    std::vector<std::vector<float>> keys;
    // A key in memory is a 4-byte frame followed by 4-byte floats, so a Vector3 key of 16 bytes
    // gives (16 - 4) / 4 = 3 components. A curve without a key type may have size 0, where the
    // unsigned subtraction would wrap to a huge count, hence the guard.
    const u32 components = curve.GetKeySize() ? (curve.GetKeySize() - 4) / 4 : 0;
    for (u32 i = 0; i < curve.GetKeyCount(); ++i) {
        std::vector<float> key{float(curve.GetKeyFrameAt(i))};
        float value[4] = {};
        Vector2 v2;
        Vector3 v3;
        Vector4 v4;
        Quaternion q;
        // The chain finds the value type by trial and relies on every overload returning false for
        // keys of another type. The float branch is empty because the call has already written
        // value[0].
        if (curve.GetKeyValueAt(i, value[0])) {
        } else if (curve.GetKeyValueAt(i, v2)) {
            std::memcpy(value, &v2, sizeof(v2));
        } else if (curve.GetKeyValueAt(i, v3)) {
            std::memcpy(value, &v3, sizeof(v3));
        } else if (curve.GetKeyValueAt(i, v4)) {
            std::memcpy(value, &v4, sizeof(v4));
        } else if (curve.GetKeyValueAt(i, q)) {
            std::memcpy(value, &q, sizeof(q));
        }
        // Only the components the type really has are appended: a Vector2 key becomes {frame, x,
        // y}, without the zero tail of the buffer.
        key.insert(key.end(), value, value + components);
        keys.push_back(key);
    }
    return keys;
}

// Gives the expected side in the same layout as the overload for curves. Frames become floats on
// both sides, so large frames that differ by less than one float step would compare equal.
std::vector<std::vector<float>> Keys(const AnimCurveRecord& record) {
    std::vector<std::vector<float>> keys;
    for (const AnimCurveRecord::Key& key : record.aKeys) {
        std::vector<float> k{float(key.iFrame)};
        k.insert(k.end(), key.aValue.begin(), key.aValue.end());
        keys.push_back(k);
    }
    return keys;
}

void ExpectKeysNear(const std::vector<std::vector<float>>& expected, const std::vector<std::vector<float>>& actual,
                    float tolerance) {
    // A failed ASSERT leaves only this helper, and the calling test goes on. It also needs a
    // function returning void, so the helper cannot hand back a result.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(expected[i].size(), actual[i].size()) << i;
        // Element 0 is the frame and has to match exactly; the tolerance applies to the value
        // components alone. A tolerance of 0 makes those exact too.
        EXPECT_EQ(expected[i][0], actual[i][0]) << i;
        for (size_t c = 1; c < expected[i].size(); ++c) EXPECT_NEAR(expected[i][c], actual[i][c], tolerance) << i;
    }
}

// Builds keys at frame 0, at half of lastFrame rounded down, and at lastFrame; 255 gives 0, 127
// and 255. lastFrame must be at least 2, or two keys would share a frame. The first and last
// values are equal and the middle one differs, so the curve is not constant. Both rotation samples
// have unit length, for example 0.36 + 0.64 = 1, so normalising changes them by rounding at most.
AnimCurveRecord ThreeKeys(u8 type, u32 lastFrame) {
    static const std::vector<float> values[] = {{}, {1, -2, 3}, {0, 0.6f, 0, 0.8f}, {1.5f}, {1, 2}, {1, 2, 3, 4}};
    static const std::vector<float> others[] = {{}, {4, 5, -6}, {0.48f, 0, 0.6f, 0.64f}, {-2}, {3, 4}, {5, 6, 7, 8}};
    AnimCurveRecord record;
    record.iKeyType = type;
    record.Add(0, values[type]).Add(lastFrame / 2, others[type]).Add(lastFrame, values[type]);
    return record;
}

TEST(AnimCurveRecordTest, ReadsEveryFormOfEveryKeyType) {
    struct Case {
        const char* name;
        u8 type;
        u32 version;
        u8 flags;
        u32 lastFrame;
        float tolerance;
    };
    // Several rows end at the largest frame of their width, 255 for one byte and 65535 for two,
    // while 4000000000 fits an unsigned 32-bit number but not a signed one. The tolerance is 0 for
    // plain floats, 2e-4 for coded rotations, and 1e-7 for rotations kept as floats in the
    // compressed form, because reading that form normalises them.
    const Case cases[] = {
        {"legacy v3 Vector3", kVector3, 3, 0, 65535, 0},
        {"legacy v0 rotation", kQuaternion, 0, 0, 300, 0},
        {"legacy v2 float", kFloat, 2, 0, 40, 0},
        {"raw v4 Vector2", kVector2, 4, 0, 100000, 0},
        {"raw v5 Vector4", kVector4, 5, 0, 7, 0},
        {"raw v6 Vector3", kVector3, 6, 0, 70000, 0},
        {"v6 u8 frames", kVector3, 6, 0x01, 255, 0},
        {"v6 u16 frames", kFloat, 6, 0x02, 65535, 0},
        {"v6 u8 wins over u16", kVector2, 6, 0x03, 200, 0},
        {"v6 u32 frames", kVector4, 6, 0x10, 4000000000u, 0},
        {"v6 rotation smallest three", kQuaternion, 6, 0x09, 90, 2e-4f},
        {"v6 rotation xyz", kQuaternion, 6, 0x06, 60000, 2e-4f},
        {"v6 rotation as floats", kQuaternion, 6, 0x02, 600, 1e-7f},
        {"v7 reads as v6", kVector3, 7, 0x01, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimCurveRecord record = ThreeKeys(c.type, c.lastFrame);
        record.iFlags = c.flags;
        const Loaded loaded = LoadRecord(record.Write(c.version), u8(c.version));
        EXPECT_TRUE(loaded.bResult);
        EXPECT_EQ(kMarker, loaded.iMarker);
        EXPECT_EQ(c.type, loaded.oCurve.GetKeyType());
        ExpectKeysNear(Keys(record), Keys(loaded.oCurve), c.tolerance);
        EXPECT_FALSE(loaded.oCurve.IsConstant());
    }

    // Raw keys are taken as they are: unnormalised rotations keep their length through the blend.
    AnimCurveRecord raw;
    raw.iKeyType = kQuaternion;
    // Frame 1 of 0 to 4 is a quarter of the way. The keys are perpendicular, so the angle is 90
    // degrees and its sine of 1 drops out of the weights. With length 2 kept, z is 2 * 0.3827 =
    // 0.7654 and w is 2 * 0.9239 = 1.8478; keys normalised on loading would give half of that.
    raw.Add(0, {0, 0, 0, 2}).Add(4, {0, 0, 2, 0});
    const Loaded loaded = LoadRecord(raw.Write(5), 5);
    Quaternion q;
    ASSERT_TRUE(loaded.oCurve.EvaluateInternal(1.0f, q));
    const float wa = std::sin(0.75f * 1.5707964f), wb = std::sin(0.25f * 1.5707964f);
    EXPECT_NEAR(0.0f, q.x, 1e-6f);
    EXPECT_NEAR(2.0f * wb, q.z, 1e-6f);
    EXPECT_NEAR(2.0f * wa, q.w, 1e-6f);
}

TEST(AnimCurveRecordTest, CompressedKeysAreSortedDeduplicatedAndNormalised) {
    AnimCurveRecord record;
    record.iKeyType = kQuaternion;
    record.iFlags = 0x01;
    // The keys are out of order, two share frame 20, and two are not of unit length. The first key
    // read for a frame wins, so frame 20 gives (0, 0, 0, 1) and not (1, 0, 0, 0), and (0, 4, 0, 3)
    // is divided by its length of 5.
    record.Add(20, {0, 0, 0, 3}).Add(5, {0, 4, 0, 3}).Add(20, {1, 0, 0, 0});
    const Loaded loaded = LoadRecord(record.Write(6), 6);
    ExpectKeysNear({{5, 0, 0.8f, 0, 0.6f}, {20, 0, 0, 0, 1}}, Keys(loaded.oCurve), 0);

    // The raw form keeps the file's order and values.
    record.iFlags = 0;
    const Loaded raw = LoadRecord(record.Write(6), 6);
    ExpectKeysNear(Keys(record), Keys(raw.oCurve), 0);
}

TEST(AnimCurveRecordTest, WriterPicksTheNarrowestForm) {
    struct Case {
        u8 type;
        u32 lastFrame;
        bool compress;
        u8 flags;
        u32 keySize;
    };
    // The key size is frame bytes plus value bytes: a Vector3 takes 1 + 12 = 13 up to frame 255
    // and 2 + 12 = 14 up to 65535. Beyond that the frame needs 4 bytes and compression gains
    // nothing for float values, so the raw form with flags 0 is expected. Rotations still gain,
    // since their coded value takes 6 bytes: 4 + 6 = 10 instead of 20.
    const Case cases[] = {
        {kVector3, 255, true, 0x01, 13},     {kVector3, 256, true, 0x02, 14},      {kVector3, 65535, true, 0x02, 14},
        {kVector3, 65536, true, 0x00, 16},   {kFloat, 65536, true, 0x00, 8},       {kQuaternion, 200, true, 0x09, 7},
        {kQuaternion, 65535, true, 0x0A, 8}, {kQuaternion, 65536, true, 0x08, 10}, {kVector2, 9, false, 0x00, 12},
        {kQuaternion, 9, false, 0x00, 20},   {kVector4, 1000, true, 0x02, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " last " << c.lastFrame);
        const AnimCurveRecord written = ThreeKeys(c.type, c.lastFrame);
        // The source is a raw record, so the curve holds the sample values unchanged and any
        // coding seen below comes from Save.
        AnimCurve curve = LoadRecord(written.Write(4), 4).oCurve;
        ASSERT_EQ(3u, curve.GetKeyCount());
        const std::vector<u8> bytes = SaveCurve(curve, c.compress);
        AnimCurveRecord expected = written;
        expected.iFlags = c.flags;
        EXPECT_EQ(expected.Write(6).Get(), bytes);
        ASSERT_GE(bytes.size(), 9u);
        u32 dataSize;
        // A 4-byte section length and the 1-byte key type come first, so the data size starts at
        // offset 5 and the flags follow it at offset 9. Offset 5 is unaligned for a u32, hence the
        // memcpy.
        std::memcpy(&dataSize, &bytes[5], 4);
        EXPECT_EQ(3u * c.keySize, dataSize);
        EXPECT_EQ(c.flags, bytes[9]);
        EXPECT_EQ(c.keySize, c.flags ? AnimCurve::ComputeCompressedKeySize(AnimCurve::KeyType(c.type), c.flags)
                                     : AnimCurve::ComputeKeySize(AnimCurve::KeyType(c.type)));
    }

    AnimCurve empty;
    empty.SetKeyType(AnimCurve::kKeyTypeVector3);
    // An empty curve ends after a data size of 0: no flags byte is written, whether compression is
    // asked for or not.
    EXPECT_EQ((RecordBytes().Begin().U8(kVector3).U32(0).End().Get()), SaveCurve(empty, true));
    EXPECT_EQ((RecordBytes().Begin().U8(kVector3).U32(0).End().Get()), SaveCurve(empty, false));
}

TEST(AnimCurveRecordTest, SaveThenLoadGivesTheSameKeysAndBytes) {
    for (const u8 type : {kVector3, kQuaternion, kFloat, kVector2, kVector4}) {
        // With compression on, these last frames lead to one-byte, two-byte and four-byte frames
        // in turn.
        for (const u32 lastFrame : {40u, 3000u, 70000u}) {
            for (const bool compress : {true, false}) {
                SCOPED_TRACE(testing::Message() << int(type) << " last " << lastFrame << " compress " << compress);
                AnimCurve curve = LoadRecord(ThreeKeys(type, lastFrame).Write(6), 6).oCurve;
                const std::vector<u8> first = SaveCurve(curve, compress);
                // The saved bytes already contain the section length, so they are passed on whole
                // without opening another section around them.
                AnimCurve again = LoadRecord(RecordBytes().Bytes(first), 6).oCurve;
                const bool coded = type == kQuaternion && compress;
                ExpectKeysNear(Keys(curve), Keys(again), coded ? 2e-4f : 0);
                const std::vector<u8> second = SaveCurve(again, compress);
                AnimCurve third = LoadRecord(RecordBytes().Bytes(second), 6).oCurve;
                if (!coded) {
                    EXPECT_EQ(first, second);
                    EXPECT_EQ(Keys(again), Keys(third));
                    continue;
                }
                // The rotation coder truncates toward zero: a coded number may lose one step per
                // generation, never more.
                ASSERT_EQ(first.size(), second.size());
                // The u8 operands are promoted to int, so the difference can be negative and needs
                // abs.
                for (size_t at = 0; at < first.size(); ++at) EXPECT_LE(std::abs(first[at] - second[at]), 1) << at;
                ExpectKeysNear(Keys(again), Keys(third), 5e-5f);
            }
        }
    }
}

TEST(AnimCurveRecordTest, BadRecordsReadNoKeysAndLeaveTheStreamAtTheRecordEnd) {
    AnimCurveRecord wholeKeys = ThreeKeys(kVector3, 9);
    struct Case {
        const char* name;
        RecordBytes record;
        u32 version;
        u32 keyCount;
    };
    std::vector<Case> cases;
    // The valid key types are 1 to 5; these values lie just outside that range or far above it.
    for (const u32 type : {0u, 6u, 7u, 128u, 255u}) {
        for (const u32 version : {3u, 5u, 6u}) {
            AnimCurveRecord record = ThreeKeys(kVector3, 9);
            record.iKeyType = u8(type);
            record.iFlags = 0x01;
            cases.push_back({"unknown key type", record.Write(version), version, 0});
        }
    }
    for (const u32 version : {2u, 4u, 6u}) {
        AnimCurveRecord cut = wholeKeys;
        cut.iFlags = version == 6 ? 0x01 : 0;
        // The sizes are those of a Vector3 key: 2 + 12 bytes in the legacy form, 1 + 12 compressed
        // with one-byte frames, and 4 + 12 raw. In version 2 the first cut declares 2 * 14 + 5 =
        // 33 bytes, which holds two whole keys, and the remaining 5 bytes are dropped. A size that
        // is too large is limited to the three keys present.
        const u32 keySize = version < 4 ? 14 : (version == 6 ? 13 : 16);
        cases.push_back({"size not a multiple of the key", cut.DataSize(2 * keySize + 5).Write(version), version, 2});
        cases.push_back({"size past the record", cut.DataSize(0xFFFFFFF0u).Write(version), version, 3});
        cases.push_back({"size past the record, short", cut.DataSize(4 * keySize).Write(version), version, 3});
        cases.push_back({"less than one key", cut.DataSize(keySize - 1).Write(version), version, 0});
    }
    // The section itself claims more bytes than there are.
    RecordBytes overlong;
    // The section claims 1000 bytes but holds 14: type, data size, flags and one raw float key of
    // 4 + 4 bytes. That key is still read.
    overlong.U32(1000).U8(kFloat).U32(8).U8(0).U32(3).F32(1.0f);
    cases.push_back({"section past the data", overlong, 6, 1});
    // The three bytes are the key type and only half of the 4-byte data size.
    cases.push_back({"record cut in its header", RecordBytes().U32(3).U8(kFloat).U16(8), 6, 0});

    for (Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " v" << c.version);
        MemoryRecordFile& file = ScratchFile();
        file.Load(c.record.Get());
        AnimCurve curve;
        // Load reports true even when no key could be used; it returns false only when the section
        // itself cannot be opened, as at the end of this test.
        EXPECT_TRUE(curve.Load(file.Get(), u8(c.version)));
        EXPECT_EQ(c.keyCount, curve.GetKeyCount());
        const u32 declared = c.record.Size() >= 4 ? *reinterpret_cast<const u32*>(c.record.Get().data()) : 0;
        // The stream must end at the declared section end whatever was read, so that a following
        // record is found. For the overlong section that is 1004, although the data stops long
        // before.
        EXPECT_EQ(4u + declared, file.Get().GetPosition());
    }

    // No record at all: there is no section to open.
    MemoryRecordFile empty;
    empty.Load({});
    AnimCurve curve;
    EXPECT_FALSE(curve.Load(empty.Get(), 6));
}

TEST(AnimCurveRecordTest, RunningOutOfMemoryReadsNoKeys) {
    for (const u32 version : {3u, 5u, 6u}) {
        for (const u8 flags : {u8(0), u8(0x09)}) {
            SCOPED_TRACE(testing::Message() << "v" << version << " flags " << int(flags));
            AnimCurveRecord record = ThreeKeys(kQuaternion, 30);
            record.iFlags = flags;
            MemoryRecordFile& file = ScratchFile();
            RecordBytes bytes = record.Write(version);
            bytes.U32(kMarker);
            file.Load(bytes.Get());
            // The file's own list of open sections is grown first: only the curve's memory fails.
            file.Get().BeginReadSection();
            file.Get().EndReadSection();
            // Opening the section moved the stream, so it goes back to the start for the load
            // under test.
            file.Rewind();
            AnimCurve curve;
            bool loaded;
            {
                // Allocations fail only within this block. The curve and the result are declared
                // outside it, so the checks and the marker read run with normal memory.
                FailingAllocator failing;
                loaded = curve.Load(file.Get(), u8(version));
            }
            EXPECT_TRUE(loaded);
            // A failed allocation is handled like a bad record: true, no keys, and the stream
            // placed at the next data.
            EXPECT_EQ(0u, curve.GetKeyCount());
            u32 marker = 0;
            file.Get() >> marker;
            EXPECT_EQ(kMarker, marker);
        }
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
