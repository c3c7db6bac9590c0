// The render target's full-screen effect resources on llvmpipe: the support switch and the
// supported types, lazy creation at the reference size, the blur set, and the copies of the frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace FSFXTest;
typedef GFXRenderTarget Target;
typedef GFXDeviceTextureMaker Maker;

// Packed with red in the top byte and alpha in the lowest, the layout in which Fill and Texels are
// compared below.
constexpr u32 kRed = 0xFF0000FFu;
constexpr u32 kGreen = 0x00FF00FFu;

// Tests here start from a 48 x 40 surface. oTextures records each texture request in order, which
// shows what was made and when, and oLog collects the messages.
class SfxResources : public FSFXTargetGL {
protected:
    // Copied into a vector so that all the types can be compared at once and a wrong one in any
    // place fails.
    std::vector<bool> Supported() const {
        return std::vector<bool>(pTarget->aFSFXSupported, pTarget->aFSFXSupported + Target::kFSFXTypeCount);
    }
    // The state expected whenever support is refused or switched off.
    static std::vector<bool> OnlyLevelsAndSaturation() {
        std::vector<bool> flags(Target::kFSFXTypeCount, false);
        flags[Target::kFSFXTypeLevels] = flags[Target::kFSFXTypeSaturation] = true;
        return flags;
    }
};

// The cases put each side alone just below the limit, at 15, then both sides exactly on it, at 16.
TEST_F(SfxResources, SupportNeedsSixteenPixelsEachWayAndKeepsLevelsAndSaturation) {
    const struct {
        u16 iWidth, iHeight;
        bool bSupported;
    } cases[] = {{15, 200, false}, {200, 15, false}, {16, 16, true}, {48, 40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iWidth << " x " << c.iHeight);
        // The size is written straight into the context, without Resize, so only the number that
        // the support check reads changes.
        pTarget->pMainContext->iWidth = c.iWidth;
        pTarget->pMainContext->iHeight = c.iHeight;
        EXPECT_EQ(pTarget->EnableFSFXSupport(true), c.bSupported);
        if (c.bSupported) {
            EXPECT_TRUE(pTarget->aFSFXSupported[Target::kFSFXTypeBloom]);
        } else {
            EXPECT_EQ(Supported(), OnlyLevelsAndSaturation());
        }
        // Disabling a surface of any size keeps nothing but the two.
        pTarget->EnableFSFXSupport(false);
        // Holds both for a surface that was just accepted and for one already refused, and gives
        // the next case the same start.
        EXPECT_EQ(Supported(), OnlyLevelsAndSaturation());
    }
}

TEST_F(SfxResources, EnablingSetsTheSupportedTypesAndTheRestartBitsAndMakesNothing) {
    // Enabling must drop both copy bits, since no copy belongs to the new state, and set the three
    // restart bits. The direct frame buffer bit and 0x100 have to come through untouched.
    pTarget->iFSFXFlags = Target::kFSFXFlagColorCopyCurrent | Target::kFSFXFlagDepthCopyCurrent | 16 |
                          Target::kFSFXFlagDirectFramebuffer | 0x100;
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    EXPECT_EQ(pTarget->iFSFXFlags, u32(Target::kFSFXFlagMotionBlurRestart | Target::kFSFXFlagBloomRestart |
                                       Target::kFSFXFlagVelocityBlurRestart | Target::kFSFXFlagDirectFramebuffer |
                                       0x100));
    std::vector<bool> expected(Target::kFSFXTypeCount, true);
    EXPECT_EQ(Supported(), expected);
    // Support only decides what is allowed; textures wait for the first check that needs them.
    EXPECT_TRUE(oTextures.aRequests.empty());

    // A multisampled window withholds the depth effects; without several draw buffers, SSAO.
    oDevice.oInput.bMultisamplingActive = 1;
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    // SSAO goes along with the two depth effects here, although several draw buffers are still
    // available.
    EXPECT_FALSE(pTarget->aFSFXSupported[Target::kFSFXTypeDepthBlur]);
    EXPECT_FALSE(pTarget->aFSFXSupported[Target::kFSFXTypeDepthOutline]);
    EXPECT_FALSE(pTarget->aFSFXSupported[Target::kFSFXTypeSSAO]);
    // Put back so that the next case shows the effect of the draw buffers alone.
    oDevice.oInput.bMultisamplingActive = 0;
    oDevice.oCaps.bMultipleDrawBuffers = 0;
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    // Support is worked out anew at each call, so depth blur returns as soon as multisampling is
    // off.
    EXPECT_TRUE(pTarget->aFSFXSupported[Target::kFSFXTypeDepthBlur]);
    EXPECT_FALSE(pTarget->aFSFXSupported[Target::kFSFXTypeSSAO]);
}

TEST_F(SfxResources, TexturesAreMadeOnFirstUseAtTheirSizesAndKinds) {
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    ASSERT_TRUE(pTarget->CheckFSFXColorCopyTexture(1));
    ASSERT_TRUE(pTarget->CheckFSFXDepthCopyTexture(0));
    ASSERT_TRUE(pTarget->CheckFSFXBloomColorTexture());
    ASSERT_TRUE(pTarget->CheckFSFXDownsampleDepthAndPackColorTexture());
    ASSERT_TRUE(pTarget->CheckFSFXNormalTexture());
    ASSERT_TRUE(pTarget->CheckFSFXMotionBlurColorTexture());
    // In the order of the calls above: the copies, the normals and the motion blur take the full
    // 48 x 40, bloom a quarter of each side, 12 x 10, and the packed depth half, 24 x 20.
    const std::vector<Request> expected = {{48, 40, Maker::kEffectColor32, Maker::kEffectRenderTexture},
                                           {48, 40, Maker::kEffectDepth24, Maker::kEffectRenderTexture},
                                           {12, 10, Maker::kEffectColor32, Maker::kEffectRenderTexture},
                                           {24, 20, Maker::kEffectColor32, Maker::kEffectRenderTexture},
                                           {48, 40, Maker::kEffectColor32, Maker::kEffectRenderTexture},
                                           {48, 40, Maker::kEffectColor32, Maker::kEffectRenderTexture}};
    EXPECT_EQ(oTextures.aRequests, expected);
    // A second check makes nothing more.
    ASSERT_TRUE(pTarget->CheckFSFXColorCopyTexture(1));
    ASSERT_TRUE(pTarget->CheckFSFXBloomColorTexture());
    EXPECT_EQ(oTextures.aRequests.size(), expected.size());
    // The full-size copy is a rectangle texture, which is why support depends on rectangle
    // textures being available.
    EXPECT_EQ(Record(pTarget->aFSFXColorCopyTextures[1])->bRectangle, 1);

    // Without depth textures the depth copy is a render buffer.
    oDevice.oCaps.bDepthTextures = 0;
    // Index 1 is used because the depth copy at index 0 already exists as a texture and would not
    // be asked for again.
    ASSERT_TRUE(pTarget->CheckFSFXDepthCopyTexture(1));
    EXPECT_EQ(oTextures.aRequests.back(), (Request{48, 40, Maker::kEffectDepth24, Maker::kEffectRenderBuffer}));
}

TEST_F(SfxResources, ASixteenBitSurfaceAsksSixteenBitCopiesOnlyAndAFailureIsTriedAgain) {
    // 5 + 6 + 5 bits make the sixteen-bit surface; the colour copies follow its depth.
    oDevice.oCaps.iRedBits = 5;
    oDevice.oCaps.iGreenBits = 6;
    oDevice.oCaps.iBlueBits = 5;
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    // The GL device has no 16-bit format: the copy cannot be made, and is asked again next time.
    EXPECT_FALSE(pTarget->CheckFSFXColorCopyTexture(0));
    // The second failure matters for the request list below: a failed texture is not remembered as
    // done, so each call asks once more.
    EXPECT_FALSE(pTarget->CheckFSFXColorCopyTexture(0));
    EXPECT_EQ(pTarget->aFSFXColorCopyTextures[0], nullptr);
    // The normal texture asks for 32 bits whatever the surface has.
    ASSERT_TRUE(pTarget->CheckFSFXNormalTexture());
    const std::vector<Request> expected = {{48, 40, Maker::kEffectColor16, Maker::kEffectRenderTexture},
                                           {48, 40, Maker::kEffectColor16, Maker::kEffectRenderTexture},
                                           {48, 40, Maker::kEffectColor32, Maker::kEffectRenderTexture}};
    // Two equal 16-bit requests, one for each failed call, then the 32-bit one.
    EXPECT_EQ(oTextures.aRequests, expected);
}

TEST_F(SfxResources, TheBlurSetIsMadeWholeOnceAndLoggedOnce) {
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    ASSERT_TRUE(pTarget->CheckFSFXBlurTextures());
    // The sides are 48 and 40 shifted right by 1, 2 and 4. The last size drops a fraction: 40 / 16
    // = 2.5 gives 2.
    EXPECT_EQ(oLog.Get(), std::vector<std::string>{"2:Created blur textures : 24x20, 12x10, 3x2"});
    std::vector<Request> expected;
    // Each size has two colour textures, so that a blur can go back and forth between them, and
    // one depth render buffer for both: nine requests in all.
    for (u16 shift : {1, 2, 4}) {
        const u16 w = u16(48 >> shift), h = u16(40 >> shift);
        expected.push_back({w, h, Maker::kEffectColor32, Maker::kEffectRenderTexture});
        expected.push_back({w, h, Maker::kEffectColor32, Maker::kEffectRenderTexture});
        expected.push_back({w, h, Maker::kEffectDepth24, Maker::kEffectRenderBuffer});
    }
    EXPECT_EQ(oTextures.aRequests, expected);
    for (GFXHardwareHandle object : pTarget->aFSFXBlurObjects) EXPECT_NE(object, 0u);
    // Both getters hand out parts of the quarter size and find the set already made, so the two
    // counts below must not have grown.
    EXPECT_EQ(pTarget->GetFSFXDownsampledRenderToTextureObject(), pTarget->aFSFXBlurObjects[Target::kFSFXBlurQuarterB]);
    EXPECT_EQ(Record(pTarget->GetFSFXDownsampledColorTexture())->iWidth, 12);
    EXPECT_EQ(oLog.Get().size(), 1u);
    EXPECT_EQ(oTextures.aRequests.size(), expected.size());

    // The bloom object shares the quarter depth; the packed depth object the half one.
    ASSERT_TRUE(pTarget->CheckFSFXDrawToBloomTexture());
    ASSERT_TRUE(pTarget->CheckFSFXDownsampleDepthAndPackTextures());
    // Only one new texture for each of the two objects: their depth comes from the blur set.
    EXPECT_EQ(oTextures.aRequests.size(), expected.size() + 2);
    const GFXDeviceResources::FBOTable& objects = oDevice.oResources.oRenderToTextures;
    u32 bloom = 0;
    // The device's table is keyed by the object's handle taken as a pointer; the search gives the
    // index of its entry.
    ASSERT_TRUE(objects.SearchIndex(reinterpret_cast<const void*>(pTarget->hFSFXBloomObject), bloom));
    // Entry 1 of the depth buffers is the 12 x 10 one, the same size as the bloom texture.
    // Attachments of one object must agree in size where the driver asks for it.
    EXPECT_EQ(objects.GetValueAt(bloom).pDepth, Record(pTarget->aFSFXBlurDepthTextures[1]));
}

TEST_F(SfxResources, ABlurSetMissingATextureIsReleasedWhileOneObjectIsEnough) {
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    // The sixteenth depth buffer cannot be made: nothing of the set is kept and nothing logged.
    oTextures.oRefuse = [](const Request& r) { return r.iWidth == 3 && r.eKind == Maker::kEffectDepth24; };
    EXPECT_FALSE(pTarget->CheckFSFXBlurTextures());
    for (GFXTexture* texture : pTarget->aFSFXBlurTextures) EXPECT_EQ(texture, nullptr);
    for (GFXTexture* texture : pTarget->aFSFXBlurDepthTextures) EXPECT_EQ(texture, nullptr);
    // Bloom borrows its depth from the blur set, so it cannot be made while the set fails.
    EXPECT_FALSE(pTarget->CheckFSFXDrawToBloomTexture());
    EXPECT_EQ(pTarget->hFSFXBloomObject, 0u);
    EXPECT_TRUE(oLog.Get().empty());

    // Only the half A object can attach its colour: the set still counts as made.
    oTextures.oRefuse = nullptr;
    // Counts colour requests only, because && tests the kind first. The first one sees 0 and is
    // left whole; every later one sees 1 or more and is spoiled.
    int colours = 0;
    oTextures.oSpoil = [&](const Request& r) { return r.eKind == Maker::kEffectColor32 && colours++ > 0; };
    // The textures all exist this time. An object that cannot be completed stays 0, but one
    // working object is enough for success.
    ASSERT_TRUE(pTarget->CheckFSFXBlurTextures());
    EXPECT_NE(pTarget->aFSFXBlurObjects[Target::kFSFXBlurHalfA], 0u);
    // Starts at 1 because the half A object is entry 0, the only one expected to exist.
    for (u32 i = 1; i < Target::kFSFXBlurCount; ++i) EXPECT_EQ(pTarget->aFSFXBlurObjects[i], 0u);
    EXPECT_TRUE(oLog.Has("2:Created blur textures : 24x20, 12x10, 3x2"));
}

TEST_F(SfxResources, AColourCopyIsMadeOncePerFrameUnlessForced) {
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    Fill(kRed);
    GFXTexture* copy = pTarget->GetFSFXColorCopyTexture(false);
    ASSERT_NE(copy, nullptr);
    // In the window the copy goes to texture 0.
    EXPECT_EQ(copy, pTarget->aFSFXColorCopyTextures[0]);
    EXPECT_TRUE(pTarget->iFSFXFlags & Target::kFSFXFlagColorCopyCurrent);
    // 48 * 40 = 1920 texels, so the whole copy is compared and not just a sample.
    const std::vector<u32> red(48 * 40, kRed), green(48 * 40, kGreen);
    EXPECT_EQ(Texels(copy), red);

    // The frame changes without the bit being cleared: the copy is given again as it was.
    Fill(kGreen);
    // Still red over a green frame: the bit alone decides, and whoever changes the frame has to
    // clear it.
    EXPECT_EQ(pTarget->GetFSFXColorCopyTexture(false), copy);
    EXPECT_EQ(Texels(copy), red);
    // Forcing refreshes the same texture in place, so pointers handed out earlier stay good but
    // now show the new frame.
    EXPECT_EQ(pTarget->GetFSFXColorCopyTexture(true), copy);
    EXPECT_EQ(Texels(copy), green);

    // The depth copy keeps its own bit.
    EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagDepthCopyCurrent);
    // Copying the colour twice left the depth bit alone; if the two shared one bit, an effect
    // would read depth that was never copied.
    ASSERT_NE(pTarget->GetFSFXDepthCopyTexture(false), nullptr);
    EXPECT_TRUE(pTarget->iFSFXFlags & Target::kFSFXFlagDepthCopyCurrent);
}

TEST_F(SfxResources, OffScreenCopiesGoToTheBufferNotDrawnInto) {
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    ASSERT_TRUE(pTarget->EnableOffscreenRendering(true));
    for (u8 index : {0, 1}) {
        SCOPED_TRACE(int(index));
        // The index and the bound buffer are set together by hand, as they must agree: the index
        // names the buffer being drawn into.
        pTarget->iOffscreenBufferIndex = index;
        ASSERT_TRUE(oDevice.EnableRenderToFramebuffer(pTarget->aFSFXDrawToCopyFramebuffers[index]));
        // The second colour shows that off screen the copy is made again without being forced; in
        // the window the same call would have given red twice.
        for (u32 colour : {kRed, kGreen}) {
            Fill(colour);
            GFXTexture* copy = pTarget->GetFSFXColorCopyTexture(false);
            // With index 0 the copy is texture 1, and the reverse. The texture under the bound
            // buffer holds the frame itself, so it cannot also receive the copy.
            ASSERT_EQ(copy, pTarget->aFSFXColorCopyTextures[1 - index]);
            EXPECT_EQ(Texels(copy), std::vector<u32>(48 * 40, colour));
        }
        // Back to the window before the next round binds the other buffer.
        oDevice.DisableRenderToFramebuffer();
    }
}

TEST_F(SfxResources, WithoutRectangleTexturesSupportIsRefusedAndTheResourcesKept) {
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    ASSERT_TRUE(pTarget->CheckFSFXBloomColorTexture());
    GFXTexture* bloom = pTarget->pFSFXBloomColorTexture;
    oDevice.oCaps.bRectangleTextures = 0;
    // Refused before anything is released: the bloom texture made earlier has to be the same
    // pointer afterwards.
    EXPECT_FALSE(pTarget->EnableFSFXSupport(true));
    EXPECT_EQ(pTarget->pFSFXBloomColorTexture, bloom);
    EXPECT_EQ(Supported(), OnlyLevelsAndSaturation());
    // Put back so that the teardown finds the device as it was set up.
    oDevice.oCaps.bRectangleTextures = 1;
}

TEST_F(SfxResources, ANewFrameBufferStartsClearedAndAResizeRebuildsAtTheNewSize) {
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    // A colour unlike the usual black or white, so a match below can only come from a clear with
    // the device's own clear colour.
    oDevice.oInput.cClearColor = GFXColor(0x336699FFu);
    ASSERT_TRUE(pTarget->CheckFSFXDrawToCopyTexture(0));
    // A new texture's contents are undefined in GL, so without the clear the first effect could
    // show leftover memory.
    EXPECT_EQ(Texels(pTarget->aFSFXColorCopyTextures[0]), std::vector<u32>(48 * 40, 0x336699FFu));
    ASSERT_TRUE(pTarget->CheckFSFXDrawToCopyAndNormalTexture());
    EXPECT_NE(pTarget->hFSFXDrawToCopyAndNormalFramebuffer, 0u);

    // Everything sized for the old surface is dropped, the frame buffers along with their
    // textures, but support is kept and the next check builds anew.
    ASSERT_TRUE(pTarget->Resize(64, 36));
    EXPECT_EQ(pTarget->aFSFXDrawToCopyFramebuffers[0], 0u);
    EXPECT_EQ(pTarget->aFSFXColorCopyTextures[0], nullptr);
    EXPECT_TRUE(pTarget->aFSFXSupported[Target::kFSFXTypeBloom]);
    ASSERT_TRUE(pTarget->CheckFSFXBloomColorTexture());
    // A quarter of the new size: 64 / 4 = 16 and 36 / 4 = 9.
    EXPECT_EQ(oTextures.aRequests.back(), (Request{16, 9, Maker::kEffectColor32, Maker::kEffectRenderTexture}));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
