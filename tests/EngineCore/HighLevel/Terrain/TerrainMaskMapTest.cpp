// Terrain mask maps: full weight without cells, sizes, the bilinear weight lookup, the record
// (a map of full weights shrinks to one byte) and copies.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;

void Load(TerrainMaskMap& map, const std::vector<u8>& bytes) {
    MemoryRecordFile file;
    file.Load(bytes);
    EXPECT_TRUE(map.Load(file.Get()));
}

TEST(TerrainMaskMapTest, SizesAndFullWeightWithoutCells) {
    TerrainMaskMap map;
    EXPECT_EQ(map.GetInterpolatedValue(0.3f, 0.9f), 1.0f);
    Load(map, {0});
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.GetInterpolatedValue(0.0f, 1.0f), 1.0f);

    ASSERT_TRUE(map.SetSize(4));
    for (float u : {0.0f, 0.4f, 1.0f}) EXPECT_EQ(map.GetInterpolatedValue(u, 0.7f), 0.0f);
    map.SetValue(2, 3, 200);
    map.SetValue(4, 0, 9);  // outside: ignored
    ASSERT_TRUE(map.SetSize(4));
    EXPECT_EQ(map.GetValue(2, 3), 200);
    EXPECT_EQ(map.GetValue(0, 3), 0);

    {
        Velmora::Test::FailingAllocator failing;
        EXPECT_FALSE(map.SetSize(16));
    }
    EXPECT_EQ(map.GetSize(), 4);
    EXPECT_EQ(map.GetValue(2, 3), 200);
    ASSERT_TRUE(map.SetSize(2));  // fits the storage it has
    EXPECT_EQ(map.GetValue(1, 1), 0);
}

// Weights 0, 255 in both rows: 0 at u = 0, 0.5 at u = 0.25, 1 from u = 0.5 on, whatever v is.
// Fractions outside the chunk are taken at its border.
TEST(TerrainMaskMapTest, BilinearWeights) {
    TerrainMaskMap map;
    Load(map, {2, 0, 255, 0, 255});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float fU, fValue;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.8f, 1.0f},
                 {1.0f, 1.0f}, {-3.0f, 0.0f}, {nan, 0.0f},  {7.0f, 1.0f}};
    for (const auto& c : cases)
        for (float v : {0.0f, 0.3f, 0.75f, 1.0f, nan})
            EXPECT_FLOAT_EQ(map.GetInterpolatedValue(c.fU, v), c.fValue) << c.fU << ", " << v;

    // Along v on a map of three cells per side: weight (x, y) at v = y / 3.
    Load(map, {3, 0, 0, 0, 51, 51, 51, 255, 255, 255});
    EXPECT_FLOAT_EQ(map.GetInterpolatedValue(0.5f, 1.0f / 6.0f), 0.1f);
    EXPECT_FLOAT_EQ(map.GetInterpolatedValue(0.5f, 0.5f), 0.6f);
}

TEST(TerrainMaskMapTest, RecordsAndCopies) {
    TerrainMaskMap map;
    ASSERT_TRUE(map.SetSize(16));
    for (u8 y = 0; y < 16; ++y)
        for (u8 x = 0; x < 16; ++x) map.SetValue(x, y, 255);
    map.SetValue(5, 9, 254);
    std::vector<u8> saved = Velmora::Test::SavedBytes(map);
    ASSERT_EQ(saved.size(), 257u);
    EXPECT_EQ(saved[0], 16);
    EXPECT_EQ(saved[1 + 5 + 16 * 9], 254);
    EXPECT_EQ(map.GetSize(), 16);

    TerrainMaskMap loaded;
    Load(loaded, saved);
    EXPECT_EQ(loaded.GetValue(5, 9), 254);
    EXPECT_EQ(loaded.GetValue(6, 9), 255);

    // All full: one byte, and the map becomes size 0.
    map.SetValue(5, 9, 255);
    EXPECT_EQ(Velmora::Test::SavedBytes(map), std::vector<u8>{0});
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.GetInterpolatedValue(0.2f, 0.2f), 1.0f);

    // A record cut short leaves the missing weights at 0 and reads no further than its section.
    MemoryRecordFile file;
    file.Load(RecordBytes().Section(RecordBytes().U8(2).U8(255).U8(128)).U8(77).U8(77).Get());
    ASSERT_TRUE(file.Get().BeginReadSection());
    EXPECT_TRUE(loaded.Load(file.Get()));
    EXPECT_EQ(loaded.GetSize(), 2);
    EXPECT_EQ(loaded.GetValue(0, 0), 255);
    EXPECT_EQ(loaded.GetValue(1, 0), 128);
    EXPECT_EQ(loaded.GetValue(0, 1), 0);
    EXPECT_EQ(loaded.GetValue(1, 1), 0);

    // Copies take the size and weights but keep their own second byte; an element copy takes it.
    TerrainMaskMap copy;
    copy.SetSecondByte(3);
    loaded.SetSecondByte(8);
    ASSERT_TRUE(copy.Copy(loaded));
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetValue(1, 0), 128);
    EXPECT_EQ(copy.GetSecondByte(), 3);
    const TerrainMaskMap element(loaded);
    EXPECT_EQ(element.GetSecondByte(), 8);
    EXPECT_EQ(element.GetValue(1, 0), 128);
    ASSERT_TRUE(copy.Copy(TerrainMaskMap()));
    EXPECT_EQ(copy.GetSize(), 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
