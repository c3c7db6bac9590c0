// 2D text on the null back end with a static font whose glyphs are all 0.6 cells wide: the glyph
// quads of the layout (alignments, justification, vertical centring, the line cap, clips, the
// display range, right-to-left growth) and where the cursor bar goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Draw/GFXDraw2DText.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTemporaryTextureMaker.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/GLBindingsCheck.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXVertexBuffer VB;
typedef GFXDraw2DText Text;

// A glyph quad in box units from the box's lower-left corner.
struct Quad {
    float fLeft, fBottom, fRight, fTop;
    float fULeft, fVBottom, fURight, fVTop;
    bool IsZero() const { return fLeft == 0 && fBottom == 0 && fRight == 0 && fTop == 0 && fULeft == 0 && fVTop == 0; }
};

struct Options {
    std::string sText;
    u8 iAlign = Text::kAlignLeft;
    u8 iVertical = Text::kAlignTop;
    float fHeight = 0.25f;
    u16 iCursor = Text::kNoCursor;
    u16 iStart = 0;
    u16 iEnd = Text::kWholeRange;
    float fTopClip = 0.0f;
    float fBottomClip = 0.0f;
    bool bRightToLeft = false;
    Vector2 vP0 = Vector2(-1.0f, -1.0f);
    Vector2 vP1 = Vector2(1.0f, 1.0f);
};

const float kCell = 1.0f / 16.0f;

class Draw2DText : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(true));
        GFXDevice& device = Device();
        ASSERT_TRUE(device.SetRenderTarget(device.GetMainRenderTarget()));
        // The null back end makes no context current; its draws still fill the context's state.
        GFXDeviceContext::__pCurrentGFXDeviceContext = device.GetMainRenderTarget()->pMainContext;
        device.oCaps.bFlag53 = device.oCaps.bQuadPrimitives = device.oCaps.bDynamicBufferAppend = 1;
        pTexture = GFXTemporaryTextureMaker::GetInstance()->CreateTexture(16, 16, nullptr);
        ASSERT_NE(pTexture, nullptr);
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &pFont));
        pFont->StaticFontSetTexture(pTexture);
        // Line feeds and carriage returns take no room.
        for (u32 glyph = 0; glyph < 256; ++glyph)
            pFont->StaticFontSetGlyphWidth(u8(glyph), glyph == 10 || glyph == 13 ? 0.0f : 0.6f);
        ASSERT_TRUE(device.Draw2DBegin(false, 1.0f));
        ASSERT_FLOAT_EQ(device.fViewportAspect, 1.0f);
    }
    void TearDown() override {
        Device().Draw2DEnd();
        Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        Device().SetDefaultFont(nullptr);
        GFXDeviceContext::__pCurrentGFXDeviceContext = nullptr;
        if (pFont) pFont->Release();
        if (pTexture) GFXTemporaryTextureMaker::GetInstance()->ReleaseTexture(pTexture);
        GFXTextureTestBase::TearDown();
    }

    bool Draw(const Options& o, GFXFont* font) {
        GFXDevice::InternalDatas& in = Device().oInternal;
        in.n2DRenderingBaseVertex = in.n2DRenderingNextVertex = 0;
        return Text::Draw(Device(), o.vP0, o.vP1, 0.0f, o.sText.c_str(), false, o.bRightToLeft, font,
                          GFXColor(0x808080FFu), 0, o.fHeight, o.iAlign, o.iVertical, false, 0.0f, 0.0f, o.iCursor,
                          GFXColor(0xFFFFFFFFu), o.iStart, o.iEnd, 0, 0, 0.0f, 0.0f, o.fTopClip, o.fBottomClip, false,
                          false, nullptr);
    }
    // The quads the text wrote.
    std::vector<Quad> Quads(const Options& o) {
        std::vector<Quad> quads;
        EXPECT_TRUE(Draw(o, pFont));
        const GFXDevice::InternalDatas& in = Device().oInternal;
        VB* buffer = in.p2DRenderingBuffer;
        const u32 count = in.n2DRenderingNextVertex - in.n2DRenderingBaseVertex;
        if (count == 0 || !buffer->Lock(VB::kLockRead, in.n2DRenderingBaseVertex, count, VB::kLockOptionNone))
            return quads;
        for (u32 q = 0; q + 4 <= count; q += 4) {
            const float* lb = buffer->GetLockedComponent<float>(VB::kPosition, q);
            const float* rt = buffer->GetLockedComponent<float>(VB::kPosition, q + 2);
            const float* uvlb = buffer->GetLockedComponent<float>(VB::kTexCoord0, q);
            const float* uvrt = buffer->GetLockedComponent<float>(VB::kTexCoord0, q + 2);
            quads.push_back({lb[0], lb[1], rt[0], rt[1], uvlb[0], uvlb[1], uvrt[0], uvrt[1]});
        }
        buffer->Unlock();
        return quads;
    }
    // The cursor bar, drawn as an outline of zero width through the cached quad: its bottom and
    // its height on screen.
    static void ExpectCursor(float x, float y, float height) {
        const Matrix44& world = GFXDeviceContext::GetCurrent()->mModel;
        EXPECT_NEAR(world.m[12], x, 1e-5f);
        EXPECT_NEAR(world.m[13], y, 1e-5f);
        EXPECT_NEAR(world.m[5], height, 1e-5f);
        EXPECT_NEAR(world.m[0], 0.0f, 1e-6f);
    }

    GFXTexture* pTexture = nullptr;
    GFXFont* pFont = nullptr;
};

TEST_F(Draw2DText, FontsAndNullTexts) {
    Options o;
    o.sText = "ab";
    EXPECT_FALSE(Draw(o, nullptr));
    EXPECT_TRUE(Text::Draw(Device(), o.vP0, o.vP1, 0.0f, nullptr, false, false, nullptr, GFXColor(), 0, 0.25f, 1, 4,
                           false, 0.0f, 0.0f, Text::kNoCursor, GFXColor(), 0, Text::kWholeRange, 0, 0, 0.0f, 0.0f, 0.0f,
                           0.0f, false, false, nullptr));
    // The device's default font stands in for a null one.
    ASSERT_TRUE(Device().SetDefaultFont(pFont));
    EXPECT_TRUE(Draw(o, nullptr));
    // A static font without texture draws nothing.
    GFXFont* bare = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &bare));
    EXPECT_FALSE(Draw(o, bare));
    bare->Release();
}

TEST_F(Draw2DText, AGlyphQuadCoversItsCellAndItsLine) {
    Options o;
    o.sText = "ab";
    const std::vector<Quad> q = Quads(o);
    ASSERT_EQ(q.size(), 2u);
    // Line height 0.5, one glyph 0.6 x 0.5 = 0.3 wide; the first line's bottom at 2 - 0.5.
    EXPECT_NEAR(q[0].fLeft, 0.0f, 1e-6f);
    EXPECT_NEAR(q[0].fRight, 0.3f, 1e-6f);
    EXPECT_NEAR(q[0].fBottom, 1.5f, 1e-6f);
    EXPECT_NEAR(q[0].fTop, 2.0f, 1e-6f);
    EXPECT_NEAR(q[1].fLeft, 0.3f, 1e-6f);
    // 'a' is cell 97: column 1, row 6 from the top.
    EXPECT_NEAR(q[0].fULeft, kCell, 1e-6f);
    EXPECT_NEAR(q[0].fURight, kCell * 1.6f, 1e-6f);
    EXPECT_NEAR(q[0].fVBottom, 1.0f - 7 * kCell, 1e-6f);
    EXPECT_NEAR(q[0].fVTop, 1.0f - 6 * kCell, 1e-6f);
}

TEST_F(Draw2DText, AlignmentsPlaceTheLine) {
    struct Case {
        u8 iAlign;
        float fLeft;
    };
    // The line is 0.6 wide in a box 2 wide; justify on a last line acts as left, 7 as left.
    const Case cases[] = {{Text::kAlignLeft, 0.0f},
                          {Text::kAlignRight, 1.4f},
                          {Text::kAlignCenter, 0.7f},
                          {Text::kAlignJustify, 0.0f},
                          {7, 0.0f}};
    for (const Case& c : cases) {
        Options o;
        o.sText = "ab";
        o.iAlign = c.iAlign;
        const std::vector<Quad> q = Quads(o);
        ASSERT_EQ(q.size(), 2u);
        EXPECT_NEAR(q[0].fLeft, c.fLeft, 1e-5f) << int(c.iAlign);
    }
}

TEST_F(Draw2DText, JustifiedLinesSpanTheBoxButParagraphEndsDoNot) {
    // Six glyphs fit a line of 4 line heights: ten wrap into 6 and 4.
    Options o;
    o.iAlign = Text::kAlignJustify;
    o.sText = "aaaaaaaaaa";
    std::vector<Quad> q = Quads(o);
    ASSERT_EQ(q.size(), 10u);
    EXPECT_NEAR(q[5].fRight, 2.0f, 1e-5f);
    EXPECT_NEAR(q[9].fRight, 1.2f, 1e-5f);
    EXPECT_NEAR(q[9].fBottom, 1.0f, 1e-5f);

    o.sText = "aaaaaa\naaaa";
    q = Quads(o);
    ASSERT_EQ(q.size(), 10u);
    EXPECT_NEAR(q[5].fRight, 1.8f, 1e-5f);
}

TEST_F(Draw2DText, VerticalCentringAndTheFifthLineCutAway) {
    Options o;
    o.sText = "a";
    o.iVertical = Text::kAlignCenter;
    std::vector<Quad> q = Quads(o);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].fBottom, 0.75f, 1e-6f);
    EXPECT_NEAR(q[0].fTop, 1.25f, 1e-6f);

    // Height 0.25 and no line spacing: four lines fill the box.
    o.iVertical = Text::kAlignTop;
    o.sText = "a\nb\nc\nd\ne";
    q = Quads(o);
    ASSERT_EQ(q.size(), 4u);
    for (u32 i = 0; i < 4; ++i) EXPECT_NEAR(q[i].fBottom, 1.5f - 0.5f * float(i), 1e-5f) << i;
    EXPECT_NEAR(q[3].fULeft, 4 * kCell, 1e-6f);
}

TEST_F(Draw2DText, OnlyTheLinesOfTwiceTheScreenAndTwoMoreAreDrawn) {
    // A box 4 high reaching below the screen, 40 lines of 0.1.
    Options o;
    o.vP0 = Vector2(-1.0f, -3.0f);
    o.fHeight = 0.025f;
    for (u32 i = 0; i < 40; ++i) o.sText += i ? "\na" : "a";
    const std::vector<Quad> q = Quads(o);
    ASSERT_EQ(q.size(), 22u);
    EXPECT_NEAR(q[21].fBottom, 3.9f - 2.1f, 1e-4f);
}

TEST_F(Draw2DText, ClipsCutTheTopAndBottomOfTheGlyphs) {
    Options o;
    o.sText = "a";
    o.fTopClip = 0.1f;
    o.fBottomClip = 0.8f;
    const std::vector<Quad> q = Quads(o);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].fTop, 1.8f, 1e-5f);
    EXPECT_NEAR(q[0].fBottom, 1.6f, 1e-5f);
    const float cell = 1.0f - 7 * kCell;
    EXPECT_NEAR(q[0].fVTop, cell + 0.6f * kCell, 1e-6f);
    EXPECT_NEAR(q[0].fVBottom, cell + 0.2f * kCell, 1e-6f);
}

TEST_F(Draw2DText, TheDisplayRangeAndRightToLeftGrowth) {
    Options o;
    o.sText = "abcdefg";
    o.iStart = 3;
    o.iEnd = 5;
    std::vector<Quad> q = Quads(o);
    ASSERT_EQ(q.size(), 7u);
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(q[i].IsZero(), i != 3 && i != 4) << i;
    EXPECT_NEAR(q[3].fLeft, 0.9f, 1e-5f);

    // Carriage returns are not numbered.
    o.sText = "ab\rcdefg";
    q = Quads(o);
    ASSERT_EQ(q.size(), 7u);
    EXPECT_NEAR(q[3].fULeft, 4 * kCell, 1e-6f);

    // Right to left: reversed, and every quad 0.01 larger on each side.
    o = Options();
    o.sText = "ab";
    o.bRightToLeft = true;
    q = Quads(o);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].fULeft, 2 * kCell, 1e-6f);
    EXPECT_NEAR(q[0].fLeft, -0.01f, 1e-6f);
    EXPECT_NEAR(q[0].fRight, 0.31f, 1e-6f);
    EXPECT_NEAR(q[0].fBottom, 1.49f, 1e-6f);
    EXPECT_NEAR(q[0].fTop, 2.01f, 1e-6f);
}

TEST_F(Draw2DText, TheCursorStandsAtItsGlyph) {
    Options o;
    o.sText = "ab";
    o.iCursor = 1;
    ASSERT_TRUE(Draw(o, pFont));
    ExpectCursor(-0.7f, 0.5f, 0.5f);
    o.iCursor = 2;
    ASSERT_TRUE(Draw(o, pFont));
    ExpectCursor(-0.4f, 0.5f, 0.5f);
    o.iAlign = Text::kAlignRight;
    o.iCursor = 0;
    ASSERT_TRUE(Draw(o, pFont));
    ExpectCursor(0.4f, 0.5f, 0.5f);

    // An empty edit box: the cursor at the edge of its alignment, a line high in the middle.
    o.sText = "";
    ASSERT_TRUE(Draw(o, pFont));
    ExpectCursor(1.0f, -0.25f, 0.5f);
    o.iAlign = Text::kAlignCenter;
    ASSERT_TRUE(Draw(o, pFont));
    ExpectCursor(0.0f, -0.25f, 0.5f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
