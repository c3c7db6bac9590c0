// Terrain: its defaults, the chunk grid and bounding box, the nearest, containing and adjacent
// chunk queries, the chunk list and setters, and the data address.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Builds small terrains from 32-unit chunks and checks the grid derived from their boxes, the
// queries that rely on it, and the edits to the chunk list. Chunks are added first, then given a
// position and a box, and ComputeBoundingBox turns the boxes into the terrain's box, grid width
// and depth. The containing and adjacent queries read a chunk's index as its place in that grid,
// so the order of adding matters. Failed queries must leave the output index alone, which the
// tests check by presetting it to a number no chunk has.
constexpr float kChunkExtent = 32.0f;

class TerrainChunkGridTest : public KernelTestFixture {
protected:
    // A 32-unit chunk centred at (32 column, 0, 32 row), its box from height bottom to top.
    static u32 AddGridChunk(Terrain& terrain, u32 column, u32 row, float bottom = -5.0f, float top = 5.0f) {
        u32 index = kInvalidIndex;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns the index.
        EXPECT_TRUE(terrain.AddChunk(index));
        const Vector3 centre(kChunkExtent * column, 0.0f, kChunkExtent * row);
        terrain.SetChunkPositionAt(index, centre);
        const float half = kChunkExtent * 0.5f;
        // The box is given in world coordinates, not relative to the centre: column 1 of row 0 has
        // its centre at X 32 and spans 16 to 48.
        terrain.SetChunkBoundingBoxAt(index, Box(Vector3(centre.x - half, bottom, centre.z - half),
                                                 Vector3(centre.x + half, top, centre.z + half)));
        return index;
    }
    // Chunks stored in grid order, width columns by depth rows, and the box computed.
    static void BuildGrid(Terrain& terrain, u32 width, u32 depth) {
        // Columns run fastest, so a chunk's index is row * width + column. In a grid of width 2,
        // chunk 1 lies at X 32 and chunk 2 at Z 32. Swapping the loops would break the neighbour
        // queries.
        for (u32 row = 0; row < depth; ++row)
            for (u32 column = 0; column < width; ++column) AddGridChunk(terrain, column, row);
        terrain.ComputeBoundingBox();
    }
};

TEST_F(TerrainChunkGridTest, NewTerrainHasItsDefaultsAndAnEmptyGrid) {
    Terrain terrain;
    EXPECT_EQ(terrain.GetScene(), nullptr);
    EXPECT_EQ(terrain.GetMaterialEmissive(), GFXColor(0x000000FFu));
    EXPECT_EQ(terrain.GetMaterialAmbient(), GFXColor(0x404040FFu));
    EXPECT_EQ(terrain.GetMaterialDiffuse(), GFXColor(0x808080FFu));
    EXPECT_EQ(terrain.GetMaterialSpecular(), GFXColor(0x000000FFu));
    EXPECT_EQ(terrain.GetChunkSize(), 32);
    EXPECT_EQ(terrain.GetTextureFilteringMode(), 1);
    EXPECT_EQ(terrain.GetChunkAlbedoMapSize(), 1024);
    EXPECT_EQ(terrain.GetChunkNormalMapSize(), 1024);
    EXPECT_EQ(terrain.GetChunkLightMapSize(), 1024);
    EXPECT_EQ(terrain.GetFlags(), 0u);
    EXPECT_FLOAT_EQ(terrain.GetNodeScreenSizeThreshold(), 0.5f);
    EXPECT_TRUE(terrain.GetDatasURL().IsEmpty());

    // With no chunks the box must collapse to the origin, rather than keep any starting extremes
    // of a min and max search.
    terrain.ComputeBoundingBox();
    const Box& box = terrain.GetBoundingBox();
    for (const Vector3& corner : {box.min, box.max}) {
        EXPECT_EQ(corner.x, 0.0f);
        EXPECT_EQ(corner.y, 0.0f);
        EXPECT_EQ(corner.z, 0.0f);
    }
    EXPECT_EQ(terrain.GetGridWidth(), 0);
    EXPECT_EQ(terrain.GetGridDepth(), 0);
    // No query below finds a chunk, so 77 must survive them all.
    u32 index = 77;
    EXPECT_FALSE(terrain.GetNearestChunk(Vector3(0.0f, 0.0f, 0.0f), index));
    EXPECT_FALSE(terrain.GetContainingChunk(Vector3(0.0f, 0.0f, 0.0f), true, index));
    EXPECT_FALSE(terrain.GetChunkNAdjacentChunk(0, index));
    EXPECT_EQ(index, 77u);
}

TEST_F(TerrainChunkGridTest, NewChunkHasAShapeColliderObjectAndTheDefaultBox) {
    Terrain terrain;
    u32 first = kInvalidIndex, second = kInvalidIndex;
    ASSERT_TRUE(terrain.AddChunk(first));
    ASSERT_TRUE(terrain.AddChunk(second));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u);
    const TerrainChunk& chunk = terrain.GetChunkAt(1);
    ASSERT_NE(chunk.GetObject(), nullptr);
    // The type is a combination of bits, so one object is both shape and collider. The cast makes
    // both sides of the comparison unsigned.
    EXPECT_EQ(chunk.GetObject()->GetType(), u32(Object::kTypeShape | Object::kTypeCollider));
    EXPECT_NE(chunk.GetObject(), terrain.GetChunkAt(0).GetObject());
    EXPECT_EQ(chunk.GetFlags(), 0u);
    // The default box reaches 16 units from the origin, half of the default chunk size of 32.
    EXPECT_EQ(chunk.GetBoundingBox().min.y, -16.0f);
    EXPECT_EQ(chunk.GetBoundingBox().max.x, 16.0f);
    // The box waits for ComputeBoundingBox.
    EXPECT_EQ(terrain.GetGridWidth(), 0);
}

TEST_F(TerrainChunkGridTest, FourChunksInGridOrderMakeTwoByTwo) {
    Terrain terrain;
    BuildGrid(terrain, 2, 2);
    EXPECT_EQ(terrain.GetGridWidth(), 2);
    EXPECT_EQ(terrain.GetGridDepth(), 2);
    const Box& box = terrain.GetBoundingBox();
    // The first chunk's centre at 0 less 16 gives -16; the last one's at 32 plus 16 gives 48.
    EXPECT_EQ(box.min.x, -16.0f);
    EXPECT_EQ(box.max.x, 48.0f);
    EXPECT_EQ(box.min.z, -16.0f);
    EXPECT_EQ(box.max.z, 48.0f);
    EXPECT_EQ(box.min.y, -5.0f);
    EXPECT_EQ(box.max.y, 5.0f);
    u32 index = 0;
    // Chunk 1 ends its row, so it has no northern neighbour. The eastern one is a row further, 1 +
    // 2 = 3.
    EXPECT_FALSE(terrain.GetChunkNAdjacentChunk(1, index));
    ASSERT_TRUE(terrain.GetChunkEAdjacentChunk(1, index));
    EXPECT_EQ(index, 3u);
}

TEST_F(TerrainChunkGridTest, ExtentChangesUpToHalfAUnitAreTheSameGridLine) {
    // Chunk 1 is chunk 0 grown on every side by the change; only Y grows whatever the change.
    const struct {
        float fChange;
        u16 iGridWidth;
        float fMaxX;
    } cases[] = {{0.5f, 1, 16.0f}, {0.25f, 1, 16.0f}, {0.51f, 3, 16.51f}, {8.0f, 3, 24.0f}};
    // With 0.5 the second box reaches 16.5, but that counts as the same line: the width stays 1
    // and the maximum X stays 16. With 0.51 both X edges move outwards, the width goes from 1 to 3
    // and the maximum becomes 16.51. Y has no grid lines, so it takes even the smallest growth.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fChange);
        Terrain terrain;
        AddGridChunk(terrain, 0, 0);
        // Placed on the same cell as the first chunk; its box is then replaced by the grown one.
        const u32 grown = AddGridChunk(terrain, 0, 0);
        const float half = kChunkExtent * 0.5f + c.fChange;
        terrain.SetChunkBoundingBoxAt(
            grown, Box(Vector3(-half, -5.0f - c.fChange, -half), Vector3(half, 5.0f + c.fChange, half)));
        terrain.ComputeBoundingBox();
        EXPECT_EQ(terrain.GetGridWidth(), c.iGridWidth);
        EXPECT_EQ(terrain.GetGridDepth(), c.iGridWidth);
        EXPECT_FLOAT_EQ(terrain.GetBoundingBox().max.x, c.fMaxX);
        // The boxes are symmetric about the origin, so the minimum Z mirrors the maximum X.
        EXPECT_FLOAT_EQ(terrain.GetBoundingBox().min.z, -c.fMaxX);
        EXPECT_FLOAT_EQ(terrain.GetBoundingBox().max.y, 5.0f + c.fChange);
    }
}

TEST_F(TerrainChunkGridTest, AdjacentChunksOfAThreeByTwoGrid) {
    Terrain terrain;
    // Row 0 holds chunks 0 to 2 and row 1 holds 3 to 5, so north adds 1, east adds 3 and
    // north-east adds 4. At a row's end the sum alone would mislead: 2 + 1 = 3 is a chunk, but in
    // the next row, so chunk 2 has no northern neighbour.
    BuildGrid(terrain, 3, 2);
    ASSERT_EQ(terrain.GetGridWidth(), 3);
    // A pointer to a const member function lets one table run the eight queries through the same
    // loop.
    typedef bool (Terrain::*Query)(u32, u32&) const;
    constexpr int kNone = -1;
    // North is +X along a row of the grid, east +Z to the next row.
    const struct {
        const char* sName;
        Query pQuery;
        int aExpected[6];
    } cases[] = {
        {"N", &Terrain::GetChunkNAdjacentChunk, {1, 2, kNone, 4, 5, kNone}},
        {"S", &Terrain::GetChunkSAdjacentChunk, {kNone, 0, 1, kNone, 3, 4}},
        {"E", &Terrain::GetChunkEAdjacentChunk, {3, 4, 5, kNone, kNone, kNone}},
        {"W", &Terrain::GetChunkWAdjacentChunk, {kNone, kNone, kNone, 0, 1, 2}},
        {"NE", &Terrain::GetChunkNEAdjacentChunk, {4, 5, kNone, kNone, kNone, kNone}},
        {"SE", &Terrain::GetChunkSEAdjacentChunk, {kNone, 3, 4, kNone, kNone, kNone}},
        {"NW", &Terrain::GetChunkNWAdjacentChunk, {kNone, kNone, kNone, 1, 2, kNone}},
        {"SW", &Terrain::GetChunkSWAdjacentChunk, {kNone, kNone, kNone, kNone, 0, 1}},
    };
    for (const auto& c : cases) {
        for (u32 i = 0; i < 6; ++i) {
            SCOPED_TRACE(testing::Message() << c.sName << " of " << i);
            u32 adjacent = 99;
            // The brackets are needed, as a call binds tighter than the member pointer operator.
            const bool found = (terrain.*c.pQuery)(i, adjacent);
            EXPECT_EQ(found, c.aExpected[i] != kNone);
            EXPECT_EQ(adjacent, found ? u32(c.aExpected[i]) : 99u);
        }
        u32 adjacent = 99;
        // Index 6 equals the chunk count, the first one past the end.
        EXPECT_FALSE((terrain.*c.pQuery)(6, adjacent)) << c.sName;
        EXPECT_FALSE((terrain.*c.pQuery)(kInvalidIndex, adjacent)) << c.sName;
    }
}

TEST_F(TerrainChunkGridTest, ContainingChunkWithAndWithoutHeight) {
    Terrain terrain;
    AddGridChunk(terrain, 0, 0);
    AddGridChunk(terrain, 1, 0);
    AddGridChunk(terrain, 0, 1);
    // Added last, as the grid order demands for column 1 of row 1. Its box stretches the terrain's
    // height to -5 to 120, though nothing fills the space between 5 and 100 there.
    AddGridChunk(terrain, 1, 1, 100.0f, 120.0f);
    terrain.ComputeBoundingBox();
    const struct {
        Vector3 vPoint;
        bool bIgnoreHeight;
        int iExpected;
    } cases[] = {
        {Vector3(0.0f, 0.0f, 0.0f), false, 0},
        {Vector3(-16.0f, -5.0f, -16.0f), false, 0},
        {Vector3(40.0f, 0.0f, 10.0f), false, 1},
        {Vector3(16.0f, 0.0f, 0.0f), false, 1},
        {Vector3(10.0f, 0.0f, 40.0f), false, 2},
        // Far above the terrain: found only when the height is ignored.
        {Vector3(40.0f, 1000.0f, 10.0f), true, 1},
        {Vector3(40.0f, 1000.0f, 10.0f), false, -1},
        // Chunk 3 lies higher than the terrain's middle height.
        {Vector3(40.0f, 0.0f, 40.0f), false, -1},
        {Vector3(40.0f, 0.0f, 40.0f), true, 3},
        {Vector3(40.0f, 110.0f, 40.0f), false, 3},
        // The max X edge maps to the next row's first chunk, whose box decides; the max Z edge
        // maps past the last row.
        {Vector3(48.0f, 0.0f, 0.0f), false, -1},
        {Vector3(0.0f, 0.0f, 48.0f), true, -1},
        {Vector3(-16.5f, 0.0f, 0.0f), false, -1},
    };
    // The cell follows from the distance to the box's minimum: for (40, 0, 10), (40 + 16) / 32 =
    // 1.75 gives column 1 and (10 + 16) / 32 = 0.81 gives row 0, so chunk 1. A point on a shared
    // edge, such as X 16, belongs to the higher column.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vPoint.x << ", " << c.vPoint.y << ", " << c.vPoint.z << " ignoring height "
                                        << c.bIgnoreHeight);
        u32 index = 99;
        const bool found = terrain.GetContainingChunk(c.vPoint, c.bIgnoreHeight, index);
        EXPECT_EQ(found, c.iExpected >= 0);
        EXPECT_EQ(index, found ? u32(c.iExpected) : 99u);
    }
}

TEST_F(TerrainChunkGridTest, NearestChunkByPositionLowerIndexOnATie) {
    Terrain terrain;
    BuildGrid(terrain, 2, 2);
    u32 index = 99;
    // Chunk 3 is 2 units off in X and 3 in Z, while chunk 1 is 29 off in Z. The height of 50 adds
    // the same to each chunk, as the centres all lie at 0, so it does not alter the choice.
    ASSERT_TRUE(terrain.GetNearestChunk(Vector3(30.0f, 50.0f, 29.0f), index));
    EXPECT_EQ(index, 3u);
    // Halfway between chunks 1 and 3.
    ASSERT_TRUE(terrain.GetNearestChunk(Vector3(32.0f, 0.0f, 16.0f), index));
    EXPECT_EQ(index, 1u);
}

TEST_F(TerrainChunkGridTest, RemovingAChunkClosesTheGapAndBadIndicesChangeNothing) {
    Terrain terrain;
    BuildGrid(terrain, 3, 1);
    terrain.SetChunkAlbedoMapNameAt(2, "Albedo_2");
    terrain.SetChunkNormalMapNameAt(2, "Normal_2");
    terrain.SetChunkLightMapNameAt(2, "Light_2");
    // A second name replaces the first, and the later one must move with the chunk.
    terrain.SetChunkLightMapNameAt(2, "Light_2b");
    terrain.RemoveChunkAt(1);
    ASSERT_EQ(terrain.GetChunkCount(), 2u);
    const TerrainChunk& moved = terrain.GetChunkAt(1);
    EXPECT_STREQ(moved.GetAlbedoTextureName().GetText(), "Albedo_2");
    EXPECT_STREQ(moved.GetNormalTextureName().GetText(), "Normal_2");
    EXPECT_STREQ(moved.GetLightTextureName().GetText(), "Light_2b");
    // The object moved along with the names: X 64 is column 2, where the chunk was built, so
    // removal shifts indices but not positions.
    EXPECT_EQ(moved.GetObject()->GetTransform().ComputeGlobalTranslation().x, 64.0f);

    // After the removal 2 is the chunk count, so it is the nearest index that must be refused.
    for (const u32 bad : {2u, 100u, kInvalidIndex}) {
        terrain.RemoveChunkAt(bad);
        terrain.SetChunkPositionAt(bad, Vector3(1.0f, 2.0f, 3.0f));
        terrain.SetChunkBoundingBoxAt(bad, Box());
        terrain.SetChunkMeshAt(bad, nullptr);
        terrain.SetChunkAlbedoMapNameAt(bad, "x");
        terrain.SetChunkNormalMapNameAt(bad, "x");
        terrain.SetChunkLightMapNameAt(bad, "x");
    }
    EXPECT_EQ(terrain.GetChunkCount(), 2u);
    terrain.RemoveAllChunks();
    EXPECT_EQ(terrain.GetChunkCount(), 0u);
}

TEST_F(TerrainChunkGridTest, DataAddressKeepsWebAddressesWithOneFinalSlash) {
    const struct {
        const char* sGiven;
        const char* sStored;
    } cases[] = {
        {"http://example.test/terrain", "http://example.test/terrain/"},
        {"https://example.test/terrain/", "https://example.test/terrain/"},
        {"HTTPS://example.test", "HTTPS://example.test/"},
        {"", ""},
        {"http://", ""},
        {"ftp://example.test/terrain", ""},
        {"file:///etc/passwd", ""},
        {"/home/user/terrain", ""},
        {"javascript:alert(1)", ""},
    };
    Terrain terrain;
    for (const auto& c : cases) {
        // A valid address is stored first, so an empty result proves that a refused one clears the
        // old value rather than leaving it. The scheme is matched without regard to case but
        // stored as given, and a scheme with no host after it counts as no address.
        terrain.SetDatasURL("http://before.test/");
        terrain.SetDatasURL(c.sGiven);
        EXPECT_STREQ(terrain.GetDatasURL().GetText(), c.sStored) << c.sGiven;
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
