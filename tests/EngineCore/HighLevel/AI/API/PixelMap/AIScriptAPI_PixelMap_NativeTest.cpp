// The "pixelmap" natives beside their script twins on a 64 x 64 "Canvas": the edge cases as one
// table through both twins, the brush stamp, line walk and outline against the rules written out
// here, and the three filters, which native code alone reaches, against the test's own kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/PixelMapTwinFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;
using namespace Velmora::Test::PixelMapRules;

namespace PixelMapNativeTest {

// Most of what the tests here check passes through the map's own C++ object: State() reads the
// lock, the changed box and the saved names straight from it, so a twin that returns the right
// values but leaves the map in the wrong state still fails.
class AIScriptAPI_PixelMap_NativeTest : public PixelMapTwinFixture {
protected:
    // The tests rely on this side length: (63, 63) is the last pixel, x = 64 is the first one
    // outside, and the expected image below is indexed as y * 64 + x.
    AIScriptAPI_PixelMap_NativeTest() : PixelMapTwinFixture(64) {}

    // The 2 x 3 orange texture "Dot", written by ImageMagick where brushes are read from, and a
    // copy under the name "a\b", which only a refused name would reach.
    void WriteDotTexture() const {
        // An ASSERT in this helper ends only the helper, not the test that called it, so a failed
        // conversion is followed by failing brush cases as well.
        const std::string folder = oFolder.GetPath() + "/Resources/Textures";
        // The commands are joined by &&, so "made" is printed only when the folder, the conversion
        // and the copy all succeeded. The shell's single quotes keep the backslash in the copy's
        // name as a plain character.
        ASSERT_EQ(CommandOutput("mkdir -p '" + folder + "' && convert -size 2x3 xc:'#FF8000' '" + folder +
                                "/Dot.tga' && cp '" + folder + "/Dot.tga' '" + folder + "/a\\b.tga' && echo made"),
                  "made\n");
    }
    // "locked" or "unlocked", the changed box ("none" when empty) and the files saved since reset.
    std::string State() const {
        // GetDirtyRegion fills these four by reference. The right and bottom edges lie one past
        // the last changed pixel: a write at (2, 3) alone reads as 2,3,3,4.
        u16 left, top, right, bottom;
        pMap->GetDirtyRegion(left, top, right, bottom);
        std::string state = pMap->IsLocked() ? "locked " : "unlocked ";
        // The box counts as empty only when it has neither width nor height, so a box that is flat
        // in one direction would still be printed with its numbers.
        state += left >= right && top >= bottom ? "none"
                                                : std::to_string(left) + "," + std::to_string(top) + "," +
                                                      std::to_string(right) + "," + std::to_string(bottom);
        // Names follow in the order they were saved, which lets one string show both that a save
        // happened and that the map was left unlocked by it.
        for (const std::string& name : oSaved.aNames) state += " " + name;
        return state;
    }
};

// Each case runs through each twin on a cleared, unlocked map: the prelude (script package), the
// call, then the check's statements, which leave a trace; the twins must give the same results
// and log lines.
TEST_F(AIScriptAPI_PixelMap_NativeTest, EdgeCasesThroughBothTwins) {
    oFolder.WriteFile("sub/.keep", "");
    WriteDotTexture();
    // The local h lives only in the chunk that declares it. Checks are run as a chunk of their
    // own, so they call H() again or declare their own h.
    const std::string lock = "local h = H() pixelmap.lock(h) ";
    // The pen's alpha of 0 tells the two blend modes apart: a solid write leaves 200,100,50,0 in
    // the pixel, while blending leaves 10,20,30,40 untouched.
    const std::string paintedFour =
        lock + "pixelmap.setPixel(h, 4, 4, 10, 20, 30, 40) pixelmap.setPenColor(h, 200, 100, 50, 0) ";
    // With the pen off, only the fill can mark pixels. Both corners are included, so (1, 1) to (3,
    // 2) gives three columns by two rows and the box 1,1,4,3.
    const std::string solidFill =
        lock + "pixelmap.setBlendMode(h, 1) pixelmap.setPenMode(h, 0) pixelmap.setFillMode(h, 1) ";
    // Two marked pixels at opposite corners of the later brush. Corners (10, 10) and (2, 2) span
    // 10 - 2 + 1 = 9 pixels each way, and the marks show that the copy starts at (2, 2) and is not
    // mirrored.
    const std::string corners =
        "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, 2, 2, 1, 2, 3, 4)"
        " pixelmap.setPixel(h, 10, 10, 5, 6, 7, 8) pixelmap.unlock(h) ";
    // Stamps the brush at (30, 30) with the origin it was created with, so the source's (2, 2)
    // must land on (30, 30) and its (10, 10) on (38, 38). This locks the map again, which is why
    // that case ends locked with the box 30,30,39,39.
    const std::string stampB =
        "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.setPenMode(h, 2)"
        " pixelmap.setPenBrush(h, 'b') pixelmap.drawPoint(h, 30, 30) ";
    // tostring turns the nil of a missing brush into text, since joining nil with .. would raise a
    // Lua error. A refused brush therefore reads "nilxnil".
    const std::string size =
        "local h = H() trace = tostring(pixelmap.getBrushWidth(h, 'b')) .. 'x' .."
        " tostring(pixelmap.getBrushHeight(h, 'b'))";
    // The state is read after the check has run, so szState has to include whatever the check
    // itself does to the map. Bytes in the table wrap: 300 becomes 300 - 256 = 44 and -1 becomes
    // 255, while 12.9 drops its fraction. Coordinates differ by function: setPixel ignores x =
    // 1e9, whereas drawLine pulls it back to 63.
    const struct {
        const char* szCase;
        std::string sPrelude;
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
        std::string sCheck;
        std::string sTrace;
        const char* szState;
    } cases[] = {
        {"setPixel before lock", "", "setPixel", "H(), 2, 3, 255, 0, 0, 128", "0:", "trace = px(H(), 2, 3)", "0,0,0,0",
         "unlocked none"},
        {"setPixel after lock", "pixelmap.lock(H())", "setPixel", "H(), 2, 3, 255, 0, 0, 128",
         "0:", "trace = px(H(), 2, 3)", "255,0,0,128", "locked 2,3,3,4"},
        {"unlock uploads the change", lock + "pixelmap.setPixel(h, 2, 3, 255, 0, 0, 128)", "unlock", "H()",
         "0:", "trace = px(H(), 2, 3)", "255,0,0,128", "unlocked none"},
        {"bytes keep their low 8 bits", "pixelmap.lock(H())", "setPixel", "H(), 1, 1, 300, -1, 12.9, 255",
         "0:", "trace = px(H(), 1, 1)", "44,255,12,255", "locked 1,1,2,2"},
        {"getPixel reads the bytes", lock + "pixelmap.setPixel(h, 1, 1, 300, -1, 12.9, 255)", "getPixel", "H(), 1, 1",
         "4: number=44 number=255 number=12 number=255", "trace = ''", "", "locked 1,1,2,2"},
        {"a solid point writes alpha 0 as it is", paintedFour, "drawPoint", "H(), 4, 4", "0:", "trace = px(H(), 4, 4)",
         "200,100,50,0", "locked 4,4,5,5"},
        {"a one-pixel line in blend mode 0 with alpha 0 leaves the pixel", paintedFour, "drawLine", "H(), 4, 4, 4, 4",
         "0:", "trace = px(H(), 4, 4)", "10,20,30,40", "locked 4,4,5,5"},
        {"drawPoint at (5000, 5000) draws the last pixel", "pixelmap.lock(H())", "drawPoint", "H(), 5000, 5000",
         "0:", "trace = px(H(), 63, 63) .. ' ' .. px(H(), 62, 63)", "255,255,255,255 0,0,0,0", "locked 63,63,64,64"},
        {"rectangle corners in order", solidFill, "drawRectangle", "H(), 1, 1, 3, 2", "0:", "trace = mask(H(), 5, 4)",
         "00000/01110/01110/00000/", "locked 1,1,4,3"},
        {"rectangle corners reversed", solidFill, "drawRectangle", "H(), 3, 2, 1, 1", "0:", "trace = mask(H(), 5, 4)",
         "00000/01110/01110/00000/", "locked 1,1,4,3"},
        {"rectangle corners crossed", solidFill, "drawRectangle", "H(), 3, 1, 1, 2", "0:", "trace = mask(H(), 5, 4)",
         "00000/01110/01110/00000/", "locked 1,1,4,3"},
        {"pen and fill modes 0 draw nothing but the box grows",
         lock + "pixelmap.setPenMode(h, 0) pixelmap.setFillMode(h, 0)", "drawRectangle", "H(), 1, 1, 3, 2",
         "0:", "trace = mask(H(), 5, 4)", "00000/00000/00000/00000/", "locked 1,1,4,3"},
        {"after modes 0 and 0 the unlock still uploads",
         lock + "pixelmap.setPenMode(h, 0) pixelmap.setFillMode(h, 0) pixelmap.drawRectangle(h, 1, 1, 3, 2)", "unlock",
         "H()", "0:", "trace = ''", "", "unlocked none"},
        {"a brush origin is held inside a 4 x 4 brush", "pixelmap.createBrushFromRectangle(H(), 'b', 0, 0, 3, 3)",
         "setBrushOrigin", "H(), 'b', 100, 100",
         "0:", "local x, y = pixelmap.getBrushOrigin(H(), 'b') trace = x .. ',' .. y", "3,3", "unlocked none"},
        {"getBrushOrigin",
         "pixelmap.createBrushFromRectangle(H(), 'b', 0, 0, 3, 3) pixelmap.setBrushOrigin(H(), 'b', 2, 1)",
         "getBrushOrigin", "H(), 'b'", "2: number=2 number=1", "trace = ''", "", "unlocked none"},
        {"getBrushOrigin of a missing brush", "", "getBrushOrigin", "H(), 'none'", "2: nil=nil nil=nil", "trace = ''",
         "", "unlocked none"},
        {"no brush from an empty name", "", "createBrushFromRectangle", "H(), '', 0, 0, 1, 1", "1: boolean=false", size,
         "nilxnil", "unlocked none"},
        {"a brush from corners (10, 10, 2, 2) is 9 x 9 from (2, 2)", corners, "createBrushFromRectangle",
         "H(), 'b', 10, 10, 2, 2", "1: boolean=true",
         size + " .. ' ' .. pixelmap.getBrushCount(h) " + stampB +
             " trace = trace .. ' ' .. px(h, 30, 30) .. ' ' .. px(h, 38, 38)",
         "9x9 1 1,2,3,4 5,6,7,8", "locked 30,30,39,39"},
        {"a brush from a texture file", "", "createBrushFromTexture", "H(), 'b', 'Dot'", "1: boolean=true", size, "2x3",
         "unlocked none"},
        {"no brush from an empty texture name", "", "createBrushFromTexture", "H(), 'b', ''", "1: boolean=false", size,
         "nilxnil", "unlocked none"},
        {"no brush from a name with '..'", "", "createBrushFromTexture", "H(), 'b', 'sub/../Dot'", "1: boolean=false",
         size, "nilxnil", "unlocked none"},
        {"no brush from a name climbing out", "", "createBrushFromTexture", "H(), 'b', '../x'", "1: boolean=false",
         size, "nilxnil", "unlocked none"},
        {"no brush from an absolute name", "", "createBrushFromTexture", "H(), 'b', '/Dot'", "1: boolean=false", size,
         "nilxnil", "unlocked none"},
        {"no brush from a name with a backslash", "", "createBrushFromTexture", "H(), 'b', 'a\\\\b'",
         "1: boolean=false", size, "nilxnil", "unlocked none"},
        {"a name without extension is saved as TGA", "", "saveToTexture", "H(), 'Shot'", "1: boolean=true",
         "trace = ''", "", "unlocked none Shot.tga"},
        {"a name ending in .JPG is saved as JPEG under that name", "", "saveToTexture", "H(), 'Photo.JPG'",
         "1: boolean=true", "trace = ''", "", "unlocked none Photo.JPG"},
        {"a name ending in .PNG is refused", "", "saveToTexture", "H(), 'Photo.PNG'", "1: boolean=false", "trace = ''",
         "", "unlocked none"},
        {"a name leaving the cache is refused", "", "saveToTexture", "H(), '../Shot'", "1: boolean=false", "trace = ''",
         "", "unlocked none"},
        {"saving a locked map leaves it unlocked, uploaded", lock + "pixelmap.setPixel(h, 2, 3, 255, 0, 0, 128)",
         "saveToTexture", "H(), 'Shot'", "1: boolean=true", "trace = px(H(), 2, 3)", "255,0,0,128",
         "unlocked none Shot.tga"},
        {"an unloaded pixel map has no handle", "", "getResourceHandle", "'Missing'", "1: nil=nil", "trace = ''", "",
         "unlocked none"},
        {"bad handles", "", "getWidth", "nil", "1: nil=nil", "trace = ''", "", "unlocked none"},
        {"a number is no handle", "", "getHeight", "42", "1: nil=nil", "trace = ''", "", "unlocked none"},
        {"no pixel for a bad handle", "", "getPixel", "nil, 0, 0", "4: nil=nil nil=nil nil=nil nil=nil", "trace = ''",
         "", "unlocked none"},
        {"no brushes for a bad handle", "", "getBrushCount", "nil", "1: number=0", "trace = ''", "", "unlocked none"},
        {"no lock for a bad handle", "", "lock", "nil", "1: boolean=false", "trace = ''", "", "unlocked none"},
        {"getPixel outside the map", "", "getPixel", "H(), 64, 0", "4: nil=nil nil=nil nil=nil nil=nil", "trace = ''",
         "", "unlocked none"},
        {"setPixel at 1e9 is outside the map", "pixelmap.lock(H())", "setPixel", "H(), 1e9, 0, 9, 9, 9, 9",
         "0:", "trace = mask(H(), 64, 1)", std::string(64, '0') + "/", "locked none"},
        {"NaN and -1e9 read as 0", "pixelmap.lock(H())", "setPixel", "H(), 0/0, -1e9, 1, 2, 3, 4",
         "0:", "trace = px(H(), 0, 0)", "1,2,3,4", "locked 0,0,1,1"},
        {"drawing holds 1e9 and 20 inside the map", "pixelmap.lock(H()) pixelmap.setBlendMode(H(), 1)", "drawLine",
         "H(), 1e9, -1e9, 0/0, 20", "0:", "trace = px(H(), 63, 0) .. ' ' .. px(H(), 0, 20) .. ' ' .. px(H(), 0, 0)",
         "255,255,255,255 255,255,255,255 0,0,0,0", "locked 0,0,64,21"},
    };
    for (const auto& c : cases) {
        // Filled in the order of the loop below: index 0 holds the script twin's outcome, index 1
        // the native twin's.
        std::vector<TwinOutcome> outcomes;
        for (bool native : {false, true}) {
            // State() lists these names, so a file saved by the previous run would otherwise show
            // up in this one.
            oSaved.aNames.clear();
            // Both twins must start from the same map and brushes. Many cases reuse the brush name
            // 'b', and those expecting "nilxnil" would fail if a brush from an earlier case were
            // still there. A failed reset ends the whole table, as later results would mean
            // nothing.
            ASSERT_EQ(Run("reset()"), "") << c.szCase;
            const std::string function = std::string("pixelmap.") + c.szFunction;
            outcomes.push_back(native ? RunNative(function, c.szArguments, c.sPrelude)
                                      : RunScript(function, c.szArguments, c.sPrelude));
            // Each twin is held to the written expectation and not just to the other, so a mistake
            // shared by both is still caught.
            EXPECT_EQ(outcomes.back().sResults, c.szResults) << c.szCase << ", native " << native;
            EXPECT_EQ(Run(c.sCheck), c.sTrace) << c.szCase << ", native " << native;
            EXPECT_EQ(State(), c.szState) << c.szCase << ", native " << native;
        }
        // The log lines have no expected text in the table; they only have to agree between the
        // twins.
        EXPECT_EQ(outcomes[0].aLines, outcomes[1].aLines) << c.szCase;
    }
    // Nothing was loaded for the missing name.
    EXPECT_EQ(Kernel::GetInstance()->GetResourceFactory()->SearchResource(Resource::kTypePixelMap, String("Missing"),
                                                                          String()),
              nullptr);
}

// A script text can hold a NUL, which would cut a texture name short of what was asked: "Dot\0x"
// is refused though "Dot" opens. (Native texts end at their first NUL, so only scripts can ask.)
TEST_F(AIScriptAPI_PixelMap_NativeTest, AScriptTextureNameWithANulIsRefused) {
    // Needed so that the refusal below can only come from the name: the texture that a shortened
    // name would reach really exists.
    WriteDotTexture();
    // The doubled backslash leaves \0 for Lua to turn into the NUL. A single one would put the NUL
    // into the C++ literal and cut the argument text there.
    EXPECT_EQ(RunScript("pixelmap.createBrushFromTexture", "H(), 'b', 'Dot\\0x'").sResults, "1: boolean=false");
    EXPECT_EQ(RunScript("pixelmap.createBrushFromTexture", "H(), 'b', 'Dot'").sResults, "1: boolean=true");
}

// A handle from either twin's getResourceHandle works with the other's functions.
TEST_F(AIScriptAPI_PixelMap_NativeTest, HandlesCrossBetweenTheTwins) {
    // Each direction is used once: a native handle goes to the script getWidth, and a script
    // handle to the native getHeight.
    EXPECT_EQ(Run("local h = native('pixelmap.getResourceHandle', 'Canvas')"
                  " trace = pixelmap.getWidth(h) .. 'x' .. native('pixelmap.getHeight', "
                  "pixelmap.getResourceHandle('Canvas'))"),
              "64x64");
}

// A stamp of a tinted 3 x 2 brush with origin (1, 1), inside the map and clipped at its corner; the
// walk from (0, 0) to (3, 1); a rectangle's outline, whose corners are written twice. Blend mode 0
// with a pen alpha of 100 shows every write.
TEST_F(AIScriptAPI_PixelMap_NativeTest, StampWalkAndOutlineFollowTheRules) {
    const u32 background = Rgba(40, 80, 120, 200), pen = Rgba(200, 100, 50, 100);
    // The alphas run from 0 through 40 and 128 to 255, so both the tint and the blend are tried on
    // transparent, partial and opaque texels.
    const u32 brush[2][3] = {{Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 128), Rgba(0, 0, 255, 255)},
                             {Rgba(255, 255, 255, 255), Rgba(10, 20, 30, 40), Rgba(90, 60, 30, 0)}};
    // The map: the background everywhere but the brush's source at (20, 20).
    std::string paint =
        "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.setPenMode(h, 0)"
        " pixelmap.setFillMode(h, 1) pixelmap.setFillColor(h, " +
        Shown(background) + ") pixelmap.drawRectangle(h, 0, 0, 63, 63)";
    // The brush's source is written pixel by pixel, because setPixel stores the four bytes as
    // given, including an alpha of 0.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            paint += " pixelmap.setPixel(h, " + std::to_string(20 + x) + ", " + std::to_string(20 + y) + ", " +
                     Shown(brush[y][x]) + ")";
    // Blend mode 0 makes later writes mix with what is there, and fill mode 0 keeps the
    // rectangle's inside at the background. Both must be set after the solid background fill,
    // which needs the opposite settings.
    paint += " pixelmap.setBlendMode(h, 0) pixelmap.setFillMode(h, 0) pixelmap.unlock(h)";

    // What the map must hold: the background, the stamps, the walk and the outline, each pixel
    // written through the rules.
    std::vector<u32> expected(64 * 64, background);
    // The source pixels stay on the map after the brush is made, so they belong to the expected
    // image too.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) expected[(20 + y) * 64 + 20 + x] = brush[y][x];
    // Mixes with the pixel's current expected value, so writing a pixel twice changes it twice.
    // The expected image must therefore repeat the number of writes, not just the set of pixels.
    const auto write = [&](int x, int y, u32 colour) { expected[y * 64 + x] = Blend(0, expected[y * 64 + x], colour); };
    const auto stamp = [&](int x, int y) {
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 3; ++bx) {
                // Subtracting the origin (1, 1) puts that texel on the drawn point. At (40, 40)
                // the stamp covers (39, 39) to (41, 40); at (0, 0) only the second row's last two
                // texels remain, on (0, 0) and (1, 0).
                const int px = x - 1 + bx, py = y - 1 + by;
                // Only the left and top edges are tested, as neither stamp comes near the other
                // two. A stamp close to x = 63 or y = 63 would need the upper limits as well.
                if (px >= 0 && py >= 0) write(px, py, Tinted(brush[by][bx], pen));
            }
    };
    stamp(40, 40);
    stamp(0, 0);
    // The walk as the rules give it: x steps, and y when the error passes dx.
    const int x1 = 0, y1 = 50, x2 = 3, y2 = 51;
    // Here dx is 3 and dy is 1. The loop below handles only lines like this one, running right and
    // down with dx at least dy; another slope would need a different walk.
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    for (int x = x1, y = y1, e = 0;; ++x) {
        // Written before the end test, so the last point is included. The error goes 2, then 4,
        // which passes 3 and moves y to 51 leaving -2, then 0: the pixels are (0, 50), (1, 50),
        // (2, 51) and (3, 51).
        write(x, y, pen);
        if (x == x2) break;
        e += 2 * dy;
        if (e > dx) ++y, e -= 2 * dx;
    }
    // The outline of (50, 40) to (53, 42): top and bottom rows, then each row's left and right.
    for (int x = 50; x <= 53; ++x) write(x, 40, pen), write(x, 42, pen);
    // Rows 40 and 42 are included again on purpose, which gives each corner its second blend. The
    // side pixels (50, 41) and (53, 41) get one, and (51, 41) and (52, 41) none.
    for (int y = 40; y <= 42; ++y) write(50, y, pen), write(53, y, pen);

    // The brush has to exist before its origin is set and before the pen takes it by name. Pen
    // mode 2 is used for the two stamps, and mode 1 must follow before the line and the rectangle,
    // or they would not be drawn in the plain pen colour.
    const std::string draw =
        "local h = H() P.lock(h) P.setPenColor(h, " + Shown(pen) +
        ") P.createBrushFromRectangle(h, 'b', 20, 20, 22, 21) P.setBrushOrigin(h, 'b', 1, 1)"
        " P.setPenMode(h, 2) P.setPenBrush(h, 'b') P.drawPoint(h, 40, 40) P.drawPoint(h, 0, 0)"
        " P.setPenMode(h, 1) P.drawLine(h, 0, 50, 3, 51) P.drawRectangle(h, 50, 40, 53, 42) P.unlock(h)";
    // The background is painted the same way for both twins and only the drawing goes through the
    // twin under test. Repainting each time is essential, since the second twin would otherwise
    // blend over the first one's result.
    for (const char* twins : PackageTwins::kTwins) {
        ASSERT_EQ(Run("reset() " + paint), "");
        ASSERT_EQ(RunThrough(twins, draw), "");
        std::string wrong;
        // Both loops stop at the first difference, so a failure names one pixel with its found and
        // expected colours instead of up to 4096 of them.
        for (int y = 0; y < 64 && wrong.empty(); ++y)
            for (int x = 0; x < 64 && wrong.empty(); ++x) {
                const u32 entry = pMap->GetPixel(static_cast<u16>(x), static_cast<u16>(y));
                // GetPixel's value holds the channels in the reverse byte order of the test's own
                // colours, so it is swapped before it is compared or shown.
                if (__builtin_bswap32(entry) != expected[y * 64 + x])
                    wrong = std::to_string(x) + "," + std::to_string(y) + ": " + Shown(__builtin_bswap32(entry)) +
                            " for " + Shown(expected[y * 64 + x]);
            }
        EXPECT_EQ(wrong, "") << twins;
    }
}

class AIScriptAPI_PixelMap_FilterTest : public PixelMapTwinFixture {
protected:
    // Paint, Pixels and Convolved have this side written into their loops as 8, and into the clamp
    // as 7. Changing it here means changing them too.
    AIScriptAPI_PixelMap_FilterTest() : PixelMapTwinFixture(8) {}

    // Calls a filter's native binding with the canvas's handle and the radius when given.
    void Filter(int (*native)(int, const KVEX::AIVariable*, KVEX::AIVariable*), const float* radius = nullptr) {
        // Both arguments start zeroed. Without a radius the count passed is 1, so the binding is
        // told of the handle alone.
        KVEX::AIVariable args[2] = {};
        args[0].SetHandleValue(Stack()->CreateTemporaryHandle(AIStack::kHandlePixelMap, pMap, false));
        if (radius) args[1].SetNumberValue(*radius);
        // The filters return no values, which is why the results pointer may be null here; a
        // binding that reported a result would fail this check.
        EXPECT_EQ(native(radius ? 2 : 1, args, nullptr), 0);
    }
    // Every pixel of the 8 x 8 canvas from its position; locked.
    void Paint(u32 (*colour)(int x, int y)) {
        // The tests call Paint again without unlocking in between, so this also relies on Lock
        // answering true for a map that is already locked.
        ASSERT_TRUE(pMap->Lock());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pMap->SetPixel(static_cast<u16>(x), static_cast<u16>(y), GFXColor(colour(x, y)));
    }
    std::vector<u32> Pixels() const {
        // Row by row, so pixel (x, y) is at y * 8 + x, the layout that Convolved reads and
        // returns.
        std::vector<u32> pixels;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pixels.push_back(__builtin_bswap32(pMap->GetPixel(static_cast<u16>(x), static_cast<u16>(y))));
        return pixels;
    }
    // The filter as the rules give it: over a copy, samples clamped into the map, each channel
    // trunc(clamp(sum of weight x sample x k, 0, 1) x 255).
    static std::vector<u32> Convolved(const std::vector<u32>& image, int radius, const std::vector<float>& weights) {
        // Results go to a separate vector, so every sample comes from the unfiltered image.
        // Writing in place would feed already filtered neighbours into later pixels.
        std::vector<u32> out;
        const int side = 2 * radius + 1;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                u32 result = 0;
                for (int channel = 0; channel < 4; ++channel) {
                    float sum = 0.0f;
                    for (int j = -radius; j <= radius; ++j)
                        for (int i = -radius; i <= radius; ++i) {
                            // Past an edge the nearest edge pixel is read again: for x = 0 and i =
                            // -1 the sample comes from column 0, which gives edge pixels more
                            // weight than inner ones.
                            const int sx = std::min(std::max(x + i, 0), 7), sy = std::min(std::max(y + j, 0), 7);
                            // The comparison with the native result is exact, and float sums
                            // depend on the order of additions. Reordering these loops, or
                            // replacing the constant with a division by 255, could shift a value
                            // across a whole number and change the truncated byte.
                            sum += weights[(j + radius) * side + i + radius] *
                                   static_cast<float>(Channel(image[sy * 8 + sx], channel)) * 0.003921569f;
                        }
                    // Sharpening can leave the range on either side because of its negative
                    // weights. Clamping first keeps the conversion below within 0 to 255; a sum of
                    // 0.5 gives 127.5 and is stored as 127.
                    sum = sum < 0.0f ? 0.0f : sum > 1.0f ? 1.0f : sum;
                    result |= static_cast<u32>(sum * 255.0f) << (24 - 8 * channel);
                }
                out.push_back(result);
            }
        return out;
    }
    // Equal weights that add up to about 1: radius 1 gives nine of 1/9, radius 2 gives twenty-five
    // of 1/25.
    static std::vector<float> Box(int radius) {
        const int side = 2 * radius + 1;
        return std::vector<float>(side * side, 1.0f / static_cast<float>(side * side));
    }
};

u32 Uniform(int, int) { return Rgba(90, 160, 30, 255); }
// Each channel follows its own pattern, alpha included, so swapped axes or mixed-up channels show.
// The largest values are 210 for red and green and 255 for alpha, so only blue needs the remainder
// to stay within a byte.
u32 Gradient(int x, int y) { return Rgba(x * 30, y * 30, (x * y * 7) % 256, 255 - x * y); }

TEST_F(AIScriptAPI_PixelMap_FilterTest, UniformImages) {
    const float one = 1.0f;
    Paint(Uniform);
    // Averaging equal pixels must give them back exactly, so rounding in the weights may not drop
    // a channel by one.
    Filter(KVEX_AIScriptAPI_pixelmap_applyBoxBlur, &one);
    EXPECT_EQ(Pixels(), std::vector<u32>(64, Uniform(0, 0)));
    // Runs on the blurred map, which is still uniform. The expected zero covers all four channels,
    // so alpha ends at 0 as well.
    Filter(KVEX_AIScriptAPI_pixelmap_applyLaplace);
    EXPECT_EQ(Pixels(), std::vector<u32>(64, 0u));
    pMap->Unlock(true);
}

TEST_F(AIScriptAPI_PixelMap_FilterTest, SharpenAndBlurEqualTheKernels) {
    // Eight weights of -0.125 and a centre of 2 add up to 1, so flat areas keep their level and
    // only differences between neighbours grow.
    const std::vector<float> sharpen = {-0.125f, -0.125f, -0.125f, -0.125f, 2.0f, -0.125f, -0.125f, -0.125f, -0.125f};
    const float one = 1.0f, two = 2.0f;
    Paint(Gradient);
    // Taken once before any filter. Paint(Gradient) restores exactly this image each time, so it
    // serves as the source for all three expected results.
    const std::vector<u32> image = Pixels();
    Filter(KVEX_AIScriptAPI_pixelmap_applySharpen);
    EXPECT_EQ(Pixels(), Convolved(image, 1, sharpen));
    // Without repainting, the blur would work on the sharpened pixels and no longer match a kernel
    // applied to the original image.
    Paint(Gradient);
    Filter(KVEX_AIScriptAPI_pixelmap_applyBoxBlur, &one);
    EXPECT_EQ(Pixels(), Convolved(image, 1, Box(1)));
    Paint(Gradient);
    Filter(KVEX_AIScriptAPI_pixelmap_applyBoxBlur, &two);
    EXPECT_EQ(Pixels(), Convolved(image, 2, Box(2)));
    // An unlocked map is left alone.
    pMap->Unlock(true);
    Filter(KVEX_AIScriptAPI_pixelmap_applyBoxBlur, &one);
    // The expected image is still that of the single radius 2 blur: had the call on the unlocked
    // map done anything, the pixels would have been blurred a second time.
    EXPECT_EQ(Pixels(), Convolved(image, 2, Box(2)));
}

// The radius keeps the low 16 bits of its truncation; 65535 ends at the cap, the map's longer side.
TEST_F(AIScriptAPI_PixelMap_FilterTest, AHugeRadiusEndsAtTheCap) {
    // 65538 keeps 65538 - 65536 = 2 in its low 16 bits, so it must act as radius 2. 65535 fits
    // into 16 bits unchanged and is the largest radius that can reach the cap.
    const float huge = 65535.0f, wrapped = 65536.0f + 2.0f;
    Paint(Gradient);
    const std::vector<u32> image = Pixels();
    Filter(KVEX_AIScriptAPI_pixelmap_applyBoxBlur, &huge);
    // Radius 8 means a 17 x 17 kernel, wider than the map, so most samples are repeated edge
    // pixels. Their share grows with the radius, so a different cap would generally give a
    // different image.
    EXPECT_EQ(Pixels(), Convolved(image, 8, Box(8)));
    Paint(Gradient);
    Filter(KVEX_AIScriptAPI_pixelmap_applyBoxBlur, &wrapped);
    EXPECT_EQ(Pixels(), Convolved(image, 2, Box(2)));
    pMap->Unlock(true);
}

}  // namespace PixelMapNativeTest
