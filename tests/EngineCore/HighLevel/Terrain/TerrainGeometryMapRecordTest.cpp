// The geometry-map record: heights rounded to hundredths and stored by their span, the empty
// map's record, the older record with three normal bytes, interior normals left out and rebuilt,
// the round trip, and records that do not match their size or run past their section.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TerrainRecordWriter.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::GeometryRecord;
using Velmora::Test::GeometrySample;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;
typedef TerrainGeometryMap::Element Element;

constexpr u8 kU8 = TerrainGeometryMap::kFlagU8Offsets;
constexpr u8 kU16 = TerrainGeometryMap::kFlagU16Offsets;
constexpr u8 kOmitted = TerrainGeometryMap::kFlagInteriorNormalsOmitted;

std::vector<u8> Saved(TerrainGeometryMap& map) { return Velmora::Test::SavedBytes(map); }

bool LoadBytes(TerrainGeometryMap& map, const std::vector<u8>& bytes) {
    MemoryRecordFile file;
    file.Load(bytes);
    return map.Load(file.Get());
}

u32 Bits(float value) {
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The map a Load of the record gives equals the map itself, bit for bit (normal bytes that the
// record carries).
void ExpectLoadGivesBack(TerrainGeometryMap& map, const std::vector<u8>& record) {
    const bool omitted = (map.GetFlags() & kOmitted) != 0;
    const int last = map.GetSize() - 1;
    TerrainGeometryMap loaded;
    ASSERT_TRUE(LoadBytes(loaded, record));
    ASSERT_EQ(loaded.GetSize(), map.GetSize());
    EXPECT_EQ(loaded.GetUnitSize(), map.GetUnitSize());
    EXPECT_EQ(loaded.GetFlags(), map.GetFlags());
    EXPECT_EQ(loaded.GetReserved(), map.GetReserved());
    for (u8 r = 0; r < map.GetSize(); ++r) {
        for (u8 c = 0; c < map.GetSize(); ++c) {
            const Element& a = map.GetElement(c, r);
            const Element& b = loaded.GetElement(c, r);
            EXPECT_EQ(Bits(a.fHeight), Bits(b.fHeight)) << int(c) << ", " << int(r) << ": " << a.fHeight;
            if (omitted && c != 0 && r != 0 && c != last && r != last) continue;
            EXPECT_EQ(a.iNormalX, b.iNormalX);
            EXPECT_EQ(a.iNormalZ, b.iNormalZ);
        }
    }
}

TEST(TerrainGeometryMapRecordTest, HeightsAreRoundedToHundredthsAnExactHalfDown) {
    const struct {
        float fHeight, fRounded;
    } cases[] = {{0.125f, 0.12f},  {0.375f, 0.37f},   {0.126f, 0.13f},   {10.004f, 10.0f},
                 {10.005f, 10.0f}, {10.006f, 10.01f}, {-0.125f, -0.13f}, {-2.0f, -2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fHeight);
        TerrainGeometryMap map;
        ASSERT_TRUE(map.SetSize(1));
        map.SetHeight(0, 0, c.fHeight);
        const std::vector<u8> record = Saved(map);
        EXPECT_FLOAT_EQ(map.GetElement(0, 0).fHeight, c.fRounded);
        ExpectLoadGivesBack(map, record);
    }
}

// Two samples, 0 and the span (or the span's negative mirror): bytes up to 2.54, two bytes from
// 2.55 to 655.34, floats beyond. The other flag bits pass through.
TEST(TerrainGeometryMapRecordTest, TheSpanChoosesTheEncoding) {
    const struct {
        float fLow, fHigh;
        u8 iEncoding;
        u32 iSampleBytes;
    } cases[] = {{0.0f, 2.54f, kU8, 1},  {0.0f, 2.55f, kU16, 2},   {0.0f, 655.34f, kU16, 2},
                 {0.0f, 700.0f, 0, 4},   {-700.0f, -0.5f, 0, 4},   {-12.5f, -10.0f, kU8, 1},
                 {-3.0f, -1.0f, kU8, 1}, {100.0f, 100.0f, kU8, 1}, {1000.0f, 1003.2f, kU16, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fLow << " to " << c.fHigh);
        TerrainGeometryMap map;
        ASSERT_TRUE(map.SetSize(2));
        map.SetFlags(0x43);  // both offset bits set beforehand, and an unknown bit
        map.SetHeight(0, 0, c.fLow);
        map.SetHeight(1, 0, (c.fLow + c.fHigh) / 2);
        map.SetHeight(0, 1, c.fHigh);
        map.SetHeight(1, 1, c.fLow);
        EXPECT_EQ(map.ComputeMaxHeight(), c.fHigh);
        const std::vector<u8> record = Saved(map);
        EXPECT_EQ(map.GetFlags(), 0x40 | c.iEncoding);
        const u32 minimumBytes = c.iEncoding ? 4 : 0;
        ASSERT_EQ(record.size(), 5 + minimumBytes + 2 + 4 * (c.iSampleBytes + 2));
        if (c.iEncoding) {
            float minimum;
            std::memcpy(&minimum, &record[5], 4);
            EXPECT_EQ(minimum, c.fLow);
        }
        EXPECT_FLOAT_EQ(map.GetElement(0, 1).fHeight, c.fHigh);
        ExpectLoadGivesBack(map, record);
    }
}

TEST(TerrainGeometryMapRecordTest, TheEmptyMapsRecord) {
    TerrainGeometryMap map;
    map.SetUnitSize(3);
    map.SetReserved(7);
    GeometryRecord expected;
    expected.iUnitSize = 3;
    expected.iFlags = kU8;
    expected.iReserved = 7;
    expected.fMinimum = FLT_MAX;
    EXPECT_EQ(Saved(map), Velmora::Test::GeometryMapRecord(expected).Get());
    TerrainGeometryMap loaded;
    ASSERT_TRUE(loaded.SetSize(4));
    ASSERT_TRUE(LoadBytes(loaded, Saved(map)));
    EXPECT_EQ(loaded.GetSize(), 0);
    EXPECT_EQ(loaded.GetElementCount(), 0u);
}

// Version 0 keeps the stored upward byte; later versions rebuild it as the upward root.
TEST(TerrainGeometryMapRecordTest, NormalBytesByVersion) {
    const struct {
        s8 iX, iY, iZ;
        s8 iRebuiltY;
    } cases[] = {{0, 5, 0, 127},    {127, 1, 0, 0},     {50, -3, 60, 100},  {-90, 0, 90, 0}, {-128, 9, 0, 0},
                 {-11, 40, 7, 126}, {127, 127, 127, 0}, {0, -127, -127, 0}, {1, 0, 1, 126}};
    for (const u8 version : {u8(0), u8(1), u8(2)}) {
        GeometryRecord record;
        record.iVersion = version;
        record.iSize = 3;
        record.iUnitSize = 5;
        record.iFlags = 0x20;
        record.iReserved = 4;
        for (const auto& c : cases) {
            GeometrySample s;
            s.fHeight = float(c.iX);
            s.iX = c.iX;
            s.iY = c.iY;
            s.iZ = c.iZ;
            record.aSamples.push_back(s);
        }
        TerrainGeometryMap map;
        ASSERT_TRUE(LoadBytes(map, Velmora::Test::GeometryMapRecord(record).Get()));
        EXPECT_EQ(map.GetUnitSize(), 5);
        EXPECT_EQ(map.GetFlags(), 0x20);
        EXPECT_EQ(map.GetReserved(), 4);
        for (u8 i = 0; i < 9; ++i) {
            SCOPED_TRACE(testing::Message() << "version " << int(version) << ", sample " << int(i));
            const Element& e = map.GetElement(i % 3, i / 3);
            EXPECT_EQ(e.fHeight, float(cases[i].iX));
            EXPECT_EQ(e.iNormalX, cases[i].iX);
            EXPECT_EQ(e.iNormalZ, cases[i].iZ);
            EXPECT_EQ(e.iNormalY, version == 0 ? cases[i].iY : cases[i].iRebuiltY);
        }
    }
}

// With flag bit 3 the record leaves out the interior normals: the border keeps its stored ones
// and the interior is rebuilt from the heights, straight up on a flat map.
TEST(TerrainGeometryMapRecordTest, InteriorNormalsLeftOutAndRebuilt) {
    GeometryRecord record;
    record.iSize = 4;
    record.iFlags = kU16 | kOmitted;
    record.fMinimum = 2.0f;
    for (u32 i = 0; i < 16; ++i) {
        GeometrySample s;
        s.iOffset = 300;
        s.iX = s8(i);
        s.iZ = s8(-int(i));
        record.aSamples.push_back(s);
    }
    const RecordBytes bytes = Velmora::Test::GeometryMapRecord(record);
    ASSERT_EQ(bytes.Size(), 11 + 12 * 4 + 4 * 2u);
    TerrainGeometryMap map;
    ASSERT_TRUE(LoadBytes(map, bytes.Get()));
    for (u8 r = 0; r < 4; ++r) {
        for (u8 c = 0; c < 4; ++c) {
            const Element& e = map.GetElement(c, r);
            const int i = c + 4 * r;
            EXPECT_FLOAT_EQ(e.fHeight, 5.0f);
            if (c == 0 || r == 0 || c == 3 || r == 3) {
                EXPECT_EQ(e.iNormalX, i);
                EXPECT_EQ(e.iNormalZ, -i);
            } else {
                EXPECT_EQ(e.iNormalX, 0);
                EXPECT_EQ(e.iNormalY, 127);
                EXPECT_EQ(e.iNormalZ, 0);
            }
        }
    }
    // Saved again: one height, so byte offsets above it, and the border normals as they came.
    for (GeometrySample& s : record.aSamples) s.iOffset = 0;
    record.iFlags = kU8 | kOmitted;
    record.fMinimum = 5.0f;
    EXPECT_EQ(Saved(map), Velmora::Test::GeometryMapRecord(record).Get());
}

// After Save the map holds exactly what a Load of its record gives, in every encoding, with and
// without the interior normals.
TEST(TerrainGeometryMapRecordTest, AfterSaveTheMapEqualsWhatLoadGivesBack) {
    const struct {
        const char* szWhat;
        float fBase, fAmplitude;
    } cases[] = {
        {"bytes", 10.0f, 1.2f}, {"two bytes", 37.0f, 250.0f}, {"floats", -5.0f, 900.0f}, {"negative", -80.0f, 2.0f}};
    for (const auto& c : cases) {
        for (const u8 flags : {u8(0), kOmitted}) {
            SCOPED_TRACE(testing::Message() << c.szWhat << ", flags " << int(flags));
            TerrainGeometryMap map;
            ASSERT_TRUE(map.SetSize(9));
            map.SetUnitSize(2);
            map.SetFlags(flags);
            for (u8 r = 0; r < 9; ++r)
                for (u8 col = 0; col < 9; ++col)
                    map.SetHeight(col, r, c.fBase + c.fAmplitude * std::sin(0.7f * col + 1.3f * r + 0.01f * col * r));
            map.ComputeNormals(false);
            const std::vector<u8> record = Saved(map);
            ExpectLoadGivesBack(map, record);
            // A second save of the loaded map writes the same record.
            TerrainGeometryMap loaded;
            ASSERT_TRUE(LoadBytes(loaded, record));
            EXPECT_EQ(Saved(loaded), record);
        }
    }
}

// Heights of -0 (a float record may hold them) are stored from a lowest height of +0, so that the
// loaded map, whose heights decode to +0, saves the same record again.
TEST(TerrainGeometryMapRecordTest, MinusZeroHeightsSaveAlikeTwice) {
    TerrainGeometryMap map;
    ASSERT_TRUE(map.SetSize(3));
    for (u8 r = 0; r < 3; ++r)
        for (u8 c = 0; c < 3; ++c) map.SetHeight(c, r, c == 1 && r == 1 ? 0.5f : -0.0f);
    const std::vector<u8> record = Saved(map);
    TerrainGeometryMap loaded;
    ASSERT_TRUE(LoadBytes(loaded, record));
    EXPECT_EQ(Saved(loaded), record);
}

// A count other than size x size: every sample of the record is read past and the map stays empty
// (a size of 255 with no sample holds nothing). The cursor ends after the record.
TEST(TerrainGeometryMapRecordTest, CountsThatDoNotMatchTheSize) {
    const struct {
        u8 iSize;
        u32 iCount;
        u8 iFlags;
    } cases[] = {{2, 6, 0}, {3, 2, kU8}, {255, 0, 0}, {0, 3, kU16}, {1, 1, kOmitted}, {3, 12, kOmitted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.iSize) << " with " << c.iCount);
        GeometryRecord record;
        record.iSize = c.iSize;
        record.iFlags = c.iFlags;
        record.fMinimum = 1.0f;
        for (u32 i = 0; i < c.iCount; ++i) {
            GeometrySample s;
            s.fHeight = float(i + 1);
            s.iOffset = (i + 1) * 100;
            s.iX = 40;
            record.aSamples.push_back(s);
        }
        RecordBytes bytes = Velmora::Test::GeometryMapRecord(record);
        bytes.U8(0xAB);
        MemoryRecordFile file;
        file.Load(bytes.Get());
        TerrainGeometryMap map;
        ASSERT_TRUE(map.Load(file.Get()));
        EXPECT_EQ(file.Get().GetPosition(), bytes.Size() - 1);
        const bool whole = c.iCount == u32(c.iSize) * c.iSize;
        ASSERT_EQ(map.GetElementCount(), whole ? c.iCount : 0u);
        const float offset = (c.iFlags & (kU8 | kU16)) ? 1.0f : 0.0f;
        for (u32 i = 0; i < map.GetElementCount(); ++i)
            EXPECT_FLOAT_EQ(map.GetElement(u8(i % c.iSize), u8(i / c.iSize)).fHeight, float(i + 1) + offset);
        EXPECT_EQ(map.GetInterpolatedHeight(1.0f, 1.0f),
                  whole && c.iSize ? map.GetElement(c.iSize - 1, c.iSize - 1).fHeight : 0.0f);
    }
}

// A record cut short, inside its section or at the end of the data, fails and leaves the map
// empty; heights that are not a number load, get finite normals around them, and are saved as the
// lowest offset.
TEST(TerrainGeometryMapRecordTest, DamagedRecords) {
    GeometryRecord record;
    record.iSize = 3;
    record.iFlags = kU8 | kOmitted;
    record.aSamples.resize(9);
    const std::vector<u8> whole = Velmora::Test::GeometryMapRecord(record).Get();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<u8> head(whole.begin(), whole.begin() + cut);
        TerrainGeometryMap map;
        ASSERT_TRUE(map.SetSize(2));
        EXPECT_FALSE(LoadBytes(map, head));
        EXPECT_EQ(map.GetSize(), 0);
        EXPECT_EQ(map.GetElementCount(), 0u);

        // The same bytes in a section followed by more data.
        MemoryRecordFile file;
        file.Load(RecordBytes().Section(RecordBytes().Bytes(head)).Bytes(whole).Get());
        ASSERT_TRUE(file.Get().BeginReadSection());
        EXPECT_FALSE(map.Load(file.Get()));
        EXPECT_EQ(map.GetSize(), 0);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    GeometryRecord floats;
    floats.iSize = 3;
    floats.iFlags = kOmitted;
    for (const float h : {1.0f, 2.0f, nan, 1.5f, nan, 2.5f, 3.0f, 1.25f, 2.0f}) {
        GeometrySample s;
        s.fHeight = h;
        floats.aSamples.push_back(s);
    }
    TerrainGeometryMap map;
    ASSERT_TRUE(LoadBytes(map, Velmora::Test::GeometryMapRecord(floats).Get()));
    EXPECT_TRUE(std::isnan(map.GetElement(1, 1).fHeight));
    EXPECT_EQ(map.GetElement(1, 1).iNormalY, 0);
    map.ComputeNormals(false);
    EXPECT_TRUE(map.ComputeRelaxedUVs(3));
    const std::vector<u8> saved = Saved(map);
    EXPECT_EQ(map.GetFlags(), kU8 | kOmitted);
    EXPECT_EQ(map.GetElement(2, 0).fHeight, 1.0f);
    EXPECT_EQ(map.GetElement(1, 1).fHeight, 1.0f);
    ExpectLoadGivesBack(map, saved);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
