// The "light" package: its rows and constants, the edge cases of colours, clip-mask bits, switches
// and the shadow rectangle through both twins, the bytes they store, and the defaults that a bad
// handle or an object without a light gives.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPILight.h"
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace LightPackageTest {

// Drives the script functions of the light package and compares the text of their results, and the
// words stored in the light's attribute block, with fixed expectations. The first test checks the
// package's table alone; the others share a fixture that keeps a pointer to the current light, so
// a value set by a script can also be read straight from the block. Each edge case starts from a
// fresh light and runs once per twin, so no case depends on an earlier one. The last test gives
// the light values unlike the defaults before it tries handles that lead to no light.
TEST(AIScriptAPI_LightShapeTest, RowsAndConstantsInTheirOrder) {
    // The order of the entries counts as well as their texts. Setters have an empty result list,
    // while getColor names three results and the clip rectangle getter four.
    ExpectPackageShape(AIScriptAPI_Light::oInstance, "light",
                       {{"getType", "kType", "hObject", 0},
                        {"isDynamic", "bYes", "hObject", 0},
                        {"setDynamic", "", "hObject, bDynamic", 0},
                        {"isActive", "bYes", "hObject", 0},
                        {"setActive", "", "hObject, bActive", 0},
                        {"setColor", "", "hObject, nRed, nGreen, nBlue", 0},
                        {"getColor", "r, g, b", "hObject", 0},
                        {"setClipMaskBit", "", "hObject, nBit, bValue", 0},
                        {"getClipMaskBit", "bValue", "hObject, nBit", 0},
                        {"setDynamicShadowsViewSpaceClipRectangle", "", "hObject, nMinX, nMinY, nMaxX, nMaxY", 0},
                        {"getDynamicShadowsViewSpaceClipRectangle", "nMinX, nMinY, nMaxX, nMaxY", "hObject", 0}},
                       {{"kTypePoint", 1.0f, 0}, {"kTypeDirectional", 2.0f, 0}});
}

// Scripts find the light by the name "lamp" and C++ reaches the same light through pLight; a test
// that needs new state calls NewLight, which renews both.
class AIScriptAPI_LightTest : public ObjectScriptFixture {
protected:
    // The base set-up comes first, since exposing the package and adding objects rely on what it
    // prepares.
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Light::oInstance);
        // "box" and "beam" are valid objects without a light, so they exercise the path where the
        // handle resolves but there is nothing to read or set.
        Add("box");
        Add("beam", Object::kTypeProjector);
        NewLight();
    }
    // A fresh light under the name "lamp".
    void NewLight() {
        // ASSERT_NE needs a function that returns void, so the new light is handed over through
        // pLight and not as a result.
        pLight = AIScriptAPILight::GetLight(Add("lamp", Object::kTypeLight));
        ASSERT_NE(pLight, nullptr);
    }

    // The block of the latest "lamp"; NewLight overwrites it, so a copy taken earlier would refer
    // to the previous light.
    ObjectLightAttributes* pLight = nullptr;
};

// Each row calls a setter, then a getter, and checks the getter's text, the stored colour word if
// the row asks for it, and the clip mask. Text and stored word are both needed: a getter may
// report a default while the light itself must stay untouched.
TEST_F(AIScriptAPI_LightTest, EdgeCasesThroughBothTwins) {
    struct Case {
        const char* szSetter;
        const char* szArguments;
        const char* szGetter;
        const char* szExpected;
        u32 iColor;  // the colour word stored, 0 when the case does not look
        u16 iClipMask;
    };
    // The colour word holds red in its top byte, then green, blue and an alpha of 255: 1, 0.5, 2
    // become 255, 127 (127.5 truncated) and 255, so 0xFF7FFFFF. A new light's mask is 0x0001,
    // which is why rows on other subjects expect 1. Setting bit 33 means bit 33 - 32 = 1, giving
    // 0x0003, and 47.9 truncates to 47, then 47 - 32 = 15, giving 0x8001.
    const Case cases[] = {
        // x 255 truncated: 2 gives 510, clamped to 255; read back as byte x 0.003921569.
        {"light.setColor", "obj ( 'lamp' ), 1, 0.5, 2", "light.getColor ( obj ( 'lamp' ) )",
         "3: number=1 number=0.49803924560547 number=1", 0xFF7FFFFFu, 1},
        {"light.setColor", "obj ( 'lamp' ), 2, 0.5, -1", "light.getColor ( obj ( 'lamp' ) )",
         "3: number=1 number=0.49803924560547 number=0", 0xFF7F00FFu, 1},
        // 200 x 255 = 51000, whose low 16 bits read as -14536: red 0 like -0.2.
        {"light.setColor", "obj ( 'lamp' ), 200, 0.25, 0.8", "light.getColor ( obj ( 'lamp' ) )",
         "3: number=0 number=0.24705883860588 number=0.80000007152557", 0x003FCCFFu, 1},
        {"light.setColor", "obj ( 'lamp' ), -0.2, 1, 0 / 0", "light.getColor ( obj ( 'lamp' ) )",
         "3: number=0 number=1 number=0", 0x00FF00FFu, 1},
        // Bits by their low five bits; 16 to 31 are no mask bits.
        {"light.setClipMaskBit", "obj ( 'lamp' ), 33, true", "light.getClipMaskBit ( obj ( 'lamp' ), 1 )",
         "1: boolean=true", 0, 0x0003},
        {"light.setClipMaskBit", "obj ( 'lamp' ), 20, true", "light.getClipMaskBit ( obj ( 'lamp' ), 20 )",
         "1: boolean=false", 0, 0x0001},
        {"light.setClipMaskBit", "obj ( 'lamp' ), -1, true", "light.getClipMaskBit ( obj ( 'lamp' ), 31 )",
         "1: boolean=false", 0, 0x0001},
        {"light.setClipMaskBit", "obj ( 'lamp' ), 47.9, true", "light.getClipMaskBit ( obj ( 'lamp' ), 15 )",
         "1: boolean=true", 0, 0x8001},
        {"light.setClipMaskBit", "obj ( 'lamp' ), 32, false", "light.getClipMaskBit ( obj ( 'lamp' ), 0 )",
         "1: boolean=false", 0, 0x0000},
        // Switches: Lua truth.
        {"light.setDynamic", "obj ( 'lamp' ), 0", "light.isDynamic ( obj ( 'lamp' ) )", "1: boolean=true", 0, 1},
        {"light.setActive", "obj ( 'lamp' ), true", "light.isActive ( obj ( 'lamp' ) )", "1: boolean=true", 0, 1},
        {"light.setActive", "obj ( 'lamp' ), nil", "light.isActive ( obj ( 'lamp' ) )", "1: boolean=false", 0, 1},
        // Stored unchanged: no order, no range.
        {"light.setDynamicShadowsViewSpaceClipRectangle", "obj ( 'lamp' ), 3, -2, -5, 1e6",
         "light.getDynamicShadowsViewSpaceClipRectangle ( obj ( 'lamp' ) )",
         "4: number=3 number=-2 number=-5 number=1000000", 0, 1},
        // A new light: type 0, white.
        {"light.setColor", "nil, 0, 0, 0", "light.getType ( obj ( 'lamp' ) )", "1: number=0", 0xFFFFFFFFu, 1},
        // Not a light: nothing stored, the defaults read.
        {"light.setColor", "obj ( 'beam' ), 0, 0, 0", "light.getColor ( obj ( 'beam' ) )",
         "3: number=0 number=0 number=0", 0xFFFFFFFFu, 1},
        {"light.setActive", "obj ( 'box' ), true", "light.isActive ( obj ( 'box' ) )", "1: boolean=false", 0, 1},
    };
    for (const Case& c : cases) {
        for (const bool native : {false, true}) {
            // Without a new light the native run would find the values its script run had just
            // stored, and would pass even if it stored nothing.
            NewLight();
            const std::string label =
                std::string(c.szSetter) + " ( " + c.szArguments + " )" + (native ? " native" : "");
            EXPECT_EQ(After(native, c.szSetter, c.szArguments, "", c.szGetter), c.szExpected) << label;
            // 0 can mean "do not look" because the colour rows all expect an alpha byte of 255, so
            // none of their words is 0.
            if (c.iColor) EXPECT_EQ(pLight->GetColor().iRGBA, c.iColor) << label;
            // Checked for every row, so a colour or switch setter that touched the mask would show
            // here. In the rows that pass nil, "beam" or "box", it is still the lamp that is
            // examined.
            EXPECT_EQ(pLight->GetClipMask(), c.iClipMask) << label;
        }
    }
    // The flags are bits 0 and 2 of the block's word, which keeps its other bits.
    NewLight();
    // Starts from bit 1 alone, the one neither switch may change: 0x2 with bits 0 and 2 added is
    // 0x7, and with both cleared is 0x2 again.
    pLight->SetFlags(ObjectLightAttributes::kFlagCastsShadows);
    Run("light.setDynamic ( obj ( 'lamp' ), true ) native ( 'light.setActive', obj ( 'lamp' ), true )");
    EXPECT_EQ(pLight->GetFlags(), 0x7u);
    // The twins swap roles compared with the previous call, so each switch is tested once through
    // the script function and once through the native one.
    Run("native ( 'light.setDynamic', obj ( 'lamp' ), false ) light.setActive ( obj ( 'lamp' ), false )");
    EXPECT_EQ(pLight->GetFlags(), 0x2u);
}

TEST_F(AIScriptAPI_LightTest, BadHandlesAndOtherObjectsGiveTheDefaults) {
    // Type, flags and rectangle are set to values unlike the defaults, so a bad handle that
    // wrongly led to this light would be noticed.
    pLight->SetType(ObjectLightAttributes::kTypeDirectional);
    pLight->SetFlags(ObjectLightAttributes::kFlagDynamic | ObjectLightAttributes::kFlagActive);
    pLight->SetShadowClipRect(0.0f, 0.0f, 0.5f, 0.5f);
    // Proves first that the lamp's own values can be read; otherwise the defaults below could come
    // from getters that never read a light.
    EXPECT_EQ(RunTwins("light.getType", "obj ( 'lamp' )").sResults, "1: number=2");
    EXPECT_EQ(RunTwins("light.getClipMaskBit", "obj ( 'lamp' ), 0").sResults, "1: boolean=true");
    const char* const handles[] = {
        "nil", "12", "'lamp'", "handle ( 0 )", "handle ( 4294967295 )", "scene ( )", "obj ( 'box' )", "obj ( 'beam' )"};
    for (const char* h : handles) {
        SCOPED_TRACE(h);
        const std::string a = h;
        // The type of no light is nil, whereas a light whose type is not set yet gives the number
        // 0, so scripts can tell the two apart.
        EXPECT_EQ(RunTwins("light.getType", a).sResults, "1: nil=nil");
        EXPECT_EQ(RunTwins("light.isDynamic", a).sResults, "1: boolean=false");
        EXPECT_EQ(RunTwins("light.isActive", a).sResults, "1: boolean=false");
        // Black differs from the white that the lamp still has, so this also shows that its colour
        // was not read.
        EXPECT_EQ(RunTwins("light.getColor", a).sResults, "3: number=0 number=0 number=0");
        EXPECT_EQ(RunTwins("light.getClipMaskBit", a + ", 0").sResults, "1: boolean=false");
        // The default rectangle runs from -1 to 1 on both axes, unlike the lamp's 0 to 0.5.
        EXPECT_EQ(RunTwins("light.getDynamicShadowsViewSpaceClipRectangle", a).sResults,
                  "4: number=-1 number=-1 number=1 number=1");
        // A setter returns no results at all for a bad handle, not even nil.
        EXPECT_EQ(RunTwins("light.setColor", a + ", 0, 0, 0").sResults, "0:");
    }
}

}  // namespace LightPackageTest
