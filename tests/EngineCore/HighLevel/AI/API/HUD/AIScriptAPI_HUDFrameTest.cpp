// What a script's component rows show: the current user's HUD, built through either twin, drawn
// by the HUD pass over a 640 x 480 view on Mesa's llvmpipe and read back at its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDFrameFixture.h"

namespace HUDPackageTest {

TEST_F(AIScriptAPI_HUDFrame, AComponentAtTheTopLeftCoversTheTopLeftQuarter) {
    // Red at alpha 255 faded by opacity 128: the HUD doubles red, green and blue (255 stays 255)
    // and blends the result over black at 255 x 128 / 255.
    const float faded = 255.0f * (128.0f / 255.0f);
    const u32 fadedRed = u32(std::lround(std::fmin(255.0f, 2.0f * 255.0f) * faded / 255.0f)) << 16;
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        EXPECT_EQ(RunThrough(twins,
                             "local c = H.newComponent ( u, hud.kComponentTypePicture, 'Red' ) "
                             "H.setComponentPosition ( c, 0, 100 ) H.setComponentOrigin ( c, hud.kOriginTopLeft ) "
                             "H.setComponentSize ( c, 50, 50 ) H.setComponentBackgroundColor ( c, 255, 0, 0, 255 ) "
                             "H.setComponentBorderColor ( c, 0, 0, 0, 0 ) trace = H.getComponentCount ( u )"),
                  "1");
        DrawFrame();
        // Inside at its four inner corners and its centre; outside just past its right and lower
        // edges.
        const int inside[][2] = {{0, 479}, {319, 479}, {0, 240}, {319, 240}, {160, 360}};
        for (const auto& p : inside) EXPECT_EQ(FramePixel(p[0], p[1]), 0xFF0000u) << p[0] << ", " << p[1];
        const int outside[][2] = {{320, 479}, {320, 240}, {0, 239}, {319, 239}, {639, 0}};
        for (const auto& p : outside) EXPECT_EQ(FramePixel(p[0], p[1]), 0u) << p[0] << ", " << p[1];

        // Turned a quarter about its centre and half transparent: 240 wide and 320 high on
        // screen, centred where it was.
        RunThrough(twins,
                   "local c = H.getComponent ( u, 'Red' ) H.setComponentRotation ( c, 90 ) "
                   "H.setComponentOpacity ( c, 128 )");
        DrawFrame();
        const int turned[][2] = {{160, 360}, {45, 360}, {275, 360}, {160, 205}, {160, 479}};
        for (const auto& p : turned)
            EXPECT_TRUE(NearColor(FramePixel(p[0], p[1]), fadedRed))
                << p[0] << ", " << p[1] << ": " << std::hex << FramePixel(p[0], p[1]);
        const int uncovered[][2] = {{35, 360}, {285, 360}, {160, 195}, {320, 479}};
        for (const auto& p : uncovered) EXPECT_EQ(FramePixel(p[0], p[1]), 0u) << p[0] << ", " << p[1];
    }
}

}  // namespace HUDPackageTest
