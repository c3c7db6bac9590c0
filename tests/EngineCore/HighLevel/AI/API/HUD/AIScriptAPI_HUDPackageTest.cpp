// The "hud" package whole: 365 rows and 181 constants (their order, flags and aliases are checked
// row by row in AIScriptAPI_HUDTest.cpp), every row and constant found by a chunk that names it,
// the native table's hud range filled by the registration but for the never-registered
// identifier and the rows whose natives no slot offers, and the default click actions set from
// scripts and natives for the current, another local and a distant user.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDPackageFixture.h"

namespace HUDPackageTest {

TEST_F(AIScriptAPI_HUDTest, TheWholePackageIsPublishedAndReachable) {
    const AIScriptAPI_HUD& package = AIScriptAPI_HUD::oInstance;
    ASSERT_EQ(package.GetFunctionsCount(), 365u);
    ASSERT_EQ(package.GetConstantsCount(), 181u);
    EXPECT_EQ(package.GetConstantAt(0)->szName, std::string("kComponentTypeContainer"));
    EXPECT_EQ(package.GetConstantAt(180)->szName, std::string("kCursorShapeIBeam"));

    // A chunk naming each row and each constant finds the function and the value.
    std::string chunk = "local missing = 0 ";
    for (u32 i = 0; i < package.GetFunctionsCount(); ++i)
        chunk += std::string("if type ( hud.") + package.GetFunctionAt(i)->szName +
                 " ) ~= 'function' then "
                 "missing = missing + 1 end ";
    for (u32 i = 0; i < package.GetConstantsCount(); ++i)
        chunk += std::string("if hud.") + package.GetConstantAt(i)->szName +
                 " ~= " + std::to_string(static_cast<int>(package.GetConstantAt(i)->fNumber)) +
                 " then missing = missing + 1 end ";
    EXPECT_EQ(Run(chunk + "trace = missing .. ' ' .. hud.kCommandTypeSendEventToObject .. ' ' .. "
                          "hud.kCommandTypeSendMetaEvent .. ' ' .. hud.kCursorShapeNone .. hud.kCursorShapeDefault"),
              "0 3 3 10");

    // The hud range of the native table: one slot per row that native code can name, each filled
    // by the registration, but the identifier never registered and the rows whose natives are
    // built without an entry.
    std::unique_ptr<AINativeAPI> filled(new AINativeAPI());
    AINativeAPI::RegisterCallbacks(filled.get());
    std::set<std::string> empty;
    u32 slots = 0;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        if (std::string(row.szPackage) != "hud") continue;
        ++slots;
        EXPECT_EQ(filled->GetSlot(slot) != nullptr, row.bNative) << (row.szFunction ? row.szFunction : "reserved");
        if (!filled->GetSlot(slot)) empty.insert(row.szFunction ? row.szFunction : "reserved");
    }
    EXPECT_EQ(empty,
              (std::set<std::string>{
                  "reserved", "setLabelIcon", "getListItemIconAt", "getListItemChildAt", "setListIconsHeight",
                  "removeListColumnAt", "setMovieOnStopAction", "setDefaultOnClickAction", "setDefaultOnClickedAction",
                  "setDefaultClickedBorderColor", "setComponentPositionUnits", "setComponentSizeUnits"}));
    // Ten of the deprecated rows reach their binding through the eleventh and take no slot.
    EXPECT_EQ(slots, 365u - 10u + 1u);
}

// The default click actions: nil names the current user; a nil action keeps the one set; another
// local user has its own; a distant user's stays empty; a destroyed action leaves the default.
TEST_F(AIScriptAPI_HUDTest, DefaultClickActionsThroughBothTwins) {
    AddUnlistedNative("hud.setDefaultOnClickAction", KVEX_AIScriptAPI_hud_setDefaultOnClickAction);
    AddUnlistedNative("hud.setDefaultOnClickedAction", KVEX_AIScriptAPI_hud_setDefaultOnClickedAction);
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        EXPECT_EQ(RunThrough(twins,
                             "local a, b = H.newAction ( u, 'A' ), H.newAction ( u, 'B' ) "
                             "trace = select ( '#', H.setDefaultOnClickAction ( nil, a ) ) "
                             "H.setDefaultOnClickedAction ( u, b ) H.setDefaultOnClickAction ( u, nil ) "
                             "H.setDefaultOnClickedAction ( u, H.newTimer ( u ) ) "
                             "H.setDefaultOnClickAction ( o, H.newAction ( o, 'O' ) ) "
                             "H.setDefaultOnClickAction ( d, H.newAction ( d, 'D' ) )"),
                  "0");
        EXPECT_EQ(CurrentTree().GetDefaultOnClickAction(), CurrentTree().GetAction("A"));
        EXPECT_EQ(CurrentTree().GetDefaultOnClickedAction(), CurrentTree().GetAction("B"));
        EXPECT_NE(CurrentTree().GetDefaultOnClickAction(), nullptr);
        EXPECT_NE(Tree(kOtherLocalUser).GetDefaultOnClickAction(), nullptr);
        EXPECT_EQ(Tree(kOtherLocalUser).GetDefaultOnClickAction(), Tree(kOtherLocalUser).GetAction("O"));
        EXPECT_EQ(Tree(kDistantUser).GetDefaultOnClickAction(), nullptr);

        RunThrough(twins, "H.destroyAction ( H.getAction ( u, 'A' ) )");
        EXPECT_EQ(CurrentTree().GetDefaultOnClickAction(), nullptr);
        EXPECT_NE(CurrentTree().GetDefaultOnClickedAction(), nullptr);
        EXPECT_TRUE(CurrentTree().CheckValidity());
    }
}

}  // namespace HUDPackageTest
