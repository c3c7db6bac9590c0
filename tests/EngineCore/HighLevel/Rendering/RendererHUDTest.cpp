// The users' HUDs drawn over the frame on Mesa's llvmpipe at 640 x 480, read back: colours faded
// by opacity, boxes placed by origin, clipped by containers and culled off screen, progress bars,
// slider thumbs, labels and secure edits, lists (rows, scrolling, scroll bar caps, cells), the
// queue's references in plain and stereo frames, offscreen outputs drawn into render maps, and the
// inputs that must draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTemporaryTextureMaker.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererFixture.h"
#include "tests/support/FakeVideoSource.h"

namespace Velmora {
namespace EngineCore {

// Fixes the edit cursors' blink time.
struct RendererHUDTestSeam {
    static void SetBlinkElapsed(RendererHUDManager& manager, float seconds) {
        manager.fBlinkElapsedOverride = seconds;
    }
};

namespace {

const u16 kW = 640, kH = 480;
// Installed by fonts-dejavu-core.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One channel of a 2D colour (its red, green and blue doubled) blended with alpha over dst.
int BlendChannel(u32 colour, int alpha, int dst) {
    const float src = std::min(255.0f, 2.0f * float(colour));
    return int(std::lround(src * float(alpha) / 255.0f + float(dst) * (1.0f - float(alpha) / 255.0f)));
}
// The drawn red, green and blue over black, as 0xRRGGBB.
u32 OverBlack(u32 rgba, int alpha) {
    u32 out = 0;
    for (int shift = 24; shift >= 8; shift -= 8)
        out = (out << 8) | u32(BlendChannel((rgba >> shift) & 0xFFu, alpha, 0));
    return out;
}
// Pixel of a HUD point.
int PixelX(float x) { return int((x + 1.0f) * 0.5f * kW); }
int PixelY(float y) { return int((y + 1.0f) * 0.5f * kH); }

class RendererHUD : public RendererFixture {
protected:
    void SetUp() override {
        SetUpWithSize(kW, kH);
        // The HUD's aspect is that of the kernel's main target.
        Kernel::GetInstance()->SetMainRenderTarget(pTarget);
        ASSERT_TRUE(Alloc(pTree, true, "tests/RendererHUD", __LINE__, Memory::kCategoryHUD));
        pManager = pRenderer->GetHUDManager();
        ASSERT_NE(pManager, nullptr);
        RendererHUDTestSeam::SetBlinkElapsed(*pManager, 0.0f);
    }
    void TearDown() override {
        if (pManager) pManager->EmptyQueries();
        if (pTree) pTree->Release();
        for (GFXTexture* texture : aTextures) texture->Release();
        if (pFont) pFont->Release();
        Kernel::GetInstance()->SetMainRenderTarget(nullptr);
        RendererFixture::TearDown();
    }
    // A component of the type with its box and background, no border.
    HUDElement* Add(HUDElement::Type type, const Vector2& position, const Vector2& size, u32 background,
                    HUDElement* parent = nullptr) {
        HUDElement* element = pTree->CreateElement(type, nullptr);
        EXPECT_NE(element, nullptr);
        element->SetPosition(position);
        element->SetSize(size);
        element->SetBackgroundColor(GFXColor(background));
        element->SetBorderColor(GFXColor(0u));
        if (parent) parent->ContainerAddChild(element);
        return element;
    }
    GFXFont* Font() {
        if (!pFont && GFXFont::Create(GFXFont::kFontTypeDynamic, &pFont)) {
            pFont->DynamicFontSetPreferredTextureSize(256);
            EXPECT_TRUE(pFont->DynamicFontImportData(String(kFontPath)));
        }
        return pFont;
    }
    // One frame without a scene (cleared black) with the tree queued.
    void DrawFrame() {
        pManager->DrawTree(pTree);
        ASSERT_TRUE(pRenderer->Draw(nullptr, true));
    }
    static u32 RGB(int x, int y) { return ReadPixel(x, y) >> 8; }
    // The red, green and blue of a rectangle of pixels.
    static std::vector<u32> Block(int x0, int y0, int x1, int y1) {
        std::vector<u32> out;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.push_back(RGB(x, y));
        return out;
    }
    static bool Near(u32 got, u32 expected, int tolerance = 2) {
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs(int((got >> shift) & 0xFFu) - int((expected >> shift) & 0xFFu)) > tolerance) return false;
        return true;
    }

    // A 4 x 4 texture of one colour (0xRRGGBBAA), released by the fixture.
    GFXTexture* Solid(u32 rgba) {
        std::vector<u8> texels;
        for (int i = 0; i < 16; ++i)
            for (int shift = 24; shift >= 0; shift -= 8) texels.push_back(u8(rgba >> shift));
        GFXTexture* texture = GFXTemporaryTextureMaker::GetInstance()->CreateTexture(4, 4, texels.data());
        EXPECT_NE(texture, nullptr);
        if (texture) aTextures.push_back(texture);
        return texture;
    }
    // A list over the middle of the screen (HUD -0.5 to 0.5 both ways) with rows a quarter of its
    // height, a scroll bar a tenth of its width with arrows a tenth of its height, count items of
    // one column, and even, odd, selected, bar, arrow and thumb colours that draw red, green,
    // blue, grey, yellow and cyan at half intensity doubled.
    HUDElement* AddList(u32 count) {
        HUDElement* list = Add(HUDElement::kTypeList, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0u);
        list->ListSetItemsHeight(0.25f);
        list->ListSetVScrollBarWidth(0.1f);
        list->ListSetVScrollBarArrowsHeight(0.1f);
        list->ListSetItemsBackgroundColorEven(GFXColor(0x400000FFu));
        list->ListSetItemsBackgroundColorOdd(GFXColor(0x004000FFu));
        list->ListSetItemsBackgroundColorSelected(GFXColor(0x000040FFu));
        list->ListSetScrollBarBackgroundColor(GFXColor(0x404040FFu));
        list->ListSetScrollBarArrowColor(GFXColor(0x404000FFu));
        list->ListSetScrollBarForegroundColor(GFXColor(0x004040FFu));
        list->ListAddColumn();
        for (u32 i = 0; i < count; ++i) list->ListAddItem(String(""), nullptr);
        return list;
    }

    // A HUD built on an empty tree, drawn, and pixels named with the colours they must show.
    struct Probe {
        float x, y;
        u32 iExpected;
    };
    struct Case {
        const char* sName;
        std::function<void()> fBuild;
        std::vector<Probe> aProbes;
    };
    template <size_t N>
    void ExpectProbes(const Case (&cases)[N], int tolerance) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sName);
            pTree->Reset();
            c.fBuild();
            DrawFrame();
            for (const Probe& p : c.aProbes) {
                const u32 got = RGB(PixelX(p.x), PixelY(p.y));
                EXPECT_TRUE(Near(got, p.iExpected, tolerance))
                    << "at (" << p.x << ", " << p.y << ") " << std::hex << got << " not " << p.iExpected;
            }
        }
    }

    HUDTree* pTree = nullptr;
    RendererHUDManager* pManager = nullptr;
    GFXFont* pFont = nullptr;
    std::vector<GFXTexture*> aTextures;
};

// Each case builds a HUD and names pixels with the colours the drawing rules give them over the
// black frame.
TEST_F(RendererHUD, ComponentsAreDrawnByTheirBoxOpacityClipAndKind) {
    const u32 kBlackRGB = 0x000000u;
    const Case cases[] = {
        {"default background: alpha 204 counted twice is 163",
         [&] { Add(HUDElement::kTypePicture, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0x444444CCu); },
         {{0.0f, 0.0f, OverBlack(0x444444CCu, 163)}, {0.8f, 0.8f, kBlackRGB}}},
        {"opacity 128 under a parent at 0.5: alphas 64 and 16",
         [&] {
             HUDElement* parent = Add(HUDElement::kTypeContainer, Vector2(0.0f, 0.0f), Vector2(2.0f, 2.0f), 0u);
             parent->SetOpacity(128);
             Add(HUDElement::kTypePicture, Vector2(-0.5f, 0.0f), Vector2(0.5f, 0.5f), 0xFF0000FFu, parent)
                 ->SetOpacity(128);
             Add(HUDElement::kTypePicture, Vector2(0.5f, 0.0f), Vector2(0.5f, 0.5f), 0xFF000080u, parent)
                 ->SetOpacity(128);
         },
         {{-0.5f, 0.0f, OverBlack(0xFF0000FFu, 64)}, {0.5f, 0.0f, OverBlack(0xFF0000FFu, 16)}}},
        {"top-left origin at (-1, 1), size (1, 1): the upper left quarter",
         [&] {
             Add(HUDElement::kTypePicture, Vector2(-1.0f, 1.0f), Vector2(1.0f, 1.0f), 0x00FF00FFu)
                 ->SetOrigin(HUDElement::kOriginTopLeft);
         },
         {{-0.5f, 0.5f, 0x00FF00u}, {-0.02f, 0.02f, 0x00FF00u}, {0.02f, 0.5f, kBlackRGB}, {-0.5f, -0.02f, kBlackRGB}}},
        {"a clipping container cuts its child's outside half",
         [&] {
             HUDElement* box = Add(HUDElement::kTypeContainer, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0u);
             box->ContainerSetClipChildren(true);
             // Child box in HUD space: x 0.25 to 0.75, the container ends at 0.5.
             Add(HUDElement::kTypePicture, Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f), 0x0000FFFFu, box);
         },
         {{0.375f, 0.0f, 0x0000FFu}, {0.625f, 0.0f, kBlackRGB}}},
        {"progress 0 draws no bar, 255 the whole",
         [&] {
             HUDElement* empty = Add(HUDElement::kTypeProgress, Vector2(0.0f, 0.5f), Vector2(1.0f, 0.4f), 0xFF0000FFu);
             empty->ProgressSetValue(0);
             HUDElement* full = Add(HUDElement::kTypeProgress, Vector2(0.0f, -0.5f), Vector2(1.0f, 0.4f), 0xFF0000FFu);
             full->ProgressSetValue(255);
         },
         {{-0.45f, 0.5f, kBlackRGB}, {0.0f, 0.5f, kBlackRGB}, {-0.45f, -0.5f, 0xFF0000u}, {0.45f, -0.5f, 0xFF0000u}}},
        {"a box wholly right of x = 1 draws nothing, its children included",
         [&] {
             HUDElement* away = Add(HUDElement::kTypeContainer, Vector2(3.0f, 0.0f), Vector2(1.0f, 1.0f), 0xFF0000FFu);
             // Its own position would bring the child back to the screen's centre.
             Add(HUDElement::kTypePicture, Vector2(-6.0f, 0.0f), Vector2(1.0f, 1.0f), 0x00FF00FFu, away);
         },
         {{0.0f, 0.0f, kBlackRGB}, {0.95f, 0.0f, kBlackRGB}}},
        {"a label without font draws its background only; null images draw solid",
         [&] {
             HUDElement* label = Add(HUDElement::kTypeLabel, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0x0000FFFFu);
             label->SetText(String("W"));
             label->LabelSetIcon(nullptr);
             label->SetBackgroundImage(nullptr);
         },
         {{0.0f, 0.0f, 0x0000FFu}, {0.1f, 0.1f, 0x0000FFu}}},
    };
    ExpectProbes(cases, 2);
}

// A 0 to 255 slider's thumb (as high as the slider, square on screen) touches the left edge at 0
// and the right edge at 255.
TEST_F(RendererHUD, TheSliderThumbRunsFromEdgeToEdge) {
    HUDElement* slider = Add(HUDElement::kTypeSlider, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.25f), 0u);
    slider->SliderSetRange(0, 255);
    slider->SetForegroundColor(GFXColor(0x808080FFu));
    const int left = PixelX(-0.5f), right = PixelX(0.5f), y = PixelY(0.0f);
    // The thumb is h x (1 / aspect) wide: 0.25 x 480 / 640 of the HUD's 2 units, in pixels.
    const int thumb = int(0.25f * 0.75f * 0.5f * kW);
    const struct {
        s16 iValue;
        int iInside, iOutside, iFarInside;
    } cases[] = {{0, left + 2, left - 3, left + thumb + 4}, {255, right - 3, right + 2, right - thumb - 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iValue);
        slider->SliderSetValue(c.iValue);
        DrawFrame();
        EXPECT_EQ(RGB(c.iInside, y), 0xFFFFFFu);
        EXPECT_EQ(RGB(c.iOutside, y), 0u);
        EXPECT_EQ(RGB(c.iFarInside, y), 0u);
    }
}

// Text: a label of one character is drawn, an empty one only its background; a secure edit of one
// two-byte character shows what a label reading "**" shows.
TEST_F(RendererHUD, LabelsAndSecureEditsWriteTheirText) {
    ASSERT_NE(Font(), nullptr);
    const int x0 = PixelX(-0.5f) + 2, x1 = PixelX(0.5f) - 2, y0 = PixelY(-0.25f) + 2, y1 = PixelY(0.25f) - 2;
    auto text = [&](HUDElement::Type type, const char* value, bool secure) {
        pTree->Reset();
        HUDElement* e = Add(type, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.5f), 0x000000FFu);
        e->SetFont(Font());
        e->SetTextEncoding(HUDElement::kEncodingUTF8);
        e->SetTextAlignment(HUDElement::kAlignCenter, HUDElement::kAlignCenter);
        e->SetTextHeight(0.8f);
        if (type == HUDElement::kTypeEdit) {
            e->EditSetSecure(secure);
            e->EditSetText(String(value));
        } else {
            e->SetText(String(value));
        }
        DrawFrame();
        return Block(x0, y0, x1, y1);
    };
    const std::vector<u32> empty = text(HUDElement::kTypeLabel, "", false);
    EXPECT_TRUE(std::all_of(empty.begin(), empty.end(), [](u32 p) { return p == 0u; }));
    const std::vector<u32> one = text(HUDElement::kTypeLabel, "W", false);
    EXPECT_TRUE(std::any_of(one.begin(), one.end(), [](u32 p) { return p != 0u; }));
    const std::vector<u32> stars = text(HUDElement::kTypeLabel, "**", false);
    EXPECT_TRUE(std::any_of(stars.begin(), stars.end(), [](u32 p) { return p != 0u; }));
    // One asterisk per byte, not per character nor per byte with the terminator.
    EXPECT_EQ(text(HUDElement::kTypeEdit, "\xC3\xA9", true), stars);
    EXPECT_NE(text(HUDElement::kTypeLabel, "***", false), stars);
}

// A video-capture view shows the camera's latest frame: an 8 x 8 frame of blue with a red
// top-left pixel (alpha 200), each of its texels 40 x 30 pixels on screen, mirrored unless the
// device is told otherwise.
TEST_F(RendererHUD, AVideoCaptureViewShowsTheCamerasFrame) {
    Velmora::Test::FakeVideoSource camera;
    VIDDevice& video = *Kernel::GetInstance()->GetVIDDevice();
    const u16 width = video.CaptureGetDesiredWidth(), height = video.CaptureGetDesiredHeight();
    video.CaptureSetDesiredWidth(8);
    video.CaptureSetDesiredHeight(8);
    Add(HUDElement::kTypeVideoCapture, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0u);
    video.CaptureSetDesiredWidth(width);
    video.CaptureSetDesiredHeight(height);
    ASSERT_TRUE(camera.IsRunning());
    ASSERT_EQ(camera.iWidth, 8);

    // Before any frame nothing but black.
    DrawFrame();
    EXPECT_EQ(RGB(PixelX(0.0f), PixelY(0.0f)), 0u);
    // The centres of the corner texels.
    const int left = PixelX(-0.5f) + 20, right = PixelX(0.5f) - 20, top = PixelY(0.5f) - 15,
              bottom = PixelY(-0.5f) + 15;
    const struct {
        bool bMirrored;
        int iRedX;
    } cases[] = {{true, right}, {false, left}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bMirrored);
        video.CaptureSetHorizontalFlip(c.bMirrored);
        camera.Deliver(Velmora::Test::RedCornerFrame(Platform::Linux::kVideoFrameFormatBGRA32, 8, 8));
        DrawFrame();
        EXPECT_EQ(RGB(PixelX(0.0f), PixelY(0.0f)), 0x0000FFu);
        for (int x : {left, right})
            for (int y : {top, bottom}) {
                // Red at alpha 200 over black, or the frame's blue; the pixel's centre is half a
                // pixel off the texel's, which the filtering blends with its neighbour a little.
                const u32 expected = x == c.iRedX && y == top ? 0xC80000u : 0x0000FFu;
                EXPECT_TRUE(Near(RGB(x, y), expected, 8)) << x << ", " << y << ": " << std::hex << RGB(x, y);
            }
        // Outside the view the frame is black.
        EXPECT_EQ(RGB(PixelX(-0.5f) - 3, PixelY(0.0f)), 0u);
    }
    video.CaptureSetHorizontalFlip(true);
}

// A tree queued twice is drawn once and held once; the frame gives the reference back. In stereo
// mode 1 both halves show the HUD and the reference comes back after the pair.
TEST_F(RendererHUD, TheQueueHoldsOneReferencePerTreeInPlainAndStereoFrames) {
    Add(HUDElement::kTypePicture, Vector2(0.0f, 0.0f), Vector2(0.4f, 0.4f), 0x00FF00FFu);
    // A blended element drawn twice would come out brighter.
    Add(HUDElement::kTypePicture, Vector2(0.0f, 0.6f), Vector2(0.4f, 0.2f), 0xFF000080u);
    const u32 before = pTree->GetRefCount();
    pManager->DrawTree(pTree);
    pManager->DrawTree(pTree);
    pManager->DrawTree(nullptr);
    EXPECT_EQ(pManager->GetQueuedTreeCount(), 1u);
    EXPECT_EQ(pTree->GetRefCount(), before + 1);
    ASSERT_TRUE(pRenderer->Draw(nullptr, true));
    EXPECT_EQ(pTree->GetRefCount(), before);
    EXPECT_EQ(pManager->GetQueuedTreeCount(), 0u);
    EXPECT_TRUE(Near(RGB(PixelX(0.0f), PixelY(0.6f)), OverBlack(0xFF000080u, 64)));

    pManager->DrawTree(pTree);
    const Vector2 none(0.0f, 0.0f), one(1.0f, 1.0f);
    ASSERT_TRUE(pRenderer->DrawStereo(nullptr, 0.1f, 1.0f, none, Vector4(0.0f, 0.0f, 0.0f, 0.0f), one, 1, true));
    EXPECT_EQ(pTree->GetRefCount(), before);
    EXPECT_EQ(pManager->GetQueuedTreeCount(), 0u);
    EXPECT_FLOAT_EQ(pManager->Get2DAspectScale(), 1.0f);
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half);
        EXPECT_EQ(RGB(kW / 4 + half * kW / 2, kH / 2), 0x00FF00u);
        // Between the halves' centres only the black frame.
        EXPECT_EQ(RGB(half * kW / 2 + 4, kH / 2), 0u);
    }
}

// Inputs that must draw nothing and fault nowhere.
TEST_F(RendererHUD, BadInputsDrawNothing) {
    // A viewport of no height: aspect 0, no division.
    pTarget->aViewport[3] = 0.0f;
    pManager->DrawTree(pTree);
    EXPECT_TRUE(pManager->Draw(true));
    EXPECT_EQ(pManager->GetAspectRatio(), 0.0f);
    EXPECT_EQ(pManager->GetInverseAspectRatio(), 0.0f);
    pTarget->aViewport[3] = 1.0f;

    // Without a renderer nothing is drawn and the queue stays for the caller.
    RendererHUDManager alone;
    const u32 before = pTree->GetRefCount();
    alone.DrawTree(pTree);
    alone.DrawText(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), "text", nullptr, 0);
    EXPECT_TRUE(alone.Draw(true));
    EXPECT_EQ(alone.GetQueuedTreeCount(), 1u);
    EXPECT_EQ(alone.GetQueuedTextCount(), 1u);
    alone.DrawTreeElement(nullptr, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 1.0f, nullptr, 0.0f, 0.0f, 0.0f, 0.0f);
    alone.Reset();
    EXPECT_EQ(pTree->GetRefCount(), before);
    // A null component through the renderer's manager.
    pManager->DrawTreeElement(nullptr, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 1.0f, nullptr, 0.0f, 0.0f, 0.0f,
                              0.0f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora

namespace Velmora {
namespace EngineCore {
namespace {

// Lists, probed on their rows (x -0.2) and their scroll bar (x 0.45): rows in the even, odd and
// selected colours, cut by the scroll position; the scroll bar's background caps (black images)
// as the images present decide; the thumb's caps; cells showing a component before an icon.
TEST_F(RendererHUD, ListsDrawRowsScrollBarAndCells) {
    const u32 red = 0x800000u, green = 0x008000u, blue = 0x000080u, grey = 0x808080u, yellow = 0x808000u,
              cyan = 0x008080u, black = 0u;
    const u32 kCapBlack = 0x000000FFu;
    const Case cases[] = {
        {"even, odd and selected rows; arrows; the thumb over the whole track",
         [&] { AddList(4)->ListSelectItemAt(3, true); },
         {{-0.2f, 0.375f, red}, {-0.2f, 0.125f, green}, {-0.2f, -0.125f, red}, {-0.2f, -0.375f, blue},
          {0.45f, 0.45f, yellow}, {0.45f, -0.45f, yellow}, {0.45f, 0.0f, cyan}, {0.45f, 0.38f, cyan}}},
        {"half of the first row scrolled above the top: cut at half its height",
         [&] {
             HUDElement* list = AddList(8);
             // Content 2 list heights: 0.0625 of it is half a row.
             list->ListSetVScrollPos(0.0625f);
         },
         {{-0.2f, 0.44f, red}, {-0.2f, 0.35f, green}, {-0.2f, 0.2f, green}, {-0.2f, 0.1f, red},
          {-0.2f, 0.53f, black}}},
        {"bar caps with top and bottom images",
         [&] {
             HUDElement* list = AddList(16);
             list->ListSetScrollBarForegroundColor(GFXColor(0u));
             list->ListSetScrollBarBackgroundTopImage(Solid(kCapBlack));
             list->ListSetScrollBarBackgroundBottomImage(Solid(kCapBlack));
         },
         {{0.45f, 0.35f, black}, {0.45f, 0.0f, grey}, {0.45f, 0.25f, grey}, {0.45f, -0.35f, black},
          {0.45f, -0.25f, grey}}},
        {"top cap only: the middle runs down to the bottom arrow",
         [&] {
             HUDElement* list = AddList(16);
             list->ListSetScrollBarForegroundColor(GFXColor(0u));
             list->ListSetScrollBarBackgroundTopImage(Solid(kCapBlack));
         },
         {{0.45f, 0.35f, black}, {0.45f, 0.0f, grey}, {0.45f, -0.35f, grey}}},
        {"bottom cap only: the middle runs up to the top arrow",
         [&] {
             HUDElement* list = AddList(16);
             list->ListSetScrollBarForegroundColor(GFXColor(0u));
             list->ListSetScrollBarBackgroundBottomImage(Solid(kCapBlack));
         },
         {{0.45f, 0.35f, grey}, {0.45f, -0.35f, black}, {0.45f, -0.25f, grey}}},
        {"no cap: the middle covers the background area",
         [&] { AddList(16)->ListSetScrollBarForegroundColor(GFXColor(0u)); },
         {{0.45f, 0.35f, grey}, {0.45f, -0.35f, grey}, {0.45f, 0.0f, grey}}},
        {"thumb with a top image: the cap is an arrow high, the middle below it",
         [&] {
             // Thumb at the top of the track, 0.2 high: HUD 0.2 to 0.4.
             AddList(16)->ListSetScrollBarForegroundTopImage(Solid(kCapBlack));
         },
         {{0.45f, 0.35f, black}, {0.45f, 0.25f, cyan}, {0.45f, 0.0f, grey}}},
        {"cells: a component before its text, an icon as high as the row, centred",
         [&] {
             HUDElement* list = AddList(1);
             list->ListAddColumn();
             list->ListAddColumn();
             list->ListSetColumnWidth(0, 0.5f);
             list->ListSetColumnWidth(1, 0.25f);
             list->ListSetColumnWidth(2, 0.25f);
             list->ListSetItemTextAt(0, 0, String("hidden"));
             HUDElement* cell = Add(HUDElement::kTypePicture, Vector2(0.0f, 0.0f), Vector2(2.0f, 2.0f), 0x00FF00FFu);
             list->ListSetItemChildAt(0, 0, cell);
             list->ListSetItemIconAt(0, 1, Solid(0xFFFFFFFFu));
         },
         // Cells: x -0.5 to -0.05, -0.05 to 0.175 (icon 0.1875 wide about 0.0625), 0.175 to 0.4.
         {{-0.45f, 0.375f, 0x00FF00u}, {-0.1f, 0.375f, 0x00FF00u}, {0.0625f, 0.375f, 0xFFFFFFu},
          {-0.04f, 0.375f, red}, {0.3f, 0.375f, red}}},
        {"no column, and rows whose cells are shorter than the columns",
         [&] {
             HUDElement* bare = Add(HUDElement::kTypeList, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0u);
             bare->ListSetItemsHeight(0.25f);
             bare->ListSetItemsBackgroundColorEven(GFXColor(0x400000FFu));
             bare->ListAddItem(String("a"), nullptr);
             HUDElement* wide = AddList(2);
             wide->SetPosition(Vector2(0.0f, 3.0f));
             for (int i = 0; i < 5; ++i) wide->ListAddColumn();
         },
         {{-0.2f, 0.375f, red}}},
    };
    ExpectProbes(cases, 3);
}

// A cell's component, placed by LocalToGlobal, has its centre inside the cell it is drawn in.
TEST_F(RendererHUD, ACellComponentsCentreLiesInItsDrawnCell) {
    HUDElement* list = AddList(4);
    list->ListAddColumn();
    list->ListSetColumnWidth(0, 0.5f);
    list->ListSetColumnWidth(1, 0.5f);
    HUDElement* cell = Add(HUDElement::kTypePicture, Vector2(0.0f, 0.0f), Vector2(2.0f, 2.0f), 0x00FF00FFu);
    list->ListSetItemChildAt(2, 1, cell);
    DrawFrame();
    const Vector2 centre = cell->LocalToGlobal(Vector2(0.0f, 0.0f), pTree->GetInverseAspectRatio());
    // Row 2 spans y 0 to -0.25, column 1 x -0.05 to 0.4.
    EXPECT_NEAR(centre.x, 0.175f, 1e-4f);
    EXPECT_NEAR(centre.y, -0.125f, 1e-4f);
    EXPECT_TRUE(Near(RGB(PixelX(centre.x), PixelY(centre.y)), 0x00FF00u));
    EXPECT_TRUE(Near(RGB(PixelX(-0.2f), PixelY(centre.y)), 0x800000u));
}

// Texts in the list's foreground colour, a selected row's in the selected foreground colour, and
// none in a cell whose component is drawn instead.
TEST_F(RendererHUD, ListTextsTakeTheirRowsColour) {
    ASSERT_NE(Font(), nullptr);
    HUDElement* list = AddList(0);
    for (u32 i = 0; i < 3; ++i) list->ListAddItem(String("WWW"), nullptr);
    list->ListSetTextFont(Font());
    list->ListSetTextHeight(0.8f);
    list->SetForegroundColor(GFXColor(0xFF0000FFu));
    list->ListSetItemsForegroundColorSelected(GFXColor(0x00FF00FFu));
    list->ListSetItemsBackgroundColorEven(GFXColor(0u));
    list->ListSetItemsBackgroundColorOdd(GFXColor(0u));
    list->ListSetItemsBackgroundColorSelected(GFXColor(0u));
    list->ListSelectItemAt(1, true);
    list->ListSetItemChildAt(2, 0, Add(HUDElement::kTypePicture, Vector2(0.0f, 0.0f), Vector2(2.0f, 2.0f), 0x0000FFFFu));
    DrawFrame();
    // Rows: y 0.25 to 0.5, 0 to 0.25, -0.25 to 0; the items run from x -0.5 to 0.4.
    const auto row = [&](float top) {
        return Block(PixelX(-0.48f), PixelY(top - 0.24f), PixelX(0.38f), PixelY(top - 0.01f));
    };
    const auto has = [](const std::vector<u32>& pixels, u32 mask) {
        return std::any_of(pixels.begin(), pixels.end(), [mask](u32 p) { return (p & mask) != 0u; });
    };
    const std::vector<u32> plain = row(0.5f), selected = row(0.25f), cell = row(0.0f);
    EXPECT_TRUE(has(plain, 0xFF0000u));
    EXPECT_FALSE(has(plain, 0x00FFFFu));
    EXPECT_TRUE(has(selected, 0x00FF00u));
    EXPECT_FALSE(has(selected, 0xFF00FFu));
    EXPECT_TRUE(std::all_of(cell.begin(), cell.end(), [&](u32 p) { return Near(p, 0x0000FFu); }));
}

// A component routed into an offscreen output shows in its render map's texture and not on the
// screen, drawn straight into the texture or through the frame buffer and a copy; returned, it
// shows on the screen again.
TEST_F(RendererHUD, RoutedComponentsAreDrawnIntoTheirRenderMap) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    ASSERT_NE(factory, nullptr);
    GFXRenderMap* map =
        static_cast<GFXRenderMap*>(factory->CreatePersistantResource(Resource::kTypeRenderMap, String("HUDScreen")));
    ASSERT_NE(map, nullptr);
    map->SetDesiredWidth(64);
    map->SetDesiredHeight(64);
    HUDElement* picture = Add(HUDElement::kTypePicture, Vector2(0.0f, 0.0f), Vector2(2.0f, 2.0f), 0x00FF00FFu);
    const u8 framebufferObjects = pDevice->oCaps.bFrameBufferObjects;
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "by copy");
        pDevice->oCaps.bFrameBufferObjects = direct ? framebufferObjects : 0;
        ASSERT_TRUE(pTree->SetElementOffscreenOutput(picture, String("HUDScreen")));
        DrawFrame();
        EXPECT_TRUE(Near(RGB(kW / 2, kH / 2), 0x000000u));
        const GFXTexture* texture = map->GetColorTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(Near(ReadTexelAt(texture, texture->GetWidth() / 2, texture->GetHeight() / 2) >> 8, 0x00FF00u));
        // Disabled, the output keeps the component off the screen and leaves its texture alone.
        EXPECT_TRUE(pTree->EnableOffscreenOutput(String("HUDScreen"), false));
        DrawFrame();
        EXPECT_TRUE(Near(RGB(kW / 2, kH / 2), 0x000000u));
        ASSERT_TRUE(pTree->SetElementOffscreenOutput(picture, String()));
        DrawFrame();
        EXPECT_TRUE(Near(RGB(kW / 2, kH / 2), 0x00FF00u));
    }
    pDevice->oCaps.bFrameBufferObjects = framebufferObjects;
    map->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
