// Render maps: their sizing by the frame buffer or the desired size, with and without rendering
// into textures, the failures that leave a colour texture alone or none, a clear drawn through
// the render-to-texture object on llvmpipe, and their files.
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXTexture T;
using Velmora::Test::LogRecorder;
using Velmora::Test::RecordBytes;

std::string AsString(const RecordBytes& bytes) { return std::string(bytes.Get().begin(), bytes.Get().end()); }

class RenderMapTest : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(GFXRenderMap::Create(&pMap));
        pMap->SetName(String("Mirror"));
    }
    void TearDown() override {
        if (pMap) pMap->Release();
        Kernel::GetInstance()->SetWorkPath(String(""));
        GFXTextureTestBase::TearDown();
    }
    static ResourceFactory* Factory() { return Kernel::GetInstance()->GetResourceFactory(); }
    static std::string Resized(int w, int h, int desiredW, int desiredH) {
        return "2:Resized RenderMap 'Mirror' : " + std::to_string(w) + "x" + std::to_string(h) +
               " (desired : " + std::to_string(desiredW) + "x" + std::to_string(desiredH) + ")";
    }

    Velmora::Test::TemporaryFolder oFolder;
    GFXRenderMap* pMap = nullptr;
};

class RenderMapNull : public RenderMapTest {
protected:
    void SetUp() override {
        RenderMapTest::SetUp();
        ASSERT_TRUE(StartDevice(true));
    }
};

class RenderMapGL : public RenderMapTest {
protected:
    void SetUp() override {
        RenderMapTest::SetUp();
        ASSERT_TRUE(StartDevice(false));
        ASSERT_TRUE(Device().oCaps.bFrameBufferObjects);
    }
};

TEST_F(RenderMapTest, NewMapsHaveTheDefaultsAndAnUnsizedTexture) {
    EXPECT_EQ(pMap->GetDesiredWidth(), 256);
    EXPECT_EQ(pMap->GetDesiredHeight(), 256);
    ASSERT_NE(pMap->GetColorTexture(), nullptr);
    EXPECT_EQ(pMap->GetColorTexture()->GetWidth(), 0);
    EXPECT_EQ(pMap->GetDepthTexture(), nullptr);
    EXPECT_EQ(pMap->GetRenderToTextureHandle(), 0u);
    EXPECT_EQ(pMap->GetStoredWord(), 0u);
    EXPECT_TRUE(pMap->GetFlags() & Resource::kFlagSavable);
    // The factory makes its render maps with this class.
    Resource* made = Factory()->CreateTemporaryResource(Resource::kTypeRenderMap);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(static_cast<GFXRenderMap*>(made)->GetColorTexture(), nullptr);
    made->Release();

    for (const auto& c :
         std::vector<std::pair<u16, u16>>{{0, 1}, {1, 1}, {2, 2}, {3, 2}, {1000, 512}, {1024, 1024}, {65535, 32768}})
        EXPECT_EQ(GFXRenderMap::GetPowerOfTwoFloor(c.first), c.second) << c.first;
}

// Without rendering into textures: the power-of-two floor of the frame buffer bounded by the
// desired size, a colour texture alone, one message per change and none when nothing changes.
TEST_F(RenderMapNull, SizingByTheFrameBufferOrTheDesiredSize) {
    Device().oCaps.bFrameBufferObjects = 0;
    Device().oCaps.bNonPowerOfTwoTextures = 1;
    const struct {
        const char* szWhat;
        u16 iDesiredWidth, iDesiredHeight;
        bool bDesired;
        u16 iWidth, iHeight;
        u16 iExpectedWidth, iExpectedHeight;
    } cases[] = {
        {"the desired size bounds a large frame buffer", 256, 256, false, 1024, 768, 256, 256},
        {"the desired size itself", 300, 200, true, 0, 0, 256, 128},
        {"a small frame buffer", 256, 256, false, 200, 100, 128, 64},
        {"a width of 0 gives 1", 256, 256, false, 0, 5, 1, 4},
        {"a desired size that is not a power of two", 300, 1024, false, 1000, 3, 300, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        pMap->SetDesiredWidth(c.iDesiredWidth);
        pMap->SetDesiredHeight(c.iDesiredHeight);
        LogRecorder log;
        EXPECT_TRUE(c.bDesired ? pMap->AdjustSizeToDesiredSize()
                               : pMap->AdjustSizeToFrameBuffer(c.iWidth, c.iHeight, true));
        GFXTexture* color = pMap->GetColorTexture();
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->GetWidth(), c.iExpectedWidth);
        EXPECT_EQ(color->GetHeight(), c.iExpectedHeight);
        EXPECT_EQ(color->GetUsage(), T::kUsageRenderTarget);
        EXPECT_EQ(color->GetFormat(), static_cast<T::Format>(Device().oCaps.i32BitColorTextureFormat));
        EXPECT_EQ(pMap->GetDepthTexture(), nullptr);
        EXPECT_EQ(pMap->GetRenderToTextureHandle(), 0u);
        EXPECT_EQ(log.Get(), std::vector<std::string>{
                                 Resized(c.iExpectedWidth, c.iExpectedHeight, c.iDesiredWidth, c.iDesiredHeight)});

        // The same sizing again changes nothing and says nothing.
        log.Clear();
        EXPECT_TRUE(c.bDesired ? pMap->AdjustSizeToDesiredSize()
                               : pMap->AdjustSizeToFrameBuffer(c.iWidth, c.iHeight, false));
        EXPECT_EQ(pMap->GetColorTexture(), color);
        EXPECT_TRUE(log.Get().empty());
    }
}

// A device claiming render-to-texture support whose back end cannot make the depth render buffer
// or the object: the map keeps its colour texture alone after a warning, and still succeeds.
TEST_F(RenderMapNull, WhatCannotBeMadeForRenderingIntoTexturesLeavesTheColourAlone) {
    Device().oCaps.bFrameBufferObjects = 1;
    const struct {
        u8 bDepthTextures;
        const char* szWarning;
    } cases[] = {{1, "2:Could not create RenderMap RTT object"}, {0, "2:Could not create RenderMap depth texture"}};
    u16 size = 256;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWarning);
        Device().oCaps.bDepthTextures = c.bDepthTextures;
        pMap->SetDesiredWidth(size);
        LogRecorder log;
        EXPECT_TRUE(pMap->AdjustSizeToDesiredSize());
        EXPECT_EQ(pMap->GetColorTexture()->GetWidth(), size);
        EXPECT_EQ(pMap->GetDepthTexture(), nullptr);
        EXPECT_EQ(pMap->GetRenderToTextureHandle(), 0u);
        EXPECT_EQ(log.Get(), (std::vector<std::string>{Resized(size, 256, size, 256), c.szWarning}));
        size = static_cast<u16>(size / 2);
    }
}

// A factory that gives no texture leaves the map without a colour texture until a later sizing
// gets one; a device that is not running cannot make it either.
TEST_F(RenderMapTest, NoColourTextureMeansFailure) {
    ASSERT_TRUE(StartDevice(true));
    // Held, so that the texture made next cannot take its place in memory.
    GFXTexture* first = pMap->GetColorTexture();
    ASSERT_NE(first, nullptr);
    first->AddRef();
    ASSERT_TRUE(Factory()->SetCreateFunction(Resource::kTypeTexture, [] { return static_cast<Resource*>(nullptr); }));
    EXPECT_FALSE(pMap->AdjustSizeToDesiredSize());
    EXPECT_EQ(pMap->GetColorTexture(), nullptr);
    EXPECT_TRUE(Factory()->SetCreateFunction(Resource::kTypeTexture, [] {
        GFXTexture* texture = nullptr;
        return GFXTexture::CreateEmpty(&texture) ? static_cast<Resource*>(texture) : nullptr;
    }));
    EXPECT_TRUE(pMap->AdjustSizeToDesiredSize());
    ASSERT_NE(pMap->GetColorTexture(), nullptr);
    EXPECT_NE(pMap->GetColorTexture(), first);
    first->Release();
    EXPECT_EQ(pMap->GetColorTexture()->GetWidth(), 256);

    Device().Shutdown();
    EXPECT_FALSE(pMap->AdjustSizeToFrameBuffer(64, 64, false));
    ASSERT_NE(pMap->GetColorTexture(), nullptr);
    EXPECT_EQ(pMap->GetColorTexture()->GetWidth(), 0);
}

// On llvmpipe the map gets a depth texture (a render buffer where depth textures are missing) and
// a render-to-texture object, and a clear drawn through the object reaches the colour texture.
TEST_F(RenderMapGL, AClearThroughTheRenderToTextureObjectFillsTheColourTexture) {
    const auto& objects = Device().oResources.oRenderToTextures;
    const u32 before = objects.GetCount();
    pMap->SetDesiredWidth(64);
    pMap->SetDesiredHeight(32);
    LogRecorder log;
    ASSERT_TRUE(pMap->AdjustSizeToFrameBuffer(640, 480, true));
    EXPECT_EQ(log.Get(), std::vector<std::string>{Resized(64, 32, 64, 32)});
    GFXTexture* color = pMap->GetColorTexture();
    ASSERT_NE(pMap->GetDepthTexture(), nullptr);
    EXPECT_EQ(pMap->GetDepthTexture()->GetFormat(), T::kFormatDepth24);
    EXPECT_EQ(pMap->GetDepthTexture()->GetUsage(), T::kUsageRenderTarget);
    const GFXHardwareHandle handle = pMap->GetRenderToTextureHandle();
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(objects.GetCount(), before + 1);

    ASSERT_TRUE(Device().EnableRenderToTexture(handle));
    ASSERT_TRUE(Device().Clear(true, true, false, false, GFXColor(255, 0, 255, 255), true, true, true, true));
    ASSERT_TRUE(Device().DisableRenderToTexture());
    const std::vector<u8> texels = ReadRGBA(*color, 0, 64, 32);
    std::vector<u8> magenta;
    for (int i = 0; i < 64 * 32; ++i) magenta.insert(magenta.end(), {255, 0, 255, 255});
    EXPECT_EQ(texels, magenta);

    // Sizing again to the same size keeps everything.
    log.Clear();
    EXPECT_TRUE(pMap->AdjustSizeToDesiredSize());
    EXPECT_EQ(pMap->GetColorTexture(), color);
    EXPECT_EQ(pMap->GetRenderToTextureHandle(), handle);
    EXPECT_TRUE(log.Get().empty());

    // A new size replaces the object; without depth textures the depth is a render buffer.
    Device().oCaps.bDepthTextures = 0;
    pMap->SetDesiredWidth(32);
    ASSERT_TRUE(pMap->AdjustSizeToDesiredSize());
    EXPECT_EQ(log.Get(), std::vector<std::string>{Resized(32, 32, 32, 32)});
    ASSERT_NE(pMap->GetDepthTexture(), nullptr);
    EXPECT_EQ(pMap->GetDepthTexture()->GetUsage(), T::kUsageRenderBuffer);
    EXPECT_NE(pMap->GetRenderToTextureHandle(), 0u);
    EXPECT_EQ(objects.GetCount(), before + 1);

    // The last release destroys the object.
    pMap->Release();
    pMap = nullptr;
    EXPECT_EQ(objects.GetCount(), before);
}

TEST_F(RenderMapTest, FilesHoldTheStoredWordAndTheDesiredSize) {
    const RecordBytes file = RecordBytes().Str("WbX").U8(1).U32(7).U16(512).U16(128);
    oFolder.WriteFile("Resources/RenderMaps/Mirror.rmp", AsString(file));
    GFXTexture* color = pMap->GetColorTexture();
    ASSERT_TRUE(pMap->Load());
    EXPECT_EQ(pMap->GetStoredWord(), 7u);
    EXPECT_EQ(pMap->GetDesiredWidth(), 512);
    EXPECT_EQ(pMap->GetDesiredHeight(), 128);
    EXPECT_EQ(pMap->GetColorTexture(), color);
    EXPECT_EQ(color->GetWidth(), 0);
    EXPECT_FALSE(pMap->HasBeenModified());

    pMap->SetName(String("Copy"));
    ASSERT_TRUE(pMap->Save(String()));
    EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(oFolder / "Resources/RenderMaps/Copy.rmp"), AsString(file));

    // The factory loads render maps by name.
    Resource* loaded = Factory()->GetResource(Resource::kTypeRenderMap, String("Copy"), String(), false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<GFXRenderMap*>(loaded)->GetDesiredWidth(), 512);
    ResourceRefList list;
    EXPECT_FALSE(loaded->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    loaded->Release();

    // A refused header or a short file changes nothing.
    pMap->SetName(String("Bad"));
    const std::string bytes = AsString(file);
    std::vector<std::string> damaged = {AsString(RecordBytes().Str("WbQ").U8(1).U32(9).U16(4).U16(4))};
    for (size_t length = 0; length < bytes.size(); ++length) damaged.push_back(bytes.substr(0, length));
    pMap->SetDesiredWidth(64);
    for (const std::string& damage : damaged) {
        oFolder.WriteFile("Resources/RenderMaps/Bad.rmp", damage);
        EXPECT_FALSE(pMap->Load()) << damage.size();
        EXPECT_EQ(pMap->GetStoredWord(), 7u);
        EXPECT_EQ(pMap->GetDesiredWidth(), 64);
        EXPECT_EQ(pMap->GetDesiredHeight(), 128);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
