// Terrain editing data: geometry modifiers, road layers and the closest-road search, the splat
// quad, and the unification of chunk borders.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TerrainGrid.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Builds small terrains in memory, edits them through index-based calls and reads the stored state
// back. The first fixture serves modifiers, roads and the splat quad: AddRoad creates the layers
// which the search tests then query with FindClosestRoad. TerrainBorderTest sets up chunks with
// flat height and normal maps, unifies their borders and reads single samples through At. Each
// test owns its Terrain, so no edits carry over between tests; textures come from the kernel's
// resource factory and are reference counted.
class TerrainEditingTest : public KernelTestFixture {
protected:
    // A road layer with one curve through the points; returns the layer index.
    static u32 AddRoad(Terrain& terrain, std::initializer_list<Vector3> points, u8 flags = 0) {
        u32 layer = kInvalidIndex, curve = kInvalidIndex;
        // Non-fatal checks are used because GoogleTest's ASSERT macros need a function returning
        // void, and this one returns the layer index.
        EXPECT_TRUE(terrain.AddRoadLayer(layer));
        terrain.GetRoadLayerAt(layer).iFlags = flags;
        EXPECT_TRUE(terrain.AddRoadLayerCurveAt(layer, curve));
        for (const Vector3& point : points) EXPECT_TRUE(terrain.AddRoadLayerCurvePointAt(layer, curve, point));
        return layer;
    }
    // The caller receives one reference and has to release it; the tests rely on the count being 1
    // at this point.
    static GFXTexture* NewTexture() {
        return static_cast<GFXTexture*>(
            Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeTexture));
    }
    static void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
};

TEST_F(TerrainEditingTest, NewGeometryModifierHasItsDefaults) {
    Terrain terrain;
    u32 index = kInvalidIndex;
    ASSERT_TRUE(terrain.AddGeometryModifier(index));
    // The second add reuses the variable, so the index checked next shows that new modifiers are
    // appended.
    ASSERT_TRUE(terrain.AddGeometryModifier(index));
    EXPECT_EQ(index, 1u);
    const Terrain::GeometryModifier& modifier = terrain.GetGeometryModifierAt(1);
    EXPECT_EQ(modifier.iFlags, 0);
    EXPECT_EQ(modifier.iType, 0);
    EXPECT_EQ(modifier.iOperatorType, 0);
    EXPECT_EQ(modifier.fAmount, 1.0f);
    EXPECT_EQ(modifier.fSoftness, 0.5f);
    EXPECT_EQ(modifier.fHeightMin, 1.17549435e-38f);
    EXPECT_EQ(modifier.fHeightMax, 3.40282347e38f);
    EXPECT_EQ(modifier.fDotMin, 1.17549435e-38f);
    EXPECT_EQ(modifier.fDotMax, 3.40282347e38f);
    for (const float parameter : modifier.aParameters) EXPECT_EQ(parameter, 0.0f);
    for (const Resource* resource : modifier.aResources) EXPECT_EQ(resource, nullptr);
    EXPECT_TRUE(modifier.oAffectedChunks.GetChunks().IsEmpty());
}

TEST_F(TerrainEditingTest, GeometryModifierAffectedChunksSettersAndResources) {
    Terrain terrain;
    u32 index = 0;
    ASSERT_TRUE(terrain.AddGeometryModifier(index));
    const Terrain::GeometryModifier& modifier = terrain.GetGeometryModifierAt(0);
    EXPECT_TRUE(terrain.AddGeometryModifierAffectedChunkAt(0, 4));
    // Adding a chunk twice is refused and leaves the list as it was, which is why the count below
    // is 2 after three calls.
    EXPECT_FALSE(terrain.AddGeometryModifierAffectedChunkAt(0, 4));
    EXPECT_TRUE(terrain.AddGeometryModifierAffectedChunkAt(0, 2));
    EXPECT_EQ(modifier.oAffectedChunks.GetChunks().GetCount(), 2u);
    // Chunks and mask maps are parallel arrays: adding or removing a chunk has to change both by
    // one entry.
    EXPECT_EQ(modifier.oAffectedChunks.GetMaskMaps().GetCount(), 2u);
    terrain.RemoveGeometryModifierAffectedChunkAt(0, 4);
    ASSERT_EQ(modifier.oAffectedChunks.GetChunks().GetCount(), 1u);
    EXPECT_EQ(modifier.oAffectedChunks.GetChunks()[0], 2u);
    // GetMaskMap takes a chunk's index, not a position in the list, and returns null for a chunk
    // that is not affected.
    EXPECT_EQ(modifier.oAffectedChunks.GetMaskMap(4), nullptr);
    terrain.RemoveGeometryModifierAllAffectedChunksAt(0);
    EXPECT_TRUE(modifier.oAffectedChunks.GetChunks().IsEmpty());
    EXPECT_EQ(modifier.oAffectedChunks.GetMaskMaps().GetCount(), 0u);
    // Removing all chunks empties the list but keeps its allocated storage.
    EXPECT_GT(modifier.oAffectedChunks.GetChunks().GetCapacity(), 0u);

    terrain.SetGeometryModifierDotMaxAt(0, 0.75f);
    // Slot 7 is the last one; the test of bad indices shows that 8 is ignored.
    terrain.SetGeometryModifierParameterAt(0, 7, 3.5f);
    EXPECT_EQ(modifier.fDotMax, 0.75f);
    EXPECT_EQ(modifier.aParameters[7], 3.5f);

    GFXTexture* texture = NewTexture();
    ASSERT_NE(texture, nullptr);
    terrain.SetGeometryModifierResourceAt(0, 1, texture);
    // Setting the same texture again must not add a reference: the count stays at 2, one for the
    // test and one for the modifier.
    terrain.SetGeometryModifierResourceAt(0, 1, texture);
    EXPECT_EQ(texture->GetRefCount(), 2u);
    EXPECT_EQ(modifier.aResources[1], texture);
    // Removing the modifier drops the references held in its resource slots, so the texture is
    // back to the test's own. The modifier reference taken above must not be read from here on.
    terrain.RemoveGeometryModifierAt(0);
    EXPECT_EQ(terrain.GetGeometryModifierCount(), 0u);
    EXPECT_EQ(texture->GetRefCount(), 1u);
    texture->Release();
}

TEST_F(TerrainEditingTest, RoadLayersCurvesAndPoints) {
    Terrain terrain;
    const u32 first = AddRoad(terrain, {Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)});
    const u32 second = AddRoad(terrain, {});
    terrain.SetRoadLayerNameAt(first, "Main");
    terrain.SetRoadLayerInnerWidthAt(first, 2.0f);
    terrain.SetRoadLayerOuterWidthAt(first, 3.0f);
    // This reference reaches into the first layer and is used only before the swap below, after
    // which that index holds the other road.
    const Curve3& curve = terrain.GetRoadLayerAt(first).aCurves[0];
    EXPECT_EQ(curve.type, Curve3::kCurveTypeCatmullRom);
    EXPECT_TRUE(terrain.SetRoadLayerCurvePointAt(first, 0, 1, Vector3(5.0f, 0.0f, 0.0f)));
    EXPECT_EQ(curve.points[1].position.x, 5.0f);
    // Removing point 0 shifts the moved point, with x = 5, down to index 0.
    EXPECT_TRUE(terrain.RemoveRoadLayerCurvePointAt(first, 0, 0));
    EXPECT_EQ(curve.points.GetCount(), 1u);

    // A swap exchanges whole layers: name, widths and curves move together. Afterwards the index
    // in second holds the road named Main, and first holds the empty one.
    terrain.SwapRoadLayers(first, second);
    EXPECT_STREQ(terrain.GetRoadLayerAt(second).sName.GetText(), "Main");
    EXPECT_EQ(terrain.GetRoadLayerAt(second).fInnerWidth, 2.0f);
    EXPECT_EQ(terrain.GetRoadLayerAt(second).fOuterWidth, 3.0f);
    // The curve is removed through second, since the swap carried it there.
    terrain.RemoveRoadLayerCurveAt(second, 0);
    EXPECT_TRUE(terrain.GetRoadLayerAt(second).aCurves.IsEmpty());
    terrain.RemoveRoadLayerAt(first);
    EXPECT_EQ(terrain.GetRoadLayerCount(), 1u);
    terrain.RemoveAllRoadLayers();
    EXPECT_EQ(terrain.GetRoadLayerCount(), 0u);
}

TEST_F(TerrainEditingTest, ClosestRoadSkipsFlaggedLayersAndSinglePointCurves) {
    const Vector3 position(3.0f, 0.0f, 4.0f);
    // The outputs start at 5, a value the search would not produce here, so the checks below prove
    // that a failed search overwrites them instead of leaving them alone.
    u32 layer = 5, curve = 5;
    Vector3 closest;
    Terrain terrain;
    EXPECT_FALSE(terrain.FindClosestRoad(position, layer, curve, closest, 0.01f, false));
    EXPECT_EQ(layer, kInvalidIndex);
    EXPECT_EQ(curve, kInvalidIndex);
    // Without a road the closest point is FLT_MAX on all three axes, so a caller that compares
    // distances does not mistake it for a near one.
    EXPECT_EQ(closest.x, FLT_MAX);
    EXPECT_EQ(closest.y, FLT_MAX);
    EXPECT_EQ(closest.z, FLT_MAX);

    // The road through the position itself is skipped; the far one is found.
    AddRoad(terrain, {Vector3(0.0f, 0.0f, 4.0f), Vector3(10.0f, 0.0f, 4.0f)},
            TerrainRoadLayer::kFlagSkippedByClosestRoadSearch);
    // This road is 46 units away (z = 50 against z = 4), while the flagged road and the single
    // point lie at distance 0. Either of those would win if the search considered it.
    const u32 far = AddRoad(terrain, {Vector3(0.0f, 0.0f, 50.0f), Vector3(10.0f, 0.0f, 50.0f)});
    // A one-point curve on the position is never searched.
    u32 single = kInvalidIndex;
    ASSERT_TRUE(terrain.AddRoadLayerCurveAt(far, single));
    ASSERT_TRUE(terrain.AddRoadLayerCurvePointAt(far, single, position));
    ASSERT_TRUE(terrain.FindClosestRoad(position, layer, curve, closest, 0.01f, false));
    EXPECT_EQ(layer, far);
    // Curve 0 is the two-point line; the one-point curve added later has index 1.
    EXPECT_EQ(curve, 0u);
    ExpectNear(closest, Vector3(3.0f, 0.0f, 50.0f), 0.01f);
}

TEST_F(TerrainEditingTest, ClosestPointOnAStraightRoadIsItsProjection) {
    Terrain terrain;
    const Vector3 a(0.0f, 0.0f, 0.0f), b(20.0f, 0.0f, 10.0f);
    AddRoad(terrain, {a, b});
    const float precision = 0.01f;
    for (const Vector3& position :
         {Vector3(5.0f, 3.0f, 12.0f), Vector3(18.0f, -1.0f, 2.0f), Vector3(-4.0f, 0.0f, -1.0f)}) {
        SCOPED_TRACE(testing::Message() << position.x << ", " << position.y << ", " << position.z);
        const Vector3 ab = b - a, ap = position - a;
        // The expected point comes from projecting onto the segment, with t clamped to its ends.
        // For (5, 3, 12) the dot product is 5 * 20 + 12 * 10 = 220 and the squared length 500, so
        // t = 0.44 and the projection is (8.8, 0, 4.4). For (-4, 0, -1) the product is -90, t
        // clamps to 0 and the answer is the road's start.
        const float t = std::fmin(1.0f, std::fmax(0.0f, (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / ab.GetSqrLength()));
        const Vector3 projection = a + ab * t;
        u32 layer = 9, curve = 9;
        Vector3 closest;
        ASSERT_TRUE(terrain.FindClosestRoad(position, layer, curve, closest, precision, false));
        EXPECT_EQ(layer, 0u);
        EXPECT_EQ(curve, 0u);
        // The precision is checked as a distance between the found point and the exact one, not
        // per axis.
        EXPECT_LE((closest - projection).GetLength(), precision);
    }
}

TEST_F(TerrainEditingTest, PrecisionOfZeroOrLessSearchesAtTheFinestStep) {
    Terrain terrain;
    AddRoad(terrain, {Vector3(0.0f, 0.0f, 0.0f), Vector3(20.0f, 0.0f, 0.0f)});
    // Negative zero is listed separately because it equals 0 in comparisons but has its sign bit
    // set.
    for (const float precision : {0.0f, -0.0f, -1.0f}) {
        SCOPED_TRACE(precision);
        u32 layer = 9, curve = 9;
        Vector3 closest;
        ASSERT_TRUE(terrain.FindClosestRoad(Vector3(7.3f, 0.0f, 4.0f), layer, curve, closest, precision, false));
        EXPECT_EQ(layer, 0u);
        EXPECT_EQ(curve, 0u);
        // The tolerance is ten times tighter than the 0.01 precision passed in the other searches,
        // so falling back to a coarse step would show.
        ExpectNear(closest, Vector3(7.3f, 0.0f, 0.0f), 0.001f);
    }
}

TEST_F(TerrainEditingTest, ClosestRoadIgnoringHeight) {
    Terrain terrain;
    AddRoad(terrain, {Vector3(0.0f, 40.0f, 0.0f), Vector3(30.0f, 40.0f, 0.0f)});
    AddRoad(terrain, {Vector3(0.0f, 0.0f, 6.0f), Vector3(30.0f, 0.0f, 6.0f)});
    // Both points share x and z and differ by 100 in height. With height ignored they must give
    // identical results, hence the exact comparisons below.
    const Vector3 low(12.0f, 0.0f, 2.0f), high(12.0f, 100.0f, 2.0f);
    u32 layerLow, curveLow, layerHigh, curveHigh;
    Vector3 closestLow, closestHigh;
    ASSERT_TRUE(terrain.FindClosestRoad(low, layerLow, curveLow, closestLow, 0.01f, true));
    ASSERT_TRUE(terrain.FindClosestRoad(high, layerHigh, curveHigh, closestHigh, 0.01f, true));
    // Seen from above, road 0 is 2 units away (z = 0 against 2) and road 1 is 4 away, so road 0
    // wins although it lies 40 units higher.
    EXPECT_EQ(layerLow, 0u);
    EXPECT_EQ(layerHigh, layerLow);
    EXPECT_EQ(curveHigh, curveLow);
    EXPECT_EQ(closestHigh.x, closestLow.x);
    // The returned point still carries the road's own height; ignoring height affects the choice
    // of the point, and the query's height must not leak into it.
    EXPECT_EQ(closestHigh.y, closestLow.y);
    EXPECT_EQ(closestHigh.z, closestLow.z);
    // Counting the height, the lower road is closer.
    ASSERT_TRUE(terrain.FindClosestRoad(low, layerLow, curveLow, closestLow, 0.01f, false));
    // In three dimensions road 0 is about 40.05 away, the root of 40 * 40 + 2 * 2, against 4 for
    // road 1.
    EXPECT_EQ(layerLow, 1u);
}

TEST_F(TerrainEditingTest, SplatQuadMapsTheFirstComponentToZ) {
    Terrain terrain;
    Array<GFXVertexV1N1T2> vertices;
    // The array starts with seven entries so that the count of 4 afterwards proves the call
    // replaces the contents and does not append to them.
    vertices.AddEmpty(7, true);
    ASSERT_TRUE(terrain.ComputeSplatVertices(Vector2(1.0f, 2.0f), Vector2(4.0f, 6.0f), 123.0f, vertices));
    ASSERT_EQ(vertices.GetCount(), 4u);
    // Columns are x, z and the two texture coordinates. The centre (1, 2) and size (4, 6) give z =
    // 1 - 2 to 1 + 2, that is -1 to 3, and x = 2 - 3 to 2 + 3, that is -1 to 5. The first texture
    // coordinate follows z and the second follows x, each from -1 to 1.
    const float expected[4][5] = {
        {-1.0f, -1.0f, -1.0f, -1.0f}, {5.0f, -1.0f, -1.0f, 1.0f}, {5.0f, 3.0f, 1.0f, 1.0f}, {-1.0f, 3.0f, 1.0f, -1.0f}};
    for (u32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vertices[i].vPosition.x, expected[i][0]);
        // The height stays 0 whatever the third argument is; 123 is passed to make any use of it
        // in the position visible.
        EXPECT_EQ(vertices[i].vPosition.y, 0.0f);
        EXPECT_EQ(vertices[i].vPosition.z, expected[i][1]);
        EXPECT_EQ(vertices[i].vTexCoord0.x, expected[i][2]);
        EXPECT_EQ(vertices[i].vTexCoord0.y, expected[i][3]);
    }
    // The struct and the vertex format must agree in size, or vertices laid out as this struct
    // would be read at the wrong offsets.
    EXPECT_EQ(sizeof(GFXVertexV1N1T2), GFXVertexBuffer::GetFormatStride(GFXVertexBuffer::kFormatPositionNormalTex2));
}

// Neighbouring chunks each store their own copy of the samples on the shared edge. These tests
// check that unifying makes the copies agree and leaves other samples alone.
class TerrainBorderTest : public KernelTestFixture {
protected:
    // Two chunks side by side, along X (grid width 2: chunk 1 north of 0) or along Z (grid width
    // 1: chunk 1 east of 0), with flat maps of the given sizes, heights and normals.
    static void MakePair(Terrain& terrain, bool alongX, u8 sizes[2], const float heights[2], const Vector3 normals[2]) {
        for (u32 i = 0; i < 2; ++i) {
            u32 index = 0;
            // A failed ASSERT in this helper returns from the helper only; the calling test
            // carries on.
            ASSERT_TRUE(terrain.AddChunk(index));
            // The centres are 32 apart and each box reaches 16 to either side, so the two chunks
            // meet exactly at 16 with no gap or overlap.
            const Vector3 centre = alongX ? Vector3(32.0f * i, 0.0f, 0.0f) : Vector3(0.0f, 0.0f, 32.0f * i);
            terrain.SetChunkBoundingBoxAt(
                index, Box(centre - Vector3(16.0f, 16.0f, 16.0f), centre + Vector3(16.0f, 16.0f, 16.0f)));
            TerrainGeometryMap& map = terrain.GetChunkAt(index).GetGeometryMap();
            // Size 0 stands for an empty map, and the result of SetSize is disregarded for it.
            ASSERT_TRUE(map.SetSize(sizes[i]) || sizes[i] == 0);
            map.Clear(heights[i], normals[i]);
        }
        // Called once all chunks have their boxes; the grid width checked next must be right
        // before borders are unified, since it decides which chunks count as neighbours.
        terrain.ComputeBoundingBox();
        ASSERT_EQ(terrain.GetGridWidth(), alongX ? 2 : 1);
    }
    // The sample at (column, row) of chunk's map.
    static const TerrainGeometryMap::Element& At(Terrain& terrain, u32 chunk, u32 column, u32 row) {
        // Rows advance along X and columns along Z, so a chunk's northern edge is its last row and
        // its eastern edge its last column. The indices are narrowed to u8 and must stay below the
        // map's size.
        return terrain.GetChunkAt(chunk).GetGeometryMap().GetElement(u8(column), u8(row));
    }
};

TEST_F(TerrainBorderTest, SharedBordersTakeTheMeanHeightAndTheSummedNormal) {
    const float heights[2] = {10.0f, 20.0f};
    const Vector3 normals[2] = {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)};
    for (const bool alongX : {true, false}) {
        // Unifying either chunk of the pair must update both sides of the border.
        for (const u32 unified : {0u, 1u}) {
            SCOPED_TRACE(testing::Message()
                         << (alongX ? "north" : "east") << " neighbours, unifying chunk " << unified);
            Terrain terrain;
            u8 sizes[2] = {3, 3};
            MakePair(terrain, alongX, sizes, heights, normals);
            // The second pass must change nothing: the mean of 15 and 15 is 15, and the sum of two
            // equal normals keeps its direction.
            for (int pass = 0; pass < 2; ++pass) terrain.UnifyChunkBorders(unified);
            // Along X the border is row 2 of chunk 0 and row 0 of chunk 1; along Z, column 2 and 0.
            for (u32 k = 0; k < 3; ++k) {
                const TerrainGeometryMap::Element& mine = alongX ? At(terrain, 0, k, 2) : At(terrain, 0, 2, k);
                const TerrainGeometryMap::Element& twin = alongX ? At(terrain, 1, k, 0) : At(terrain, 1, 0, k);
                for (const TerrainGeometryMap::Element* e : {&mine, &twin}) {
                    EXPECT_EQ(e->fHeight, 15.0f);
                    // The sum (1, 1, 0) has normalised components of 0.7071; times 127 that is
                    // 89.8, stored as 89.
                    EXPECT_EQ(e->iNormalX, 89);
                    EXPECT_EQ(e->iNormalY, 89);
                    EXPECT_EQ(e->iNormalZ, 0);
                }
                // One step inside the border the sample keeps chunk 0's own height and its
                // full-length X normal, 127.
                const TerrainGeometryMap::Element& inner = alongX ? At(terrain, 0, k, 1) : At(terrain, 0, 1, k);
                EXPECT_EQ(inner.fHeight, 10.0f);
                EXPECT_EQ(inner.iNormalX, 127);
                // The opposite edge of chunk 1 has no neighbour and keeps its height.
                const TerrainGeometryMap::Element& far = alongX ? At(terrain, 1, k, 2) : At(terrain, 1, 2, k);
                EXPECT_EQ(far.fHeight, 20.0f);
            }
        }
    }
}

TEST_F(TerrainBorderTest, InteriorCornerTwinsTakeTheMeanOfTheFour) {
    // A 2 x 2 grid: chunk 1 north of 0, chunk 2 east of 0, chunk 3 north-east; the shared corner is
    // (2, 2) of chunk 0, (2, 0) of 1, (0, 2) of 2 and (0, 0) of 3.
    const float heights[4] = {10.0f, 20.0f, 30.0f, 80.0f};
    const Vector3 normals[4] = {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                                Vector3(0.0f, 0.0f, 1.0f)};
    Terrain terrain;
    for (u32 i = 0; i < 4; ++i) {
        // i % 2 steps along X and i / 2 along Z, which gives the chunk order that the grid width
        // of 2 implies.
        const Vector3 centre(32.0f * float(i % 2), 0.0f, 32.0f * float(i / 2));
        TerrainGeometryMap* map = Velmora::Test::AddFlatTerrainChunk(
            terrain, Box(centre - Vector3(16.0f, 16.0f, 16.0f), centre + Vector3(16.0f, 16.0f, 16.0f)), 3, heights[i]);
        ASSERT_NE(map, nullptr);
        map->Clear(heights[i], normals[i]);
    }
    terrain.ComputeBoundingBox();
    ASSERT_EQ(terrain.GetGridWidth(), 2);
    terrain.UnifyChunksBorders();
    // Entry i is where chunk i keeps its copy of the shared corner.
    const u32 columns[4] = {2, 2, 0, 0}, rows[4] = {2, 0, 2, 0};
    const TerrainGeometryMap::Element& first = At(terrain, 0, columns[0], rows[0]);
    for (u32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TerrainGeometryMap::Element& twin = At(terrain, i, columns[i], rows[i]);
        EXPECT_FLOAT_EQ(twin.fHeight, 35.0f);
        // The normals are compared with chunk 0's copy, not with fixed numbers: what matters here
        // is that all four agree.
        EXPECT_EQ(twin.iNormalX, first.iNormalX);
        EXPECT_EQ(twin.iNormalY, first.iNormalY);
        EXPECT_EQ(twin.iNormalZ, first.iNormalZ);
    }
    // Corners on the grid's edge have two twins, which the borders' pairs already agree on.
    EXPECT_EQ(At(terrain, 0, 0, 2).fHeight, At(terrain, 1, 0, 0).fHeight);
}

TEST_F(TerrainBorderTest, NeighboursOfAnotherSizeEmptyMapsAndBadIndicesChangeNothing) {
    const float heights[2] = {10.0f, 20.0f};
    const Vector3 normals[2] = {Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)};
    // The first two cases have maps of different sizes, whose border samples do not line up one to
    // one; in the last two, one map is empty.
    const struct { u8 aSizes[2]; } cases[] = {{{3, 2}}, {{2, 3}}, {{3, 0}}, {{0, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.aSizes[0]) << " and " << int(c.aSizes[1]));
        Terrain terrain;
        u8 sizes[2] = {c.aSizes[0], c.aSizes[1]};
        MakePair(terrain, true, sizes, heights, normals);
        terrain.UnifyChunksBorders();
        // Index 2 is the first one past the two chunks.
        terrain.UnifyChunkBorders(2);
        terrain.UnifyChunkBorders(kInvalidIndex);
        for (u32 chunk = 0; chunk < 2; ++chunk) {
            const u32 size = sizes[chunk];
            // The heights 10 and 20 differ, so any blending would show. For an empty map the loop
            // does not run, which also avoids the division by a size of 0.
            for (u32 i = 0; i < size * size; ++i)
                EXPECT_EQ(At(terrain, chunk, i % size, i / size).fHeight, heights[chunk]) << chunk << ": " << i;
        }
    }
}

TEST_F(TerrainEditingTest, BadIndicesAndPrecisionsChangeNothing) {
    Terrain terrain;
    u32 index = 0;
    ASSERT_TRUE(terrain.AddGeometryModifier(index));
    const u32 layer = AddRoad(terrain, {Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 0.0f)});
    GFXTexture* texture = NewTexture();
    ASSERT_NE(texture, nullptr);
    // The terrain has one modifier and one road layer with one curve, so 1 is the first index past
    // the end for all three.
    for (const u32 bad : {1u, 1000u, kInvalidIndex}) {
        SCOPED_TRACE(bad);
        // The road has two points.
        const u32 badPoint = bad == 1u ? 2u : bad;
        EXPECT_FALSE(terrain.AddGeometryModifierAffectedChunkAt(bad, 0));
        terrain.RemoveGeometryModifierAffectedChunkAt(bad, 0);
        terrain.RemoveGeometryModifierAllAffectedChunksAt(bad);
        terrain.SetGeometryModifierAmountAt(bad, 9.0f);
        terrain.SetGeometryModifierTypeAt(bad, 9);
        terrain.SetGeometryModifierParameterAt(bad, 0, 9.0f);
        // A rejected call must not take a reference to the texture; the reference count checked
        // after the loops covers this.
        terrain.SetGeometryModifierResourceAt(bad, 0, texture);
        terrain.RemoveGeometryModifierAt(bad);
        // Preset to 5 to show that a failed add resets the output to kInvalidIndex.
        u32 curve = 5;
        EXPECT_FALSE(terrain.AddRoadLayerCurveAt(bad, curve));
        EXPECT_EQ(curve, kInvalidIndex);
        EXPECT_FALSE(terrain.AddRoadLayerCurvePointAt(bad, 0, Vector3()));
        EXPECT_FALSE(terrain.AddRoadLayerCurvePointAt(layer, bad, Vector3()));
        EXPECT_FALSE(terrain.SetRoadLayerCurvePointAt(layer, bad, 0, Vector3()));
        EXPECT_FALSE(terrain.SetRoadLayerCurvePointAt(layer, 0, badPoint, Vector3()));
        EXPECT_FALSE(terrain.RemoveRoadLayerCurvePointAt(layer, 0, badPoint));
        EXPECT_FALSE(terrain.RemoveRoadLayerCurvePointAt(bad, 0, 0));
        terrain.RemoveRoadLayerCurveAt(layer, bad);
        terrain.RemoveRoadLayerCurveAt(bad, 0);
        // One index is valid here, yet the swap must be dropped as a whole; the valid layer's
        // curve and points are counted below.
        terrain.SwapRoadLayers(layer, bad);
        terrain.SetRoadLayerNameAt(bad, "x");
        terrain.RemoveRoadLayerAt(bad);
    }
    // There are eight parameters and, in the next line, two resource slots. The values tried are
    // the first one past the end and the largest a u8 can hold.
    for (const u8 parameter : {8, 255}) terrain.SetGeometryModifierParameterAt(0, parameter, 9.0f);
    for (const u8 slot : {2, 255}) terrain.SetGeometryModifierResourceAt(0, slot, texture);
    EXPECT_EQ(texture->GetRefCount(), 1u);
    EXPECT_EQ(terrain.GetGeometryModifierCount(), 1u);
    EXPECT_EQ(terrain.GetGeometryModifierAt(0).fAmount, 1.0f);
    EXPECT_EQ(terrain.GetGeometryModifierAt(0).iType, 0);
    EXPECT_EQ(terrain.GetRoadLayerCount(), 1u);
    EXPECT_EQ(terrain.GetRoadLayerAt(layer).aCurves.GetCount(), 1u);
    EXPECT_EQ(terrain.GetRoadLayerAt(layer).aCurves[0].points.GetCount(), 2u);
    texture->Release();

    // NaN and infinity make the search fail, unlike zero and negative precisions, which are
    // accepted and searched at the finest step.
    for (const float precision : {std::nanf(""), INFINITY}) {
        SCOPED_TRACE(precision);
        u32 found = 3, curve = 3;
        Vector3 closest;
        // The road passes 1 unit from this position, so the precision is the sole reason for the
        // failure.
        EXPECT_FALSE(terrain.FindClosestRoad(Vector3(5.0f, 0.0f, 1.0f), found, curve, closest, precision, false));
        EXPECT_EQ(found, kInvalidIndex);
        EXPECT_EQ(curve, kInvalidIndex);
        EXPECT_EQ(closest.x, FLT_MAX);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
