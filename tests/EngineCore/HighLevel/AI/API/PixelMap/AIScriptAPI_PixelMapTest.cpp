// The "pixelmap" package on a 16 x 16 pixel map written with the engine's saver and loaded by the
// resource factory: its rows, the edge cases as a table of scripts, every blend mode and a tiled
// brush fill against values computed here, bad input, and saved images read by ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace PixelMapTest {

// The script helpers: H() the map's handle, px(h, x, y) a pixel as "r,g,b,a", reset() a cleared,
// unlocked map with the starting pen, fill and blend settings.
const char* const kHelpers =
    "function H() return pixelmap.getResourceHandle('Canvas') end\n"
    "function px(h, x, y) local r, g, b, a = pixelmap.getPixel(h, x, y)\n"
    "  return tostring(r) .. ',' .. tostring(g) .. ',' .. tostring(b) .. ',' .. tostring(a) end\n"
    "function mask(h, w, rows) local s = ''\n"
    "  for y = 0, rows - 1 do for x = 0, w - 1 do local r, g, b, a = pixelmap.getPixel(h, x, y)\n"
    "    if a == 0 then s = s .. '0' else s = s .. '1' end end s = s .. '/' end return s end\n"
    "function reset() local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1)\n"
    "  pixelmap.setFillMode(h, 1) pixelmap.setFillColor(h, 0, 0, 0, 0) pixelmap.setPenMode(h, 0)\n"
    "  pixelmap.drawRectangle(h, 0, 0, 15, 15) pixelmap.unlock(h)\n"
    "  pixelmap.setBlendMode(h, 0) pixelmap.setFillMode(h, 0) pixelmap.setPenMode(h, 1)\n"
    "  pixelmap.setPenColor(h, 255, 255, 255, 255) pixelmap.setFillColor(h, 255, 255, 255, 255) end\n";

struct SavedFiles {
    std::string sFolder;
    std::vector<std::string> aNames;
};

bool KeepCacheFile(const String& name, const Buffer& content, void* user) {
    SavedFiles& saved = *static_cast<SavedFiles*>(user);
    const std::string base = name.GetText();
    const std::string leaf = base.substr(base.find_last_of('/') + 1);
    FILE* file = std::fopen((saved.sFolder + "/" + leaf).c_str(), "wb");
    if (!file) return false;
    std::fwrite(content.GetData(), 1, content.GetSize(), file);
    std::fclose(file);
    saved.aNames.push_back(leaf);
    return true;
}

std::string CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char block[4096];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof(block), pipe)) > 0) text.append(block, read);
    pclose(pipe);
    return text;
}

class AIScriptAPI_PixelMapTest : public ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        pMap = LoadCanvasPixelMap(oFolder);
        ASSERT_NE(pMap, nullptr);
        Expose(AIScriptAPI_PixelMap::oInstance);
        ASSERT_TRUE(RunCommand(kHelpers));
        ASSERT_EQ(Run("reset()"), "");
        oSaved.sFolder = oFolder.GetPath();
        Kernel::GetInstance()->SetCacheCreateFileCallback(KeepCacheFile, &oSaved);
    }
    void TearDown() override {
        Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
        if (pMap) pMap->Release();
        Kernel::GetInstance()->GetGFXDevice()->Shutdown();
        ScriptHarness::TearDown();
    }
    // The pixel as the script reads it.
    std::string Pixel(int x, int y) {
        return Run("trace = px(H(), " + std::to_string(x) + ", " + std::to_string(y) + ")");
    }

    GFXPixelMap* pMap = nullptr;
    SavedFiles oSaved;
};

TEST(AIScriptAPI_PixelMapRowsTest, TwentySixFunctionsAndEightConstants) {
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
    const struct {
        const char* szCase;
        const char* szScript;
        const char* szTrace;
    } cases[] = {
        {"setPixel before lock writes nothing",
         "local h = H() pixelmap.setPixel(h, 2, 3, 255, 0, 0, 128) trace = px(h, 2, 3)", "0,0,0,0"},
        {"setPixel after lock", "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, 2, 3, 255, 0, 0, 128) trace = px(h, 2, 3)",
         "255,0,0,128"},
        {"components keep their low 8 bits, a negative coordinate is 0",
         "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, -3, 1, 256, -1, 2, 3) trace = px(h, 0, 1)", "0,255,2,3"},
        {"NaN coordinates are 0", "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, 0/0, 0/0, 1, 2, 3, 4) trace = px(h, 0, 0)",
         "1,2,3,4"},
        {"Bresenham with both ends",
         "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.drawLine(h, 0, 0, 3, 1) trace = mask(h, 4, 2)",
         "1100/0011/"},
        {"filled rectangle, borders included",
         "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.setPenMode(h, 0) pixelmap.setFillMode(h, 1)"
         " pixelmap.drawRectangle(h, 1, 1, 3, 2) trace = mask(h, 5, 4)",
         "00000/01110/01110/00000/"},
        {"filled rectangle, corners reversed",
         "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.setPenMode(h, 0) pixelmap.setFillMode(h, 1)"
         " pixelmap.drawRectangle(h, 3, 2, 1, 1) trace = mask(h, 5, 4)",
         "00000/01110/01110/00000/"},
        {"drawing before lock writes nothing",
         "local h = H() pixelmap.setBlendMode(h, 1) pixelmap.drawLine(h, 0, 0, 3, 1) trace = mask(h, 4, 2)", "0000/0000/"},
        {"drawing is held inside the map: (1e9, -1e9) to (NaN, 20) is (15, 0) to (0, 15)",
         "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1) pixelmap.drawLine(h, 1e9, -1e9, 0/0, 20)"
         " trace = px(h, 0, 15) .. ' ' .. px(h, 15, 0) .. ' ' .. px(h, 0, 0)",
         "255,255,255,255 255,255,255,255 0,0,0,0"},
        {"setPixel and getPixel outside the map",
         "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, 16, 0, 9, 9, 9, 9) pixelmap.setPixel(h, 1e9, 0, 9, 9, 9, 9)"
         " trace = px(h, 16, 0) .. ' ' .. px(h, 0, 1e9) .. ' ' .. mask(h, 16, 1)",
         "nil,nil,nil,nil nil,nil,nil,nil 0000000000000000/"},
        {"brush origin held inside the brush",
         "local h = H() trace = tostring(pixelmap.createBrushFromRectangle(h, 'b', 2, 1, 0, 0))"
         " pixelmap.setBrushOrigin(h, 'b', 10, 10) local x, y = pixelmap.getBrushOrigin(h, 'b')"
         " trace = trace .. ' ' .. x .. ',' .. y .. ' ' .. pixelmap.getBrushWidth(h, 'b') .. 'x' .. pixelmap.getBrushHeight(h, 'b')"
         " .. ' ' .. pixelmap.getBrushCount(h) pixelmap.destroyBrush(h, 'b') trace = trace .. ' ' .. pixelmap.getBrushCount(h)",
         "true 2,1 3x2 1 0"},
        {"a missing brush", "local h = H() local x, y = pixelmap.getBrushOrigin(h, 'none')"
         " trace = tostring(x) .. ',' .. tostring(y) .. ' ' .. tostring(pixelmap.getBrushWidth(h, 'none'))",
         "nil,nil nil"},
        {"a 0 x 0 rectangle gives one pixel; empty names and missing textures are refused",
         "local h = H() trace = tostring(pixelmap.createBrushFromRectangle(h, 'z', 1e9, 1e9, 1e9, 1e9))"
         " .. pixelmap.getBrushWidth(h, 'z') .. tostring(pixelmap.createBrushFromRectangle(h, '', 0, 0, 1, 1))"
         " .. tostring(pixelmap.createBrushFromTexture(h, 't', 'Missing')) .. tostring(pixelmap.createBrushFromTexture(h, 't', ''))",
         "true1falsefalsefalse"},
        {"a bad handle",
         "trace = tostring(pixelmap.getWidth(nil)) .. ' ' .. tostring(pixelmap.getHeight(42)) .. ' ' .. px(nil, 0, 0)"
         " .. ' ' .. tostring(pixelmap.lock(nil)) .. ' ' .. pixelmap.getBrushCount(nil) .. ' '"
         " .. tostring(pixelmap.saveToTexture(nil, 'x')) .. ' ' .. tostring(pixelmap.getResourceHandle('Missing'))",
         "nil nil nil,nil,nil,nil false 0 false nil"},
        {"the size", "local h = H() trace = pixelmap.getWidth(h) .. 'x' .. pixelmap.getHeight(h)", "16x16"},
        {"a name leaving the cache is refused", "trace = tostring(pixelmap.saveToTexture(H(), '../x.tga'))", "false"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run("reset()"), "") << c.szCase;
        EXPECT_EQ(Run(std::string(c.szScript) + " pixelmap.unlock(H())"), c.szTrace) << c.szCase;
    }
    EXPECT_TRUE(oSaved.aNames.empty());
}

// Locking needs a texture of the map's size.
TEST_F(AIScriptAPI_PixelMapTest, LockIsRefusedWhenTheTextureSizeDiffers) {
    EXPECT_EQ(Run("trace = tostring(pixelmap.lock(H())) pixelmap.unlock(H())"), "true");
    // The texture emptied, as after a failed rebuild of the device: its size is no longer the map's.
    pMap->GetTexture()->Destroy();
    EXPECT_EQ(Run("trace = tostring(pixelmap.lock(H()))"), "false");
}

namespace {
u32 Channel(u32 colour, int i) { return (colour >> (24 - 8 * i)) & 0xFF; }
u32 Rgba(u32 r, u32 g, u32 b, u32 a) { return (r << 24) | (g << 16) | (b << 8) | a; }
u32 Modulated(u32 t, u32 c) {
    const float value = static_cast<float>(t) * 0.003921569f * static_cast<float>(c) * 0.003921569f * 255.0f;
    return value >= 255.0f ? 255 : static_cast<u32>(value);
}
// S over P by the blend rules, both as R, G, B, A from the top byte.
u32 Blend(int mode, u32 p, u32 s) {
    const u32 as = Channel(s, 3), ap = Channel(p, 3);
    auto decal = [&]() {
        u32 c[3];
        for (int i = 0; i < 3; ++i) {
            const int pc = static_cast<int>(Channel(p, i)), sc = static_cast<int>(Channel(s, i));
            c[i] = as == 0 ? pc : as == 255 ? sc : static_cast<u32>(pc + (sc - pc) * static_cast<int>(as) / 255);
        }
        return Rgba(c[0], c[1], c[2], ap);
    };
    switch (mode) {
        case 0: return decal();
        case 1: return s;
        case 2: return Rgba(Modulated(Channel(p, 0), Channel(s, 0)), Modulated(Channel(p, 1), Channel(s, 1)),
                            Modulated(Channel(p, 2), Channel(s, 2)), Modulated(ap, as));
        case 3: {
            u32 c[4];
            for (int i = 0; i < 4; ++i) c[i] = std::min<u32>(255, Channel(p, i) + Channel(s, i));
            return Rgba(c[0], c[1], c[2], c[3]);
        }
        case 4: return (decal() & 0xFFFFFF00u) | std::min<u32>(255, ap + as);
        case 5: return (decal() & 0xFFFFFF00u) | (ap > as ? ap - as : 0);
        default: return p;
    }
}
std::string Shown(u32 c) {
    return std::to_string(Channel(c, 0)) + "," + std::to_string(Channel(c, 1)) + "," + std::to_string(Channel(c, 2)) + "," +
           std::to_string(Channel(c, 3));
}
std::string ColourArguments(u32 c) { return Shown(c); }
}  // namespace

// A line of one point goes through the blend mode; modes past 5 write nothing.
TEST_F(AIScriptAPI_PixelMapTest, BlendModesWriteWhatTheRulesGive) {
    const u32 destinations[] = {Rgba(200, 100, 50, 180), Rgba(10, 250, 128, 255), Rgba(0, 0, 0, 0)};
    const u32 sources[] = {Rgba(60, 120, 240, 100), Rgba(255, 0, 30, 255), Rgba(90, 90, 90, 0), Rgba(100, 200, 20, 200)};
    for (int mode = 0; mode <= 6; ++mode) {
        for (u32 p : destinations) {
            for (u32 s : sources) {
                const std::string script = "local h = H() pixelmap.lock(h) pixelmap.setPixel(h, 5, 6, " + ColourArguments(p) +
                                           ") pixelmap.setBlendMode(h, " + std::to_string(mode) +
                                           ") pixelmap.setPenColor(h, " + ColourArguments(s) +
                                           ") pixelmap.drawLine(h, 5, 6, 5, 6) pixelmap.unlock(h) trace = px(h, 5, 6)";
                EXPECT_EQ(Run(script), Shown(Blend(mode, p, s))) << mode << " " << Shown(p) << " " << Shown(s);
            }
        }
    }
}

// A brush taken from a 2 x 2 corner, tiled with origin (1, 0) over a rectangle, times the fill colour.
TEST_F(AIScriptAPI_PixelMapTest, TiledBrushFillWithAnOrigin) {
    const u32 tile[2][2] = {{Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255)}, {Rgba(0, 0, 255, 128), Rgba(200, 100, 50, 255)}};
    std::string script = "local h = H() pixelmap.lock(h) ";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            script += "pixelmap.setPixel(h, " + std::to_string(x) + ", " + std::to_string(y) + ", " +
                      ColourArguments(tile[y][x]) + ") ";
    script += "pixelmap.createBrushFromRectangle(h, 'tile', 0, 0, 1, 1) pixelmap.setBrushOrigin(h, 'tile', 1, 0)"
              " pixelmap.setFillBrush(h, 'tile') pixelmap.setFillMode(h, 2) pixelmap.setFillColor(h, 255, 128, 64, 255)"
              " pixelmap.setPenMode(h, 0) pixelmap.setBlendMode(h, 1) pixelmap.drawRectangle(h, 4, 4, 7, 6) pixelmap.unlock(h)";
    ASSERT_EQ(Run(script), "");
    const u32 fill = Rgba(255, 128, 64, 255);
    for (int y = 3; y <= 7; ++y) {
        for (int x = 3; x <= 8; ++x) {
            u32 expected = 0;
            if (x >= 4 && x <= 7 && y >= 4 && y <= 6) {
                const u32 b = tile[y % 2][(x + 1) % 2];
                expected = Rgba(Modulated(Channel(b, 0), Channel(fill, 0)), Modulated(Channel(b, 1), Channel(fill, 1)),
                                Modulated(Channel(b, 2), Channel(fill, 2)), Modulated(Channel(b, 3), Channel(fill, 3)));
            }
            EXPECT_EQ(Pixel(x, y), Shown(expected)) << x << ", " << y;
        }
    }
}

// The saved TGA gives the pixels back exactly; the JPEG within 12 per channel, its alpha dropped.
TEST_F(AIScriptAPI_PixelMapTest, SavedImagesReadByImageMagick) {
    std::string script = "local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1)";
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            script += " pixelmap.setPixel(h, " + std::to_string(x) + ", " + std::to_string(y) + ", " +
                      std::to_string(x * 16) + ", " + std::to_string(y * 16) + ", 128, 255)";
    script += " pixelmap.unlock(h) trace = tostring(pixelmap.saveToTexture(h, 'Shot')) .. tostring(pixelmap.saveToTexture(h, 'Photo.JPG'))"
              " .. tostring(pixelmap.saveToTexture(h, 'Photo.png'))";
    ASSERT_EQ(Run(script), "truetruefalse");
    ASSERT_EQ(oSaved.aNames, (std::vector<std::string>{"Shot.tga", "Photo.JPG"}));
    for (const std::string& name : oSaved.aNames) {
        const std::string file = oSaved.sFolder + "/" + name;
        EXPECT_EQ(CommandOutput("identify -format '%w %h' '" + file + "'"), "16 16") << name;
        std::istringstream lines(CommandOutput("convert '" + file + "' -depth 8 txt:-"));
        std::string line;
        int checked = 0;
        while (std::getline(lines, line)) {
            int x, y, r, g, b;
            if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
            ++checked;
            // txt: lists the TGA's rows in the order the file stores them, canvas row 0 first; the
            // JPEG's picture has canvas row 0 at the bottom, so its first row is canvas row 15.
            const bool tga = name == "Shot.tga";
            const int tolerance = tga ? 0 : 12, row = tga ? y : 15 - y;
            EXPECT_LE(std::abs(r - x * 16), tolerance) << name << " " << line;
            EXPECT_LE(std::abs(g - row * 16), tolerance) << name << " " << line;
            EXPECT_LE(std::abs(b - 128), tolerance) << name << " " << line;
        }
        EXPECT_EQ(checked, 256) << name;
    }
}

}  // namespace PixelMapTest
