// Resource names read against the folder of the asking model, and the frame's reader that asks
// with the running instance's model.
#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

// Pins down how a name given by a script becomes a full resource name, and which resource a lookup
// may return. The two string functions are run on tables of literals, with a model made on the
// spot or none. The fixture tests need a kernel: one reads names from a Lua stack and completes
// them through the instance last pushed as running, so the result changes with the push; the other
// looks a resource up by name and type and watches its reference count.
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
        // A name holding a slash anywhere is taken as complete; otherwise the model's name up to
        // and including its last slash goes in front, so Games/Menus/MainMenu and title give
        // Games/Menus/title. A backslash does not count as a separator, and without a model the
        // name comes back unchanged.
        const String full = AIScriptAPIBuildFullResourceName(String(c.szName), c.szModel ? &model : nullptr);
        EXPECT_STREQ(full.GetText(), c.szFull) << (c.szModel ? c.szModel : "no model") << " " << c.szName;
    }
}

TEST(AIScriptAPIResourceNameTest, ShortModelNamesKeepWhatFollowsTheLastSlash) {
    const struct {
        const char* szName;
        const char* szShort;
    } cases[] = {
        {"Menus/MainMenu", "MainMenu"}, {"Games/Menus/MainMenu", "MainMenu"}, {"MainMenu", "MainMenu"},
        {"Menus/", ""},                 {"/MainMenu", "MainMenu"},            {"", ""},
        {"Sub\\Menu", "Sub\\Menu"},
    };
    for (const auto& c : cases) {
        const StringView shortName = AIScriptAPIShortModelName(StringView(c.szName, static_cast<u32>(std::strlen(c.szName))));
        // The result is a view with its own length, so the text is copied by count instead of
        // being read up to a NUL.
        EXPECT_EQ(std::string(shortName.GetText(), shortName.GetCharCount()), c.szShort) << c.szName;
    }
}

class AIScriptAPIResourceNameReaderTest : public KernelTestFixture {};

TEST_F(AIScriptAPIResourceNameReaderTest, TheRunningInstancesModelGivesTheFolder) {
    Resource* resource = Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(
        Resource::kTypeAIModel, String("Menus/MainMenu"));
    ASSERT_NE(resource, nullptr);
    AIInstance instance;
    ASSERT_TRUE(instance.SetModel(static_cast<AIModel*>(resource)));
    lua_State* state = luaL_newstate();
    ASSERT_NE(state, nullptr);
    lua_pushstring(state, "Title");
    lua_pushnumber(state, 7);

    EXPECT_STREQ(AIScriptAPIRunningResourceName(TextArgument(state, 1).Get()).GetText(), "Title");
    ASSERT_TRUE(AIInstance::PushRunningInstance(&instance));
    EXPECT_STREQ(AIScriptAPIRunningResourceName(TextArgument(state, 1).Get()).GetText(), "Menus/Title");
    EXPECT_STREQ(AIScriptAPIRunningResourceName(TextArgument(state, 2).Get()).GetText(), "Menus/7");
    // Only two values are on the Lua stack; the missing third reads as an empty name, which leaves
    // the folder alone.
    EXPECT_STREQ(AIScriptAPIRunningResourceName(TextArgument(state, 3).Get()).GetText(), "Menus/");
    AIInstance::PopRunningInstance();

    lua_close(state);
    // The instance lets go of the model before the test gives back its own reference.
    instance.SetModel(nullptr);
    resource->Release();
}

// A runtime resource is found by its name whatever the type asked; every binding treats what it gets
// as the type it asked for, so only that type is handed out.
TEST_F(AIScriptAPIResourceNameReaderTest, ARuntimeResourceIsGivenOnlyForItsOwnType) {
    Resource* mesh = Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeMesh);
    ASSERT_NE(mesh, nullptr);
    const std::string name = mesh->GetName().GetText();
    const StringView view(name.c_str(), static_cast<u32>(name.size()));
    Resource* found = AIScriptAPIGetResource(Resource::kTypeMesh, view);
    EXPECT_EQ(found, mesh);
    if (found) found->Release();
    for (const Resource::Type type :
         {Resource::kTypeTexture, Resource::kTypeMaterial, Resource::kTypeXML, Resource::kTypeAIModel,
          Resource::kTypeAnimBank, Resource::kTypeHUD, Resource::kTypeRenderMap, Resource::kTypePixelMap}) {
        EXPECT_EQ(AIScriptAPIGetResource(type, view), nullptr) << "type " << int(type);
    }
    // The one successful lookup added a reference that was released above, so a count of 1 also
    // shows that none of the eight refused types kept one.
    EXPECT_EQ(mesh->GetRefCount(), 1u);
    mesh->Release();
}

}  // namespace
