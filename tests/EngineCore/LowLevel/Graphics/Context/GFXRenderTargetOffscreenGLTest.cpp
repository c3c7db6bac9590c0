// Off-screen rendering of the render target on llvmpipe: the buffers' size from the request, the
// device's largest texture and the viewport rotation, the rebuild of the effect resources, the
// log, and the switch refused or dropped when the device or the buffers fail.
#include <gtest/gtest.h>

#include "tests/EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace FSFXTest;
typedef GFXDeviceTextureMaker Maker;

class OffscreenRendering : public FSFXTargetGL {
protected:
    void SetUp() override {
        FSFXTargetGL::SetUp();
        ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
        // A resource made before the switch tells whether the switch rebuilt them.
        ASSERT_TRUE(pTarget->CheckFSFXBloomColorTexture());
        oTextures.aRequests.clear();
    }
    bool Rebuilt() const { return pTarget->pFSFXBloomColorTexture == nullptr; }
    // The requests of the two buffers (colour and depth copies 0 and 1) of width x height.
    static std::vector<Request> Buffers(u16 width, u16 height) {
        const Request color = {width, height, Maker::kEffectColor32, Maker::kEffectRenderTexture};
        const Request depth = {width, height, Maker::kEffectDepth24, Maker::kEffectRenderTexture};
        return {color, depth, color, depth};
    }
};

TEST_F(OffscreenRendering, TheBufferSizeFollowsTheRequestTheLargestTextureAndTheRotation) {
    const struct {
        const char* sName;
        u16 iRequestedWidth, iRequestedHeight;
        u32 iMaxTextureSize;
        s16 iRotation;
        u16 iWidth, iHeight;
        bool bRebuilt;
    } cases[] = {
        {"4000 x 0 held to 2048", 4000, 0, 2048, 0, 2048, 40, true},
        {"at the maximum", 64, 32, 64, 0, 64, 32, true},
        {"the surface's size", 0, 0, 2048, 0, 48, 40, false},
        {"a quarter turn", 0, 0, 2048, 90, 40, 48, true},
        {"a quarter turn back", 0, 0, 2048, -90, 40, 48, true},
        {"a half turn", 0, 0, 2048, 180, 48, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        pTarget->iOffscreenRequestedWidth = c.iRequestedWidth;
        pTarget->iOffscreenRequestedHeight = c.iRequestedHeight;
        oDevice.oCaps.iMaxTextureSize = c.iMaxTextureSize;
        oDevice.oInput.iViewportRotation = c.iRotation;
        ASSERT_TRUE(pTarget->CheckFSFXBloomColorTexture());
        oTextures.aRequests.clear();
        oLog.Clear();

        ASSERT_TRUE(pTarget->EnableOffscreenRendering(true));
        EXPECT_TRUE(pTarget->bOffscreenActive);
        EXPECT_TRUE(pTarget->bOffscreenRequested);
        EXPECT_EQ(pTarget->iOffscreenEffectiveWidth, c.iWidth);
        EXPECT_EQ(pTarget->iOffscreenEffectiveHeight, c.iHeight);
        EXPECT_EQ(Rebuilt(), c.bRebuilt);
        EXPECT_EQ(oTextures.aRequests, Buffers(c.iWidth, c.iHeight));
        EXPECT_NE(pTarget->aFSFXDrawToCopyFramebuffers[0], 0u);
        EXPECT_NE(pTarget->aFSFXDrawToCopyFramebuffers[1], 0u);
        EXPECT_TRUE(oLog.Has("2:Enabled offscreen rendering : " + std::to_string(c.iWidth) + "x" +
                             std::to_string(c.iHeight)));
        // Effect textures made again take the buffers' size.
        if (c.bRebuilt) {
            ASSERT_TRUE(pTarget->CheckFSFXBloomColorTexture());
            EXPECT_EQ(oTextures.aRequests.back().iWidth, c.iWidth / 4);
        }

        // Off again: the resources are rebuilt at the surface size when the buffers had another.
        ASSERT_TRUE(pTarget->CheckFSFXBloomColorTexture());
        EXPECT_FALSE(pTarget->EnableOffscreenRendering(false));
        EXPECT_FALSE(pTarget->bOffscreenRequested);
        EXPECT_EQ(Rebuilt(), c.bRebuilt);
        if (c.bRebuilt) {
            EXPECT_EQ(pTarget->aFSFXDrawToCopyFramebuffers[0], 0u);
        }
    }
}

TEST_F(OffscreenRendering, EnablingTwiceLogsOnceAndChangesNothingMore) {
    ASSERT_TRUE(pTarget->EnableOffscreenRendering(true));
    const GFXHardwareHandle first = pTarget->aFSFXDrawToCopyFramebuffers[0];
    ASSERT_TRUE(pTarget->EnableOffscreenRendering(true));
    EXPECT_EQ(pTarget->aFSFXDrawToCopyFramebuffers[0], first);
    int logged = 0;
    for (const std::string& line : oLog.Get()) logged += line == "2:Enabled offscreen rendering : 48x40";
    EXPECT_EQ(logged, 1);
}

TEST_F(OffscreenRendering, ItStaysOffWithoutSupportOrWhenItsBuffersCannotBeMade) {
    // No frame buffer objects: refused before anything is touched.
    oDevice.oCaps.bFrameBufferObjects = 0;
    EXPECT_FALSE(pTarget->SupportOffscreenRendering());
    EXPECT_FALSE(pTarget->EnableOffscreenRendering(true));
    EXPECT_FALSE(pTarget->bOffscreenRequested);
    EXPECT_FALSE(Rebuilt());
    EXPECT_TRUE(oTextures.aRequests.empty());
    oDevice.oCaps.bFrameBufferObjects = 1;

    // The second buffer's depth cannot be made: switched off again.
    int depths = 0;
    oTextures.oRefuse = [&](const Request& r) { return r.eKind == Maker::kEffectDepth24 && depths++ == 1; };
    EXPECT_FALSE(pTarget->EnableOffscreenRendering(true));
    EXPECT_FALSE(pTarget->bOffscreenActive);
    EXPECT_TRUE(pTarget->bOffscreenRequested);
    EXPECT_EQ(pTarget->aFSFXDrawToCopyFramebuffers[1], 0u);
}

TEST_F(OffscreenRendering, SwappingUnbindsTheBufferAndDrawsIntoTheOther) {
    ASSERT_TRUE(pTarget->EnableOffscreenRendering(true));
    ASSERT_TRUE(oDevice.EnableRenderToFramebuffer(pTarget->aFSFXDrawToCopyFramebuffers[0]));
    EXPECT_TRUE(pTarget->SwapOffscreenRenderingBuffers());
    EXPECT_EQ(pTarget->iOffscreenBufferIndex, 1);
    EXPECT_EQ(oDevice.oResources.hActiveFramebuffer, 0u);
    EXPECT_TRUE(pTarget->SwapOffscreenRenderingBuffers());
    EXPECT_EQ(pTarget->iOffscreenBufferIndex, 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
