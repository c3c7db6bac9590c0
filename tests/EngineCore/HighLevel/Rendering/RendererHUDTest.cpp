// The users' HUDs drawn over the frame on Mesa's llvmpipe at 640 x 480, read back: colours faded
// by opacity, boxes placed by origin, clipped by containers and culled off screen, progress bars,
// slider thumbs, labels and secure edits, the queue's references in plain and stereo frames, and
// the inputs that must draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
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

    HUDTree* pTree = nullptr;
    RendererHUDManager* pManager = nullptr;
    GFXFont* pFont = nullptr;
};

// Each case builds a HUD and names pixels with the colours the drawing rules give them over the
// black frame.
TEST_F(RendererHUD, ComponentsAreDrawnByTheirBoxOpacityClipAndKind) {
    struct Probe {
        float x, y;
        u32 iExpected;
    };
    struct Case {
        const char* sName;
        std::function<void()> fBuild;
        std::vector<Probe> aProbes;
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        pTree->Reset();
        c.fBuild();
        DrawFrame();
        for (const Probe& p : c.aProbes) {
            const u32 got = RGB(PixelX(p.x), PixelY(p.y));
            EXPECT_TRUE(Near(got, p.iExpected)) << "at (" << p.x << ", " << p.y << ") " << std::hex << got << " not "
                                                << p.iExpected;
        }
    }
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
