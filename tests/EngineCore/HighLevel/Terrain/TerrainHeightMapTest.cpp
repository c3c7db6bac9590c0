// Height-map resources: sizes and values, the bilinear lookup scaled by the sample count, the
// value range, the "hmp" file both ways, Reload, and the resource factory loading one from a pack.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TerrainRecordWriter.h"
#include "tests/support/TestPacks.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::HeightMapFile;

// The writer's bytes go into a std::string because WriteFile and MakePack take file contents that
// way; building it from a range keeps zero bytes, which a C string would end at.
std::string FileBytes(const HeightMapFile& file) {
    const std::vector<u8> b = Velmora::Test::HeightMapFileBytes(file).Get();
    return std::string(b.begin(), b.end());
}

// Each test gets its own temporary folder as the kernel's work path and one empty map named
// "Hills". Load, Save and Reload thus resolve to files that Write has put in that folder, so a
// test picks its file by the map's name alone.
class TerrainHeightMapTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(TerrainHeightMap::Create(&pMap));
        pMap->SetName(String("Hills"));
    }
    // The map is released before the base fixture is torn down. The null check covers a SetUp that
    // stopped at a failed Create, since TearDown still runs then.
    void TearDown() override {
        if (pMap) pMap->Release();
        KernelTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    // The name must equal the map's resource name, as in Write("Hills", ...) for pMap, or Load
    // does not find the file.
    std::string Write(const std::string& name, const std::string& bytes) {
        return oFolder.WriteFile("Resources/HeightMaps/" + name + ".hmp", bytes);
    }

    // As a member, the folder lasts until the fixture object is destroyed, which is after
    // TearDown, so the files are there for the whole test.
    Velmora::Test::TemporaryFolder oFolder;
    TerrainHeightMap* pMap = nullptr;
};

TEST_F(TerrainHeightMapTest, BilinearLookupScaledByTheSampleCount) {
    EXPECT_EQ(pMap->GetType(), Resource::kTypeHeightMap);
    EXPECT_TRUE(pMap->GetFlags() & Resource::kFlagSavable);
    EXPECT_EQ(pMap->GetUnitSize(), 1);
    float low = 0.0f, high = 0.0f;
    // Without values the range comes back inverted, low above high, so a caller has to expect that
    // before subtracting the two.
    pMap->FindValueRange(low, high);
    EXPECT_EQ(low, FLT_MAX);
    EXPECT_EQ(high, -FLT_MAX);
    // A lookup on an empty height map gives 1, unlike the geometry map, whose empty lookup gives
    // 0.
    EXPECT_EQ(pMap->GetInterpolatedValue(0.5f, 0.5f), 1.0f);
    pMap->SetValue(0, 0, 4.0f);  // ignored without values

    ASSERT_TRUE(pMap->SetSize(2, 2));
    // Values lie row by row: i = 2 goes to column 0, row 1, so the rows are {0, 1} and {2, 3}.
    for (u16 i = 0; i < 4; ++i) pMap->SetValue(i % 2, i / 2, float(i));
    pMap->SetValue(2, 0, 9.0f);  // outside: ignored
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A fraction is multiplied by the sample count, not by the count less one, then held to the
    // last sample. With two columns, 0.25 gives position 0.5, halfway between 0 and 1; 0.5 already
    // reaches column 1, and 1.0 gives 2, held to 1. For (-1, 2) the column is held to 0 and the
    // row to 1, giving 2. A NaN column counts as 0.
    const struct {
        float fU, fV, fValue;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.5f}, {0.25f, 0.25f, 1.5f}, {0.25f, 0.5f, 2.5f},
                 {1.0f, 1.0f, 3.0f}, {0.5f, 0.0f, 1.0f},  {-1.0f, 2.0f, 2.0f},  {nan, 0.75f, 2.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(pMap->GetInterpolatedValue(c.fU, c.fV), c.fValue) << c.fU << ", " << c.fV;
    pMap->FindValueRange(low, high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 3.0f);

    pMap->Clear(-2.5f);
    pMap->SetValue(1, 1, -7.0f);
    pMap->FindValueRange(low, high);
    EXPECT_EQ(low, -7.0f);
    EXPECT_EQ(high, -2.5f);

    // A map with one of its sizes 0 holds no values and is empty for its lookups.
    ASSERT_TRUE(pMap->SetSize(5, 0));
    // 5 x 0 is 0 values although the width is not 0, so emptiness depends on the value count.
    EXPECT_EQ(pMap->GetValueCount(), 0u);
    EXPECT_EQ(pMap->GetInterpolatedValue(0.5f, 0.5f), 1.0f);
    pMap->SetValue(1, 0, 3.0f);

    {
        // Allocations fail only while this object lives; the braces end that before the checks
        // below. The failed SetSize also drops the earlier width of 5 instead of keeping a size
        // with no values behind it.
        Velmora::Test::FailingAllocator failing;
        EXPECT_FALSE(pMap->SetSize(300, 300));
    }
    EXPECT_EQ(pMap->GetWidth(), 0);
    EXPECT_EQ(pMap->GetHeight(), 0);
    EXPECT_EQ(pMap->GetValueCount(), 0u);
}

// A file from the test writer loads, and the map saves it back byte for byte; a map filled in
// memory saves and loads back every field and every value's bits.
TEST_F(TerrainHeightMapTest, FilesBothWays) {
    HeightMapFile file;
    file.iWidth = 3;
    file.iHeight = 2;
    file.iUnitSize = 8;
    file.iReserved0 = 0xA5;
    file.iReserved1 = 0x5A;
    // A NaN with extra bits set, copied in with memcpy so that they survive. With -0 and the
    // denormal 1e-40 it shows whether values pass through as raw bits.
    u32 quietNaN = 0x7FC01234u;
    float odd;
    std::memcpy(&odd, &quietNaN, 4);
    file.aValues = {-1.5f, 0.0f, -0.0f, 1e-40f, odd, 250.25f};
    const std::string bytes = FileBytes(file);
    Write("Hills", bytes);
    ASSERT_TRUE(pMap->Load());
    EXPECT_EQ(pMap->GetWidth(), 3);
    EXPECT_EQ(pMap->GetHeight(), 2);
    EXPECT_EQ(pMap->GetUnitSize(), 8);
    EXPECT_EQ(pMap->GetReserved0(), 0xA5);
    EXPECT_EQ(pMap->GetReserved1(), 0x5A);
    ASSERT_EQ(pMap->GetValueCount(), 6u);
    // Compared as bytes, 6 values of 4 each, because a NaN never equals itself and -0 equals +0
    // under ==.
    EXPECT_EQ(std::memcmp(pMap->GetValues(), file.aValues.data(), 24), 0);
    ASSERT_TRUE(pMap->Save(String()));
    EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(oFolder / "Resources/HeightMaps/Hills.hmp"), bytes);

    TerrainHeightMap* made = nullptr;
    ASSERT_TRUE(TerrainHeightMap::Create(&made));
    made->SetName(String("Made"));
    ASSERT_TRUE(made->SetSize(4, 3));
    made->SetUnitSize(2);
    made->SetReserved(1, 2);
    // Steps of 0.1 have no exact binary form, so a value rounded on its way through the file would
    // differ in the 48 bytes compared below.
    for (u16 i = 0; i < 12; ++i) made->SetValue(i % 4, i / 4, 0.1f * i - 0.55f);
    ASSERT_TRUE(made->Save(String()));
    TerrainHeightMap* again = nullptr;
    ASSERT_TRUE(TerrainHeightMap::Create(&again));
    again->SetName(String("Made"));
    ASSERT_TRUE(again->Load());
    EXPECT_EQ(again->GetWidth(), 4);
    EXPECT_EQ(again->GetHeight(), 3);
    EXPECT_EQ(again->GetUnitSize(), 2);
    EXPECT_EQ(again->GetReserved0(), 1);
    EXPECT_EQ(again->GetReserved1(), 2);
    ASSERT_EQ(again->GetValueCount(), 12u);
    EXPECT_EQ(std::memcmp(again->GetValues(), made->GetValues(), 48), 0);
    made->Release();
    again->Release();
}

// A count other than width x height loads as it is; lookups and SetValue do not go past the values.
// Reload reads the file anew instead of adding to the values.
TEST_F(TerrainHeightMapTest, CountsThatDoNotMatchAndReload) {
    // 2 x 3 asks for six values but the file holds four, so rows 0 and 1 are complete and row 2
    // would start at index 4.
    HeightMapFile file;
    file.iWidth = 2;
    file.iHeight = 3;
    file.aValues = {1.0f, 2.0f, 3.0f, 4.0f};
    Write("Hills", FileBytes(file));
    ASSERT_TRUE(pMap->Load());
    ASSERT_EQ(pMap->GetValueCount(), 4u);
    EXPECT_EQ(pMap->GetInterpolatedValue(0.25f, 0.0f), 1.5f);
    EXPECT_EQ(pMap->GetInterpolatedValue(0.0f, 1.0f), 1.0f);  // the last row lies past the values
    pMap->SetValue(1, 2, 5.0f);                               // likewise: ignored
    // Column 0 of row 1 is index 0 + 1 * 2 = 2, still inside the four values, so this write takes
    // effect.
    pMap->SetValue(0, 1, 6.0f);
    EXPECT_EQ(pMap->GetValues()[2], 6.0f);

    file.iWidth = 2;
    file.iHeight = 1;
    file.aValues = {7.0f, 8.0f};
    Write("Hills", FileBytes(file));
    ASSERT_TRUE(pMap->Reload());
    // Two values, not the six that appending to the earlier four would give.
    ASSERT_EQ(pMap->GetValueCount(), 2u);
    EXPECT_EQ(pMap->GetInterpolatedValue(0.25f, 0.0f), 7.5f);
    EXPECT_FLOAT_EQ(pMap->GetInterpolatedValue(1.0f, 1.0f), 8.0f);
}

// A missing file, a wrong header and files cut short (or whose count runs past their end) fail
// and leave the map as it was.
TEST_F(TerrainHeightMapTest, DamagedFiles) {
    HeightMapFile file;
    file.iWidth = 2;
    file.iHeight = 1;
    file.aValues = {3.0f, 4.0f};
    Write("Hills", FileBytes(file));
    ASSERT_TRUE(pMap->Load());
    // The new name points Load at a file that does not exist yet; the cases below then write their
    // damaged bytes under it.
    pMap->SetName(String("Other"));
    EXPECT_FALSE(pMap->Load());  // no file

    HeightMapFile huge = file;
    // The header claims 4294967295 values while the file still carries two, so the count has to be
    // checked against the bytes that remain.
    huge.iCount = 0xFFFFFFFFll;
    const std::string whole = FileBytes(file);
    // Each case spoils one thing in an otherwise valid file. The last four bytes are one whole
    // float, so cutting four leaves one value of the two, and cutting one leaves a value with
    // three bytes.
    const struct {
        const char* szWhat;
        std::string sBytes;
    } cases[] = {
        {"a wrong tag", "WbQ" + whole.substr(3)},
        {"the sizes cut short", whole.substr(0, 13)},
        {"a value missing", whole.substr(0, whole.size() - 4)},
        {"a value cut short", whole.substr(0, whole.size() - 1)},
        {"a count past the end", FileBytes(huge)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        Write("Other", c.sBytes);
        EXPECT_FALSE(pMap->Load());
        // The sizes and values from the good "Hills" file must outlast every failed Load, so a
        // failing file may not leave the map half changed.
        EXPECT_EQ(pMap->GetWidth(), 2);
        ASSERT_EQ(pMap->GetValueCount(), 2u);
        EXPECT_EQ(pMap->GetValues()[1], 4.0f);
    }
    // The last warning belongs to the last case, so a count past the end is reported as truncation
    // too.
    EXPECT_EQ(Warnings().back(), "Height map 'Other' is truncated");
}

TEST_F(TerrainHeightMapTest, TheFactoryLoadsHeightMapsFromAPack) {
    HeightMapFile file;
    file.iWidth = 2;
    file.iHeight = 2;
    file.iUnitSize = 16;
    file.aValues = {0.0f, 10.0f, 20.0f, 30.0f};
    const std::string path = oFolder.WriteFile(
        "land.ypk", Velmora::Test::MakePack(Tools::PackWriter::Options(),
                                            {{"Valley/Resources/HeightMaps/Floor.hmp", FileBytes(file)}}));
    PakFile* pak = nullptr;
    ASSERT_TRUE(Alloc(pak, true, "TerrainHeightMapTest", __LINE__, 0));
    ASSERT_TRUE(pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
    pak->SetUsePakSystem(true);
    Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);

    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    EXPECT_EQ(ResourceFactory::GetResourceTypeFromFileName(String("Floor.hmp")), Resource::kTypeHeightMap);
    // The resource name leaves out the type's folder and extension: "Valley/Floor" finds
    // "Valley/Resources/HeightMaps/Floor.hmp" in the pack.
    Resource* loaded = factory->GetResource(Resource::kTypeHeightMap, String("Valley/Floor"), String(), false);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetType(), Resource::kTypeHeightMap);
    // The cast is unchecked and relies on the type asserted just above.
    const TerrainHeightMap* map = static_cast<TerrainHeightMap*>(loaded);
    EXPECT_EQ(map->GetUnitSize(), 16);
    // Position 0.5 in both directions weighs all four values equally: (0 + 10 + 20 + 30) / 4 = 15.
    EXPECT_FLOAT_EQ(map->GetInterpolatedValue(0.25f, 0.25f), 15.0f);
    loaded->Release();

    // Creation out of memory says so.
    Log::SetErrorCallback([](int, const char* text) { Warnings().push_back(std::string("error: ") + text); });
    // Starts out non-null so that the null check below proves the failed Create cleared it. It is
    // a copy, so pMap still holds the fixture's map for TearDown to release.
    TerrainHeightMap* none = pMap;
    {
        Velmora::Test::FailingAllocator failing;
        EXPECT_FALSE(TerrainHeightMap::Create(&none));
    }
    // The callback is taken off before the checks, so it does not stay installed for later tests.
    Log::SetErrorCallback(nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Warnings().back(), "error: Not enough memory to allocate height map.");
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
