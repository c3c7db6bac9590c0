// The states that the device's stages decide, as the GL calls of the context's next application.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceStateFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordingGLDriver;

// Runs the inherited device against a recorder that keeps GL calls as text, so a test can set
// device inputs, apply the context and search the list for an expected call.
class StatesGLCalls : public GFXDeviceStateTest {
protected:
    void SetUp() override {
        GFXDeviceStateTest::SetUp();
        Context::eDeviceDriver = Context::kDriverGL;
        GFXDeviceCaps& caps = oDevice.oCaps;
        caps.bMultitexturing = caps.bTextureEnvCombine = caps.bMipmapGeneration = caps.bHardwareRendering = 1;
        caps.bAnisotropicFiltering = caps.bMirroredRepeat = 1;
        // The starting state is sent and its calls dropped, in this order; otherwise a call made
        // by setup could satisfy a test's search.
        oContext.Reset();
        oContext.ApplyChanges();
        oDriver.ClearCalls();
    }
    bool Called(const std::string& call) const {
        const std::vector<std::string>& calls = oDriver.GetCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Expected calls go through the recorder's own formatter, so both sides spell constants and
    // numbers alike.
    template <typename... Args>
    static std::string Call(const char* function, Args... args) {
        return RecordingGLDriver::Call(function, args...);
    }

    RecordingGLDriver oDriver;
};

TEST_F(StatesGLCalls, AnAdditiveDoubleSidedInvertedFoggyPassOnATrilinearUnit) {
    Material material = Opaque();
    material.iFlags = Material::kFlagDoubleSided | Material::kFlagAdditiveBlending | Material::kFlagDepthTest;
    material.iOpacity = 128;
    material.iFilteringMode = 2;
    material.iAddressingMode = 2;
    Use(material);
    oDevice.oDraw.bInvertedCulling = 1;
    oDevice.oDraw.bFog = 1;
    oDevice.oDraw.fFogDensity = 0.5f;
    oDevice.oDraw.bWireframe = 1;
    oDevice.oInput.aTextureQuality[0] = 8;
    // glTexParameteri changes the bound texture object, so unit 0 gets a texture before its
    // filtering is set up.
    const u32 names[1] = {5};
    oContext.SetUnitTexture(0, names, 0);
    EXPECT_TRUE(oDevice.SetupRS());
    oDevice.SetupTextureFilteringAndAddressing(&material, 0, false, false);
    oDevice.SetupTextureMappingModifier(nullptr, Vector2(0.5f, 0), Vector2(2, 2), Vector3(0, 0, 0), 0);
    oContext.ApplyChanges();

    EXPECT_TRUE(Called(Call("glEnable", GL_BLEND)));
    EXPECT_TRUE(Called(Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE)));
    // Culling stays on although the material is double-sided, because inverted culling was asked
    // for; front faces are then the ones dropped.
    EXPECT_TRUE(Called(Call("glEnable", GL_CULL_FACE)));
    EXPECT_TRUE(Called(Call("glCullFace", GL_FRONT)));
    EXPECT_TRUE(Called(Call("glEnable", GL_FOG)));
    EXPECT_TRUE(Called(Call("glFogf", GL_FOG_DENSITY, 0.5)));
    EXPECT_TRUE(Called(Call("glPolygonMode", GL_FRONT_AND_BACK, GL_LINE)));
    // Filtering mode 2 blends between mip levels when minifying; magnification has no mip levels
    // to blend, so it stays plain linear.
    EXPECT_TRUE(Called(Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR)));
    EXPECT_TRUE(Called(Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)));
    EXPECT_TRUE(Called(Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT_ARB)));
    EXPECT_TRUE(Called(Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8)));
    const std::vector<std::string> matrices = oDriver.GetCalls("glLoadMatrixf");
    // Calling back() on an empty list is undefined, so the test stops here if no matrix was
    // loaded.
    ASSERT_FALSE(matrices.empty());
    // Column by column: scale 2 on the diagonal, offset 0.5 in the last column. The offset is
    // added after scaling, so u = 0.25 becomes 2 * 0.25 + 0.5 = 1.
    const std::vector<float> texture = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    EXPECT_EQ(matrices.back(), Call("glLoadMatrixf", texture));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
