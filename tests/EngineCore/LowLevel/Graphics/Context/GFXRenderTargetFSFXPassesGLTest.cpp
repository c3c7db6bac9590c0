// The render target's effect passes on llvmpipe: what each effect copies and draws, and where, in
// the window and off screen; the colours built from parameters; the motion blur's accumulation;
// the effects that refuse to run off screen; and the distortion mesh's clear.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXValues.h"
#include "tests/EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXFixture.h"
#include "tests/EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXPassSpy.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace FSFXTest;
typedef GFXRenderTarget Target;
typedef PassSpy::Event Event;

// A counted stand-in for the renderer's mesh: the effect only needs to hold something.
class PassesHeldObject : public RefCounter {
public:
    void Release() override { ReleaseObject(this); }
};

// Gives each test a target with the effects supported, known parameters and two small textures for
// the effects that look colours or offsets up. A test calls Run with a pass and compares the
// events it returns with a list built by Draws and Buffer; GoOffscreen comes first when the
// off-screen routing is meant.
class FSFXPassesGL : public FSFXTargetGL {
protected:
    void SetUp() override {
        FSFXTargetGL::SetUp();
        ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
        float* p = pTarget->aFSFXParameters;
        // One known value everywhere, so a test sets only the parameters it is about.
        for (u32 i = 0; i < Target::kFSFXParameterCount; ++i) p[i] = 0.5f;
        p[Target::kFSFXParameterGamma] = 2.2f;
        p[Target::kFSFXParameterSSAOSamples] = 8.0f;
        // The distortion map and the colour-grading table.
        oMap = {0, 0, 0, 4, 4, 1, 1, 3};
        // One white block of 64 bytes feeds both textures: at four bytes a texel the 4 x 4 map
        // takes all of it and the 2 x 2 x 2 table 32 bytes.
        const std::vector<u8> white(4 * 4 * 4, 0xFF);
        Handle pixelBuffer = 0;
        ASSERT_TRUE(oDevice.CreateHardwareTexture2D(oMap.hHardware, 3, 4, 4, 1, 0, 0, white.data(), 3, pixelBuffer, 0,
                                                    GFXColor(0u)));
        oTable = {0, 0, 0, 2, 2, 2, 1, 3};
        ASSERT_TRUE(
            oDevice.CreateHardwareTexture3D(oTable.hHardware, 3, 2, 2, 2, 1, 0, 0, white.data(), 3, pixelBuffer, 0, 0));
        pTarget->pFSFXDistortionMapDescription = &oMap;
        pTarget->aFSFXColorGradingDescriptions[0] = &oTable;
    }
    void TearDown() override {
        // Order matters here: drawing returns to the window, the target lets go of the two
        // descriptions, and only then are their textures destroyed, while the base fixture still
        // has its device.
        oDevice.DisableRenderToFramebuffer();
        pTarget->pFSFXDistortionMapDescription = nullptr;
        pTarget->aFSFXColorGradingDescriptions[0] = nullptr;
        Handle pixelBuffer = 0;
        oDevice.DestroyHardwareTexture2D(oMap.hHardware, pixelBuffer, 0);
        oDevice.DestroyHardwareTexture3D(oTable.hHardware, pixelBuffer, 0);
        FSFXTargetGL::TearDown();
    }
    // Off screen with the frame drawn into buffer 0, as a camera pass leaves it.
    void GoOffscreen() {
        ASSERT_TRUE(pTarget->EnableOffscreenRendering(true));
        pTarget->PrepareFSFX();
        // Later expectations count from buffer 0 as the bound one, so this is checked before any
        // effect runs.
        ASSERT_EQ(oDevice.oResources.hActiveFramebuffer, pTarget->aFSFXDrawToCopyFramebuffers[0]);
    }
    u32 Buffer(u8 index) const { return PassSpy::Name(pTarget->aFSFXDrawToCopyFramebuffers[index]); }
    // The effect's events, the frame filled first.
    std::vector<Event> Run(const std::function<bool()>& pass, bool expected = true) {
        // Done before the spy exists, so filling leaves no events. Each channel becomes 0x80, the
        // 128 that the colour checks below start from.
        Fill(0x80808080u);
        PassSpy spy(oDevice);
        EXPECT_EQ(pass(), expected);
        // Also catches a pass that makes the right calls with arguments GL rejects.
        EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
        return spy.aEvents;
    }
    static std::vector<Event> Draws(u32 framebuffer, const std::vector<u64>& programs) {
        std::vector<Event> events;
        for (u64 program : programs) events.push_back({PassSpy::kDraw, framebuffer, program});
        return events;
    }

    // The target keeps pointers to these two, so they have to stay in place until TearDown clears
    // them.
    GFXRenderTexture oMap;
    GFXRenderTexture oTable;
};

// One effect and the programs it should draw with. The lists are separate because an effect may
// use another program, or an extra draw, when it works between the off-screen buffers.
struct EffectCase {
    const char* sName;
    bool (Target::*pPass)(bool);
    // Whether the window's frame is copied first, and the programs drawn in each routing.
    bool bCopies;
    std::vector<u64> aWindow;
    std::vector<u64> aOffscreen;
};

// Two effects differ by routing: Monochrome changes from program 1 to 66 off screen, and
// ColorGrading draws program 60 ahead of 77. The others use the same program in both.
std::vector<EffectCase> ColorEffectCases() {
    return {
        {"Distortion", &Target::PerformFSFX_Distortion, true, {kProgramDistortion}, {kProgramDistortion}},
        {"DistortionMap", &Target::PerformFSFX_DistortionMap, true, {kProgramDistortionMap}, {kProgramDistortionMap}},
        {"Contrast", &Target::PerformFSFX_Contrast, true, {kProgramContrast}, {kProgramContrast}},
        {"Monochrome", &Target::PerformFSFX_Monochrome, true, {kProgramMonochrome}, {kProgramMonochromeMix}},
        {"ColorGrading", &Target::PerformFSFX_ColorGrading, true, {kProgramGrading}, {kProgramCopy, kProgramGrading}},
        {"Gamma", &Target::PerformFSFX_Gamma, true, {kProgramGamma}, {kProgramGamma}},
        {"HMDWarp", &Target::PerformFSFX_HMDWarp, true, {kProgramLensWarp}, {kProgramLensWarp}},
    };
}

TEST_F(FSFXPassesGL, ColorEffectsCopyTheWindowOrSwapTheBuffers) {
    for (const EffectCase& c : ColorEffectCases()) {
        SCOPED_TRACE(c.sName);
        std::vector<Event> window = Draws(0, c.aWindow);
        // The copy has to come first: the effect samples the frame while drawing over it in the
        // same window.
        window.insert(window.begin(), Event{PassSpy::kCopy, 0, 0});
        EXPECT_EQ(Run([&] { return (pTarget->*c.pPass)(false); }), window);
        // The effect has just changed the frame, so the copy no longer matches it and the next
        // effect must make a new one.
        EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagColorCopyCurrent);
        // A copy already current is not made again, and is stale afterwards.
        pTarget->iFSFXFlags |= Target::kFSFXFlagColorCopyCurrent;
        EXPECT_EQ(Run([&] { return (pTarget->*c.pPass)(false); }), Draws(0, c.aWindow));
        EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagColorCopyCurrent);
    }
    GoOffscreen();
    for (const EffectCase& c : ColorEffectCases()) {
        SCOPED_TRACE(c.sName);
        // Read before the pass, which flips the index: from 0 the effect must draw into buffer 1,
        // and from 1 into buffer 0.
        const u8 before = pTarget->iOffscreenBufferIndex;
        EXPECT_EQ(Run([&] { return (pTarget->*c.pPass)(false); }), Draws(Buffer(u8(1 - before)), c.aOffscreen));
        EXPECT_EQ(pTarget->iOffscreenBufferIndex, 1 - before);
        // The final effect draws into the window.
        EXPECT_EQ(Run([&] { return (pTarget->*c.pPass)(true); }), Draws(0, c.aOffscreen));
        // The final pass left the window bound; the current off-screen buffer is bound again so
        // the next effect starts as it would within a chain.
        oDevice.EnableRenderToFramebuffer(pTarget->aFSFXDrawToCopyFramebuffers[pTarget->iOffscreenBufferIndex]);
    }
    // Without fragment programs none of them draws.
    oDevice.oInput.bProgrammableFragment = 0;
    // No events at all means the passes give up before copying anything, not just before drawing.
    for (const EffectCase& c : ColorEffectCases())
        EXPECT_TRUE(Run([&] { return (pTarget->*c.pPass)(false); }, false).empty()) << c.sName;
}

TEST_F(FSFXPassesGL, LevelsAndSaturationDrawTheirPackedColourOverTheFrame) {
    float* p = pTarget->aFSFXParameters;
    // With strength 1 each channel comes to half its parameter, and drawing doubled makes up for
    // the half: 1.5 becomes 0.75, 3.0 becomes 1.5 and -1.0 becomes -0.5.
    p[Target::kFSFXParameterLevelsStrength] = 1.0f;
    // Channels of 0.75, 1.5 (held at 255) and -0.5 (held at 0), drawn doubled over the frame.
    p[Target::kFSFXParameterLevelsRed] = 1.5f;
    p[Target::kFSFXParameterLevelsGreen] = 3.0f;
    p[Target::kFSFXParameterLevelsBlue] = -1.0f;
    EXPECT_EQ(Run([&] { return pTarget->PerformFSFX_Levels(false); }), Draws(0, {kProgramColor}));
    const u32 pixel = PackedPixel(10, 10);
    // 0.75 packs to 191, and 128 * 191 * 2 / 255 is about 191.7; the tolerance of 2 covers
    // rounding in the blend.
    EXPECT_NEAR(double(pixel >> 24), 128.0 * 191.0 * 2.0 / 255.0, 2.0);
    // 128 * 255 * 2 / 255 would be 256, so the frame buffer holds it at 255.
    EXPECT_EQ((pixel >> 16) & 0xFF, 255u);
    EXPECT_EQ((pixel >> 8) & 0xFF, 0u);

    // Saturation adds its colour.
    p[Target::kFSFXParameterSaturationStrength] = 0.5f;
    p[Target::kFSFXParameterSaturationRed] = 0.5f;
    p[Target::kFSFXParameterSaturationGreen] = 0.0f;
    p[Target::kFSFXParameterSaturationBlue] = -1.0f;
    EXPECT_EQ(Run([&] { return pTarget->PerformFSFX_Saturation(false); }), Draws(0, {kProgramColor}));
    EXPECT_NEAR(double(PackedPixel(10, 10) >> 24), 128.0 + 63.0, 2.0);
    EXPECT_EQ((PackedPixel(10, 10) >> 8) & 0xFF, 128u);
}

// Channel holds its value within 0 to 1 and cuts off the fraction: 0.5 * 255 = 127.5 gives 127.
// NaN needs an answer of its own, 0, because converting it to an integer is undefined in C++.
TEST(FSFXParameterValues, ColoursAndIntegersFromParameters) {
    struct Case {
        float fValue;
        u8 iChannel;
    } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {1.5f, 255}, {std::nanf(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(FSFXValues::Channel(c.fValue), c.iChannel) << c.fValue;
    // Red is in the top byte and alpha is always FF in the lowest: 00 for -1, FF for 1.5, 7F for
    // 0.5.
    EXPECT_EQ(FSFXValues::PackColor(-1.0f, 1.5f, 0.5f).iRGBA, 0x00FF7FFFu);
    EXPECT_EQ(FSFXValues::Byte(1.9f), 1);
    // Unlike Channel, Byte wraps instead of holding: 257 keeps its low eight bits, 1, and -1
    // becomes 255.
    EXPECT_EQ(FSFXValues::Byte(257.0f), 1);
    EXPECT_EQ(FSFXValues::Byte(-1.0f), 255);
    EXPECT_EQ(FSFXValues::Unsigned(16.7f), 16u);
    // A value too large for 32 bits gives 0 rather than the largest number.
    EXPECT_EQ(FSFXValues::Unsigned(1e30f), 0u);
}

TEST_F(FSFXPassesGL, MotionBlurStartsAtOpacityZeroThenKeepsAtMostNinetyNinePercent) {
    // Far above the limit, so the 99 % below comes from the limit and not from the parameter.
    pTarget->aFSFXParameters[Target::kFSFXParameterMotionBlurFactor] = 5.0f;
    ASSERT_TRUE(pTarget->iFSFXFlags & Target::kFSFXFlagMotionBlurRestart);
    Fill(0xC8C8C8FFu);
    EXPECT_TRUE(pTarget->PerformFSFX_MotionBlur(false));
    // On a restart the accumulated frame is drawn at opacity zero, so whatever it held before
    // cannot show and the new frame comes through unchanged.
    EXPECT_EQ(PackedPixel(7, 7), 0xC8C8C8FFu);
    EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagMotionBlurRestart);
    // The next frame is black: 99 % of the accumulated frame stays over it.
    Fill(0x000000FFu);
    EXPECT_TRUE(pTarget->PerformFSFX_MotionBlur(false));
    // 0xC8 is 200; 99 % of it over black leaves 198.
    EXPECT_NEAR(double(PackedPixel(7, 7) >> 24), 200.0 * 0.99, 2.0);
}

TEST_F(FSFXPassesGL, DepthAndVelocityBlurRefuseToRunOffscreen) {
    // Cleared so that velocity blur counts as already started and draws on its first call.
    pTarget->iFSFXFlags &= ~u32(Target::kFSFXFlagVelocityBlurRestart);
    for (bool (Target::*pass)(bool) : {&Target::PerformFSFX_DepthBlur, &Target::PerformFSFX_VelocityBlur}) {
        // The same passes must draw in the window first; otherwise the empty runs off screen would
        // prove nothing about the routing.
        EXPECT_FALSE(PassSpy::Draws(Run([&] { return (pTarget->*pass)(false); })).empty());
    }
    GoOffscreen();
    for (bool (Target::*pass)(bool) : {&Target::PerformFSFX_DepthBlur, &Target::PerformFSFX_VelocityBlur})
        EXPECT_TRUE(Run([&] { return (pTarget->*pass)(false); }, false).empty());
}

TEST_F(FSFXPassesGL, DistortionMeshClearsOnlyWithItsFlag) {
    // With no mesh set the pass fails and does not even clear.
    EXPECT_TRUE(Run([&] { return pTarget->PerformFSFX_DistortionMesh(false); }, false).empty());
    PassesHeldObject* mesh = nullptr;
    ASSERT_TRUE(Alloc(mesh, true, __FILE__, __LINE__, 0));
    pTarget->SetFSFXDistortionMesh(mesh, nullptr, nullptr);
    // The test gives up its own reference here, so from now on the mesh lives by the one the
    // target holds.
    mesh->Release();
    float* p = pTarget->aFSFXParameters;
    p[Target::kFSFXParameterDistortionMeshRed] = 1.0f;
    p[Target::kFSFXParameterDistortionMeshGreen] = 0.5f;
    p[Target::kFSFXParameterDistortionMeshBlue] = -1.0f;
    // 0.5 shows that the flag need not reach 1 to ask for the clear.
    for (float flag : {0.0f, 0.5f}) {
        p[Target::kFSFXParameterDistortionMeshClear] = flag;
        const std::vector<Event> events = Run([&] { return pTarget->PerformFSFX_DistortionMesh(false); });
        int clears = 0;
        for (const Event& e : events) clears += e.eKind == PassSpy::kClear;
        EXPECT_EQ(clears, flag > 0.0f ? 1 : 0);
        // The mesh has no buffers to draw, so the frame shows the clear.
        EXPECT_EQ(PackedPixel(4, 4), flag > 0.0f ? 0xFF7F00FFu : 0x80808080u) << flag;
    }
    GoOffscreen();
    // The flag is still 0.5 from the loop's last round. The clear goes to the other buffer, and no
    // copy of the frame is made.
    const std::vector<Event> events = Run([&] { return pTarget->PerformFSFX_DistortionMesh(false); });
    EXPECT_EQ(events, (std::vector<Event>{{PassSpy::kClear, Buffer(1), 0}}));
    // Takes the mesh away from the target before the fixture is torn down.
    pTarget->SetFSFXDistortionMesh(nullptr, nullptr, nullptr);
}

TEST_F(FSFXPassesGL, DepthOutlineCopiesTheDepthUnlessTheBoundBufferHoldsIt) {
    auto copies = [](const std::vector<Event>& events) {
        int n = 0;
        for (const Event& e : events) n += e.eKind == PassSpy::kCopy;
        return n;
    };
    EXPECT_EQ(copies(Run([&] { return pTarget->PerformFSFX_DepthOutline(false); })), 1);
    // The copy stays current for the rest of the chain.
    EXPECT_EQ(copies(Run([&] { return pTarget->PerformFSFX_DepthOutline(false); })), 0);
    GoOffscreen();
    // With the bit cleared, a missing copy can only mean that the depth was taken from the bound
    // buffer itself.
    pTarget->iFSFXFlags &= ~u32(Target::kFSFXFlagDepthCopyCurrent);
    const std::vector<Event> events = Run([&] { return pTarget->PerformFSFX_DepthOutline(false); });
    EXPECT_EQ(copies(events), 0);
    // Unlike the colour effects, the outline stays in the buffer it started in instead of moving
    // to the other one.
    EXPECT_EQ(events.back().iFramebuffer, Buffer(0));
}

TEST_F(FSFXPassesGL, FinalAmbientOcclusionDrawsItsTexturesButNeverCompositesThem) {
    pTarget->EnableFSFX(Target::kFSFXTypeSSAO, true);
    // The normal buffer becomes active here, so the type has to be enabled before this call.
    pTarget->PrepareFSFX();
    ASSERT_TRUE(pTarget->bFSFXNormalBufferActive);
    // As the final effect the pass reports failure although it draws, hence the expected false.
    const std::vector<Event> events = Run([&] { return pTarget->PerformFSFX_SSAO(true); }, false);
    const std::vector<Event> draws = PassSpy::Draws(events);
    EXPECT_EQ(draws.size(), 4u);
    // Every draw goes to a frame buffer that is neither the window nor one of the two holding the
    // frame, so the occlusion never reaches the picture.
    for (const Event& e : draws)
        EXPECT_TRUE(e.iFramebuffer != 0 && e.iFramebuffer != Buffer(0) && e.iFramebuffer != Buffer(1));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
