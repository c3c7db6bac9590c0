// saveCurrentUserViewportToTexture after a frame drawn on Mesa's llvmpipe, through both twins: the
// image the host's cache receives, read by ImageMagick, has the size the script asked for, taken
// in the screen's orientation (exchanged for the capture under a quarter turn, which the turn of
// the image undoes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ApplicationScreenshotTest {

class AIScriptAPI_ApplicationScreenshotTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Application::oInstance);
        Kernel* kernel = Kernel::GetInstance();
        GFXDevice* device = kernel->GetGFXDevice();
        ASSERT_TRUE(device->Init(0, 0, 64, 32, false, true, 0, false, nullptr, false, false, false, false));
        GFXRenderTarget* target = device->GetMainRenderTarget();
        kernel->SetMainRenderTarget(target);
        ASSERT_TRUE(device->SetRenderTarget(target));
        device->Clear(true, false, false, true, GFXColor(0x3060C0FFu), true, true, true, true);
        Game* game = kernel->GetCurrentGame();
        ASSERT_NE(game->CreatePlayer(game->GetDefaultPlayerID(), 0, 0), nullptr);
        game->SetPlayerFileSaveCallback(&RefuseFile, nullptr);
        kernel->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        kernel->SetCacheCreateFileCallback(&CreateCacheFile, this);
    }
    void TearDown() override {
        Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
        if (Game* game = Kernel::GetInstance()->GetCurrentGame()) game->DestroyAllPlayers();
        NativeTwinHarness::TearDown();
    }

    static bool RefuseFile(GamePlayer*, const String&, const Buffer&, void*) { return false; }
    static bool CreateCacheFile(const String& name, const Buffer& content, void* owner) {
        auto* test = static_cast<AIScriptAPI_ApplicationScreenshotTest*>(owner);
        test->aCacheNames.push_back(name.GetText());
        test->oFolder.WriteFile(name.GetText(), std::string(content.GetData(), content.GetData() + content.GetSize()));
        return true;
    }
    // "width height format" of a cached file, by ImageMagick.
    std::string Identify(const std::string& name) const {
        std::string shown;
        EXPECT_TRUE(RunToolText("identify -format '%w %h %m' '" + (oFolder / name) + "'", shown)) << name;
        return shown;
    }

    std::vector<std::string> aCacheNames;
};

TEST_F(AIScriptAPI_ApplicationScreenshotTest, TheCachedImageHasTheAskedSizeInTheScreensOrientation) {
    const struct {
        s16 iRotation;
        const char* szArguments;
        const char* szFile;
        const char* szIdentified;
    } cases[] = {
        {0, "'Shot', 20, 10", "Resources/Textures/Shot.tga", "20 10 TGA"},
        {0, "'Whole.jpg', 0, 0", "Resources/Textures/Whole.jpg", "64 32 JPEG"},
        // Truncated toward zero.
        {0, "'Cut', 20.9, 10.9", "Resources/Textures/Cut.tga", "20 10 TGA"},
        // Under a quarter turn the size is handed over exchanged, the frame resampled to it and then
        // turned: the image is again as wide as asked (unexchanged, it would come out 10 x 20).
        {90, "'Turned', 20, 10", "Resources/Textures/Turned.tga", "20 10 TGA"},
        {-90, "'Back', 20, 10", "Resources/Textures/Back.tga", "20 10 TGA"},
    };
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    for (const auto& c : cases) {
        device->oInput.iViewportRotation = c.iRotation;
        aCacheNames.clear();
        EXPECT_EQ(RunScript("application.saveCurrentUserViewportToTexture", c.szArguments).sResults, "1: boolean=true")
            << c.szArguments;
        ASSERT_EQ(aCacheNames, std::vector<std::string>{c.szFile}) << c.szArguments;
        EXPECT_EQ(Identify(c.szFile), c.szIdentified) << c.szArguments;
        aCacheNames.clear();
        EXPECT_EQ(RunNative("application.saveCurrentUserViewportToTexture", c.szArguments).sResults, "1: boolean=true")
            << c.szArguments;
        ASSERT_EQ(aCacheNames, std::vector<std::string>{c.szFile}) << c.szArguments;
        EXPECT_EQ(Identify(c.szFile), c.szIdentified) << c.szArguments;
    }
    device->oInput.iViewportRotation = 0;
    // A name that leaves the cache's folder saves nothing.
    aCacheNames.clear();
    EXPECT_EQ(RunTwins("application.saveCurrentUserViewportToTexture", "'../Out', 8, 8").sResults, "1: boolean=false");
    EXPECT_TRUE(aCacheNames.empty());
    // The hidden screen saver hands the file to the user file callback, which refuses it here.
    EXPECT_EQ(RunScript("application.saveCurrentUserScreen", "'Screen.bmp', 8, 8").sResults, "0:");
    EXPECT_TRUE(aCacheNames.empty());
}

}  // namespace ApplicationScreenshotTest
