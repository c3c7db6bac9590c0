// The kernel's handling of a lost graphics context on Mesa's llvmpipe: on a device that can
// rebuild, the renderer is made when missing and every registered texture is made again; on one
// that cannot, nothing happens.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

class KernelContextLoss : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(false));
    }
};

// A texture made from memory keeps no copy of its pixels: made again, it comes back cleared.
TEST_F(KernelContextLoss, RegisteredTexturesAreMadeAgainOnlyWhereTheDeviceCanRebuild) {
    Kernel* kernel = Kernel::GetInstance();
    std::vector<u8> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<u8>(i * 5 + 1);
    TextureHolder texture = NewTexture();
    ASSERT_TRUE(texture->CreateColor32(4, 4, 1, GFXTexture::kUsageDynamic, 0, GFXColor(0u), pixels.data(),
                                       GFXTexture::kFormatR8G8B8A8, 1));
    ASSERT_EQ(ReadRGBA(*texture, 0, 4, 4), pixels);
    ASSERT_GE(kernel->GetGraphicContextLossTextureCount(), 1u);
    ASSERT_TRUE(Device().oCaps.bGraphicContextLoss);

    struct Case {
        const char* what;
        bool deviceCanRebuild;
    } cases[] = {{"a device that cannot rebuild", false}, {"the GL device", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device().oCaps.bGraphicContextLoss = c.deviceCanRebuild;
        Velmora::Test::LogRecorder log;
        EXPECT_TRUE(kernel->HandleGraphicContextLoss());
        EXPECT_EQ(log.Has("1:Handling graphic context loss..."), c.deviceCanRebuild);
        EXPECT_EQ(kernel->HasRenderer(), c.deviceCanRebuild);
        ASSERT_NE(texture->GetDeviceHandle(), 0u);
        EXPECT_EQ(texture->GetWidth(), 4);
        EXPECT_EQ(ReadRGBA(*texture, 0, 4, 4), c.deviceCanRebuild ? std::vector<u8>(pixels.size(), 0) : pixels);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
