// The "pixelmap" package on a 16 x 16 pixel map written with the engine's saver and loaded by the
// resource factory: its rows, the edge cases as a table of scripts, every blend mode and a tiled
// brush fill against values computed here, bad input, and saved images read by ImageMagick; the
// drawing and saving tests run through both twins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/PixelMapTwinFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace PixelMapTest {

// Drives the package from Lua snippets, each of which leaves text in the global trace that is
// compared with an exact string. The state shared between snippets is the map itself: its pixels,
// lock, brushes and drawing modes outlive a call, so tests either run reset() first or write every
// pixel and mode they depend on. Drawing needs a lock, and snippets that lock a map which stays
// alive unlock it again before saving or before the next one starts. Tests for both twins build a
// script once and run it unchanged through each, while oSaved collects the names of saved images
// for checking outside the engine.
class AIScriptAPI_PixelMapTest : public PixelMapTwinFixture {};

TEST(AIScriptAPI_PixelMapRowsTest, TwentySixFunctionsAndEightConstants) {
    // Rows are compared by position, so their order here is part of the check. None sets an alias
    // row, which leaves iAliasOf at -1 and demands that no two functions share a binding.
    ExpectPackageShape(AIScriptAPI_PixelMap::oInstance, "pixelmap",
                       {{"getResourceHandle", "hPixelMap", "sName", 0},
                        {"getWidth", "nWidth", "hPixelMap", 0},
                        {"getHeight", "nHeight", "hPixelMap", 0},
                        {"lock", "bOK", "hPixelMap", 0},
                        {"unlock", "", "hPixelMap", 0},
                        {"setPixel", "", "hPixelMap, x, y, r, g, b, a", 0},
                        {"getPixel", "r, g, b, a", "hPixelMap, x, y", 0},
                        {"createBrushFromTexture", "bOK", "hPixelMap, sBrush, sTexture", 0},
                        {"createBrushFromRectangle", "bOK", "hPixelMap, sBrush, x1, y1, x2, y2", 0},
                        {"destroyBrush", "", "hPixelMap, sBrush", 0},
                        {"getBrushCount", "nCount", "hPixelMap", 0},
                        {"getBrushOrigin", "x, y", "hPixelMap, sBrush", 0},
                        {"setBrushOrigin", "", "hPixelMap, sBrush, x, y", 0},
                        {"getBrushWidth", "nWidth", "hPixelMap, sBrush", 0},
                        {"getBrushHeight", "nHeight", "hPixelMap, sBrush", 0},
                        {"setPenColor", "", "hPixelMap, r, g, b, a", 0},
                        {"setPenBrush", "", "hPixelMap, sBrush", 0},
                        {"setPenMode", "", "hPixelMap, kPenMode", 0},
                        {"setFillColor", "", "hPixelMap, r, g, b, a", 0},
                        {"setFillBrush", "", "hPixelMap, sBrush", 0},
                        {"setFillMode", "", "hPixelMap, kFillMode", 0},
                        {"setBlendMode", "", "hPixelMap, kBlendMode", 0},
                        {"drawPoint", "", "hPixelMap, x, y", 0},
                        {"drawLine", "", "hPixelMap, x1, y1, x2, y2", 0},
                        {"drawRectangle", "", "hPixelMap, x1, y1, x2, y2", 0},
                        {"saveToTexture", "bOK", "hPixelMap, sName", 0}},
                       {{"kPenModeNone", 0, 0},
                        {"kPenModeSolid", 1, 0},
                        {"kPenModeBrush", 2, 0},
                        {"kFillModeNone", 0, 0},
                        {"kFillModeSolid", 1, 0},
                        {"kFillModeBrush", 2, 0},
                        {"kBlendModeDecal", 0, 0},
                        {"kBlendModeReplace", 1, 0}});
}

// Each script starts on a cleared, unlocked map (every pixel 0, 0, 0, 0) and leaves its trace.
TEST_F(AIScriptAPI_PixelMapTest, EdgeCases) {
    // Some expected values follow from conversion: 256 keeps only its low 8 bits and becomes 0,
    // while -1 becomes 255. Coordinates depend on the call. In setPixel a negative one is taken as
    // 0 but one past the edge drops the write, whereas drawing clamps both ways, so 1e9 ends at 15
    // on this map. Brush corners may come in either order and both count, so (2, 1) to (0, 0) is 3
    // x 2, and an origin of (10, 10) is held at its last pixel, (2, 1).
    const struct {
        const char* szCase;
        const char* szScript;
        // Matched as a whole string, so separators count: mask closes each row with a slash, and
        // absent values appear as the word nil.
        const char* szTrace;
    } cases[] = {
        {"setPixel before lock writes nothing",
         "local h = H() pixelmap.setPixel(h, 2, 3, 255, 0, 0, 128) trace = px(h, 2, 3)", "0,0,0,0"},
        {"setPixel after lock",
         "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, 2, 3, 255, 0, 0, 128) trace = px(h, 2, 3)",
         "255,0,0,128"},
        {"components keep their low 8 bits, a negative coordinate is 0",
         "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, -3, 1, 256, -1, 2, 3) trace = px(h, 0, 1)", "0,255,2,3"},
        {"NaN coordinates are 0",
         "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, 0/0, 0/0, 1, 2, 3, 4) trace = px(h, 0, 0)", "1,2,3,4"},
        {"Bresenham with both ends",
         "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.drawLine(h, 0, 0, 3, 1) trace = mask(h, "
         "4, 2)",
         "1100/0011/"},
        {"filled rectangle, borders included",
         "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.setPenMode(h, 0) pixelmap.setFillMode(h, "
         "1)"
         " pixelmap.drawRectangle(h, 1, 1, 3, 2) trace = mask(h, 5, 4)",
         "00000/01110/01110/00000/"},
        {"filled rectangle, corners reversed",
         "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.setPenMode(h, 0) pixelmap.setFillMode(h, "
         "1)"
         " pixelmap.drawRectangle(h, 3, 2, 1, 1) trace = mask(h, 5, 4)",
         "00000/01110/01110/00000/"},
        {"drawing before lock writes nothing",
         "local h = H() pixelmap.setBlendMode(h, 1) pixelmap.drawLine(h, 0, 0, 3, 1) trace = mask(h, 4, 2)",
         "0000/0000/"},
        {"drawing is held inside the map: (1e9, -1e9) to (NaN, 20) is (15, 0) to (0, 15)",
         "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.drawLine(h, 1e9, -1e9, 0/0, 20)"
         " trace = px(h, 0, 15) .. ' ' .. px(h, 15, 0) .. ' ' .. px(h, 0, 0)",
         "255,255,255,255 255,255,255,255 0,0,0,0"},
        {"setPixel and getPixel outside the map",
         "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, 16, 0, 9, 9, 9, 9) pixelmap.setPixel(h, 1e9, 0, 9, 9, 9, "
         "9)"
         " trace = px(h, 16, 0) .. ' ' .. px(h, 0, 1e9) .. ' ' .. mask(h, 16, 1)",
         "nil,nil,nil,nil nil,nil,nil,nil 0000000000000000/"},
        {"brush origin held inside the brush",
         "local h = H() trace = tostring(pixelmap.createBrushFromRectangle(h, 'b', 2, 1, 0, 0))"
         " pixelmap.setBrushOrigin(h, 'b', 10, 10) local x, y = pixelmap.getBrushOrigin(h, 'b')"
         " trace = trace .. ' ' .. x .. ',' .. y .. ' ' .. pixelmap.getBrushWidth(h, 'b') .. 'x' .. "
         "pixelmap.getBrushHeight(h, 'b')"
         " .. ' ' .. pixelmap.getBrushCount(h) pixelmap.destroyBrush(h, 'b') trace = trace .. ' ' .. "
         "pixelmap.getBrushCount(h)",
         "true 2,1 3x2 1 0"},
        {"a missing brush",
         "local h = H() local x, y = pixelmap.getBrushOrigin(h, 'none')"
         " trace = tostring(x) .. ',' .. tostring(y) .. ' ' .. tostring(pixelmap.getBrushWidth(h, 'none'))",
         "nil,nil nil"},
        {"a 0 x 0 rectangle gives one pixel; empty names and missing textures are refused",
         "local h = H() trace = tostring(pixelmap.createBrushFromRectangle(h, 'z', 1e9, 1e9, 1e9, 1e9))"
         " .. pixelmap.getBrushWidth(h, 'z') .. tostring(pixelmap.createBrushFromRectangle(h, '', 0, 0, 1, 1))"
         " .. tostring(pixelmap.createBrushFromTexture(h, 't', 'Missing')) .. "
         "tostring(pixelmap.createBrushFromTexture(h, 't', ''))",
         "true1falsefalsefalse"},
        {"a bad handle",
         "trace = tostring(pixelmap.getWidth(nil)) .. ' ' .. tostring(pixelmap.getHeight(42)) .. ' ' .. px(nil, 0, 0)"
         " .. ' ' .. tostring(pixelmap.lock(nil)) .. ' ' .. pixelmap.getBrushCount(nil) .. ' '"
         " .. tostring(pixelmap.saveToTexture(nil, 'x')) .. ' ' .. tostring(pixelmap.getResourceHandle('Missing'))",
         "nil nil nil,nil,nil,nil false 0 false nil"},
        {"the size", "local h = H() trace = pixelmap.getWidth(h) .. 'x' .. pixelmap.getHeight(h)", "16x16"},
        {"a name leaving the cache is refused", "trace = tostring(pixelmap.saveToTexture(H(), '../x.tga'))", "false"},
    };
    // All cases share one map, so the order of the table must not matter; only the reset at the
    // top of the loop keeps them apart.
    for (const auto& c : cases) {
        // Asserted rather than expected, because after a failed reset the pixels or brushes of the
        // previous case would decide this one's result.
        ASSERT_EQ(Run("reset()"), "") << c.szCase;
        // The unlock is appended to the same chunk and fetches its own handle, since some cases
        // declare no local h. It comes after trace is set, so it can't alter the compared text,
        // and it also runs for cases that never locked.
        EXPECT_EQ(Run(std::string(c.szScript) + " pixelmap.unlock(H())"), c.szTrace) << c.szCase;
    }
    // Two cases call saveToTexture and get false, one for a nil handle and one for a path climbing
    // out of the folder. The empty list shows that neither recorded a save despite the refusal.
    EXPECT_TRUE(oSaved.aNames.empty());
}

// Locking needs a texture of the map's size.
TEST_F(AIScriptAPI_PixelMapTest, LockIsRefusedWhenTheTextureSizeDiffers) {
    // Shows that the lock succeeds while the sizes agree, so the later false can only come from
    // the emptied texture. The unlock in the same call keeps a lock from being carried into the
    // second half.
    EXPECT_EQ(Run("trace = tostring(pixelmap.lock(H())) pixelmap.unlock(H())"), "true");
    // The texture emptied, as after a failed rebuild of the device: its size is no longer the map's.
    pMap->GetTexture()->Destroy();
    EXPECT_EQ(Run("trace = tostring(pixelmap.lock(H()))"), "false");
}

// A map that application.forceResourceToStayLoaded frees in the middle of a call: the handles the
// call holds on it find nothing afterwards (under the address sanitizer a dangling handle fails).
// While something else holds the map, the handle keeps working. Both twins.
TEST_F(AIScriptAPI_PixelMapTest, HandlesOnAMapFreedByTheForcedListFindNothing) {
    // The scripts below call this package as well as pixelmap, so it has to be made available
    // before the first of them runs.
    Expose(AIScriptAPI_Application::oInstance);
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    const std::string type = std::to_string(Resource::kTypePixelMap);
    // Runs in the same chunk as the freeing call, on the h obtained before it. The first three
    // calls report through trace; setPenColor and drawPoint return nothing and are there to use
    // the handle for writing as well.
    const std::string read =
        " trace = tostring(pixelmap.getWidth(h)) .. ' ' .. tostring(pixelmap.lock(h)) .. ' ' .. "
        "pixelmap.getBrushCount(h) pixelmap.setPenColor(h, 1, 2, 3, 4) pixelmap.drawPoint(h, 1, 1)";
    // The same call in two spellings, directly and through native, so each implementation gets to
    // drop the forced entry while the script still holds h.
    for (const std::string& call : {"application.forceResourceToStayLoaded('Canvas', " + type + ", false)",
                                    "native('application.forceResourceToStayLoaded', 'Canvas', " + type + ", false)"}) {
        SCOPED_TRACE(call);
        // First half: the forced list and pMap both hold the map, so dropping the forced entry
        // leaves it alive through pMap.
        game->ForceResourceToBeLoaded(Resource::kTypePixelMap, String("Canvas"), true);
        // Width 16, lock granted, no brushes. The map survives into the second half, so it is
        // unlocked here.
        EXPECT_EQ(Run("local h = H() " + call + read + " pixelmap.unlock(h)"), "16 true 0");
        ASSERT_TRUE(factory->IsResourceLoaded(Resource::kTypePixelMap, String("Canvas"), String()));

        // Forced again before pMap lets go. In the opposite order nothing would hold the map
        // between the two steps, and it could be gone before the script asks for a handle.
        game->ForceResourceToBeLoaded(Resource::kTypePixelMap, String("Canvas"), true);
        pMap->Release();
        pMap = nullptr;
        // The forced list is now the last holder, so the call frees the map while h still exists.
        // The results are those a nil handle gives: no width, no lock, zero brushes. There is no
        // lock left to undo.
        EXPECT_EQ(Run("local h = H() " + call + read), "nil false 0");
        EXPECT_FALSE(factory->IsResourceLoaded(Resource::kTypePixelMap, String("Canvas"), String()));
        // Loads the map afresh and takes back the reference released above, because the next pass
        // again starts with pMap as the second holder.
        pMap =
            static_cast<GFXPixelMap*>(factory->GetResource(Resource::kTypePixelMap, String("Canvas"), String(), false));
        ASSERT_NE(pMap, nullptr);
    }
}

using namespace PixelMapRules;

// A line of one point goes through the blend mode; modes past 5 write nothing. Both twins.
TEST_F(AIScriptAPI_PixelMapTest, BlendModesWriteWhatTheRulesGive) {
    // Alpha covers the ends of its range, 0 and 255, as well as values between, on both sides.
    // With seven modes and two twins this makes 2 x 7 x 3 x 4 = 168 blends.
    const u32 destinations[] = {Rgba(200, 100, 50, 180), Rgba(10, 250, 128, 255), Rgba(0, 0, 0, 0)};
    const u32 sources[] = {Rgba(60, 120, 240, 100), Rgba(255, 0, 30, 255), Rgba(90, 90, 90, 0),
                           Rgba(100, 200, 20, 200)};
    for (const char* twins : PackageTwins::kTwins) {
        // Modes are passed as plain numbers because the package has constants for 0 and 1 only; 6
        // is the first value past the last mode that draws.
        for (int mode = 0; mode <= 6; ++mode) {
            for (u32 p : destinations) {
                for (u32 s : sources) {
                    // No reset runs between passes, so each script writes its own destination
                    // first. setPixel has to store it exactly as given, whatever blend mode the
                    // previous pass left behind.
                    const std::string script = "local h = H() P.lock(h) P.setPixel(h, 5, 6, " + Shown(p) +
                                               ") P.setBlendMode(h, " + std::to_string(mode) + ") P.setPenColor(h, " +
                                               Shown(s) + ") P.drawLine(h, 5, 6, 5, 6) P.unlock(h) trace = px(h, 5, 6)";
                    // Shown serves both ways: its text is the argument list inside the script and
                    // the expected result, so it must stay four numbers in the form the trace
                    // uses.
                    EXPECT_EQ(RunThrough(twins, script), Shown(Blend(mode, p, s)))
                        << twins << " " << mode << " " << Shown(p) << " " << Shown(s);
                }
            }
        }
    }
}

// A brush taken from a 2 x 2 corner, tiled with origin (1, 0) over a rectangle, times the fill
// colour. Both twins.
TEST_F(AIScriptAPI_PixelMapTest, TiledBrushFillWithAnOrigin) {
    // Indexed as row, then column. The four colours differ, so swapped axes or a shifted origin
    // would show, and one alpha of 128 shows that alpha is tiled too.
    const u32 tile[2][2] = {{Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255)},
                            {Rgba(0, 0, 255, 128), Rgba(200, 100, 50, 255)}};
    std::string script = "local h = H() P.lock(h) ";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            script += "P.setPixel(h, " + std::to_string(x) + ", " + std::to_string(y) + ", " + Shown(tile[y][x]) + ") ";
    // Pen mode 0 leaves the border to the fill, and blend mode 1 replaces the pixels, so the
    // result is the tinted brush alone. The rectangle is 4 x 3, which repeats the tile twice
    // across and one and a half times down, clear of the corner the brush came from.
    script +=
        "P.createBrushFromRectangle(h, 'tile', 0, 0, 1, 1) P.setBrushOrigin(h, 'tile', 1, 0)"
        " P.setFillBrush(h, 'tile') P.setFillMode(h, 2) P.setFillColor(h, 255, 128, 64, 255)"
        " P.setPenMode(h, 0) P.setBlendMode(h, 1) P.drawRectangle(h, 4, 4, 7, 6) P.unlock(h)";
    // Must equal the setFillColor arguments in the script above, since the expected pixels are
    // computed from it.
    const u32 fill = Rgba(255, 128, 64, 255);
    for (const char* twins : PackageTwins::kTwins) {
        // Without it the second twin could pass on pixels the first one drew.
        ASSERT_EQ(Run("reset()"), "");
        ASSERT_EQ(RunThrough(twins, script), "");
        // The window reaches one pixel beyond the rectangle on every side, so a fill that spills
        // over its edges is caught as well.
        for (int y = 3; y <= 7; ++y) {
            for (int x = 3; x <= 8; ++x) {
                const bool inside = x >= 4 && x <= 7 && y >= 4 && y <= 6;
                // The origin of 1 shifts the columns: at (4, 4) the index is tile[0][(4 + 1) % 2],
                // the second colour of the first row, and at (5, 4) it is tile[0][0]. Pixels
                // outside must still be 0 from the reset.
                EXPECT_EQ(Pixel(x, y), Shown(inside ? Tinted(tile[y % 2][(x + 1) % 2], fill) : 0))
                    << twins << " " << x << ", " << y;
            }
        }
    }
}

// The saved TGA gives the pixels back exactly; the JPEG within 12 per channel, its alpha dropped.
// Both twins save.
TEST_F(AIScriptAPI_PixelMapTest, SavedImagesReadByImageMagick) {
    for (const char* twins : PackageTwins::kTwins) {
        // The list is compared whole below, so names from the first twin's pass must not remain in
        // it.
        oSaved.aNames.clear();
        std::string script = "local h = H() P.lock(h) P.setBlendMode(h, 1)";
        // Each colour encodes its position: pixel (3, 5) is 48, 80, 128. A flipped, shifted or
        // transposed image therefore can't match, and the largest value, 15 x 16 = 240, still fits
        // a byte.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                script += " P.setPixel(h, " + std::to_string(x) + ", " + std::to_string(y) + ", " +
                          std::to_string(x * 16) + ", " + std::to_string(y * 16) + ", 128, 255)";
        script +=
            " P.unlock(h) trace = tostring(P.saveToTexture(h, 'Shot')) .. tostring(P.saveToTexture(h, 'Photo.JPG'))"
            " .. tostring(P.saveToTexture(h, 'Photo.png'))";
        ASSERT_EQ(RunThrough(twins, script), "truetruefalse") << twins;
        // A name without an extension gains .tga, an upper-case .JPG is kept as written, and the
        // refused .png leaves no entry.
        ASSERT_EQ(oSaved.aNames, (std::vector<std::string>{"Shot.tga", "Photo.JPG"}));
        for (const std::string& name : oSaved.aNames) {
            const std::string file = oSaved.sFolder + "/" + name;
            EXPECT_EQ(CommandOutput("identify -format '%w %h' '" + file + "'"), "16 16") << name;
            // The depth of 8 makes the listed channels run from 0 to 255, the scale the pixels
            // were written in.
            std::istringstream lines(CommandOutput("convert '" + file + "' -depth 8 txt:-"));
            std::string line;
            int checked = 0;
            while (std::getline(lines, line)) {
                int x, y, r, g, b;
                // Skips the header and any other line that isn't a pixel. Parsing stops after
                // blue, so a line matches whether or not an alpha value follows.
                if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
                ++checked;
                // txt: lists the TGA's rows in the order the file stores them, canvas row 0 first; the
                // JPEG's picture has canvas row 0 at the bottom, so its first row is canvas row 15.
                const bool tga = name == "Shot.tga";
                // For the line at y = 0 the expected green is 0 in the TGA and 15 x 16 = 240 in
                // the JPEG.
                const int tolerance = tga ? 0 : 12, row = tga ? y : 15 - y;
                EXPECT_LE(std::abs(r - x * 16), tolerance) << name << " " << line;
                EXPECT_LE(std::abs(g - row * 16), tolerance) << name << " " << line;
                EXPECT_LE(std::abs(b - 128), tolerance) << name << " " << line;
            }
            // 16 x 16 pixels. If the command failed or printed another format, the loop would
            // compare nothing and pass without this count.
            EXPECT_EQ(checked, 256) << name;
        }
    }
}

}  // namespace PixelMapTest
