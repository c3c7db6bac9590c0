// The model "Painter" (tests/data/lua50/canvas) run by a game as its default user's AI: its compiled
// chunk locks the pixel map "Canvas", draws with pens, fills and brushes, reads pixels back and
// saves, and what it logs in the scripting category is canvas.expected, line for line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const std::string kPainterFolder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/canvas/";

std::vector<std::string> gLines;

void Keep(const char* prefix, int category, const char* text) {
    const std::string line(text);
    if (category == Log::kCategoryScripting && line.rfind("Painter: ", 0) == 0)
        gLines.push_back(std::string(prefix) + " " + line);
}

// The host takes every cache file and keeps its name.
bool KeepCacheName(const String& name, const Buffer&, void* names) {
    static_cast<std::vector<std::string>*>(names)->push_back(name.GetText());
    return true;
}

class PainterModelTest : public GameFrameFixture {};

TEST_F(PainterModelTest, LogsItsExpectedLines) {
    GFXPixelMap* canvas = LoadCanvasPixelMap(oFolder);
    ASSERT_NE(canvas, nullptr);
    AimModel aim;
    aim.aHandlers.push_back({"onInit", 0});
    oFolder.WriteFile("Resources/Scripts/Painter_Handler_onInit.lub",
                      TemporaryFolder::ReadFile(kPainterFolder + "Painter_Handler_onInit.lub"));
    oFolder.WriteFile("Resources/AIModels/Painter.aim", AsString(AimFile(aim, 10)));
    AIModel* painter = static_cast<AIModel*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
        Resource::kTypeAIModel, String("Painter"), String(), true));
    ASSERT_NE(painter, nullptr);
    ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(painter));
    std::vector<std::string> cacheNames;
    Kernel::GetInstance()->SetCacheCreateFileCallback(KeepCacheName, &cacheNames);

    gLines.clear();
    Log::SetMessageCallback([](int category, const char* text) { Keep("...", category, text); });
    Log::SetWarningCallback([](int category, const char* text) { Keep("!!!", category, text); });
    Log::SetErrorCallback([](int category, const char* text) { Keep("XXX", category, text); });
    EXPECT_TRUE(pGame->Run());
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(pGame->RunOneFrame());
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
    pGame->Stop();
    painter->Release();

    std::vector<std::string> expected;
    std::istringstream in(TemporaryFolder::ReadFile(kPainterFolder + "canvas.expected"));
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(gLines, expected);
    // One image left the game, the TGA the model saved.
    ASSERT_EQ(cacheNames.size(), 1u);
    EXPECT_NE(cacheNames[0].find("Painting.tga"), std::string::npos) << cacheNames[0];
    canvas->Release();
    Kernel::GetInstance()->GetGFXDevice()->Shutdown();
}

}  // namespace
