// The render target without OpenGL: what the null back end's window-less target and a target
// without a context accept and refuse.
#include <gtest/gtest.h>

#include <cstring>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Runs a 320 x 200 target at (3, 5) on a device started without OpenGL. The recorder is declared
// before the device, so it is built first and outlives it.
class RenderTargetNull : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oDevice.Init(3, 5, 320, 200, false, true, 0, false, nullptr, false, false, false, true));
        pTarget = oDevice.GetMainRenderTarget();
        // Drops whatever starting the device logged, so a later check for an empty log covers the
        // test's own calls only.
        oLog.Clear();
    }

    Velmora::Test::LogRecorder oLog;
    GFXDevice oDevice;
    GFXRenderTarget* pTarget = nullptr;
};

TEST_F(RenderTargetNull, WindowLessTargetKeepsItsPlaceAndTakesNewSizes) {
    GFXRenderTarget* made = nullptr;
    EXPECT_FALSE(GFXRenderTarget::Create(0, 0, 64, 64, false, false, &made));
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(pTarget->SetWindow(pTarget));
    EXPECT_EQ(pTarget->pWindow, nullptr);

    // No window: a move is accepted and changes nothing.
    EXPECT_TRUE(pTarget->Reposition(40, 50));
    EXPECT_EQ(pTarget->iX, 3);
    EXPECT_EQ(pTarget->iY, 5);

    // Resize returns true only when the size changes: 320 x 200 is already set, then the height
    // alone and the width alone each count as a change.
    EXPECT_FALSE(pTarget->Resize(320, 200));
    EXPECT_TRUE(pTarget->Resize(320, 240));
    EXPECT_TRUE(pTarget->Resize(640, 240));
    EXPECT_EQ(pTarget->pMainContext->iWidth, 640);
    EXPECT_EQ(pTarget->pMainContext->iHeight, 240);

    // A default-constructed target has no context: resizing and selecting a context fail, while a
    // move still reports success and leaves iX at 0.
    GFXRenderTarget bare;
    EXPECT_FALSE(bare.Resize(16, 16));
    EXPECT_TRUE(bare.Reposition(1, 1));
    EXPECT_EQ(bare.iX, 0);
    EXPECT_FALSE(bare.SetCurrentContext(0, false));
    EXPECT_TRUE(oLog.Get().empty());
}

TEST_F(RenderTargetNull, CopiesAreRefusedAndTouchNothing) {
    GFXRenderTexture texture = {};
    // The record carries a handle, a format and the target's own size, so the refusal is not down
    // to an empty description.
    texture.hHardware = 1;
    texture.iWidth = 320;
    texture.iHeight = 200;
    texture.iFormat = 3;
    EXPECT_FALSE(pTarget->CopyToTexture(&texture));

    GFXPixelBuffer* buffer = nullptr;
    ASSERT_TRUE(GFXPixelBuffer::Create(4, GFXPixelBuffer::kFormatRGB, &buffer));
    // Four RGB pixels take 4 * 3 = 12 bytes, exactly the 2 x 2 block requested below, so any write
    // would disturb the 0x77 pattern.
    std::memset(buffer->GetPixelData(), 0x77, 12);
    EXPECT_FALSE(pTarget->CopyToPixelBuffer(buffer, 0, 0, 2, 2));
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(buffer->GetPixelData()[i], 0x77) << i;
    buffer->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
