// Pixel map drawing: solid and brush points, lines and rectangles with their fills and outlines,
// brushes cut from the canvas, and the box, Laplace and sharpen filters against a convolution
// computed here in double precision.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "tests/EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMapFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Draws on small canvases and compares the whole result, so that a stray pixel fails a test as
// surely as a missing one. Changed lists the points that differ from the background, and Dirty
// gives the box touched since the lock as left, top, right, bottom, the last two exclusive.
// Drawing and filtering need a locked map; calls made after Unlock must leave the canvas alone.
// Brush tests use NumberedBrush where it matters which entry landed where, and the filter test
// checks against Convolve, a plain reference that shares no code with the engine.
typedef GFXPixelMap P;
typedef std::set<std::pair<int, int>> Points;

const u32 kBlack = Px(0, 0, 0, 255);
const u32 kMark = Px(255, 0, 0, 255);

// The points of the canvas that differ from colour.
Points Changed(const GFXPixelMap& map, u32 colour) {
    // A set has no order and merges duplicates, so a line drawn in either direction compares
    // equal, and a point written twice counts once.
    Points points;
    for (u16 y = 0; y < map.GetHeight(); ++y)
        for (u16 x = 0; x < map.GetWidth(); ++x)
            if (map.GetPixel(x, y) != colour) points.insert({x, y});
    return points;
}

// A brush whose entry (x, y) is (x + 1, y + 1, 7, 255).
const P::Brush* NumberedBrush(GFXPixelMap& map, const char* name, u16 width, u16 height) {
    // Entries lie row by row. As each colour holds its own coordinates plus one, a canvas pixel
    // tells which entry it came from: Px(3, 2, 7, 255) is entry (2, 1).
    P::Brush* brush = map.CreateEmptyBrush(String(name), width, height);
    EXPECT_NE(brush, nullptr);
    for (u16 y = 0; y < height; ++y)
        for (u16 x = 0; x < width; ++x) brush->aPixels[x + y * width].iRGBA = Px(x + 1, y + 1, 7, 255);
    return brush;
}

class PixelMapDraw : public PixelMapTestBase {};

TEST_F(PixelMapDraw, LinesStepAlongTheLongerAxis) {
    struct Case {
        u16 x1, y1, x2, y2;
        Points points;
    };
    // One point is drawn per step of the longer axis, the other coordinate going to the nearest
    // pixel. From (0, 0) to (5, 2), y grows by 0.4 a step: 0, 0.4, 0.8, 1.2, 1.6, 2 gives 0, 0, 1,
    // 1, 2, 2. In the steep case x reaches exactly 1.5 at y 3 and stays at 1.
    const Case cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {1, 1, 2, 5, {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {3, 3, 3, 3, {{3, 3}}},
        {14, 0, 300, 0, {{14, 0}, {15, 0}}},  // held to the canvas
    };
    for (const Case& c : cases) {
        PixelMapHolder map = FilledMap(16, 8, kBlack);
        map->SetBlendMode(P::kBlendModeReplace);
        map->SetPenColor(GFXColor(255, 0, 0, 255));
        map->DrawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Changed(*map, kBlack), c.points) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        // Right and bottom are one past the last pixel: the first case gives 0, 0, 6, 3, and the
        // one held to the canvas gives 14, 0, 16, 1.
        const std::vector<u16> box = {u16(std::min<int>(c.x1, 15)), u16(std::min(c.y1, c.y2)),
                                      u16(std::min<int>(std::max(c.x1, c.x2), 15) + 1), u16(std::max(c.y1, c.y2) + 1)};
        // The box above takes x1 as its left side, which holds only for lines that do not run
        // leftward.
        if (c.x1 <= c.x2) {
            EXPECT_EQ(Dirty(*map), box);
        }
    }
}

TEST_F(PixelMapDraw, SolidPointsAreHeldToTheCanvasAndSkipTheBlend) {
    PixelMapHolder map = FilledMap(16, 8, Px(10, 10, 10, 10));
    map->SetBlendMode(P::kBlendModeAdd);
    map->SetPenColor(GFXColor(200, 100, 50, 25));
    // Column 26 is held to 15. Adding would have given (210, 110, 60, 35), so finding the bare pen
    // colour shows that the point was written without the blend.
    map->DrawPoint(16 + 10, 3);
    EXPECT_EQ(map->GetPixel(15, 3), Px(200, 100, 50, 25));
    EXPECT_EQ(Changed(*map, Px(10, 10, 10, 10)), (Points{{15, 3}}));
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{15, 3, 16, 4}));
    // From here on nothing may draw: first the pen is off, then the map is unlocked.
    map->SetPenMode(P::kPenModeNone);
    map->DrawPoint(0, 0);
    map->DrawLine(0, 0, 5, 5);
    map->Unlock(true);
    map->SetPenMode(P::kPenModeSolid);
    map->DrawPoint(1, 1);  // unlocked
    EXPECT_EQ(Changed(*map, Px(10, 10, 10, 10)), (Points{{15, 3}}));
}

TEST_F(PixelMapDraw, BrushStampsAreCutAtTheCanvasEdges) {
    struct Case {
        int x, y;
        std::vector<std::pair<std::pair<int, int>, u32>> writes;  // canvas point, entry
    };
    // A 3 x 3 brush with origin (1, 1).
    const Case cases[] = {
        {0, 0, {{{0, 0}, Px(2, 2, 7, 255)}, {{1, 0}, Px(3, 2, 7, 255)}, {{0, 1}, Px(2, 3, 7, 255)},
                {{1, 1}, Px(3, 3, 7, 255)}}},
        // Beyond the right edge: the first brush column lands on the last canvas column.
        {20, 7, {{{15, 6}, Px(1, 1, 7, 255)}, {{15, 7}, Px(1, 2, 7, 255)}}},
    };
    // The stamp's corner is the point less the origin. At (0, 0) it falls on (-1, -1), so the
    // first row and column are cut and entry (1, 1), coloured (2, 2), lands on the corner pixel.
    // At (20, 7) column 19 is held to 15, and the third row would fall on 8, below the canvas.
    for (const Case& c : cases) {
        PixelMapHolder map = FilledMap(16, 8, kBlack);
        NumberedBrush(*map, "dot", 3, 3);
        ASSERT_TRUE(map->SetBrushOrigin(String("dot"), 1, 1));
        map->SetPenMode(P::kPenModeBrush);
        map->SetPenBrush(String("dot"));
        map->DrawPoint(u16(c.x), u16(c.y));
        // Gathers the listed points so that the comparison after the loop also catches writes
        // outside them.
        Points expected;
        for (const auto& write : c.writes) {
            expected.insert(write.first);
            EXPECT_EQ(map->GetPixel(u16(write.first.first), u16(write.first.second)), write.second);
        }
        EXPECT_EQ(Changed(*map, kBlack), expected);
    }
    // A pen colour other than opaque white modulates the brush; a missing brush draws nothing.
    PixelMapHolder map = FilledMap(16, 8, kBlack);
    P::Brush* brush = map->CreateEmptyBrush(String("grey"), 1, 1);
    ASSERT_NE(brush, nullptr);
    brush->aPixels[0].iRGBA = Px(200, 128, 255, 255);
    map->SetPenMode(P::kPenModeBrush);
    map->SetPenBrush(String("grey"));
    map->SetPenColor(GFXColor(100, 128, 0, 255));
    map->DrawPoint(4, 4);
    // Each channel is the product over 255, cut to a whole number: 200 * 100 / 255 = 78.4 gives
    // 78, and 128 * 128 / 255 = 64.25 gives 64.
    EXPECT_EQ(map->GetPixel(4, 4), Px(78, 64, 0, 255));
    map->SetPenBrush(String("none"));
    map->DrawPoint(5, 5);
    map->DrawLine(0, 0, 3, 0);
    EXPECT_EQ(Changed(*map, kBlack), (Points{{4, 4}}));
}

TEST_F(PixelMapDraw, BrushLinesStampAtEveryPoint) {
    PixelMapHolder map = FilledMap(16, 8, kBlack);
    P::Brush* brush = map->CreateEmptyBrush(String("bar"), 1, 2);
    ASSERT_NE(brush, nullptr);
    brush->aPixels[0].iRGBA = brush->aPixels[1].iRGBA = kMark;
    map->SetPenMode(P::kPenModeBrush);
    map->SetPenBrush(String("bar"));
    map->DrawLine(0, 0, 5, 2);
    // The first six points are those of the solid line, the other six lie one below each, from the
    // second entry of the bar.
    EXPECT_EQ(Changed(*map, kBlack), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {0, 1}, {1, 1}, {2, 2},
                                             {3, 2}, {4, 3}, {5, 3}}));
    // The box covers the whole stamps: the line ends at row 2, the bar reaches row 3, so the
    // bottom is 4.
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{0, 0, 6, 4}));
}

TEST_F(PixelMapDraw, RectanglesFillThenOutline) {
    // Solid outline with the add blend: the corners get the pen colour twice.
    PixelMapHolder added = FilledMap(16, 8, Px(0, 0, 0, 0));
    added->SetBlendMode(P::kBlendModeAdd);
    // Each hit adds 50 to red and 1 to alpha, so alpha counts how often a pixel was drawn. Unlike
    // DrawPoint with a solid pen, the outline does go through the blend.
    added->SetPenColor(GFXColor(50, 0, 0, 1));
    // The corners come in reverse order and must give the same rectangle as (2, 1) to (9, 5).
    added->DrawRectangle(9, 5, 2, 1);
    for (int x = 2; x <= 9; ++x) {
        for (int y = 1; y <= 5; ++y) {
            // 0 inside, 1 along a side, 2 at a corner, where two sides meet.
            const int edges = (x == 2 || x == 9) + (y == 1 || y == 5);
            EXPECT_EQ(added->GetPixel(u16(x), u16(y)), Px(50 * edges, 0, 0, edges)) << x << "," << y;
        }
    }
    // Two rows of 8 and the 3 pixels left between them on either side make 22.
    EXPECT_EQ(Changed(*added, 0).size(), 2u * 8 + 2u * 3);
    EXPECT_EQ(Dirty(*added), (std::vector<u16>{2, 1, 10, 6}));

    // A solid fill under a replace outline, corners held to the canvas.
    PixelMapHolder filled = FilledMap(16, 8, kBlack);
    filled->SetBlendMode(P::kBlendModeReplace);
    filled->SetFillMode(P::kFillModeSolid);
    filled->SetFillColor(GFXColor(0, 0, 255, 255));
    filled->SetPenColor(GFXColor(255, 0, 0, 255));
    filled->DrawRectangle(12, 3, 40, 40);
    for (int x = 12; x <= 15; ++x)
        for (int y = 3; y <= 7; ++y) {
            // The fill covers the whole rectangle and the outline then replaces its border, so
            // blue must survive only inside. The far corner is held to (15, 7), which leaves 4 x 5
            // pixels.
            const bool edge = x == 12 || x == 15 || y == 3 || y == 7;
            EXPECT_EQ(filled->GetPixel(u16(x), u16(y)), edge ? kMark : Px(0, 0, 255, 255)) << x << "," << y;
        }
    EXPECT_EQ(Changed(*filled, kBlack).size(), 4u * 5);
}

TEST_F(PixelMapDraw, BrushFillsTileTheBrushFromTheCanvasOrigin) {
    PixelMapHolder map = FilledMap(32, 32, kBlack);
    NumberedBrush(*map, "tile", 4, 4);
    map->SetFillMode(P::kFillModeBrush);
    map->SetFillBrush(String("tile"));
    // Without a pen the outline cannot overwrite the border of the fill.
    map->SetPenMode(P::kPenModeNone);
    map->DrawRectangle(8, 4, 23, 19);  // 16 x 16: four brushes each way
    EXPECT_EQ(Changed(*map, kBlack).size(), 16u * 16);
    // Pixel (9, 6), for instance, takes entry (1, 2) and so must be (2, 3, 7, 255).
    for (u16 y = 4; y <= 19; ++y)
        for (u16 x = 8; x <= 23; ++x) EXPECT_EQ(map->GetPixel(x, y), Px(x % 4 + 1, y % 4 + 1, 7, 255)) << x << "," << y;

    // The origin shifts the tiling; the fill colour modulates it.
    ASSERT_TRUE(map->SetBrushOrigin(String("tile"), 1, 2));
    map->SetFillColor(GFXColor(255, 128, 255, 255));
    map->DrawRectangle(0, 0, 3, 0);
    // With origin (1, 2), pixel (0, 0) reads entry (1, 2), so red runs 2, 3, 4, 1. Green is 3 in
    // that row, and 3 * 128 / 255 = 1.5 is cut to 1.
    for (u16 x = 0; x < 4; ++x) EXPECT_EQ(map->GetPixel(x, 0), Px((x + 1) % 4 + 1, 1, 7, 255)) << x;
}

TEST_F(PixelMapDraw, BrushOutlinesAreFourBrushLines) {
    PixelMapHolder map = FilledMap(16, 8, kBlack);
    P::Brush* brush = map->CreateEmptyBrush(String("dot"), 1, 1);
    ASSERT_NE(brush, nullptr);
    brush->aPixels[0].iRGBA = kMark;
    map->SetPenMode(P::kPenModeBrush);
    map->SetPenBrush(String("dot"));
    // Both corners are inclusive: 4 x 3 pixels, of which 10 form the border, while the two in the
    // middle stay black.
    map->DrawRectangle(1, 1, 4, 3);
    EXPECT_EQ(Changed(*map, kBlack),
              (Points{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));
}

TEST_F(PixelMapDraw, BrushesComeFromTheCanvasByName) {
    // Each pixel is coloured with its own coordinates, so a brush entry shows the place it was cut
    // from.
    PixelMapHolder map = FilledMap(16, 8, kBlack);
    for (u16 y = 0; y < 8; ++y)
        for (u16 x = 0; x < 16; ++x) map->SetPixel(x, y, GFXColor(u8(x), u8(y), 0, 255));
    // Corners in any order, held to the canvas.
    ASSERT_TRUE(map->CreateBrushFromRectangle(String("cut"), 15 + 9, 7 + 9, 13, 6));
    const P::Brush* cut = map->GetBrush(String("cut"));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->iWidth, 3);
    EXPECT_EQ(cut->iHeight, 2);
    EXPECT_EQ(cut->aPixels[0].iRGBA, Px(13, 6, 0, 255));
    EXPECT_EQ(cut->aPixels[5].iRGBA, Px(15, 7, 0, 255));
    EXPECT_FALSE(map->CreateBrushFromRectangle(String(""), 0, 0, 1, 1));

    // The origin is held inside; a second brush of a name replaces the first.
    ASSERT_TRUE(map->SetBrushOrigin(String("cut"), 9, 9));
    EXPECT_EQ(map->GetBrush(String("cut"))->iOriginX, 2);
    EXPECT_EQ(map->GetBrush(String("cut"))->iOriginY, 1);
    // Equal corners still give one pixel. The new brush starts with origin 0 and does not inherit
    // the one set before.
    ASSERT_TRUE(map->CreateBrushFromRectangle(String("cut"), 0, 0, 0, 0));
    EXPECT_EQ(map->GetBrush(String("cut"))->iWidth, 1);
    EXPECT_EQ(map->GetBrush(String("cut"))->iOriginX, 0);
    EXPECT_FALSE(map->SetBrushOrigin(String("other"), 0, 0));
    map->DestroyBrush(String("cut"));
    // Destroying a name that is already gone must do nothing.
    map->DestroyBrush(String("cut"));
    EXPECT_EQ(map->GetBrush(String("cut")), nullptr);

    // Empty brushes are refused (fills and stamps would divide by their size), and so are brushes
    // too large for memory, the name left free.
    EXPECT_EQ(map->CreateEmptyBrush(String("flat"), 0, 4), nullptr);
    EXPECT_EQ(map->CreateEmptyBrush(String("flat"), 4, 0), nullptr);
    // This size would need about 17 GB at four bytes an entry.
    EXPECT_EQ(map->CreateEmptyBrush(String("flat"), 65535, 65535), nullptr);
    EXPECT_EQ(map->GetBrush(String("flat")), nullptr);
    // A map without size has no canvas to cut from.
    PixelMapHolder unsized = NewMap(0, 0);
    EXPECT_FALSE(unsized->CreateBrushFromRectangle(String("cut"), 0, 0, 1, 1));
}

// The filtered canvas of a convolution computed in double precision, edges repeated.
std::vector<double> Convolve(const std::vector<u32>& canvas, int width, int height, int radius,
                             const std::vector<double>& weights, int x, int y) {
    std::vector<double> sums(4, 0.0);
    for (int j = -radius; j <= radius; ++j)
        for (int i = -radius; i <= radius; ++i) {
            // Coordinates outside the canvas move to the nearest edge pixel, so column -1 reads
            // column 0.
            const int cx = std::min(std::max(x + i, 0), width - 1), cy = std::min(std::max(y + j, 0), height - 1);
            const u32 entry = canvas[cx + cy * width];
            // The weights lie row by row in a square of side 2 * radius + 1. For radius 1 the
            // centre is at 1 * 3 + 1 = 4.
            const double w = weights[(j + radius) * (2 * radius + 1) + i + radius];
            for (int c = 0; c < 4; ++c) sums[c] += ((entry >> (8 * c)) & 0xFF) / 255.0 * w;
        }
    // Clamped before scaling because Laplace and sharpen sums can leave the range 0 to 1.
    for (double& s : sums) s = std::min(std::max(s, 0.0), 1.0) * 255.0;  // truncated by the caller
    return sums;
}

TEST_F(PixelMapDraw, FiltersConvolveEveryChannelWithEdgesRepeated) {
    struct Case {
        const char* szName;
        int iRadius;
        std::vector<double> aWeights;
    };
    // Box weights sum to 1 and keep the brightness. Those of sharpen do too, 2 - 8 * 0.125 = 1,
    // while those of Laplace sum to 0.
    const std::vector<double> box(9, 1.0 / 9), box2(25, 1.0 / 25);
    const Case cases[] = {
        {"box 1", 1, box},
        {"box 2", 2, box2},
        {"laplace", 1, {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
        {"sharpen", 1, {-0.125, -0.125, -0.125, -0.125, 2, -0.125, -0.125, -0.125, -0.125}},
    };
    // One canvas is taller than wide and the other wider than tall, so mixed-up width and height
    // would show.
    for (const auto& size : {std::make_pair(8, 13), std::make_pair(17, 8)}) {
        for (const Case& c : cases) {
            PixelMapHolder map = FilledMap(u16(size.first), u16(size.second), 0);
            u32 seed = 12345;
            for (u16 y = 0; y < map->GetHeight(); ++y)
                for (u16 x = 0; x < map->GetWidth(); ++x) {
                    // Starts from a fixed seed, so each run filters the same noise; the unsigned
                    // product simply wraps. The shift below drops the lowest bits, which are the
                    // least random in such a generator.
                    seed = seed * 1103515245u + 12345u;
                    map->SetPixel(x, y, GFXColor(seed >> 3));
                }
            // Unlocking and locking again empties the dirty box that SetPixel has filled.
            map->Unlock(true);
            ASSERT_TRUE(map->Lock());
            // The copy must be taken before the filter, which changes the canvas in place.
            const std::vector<u32> before = Canvas(*map);
            const std::string name(c.szName);
            if (name == "laplace")
                map->ApplyFilterLaplace();
            else if (name == "sharpen")
                map->ApplyFilterSharpen();
            else
                map->ApplyFilterBox(u16(c.iRadius));
            // Left and top at the canvas size with right and bottom at 0 is the empty box: the
            // filters are expected to add nothing to it.
            EXPECT_EQ(Dirty(*map), (std::vector<u16>{map->GetWidth(), map->GetHeight(), 0, 0})) << name;
            for (int y = 0; y < size.second; ++y)
                for (int x = 0; x < size.first; ++x) {
                    const std::vector<double> expected =
                        Convolve(before, size.first, size.second, c.iRadius, c.aWeights, x, y);
                    const u32 entry = map->GetPixel(u16(x), u16(y));
                    // A value close to a whole number may be cut to either side of it depending on
                    // precision, hence the tolerance of 1.
                    for (int channel = 0; channel < 4; ++channel)
                        ASSERT_NEAR((entry >> (8 * channel)) & 0xFF, std::floor(expected[channel]), 1.0)
                            << name << " at " << x << "," << y << " channel " << channel;
                }
        }
    }
}

TEST_F(PixelMapDraw, FiltersWithoutEffect) {
    PixelMapHolder uniform = FilledMap(9, 9, Px(90, 20, 200, 255));
    // Each channel yields 8 times its value less its 8 equal neighbours, which is 0, and alpha is
    // treated like the colours.
    uniform->ApplyFilterLaplace();  // a uniform canvas turns black with alpha 0
    EXPECT_EQ(Changed(*uniform, 0), Points());

    PixelMapHolder map = FilledMap(8, 8, kBlack);
    map->SetPixel(3, 3, GFXColor(255, 255, 255, 255));
    map->Unlock(true);
    ASSERT_TRUE(map->Lock());
    const std::vector<u32> before = Canvas(*map);
    // A box of radius 0 averages each pixel with itself alone. The three filters after it are
    // expected to leave the canvas as it was.
    map->ApplyFilterBox(0);
    map->ApplyFilterGaussian(2);
    map->ApplyFilterMedian();
    map->ApplyFilterSobel();
    EXPECT_EQ(Canvas(*map), before);
    // A radius past the longer side is held to it: 65535 blurs as 8 does, in a moment.
    PixelMapHolder capped = FilledMap(8, 8, kBlack);
    capped->SetPixel(3, 3, GFXColor(255, 255, 255, 255));
    // Unheld, the window would be 131071 pixels wide for each pixel.
    capped->ApplyFilterBox(65535);
    PixelMapHolder eight = FilledMap(8, 8, kBlack);
    eight->SetPixel(3, 3, GFXColor(255, 255, 255, 255));
    eight->ApplyFilterBox(8);
    EXPECT_EQ(Canvas(*capped), Canvas(*eight));
    // The earlier canvas had the same content before filtering, so this rules out that the two
    // agree merely because neither was blurred.
    EXPECT_NE(Canvas(*capped), before);
    // Once unlocked, even filters that would change this canvas must leave it alone.
    map->Unlock(true);
    map->ApplyFilterBox(1);  // unlocked
    map->ApplyFilterLaplace();
    EXPECT_EQ(Canvas(*map), before);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
