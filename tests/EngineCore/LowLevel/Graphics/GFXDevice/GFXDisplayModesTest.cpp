/*
 * Checks how a display's modes are filtered, reduced and sorted for OpenGL, and how two modes
 * compare, without needing a real display. A fake source supplies a chosen current mode and list,
 * and the resulting list is flattened to one line of text, so that a single comparison covers
 * which modes remain, their values and their order. The current mode matters because its colour
 * depth decides which of the listed modes are kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDisplayModes.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Platform::Linux::DisplayMode;

// A display with a current mode (or none) and a list of modes in a given order.
class FakeModeSource : public Platform::Linux::DisplayModeSource {
public:
    FakeModeSource(bool hasCurrent, DisplayMode current, std::vector<DisplayMode> modes)
        : bHasCurrent(hasCurrent), oCurrent(current), aModes(std::move(modes)) {}
    // Without a current mode the output is left untouched, so a caller has to go by the return
    // value.
    bool GetCurrentDisplayMode(DisplayMode& mode) override {
        if (bHasCurrent) mode = oCurrent;
        return bHasCurrent;
    }
    std::vector<DisplayMode> GetDisplayModes() override { return aModes; }

private:
    bool bHasCurrent;
    DisplayMode oCurrent;
    std::vector<DisplayMode> aModes;
};

// Takes the refresh rate before the depth, the reverse of the struct's order, so that most cases
// can leave the depth at 32.
DisplayMode Mode(unsigned width, unsigned height, unsigned refresh, unsigned bits = 32, bool safe = true,
                 bool stretched = false) {
    return {width, height, bits, refresh, safe, stretched};
}

std::string Text(const std::vector<DisplayMode>& modes) {
    std::string text;
    for (const DisplayMode& mode : modes) {
        if (!text.empty()) text += " ";
        text += std::to_string(mode.iWidth) + "x" + std::to_string(mode.iHeight) + "x" +
                std::to_string(mode.iBitsPerPixel) + "@" + std::to_string(mode.iRefreshRate);
    }
    return text;
}

struct ModeListCase {
    const char* szName;
    std::vector<DisplayMode> aAvailable;
    const char* szExpected;
};

// In the third case the 75 Hz mode overwrites the first 60 Hz entry and the second one stays;
// sorting then puts 60 before 75.
TEST(GFXDisplayModes, ModeListFiltersKeepsOnePerSizeAndSorts) {
    const ModeListCase cases[] = {
        {"unsafe, stretched and other depths are left out",
         {Mode(800, 600, 60, 32, false), Mode(800, 600, 60, 32, true, true), Mode(800, 600, 60, 16),
          Mode(640, 480, 60)},
         "640x480x32@60"},
        {"a higher refresh rate takes the first entry of its size, listed first or last",
         {Mode(1024, 768, 60), Mode(1024, 768, 75), Mode(800, 600, 85), Mode(800, 600, 60)},
         "800x600x32@85 1024x768x32@75"},
        {"the higher rate replaces the first entry in place, later ones of that size stay",
         {Mode(1024, 768, 60), Mode(1024, 768, 60), Mode(1024, 768, 75)},
         "1024x768x32@60 1024x768x32@75"},
        {"a further mode of the same size and rate is appended as its own entry",
         {Mode(1024, 768, 60), Mode(1024, 768, 60)},
         "1024x768x32@60 1024x768x32@60"},
        {"sorted by area first: the smallest area leads whatever the shape",
         {Mode(1920, 1080, 60), Mode(1280, 1024, 60), Mode(1920, 600, 60), Mode(640, 480, 60)},
         "640x480x32@60 1920x600x32@60 1280x1024x32@60 1920x1080x32@60"},
        {"equal areas of different shapes keep their listed order",
         {Mode(1200, 800, 60), Mode(800, 1200, 60)},
         "1200x800x32@60 800x1200x32@60"},
        {"no modes", {}, ""},
    };
    for (const ModeListCase& test : cases) {
        // The current mode has 32 bits, which is why the 16-bit entry is dropped.
        FakeModeSource source(true, Mode(1920, 1080, 60), test.aAvailable);
        EXPECT_EQ(Text(GetDisplayModesUsefulForOpenGL(source)), test.szExpected) << test.szName;
    }
}

TEST(GFXDisplayModes, TheCurrentDepthDecidesAndWithoutACurrentModeThereAreNone) {
    const std::vector<DisplayMode> modes = {Mode(800, 600, 60, 32), Mode(640, 480, 60, 16)};
    // The same list under a 16-bit current mode keeps the other entry.
    FakeModeSource sixteen(true, Mode(640, 480, 60, 16), modes);
    EXPECT_EQ(Text(GetDisplayModesUsefulForOpenGL(sixteen)), "640x480x16@60");
    FakeModeSource none(false, Mode(0, 0, 0), modes);
    EXPECT_TRUE(GetDisplayModesUsefulForOpenGL(none).empty());
}

TEST(GFXDisplayModes, CompareModesByAreaThenDepthThenRefreshRate) {
    // Area outranks the rest: 307200 pixels sort before 480000 despite the higher depth and rate.
    EXPECT_LT(CompareModes(Mode(640, 480, 85, 32), Mode(800, 600, 60, 16)), 0);
    EXPECT_LT(CompareModes(Mode(800, 600, 85, 16), Mode(800, 600, 60, 32)), 0);
    EXPECT_LT(CompareModes(Mode(800, 600, 60), Mode(800, 600, 75)), 0);
    EXPECT_GT(CompareModes(Mode(800, 600, 75), Mode(800, 600, 60)), 0);
    // Both areas are 960000, and shape does not count.
    EXPECT_EQ(CompareModes(Mode(1200, 800, 60), Mode(800, 1200, 60)), 0);
    // Areas beyond 32 bits do not wrap.
    EXPECT_LT(CompareModes(Mode(1, 1, 60), Mode(70000, 70000, 60)), 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
