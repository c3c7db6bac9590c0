// The frame of the full-screen passes on llvmpipe: the blend table read back from GL and from the
// pixels, sources addressed in texels or 0..1, a viewport over part of the target, the
// fixed-function forms of the copies, and passes that cannot draw.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXDeviceProgramTexts.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SfxTest;
// Checks what the full-screen passes share: how a blend type and opacity become GL state, how
// sources are addressed, and what happens when a pass cannot run. A test makes its textures,
// clears the target, draws inside the begin and end bracket, and compares the pixels with Texel or
// Blended. Several tests also read GL, the context's program constants or the device's draw
// statistics, because a right picture alone would not show how it came about. Tests that need
// state from between two passes open the bracket themselves instead of calling Run.
typedef GFXDevice Device;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SfxFrameGL : public SfxGL {};

// The result of GL's blend with the factors (GL enumerants) of src over dst.
Color Blended(const Color& src, const Color& dst, GLenum sourceFactor, GLenum destinationFactor) {
    // All branches return float, as a lambda with a deduced return type requires. For channel 3
    // the colour factors yield the alpha, which is how GL applies them to alpha.
    const auto factor = [&](GLenum f, int c) {
        switch (f) {
            case GL_ZERO:
                return 0.0f;
            case GL_ONE:
                return 1.0f;
            case GL_SRC_ALPHA:
                return src.f[3];
            case GL_ONE_MINUS_SRC_ALPHA:
                return 1.0f - src.f[3];
            case GL_SRC_COLOR:
                return src.f[c];
            case GL_DST_COLOR:
                return dst.f[c];
            default:
                // No factor handled above can be negative, so -1 marks an enumerant that this
                // function does not model.
                return -1.0f;
        }
    };
    Color out;
    // The sum is capped at 1 as the target stores it. Under type 6, blue 128 over 224 adds up to
    // 352 and becomes 255, while red 192 over 32 stays at 224.
    for (int c = 0; c < 4; ++c)
        out.f[c] = std::fmin(src.f[c] * factor(sourceFactor, c) + dst.f[c] * factor(destinationFactor, c), 1.0f);
    return out;
}

GLint Integer(GLenum name) {
    // A failed query leaves the variable untouched, and -1 matches no blend factor, so the
    // comparison then fails instead of passing by chance.
    GLint value = -1;
    glDriver.glGetIntegerv(name, &value);
    return value;
}

TEST_F(SfxFrameGL, EachBlendTypeSetsItsFactorsAndOnlyTheFirstTwoReadTheOpacity) {
    const u32 frame = 0x2080E040u;
    // Types 0 and 1 turn blending off only at full opacity; 0.999 is already enough to switch it
    // on. Type 4 appears at two opacities with the same factors. The zeros in rows without
    // blending are placeholders that are not compared.
    const struct {
        u8 iType;
        float fOpacity;
        bool bBlend;
        GLenum eSource, eDestination;
    } kCases[] = {
        {0, 1.0f, false, 0, 0},
        {0, 0.999f, true, GL_SRC_ALPHA, GL_ZERO},
        {1, 1.0f, false, 0, 0},
        {1, 0.999f, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {2, 1.0f, true, GL_ZERO, GL_SRC_COLOR},
        {3, 1.0f, true, GL_DST_COLOR, GL_SRC_COLOR},
        {4, 1.0f, true, GL_SRC_ALPHA, GL_ONE},
        {4, 0.5f, true, GL_SRC_ALPHA, GL_ONE},
        {5, 1.0f, true, GL_ONE, GL_SRC_ALPHA},
        {6, 1.0f, true, GL_ONE, GL_ONE},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.iType) << ", opacity " << c.fOpacity);
        ClearTarget(frame);
        // The pass colour scaled by the opacity: 0xC0 x 0.999 truncates to 0xBF.
        const u32 color = 0xC0608080u;
        ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColor(GFXColor(color), Device::SfxBlendType(c.iType), c.fOpacity); }));
        EXPECT_EQ(bool(glDriver.glIsEnabled(GL_BLEND)), c.bBlend);
        // GL and the context's own record of the wanted state must agree, or a later pass would
        // start from a wrong idea of what is set.
        EXPECT_EQ(pContext->oDesired.bBlend, u32(c.bBlend));
        Color source = Bytes(color);
        // Repeats the scaling and truncation to whole bytes. For type 4 at opacity 0.5 the colour
        // becomes 96, 48, 64, 64; weighted by alpha 64 / 255 and added to the frame, red ends near
        // 24 + 32 = 56.
        for (float& channel : source.f) channel = std::floor(std::fmin(channel * c.fOpacity, 1.0f) * 255.0f) / 255.0f;
        // Without blending the colour lands in the target as it is, so the match must be exact,
        // and there are no factors worth reading back.
        if (!c.bBlend) {
            EXPECT_TRUE(Frame([&](int, int) { return source; }, 0.0f));
            continue;
        }
        EXPECT_EQ(Integer(GL_BLEND_SRC), GLint(c.eSource));
        EXPECT_EQ(Integer(GL_BLEND_DST), GLint(c.eDestination));
        EXPECT_TRUE(Frame([&](int, int) { return Blended(source, Bytes(frame), c.eSource, c.eDestination); }));
    }
}

TEST_F(SfxFrameGL, ATypeAboveTheTableKeepsTheBlendingInForce) {
    for (const u8 type : {7, 8, 255}) {
        SCOPED_TRACE(int(type));
        ClearTarget(0x10101010u);
        // Three passes share this bracket, since the blending that one pass leaves behind is what
        // the next one is tested on.
        EXPECT_TRUE(oDevice.DrawSfxBegin());
        // Straight after the bracket opens blending is off: the colour replaces the frame.
        EXPECT_TRUE(oDevice.DrawSfxColor(GFXColor(0x20202020u), Device::SfxBlendType(type), 1.0f));
        EXPECT_TRUE(Frame([](int, int) { return Bytes(0x20202020u); }, 0.0f));
        // After an additive pass, the next one adds as well.
        EXPECT_TRUE(oDevice.DrawSfxColor(GFXColor(0x30303030u), Device::kSfxBlendAdd, 1.0f));
        // The sum is 0x20 + 0x30 + 0x40 = 0x90. Had this pass switched blending off, the target
        // would hold 0x40.
        EXPECT_TRUE(oDevice.DrawSfxColor(GFXColor(0x40404040u), Device::SfxBlendType(type), 1.0f));
        EXPECT_TRUE(oDevice.DrawSfxEnd());
        EXPECT_TRUE(Frame([](int, int) { return Bytes(0x90909090u); }, 0.0f));
    }
}

TEST_F(SfxFrameGL, ARectangleSourceIsAddressedInTexelsAnd2DSourcesFrom0To1) {
    const std::vector<u8> wide = Texels(640, 480, 3);
    const GFXRenderTexture* rectangle = Texture(640, 480, wide);
    ASSERT_TRUE(rectangle->bRectangle);
    // The quad's four corners are drawn, also after an outline drew its fifth vertex.
    oDevice.Get2DQuadBuffer(0.0f, 0.0f, 1.0f, 1.0f)->SetDrawCount(5);
    // The count is noted after the draw count was set to 5, so a rise of exactly 4 shows that the
    // pass set its own count.
    const u32 vertices = oDevice.oStatistics.iVertices;
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorCopy(rectangle, false); }));
    EXPECT_EQ(oDevice.oStatistics.iVertices, vertices + 4);
    // Points into the live context, not at a copy, so the same pointer shows the second pass's
    // scale further down.
    const float* scale = pContext->aVPConstants[1];
    // Slot 1 stretches the quad's 0..1 coordinates to texels for a rectangle source and is all
    // ones for a 2D source. Slot 0 stays zero.
    EXPECT_EQ(std::vector<float>(scale, scale + 4), (std::vector<float>{640, 480, 1, 1}));
    EXPECT_EQ(std::vector<float>(pContext->aVPConstants[0], pContext->aVPConstants[0] + 4),
              (std::vector<float>{0, 0, 0, 0}));
    // Pixel x takes texel 40 x + 20, pixel y texel 30 y + 15.
    EXPECT_TRUE(Frame([&](int x, int y) { return Texel(wide, 640, 480, x, y); }, 0.0f));

    const std::vector<u8> square = Texels(kSize, kSize, 9);
    const GFXRenderTexture* plain = Texture(kSize, kSize, square);
    ASSERT_FALSE(plain->bRectangle);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorCopy(plain, false); }));
    EXPECT_EQ(std::vector<float>(scale, scale + 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_TRUE(Frame([&](int x, int y) { return Texel(square, kSize, kSize, x, y); }, 0.0f));
}

TEST_F(SfxFrameGL, AViewportOverTheRightHalfFillsAndSamplesOnlyThatHalf) {
    const std::vector<u8> texels = Texels(kSize, kSize, 21);
    const GFXRenderTexture* source = Texture(kSize, kSize, texels);
    // The viewport is held as fractions of the target: element 0 is the left edge and element 2
    // the width. The pointer edits the target itself, so the full viewport has to be put back
    // after the pass.
    float* viewport = oDevice.GetMainRenderTarget()->aViewport;
    for (const bool programs : {true, false}) {
        SCOPED_TRACE(programs ? "programs" : "fixed function");
        oDevice.oInput.bProgrammableVertex = oDevice.oInput.bProgrammableFragment = programs;
        ClearTarget(0x336699CCu);
        viewport[0] = 0.5f;
        viewport[2] = 0.5f;
        ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorCopy(source, false); }));
        viewport[0] = 0.0f;
        viewport[2] = 1.0f;
        // The source is cut, not squeezed, into the half: pixel 8 takes texel 8, where a squeezed
        // copy would take one from the left end. The clear covered the whole target, so the left
        // half must still hold its colour.
        EXPECT_TRUE(Frame(
            [&](int x, int y) { return x < kSize / 2 ? Bytes(0x336699CCu) : Texel(texels, kSize, kSize, x, y); }, 0.0f));
    }
}

TEST_F(SfxFrameGL, WithoutProgramsTheCopiesDrawTheTextureUnchangedAndTheOtherPassesNothing) {
    oDevice.oInput.bProgrammableVertex = oDevice.oInput.bProgrammableFragment = 0;
    const std::vector<u8> texels = Texels(kSize, kSize, 40);
    const GFXRenderTexture* source = Texture(kSize, kSize, texels);
    const auto texel = [&](int x, int y) { return Texel(texels, kSize, kSize, x, y); };
    // The fixed-function stage writes the texture as it is: the opacity does not reach the alpha
    // and alpha replication does not happen.
    const std::function<bool()> copies[] = {
        [&] { return oDevice.DrawSfxColorCopy(source, false); },
        [&] { return oDevice.DrawSfxByPass(source, Device::kSfxBlendReplace, 0.25f); },
        [&] { return oDevice.DrawSfxByPass(source, Device::kSfxBlendAdd, 0.25f); },
        [&] { return oDevice.DrawSfxAlphaReplicate(source); },
    };
    const u32 frame = 0x00000000u;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ClearTarget(frame);
        ASSERT_TRUE(Run(copies[i]));
        // Confirms that the picture came from the fixed-function stage and not from a program left
        // bound.
        EXPECT_EQ(pContext->pFragmentProgram, nullptr);
        // Replace with opacity 0.25 blends by the texture's own alpha (GL_SRC_ALPHA, GL_ZERO).
        if (i == 1)
            EXPECT_TRUE(Frame([&](int x, int y) { return Blended(texel(x, y), Bytes(frame), GL_SRC_ALPHA, GL_ZERO); }));
        else
            EXPECT_TRUE(Frame(texel, 0.0f));
    }
    ClearTarget(frame);
    // A plain colour needs no texture and no program, so this pass still draws. At opacity 1
    // nothing is blended, and the bytes must match exactly.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColor(GFXColor(0x8040C0FFu), Device::kSfxBlendReplace, 1.0f); }));
    EXPECT_TRUE(Frame([](int, int) { return Bytes(0x8040C0FFu); }, 0.0f));

    const GFXRenderTexture* table = Table(2, [](int i, int j, int k) { return RGBA(i * 255, j * 255, k * 255, 255); });
    // The inputs are complete, table included, so the lack of programs is what these passes fail
    // on.
    const std::function<bool()> programmed[] = {
        [&] { return oDevice.DrawSfxColorDownsample(source); },
        [&] { return oDevice.DrawSfxMonochrome(source, Device::kSfxBlendReplace, 1.0f, 1, 1, 1); },
        [&] { return oDevice.DrawSfxMonochrome(source, 0.5f, 1, 1, 1); },
        [&] { return oDevice.DrawSfxContrast(source, Device::kSfxBlendReplace, 1.0f); },
        [&] { return oDevice.DrawSfxLuminance(source, Device::kSfxBlendReplace, 1.0f); },
        [&] { return oDevice.DrawSfxGamma(source, 2.0f); },
        [&] { return oDevice.DrawSfxColorGrading(source, 1.0f, table, nullptr, 1.0f, 1); },
    };
    ClearTarget(frame);
    // Counted after the clear. The frame alone could not tell a skipped draw from one that wrote
    // zeros.
    const u32 draws = oDevice.oStatistics.iDrawCalls;
    for (const auto& pass : programmed) EXPECT_FALSE(Run(pass));
    EXPECT_EQ(oDevice.oStatistics.iDrawCalls, draws);
    EXPECT_TRUE(Frame([&](int, int) { return Bytes(frame); }, 0.0f));
}

// The device's own texts, less the fragment programs named.
class TextsWithout : public GFXDeviceProgramTexts {
public:
    // Takes the ids of the fragment programs to withhold. Vertex programs are still handed out, so
    // a pass that depends on a withheld id lacks only its fragment half.
    explicit TextsWithout(std::set<u64> missing) : oMissing(std::move(missing)) {}
    const char* GetGenericVertexProgramText(u64, u16&) override { return nullptr; }
    const char* GetGenericFragmentProgramText(u64) override { return nullptr; }
    const char* GetSpecialVertexProgramText(u64 id) override { return GFXSpecialProgramTexts::GetVertexText(id); }
    const char* GetSpecialFragmentProgramText(u64 id) override {
        return oMissing.count(id) ? "" : GFXSpecialProgramTexts::GetFragmentText(id);
    }

private:
    std::set<u64> oMissing;
};

TEST_F(SfxFrameGL, APassThatCannotDrawReturnsFalseAndChangesNothing) {
    // The copy's fragment program, 2D and rectangle, has no text.
    TextsWithout texts({60, 0x1003C});
    // The device is given a pointer to a local object, which must stay alive until
    // SetProgramTexts(nullptr) further down.
    oDevice.SetProgramTexts(&texts);
    const GFXRenderTexture* source = Texture(kSize, kSize, Texels(kSize, kSize, 5));
    const GFXRenderTexture* rectangle = Texture(20, 12, Texels(20, 12, 5));
    const GFXRenderTexture* table = Table(4, [](int i, int j, int k) { return RGBA(i * 85, j * 85, k * 85, 255); });
    // A 2D texture has depth 1, which the grading pass must turn down as a first table and as a
    // second one.
    const GFXRenderTexture* flat = Texture(4, 4, Texels(4, 4, 1));
    GFXRenderTexture withoutObject = {0, 0, 0, 16, 16, 1, 1, 3};

    const struct {
        const char* sName;
        std::function<bool()> fPass;
    } kCases[] = {
        {"copy of nothing", [&] { return oDevice.DrawSfxColorCopy(nullptr, true); }},
        {"copy of a record without texture", [&] { return oDevice.DrawSfxColorCopy(&withoutObject, false); }},
        {"by-pass of nothing", [&] { return oDevice.DrawSfxByPass(nullptr, Device::kSfxBlendAdd, 0.5f); }},
        {"alpha of nothing", [&] { return oDevice.DrawSfxAlphaReplicate(nullptr); }},
        {"down-sample of nothing", [&] { return oDevice.DrawSfxColorDownsample(nullptr); }},
        {"monochrome of nothing", [&] { return oDevice.DrawSfxMonochrome(nullptr, Device::kSfxBlendAdd, 0.5f, 1, 1, 1); }},
        {"monochrome mix of nothing", [&] { return oDevice.DrawSfxMonochrome(nullptr, 0.5f, 1, 1, 1); }},
        {"contrast of nothing", [&] { return oDevice.DrawSfxContrast(nullptr, Device::kSfxBlendAdd, 0.5f); }},
        {"luminance of nothing", [&] { return oDevice.DrawSfxLuminance(nullptr, Device::kSfxBlendAdd, 0.5f); }},
        {"gamma of nothing", [&] { return oDevice.DrawSfxGamma(nullptr, 2.0f); }},
        {"grading of nothing", [&] { return oDevice.DrawSfxColorGrading(nullptr, 1.0f, table, nullptr, 1.0f, 1); }},
        {"grading without tables", [&] { return oDevice.DrawSfxColorGrading(source, 1.0f, nullptr, nullptr, 1.0f, 1); }},
        {"grading through a table of depth 1", [&] { return oDevice.DrawSfxColorGrading(source, 1.0f, flat, nullptr, 1.0f, 1); }},
        {"grading with a flat second table", [&] { return oDevice.DrawSfxColorGrading(source, 1.0f, table, flat, 0.5f, 1); }},
        {"copy without its program", [&] { return oDevice.DrawSfxColorCopy(source, false); }},
        {"rectangle copy without its program", [&] { return oDevice.DrawSfxColorCopy(rectangle, true); }},
    };
    ASSERT_TRUE(oDevice.DrawSfxBegin());
    // A pass that drew leaves its state in the context, with other programs than the copy's.
    ASSERT_TRUE(oDevice.DrawSfxGamma(source, 2.2f));
    // This leaves blending, constants and programs from real draws in the context. Against a
    // freshly opened bracket, a refused pass that reset something to its default could go
    // unnoticed.
    ASSERT_TRUE(oDevice.DrawSfxColor(GFXColor(0x10203040u), Device::kSfxBlendAddAlpha, 0.5f));
    const u32 draws = oDevice.oStatistics.iDrawCalls;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        // Taken anew for each case, so a change is reported under the name of the pass that caused
        // it.
        const ContextState before(*pContext);
        EXPECT_FALSE(c.fPass());
        EXPECT_TRUE(ContextState(*pContext) == before);
    }
    // The grading programs need rectangle textures.
    oDevice.oCaps.bRectangleTextures = 0;
    // The reduced texts are withdrawn along with the capability, so the refusal below is not tied
    // to the withheld copy programs.
    oDevice.SetProgramTexts(nullptr);
    {
        const ContextState before(*pContext);
        EXPECT_FALSE(oDevice.DrawSfxColorGrading(source, 1.0f, table, nullptr, 1.0f, 1));
        EXPECT_TRUE(ContextState(*pContext) == before);
    }
    // Programmed passes on a device that does not drive programs.
    oDevice.oInput.bProgrammableFragment = 0;
    {
        const ContextState before(*pContext);
        EXPECT_FALSE(oDevice.DrawSfxGamma(source, 2.0f));
        EXPECT_TRUE(ContextState(*pContext) == before);
    }
    // Covers every refused pass since the count was noted, including the two after the table, so
    // none of them issued a draw.
    EXPECT_EQ(oDevice.oStatistics.iDrawCalls, draws);
    EXPECT_TRUE(oDevice.DrawSfxEnd());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
