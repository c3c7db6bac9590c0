// The "hud" package's component geometry and appearance through both twins: one table of cases
// (bad-handle defaults, a new component's values, percent positions, byte values, colours,
// rotations, corner radii, event types, matching across HUDs, offscreen outputs, focus), then what
// the tree holds afterwards (stored positions, event slots, sibling order), offscreen outputs made
// and dropped, the input pass running the actions scripts bind, the screen-space points of a child
// inside a moved container against the percent rules, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDPackageFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/MainMenuTemplate.h"

namespace HUDPackageTest {

namespace {
// Helpers the statements use (the game's Lua has no math library): R rounds to hundredths, P
// and C4 join two and four results, PR two rounded ones.
const char* const kComponentHelpers =
    "local function R ( v ) local s = v * 100 + 0.5 return ( s - s % 1 ) / 100 end "
    "local function P ( a, b ) return tostring ( a ) .. ',' .. tostring ( b ) end "
    "local function PR ( a, b ) return R ( a ) .. ',' .. R ( b ) end "
    "local function C4 ( r, g, b, a ) return r .. ',' .. g .. ',' .. b .. ',' .. a end ";
}  // namespace

TEST_F(AIScriptAPI_HUDTest, ComponentEdgeCasesThroughBothTwins) {
    const Case cases[] = {
        // A bad handle (a timer's, or nil) gives each getter's own default.
        {"local c = H.newTimer ( u ) "
         "trace = P ( H.getComponentPosition ( c ) ) .. ' ' .. P ( H.getComponentSize ( nil ) ) .. ' ' .. "
         "tostring ( H.getComponentType ( c ) ) .. ' ' .. tostring ( H.getComponentZOrder ( c ) ) .. ' ' .. "
         "H.getComponentOrigin ( c ) .. ' ' .. H.getComponentShapeEllipseMaxAngle ( c ) .. ' ' .. "
         "P ( H.getComponentBackgroundImageUVOffset ( c ) ) .. ' ' .. P ( H.getComponentBackgroundImageUVScale ( c ) "
         ") .. ' ' .. P ( H.getComponentBackgroundImageAddressingMode ( c ) ) .. ' ' .. "
         "H.getComponentBackgroundImageFilteringMode ( c ) .. ' ' .. P ( H.getComponentScreenSpaceCenter ( c ) ) .. "
         "' ' .. P ( H.getComponentScreenSpaceTopRightCorner ( nil ) )",
         "50,50 0,0 nil nil 0 360 1,1 1,1 1,1 4 nil,nil nil,nil"},
        {"local c = nil "
         "trace = C4 ( H.getComponentBackgroundColor ( c ) ) .. ' ' .. H.getComponentOpacity ( c ) .. ' ' .. "
         "H.getComponentRotation ( c ) .. ' ' .. tostring ( H.isComponentVisible ( c ) ) .. ' ' .. "
         "tostring ( H.isComponentActive ( c ) ) .. ' [' .. H.getComponentBackgroundImageName ( c ) .. '] ' .. "
         "tostring ( H.setComponentBackgroundImage ( c, nil ) ) .. ' ' .. "
         "tostring ( H.setComponentOffscreenOutput ( c, 'Map' ) ) .. ' ' .. "
         "H.getComponentShapeRoundRectangleCornerRadius ( c ) .. ' ' .. H.getComponentShapeEllipseMinAngle ( c ) .. "
         "' ' .. H.getComponentFillMode ( c ) .. H.getComponentBlendMode ( c ) .. H.getComponentShapeType ( c ) .. "
         "' ' .. tostring ( H.isComponentIgnoredByMouse ( c ) ) .. ' ' .. tostring ( H.isComponentAspectInvariant ( c "
         ") ) .. ' ' .. select ( '#', H.getComponentScreenSpaceBottomLeftCorner ( c ) ) .. ' ' .. "
         "select ( '#', H.setComponentPosition ( c, 1, 2 ) )",
         "0,0,0,0 0 0 false false [] false false 0 0 000 false false 2 0"},
        // A new component's values.
        {"local c = H.newComponent ( u, 2 ) "
         "trace = H.getComponentZOrder ( c ) .. ' ' .. H.getComponentOpacity ( c ) .. ' ' .. "
         "H.getComponentOrigin ( c ) .. ' ' .. H.getComponentRotation ( c ) .. ' ' .. "
         "C4 ( H.getComponentBackgroundColor ( c ) ) .. ' ' .. C4 ( H.getComponentForegroundColor ( c ) ) .. ' ' .. "
         "C4 ( H.getComponentBorderColor ( c ) ) .. ' ' .. P ( H.getComponentBackgroundImageUVScale ( c ) ) .. ' ' .. "
         "P ( H.getComponentBackgroundImageUVOffset ( c ) ) .. ' ' .. H.getComponentShapeEllipseMinAngle ( c ) .. ' ' "
         ".. R ( H.getComponentShapeEllipseMaxAngle ( c ) ) .. ' ' .. "
         "R ( H.getComponentShapeRoundRectangleCornerRadius ( c ) ) .. ' ' .. tostring ( H.isComponentVisible ( c ) ) "
         ".. ' ' .. P ( H.getComponentBackgroundImageAddressingMode ( c ) ) .. ' ' .. "
         "H.getComponentBackgroundImageFilteringMode ( c ) .. ' ' .. P ( H.getComponentPosition ( c ) ) .. ' ' .. "
         "P ( H.getComponentSize ( c ) ) .. ' [' .. H.getComponentBackgroundImageName ( c ) .. ']'",
         "127 255 0 0 68,68,68,204 255,255,255,255 0,0,0,255 1,1 0,0 0 360 5 true 1,1 4 50,50 0,0 []"},
        // Percent positions and sizes; the origin moves nothing but itself.
        {"local c = H.newComponent ( u, 5, 'P' ) H.setComponentPosition ( c, 0, 100 ) "
         "H.setComponentSize ( c, 100, 50 ) H.setComponentOrigin ( c, hud.kOriginTopLeft ) "
         "trace = P ( H.getComponentPosition ( c ) ) .. ' ' .. P ( H.getComponentSize ( c ) ) .. ' ' .. "
         "H.getComponentOrigin ( c )",
         "0,100 100,50 5"},
        // Bytes keep their low 8 bits; the event type, the corner radius and the angles do not.
        {"local c = H.newComponent ( u, 2 ) H.setComponentZOrder ( c, 300 ) H.setComponentOpacity ( c, -1 ) "
         "H.setComponentOrigin ( c, 9 ) H.setComponentFillMode ( c, 258 ) H.setComponentBlendMode ( c, 2.9 ) "
         "H.setComponentShapeType ( c, 513 ) H.setComponentBackgroundImageAddressingMode ( c, 256, -255 ) "
         "H.setComponentBackgroundImageFilteringMode ( c, 259 ) "
         "trace = H.getComponentZOrder ( c ) .. ' ' .. H.getComponentOpacity ( c ) .. ' ' .. "
         "H.getComponentOrigin ( c ) .. ' ' .. H.getComponentFillMode ( c ) .. ' ' .. H.getComponentBlendMode ( c ) "
         ".. ' ' .. H.getComponentShapeType ( c ) .. ' ' .. P ( H.getComponentBackgroundImageAddressingMode ( c ) ) "
         ".. ' ' .. H.getComponentBackgroundImageFilteringMode ( c ) H.setComponentOpacity ( c, 256 ) "
         "trace = trace .. ' ' .. H.getComponentOpacity ( c )",
         "44 255 9 2 2 1 0,1 3 0"},
        // Colours, byte by byte.
        {"local c = H.newComponent ( u, 2 ) H.setComponentBackgroundColor ( c, 256, 0, 0, -1 ) "
         "H.setComponentForegroundColor ( c, 255, 128, 0, 255 ) H.setComponentBorderColor ( c, 1.9, 2, 3, 300 ) "
         "trace = C4 ( H.getComponentBackgroundColor ( c ) ) .. ' ' .. C4 ( H.getComponentForegroundColor ( c ) ) .. "
         "' ' .. C4 ( H.getComponentBorderColor ( c ) )",
         "0,0,0,255 255,128,0,255 1,2,3,44"},
        // Rotations in degrees, reduced below a turn with their sign.
        {"local c = H.newComponent ( u, 2 ) local out = '' "
         "for _, a in ipairs ( { 720, -450, 400, -400, -90, 45 } ) do H.setComponentRotation ( c, a ) "
         "out = out .. R ( H.getComponentRotation ( c ) ) .. ' ' end H.setComponentRotation ( c, 360 ) "
         "trace = out .. tostring ( H.getComponentRotation ( c ) == 0 )",
         "0 -90 40 -40 -90 45 true"},
        // Corner radii: whole percents of the byte, at most 50; ellipse angles unreduced.
        {"local c = H.newComponent ( u, 2 ) local out = '' "
         "for _, r in ipairs ( { 12.9, 80, 300, -1, 0, 50 } ) do H.setComponentShapeRoundRectangleCornerRadius ( c, r "
         ") "
         "out = out .. R ( H.getComponentShapeRoundRectangleCornerRadius ( c ) ) .. ' ' end "
         "H.setComponentShapeEllipseMinAngle ( c, -30 ) H.setComponentShapeEllipseMaxAngle ( c, 720 ) "
         "trace = out .. R ( H.getComponentShapeEllipseMinAngle ( c ) ) .. ' ' .. "
         "R ( H.getComponentShapeEllipseMaxAngle ( c ) )",
         "12 50 44 50 0 50 -30 720"},
        // Flags, the wave and the background image.
        {"local c = H.newComponent ( u, 2 ) H.setComponentVisible ( c, false ) H.setComponentActive ( c, true ) "
         "H.setComponentAspectInvariant ( c, true ) H.setComponentIgnoredByMouse ( c, true ) "
         "H.setComponentAdjustedToNearestPixels ( c, true ) "
         "H.setComponentOpacityWaveModifier ( c, hud.kWaveTypeSinus, 0.5, 0.5, 0, 1 ) "
         "trace = tostring ( H.isComponentVisible ( c ) ) .. ' ' .. tostring ( H.isComponentActive ( c ) ) .. ' ' .. "
         "tostring ( H.isComponentAspectInvariant ( c ) ) .. ' ' .. tostring ( H.isComponentIgnoredByMouse ( c ) ) .. "
         "' ' .. tostring ( H.setComponentBackgroundImage ( c, 'Wall' ) ) .. ' ' .. "
         "H.getComponentBackgroundImageName ( c ) .. ' ' .. tostring ( H.setComponentBackgroundImage ( c, '../Up' ) ) "
         ".. ' ' .. H.getComponentBackgroundImageName ( c ) .. ' ' .. "
         "tostring ( H.setComponentBackgroundImage ( c, '' ) ) .. ' [' .. H.getComponentBackgroundImageName ( c ) .. "
         "']'",
         // A texture whose file is missing still loads (empty); a name the factory refuses does not.
         "false true true true true Wall false Wall true []"},
        // UV offset and scale as given.
        {"local c = H.newComponent ( u, 2 ) H.setComponentBackgroundImageUVOffset ( c, 0.25, -3 ) "
         "H.setComponentBackgroundImageUVScale ( c, 2, 0.5 ) "
         "trace = P ( H.getComponentBackgroundImageUVOffset ( c ) ) .. ' ' .. "
         "P ( H.getComponentBackgroundImageUVScale ( c ) )",
         "0.25,-3 2,0.5"},
        // Screen space of a top-level component, and matching within one HUD but not across two.
        {"local a = H.newComponent ( u, 2 ) local b = H.newComponent ( u, 2 ) local f = H.newComponent ( o, 2 ) "
         "H.setComponentPosition ( b, 20, 40 ) H.setComponentSize ( b, 10, 30 ) "
         "H.setComponentPosition ( f, 10, 10 ) H.matchComponentScreenSpaceCenter ( a, f ) "
         "local before = P ( H.getComponentPosition ( a ) ) H.matchComponentScreenSpaceTopRightCorner ( a, b ) "
         "trace = before .. ' ' .. PR ( H.getComponentPosition ( a ) ) .. ' ' .. "
         "PR ( H.getComponentScreenSpaceCenter ( b ) ) .. ' ' .. PR ( H.getComponentScreenSpaceBottomLeftCorner ( b ) "
         ")",
         "50,50 25,55 20,40 15,25"},
        // Offscreen outputs: contained components and those in no output are refused.
        {"local p = H.newComponent ( u, 1 ) local c = H.newComponent ( u, 2 ) H.setComponentContainer ( c, p ) "
         "trace = tostring ( H.setComponentOffscreenOutput ( c, 'Map' ) ) .. ' ' .. "
         "tostring ( H.setComponentOffscreenOutput ( p, '' ) ) .. ' ' .. "
         "tostring ( H.setComponentOffscreenOutput ( p, nil ) ) .. ' ' .. "
         "tostring ( H.setComponentOffscreenOutput ( p, 'NoSuchMap' ) ) .. ' ' .. "
         "tostring ( H.enableOffscreenOutput ( u, 'NoSuchMap', true ) ) .. ' ' .. "
         "tostring ( H.enableOffscreenOutput ( d, 'Map', true ) ) .. ' ' .. "
         "tostring ( H.enableOffscreenOutput ( nil, 'Map', true ) )",
         "false false false false false false false"},
        // Opacity 0, hiding, deactivating and a size of 0 by 0 each take the focus away.
        {"local out = '' "
         "for _, f in ipairs ( { function ( b ) H.setComponentOpacity ( b, 256 ) end, "
         "function ( b ) H.setComponentVisible ( b, false ) end, function ( b ) H.setComponentActive ( b, false ) end, "
         "function ( b ) H.setComponentSize ( b, 0, 0 ) end, function ( b ) H.setComponentOpacity ( b, 1 ) end } ) do "
         "local b = H.newComponent ( u, 2 ) H.setComponentSize ( b, 10, 10 ) H.setFocus ( b ) f ( b ) "
         "out = out .. tostring ( hud.getFocusedComponent ( u ) == nil ) .. ' ' H.destroyComponent ( b ) end "
         "trace = out",
         "true true true true false "},
    };
    for (const Case& c : cases) {
        for (const char* twins : PackageTwins::kTwins) {
            MakeUsers();
            EXPECT_EQ(RunThrough(twins, std::string(kComponentHelpers) + c.szStatements), c.szTrace)
                << twins << ": " << c.szStatements;
            EXPECT_TRUE(CurrentTree().CheckValidity()) << twins << ": " << c.szStatements;
        }
    }
}

// What the rows leave in the tree: the stored position, the event slots (type n fills slot n,
// other types none), and siblings kept in z-order, equal ones in their previous order.
TEST_F(AIScriptAPI_HUDTest, ComponentRowsStoreWhatTheTreeUses) {
    for (const char* twins : PackageTwins::kTwins) {
        MakeUsers();
        RunThrough(twins,
                   "local c = H.newComponent ( u, 2, 'C' ) H.setComponentPosition ( c, 0, 100 ) "
                   "local a = H.newAction ( u, 'A' ) local b = H.newAction ( u, 'B' ) "
                   "for t = 1, 8 do H.addComponentEventHandler ( c, t, a ) end "
                   "H.addComponentEventHandler ( c, hud.kEventTypeGainFocus, b ) "
                   "H.addComponentEventHandler ( c, 9, b ) H.addComponentEventHandler ( c, 0, b ) "
                   "H.addComponentEventHandler ( c, hud.kEventTypeMouseEnter, nil ) "
                   "H.removeComponentEventHandler ( c, hud.kEventTypeKeyUp ) "
                   "H.removeComponentEventHandler ( c, 9 ) "
                   "local x = H.newComponent ( u, 5, 'x' ) local y = H.newComponent ( u, 5, 'y' ) "
                   "local z = H.newComponent ( u, 5, 'z' ) H.setComponentZOrder ( y, 200 ) "
                   "H.setComponentZOrder ( x, 200 ) H.setComponentZOrder ( z, 10 )");
        const HUDTree& tree = CurrentTree();
        const HUDElement* c = tree.GetElement("C");
        ASSERT_NE(c, nullptr) << twins;
        EXPECT_EQ(c->GetPosition(), Vector2(-1.0f, 1.0f)) << twins;
        const HUDAction* a = tree.GetAction("A");
        const HUDAction* b = tree.GetAction("B");
        const HUDAction* slots[] = {nullptr, a, a, a, nullptr, a, b, a};
        for (u8 type = 1; type <= 8; ++type)
            EXPECT_EQ(c->GetEventAction(type), slots[type - 1]) << twins << " type " << int(type);
        // z first (10), then C (127), then x and y at 200 in their previous order.
        const char* order[] = {"z", "C", "x", "y"};
        ASSERT_EQ(tree.GetTopLevelElements().GetCount(), 4u) << twins;
        for (u32 i = 0; i < 4; ++i) EXPECT_STREQ(tree.GetElementTag(tree.GetTopLevelElements()[i]), order[i]) << twins;
    }
}

// An output is made from the render map of its name on first use, switched by its exact name,
// and goes with its last component.
TEST_F(AIScriptAPI_HUDTest, OffscreenOutputsComeAndGoWithTheirComponents) {
    Kernel* kernel = Kernel::GetInstance();
    String name = kernel->GetPackName();
    name += "Map";
    Resource* map = kernel->GetResourceFactory()->CreatePersistantResource(Resource::kTypeRenderMap, name);
    ASSERT_NE(map, nullptr);
    for (const char* twins : PackageTwins::kTwins) {
        MakeUsers();
        EXPECT_EQ(
            RunThrough(twins,
                       "local a = H.newComponent ( u, 2 ) local b = H.newComponent ( u, 2 ) "
                       "trace = tostring ( H.setComponentOffscreenOutput ( a, 'Map' ) ) .. ' ' .. "
                       "tostring ( H.setComponentOffscreenOutput ( b, 'Map' ) ) .. ' ' .. "
                       "H.getComponentCount ( u ) .. ' ' .. tostring ( H.enableOffscreenOutput ( u, 'Map', false ) ) "
                       ".. ' ' .. tostring ( H.enableOffscreenOutput ( o, 'Map', false ) ) .. ' ' .. "
                       "tostring ( H.setComponentOffscreenOutput ( a, '' ) ) .. ' ' .. "
                       "tostring ( H.setComponentOffscreenOutput ( a, nil ) ) .. ' ' .. "
                       "tostring ( H.enableOffscreenOutput ( u, 'Map', true ) ) H.destroyComponent ( b ) "
                       "trace = trace .. ' ' .. tostring ( H.enableOffscreenOutput ( u, 'Map', true ) )"),
            "true true 2 true false true false true false")
            << twins;
        EXPECT_EQ(CurrentTree().GetOffscreenOutputCount(), 0u) << twins;
        EXPECT_EQ(CurrentTree().GetTopLevelElements().GetCount(), 1u) << twins;
        EXPECT_TRUE(CurrentTree().CheckValidity()) << twins;
    }
    map->Release();
}

// The slot a script fills is the one the HUD's input pass reads: the pointer entering the button
// runs the action bound to mouse enter (type 5), leaving it the one bound to mouse leave (type 6).
TEST_F(AIScriptAPI_HUDTest, TheInputPassRunsTheActionsScriptsBind) {
    oFolder.WriteFile("Resources/HUD/MainMenu.hud", MainMenuTemplate());
    INPDevice* device = Kernel::GetInstance()->GetINPDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->Init());
    device->EnableMouseHandling();
    const auto pointAt = [&](float x, float y) {
        device->ExternalSetMousePos(
            Vector2(AIScriptAPIHUDUnits::PositionToHUD(x), AIScriptAPIHUDUnits::PositionToHUD(y)));
        device->Update();
        device->ExternalSetMouseInsideWindow(true);
        CurrentTree().UpdateFromInput(false);
    };
    for (const char* twins : PackageTwins::kTwins) {
        MakeUsers();
        pointAt(5, 5);
        RunThrough(twins,
                   "H.newTemplateInstance ( u, 'MainMenu', 'Menu' ) local p = H.getComponent ( u, 'Menu.Play' ) "
                   "local a = H.newAction ( u, 'Out' ) H.addComponentEventHandler ( p, hud.kEventTypeMouseLeave, "
                   "H.getAction ( u, 'Menu.Start' ) ) H.addComponentEventHandler ( p, hud.kEventTypeMouseEnter, "
                   "H.getAction ( u, 'Menu.Start' ) ) H.addComponentEventHandler ( p, hud.kEventTypeGainFocus, a ) "
                   "H.removeComponentEventHandler ( p, hud.kEventTypeMouseLeave )");
        const HUDAction* start = CurrentTree().GetAction("Menu.Start");
        ASSERT_NE(start, nullptr) << twins;
        EXPECT_EQ(CurrentTree().GetRunningActions().GetCount(), 0u) << twins;
        pointAt(50, 50);
        ASSERT_EQ(CurrentTree().GetRunningActions().GetCount(), 1u) << twins;
        EXPECT_EQ(CurrentTree().GetRunningActions()[0], start) << twins;
        // Leaving runs nothing while that slot is cleared, and the action once it is bound.
        CurrentTree().StopAction(const_cast<HUDAction*>(start), false);
        pointAt(5, 5);
        EXPECT_EQ(CurrentTree().GetRunningActions().GetCount(), 0u) << twins;
        pointAt(50, 50);
        CurrentTree().StopAction(const_cast<HUDAction*>(start), false);
        RunThrough(twins,
                   "H.addComponentEventHandler ( H.getComponent ( u, 'Menu.Play' ), hud.kEventTypeMouseLeave, "
                   "H.getAction ( u, 'Menu.Start' ) )");
        pointAt(5, 5);
        ASSERT_EQ(CurrentTree().GetRunningActions().GetCount(), 1u) << twins;
        EXPECT_EQ(CurrentTree().GetRunningActions()[0], start) << twins;
    }
    device->Shutdown();
}

// A child turned a quarter inside a moved container: its centre and corners in percent of the
// viewport are those of the percent rules (rotation does not enter them), and a top-level
// component matched onto a corner lands there.
TEST_F(AIScriptAPI_HUDTest, ScreenSpacePointsOfAChildFollowThePercentRules) {
    struct Box {
        float fX, fY, fWidth, fHeight;
        float fOriginX, fOriginY;  // the origin's offset in half sizes (top left: 1, -1)
    };
    // The container at (25, 75) by its centre, 50 x 40; the child at (0, 100) by its top-left
    // corner, 50 x 50, turned 90 degrees.
    const Box container = {25, 75, 50, 40, 0, 0};
    const Box child = {0, 100, 50, 50, 1, -1};
    // A point of a box (-1 to 1) in percent of its parent.
    const auto inParent = [](const Box& box, float x, float y) {
        return std::pair<float, float>(box.fX + (x + box.fOriginX) * box.fWidth * 0.5f,
                                       box.fY + (y + box.fOriginY) * box.fHeight * 0.5f);
    };
    // A point of a box inside the container, in percent of the viewport: the container maps its
    // percent (0 to 100 across) onto its own box.
    const auto onScreen = [&](float x, float y) {
        const std::pair<float, float> p = inParent(child, x, y);
        return inParent(container, p.first / 50.0f - 1.0f, p.second / 50.0f - 1.0f);
    };
    const struct {
        const char* szGetter;
        float fX, fY;
    } points[] = {{"getComponentScreenSpaceCenter", 0, 0},
                  {"getComponentScreenSpaceBottomLeftCorner", -1, -1},
                  {"getComponentScreenSpaceTopLeftCorner", -1, 1},
                  {"getComponentScreenSpaceBottomRightCorner", 1, -1},
                  {"getComponentScreenSpaceTopRightCorner", 1, 1}};
    for (const char* twins : PackageTwins::kTwins) {
        for (const auto& point : points) {
            MakeUsers();
            const std::string trace = RunThrough(
                twins, std::string(kComponentHelpers) +
                           "local p = H.newComponent ( u, 1 ) H.setComponentPosition ( p, 25, 75 ) "
                           "H.setComponentSize ( p, 50, 40 ) local c = H.newComponent ( u, 5 ) "
                           "H.setComponentContainer ( c, p ) H.setComponentPosition ( c, 0, 100 ) "
                           "H.setComponentOrigin ( c, hud.kOriginTopLeft ) H.setComponentSize ( c, 50, 50 ) "
                           "H.setComponentRotation ( c, 90 ) local x, y = H." +
                           point.szGetter + " ( c ) local m = H.newComponent ( u, 2 ) H.matchComponentScreenSpace" +
                           std::string(point.szGetter).substr(strlen("getComponentScreenSpace")) +
                           " ( m, c ) local mx, my = H.getComponentPosition ( m ) "
                           "trace = R ( x ) .. ',' .. R ( y ) .. ' ' .. R ( mx ) .. ',' .. R ( my )");
            const std::pair<float, float> expected = onScreen(point.fX, point.fY);
            char text[64];
            snprintf(text, sizeof(text), "%g,%g %g,%g", std::round(expected.first * 100) / 100,
                     std::round(expected.second * 100) / 100, std::round(expected.first * 100) / 100,
                     std::round(expected.second * 100) / 100);
            EXPECT_EQ(trace, text) << twins << " " << point.szGetter;
        }
    }
}

// Bad numbers and objects gone from under their handles: no crash, the tree stays sound.
TEST_F(AIScriptAPI_HUDTest, ComponentRowsTakeBadInput) {
    for (const char* twins : PackageTwins::kTwins) {
        MakeUsers();
        EXPECT_EQ(RunThrough(twins,
                             "local c = H.newComponent ( u, 2, 'C' ) local p = H.newComponent ( u, 1 ) "
                             "H.setComponentContainer ( c, p ) local nan = 0 / 0 "
                             "for _, v in ipairs ( { nan, 1e9, -1e9, 1 / 0 } ) do H.setComponentPosition ( c, v, v ) "
                             "H.setComponentSize ( c, v, v ) H.setComponentRotation ( c, v ) "
                             "H.setComponentShapeRoundRectangleCornerRadius ( c, v ) H.setComponentOpacity ( c, v ) "
                             "H.setComponentZOrder ( c, v ) H.getComponentScreenSpaceCenter ( c ) "
                             "H.matchComponentScreenSpaceCenter ( p, c ) end "
                             "local a = H.newAction ( u, 'A' ) H.addComponentEventHandler ( c, 5, a ) "
                             "H.destroyAction ( a ) H.addComponentEventHandler ( c, 6, a ) "
                             "trace = tostring ( H.setComponentOffscreenOutput ( p, 'NoSuchMap' ) ) .. ' ' .. "
                             "H.getComponentCount ( u ) .. ' ' .. tostring ( H.getComponentType ( c ) )"),
                  "false 2 2")
            << twins;
        // The slot set before its action went was emptied with it; the handle on the destroyed
        // action stores none.
        const HUDElement* c = CurrentTree().GetElement("C");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetEventAction(HUDElement::kEventTypeMouseEnter), nullptr) << twins;
        EXPECT_TRUE(CurrentTree().CheckValidity()) << twins;
        EXPECT_EQ(c->GetEventAction(HUDElement::kEventTypeMouseLeave), nullptr) << twins;
        EXPECT_EQ(CurrentTree().GetTopLevelElements().GetCount(), 1u) << twins;
    }
}

}  // namespace HUDPackageTest
