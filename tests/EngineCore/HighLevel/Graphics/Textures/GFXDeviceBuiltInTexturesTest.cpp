// The device's own textures on llvmpipe: the white dummy texture made at initialisation, the noise,
// exponential and projector textures made on first use with the texels of their formulas, and
// their release at shutdown; without a texture maker the device has none.
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

class BuiltInTexturesGL : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(false));
    }
    static void ExpectTexels(const GFXTexture* texture, u16 size, const std::vector<u8>& texels) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetFormat(), GFXTexture::kFormatR8G8B8A8);
        EXPECT_EQ(texture->GetWidth(), size);
        EXPECT_EQ(texture->GetHeight(), size);
        EXPECT_EQ(texture->GetLevelCount(), 1);
        EXPECT_EQ(ReadRGBA(*texture, 0, size, size), texels);
    }
};

TEST_F(BuiltInTexturesGL, DummyTextureIsOpaqueWhite) {
    GFXTexture* dummy = nullptr;
    ASSERT_TRUE(Device().GetDummyTexture(&dummy));
    ExpectTexels(dummy, 8, std::vector<u8>(8 * 8 * 4, 0xFF));
    EXPECT_EQ(dummy->GetType(), Resource::kTypeTexture);
    EXPECT_EQ(Kernel::GetInstance()->GetGraphicContextLossTextureCount(), 1u);
}

// Each check makes its texture once; the texels are those of the formulas, the same every time
// the texture is made.
TEST_F(BuiltInTexturesGL, NoiseAndExponentialTexturesOnFirstUse) {
    std::vector<u8> noise(GFXDevice::kNoiseTextureTexelBytes);
    GFXDevice::ComputeNoiseTexels(noise.data());
    std::vector<u8> exponential(GFXDevice::kExponentialTextureTexelBytes);
    GFXDevice::ComputeExponentialTexels(exponential.data());

    EXPECT_EQ(Device().oInternal.pNoiseTexture, nullptr);
    ASSERT_TRUE(Device().CheckNoiseTexture());
    GFXTexture* first = Device().oInternal.pNoiseTexture;
    ExpectTexels(first, 16, noise);
    ASSERT_TRUE(Device().CheckNoiseTexture());
    EXPECT_EQ(Device().oInternal.pNoiseTexture, first);
    ASSERT_TRUE(Device().CreateNoiseTexture());
    ExpectTexels(Device().oInternal.pNoiseTexture, 16, noise);

    ASSERT_TRUE(Device().CheckExponentialTexture());
    ExpectTexels(Device().oInternal.pExponentialTexture, 256, exponential);

    Device().CreateProjectorTextures();
    for (u32 i = 0; i < 2; ++i) {
        std::vector<u8> projector(GFXDevice::kProjectorTextureTexelBytes);
        GFXDevice::ComputeProjectorTexels(i, projector.data());
        ExpectTexels(Device().oInternal.aProjectorTextures[i], 32, projector);
    }
}

TEST_F(BuiltInTexturesGL, ShutdownReleasesThemAll) {
    ASSERT_TRUE(Device().CheckNoiseTexture());
    ASSERT_TRUE(Device().CheckExponentialTexture());
    Device().CreateProjectorTextures();
    EXPECT_EQ(Kernel::GetInstance()->GetGraphicContextLossTextureCount(), 5u);
    ASSERT_TRUE(Device().Shutdown());
    const GFXDevice::InternalDatas& internal = Device().oInternal;
    EXPECT_EQ(internal.pDummyTexture, nullptr);
    EXPECT_EQ(internal.pNoiseTexture, nullptr);
    EXPECT_EQ(internal.pExponentialTexture, nullptr);
    EXPECT_EQ(internal.aProjectorTextures[0], nullptr);
    EXPECT_EQ(internal.aProjectorTextures[1], nullptr);
    EXPECT_EQ(Kernel::GetInstance()->GetGraphicContextLossTextureCount(), 0u);
    EXPECT_EQ(Device().oResources.aTextures2D.GetCount(), 0u);
}

// A device on its own has no maker: initialisation still succeeds, without built-in textures.
TEST(BuiltInTexturesWithoutMaker, NoTextures) {
    GFXDevice device;
    ASSERT_TRUE(device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, false));
    GFXTexture* dummy = reinterpret_cast<GFXTexture*>(1);
    EXPECT_FALSE(device.GetDummyTexture(&dummy));
    EXPECT_EQ(dummy, nullptr);
    EXPECT_FALSE(device.CheckNoiseTexture());
    EXPECT_FALSE(device.CheckExponentialTexture());
    device.CreateProjectorTextures();
    EXPECT_EQ(device.oInternal.aProjectorTextures[0], nullptr);
    EXPECT_TRUE(device.Shutdown());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
