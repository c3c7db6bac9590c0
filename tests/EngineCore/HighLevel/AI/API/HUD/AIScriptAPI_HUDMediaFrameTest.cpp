// What the media components show on Mesa's llvmpipe, built through either twin: a Theora test
// pattern made by ffmpeg playing in a movie component while frames of a fixed step are drawn, and
// a pixel map drawn by the "pixelmap" package in a pixel-map component.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDFrameFixture.h"
#include "tests/EngineCore/HighLevel/Movie/MovieTestSupport.h"

namespace HUDPackageTest {

// The pattern of 5 s at 20 frames a second, played from a script, in a component covering the
// middle of the view: after 50 steps of 50 ms its cursor is 2.5 s on and the frame shows it; once
// it has run out its playback is whole (255).
TEST_F(AIScriptAPI_HUDFrame, AMoviePlaysInAMovieComponent) {
    ASSERT_TRUE(MovieFiles::Get().bMade) << "ffmpeg could not make the movie files";
    const std::string path = "file://" + MovieFiles::Get().sVideo20;
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        EXPECT_EQ(RunThrough(twins,
                             "local m = H.newComponent ( u, hud.kComponentTypeMovie, 'M' ) "
                             "H.setComponentSize ( m, 50, 50 ) H.setComponentBorderColor ( m, 0, 0, 0, 0 ) "
                             "trace = tostring ( H.setMovieExternalClip ( m, '" +
                                 path + "' ) ) H.playMovie ( m )"),
                  "true");
        // The movie's steps run on the test's own clock.
        ASSERT_TRUE(MovieTestBase::HoldThread());
        for (int frame = 0; frame < 50; ++frame) {
            Kernel::GetInstance()->GetMOVPlayer()->GetThread().RunOneFrame(0.05f);
            DrawFrame();
        }
        // The decoder keeps the next frame ready, up to one frame ahead of the clock: after 2.5 s
        // the cursor reads the 51st frame's time.
        EXPECT_EQ(RunThrough(twins, "trace = H.getMoviePlaybackCursor ( H.getComponent ( u, 'M' ) )"), "2550");
        EXPECT_NE(FramePixel(320, 240), 0u);
        EXPECT_EQ(FramePixel(100, 240), 0u);

        for (int frame = 0; frame < 60; ++frame) {
            Kernel::GetInstance()->GetMOVPlayer()->GetThread().RunOneFrame(0.05f);
            DrawFrame();
        }
        EXPECT_EQ(RunThrough(twins, "trace = H.getMoviePlaybackProgress ( H.getComponent ( u, 'M' ) )"), "255");
    }
}

// A 16 x 16 map painted red, green and blue in three bands by a script through the pixelmap
// package, shown by a pixel-map component over the middle half of the view: each band where its
// texels land, green at the component's centre.
TEST_F(AIScriptAPI_HUDFrame, APixelMapDrawnByAScriptShowsInAPixelMapComponent) {
    Expose(AIScriptAPI_PixelMap::oInstance);
    ExpectResultCount("hud.setPixelMap", 0);
    Resource* canvas = Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypePixelMap,
                                                                                             String("Canvas"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(static_cast<GFXPixelMap*>(canvas)->Resize(16, 16));
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        EXPECT_EQ(RunThrough(twins,
                             "local p = pixelmap.getResourceHandle ( 'Canvas' ) pixelmap.lock ( p ) "
                             "for x = 0, 15 do for y = 0, 15 do "
                             " if x < 6 then pixelmap.setPixel ( p, x, y, 255, 0, 0, 255 ) "
                             " elseif x < 10 then pixelmap.setPixel ( p, x, y, 0, 255, 0, 255 ) "
                             " else pixelmap.setPixel ( p, x, y, 0, 0, 255, 255 ) end end end pixelmap.unlock ( p ) "
                             "local c = H.newComponent ( u, hud.kComponentTypePixelMap ) "
                             "H.setComponentSize ( c, 50, 50 ) H.setComponentBorderColor ( c, 0, 0, 0, 0 ) "
                             "H.setComponentBackgroundColor ( c, 255, 255, 255, 255 ) H.setPixelMap ( c, 'Canvas' ) "
                             "local r, g, b = pixelmap.getPixel ( H.getPixelMap ( c ), 7, 3 ) "
                             "trace = H.getPixelMapName ( c ) .. ' ' .. r .. ',' .. g .. ',' .. b"),
                  "Canvas 0,255,0");
        DrawFrame();
        EXPECT_EQ(FramePixel(320, 240), 0x00FF00u);
        EXPECT_EQ(FramePixel(200, 240), 0xFF0000u);
        EXPECT_EQ(FramePixel(440, 240), 0x0000FFu);
        EXPECT_EQ(FramePixel(100, 240), 0u);
    }
    canvas->Release();
}

}  // namespace HUDPackageTest
