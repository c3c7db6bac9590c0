// The client's context menu: its item texts from the localisation, the mute item's check mark and
// the mute toggle through a started engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/MenuContext.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Log;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

TEST(MenuContextTexts, EachItemChangesOnlyWithItsClosingSeparator) {
    struct Case {
        const char* sLocalization;
        const char* aTexts[MenuContext::kItemCount];
    };
    const Case cases[] = {
        {"", {"FullScreen", "Mute", "Options..."}},
        {"Plein \xC3\xA9" "cran|Muet|R\xC3\xA9glages|", {"Plein \xC3\xA9" "cran", "Muet", "R\xC3\xA9glages"}},
        {"Plein|Muet|", {"Plein", "Muet", "Options..."}},
        {"Plein|Muet", {"Plein", "Mute", "Options..."}},
        {"Plein|", {"Plein", "Mute", "Options..."}},
        {"Plein", {"FullScreen", "Mute", "Options..."}},
        {"|", {"FullScreen", "Mute", "Options..."}},
        // Entities are decoded before the split.
        {"A&amp;B|C&#124;D|E|", {"A&B", "C", "D"}},
        // The search for the first "|" starts at the second character and each next one two
        // characters after the previous: leading and doubled separators are passed over.
        {"|a|b|c|", {"|a", "b", "c"}},
        {"a||b|c|", {"a", "|b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sLocalization);
        String texts[MenuContext::kItemCount];
        MenuContext::BuildItemTexts(String(c.sLocalization), texts);
        for (int i = 0; i < MenuContext::kItemCount; ++i) EXPECT_STREQ(texts[i].GetText(), c.aTexts[i]) << i;
    }
}

class MenuContextTest : public ::testing::Test {
protected:
    void TearDown() override {
        pEngine.reset();
        Log::Init();
    }

    TemporaryFolder oFolder;
    ScopedEnvironment oDataHome{"XDG_DATA_HOME", oFolder.GetPath().c_str()};
    ScopedEnvironment oVideo{"SDL_VIDEODRIVER", "dummy"};
    std::unique_ptr<ClientEngine> pEngine = std::make_unique<ClientEngine>();
};

TEST_F(MenuContextTest, MuteTwiceRestoresBothLevelsAndTheMenuShowsItsState) {
    MenuContext unlinked;
    EXPECT_EQ(unlinked.ShowMenuContext(), MenuContext::kItemNone);
    EXPECT_FALSE(unlinked.IsMenuMade()) << "no engine, no menu";
    unlinked.OnMenuContextItem(MenuContext::kItemMute);

    pEngine->SetWorkPath((oFolder / "work").c_str());
    ASSERT_TRUE(pEngine->Init());
    OptionsManager* options = pEngine->GetOptionsManager();
    options->SetSoundLevel(70);
    options->SetMusicLevel(40);
    pEngine->SetContextMenuLocalization(String("Plein|Muet|"));
    MenuContext& menu = pEngine->GetMenuContext();
    // Nothing is chosen without a pop-up menu: the levels stay.
    EXPECT_EQ(menu.ShowMenuContext(), MenuContext::kItemNone);
    EXPECT_TRUE(menu.IsMenuMade());
    EXPECT_STREQ(menu.GetItemText(MenuContext::kItemMute).GetText(), "Muet");
    EXPECT_STREQ(menu.GetItemText(MenuContext::kItemOptions).GetText(), "Options...");
    EXPECT_FALSE(menu.IsMuteChecked());

    menu.OnMenuContextItem(MenuContext::kItemMute);
    EXPECT_EQ(options->GetSoundLevel(), -70);
    EXPECT_EQ(options->GetMusicLevel(), -40);
    menu.ShowMenuContext();
    EXPECT_TRUE(menu.IsMuteChecked());
    menu.OnMenuContextItem(MenuContext::kItemMute);
    EXPECT_EQ(options->GetSoundLevel(), 70);
    EXPECT_EQ(options->GetMusicLevel(), 40);

    // The options item and unknown positions do nothing.
    for (int position : {int(MenuContext::kItemNone), int(MenuContext::kItemOptions), 4, -1}) {
        menu.OnMenuContextItem(position);
        EXPECT_EQ(options->GetSoundLevel(), 70) << position;
    }
}

}  // namespace
