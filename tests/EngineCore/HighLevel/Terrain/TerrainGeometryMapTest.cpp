// Geometry maps in memory: sizes and setters, the bilinear lookups (column fraction first), the
// normals rebuilt from the heights against the triangle fan worked out in double, the relaxed
// texture coordinates and copies.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "tests/support/FailingAllocator.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef TerrainGeometryMap::Element Element;

// A map of size x size samples whose height at (column, row) is f(column, row).
void Fill(TerrainGeometryMap& map, u8 size, const std::function<float(int, int)>& f) {
    ASSERT_TRUE(map.SetSize(size));
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) map.SetHeight(u8(c), u8(r), f(c, r));
}

void ExpectNormalBytes(const Element& e, int x, int y, int z, int tolerance) {
    EXPECT_NEAR(e.iNormalX, x, tolerance);
    EXPECT_NEAR(e.iNormalY, y, tolerance);
    EXPECT_NEAR(e.iNormalZ, z, tolerance);
}

// The normal of sample (c, r) as the sum of the upward cross products of the unit edges to its
// neighbours, two triangles per grid cell inside the map, worked out in double.
void FanNormal(const TerrainGeometryMap& map, double unit, int c, int r, double out[3]) {
    const int n = map.GetSize();
    const int fan[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    double edge[8][3] = {};
    bool inside[8];
    const double h0 = map.GetElement(u8(c), u8(r)).fHeight;
    for (int k = 0; k < 8; ++k) {
        const int rr = r + fan[k][0], cc = c + fan[k][1];
        inside[k] = rr >= 0 && cc >= 0 && rr < n && cc < n;
        if (!inside[k]) continue;
        const double v[3] = {fan[k][0] * unit, map.GetElement(u8(cc), u8(rr)).fHeight - h0, fan[k][1] * unit};
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) edge[k][i] = v[i] / length;
    }
    double sum[3] = {0, 0, 0};
    auto add = [&](const double* a, const double* b) {
        // Of the two edges going around the sample, the later one crossed with the earlier.
        sum[0] += b[1] * a[2] - b[2] * a[1];
        sum[1] += b[2] * a[0] - b[0] * a[2];
        sum[2] += b[0] * a[1] - b[1] * a[0];
    };
    for (int k = 0; k < 8; k += 2) {
        if (!inside[k] || !inside[(k + 2) % 8]) continue;
        add(edge[k], edge[k + 1]);
        add(edge[k + 1], edge[(k + 2) % 8]);
    }
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    for (int i = 0; i < 3; ++i) out[i] = length > 1e-5 ? sum[i] / length : 0.0;
}

TEST(TerrainGeometryMapTest, SizesSettersAndTheFailureThatLeavesTheMapEmpty) {
    TerrainGeometryMap map;
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.GetUnitSize(), 1);
    EXPECT_EQ(map.ComputeMinHeight(), FLT_MAX);
    EXPECT_EQ(map.ComputeMaxHeight(), -FLT_MAX);
    map.SetHeight(0, 0, 5.0f);  // an empty map ignores its setters
    map.SetNormal(0, 0, Vector3(1.0f, 0.0f, 0.0f));

    ASSERT_TRUE(map.SetSize(3));
    ASSERT_EQ(map.GetElementCount(), 9u);
    ExpectNormalBytes(map.GetElement(2, 2), 0, 127, 0, 0);
    map.SetHeight(2, 1, -4.5f);
    map.SetHeight(3, 0, 99.0f);  // outside: ignored
    map.SetNormal(1, 2, Vector3(0.6f, -0.8f, -0.0999f));
    map.SetNormal(0, 0, Vector3(std::numeric_limits<float>::quiet_NaN(), 3.0f, -2.0f));
    EXPECT_EQ(map.GetElement(2, 1).fHeight, -4.5f);
    ExpectNormalBytes(map.GetElement(1, 2), 76, -101, -12, 0);  // times 127, truncated
    ExpectNormalBytes(map.GetElement(0, 0), 0, 127, -127, 0);   // kept inside the byte
    EXPECT_EQ(map.ComputeMinHeight(), -4.5f);
    EXPECT_EQ(map.ComputeMaxHeight(), 0.0f);
    ASSERT_TRUE(map.SetSize(3));  // the same size keeps the samples
    EXPECT_EQ(map.GetElement(2, 1).fHeight, -4.5f);
    map.Clear(7.0f, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(map.ComputeMinHeight(), 7.0f);
    ExpectNormalBytes(map.GetElement(1, 1), 0, 0, 127, 0);

    {
        Velmora::Test::FailingAllocator failing;
        EXPECT_FALSE(map.SetSize(200));
    }
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.GetElementCount(), 0u);
    EXPECT_EQ(map.GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
}

// Height c + 10 r: the column fraction moves along c, the row fraction along r; fraction 1 falls
// on the last sample, and fractions outside the map on its border.
TEST(TerrainGeometryMapTest, BilinearLookupsTakeTheColumnFractionFirst) {
    TerrainGeometryMap map;
    EXPECT_EQ(map.GetInterpolatedHeight(0.3f, 0.3f), 0.0f);
    EXPECT_EQ(map.GetInterpolatedNormal(0.3f, 0.3f), Vector3(0.0f, 1.0f, 0.0f));

    Fill(map, 3, [](int c, int r) { return float(c + 10 * r); });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float fColumn, fRow, fHeight;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},   {1.0f, 0.0f, 2.0f},   {0.0f, 1.0f, 20.0f},  {1.0f, 1.0f, 22.0f}, {0.25f, 0.0f, 0.5f},
        {0.5f, 0.75f, 16.0f}, {0.75f, 1.0f, 21.5f}, {-0.5f, 2.0f, 20.0f}, {nan, nan, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fColumn << ", " << c.fRow);
        EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(c.fColumn, c.fRow), c.fHeight);
    }

    // Normals blend their decoded bytes, then are normalised.
    map.SetNormal(0, 0, Vector3(1.0f, 0.0f, 0.0f));
    map.SetNormal(1, 0, Vector3(0.0f, 1.0f, 0.0f));
    const Vector3 half = map.GetInterpolatedNormal(0.25f, 0.0f);
    EXPECT_NEAR(half.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(half.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(half.z, 0.0f);
    map.SetNormal(1, 0, Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(map.GetInterpolatedNormal(0.25f, 0.0f), Vector3());  // opposite normals cancel

    TerrainGeometryMap single;
    Fill(single, 1, [](int, int) { return 3.5f; });
    for (float f : {0.0f, 0.4f, 1.0f}) EXPECT_EQ(single.GetInterpolatedHeight(f, 1.0f - f), 3.5f);
}

// On a tilted plane every triangle of the fan lies in the plane: the normal is the plane's. On a
// paraboloid the bytes equal the fan worked out in double, border samples included. A unit size
// of 0 counts as 1.
TEST(TerrainGeometryMapTest, NormalsFromTheTriangleFan) {
    TerrainGeometryMap plane;
    ASSERT_TRUE(plane.SetUnitSize(2));
    // x runs along the rows, z along the columns: h = 0.5 x - 0.25 z.
    Fill(plane, 5, [](int c, int r) { return 0.5f * (2 * r) - 0.25f * (2 * c); });
    plane.ComputeNormals(false);
    const double length = std::sqrt(0.25 + 1.0 + 0.0625);
    for (u8 r = 0; r < 5; ++r)
        for (u8 c = 0; c < 5; ++c)
            ExpectNormalBytes(plane.GetElement(c, r), int(-0.5 / length * 127), int(1.0 / length * 127),
                              int(0.25 / length * 127), 1);

    for (const u8 unitSize : {u8(1), u8(3), u8(0)}) {
        SCOPED_TRACE(int(unitSize));
        TerrainGeometryMap bowl;
        bowl.SetUnitSize(unitSize);
        Fill(bowl, 7, [](int c, int r) { return 0.2f * float((c - 2) * (c - 2) + (r - 4) * (r - 4)); });
        bowl.ComputeNormals(false);
        for (u8 r = 0; r < 7; ++r) {
            for (u8 c = 0; c < 7; ++c) {
                double n[3];
                FanNormal(bowl, unitSize ? unitSize : 1, c, r, n);
                ExpectNormalBytes(bowl.GetElement(c, r), int(n[0] * 127), int(n[1] * 127), int(n[2] * 127), 1);
            }
        }
    }

    // The interior pass leaves the border as it was; a map of one sample has no triangle.
    TerrainGeometryMap map;
    Fill(map, 4, [](int c, int r) { return float(c * r); });
    map.SetNormal(0, 2, Vector3(1.0f, 0.0f, 0.0f));
    map.ComputeNormals(true);
    ExpectNormalBytes(map.GetElement(0, 2), 127, 0, 0, 0);
    EXPECT_GT(map.GetElement(1, 2).iNormalY, 0);
    TerrainGeometryMap single;
    Fill(single, 1, [](int, int) { return 1.0f; });
    single.ComputeNormals(false);
    ExpectNormalBytes(single.GetElement(0, 0), 0, 0, 0, 0);
}

TEST(TerrainGeometryMapTest, RelaxedCoordinates) {
    const struct {
        const char* szWhat;
        u8 iSize;
        std::function<float(int, int)> fHeight;
    } spread[] = {
        {"one sample", 1, [](int, int) { return 4.0f; }},
        {"two by two, any heights", 2, [](int c, int r) { return float(3 * c - 7 * r); }},
        {"flat with normals up", 6, [](int, int) { return 2.0f; }},
    };
    for (const auto& s : spread) {
        for (const u16 iterations : {u16(0), u16(1), u16(25)}) {
            SCOPED_TRACE(testing::Message() << s.szWhat << ", " << iterations << " passes");
            TerrainGeometryMap map;
            Fill(map, s.iSize, s.fHeight);
            ASSERT_TRUE(map.ComputeRelaxedUVs(iterations));
            ASSERT_EQ(map.GetRelaxedUVCount(), u32(s.iSize) * s.iSize);
            const float last = s.iSize > 1 ? float(s.iSize - 1) : 1.0f;
            for (int r = 0; r < s.iSize; ++r) {
                for (int c = 0; c < s.iSize; ++c) {
                    const Vector2 uv = map.GetInterpolatedRelaxedUV(c / last, r / last);
                    EXPECT_NEAR(uv.x, s.iSize > 1 ? c / last : 0.0f, 1e-6f);
                    EXPECT_NEAR(uv.y, s.iSize > 1 ? r / last : 0.0f, 1e-6f);
                }
            }
        }
    }

    // A steep first step along each row takes more of the texture than the flat ones after it.
    TerrainGeometryMap slope;
    Fill(slope, 4, [](int c, int) { return c == 0 ? 0.0f : 3.0f; });
    ASSERT_TRUE(slope.ComputeRelaxedUVs(0));
    const float steep = std::sqrt(10.0f);
    EXPECT_NEAR(slope.GetInterpolatedRelaxedUV(1.0f / 3.0f, 0.5f).x, steep / (steep + 2.0f), 1e-6f);
    EXPECT_NEAR(slope.GetInterpolatedRelaxedUV(1.0f / 3.0f, 0.5f).y, 0.5f, 1e-6f);

    // A unit size of 0 spreads them as a unit size of 1 does.
    TerrainGeometryMap unitless;
    ASSERT_TRUE(unitless.Copy(slope));
    unitless.SetUnitSize(0);
    ASSERT_TRUE(unitless.ComputeRelaxedUVs(0));
    EXPECT_EQ(unitless.GetInterpolatedRelaxedUV(1.0f / 3.0f, 0.5f), slope.GetInterpolatedRelaxedUV(1.0f / 3.0f, 0.5f));

    // Coordinates computed for another size are not read.
    ASSERT_TRUE(slope.SetSize(8));
    EXPECT_EQ(slope.GetInterpolatedRelaxedUV(1.0f, 1.0f), Vector2());
    slope.SetRelaxedUV(7, 7, Vector2(0.5f, 0.5f));
}

TEST(TerrainGeometryMapTest, CopiesTakeTheSamplesButNotTheRelaxedCoordinates) {
    TerrainGeometryMap source;
    Fill(source, 3, [](int c, int r) { return float(c - r); });
    source.SetUnitSize(4);
    source.SetFlags(0x48);
    source.SetReserved(9);
    source.SetNormal(1, 1, Vector3(0.0f, 0.0f, -1.0f));
    ASSERT_TRUE(source.ComputeRelaxedUVs(2));

    TerrainGeometryMap copy;
    ASSERT_TRUE(copy.Copy(source));
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy.GetUnitSize(), 4);
    EXPECT_EQ(copy.GetFlags(), 0x48);
    EXPECT_EQ(copy.GetReserved(), 9);
    EXPECT_EQ(copy.GetRelaxedUVCount(), 0u);
    EXPECT_EQ(copy.GetInterpolatedRelaxedUV(1.0f, 0.0f), Vector2());
    EXPECT_EQ(copy.GetElement(0, 2).fHeight, -2.0f);
    ExpectNormalBytes(copy.GetElement(1, 1), 0, 0, -127, 0);

    // A map with relaxed coordinates of its own keeps them.
    TerrainGeometryMap other;
    Fill(other, 3, [](int, int) { return 0.0f; });
    ASSERT_TRUE(other.ComputeRelaxedUVs(0));
    ASSERT_TRUE(other.Copy(copy));
    EXPECT_EQ(other.GetRelaxedUVCount(), 9u);
    EXPECT_EQ(other.GetInterpolatedRelaxedUV(1.0f, 0.0f), Vector2(1.0f, 0.0f));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
