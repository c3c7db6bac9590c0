// The lit mesh draw on Mesa's llvmpipe, through the kernel's device, material resources and their
// describer: a lit quad against the lighting computed here, the same lights in one pass and in
// five, the light fallback when programs fail, and a projector's texture where it is computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "EngineCore/LowLevel/Graphics/Programs/GFXDeviceProgramTexts.h"
#include "tests/EngineCore/HighLevel/Graphics/Draw/LitDrawFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

class GFXLitDrawGL : public LitDrawFixture {
protected:
    void SetUp() override {
        LitDrawFixture::SetUp();
        StartDrawing(false);
    }
};

float Channel(u32 color, int shift) { return float((color >> shift) & 0xFF) / 255.0f; }

TEST_F(GFXLitDrawGL, ALitQuadMatchesTheLightingComputedHere) {
    const u32 kEmissive = 0x201008FFu, kDiffuse = 0x806040FFu, kLight = 0xC0A080FFu;
    // The light travels sideways and away from the viewer: it meets the quad at cos = 0.8.
    const Vector3 kDirection(0.6f, 0.0f, -0.8f);
    for (const bool programmable : {false, true}) {
        SCOPED_TRACE(programmable ? "programs" : "fixed function");
        Restart(programmable);
        pMaterial->SetEmissiveColor(GFXColor(kEmissive));
        pMaterial->SetAmbientColor(GFXColor(0x000000FFu));
        pMaterial->SetDiffuseColor(GFXColor(kDiffuse));
        pMaterial->SetSpecularColor(GFXColor(0x000000FFu));
        AddLight(GFXLight::kTypeDirectional, kDirection, kLight);
        ASSERT_TRUE(DrawQuad());
        const std::vector<u8> image = Image();
        for (const int pixel : {0, 5 * kSize + 9, kSize * kSize - 1}) {
            for (int c = 0; c < 3; ++c) {
                const int shift = 24 - 8 * c;
                // The base colour (here the white dummy texture) times twice the lighting.
                const float lighting =
                    Channel(kEmissive, shift) + Channel(kDiffuse, shift) * Channel(kLight, shift) * 0.8f;
                const float expected = std::min(1.0f, 2.0f * lighting);
                EXPECT_NEAR(image[4 * pixel + c], expected * 255.0f, 2.0f) << pixel << " channel " << c;
            }
        }
    }
}

TEST_F(GFXLitDrawGL, FiveLightsInOnePassOrInFive) {
    for (const bool programmable : {false, true}) {
        SCOPED_TRACE(programmable ? "programs" : "fixed function");
        std::vector<u8> images[2];
        for (const u32 lightsPerPass : {6u, 1u}) {
            Restart(programmable);
            Device().oInternal.aLightsPerPass[3] = lightsPerPass;
            pMaterial->SetEmissiveColor(GFXColor(0x101010FFu));
            pMaterial->SetDiffuseColor(GFXColor(0xA0A0A0FFu));
            aLights.clear();
            AddLight(GFXLight::kTypeDirectional, Vector3(0.0f, 0.0f, -1.0f), 0x301000FFu);
            AddLight(GFXLight::kTypeDirectional, Vector3(-0.6f, 0.0f, -0.8f), 0x003010FFu);
            AddLight(GFXLight::kTypePoint, Vector3(-0.5f, -0.5f, 1.0f), 0x200020FFu, 0.5f);
            AddLight(GFXLight::kTypePoint, Vector3(0.5f, 0.5f, 0.5f), 0x102000FFu, 0.4f);
            AddLight(GFXLight::kTypePoint, Vector3(0.0f, 0.8f, 1.5f), 0x001030FFu, 0.3f);
            const u32 drawsBefore = Device().oStatistics.iDrawCalls;
            ASSERT_TRUE(DrawQuad());
            EXPECT_EQ(Device().oStatistics.iDrawCalls - drawsBefore, lightsPerPass == 1 ? 5u : 1u);
            images[lightsPerPass == 1] = Image();
        }
        int worst = 0;
        for (size_t i = 0; i < images[0].size(); ++i) worst = std::max(worst, std::abs(images[0][i] - images[1][i]));
        EXPECT_LE(worst, 2);
        // Something was lit.
        EXPECT_GT(images[0][0] + images[0][1] + images[0][2], 3 * 0x10);
    }
}

TEST_F(GFXLitDrawGL, AddedPerPixelPassesOfPointLightsAreScissoredToTheirReach) {
    GFXDevice& device = Device();
    Restart(true);
    ASSERT_TRUE(device.oCaps.bFragmentPrograms);
    pMaterial->SetUsePerPixelDynLighting(true);
    device.oDraw.bPerPixelLightingAllowed = 1;
    device.oInternal.aLightsPerPass[7] = 1;
    AddLight(GFXLight::kTypePoint, Vector3(-0.5f, -0.5f, 0.0f), 0x404040FFu, 4.0f);
    // Reaches 0.25 around (0.5, 0.5): x and y from 0.25 to 0.75, pixels 10 to 14.
    AddLight(GFXLight::kTypePoint, Vector3(0.5f, 0.5f, 0.0f), 0x404040FFu, 4.0f);
    // Once drawn for real, so that the programs are made; then the calls are recorded.
    ASSERT_TRUE(DrawQuad());
    Velmora::Test::RecordingGLDriver recorder;
    pContext->ForgetSentState();
    ASSERT_TRUE(DrawQuad());
    const std::vector<std::string> scissors = recorder.GetCalls("glScissor");
    const std::string light = Velmora::Test::RecordingGLDriver::Call("glScissor", 10, 10, 4, 4);
    EXPECT_NE(std::find(scissors.begin(), scissors.end(), light), scissors.end()) << ::testing::PrintToString(scissors);
    // The first pass draws over the whole viewport; the scissor is the viewport's again after.
    EXPECT_EQ(scissors.front(), Velmora::Test::RecordingGLDriver::Call("glScissor", 0, 0, 16, 16));
    EXPECT_EQ(pContext->oDesired.iScissorWidth, 16);
}

// Program texts that fail to compile for the first vertex program asked, then the device's own.
class FailingFirstVertexProgram : public GFXDeviceProgramTexts {
public:
    explicit FailingFirstVertexProgram(GFXDevice& device) : oDevice(device) {}
    const char* GetGenericVertexProgramText(u64 id, u16& skinMatrices) override {
        if (nFailures++ == 0) return "!!ARBvp1.0\nMOV result.position, vertex.attrib[99];\nEND\n";
        return oDevice.GenGenericVertexProgramString_ARBVP(id, &skinMatrices);
    }
    const char* GetGenericFragmentProgramText(u64 id) override {
        return oDevice.GenGenericFragmentProgramString_ARBFP(id);
    }
    const char* GetSpecialVertexProgramText(u64 id) override { return oDevice.GenSpecialVertexProgramString_ARBVP(id); }
    const char* GetSpecialFragmentProgramText(u64 id) override {
        return oDevice.GenSpecialFragmentProgramString_ARBFP(id);
    }
    GFXDevice& oDevice;
    u32 nFailures = 0;
};

TEST_F(GFXLitDrawGL, APassThatCannotBeSetUpFallsBackToFewerLights) {
    GFXDevice& device = Device();
    Restart(true);
    FailingFirstVertexProgram texts(device);
    device.SetProgramTexts(&texts);
    for (int i = 0; i < 6; ++i) AddLight(GFXLight::kTypeDirectional, Vector3(0.0f, 0.0f, -1.0f), 0x101010FFu);
    device.oInternal.aLightsPerPass[0] = 6;
    const u32 drawsBefore = device.oStatistics.iDrawCalls;
    EXPECT_TRUE(DrawQuad());
    // Drawn again with 5 lights per pass: two passes.
    EXPECT_TRUE(Warned("Falling back to max 5 vertex light(s) per pass"));
    EXPECT_EQ(device.oInternal.aLightsPerPass[3], 5u);
    EXPECT_EQ(device.oStatistics.iDrawCalls - drawsBefore, 2u);

    // Already at one light per pass, the draw gives up.
    Warnings().clear();
    texts.nFailures = 0;
    device.DestroyVertexPrograms();
    device.oInternal.aLightsPerPass[3] = 1;
    EXPECT_FALSE(device.Draw_Lights(pContext, 0.0f, 0, false));
    for (const std::string& warning : Warnings()) EXPECT_EQ(warning.find("Falling back"), std::string::npos);
    device.SetProgramTexts(nullptr);
}

TEST_F(GFXLitDrawGL, AProjectorsTextureLandsWhereItIsComputed) {
    // Red, green, blue and white quarters, bottom row first.
    const u8 kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GFXTexture* texture = MakeTexture(2, 2, kTexels);
    ASSERT_NE(texture, nullptr);
    for (const bool programmable : {false, true}) {
        SCOPED_TRACE(programmable ? "programs" : "fixed function");
        Restart(programmable);
        GFXDevice& device = Device();
        pMaterial->SetEmissiveColor(GFXColor(0x202020FFu));
        pMaterial->SetDiffuseColor(GFXColor(0x000000FFu));
        device.oDraw.bProjectorsEnabled = 1;
        // Straight down the z axis from z = 5, orthographic over the quad, 1 to 10 deep.
        Matrix44 view, projection;
        view.CreateIdentity();
        view.m[14] = -5.0f;
        projection.CreateOrtho(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 1.0f, 10.0f, false);
        Box box;
        box.min = Vector3(-1.0f, -1.0f, -0.5f);
        box.max = Vector3(1.0f, 1.0f, 0.5f);
        device.AddProjector(box, &view, &projection, 1.0f, 10.0f, GFXMaterialTypes::kTextureMapTypeTexture, texture,
                            GFXColor(0xFFFFFFFFu), 0);
        ASSERT_TRUE(DrawQuad());
        const std::vector<u8> image = Image();
        const struct {
            int x, y;
            int iChannel;  // the brightest one; 3: all bright
        } kQuarters[] = {{3, 3, 0}, {12, 3, 1}, {3, 12, 2}, {12, 12, 3}};
        for (const auto& q : kQuarters) {
            const u8* p = &image[4 * (q.y * kSize + q.x)];
            const std::string where = std::to_string(q.x) + ", " + std::to_string(q.y);
            if (q.iChannel == 3) {
                EXPECT_GT(std::min({p[0], p[1], p[2]}), 200) << where;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                if (c == q.iChannel)
                    EXPECT_GT(p[c], 200) << where;
                else
                    EXPECT_LT(p[c], 60) << where;
            }
        }
        device.oDraw.bProjectorsEnabled = 0;
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
