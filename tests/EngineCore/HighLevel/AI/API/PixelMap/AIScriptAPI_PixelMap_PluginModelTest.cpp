// The model "Muralist" (tests/data/lua50/mural) run by a game as its default user's AI, with the
// pixel map test plug-in's "paint" as the game's plug-in function 0: its compiled chunk has the
// plug-in paint the pixel map "Canvas" through the natives, reads it back through the script package
// and saves it, and what it logs in the scripting category is mural.expected, line for line.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"
#include "tests/data/plugins/NativePixelMapPlugin.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const std::string kMuralistFolder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/mural/";

std::vector<std::string> gMuralLines;

void KeepMural(const char* prefix, int category, const char* text) {
    const std::string line(text);
    if (category == Log::kCategoryScripting && line.rfind("Muralist: ", 0) == 0)
        gMuralLines.push_back(std::string(prefix) + " " + line);
}

bool KeepMuralCacheName(const String& name, const Buffer&, void* names) {
    static_cast<std::vector<std::string>*>(names)->push_back(name.GetText());
    return true;
}

class MuralistModelTest : public GameFrameFixture {};

TEST_F(MuralistModelTest, LogsItsExpectedLines) {
    GFXPixelMap* canvas = LoadCanvasPixelMap(oFolder);
    ASSERT_NE(canvas, nullptr);
    void* library = dlopen(VELMORA_NATIVE_PIXELMAP_TEST_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto entry = reinterpret_cast<NativePixelMapPluginEntry>(dlsym(library, "GetPlugin"));
    ASSERT_NE(entry, nullptr);

    AimModel aim;
    aim.aHandlers.push_back({"onInit", 0});
    oFolder.WriteFile("Resources/Scripts/Muralist_Handler_onInit.lub",
                      TemporaryFolder::ReadFile(kMuralistFolder + "Muralist_Handler_onInit.lub"));
    oFolder.WriteFile("Resources/AIModels/Muralist.aim", AsString(AimFile(aim, 10)));
    AIModel* muralist = static_cast<AIModel*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
        Resource::kTypeAIModel, String("Muralist"), String(), true));
    ASSERT_NE(muralist, nullptr);
    ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(muralist));
    std::vector<std::string> cacheNames;
    Kernel::GetInstance()->SetCacheCreateFileCallback(KeepMuralCacheName, &cacheNames);

    gMuralLines.clear();
    Log::SetMessageCallback([](int category, const char* text) { KeepMural("...", category, text); });
    Log::SetWarningCallback([](int category, const char* text) { KeepMural("!!!", category, text); });
    Log::SetErrorCallback([](int category, const char* text) { KeepMural("XXX", category, text); });
    EXPECT_TRUE(pGame->Run());
    // Running empties the plug-in functions; the handlers first run in the next frame.
    EXPECT_EQ(pGame->GetAIStack()->AddNativePluginFunction(&entry()->pFunctions[0]), 0u);
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(pGame->RunOneFrame());
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
    pGame->Stop();
    muralist->Release();

    std::vector<std::string> expected;
    std::istringstream in(TemporaryFolder::ReadFile(kMuralistFolder + "mural.expected"));
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(gMuralLines, expected);
    ASSERT_EQ(cacheNames.size(), 1u);
    EXPECT_NE(cacheNames[0].find("Mural.tga"), std::string::npos) << cacheNames[0];
    canvas->Release();
    Kernel::GetInstance()->GetGFXDevice()->Shutdown();
    dlclose(library);
}

}  // namespace
