// The render target's full-screen effect chain on llvmpipe: which effect ends the chain in the
// window and in which order the effects run, the restart bits carried from frame to frame, how
// ambient occlusion moves the frame off screen, the frame drawn straight into copy 0 for a single
// effect, and the device's matrices left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXFixture.h"
#include "tests/EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXPassSpy.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace FSFXTest;
typedef GFXRenderTarget Target;
typedef PassSpy::Event Event;

class FSFXChainGL : public FSFXTargetGL {
protected:
    void SetUp() override {
        FSFXTargetGL::SetUp();
        ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
        // Values every effect can draw with.
        float* p = pTarget->aFSFXParameters;
        for (u32 i = 0; i < Target::kFSFXParameterCount; ++i) p[i] = 0.5f;
        p[Target::kFSFXParameterBloomPasses] = 1.0f;
        p[Target::kFSFXParameterGamma] = 2.2f;
        p[Target::kFSFXParameterSSAOSamples] = 8.0f;
        p[Target::kFSFXParameterSSAONear] = p[Target::kFSFXParameterDepthOutlineNear] = 0.1f;
        p[Target::kFSFXParameterSSAOFar] = p[Target::kFSFXParameterDepthOutlineFar] = 100.0f;
    }
    void Enable(std::initializer_list<Target::FSFXType> types) {
        for (u32 t = 0; t < Target::kFSFXTypeCount; ++t) pTarget->EnableFSFX(Target::FSFXType(t), false);
        for (Target::FSFXType type : types) pTarget->EnableFSFX(type, true);
    }
    void GoOffscreen() {
        pTarget->bOffscreenBlitToScreen = true;
        ASSERT_TRUE(pTarget->EnableOffscreenRendering(true));
    }
    u32 Buffer(u8 index) const { return PassSpy::Name(pTarget->aFSFXDrawToCopyFramebuffers[index]); }
    // One camera pass's chain: prepare, a frame drawn, both halves.
    std::vector<Event> RunChain() {
        pTarget->PrepareFSFX();
        Fill(0x80604020u);
        PassSpy spy(oDevice);
        pTarget->PerformDepthBasedFSFX();
        pTarget->PerformColorBasedFSFX();
        EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
        return spy.Draws();
    }
};

TEST_F(FSFXChainGL, TheFinalEffectDrawsLastAndIntoTheWindow) {
    GoOffscreen();
    struct Case {
        std::vector<Target::FSFXType> aTypes;
        // The program of the last draw; the window gets it.
        u64 iLastProgram;
    } cases[] = {
        {{Target::kFSFXTypeBloom, Target::kFSFXTypeGamma}, kProgramGamma},
        {{Target::kFSFXTypeBloom}, kProgramGlow},
        // No effect is final: the closing copy brings the last buffer to the window.
        {{Target::kFSFXTypeLevels}, kProgramCopy},
        {{Target::kFSFXTypeContrast, Target::kFSFXTypeDistortion, Target::kFSFXTypeMotionBlur}, kProgramCopy},
    };
    for (const Case& c : cases) {
        for (u32 t = 0; t < Target::kFSFXTypeCount; ++t) pTarget->EnableFSFX(Target::FSFXType(t), false);
        for (Target::FSFXType type : c.aTypes) pTarget->EnableFSFX(type, true);
        const std::vector<Event> draws = RunChain();
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws.back().iProgram, c.iLastProgram) << c.aTypes.size();
        EXPECT_EQ(draws.back().iFramebuffer, 0u);
        for (size_t i = 0; i + 1 < draws.size(); ++i) EXPECT_NE(draws[i].iFramebuffer, 0u) << i;
    }
}

TEST_F(FSFXChainGL, EffectsRunInTheirFixedOrderSwappingTheBuffers) {
    GoOffscreen();
    Enable({Target::kFSFXTypeGamma, Target::kFSFXTypeMonochrome, Target::kFSFXTypeContrast, Target::kFSFXTypeDistortion,
            Target::kFSFXTypeLevels});
    const std::vector<Event> draws = RunChain();
    const std::vector<Event> expected = {{PassSpy::kDraw, Buffer(1), kProgramDistortion},
                                         {PassSpy::kDraw, Buffer(1), kProgramColor},
                                         {PassSpy::kDraw, Buffer(0), kProgramContrast},
                                         {PassSpy::kDraw, Buffer(1), kProgramMonochromeMix},
                                         {PassSpy::kDraw, 0, kProgramGamma}};
    EXPECT_EQ(draws, expected);
    // Without the copy to the window nothing is final and every effect stays in the buffers.
    pTarget->bOffscreenBlitToScreen = false;
    for (const Event& e : RunChain()) EXPECT_NE(e.iFramebuffer, 0u);
}

TEST_F(FSFXChainGL, RestartBitsAreSetWhileTheirEffectIsOffAndClearedByItsPass) {
    struct Case {
        Target::FSFXType eType;
        u32 iBit;
    } cases[] = {{Target::kFSFXTypeMotionBlur, Target::kFSFXFlagMotionBlurRestart},
                 {Target::kFSFXTypeBloom, Target::kFSFXFlagBloomRestart},
                 {Target::kFSFXTypeVelocityBlur, Target::kFSFXFlagVelocityBlurRestart}};
    for (const Case& c : cases) {
        Enable({});
        RunChain();
        EXPECT_TRUE(pTarget->iFSFXFlags & c.iBit) << int(c.eType);
        Enable({c.eType});
        RunChain();
        EXPECT_FALSE(pTarget->iFSFXFlags & c.iBit) << int(c.eType);
        RunChain();
        EXPECT_FALSE(pTarget->iFSFXFlags & c.iBit) << int(c.eType);
    }
    // The first velocity blur only records the camera; the next one draws.
    Enable({});
    RunChain();
    Enable({Target::kFSFXTypeVelocityBlur});
    EXPECT_TRUE(RunChain().empty());
    EXPECT_EQ(RunChain().size(), 1u);
}

TEST_F(FSFXChainGL, AmbientOcclusionTurnsOffscreenRenderingOnUntilItsOptionTurnsItOff) {
    EXPECT_FALSE(pTarget->bOffscreenActive);
    Enable({Target::kFSFXTypeSSAO});
    pTarget->PrepareFSFX();
    EXPECT_TRUE(pTarget->bOffscreenActive);
    EXPECT_TRUE(pTarget->bFSFXNormalBufferActive);
    EXPECT_TRUE(oDevice.oStageInput.bDepthNormalPass);
    EXPECT_EQ(oDevice.oResources.hActiveFramebuffer, pTarget->hFSFXDrawToCopyAndNormalFramebuffer);
    EXPECT_TRUE(pTarget->iFSFXFlags & Target::kFSFXFlagDirectFramebuffer);
    {
        // The occluded frame goes back into buffer 0 and, no effect being final, to the window.
        PassSpy spy(oDevice);
        pTarget->PerformDepthBasedFSFX();
        EXPECT_EQ(oDevice.oResources.hActiveFramebuffer, pTarget->aFSFXDrawToCopyFramebuffers[0]);
        EXPECT_EQ(pTarget->iOffscreenBufferIndex, 0);
        pTarget->PerformColorBasedFSFX();
        ASSERT_FALSE(spy.Draws().empty());
        EXPECT_EQ(spy.Draws().back(), (Event{PassSpy::kDraw, 0, kProgramCopy}));
    }
    EXPECT_EQ(oDevice.oResources.hActiveFramebuffer, 0u);

    Enable({});
    pTarget->PrepareFSFX();
    EXPECT_TRUE(pTarget->bOffscreenActive);
    EXPECT_FALSE(pTarget->bFSFXNormalBufferActive);
    EXPECT_FALSE(oDevice.oStageInput.bDepthNormalPass);
    EXPECT_EQ(oDevice.oResources.hActiveFramebuffer, pTarget->aFSFXDrawToCopyFramebuffers[0]);
    pTarget->PerformColorBasedFSFX();
    EXPECT_FALSE(pTarget->EnableOffscreenRendering(false));
    EXPECT_FALSE(pTarget->bOffscreenActive);
}

TEST_F(FSFXChainGL, TheDepthChainLeavesTheDevicesMatricesAsTheyWere) {
    Matrix44 projection, view, inverse;
    projection.CreatePersp(1.2f, 0.7f, 0.1f, 100.0f, false);
    view.CreateIdentity();
    view.m[12] = 3.0f;
    view.m[13] = -2.0f;
    inverse.SetInverse(view);
    oDevice.SetViewMatrix(&view, &inverse);
    oDevice.oInput.mProjection = projection;
    Enable({Target::kFSFXTypeSSAO, Target::kFSFXTypeDepthOutline});
    pTarget->PrepareFSFX();
    pTarget->PerformDepthBasedFSFX();
    const Matrix44* after[] = {&oDevice.oInput.mProjection, &oDevice.oInput.mView, &oDevice.oInput.mInverseView};
    const Matrix44* given[] = {&projection, &view, &inverse};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(after[i]->m, given[i]->m, sizeof(Matrix44)), 0) << i;
    EXPECT_FALSE(oDevice.oDraw.bVerticalFlip);
    pTarget->PerformColorBasedFSFX();
}

TEST_F(FSFXChainGL, ASingleEffectTakesTheFrameStraightIntoItsCopyWhereTheDeviceOffersIt) {
    // OpenGL never offers it: the capability is set here as another back end would.
    oDevice.oCaps.bDirectFramebufferRendering = 1;
    Enable({Target::kFSFXTypeGamma});
    pTarget->PrepareFSFX();
    EXPECT_EQ(oDevice.oResources.hActiveFramebuffer, pTarget->aFSFXDrawToCopyFramebuffers[0]);
    EXPECT_TRUE(pTarget->iFSFXFlags & Target::kFSFXFlagDirectFramebuffer);
    Fill(0x40404040u);
    {
        PassSpy spy(oDevice);
        pTarget->PerformColorBasedFSFX();
        // The gamma reads the copy the frame was drawn into: no copy of the window.
        EXPECT_EQ(spy.Count(PassSpy::kCopy), 0);
        EXPECT_EQ(spy.Draws(), (std::vector<Event>{{PassSpy::kDraw, 0, kProgramGamma}}));
    }
    // 64 raised to 1 / 2.2 of the range.
    const u32 expected = u32(std::round(std::pow(64.0 / 255.0, 1.0 / 2.2) * 255.0));
    EXPECT_NEAR(double(PackedPixel(5, 5) >> 24), double(expected), 2.0);

    // A second effect that reads the window keeps the frame there.
    Enable({Target::kFSFXTypeGamma, Target::kFSFXTypeMotionBlur});
    pTarget->PrepareFSFX();
    EXPECT_EQ(oDevice.oResources.hActiveFramebuffer, 0u);
    EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagDirectFramebuffer);
    oDevice.oCaps.bDirectFramebufferRendering = 0;
    Enable({Target::kFSFXTypeGamma});
    pTarget->PrepareFSFX();
    EXPECT_EQ(oDevice.oResources.hActiveFramebuffer, 0u);
}

TEST_F(FSFXChainGL, SwitchesAndParametersPastTheLastIndexAreIgnored) {
    const std::vector<float> parameters(pTarget->aFSFXParameters, pTarget->aFSFXParameters + 83);
    pTarget->EnableFSFX(Target::FSFXType(17), true);
    pTarget->EnableFSFX(Target::FSFXType(255), true);
    pTarget->SetFSFXParameter(Target::FSFXParameter(83), 7.0f);
    pTarget->SetFSFXParameter(Target::FSFXParameter(82), 7.0f);
    EXPECT_EQ(pTarget->aFSFXParameters[82], 7.0f);
    EXPECT_TRUE(std::equal(parameters.begin(), parameters.end() - 1, pTarget->aFSFXParameters));
    // An effect is on only where it is supported.
    pTarget->aFSFXSupported[Target::kFSFXTypeSSAO] = false;
    pTarget->EnableFSFX(Target::kFSFXTypeSSAO, true);
    EXPECT_FALSE(pTarget->aFSFXEnabled[Target::kFSFXTypeSSAO]);
}

TEST_F(FSFXChainGL, TheRestoresDrawTheCopiesBackAndNeedThem) {
    EXPECT_FALSE(pTarget->RestoreFramebufferColorFromCopyTexture());
    ASSERT_TRUE(pTarget->CheckFSFXColorCopyTexture(0));
    ASSERT_TRUE(pTarget->CheckFSFXDepthCopyTexture(0));
    Fill(0x11223344u);
    ASSERT_NE(pTarget->GetFSFXColorCopyTexture(true), nullptr);
    Fill(0xFFFFFFFFu);
    PassSpy spy(oDevice);
    EXPECT_TRUE(pTarget->RestoreFramebufferColorFromCopyTexture());
    EXPECT_EQ(PackedPixel(3, 3), 0x11223344u);
    EXPECT_EQ(spy.Draws(), (std::vector<Event>{{PassSpy::kDraw, 0, kProgramCopy}}));
    oDevice.oInput.bProgrammableFragment = 0;
    EXPECT_FALSE(pTarget->RestoreFramebufferFromCopyTextures());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
