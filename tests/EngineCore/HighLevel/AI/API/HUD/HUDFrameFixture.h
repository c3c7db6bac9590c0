// The fixture of the "hud" package's frame tests: the package's fixture over the GL device on
// Mesa's llvmpipe, a 640 x 480 view whose frames hold the current user's HUD over black, the
// reading of a frame's pixels, clicks through the input device and a long-sleeping action.
#pragma once

#include <cstdlib>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDPackageFixture.h"

namespace HUDPackageTest {

constexpr u16 kFrameWidth = 640, kFrameHeight = 480;

// The red, green and blue at a pixel, (0, 0) the bottom left.
inline u32 FramePixel(int x, int y) {
    GLubyte rgba[4] = {0, 0, 0, 0};
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (u32(rgba[0]) << 16) | (u32(rgba[1]) << 8) | rgba[2];
}
inline bool NearColor(u32 got, u32 expected) {
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((got >> shift) & 0xFFu) - int((expected >> shift) & 0xFFu)) > 2) return false;
    return true;
}

class AIScriptAPI_HUDFrame : public AIScriptAPI_HUDTest {
protected:
    void SetUp() override {
        AIScriptAPI_HUDTest::SetUp();
        pDevice = Kernel::GetInstance()->GetGFXDevice();
        ASSERT_TRUE(
            pDevice->Init(0, 0, kFrameWidth, kFrameHeight, false, true, 0, false, nullptr, false, false, false, false));
        ASSERT_TRUE(pDevice->SetRenderTarget(pDevice->GetMainRenderTarget()));
        // The HUD's aspect is that of the kernel's main target.
        Kernel::GetInstance()->SetMainRenderTarget(pDevice->GetMainRenderTarget());
        pRenderer = Kernel::GetInstance()->GetRenderer();
        ASSERT_NE(pRenderer, nullptr);
    }
    void TearDown() override {
        if (pRenderer) pRenderer->GetHUDManager()->EmptyQueries();
        Kernel::GetInstance()->SetMainRenderTarget(nullptr);
        if (pDevice) pDevice->SetRenderTarget(nullptr);
        AIScriptAPI_HUDTest::TearDown();
    }
    // One frame without a scene (cleared black) with the current user's HUD over it.
    void DrawFrame() {
        pRenderer->GetHUDManager()->DrawTree(&CurrentTree());
        ASSERT_TRUE(pRenderer->Draw(nullptr, true));
    }

    // The input device's pointer at (x, y) of the window (-1 to 1, y up), the first button as
    // given, then one input step of the current user's HUD.
    void Click(float x, float y, bool button) {
        INPDevice* device = Kernel::GetInstance()->GetINPDevice();
        device->ExternalSetMousePos(Vector2(x, y));
        device->ExternalSetMouseButtonState(0, button);
        device->Update();
        device->ExternalSetMouseInsideWindow(true);
        CurrentTree().UpdateFromInput(false);
    }
    bool StartInput() {
        INPDevice* device = Kernel::GetInstance()->GetINPDevice();
        if (!device->Init()) return false;
        device->EnableMouseHandling();
        return true;
    }
    // An action that sleeps long: still running when the test looks.
    HUDAction* SleepingAction(const char* tag) {
        HUDAction* action = CurrentTree().CreateAction(tag);
        if (!action) return nullptr;
        action->BeginCommand(HUDAction::kCommandTypeSleep);
        action->PushCommandArgument(1000.0f);
        action->EndCommand();
        return action;
    }

    GFXDevice* pDevice = nullptr;
    Renderer* pRenderer = nullptr;
};

}  // namespace HUDPackageTest
