// The bloom of the render target: its passes as the GL calls show them (which object each pass
// draws into, the blur radius, the high pass with or without the previous frame's bloom), and on
// llvmpipe the halo a bright spot gains while a dark frame stays as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace FSFXTest;
using Test::RecordingGLDriver;
typedef GFXRenderTarget Target;

class SfxBloomGL : public FSFXTargetGL {
protected:
    void SetUp() override {
        FSFXTargetGL::SetUp();
        ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
        SetParameters(1.0f, 0.5f, 2.0f, 1.0f, 0.0f);
    }
    void SetParameters(float exposure, float threshold, float passes, float coloring, float feedback) {
        float* p = pTarget->aFSFXParameters;
        p[Target::kFSFXParameterBloomExposure] = exposure;
        p[Target::kFSFXParameterBloomThreshold] = threshold;
        p[Target::kFSFXParameterBloomPasses] = passes;
        p[Target::kFSFXParameterBloomColoring] = coloring;
        p[Target::kFSFXParameterBloomMotionBlur] = feedback;
    }
    u32 Name(GFXHardwareHandle object) const { return GFXDeviceGL_GetGLName(object); }
    u32 Blur(Target::FSFXBlur which) const { return Name(pTarget->aFSFXBlurObjects[which]); }

    // One bloom with every GL call recorded: the objects drawn into in order, and how many calls
    // hold each text.
    struct Recorded {
        std::vector<u32> aTargets;
        std::vector<std::string> aCalls;
        // The fragment programs bound, in order.
        std::vector<std::string> Programs() const {
            std::vector<std::string> programs;
            const std::string bind = "glBindProgramARB(" + std::to_string(GL_FRAGMENT_PROGRAM_ARB) + ", ";
            for (const std::string& call : aCalls)
                if (call.compare(0, bind.size(), bind) == 0) programs.push_back(call);
            return programs;
        }
        int Count(const std::string& text) const {
            int count = 0;
            for (const std::string& call : aCalls) count += call.find(text) != std::string::npos;
            return count;
        }
    };
    Recorded RecordBloom() {
        Recorded recorded;
        {
            RecordingGLDriver recorder;
            EXPECT_TRUE(pTarget->PerformFSFX_Bloom(true));
            recorded.aCalls = recorder.GetCalls();
        }
        for (const std::string& call : recorded.aCalls) {
            unsigned target = 0, name = 0;
            if (std::sscanf(call.c_str(), "glBindFramebufferEXT(%u, %u)", &target, &name) == 2 && name != 0)
                recorded.aTargets.push_back(name);
        }
        return recorded;
    }
    // The objects of the bright pass, of n blur iterations and of the combine.
    std::vector<u32> Sequence(int iterations) const {
        std::vector<u32> s = {Blur(Target::kFSFXBlurHalfA), Blur(Target::kFSFXBlurQuarterA),
                              Blur(Target::kFSFXBlurSixteenthA)};
        for (int i = 0; i < iterations; ++i)
            for (Target::FSFXBlur b : {Target::kFSFXBlurQuarterB, Target::kFSFXBlurQuarterA,
                                       Target::kFSFXBlurSixteenthB, Target::kFSFXBlurSixteenthA})
                s.push_back(Blur(b));
        s.push_back(Name(pTarget->hFSFXBloomObject));
        return s;
    }
};

TEST_F(SfxBloomGL, BlurPassesRunTruncatedTheFirstReachingTwiceAsFar) {
    // A first frame makes the resources and the programs.
    Fill(0x000000FFu);
    ASSERT_TRUE(pTarget->PerformFSFX_Bloom(true));
    const struct {
        float fPasses;
        int iIterations;
    } cases[] = {{2.9f, 2}, {0.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {-3.0f, 0}, {1.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fPasses);
        SetParameters(1.0f, 0.5f, c.fPasses, 1.0f, 0.0f);
        const Recorded r = RecordBloom();
        EXPECT_EQ(r.aTargets, Sequence(c.iIterations));
        // The blur taps lie 0.75, 1.75 and 2.75 radii out, in texels of the rectangle textures.
        EXPECT_EQ(r.Count("{1.5, 3.5, 5.5, 0"), c.iIterations > 0 ? 4 : 0);
        EXPECT_EQ(r.Count("{0.75, 1.75, 2.75, 0"), c.iIterations > 1 ? 4 * (c.iIterations - 1) : 0);
    }
}

TEST_F(SfxBloomGL, TheFirstFrameAfterARestartTakesThePlainHighPass) {
    Fill(0x000000FFu);
    SetParameters(1.0f, 0.5f, 1.0f, 1.0f, 0.0f);
    ASSERT_TRUE(pTarget->PerformFSFX_Bloom(true));
    // The programs of a frame without feedback; a frame that feeds the previous bloom back takes
    // another bright pass.
    const std::vector<std::string> plain = RecordBloom().Programs();
    SetParameters(1.0f, 0.5f, 1.0f, 1.0f, 0.6f);
    EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagBloomRestart);
    const std::vector<std::string> fed = RecordBloom().Programs();
    EXPECT_NE(fed, plain);
    EXPECT_EQ(RecordBloom().Programs(), fed);
    // Once restarted (Bloom was off for a frame), the next frame is plain, then feeds back again.
    pTarget->iFSFXFlags |= Target::kFSFXFlagBloomRestart;
    EXPECT_EQ(RecordBloom().Programs(), plain);
    EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagBloomRestart);
    EXPECT_EQ(RecordBloom().Programs(), fed);

    // The low-quality bright pass starts at the quarter size.
    pTarget->bHighQualityBloom = false;
    const std::vector<u32> targets = RecordBloom().aTargets;
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.front(), Blur(Target::kFSFXBlurQuarterA));
    EXPECT_EQ(targets.size(), Sequence(1).size() - 1);
}

TEST_F(SfxBloomGL, ABrightSpotGainsAHaloAndADarkFrameStaysDark) {
    const auto spot = [](int x, int y) { return x >= 20 && x < 28 && y >= 16 && y < 24 ? 0xFFFFFFFFu : 0x000000FFu; };
    Fill(spot);
    ASSERT_TRUE(pTarget->PerformFSFX_Bloom(true));
    EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagColorCopyCurrent);
    // Beside the spot the frame brightens; far from it nothing changes; the spot stays white.
    EXPECT_GE(PackedPixel(17, 20) >> 24, 6u);
    EXPECT_GE(PackedPixel(24, 13) >> 24, 6u);
    EXPECT_LE(PackedPixel(1, 1) >> 24, 2u);
    EXPECT_EQ(PackedPixel(24, 20) & 0xFFFFFF00u, 0xFFFFFF00u);

    Fill(0x303840FFu);
    const std::vector<u32> dark = Frame();
    ASSERT_TRUE(pTarget->PerformFSFX_Bloom(true));
    // The previous frame's bloom is not fed back (no feedback asked): the frame is unchanged.
    const std::vector<u32> after = Frame();
    for (size_t i = 0; i < dark.size(); ++i) ASSERT_EQ(after[i] & 0xFFFFFF00u, dark[i] & 0xFFFFFF00u) << i;
}

TEST_F(SfxBloomGL, WithoutFragmentProgramsNothingIsDrawn) {
    Fill(0xFFFFFFFFu);
    oDevice.oInput.bProgrammableFragment = 0;
    EXPECT_FALSE(pTarget->PerformFSFX_Bloom(true));
    EXPECT_FALSE(pTarget->PerformFSFX_Bloom_FFP(true));
    EXPECT_EQ(pTarget->hFSFXBloomObject, 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
