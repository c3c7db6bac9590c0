// Resource names read against the folder of the asking model.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"

using namespace Velmora::EngineCore;

namespace {

TEST(AIScriptAPIResourceNameTest, BareNamesTakeTheModelsFolder) {
    const struct {
        const char* szModel;  // null: no running instance
        const char* szName;
        const char* szFull;
    } cases[] = {
        {"Menus/MainMenu", "Title", "Menus/Title"},
        {"Menus/MainMenu", "Shared/Title", "Shared/Title"},
        {"Player", "Title", "Title"},
        {"Menus/MainMenu", "", "Menus/"},
        {"Player", "", ""},
        {"Menus/MainMenu", "/Title", "/Title"},
        {"Menus/MainMenu", "Title/", "Title/"},
        {"Games/Menus/MainMenu", "title", "Games/Menus/title"},
        {"Menus/MainMenu", "Sub\\Title", "Menus/Sub\\Title"},
        {nullptr, "Title", "Title"},
    };
    for (const auto& c : cases) {
        AIModel model;
        if (c.szModel) model.SetName(String(c.szModel));
        const String full = AIScriptAPIBuildFullResourceName(String(c.szName), c.szModel ? &model : nullptr);
        EXPECT_STREQ(full.GetText(), c.szFull) << (c.szModel ? c.szModel : "no model") << " " << c.szName;
    }
}

}  // namespace
