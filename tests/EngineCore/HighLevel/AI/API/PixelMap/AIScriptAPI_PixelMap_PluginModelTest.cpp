// The model "Muralist" (tests/data/lua50/mural) run by a game as its default user's AI, with the
// pixel map test plug-in's "paint" as the game's plug-in function 0: its compiled chunk has the
// plug-in paint the pixel map "Canvas" through the natives, reads it back through the script package
// and saves it, and what it logs in the scripting category is mural.expected, line for line.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasModelRun.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"
#include "tests/data/plugins/NativePixelMapPlugin.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const std::string kMuralistFolder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/mural/";

class MuralistModelTest : public GameFrameFixture {};

TEST_F(MuralistModelTest, LogsItsExpectedLines) {
    GFXPixelMap* canvas = LoadCanvasPixelMap(oFolder);
    ASSERT_NE(canvas, nullptr);
    void* library = dlopen(VELMORA_NATIVE_PIXELMAP_TEST_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto entry = reinterpret_cast<NativePixelMapPluginEntry>(dlsym(library, "GetPlugin"));
    ASSERT_NE(entry, nullptr);
    // Running empties the plug-in functions; the handlers first run in the next frame.
    const CanvasModelOutcome outcome = RunCanvasModel(*pGame, oFolder, kMuralistFolder, "Muralist", [&]() {
        EXPECT_EQ(pGame->GetAIStack()->AddNativePluginFunction(&entry()->pFunctions[0]), 0u);
    });
    const std::vector<std::string> expected = CanvasModelOutcome::Expected(kMuralistFolder + "mural.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(outcome.aLines, expected);
    ASSERT_EQ(outcome.aCacheNames.size(), 1u);
    EXPECT_NE(outcome.aCacheNames[0].find("Mural.tga"), std::string::npos) << outcome.aCacheNames[0];
    canvas->Release();
    Kernel::GetInstance()->GetGFXDevice()->Shutdown();
    dlclose(library);
}

}  // namespace
