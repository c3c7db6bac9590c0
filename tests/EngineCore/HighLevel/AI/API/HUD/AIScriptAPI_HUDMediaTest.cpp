// The "hud" package's movie, render-map, pixel-map, progress and slider rows through both twins:
// one table of cases (bad-handle defaults, clips found, missing and emptied, progress bytes and
// types, slider ranges, clamping and thumbs, maps by name and the pixel map's handle), then what
// the components hold afterwards (clips, colour keys, on-changed actions), the rows kept for
// older scripts, and bad input.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDPackageFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"

namespace HUDPackageTest {

namespace {
// P joins two results, N counts them, R rounds to hundredths.
const char* const kMediaHelpers =
    "local function P ( a, b ) return tostring ( a ) .. ',' .. tostring ( b ) end "
    "local function R ( v ) local s = v * 100 + 0.5 return ( s - s % 1 ) / 100 end "
    "local function N ( ... ) return select ( '#', ... ) end ";

const char* const kDeprecatedRows[] = {"setDefaultOnKeyUpAction",
                                       "setDefaultOnKeyDownAction",
                                       "setDefaultHilightedBackgroundColor",
                                       "setDefaultHilightedForegroundColor",
                                       "setDefaultHilightedBorderColor",
                                       "setDefaultFocusedBackgroundColor",
                                       "setDefaultFocusedForegroundColor",
                                       "setDefaultFocusedBorderColor",
                                       "setDefaultClickedBackgroundColor",
                                       "setDefaultClickedForegroundColor",
                                       "setDefaultClickedBorderColor"};
}  // namespace

// A movie "Reel" that the factory holds (never opened), a render map "Screen" and the 16 x 16
// pixel map "Canvas" on the null device; the pixelmap package beside the hud package.
class AIScriptAPI_HUDMediaTest : public AIScriptAPI_HUDTest {
protected:
    void SetUp() override {
        AIScriptAPI_HUDTest::SetUp();
        Expose(AIScriptAPI_PixelMap::oInstance);
        // Their documentation names a result that neither twin gives.
        ExpectResultCount("hud.setRenderMap", 0);
        ExpectResultCount("hud.setPixelMap", 0);
        ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
        pReel = factory->CreatePersistantResource(Resource::kTypeMovie, String("Reel"));
        pScreen = factory->CreatePersistantResource(Resource::kTypeRenderMap, String("Screen"));
        pCanvas = LoadCanvasPixelMap(oFolder);
        ASSERT_TRUE(pReel && pScreen && pCanvas);
    }
    void TearDown() override {
        if (pGame) pGame->DestroyAllPlayers();
        for (Resource* resource : {pReel, pScreen, pCanvas})
            if (resource) resource->Release();
        Kernel::GetInstance()->GetGFXDevice()->Shutdown();
        AIScriptAPI_HUDTest::TearDown();
    }
    MOVMovie* Reel() const { return static_cast<MOVMovie*>(pReel); }

    Resource* pReel = nullptr;
    Resource* pScreen = nullptr;
    Resource* pCanvas = nullptr;
};

TEST_F(AIScriptAPI_HUDMediaTest, MediaEdgeCasesThroughBothTwins) {
    const Case cases[] = {
        // A handle that is no component: setters refuse, getters give their defaults, the range
        // two nils.
        {"local t = H.newTimer ( u ) "
         "trace = tostring ( H.setMovieClip ( t, 'Reel' ) ) .. ' ' .. tostring ( H.setMovieExternalClip ( t, 'x.ogg' ) "
         ") "
         ".. ' ' .. H.getMovieBufferingProgress ( t ) .. H.getMoviePlaybackProgress ( t ) .. "
         "H.getMoviePlaybackCursor ( t ) .. ' [' .. H.getRenderMapName ( t ) .. H.getPixelMapName ( t ) .. '] ' .. "
         "tostring ( H.getPixelMap ( t ) ) .. ' ' .. H.getProgressValue ( t ) .. H.getProgressType ( t ) .. "
         "H.getSliderType ( t ) .. H.getSliderValue ( t ) .. ' ' .. P ( H.getSliderRange ( t ) ) .. ' ' .. "
         "tostring ( H.setSliderThumbImage ( t, 'Wall' ) )",
         "false false 000 [] nil 0000 nil,nil false"},
        // Clips: found, missing (false), no name (true), an external path that is empty or does
        // not open (false); no kind test. The movie rows read a movie component's clip alone.
        {"local m = H.newComponent ( u, hud.kComponentTypeMovie ) local l = H.newComponent ( u, 4 ) "
         "trace = tostring ( H.setMovieClip ( m, 'Reel' ) ) .. ' ' .. tostring ( H.setMovieClip ( m, 'NoSuchMovie' ) ) "
         ".. ' ' .. tostring ( H.setMovieClip ( m, '' ) ) .. ' ' .. tostring ( H.setMovieExternalClip ( m, '' ) ) .. "
         "' ' .. tostring ( H.setMovieExternalClip ( m, 'file:///no/such/clip.ogg' ) ) .. ' ' .. "
         "tostring ( H.setMovieClip ( l, 'Reel' ) ) .. ' ' .. H.getMoviePlaybackCursor ( l )",
         "true false true false false true 0"},
        // Progress: low 8 bits on progress bars only; the type byte is read on any kind.
        {"local p = H.newComponent ( u, hud.kComponentTypeProgress ) local s = H.newComponent ( u, 11 ) "
         "H.setProgressValue ( p, 128 ) trace = H.getProgressValue ( p ) H.setProgressValue ( p, 300 ) "
         "trace = trace .. ' ' .. H.getProgressValue ( p ) H.setProgressValue ( p, -1 ) "
         "trace = trace .. ' ' .. H.getProgressValue ( p ) H.setProgressValue ( s, 9 ) H.setProgressType ( s, 2 ) "
         "H.setProgressType ( p, hud.kProgressTypeTopToBottom ) H.setSliderType ( s, hud.kSliderTypeRightToLeft ) "
         "trace = trace .. ' ' .. H.getProgressValue ( s ) .. ' ' .. H.getProgressType ( p ) .. ' ' .. "
         "H.getProgressType ( s ) .. ' ' .. H.getSliderType ( s ) .. ' ' .. H.getSliderType ( p )",
         "128 44 255 0 3 1 1 0"},
        // Sliders: 0 to 255 at 0; a new range leaves the value until the next set clamps it.
        {"local s = H.newComponent ( u, hud.kComponentTypeSlider ) "
         "trace = P ( H.getSliderRange ( s ) ) .. ' ' .. H.getSliderValue ( s ) H.setSliderRange ( s, 10, 20 ) "
         "trace = trace .. ' ' .. H.getSliderValue ( s ) H.setSliderValue ( s, 5 ) "
         "trace = trace .. ' ' .. H.getSliderValue ( s ) H.setSliderValue ( s, 25 ) "
         "trace = trace .. ' ' .. H.getSliderValue ( s )",
         "0,255 0 0 10 20"},
        // The minimum wins over a smaller maximum; 16 bits each, signed.
        {"local s = H.newComponent ( u, 11 ) H.setSliderRange ( s, 10, 0 ) H.setSliderValue ( s, 5 ) "
         "trace = H.getSliderValue ( s ) H.setSliderRange ( s, 0, 40000 ) "
         "trace = trace .. ' ' .. P ( H.getSliderRange ( s ) ) H.setSliderValue ( s, 100 ) "
         "trace = trace .. ' ' .. H.getSliderValue ( s ) H.setSliderRange ( s, 0, 255 ) "
         "H.setSliderValue ( s, 70000 ) trace = trace .. ' ' .. H.getSliderValue ( s ) "
         "H.setSliderRange ( s, -5.9, 65536 + 7 ) H.setSliderValue ( s, -100 ) "
         "trace = trace .. ' ' .. P ( H.getSliderRange ( s ) ) .. ' ' .. H.getSliderValue ( s )",
         "10 0,-25536 0 255 -5,7 -5"},
        // Rows of a slider on another kind.
        {"local l = H.newComponent ( u, 4 ) H.setSliderRange ( l, 1, 2 ) H.setSliderValue ( l, 2 ) "
         "H.setSliderType ( l, 3 ) trace = P ( H.getSliderRange ( l ) ) .. ' ' .. H.getSliderValue ( l ) .. ' ' .. "
         "H.getSliderType ( l ) .. ' ' .. H.getProgressType ( l ) .. ' ' .. tostring ( H.setSliderThumbImage ( l, '' ) "
         ")",
         "nil,nil 0 0 0 false"},
        // Thumbs: a texture found, one that loads nothing (kept), no name (removed).
        {"local s = H.newComponent ( u, 11 ) "
         "trace = tostring ( H.setSliderThumbImage ( s, 'Wall' ) ) .. ' ' .. "
         "tostring ( H.setSliderThumbImage ( s, '../Up' ) ) .. ' ' .. tostring ( H.setSliderThumbImage ( s, nil ) )",
         "true false true"},
        // Maps by name: no result pushed; a name that finds nothing keeps the map, none removes it;
        // the pixel map's handle reaches the pixelmap package. No kind test.
        {"local r = H.newComponent ( u, hud.kComponentTypeRenderMap ) local x = H.newComponent ( u, 14 ) "
         "trace = N ( H.setRenderMap ( r, 'Screen' ) ) .. N ( H.setPixelMap ( x, 'Canvas' ) ) .. ' ' .. "
         "H.getRenderMapName ( r ) .. ' ' .. H.getPixelMapName ( x ) .. ' ' .. "
         "P ( pixelmap.getWidth ( H.getPixelMap ( x ) ), pixelmap.getHeight ( H.getPixelMap ( x ) ) ) "
         "H.setRenderMap ( r, 'NoSuchMap' ) H.setPixelMap ( x, 'NoSuchMap' ) "
         "trace = trace .. ' ' .. H.getRenderMapName ( r ) .. ' ' .. H.getPixelMapName ( x ) "
         "H.setRenderMap ( r, nil ) H.setPixelMap ( x, '' ) H.setPixelMap ( r, 'Canvas' ) "
         "trace = trace .. ' [' .. H.getRenderMapName ( r ) .. H.getPixelMapName ( x ) .. '] ' .. "
         "tostring ( H.getPixelMap ( x ) ) .. ' ' .. H.getPixelMapName ( r )",
         "00 Screen Canvas 16,16 Screen Canvas [] nil Canvas"},
    };
    for (const Case& c : cases) {
        for (const char* twins : PackageTwins::kTwins) {
            MakeUsers();
            EXPECT_EQ(RunThrough(twins, std::string(kMediaHelpers) + c.szStatements), c.szTrace)
                << twins << ": " << c.szStatements;
            EXPECT_TRUE(CurrentTree().CheckValidity()) << twins << ": " << c.szStatements;
        }
    }
}

// What the components keep: the clip a missing name took away, the colour key a tolerance turns
// on or off, the slider's on-changed action (no action removes it, destroying it empties the slot).
TEST_F(AIScriptAPI_HUDMediaTest, ComponentsKeepClipsKeysAndActions) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        RunThrough(twins,
                   "local m = H.newComponent ( u, 7, 'M' ) H.setMovieClip ( m, 'Reel' ) "
                   "H.setMovieTransparentColor ( m, 0, 255, 0, 16 ) local s = H.newComponent ( u, 11, 'S' ) "
                   "H.setSliderOnChangedAction ( s, H.newAction ( u, 'A' ) )");
        HUDElement* movie = CurrentTree().GetElement("M");
        HUDElement* slider = CurrentTree().GetElement("S");
        ASSERT_TRUE(movie && slider);
        EXPECT_EQ(movie->MovieGetClip(), Reel());
        EXPECT_TRUE(Reel()->IsTransparentColorKeyEnabled());
        EXPECT_EQ(Reel()->GetTransparentColorKey().iRGBA, 0x00FF0010u);
        ASSERT_NE(slider->GetSecondAction(), nullptr);

        // Bit 15 of the truncated tolerance turns the key off; a key past a byte keeps its low 8
        // bits.
        RunThrough(twins, "H.setMovieTransparentColor ( H.getComponent ( u, 'M' ), 0, 255, 0, -1 )");
        EXPECT_FALSE(Reel()->IsTransparentColorKeyEnabled());
        RunThrough(twins, "H.setMovieTransparentColor ( H.getComponent ( u, 'M' ), 256 + 1, 2, 3, 65536 + 4 )");
        EXPECT_TRUE(Reel()->IsTransparentColorKeyEnabled());
        EXPECT_EQ(Reel()->GetTransparentColorKey().iRGBA, 0x01020304u);
        RunThrough(twins, "H.setMovieTransparentColor ( H.getComponent ( u, 'M' ), 0, 0, 0, 32768 )");
        EXPECT_FALSE(Reel()->IsTransparentColorKeyEnabled());

        // A missing name leaves the component without movie, as the empty name does.
        RunThrough(twins, "H.setMovieClip ( H.getComponent ( u, 'M' ), 'NoSuchMovie' )");
        EXPECT_EQ(movie->MovieGetClip(), nullptr);

        RunThrough(twins, "H.destroyAction ( H.getAction ( u, 'A' ) )");
        EXPECT_EQ(slider->GetSecondAction(), nullptr);
        RunThrough(twins,
                   "local s = H.getComponent ( u, 'S' ) H.setSliderOnChangedAction ( s, H.newAction ( u ) ) "
                   "H.setSliderOnChangedAction ( s, nil )");
        EXPECT_EQ(slider->GetSecondAction(), nullptr);
        EXPECT_TRUE(CurrentTree().CheckValidity());
    }
}

// The rows kept for older scripts take any arguments and give nothing back, through the script
// rows and through the natives no slot offers; the on-stop action of a movie is not kept.
TEST_F(AIScriptAPI_HUDMediaTest, RowsKeptForOlderScriptsDoNothing) {
    for (const char* row : kDeprecatedRows)
        AddUnlistedNative(std::string("hud.") + row, KVEX_AIScriptAPI_hud_deprecatedFunction);
    AddUnlistedNative("hud.setComponentPositionUnits", KVEX_AIScriptAPI_hud_setComponentPositionUnits);
    AddUnlistedNative("hud.setComponentSizeUnits", KVEX_AIScriptAPI_hud_setComponentSizeUnits);
    AddUnlistedNative("hud.setMovieOnStopAction", KVEX_AIScriptAPI_hud_setMovieOnStopAction);
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        std::string statements = std::string(kMediaHelpers) +
                                 "local c = H.newComponent ( u, 7, 'C' ) H.setComponentPosition ( c, 10, 20 ) "
                                 "H.setComponentSize ( c, 30, 40 ) local a = H.newAction ( u ) trace = ''";
        for (const char* row : kDeprecatedRows)
            statements += std::string(" trace = trace .. N ( H.") + row + " ( u, 255, 0, 0, 255 ) )";
        statements +=
            " trace = trace .. ' ' .. N ( H.setComponentPositionUnits ( c, hud.kUnitTypePixels ) ) .. "
            "N ( H.setComponentSizeUnits ( c, 1 ) ) .. N ( H.setComponentSizeUnits ( ) ) .. "
            "N ( H.setMovieOnStopAction ( c, a ) ) .. ' ' .. R ( H.getComponentPosition ( c ) ) .. ' ' .. "
            "R ( H.getComponentSize ( c ) ) .. ' ' .. H.getComponentCount ( u ) .. H.getActionCount ( u )";
        EXPECT_EQ(RunThrough(twins, statements), "00000000000 0000 10 30 11");
        const HUDElement* movie = CurrentTree().GetElement("C");
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->GetSecondAction(), nullptr);
        EXPECT_EQ(CurrentTree().GetDefaultOnClickAction(), nullptr);
        EXPECT_TRUE(CurrentTree().CheckValidity());
    }
}

// Bad input: a clip that does not open, names past a megabyte, a slider range upside down at its
// limits, a render map that another user's offscreen output draws into: no crash, the tree stays
// sound.
TEST_F(AIScriptAPI_HUDMediaTest, MediaRowsTakeBadInput) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        EXPECT_EQ(
            RunThrough(twins,
                       "local s = 'x' for i = 1, 20 do s = s .. s end "
                       "local m = H.newComponent ( u, 7 ) local k = H.newComponent ( u, 11 ) "
                       "local r = H.newComponent ( u, 12 ) "
                       "trace = tostring ( H.setMovieExternalClip ( m, 'file:///dev/null' ) ) .. ' ' .. "
                       "tostring ( H.setMovieExternalClip ( m, s ) ) .. ' ' .. tostring ( H.setMovieClip ( m, s ) ) "
                       "H.playMovie ( m ) H.pauseMovie ( m ) H.stopMovie ( m ) "
                       "H.setSliderRange ( k, 32767, -32768 ) H.setSliderValue ( k, 0 ) "
                       "trace = trace .. ' ' .. H.getSliderValue ( k ) H.setSliderValue ( k, 1e30 ) "
                       "trace = trace .. ' ' .. H.getSliderValue ( k ) "
                       "H.setComponentOffscreenOutput ( H.newComponent ( o, 1 ), 'Screen' ) "
                       "H.setRenderMap ( r, 'Screen' ) H.setRenderMap ( r, s ) "
                       "trace = trace .. ' ' .. H.getRenderMapName ( r )"),
            "false false false 32767 32767 Screen");
        EXPECT_TRUE(CurrentTree().CheckValidity());
        EXPECT_TRUE(Tree(kOtherLocalUser).CheckValidity());
    }
}

}  // namespace HUDPackageTest
