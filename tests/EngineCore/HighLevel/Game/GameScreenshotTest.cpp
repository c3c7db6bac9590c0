// Screenshots of a frame drawn on Mesa's llvmpipe: the files decoded by ImageMagick and djpeg, the
// resize rule, the rotations, the delivery to the host's cache or user file callback, and what
// makes a screenshot fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ImageTestTools.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::ImageBytes;
using Velmora::Test::RunTool;

const u16 kWidth = 32;
const u16 kHeight = 16;
// The frame's quadrants, packed red high.
const u32 kBottomLeft = 0xFF0000FFu, kBottomRight = 0x00FF00FFu, kTopLeft = 0x0000FFFFu, kTopRight = 0xFFFFFFFFu;

// An RGB image as ImageMagick and djpeg give it: the top row first.
struct Picture {
    unsigned iWidth = 0;
    unsigned iHeight = 0;
    ImageBytes aPixels;
    // The colour at (x, y) from the top left, packed red high with an opaque alpha.
    u32 At(unsigned x, unsigned y) const {
        const unsigned char* p = &aPixels[(size_t(y) * iWidth + x) * 3];
        return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | 0xFF;
    }
};

bool Near(u32 a, u32 b, int tolerance) {
    for (int shift : {24, 16, 8}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// Decodes a file's bytes with ImageMagick (BMP, TGA) or djpeg (JPEG).
Picture Decode(const ImageBytes& file, const std::string& format) {
    Picture picture;
    ImageBytes ppm;
    const std::string command = format == "jpg" ? "djpeg -pnm" : "convert " + format + ":- -auto-orient -depth 8 ppm:-";
    EXPECT_TRUE(RunTool(command, file, ppm)) << command;
    EXPECT_TRUE(Velmora::Test::ParsePPM(ppm, picture.iWidth, picture.iHeight, picture.aPixels)) << format;
    return picture;
}

// The four corners' colours, clockwise from the top left.
std::vector<u32> Corners(const Picture& p) {
    if (p.iWidth == 0 || p.iHeight == 0) return {};
    return {p.At(0, 0), p.At(p.iWidth - 1, 0), p.At(p.iWidth - 1, p.iHeight - 1), p.At(0, p.iHeight - 1)};
}

u32 ReadU32(const ImageBytes& bytes, size_t at) {
    return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 | u32(bytes[at + 3]) << 24;
}

class GameScreenshot : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel* kernel = Kernel::GetInstance();
        GFXDevice* device = kernel->GetGFXDevice();
        ASSERT_TRUE(device->Init(0, 0, kWidth, kHeight, false, true, 0, false, nullptr, false, false, false,
                                 bNullDevice));
        GFXRenderTarget* target = device->GetMainRenderTarget();
        kernel->SetMainRenderTarget(target);
        ASSERT_TRUE(device->SetRenderTarget(target));
        DrawQuadrants(*device, *target);
        pGame = Game::Create();
        ASSERT_NE(pGame, nullptr);
        ASSERT_NE(pGame->CreatePlayer(pGame->GetDefaultPlayerID(), 0, 0), nullptr);
        pGame->SetPlayerFileSaveCallback(&SaveFile, this);
        // The device's start reports the extensions it misses.
        Warnings().clear();
    }
    void TearDown() override {
        if (pGame) pGame->Release();
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }

    // Each quadrant cleared through the viewport of the target, as a user's view is.
    static void DrawQuadrants(GFXDevice& device, GFXRenderTarget& target) {
        const struct {
            float fX, fY;
            u32 iColor;
        } quadrants[] = {{0.0f, 0.0f, kBottomLeft}, {0.5f, 0.0f, kBottomRight}, {0.0f, 0.5f, kTopLeft},
                         {0.5f, 0.5f, kTopRight}};
        for (const auto& q : quadrants) {
            const float viewport[4] = {q.fX, q.fY, 0.5f, 0.5f};
            std::copy(viewport, viewport + 4, target.aViewport);
            device.Clear(true, false, false, true, GFXColor(q.iColor), true, true, true, true);
        }
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::copy(whole, whole + 4, target.aViewport);
        device.SetupViewport(1.0f, nullptr);
    }

    static bool SaveFile(GamePlayer* user, const String& name, const Buffer& content, void* owner) {
        GameScreenshot* test = static_cast<GameScreenshot*>(owner);
        test->iSavedUser = user->GetID();
        test->sSavedName = name.GetText();
        test->aSaved.assign(content.GetData(), content.GetData() + content.GetSize());
        return test->bAcceptFiles;
    }
    static bool CreateCacheFile(const String& name, const Buffer& content, void* owner) {
        GameScreenshot* test = static_cast<GameScreenshot*>(owner);
        test->aCacheNames.push_back(name.GetText());
        test->oFolder.WriteFile(name.GetText(), std::string(content.GetData(), content.GetData() + content.GetSize()));
        return true;
    }
    // The picture of a screenshot saved to a file.
    Picture Take(const char* name, const std::string& format, u16 width = 0, u16 height = 0) {
        aSaved.clear();
        EXPECT_TRUE(pGame->TakeScreenshot(String(name), false, width, height)) << name;
        EXPECT_EQ(sSavedName, name);
        return Decode(aSaved, format);
    }

    bool bNullDevice = false;
    Game* pGame = nullptr;
    bool bAcceptFiles = true;
    u32 iSavedUser = 0xFFFFFFFFu;
    std::string sSavedName;
    ImageBytes aSaved;
    std::vector<std::string> aCacheNames;
    Velmora::Test::TemporaryFolder oFolder;
};

struct Corner {
    unsigned iX, iY;
    u32 iColor;
};

TEST_F(GameScreenshot, EachFormatDecodesToTheFrame) {
    const std::vector<u32> corners = {kTopLeft, kTopRight, kBottomRight, kBottomLeft};
    for (const char* name : {"shot.bmp", "Shots/shot.tga", "shot.BMP"}) {
        const std::string format = std::string(name).substr(std::string(name).size() - 3);
        const Picture picture = Take(name, format == "BMP" ? "bmp" : format);
        EXPECT_EQ(picture.iWidth, kWidth) << name;
        EXPECT_EQ(picture.iHeight, kHeight) << name;
        for (unsigned y = 0; y < kHeight; ++y) {
            for (unsigned x = 0; x < kWidth; ++x) {
                const u32 expected = y < kHeight / 2 ? (x < kWidth / 2 ? kTopLeft : kTopRight)
                                                     : (x < kWidth / 2 ? kBottomLeft : kBottomRight);
                ASSERT_EQ(picture.At(x, y), expected) << name << " at " << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(iSavedUser, pGame->GetDefaultPlayerID());
    // The TGA is run-length encoded.
    Take("shot.tga", "tga");
    EXPECT_EQ(aSaved[2], 10);

    // JPEG at quality 90, whatever the extension's case.
    for (const char* name : {"shot.jpg", "shot.JPG"}) {
        const Picture picture = Take(name, "jpg");
        ASSERT_EQ(picture.iWidth, kWidth);
        ASSERT_EQ(picture.iHeight, kHeight);
        // Away from the edges between the quadrants the colours come back within the loss.
        for (const Corner& corner : {Corner{1, 1, kTopLeft}, Corner{30, 1, kTopRight}, Corner{1, 14, kBottomLeft},
                                     Corner{30, 14, kBottomRight}})
            EXPECT_TRUE(Near(picture.At(corner.iX, corner.iY), corner.iColor, 32))
                << name << " at " << corner.iX << ", " << corner.iY << ": " << std::hex
                << picture.At(corner.iX, corner.iY);
    }
}

TEST_F(GameScreenshot, ResizingAndRotationFollowTheRequestAndTheViewport) {
    struct Case {
        s16 iRotation;
        u16 iWidth, iHeight;
        unsigned iExpectedWidth, iExpectedHeight;
        std::vector<u32> aCorners;
    };
    const Case cases[] = {
        {0, 0, 0, kWidth, kHeight, {kTopLeft, kTopRight, kBottomRight, kBottomLeft}},
        // Both sizes differ: resampled.
        {0, 4, 2, 4, 2, {kTopLeft, kTopRight, kBottomRight, kBottomLeft}},
        // One size matches: not resized.
        {0, kWidth, 2, kWidth, kHeight, {kTopLeft, kTopRight, kBottomRight, kBottomLeft}},
        {0, 4, kHeight, kWidth, kHeight, {kTopLeft, kTopRight, kBottomRight, kBottomLeft}},
        // A quarter turn one way or the other exchanges the sizes; a half turn keeps them.
        {90, 0, 0, kHeight, kWidth, {kTopRight, kBottomRight, kBottomLeft, kTopLeft}},
        {-90, 0, 0, kHeight, kWidth, {kBottomLeft, kTopLeft, kTopRight, kBottomRight}},
        {180, 0, 0, kWidth, kHeight, {kBottomRight, kBottomLeft, kTopLeft, kTopRight}},
        // The size asked for is that of the image before it is turned.
        {90, 4, 2, 2, 4, {kTopRight, kBottomRight, kBottomLeft, kTopLeft}},
    };
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    for (const Case& c : cases) {
        device->oInput.iViewportRotation = c.iRotation;
        const Picture picture = Take("turned.bmp", "bmp", c.iWidth, c.iHeight);
        EXPECT_EQ(picture.iWidth, c.iExpectedWidth) << c.iRotation << " " << c.iWidth;
        EXPECT_EQ(picture.iHeight, c.iExpectedHeight) << c.iRotation << " " << c.iWidth;
        EXPECT_EQ(Corners(picture), c.aCorners) << c.iRotation << " " << c.iWidth;
    }
}

TEST_F(GameScreenshot, BMPRowsArePaddedToFourBytes) {
    // Three pixels of three bytes: rows of 12 bytes, the last 3 of them zero.
    Take("narrow.bmp", "bmp", 3, 2);
    ASSERT_EQ(aSaved.size(), 54u + 24u);
    EXPECT_EQ(aSaved[0], 'B');
    EXPECT_EQ(aSaved[1], 'M');
    EXPECT_EQ(ReadU32(aSaved, 2), 78u);
    EXPECT_EQ(ReadU32(aSaved, 10), 54u);
    EXPECT_EQ(ReadU32(aSaved, 18), 3u);
    EXPECT_EQ(ReadU32(aSaved, 22), 2u);
    EXPECT_EQ(aSaved[28], 24);
    EXPECT_EQ(ReadU32(aSaved, 34), 24u);
    for (size_t row = 0; row < 2; ++row) {
        for (size_t i = 9; i < 12; ++i) EXPECT_EQ(aSaved[54 + row * 12 + i], 0) << row << ", " << i;
    }
    const Picture picture = Decode(aSaved, "bmp");
    EXPECT_EQ(picture.iWidth, 3u);
    EXPECT_EQ(picture.iHeight, 2u);
}

TEST_F(GameScreenshot, TinyImagesStillEncodeAsJPEG) {
    const Picture picture = Take("dot.jpg", "jpg", 1, 1);
    EXPECT_EQ(picture.iWidth, 1u);
    EXPECT_EQ(picture.iHeight, 1u);
    ASSERT_GE(aSaved.size(), 2u);
    EXPECT_EQ(aSaved[0], 0xFF);
    EXPECT_EQ(aSaved[1], 0xD8);
}

TEST_F(GameScreenshot, TheCacheGetsTheImageAndALoadedTextureShowsIt) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
    kernel->SetCacheCreateFileCallback(&CreateCacheFile, this);
    // A 4 x 4 texture of that name is loaded before the screenshot.
    ImageBytes tga;
    ASSERT_TRUE(RunTool("convert -size 4x4 xc:gray -type TrueColor -depth 8 tga:-", {}, tga));
    oFolder.WriteFile("Resources/Textures/Shot.tga", std::string(tga.begin(), tga.end()));
    Resource* resource = kernel->GetResourceFactory()->GetResource(Resource::kTypeTexture, String("Shot"),
                                                                    kernel->GetDataProfileName(), false);
    ASSERT_NE(resource, nullptr);
    GFXTexture* texture = static_cast<GFXTexture*>(resource);
    EXPECT_EQ(texture->GetWidth(), 4);

    EXPECT_TRUE(pGame->TakeScreenshot(String("Shot.jpg"), true, 0, 0));
    ASSERT_EQ(aCacheNames, std::vector<std::string>{"Resources/Textures/Shot.jpg"});
    for (int frames = 0; kernel->GetResourceFactory()->FlushLoadPendingResources() != 0 && frames < 20000; ++frames)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(texture->GetWidth(), kWidth);
    EXPECT_EQ(texture->GetHeight(), kHeight);
    texture->Release();

    // Without an extension the cache gets a run-length encoded TGA under the name and ".tga".
    EXPECT_TRUE(pGame->TakeScreenshot(String("Plain"), true, 0, 0));
    ASSERT_EQ(aCacheNames.size(), 2u);
    EXPECT_EQ(aCacheNames[1], "Resources/Textures/Plain.tga");
    const std::string plain = Velmora::Test::TemporaryFolder::ReadFile(oFolder / aCacheNames[1]);
    ASSERT_GT(plain.size(), 18u);
    EXPECT_EQ(plain[2], 10);
    EXPECT_TRUE(aSaved.empty());
    kernel->SetCacheCreateFileCallback(nullptr, nullptr);
}

TEST_F(GameScreenshot, BadRequestsFail) {
    const struct {
        const char* szName;
        bool bToCache;
    } refused[] = {
        {"shot.png", false}, {"shot", false},         {"../shot.bmp", false}, {"/tmp/shot.bmp", false},
        {"a/../b.tga", true}, {"", false},            {"bmp", false},
        // The cache refuses what it is not given a callback for.
        {"shot.tga", true},
    };
    for (const auto& r : refused) EXPECT_FALSE(pGame->TakeScreenshot(String(r.szName), r.bToCache, 0, 0)) << r.szName;
    EXPECT_TRUE(sSavedName.empty());

    // A host that does not keep the file.
    bAcceptFiles = false;
    EXPECT_FALSE(pGame->TakeScreenshot(String("shot.bmp"), false, 0, 0));
    bAcceptFiles = true;

    // No main render target.
    Kernel::GetInstance()->SetMainRenderTarget(nullptr);
    EXPECT_FALSE(pGame->TakeScreenshot(String("shot.bmp"), false, 0, 0));
    Kernel::GetInstance()->SetMainRenderTarget(Kernel::GetInstance()->GetGFXDevice()->GetMainRenderTarget());

    // Without the user file callback, or without the default user, even the cache is refused.
    Kernel::GetInstance()->SetCacheCreateFileCallback(&CreateCacheFile, this);
    pGame->SetPlayerFileSaveCallback(nullptr, nullptr);
    EXPECT_FALSE(pGame->TakeScreenshot(String("shot.tga"), true, 0, 0));
    pGame->SetPlayerFileSaveCallback(&SaveFile, this);
    ASSERT_TRUE(pGame->DestroyPlayer(pGame->GetDefaultPlayerID()));
    EXPECT_FALSE(pGame->TakeScreenshot(String("shot.tga"), true, 0, 0));
    EXPECT_TRUE(aCacheNames.empty());
    Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
    EXPECT_TRUE(Warnings().empty());
}

class GameScreenshotNull : public GameScreenshot {
protected:
    void SetUp() override {
        bNullDevice = true;
        GameScreenshot::SetUp();
    }
};

TEST_F(GameScreenshotNull, TheNullDeviceHasNothingToCapture) {
    EXPECT_FALSE(pGame->TakeScreenshot(String("shot.bmp"), false, 0, 0));
    EXPECT_TRUE(sSavedName.empty());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
