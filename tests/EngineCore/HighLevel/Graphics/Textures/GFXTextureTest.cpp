// Texture resources on the null back end (description, size checks, level counts, memory figures,
// the creators' choices) and on llvmpipe (uploaded texels, generated levels, updates, render
// buffers, freeing and rebuilding the device object with the device-memory statistics).
#include <functional>

#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXTexture T;

// Fixture for the checks that need a started device but read no texels back. StartDevice(true)
// selects the null back end. A failed ASSERT_TRUE in SetUp makes gtest skip the test body, so the
// tests below may use Device() without checking it first.
class TextureNull : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(true));
    }
};

// The counterpart on a real GL context, started with StartDevice(false). Tests that read texels,
// call glDriver or follow the device's resource lists build on this one.
class TextureGL : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(false));
    }
};

// Uses the base fixture directly, so no device is started: registration with the kernel and the
// empty state must not depend on one. The counter has to follow the texture's lifetime, one up on
// construction and back down on destruction.
TEST_F(GFXTextureTestBase, NewTexturesAreEmptyAndRegisteredForContextLoss) {
    Kernel* kernel = Kernel::GetInstance();
    // Counts are compared with this starting value instead of with fixed numbers, so textures
    // registered before the test do not matter.
    const u32 before = kernel->GetGraphicContextLossTextureCount();
    {
        TextureHolder texture = NewTexture();
        EXPECT_EQ(kernel->GetGraphicContextLossTextureCount(), before + 1);
        EXPECT_EQ(texture->GetType(), Resource::kTypeTexture);
        EXPECT_EQ(texture->GetFormat(), T::kFormatNone);
        EXPECT_EQ(texture->GetLevelCount(), 0);
        EXPECT_EQ(texture->GetDepth(), 1);
        // Handle 0 stands for "no device object"; the later tests rely on the same meaning after
        // FreeDeviceData and after failed creations.
        EXPECT_EQ(texture->GetDeviceHandle(), 0u);
        // A texture without a file of its name stays empty, and loading it still succeeds.
        EXPECT_TRUE(texture->Load());
        EXPECT_EQ(texture->GetFormat(), T::kFormatNone);
    }
    // The holder went out of scope at the brace above, so the registration must be gone too. An
    // entry left behind would point to a destroyed texture when the next context loss is handled.
    EXPECT_EQ(kernel->GetGraphicContextLossTextureCount(), before);

    // The factory makes its textures with this class.
    Resource* temporary = kernel->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeTexture);
    // Fatal on purpose, because the lines below dereference the pointer.
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(kernel->GetGraphicContextLossTextureCount(), before + 1);
    EXPECT_EQ(static_cast<GFXTexture*>(temporary)->GetFormat(), T::kFormatNone);
    // The factory hands back a raw pointer that no TextureHolder owns, so the reference is given
    // up by hand.
    temporary->Release();
}

TEST_F(GFXTextureTestBase, CreationNeedsARunningDevice) {
    TextureHolder texture = NewTexture();
    const u8 pixels[4] = {1, 2, 3, 4};
    // One RGBA texel with its four bytes and a single level is a complete description, which
    // leaves the missing device as the reason for the refusal.
    EXPECT_FALSE(texture->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 1, 1, 1, pixels, 1, 0));
    EXPECT_TRUE(Warned("Graphic device not initialized"));
    EXPECT_EQ(texture->GetFormat(), T::kFormatNone);
}

// One device capability set and one size to try. bCreated and bWarned are separate because a size
// over a limit is refused silently, while a size the device cannot support at all is refused with
// a warning.
struct TextureSizeCase {
    const char* szName;
    u8 bNonPowerOfTwo;
    u8 bRectangle;
    u32 iMaxRectangle;
    u16 iWidth;
    u16 iHeight;
    bool bCreated;
    bool bWarned;
};

// Powers of two within the maximum size pass; other sizes need non-power-of-two or rectangle
// support and fit its own limit; only the missing support is worth a warning.
TEST_F(TextureNull, SizeChecks) {
    // With rectangles limited to 256, 300 x 200 fails since 300 exceeds the limit, yet without a
    // warning, as the support itself exists. 4096 x 1 counts as a power of two because 1 is 2 to
    // the power 0. The maximum texture size is left as the started device reports it; the rows
    // expect 4096 to fit and 8192 not to.
    const TextureSizeCase cases[] = {
        {"no support", 0, 0, 0, 300, 200, false, true},
        {"rectangles", 0, 1, 4096, 300, 200, true, false},
        {"rectangles too small", 0, 1, 256, 300, 200, false, false},
        {"full support", 1, 0, 0, 300, 4096, true, false},
        {"full support too large", 1, 0, 0, 300, 8192, false, false},
        {"power of two too large", 0, 0, 0, 8192, 8, false, false},
        {"power of two", 0, 0, 0, 4096, 1, true, false},
    };
    for (const TextureSizeCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // All three capabilities are written for every row, so nothing carries over from the row
        // before.
        Device().oCaps.bNonPowerOfTwoTextures = c.bNonPowerOfTwo;
        Device().oCaps.bRectangleTextures = c.bRectangle;
        Device().oCaps.iMaxRectangleTextureSize = c.iMaxRectangle;
        Warnings().clear();
        TextureHolder texture = NewTexture();
        // Null pixels are accepted here, which spares the test an image buffer for sizes such as
        // 300 x 4096.
        EXPECT_EQ(texture->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageRenderTarget, 0, c.iWidth, c.iHeight, 1,
                                            nullptr, 0, 0),
                  c.bCreated);
        EXPECT_EQ(Warned("Graphic device does not support non power of two textures"), c.bWarned);
        EXPECT_EQ(texture->GetWidth(), c.bCreated ? c.iWidth : 0);
        // A shortcut that holds for this table: its power-of-two rows are the ones with width 4096
        // or 8192. 300 x 4096 has one side that is no power of two and so counts as a rectangle,
        // even when full non-power-of-two support let it through. A new row with another
        // power-of-two width must be added here.
        const bool powerOfTwo = c.iWidth == 4096 || c.iWidth == 8192;
        EXPECT_EQ(texture->IsRectangle(), c.bCreated && !powerOfTwo);
    }
}

// iRequested is the level count passed to the creator, where 0 asks for the full chain; iLevels is
// the count the texture must then report.
struct LevelCase {
    const char* szName;
    u16 iWidth;
    u16 iHeight;
    u16 iDepth;
    bool bPixels;
    u8 iRequested;
    u8 iLevels;
};

TEST_F(TextureNull, LevelCounts) {
    // Needed by the 24 x 16 row, since 24 is no power of two and the creation would otherwise be
    // refused before levels are counted.
    Device().oCaps.bRectangleTextures = 1;
    Device().oCaps.iMaxRectangleTextureSize = 4096;
    // The longer side sets the chain: 256 halves down to 1 in 9 levels, and 64 stays at 1 once it
    // gets there. 16 x 16 has 5 levels (16, 8, 4, 2, 1), so a request for 200 is cut to 5. Without
    // pixels there is nothing to derive smaller levels from, and one level remains.
    const LevelCase cases[] = {
        {"full chain", 256, 64, 1, true, 0, 9}, {"no pixels", 256, 64, 1, false, 0, 1},
        {"requested", 256, 64, 1, true, 3, 3},  {"beyond the chain", 16, 16, 1, true, 200, 5},
        {"rectangle", 24, 16, 1, true, 0, 1},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // Sized for level 0 alone at four bytes a texel; the creator makes the smaller levels
        // itself.
        const std::vector<u8> pixels(static_cast<size_t>(c.iWidth) * c.iHeight * c.iDepth * 4, 0x80);
        TextureHolder texture = NewTexture();
        ASSERT_TRUE(texture->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, c.iWidth, c.iHeight, c.iDepth,
                                              c.bPixels ? pixels.data() : nullptr, c.iRequested, 0));
        EXPECT_EQ(texture->GetLevelCount(), c.iLevels);
    }
}

TEST_F(TextureNull, MemoryFigures) {
    TextureHolder texture = NewTexture();
    const std::vector<u8> pixels(256 * 256 * 4, 0x10);
    ASSERT_TRUE(texture->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 256, 256, 1, pixels.data(), 3, 0));
    // Three levels at four bytes a texel: 256 x 256 x 4 = 262144, 128 x 128 x 4 = 65536 and 64 x
    // 64 x 4 = 16384.
    EXPECT_EQ(texture->ComputeDeviceMemoryUsed(), 262144u + 65536u + 16384u);
    // The system figure is the size of the Resource base alone; the pixels passed in do not add to
    // it.
    EXPECT_EQ(texture->ComputeSystemMemoryUsed(), sizeof(Resource));

    // The same texture is created again without a Destroy in between, and the figures must
    // describe the new image. For this format the device figure is 0 although a texel takes 2
    // bytes, so one cannot be derived from the other.
    ASSERT_TRUE(texture->CreateFromMemory(T::kFormatA4R4G4B4, T::kUsageStatic, 0, 64, 64, 1, pixels.data(), 1, 0));
    EXPECT_EQ(texture->ComputeDeviceMemoryUsed(), 0u);
    EXPECT_EQ(texture->GetTexelSize(), 2u);
    // DXT1 counts three eighths of a byte per texel, less than its blocks; a device without S3TC
    // gets the blocks decompressed to its 24-bit format.
    Device().oCaps.bDXTTextures = 1;
    // 64 x 64 x 3 / 8 gives 1536 bytes, while S3TC stores 256 blocks of 8 bytes, 2048 in all. The
    // texel size is 0 because a DXT1 texel takes less than a whole byte.
    ASSERT_TRUE(texture->CreateFromMemory(T::kFormatDXT1, T::kUsageStatic, 0, 64, 64, 1, pixels.data(), 1, 0));
    EXPECT_EQ(texture->ComputeDeviceMemoryUsed(), 64u * 64u * 3u / 8u);
    EXPECT_EQ(texture->GetTexelSize(), 0u);
    // The capability is read at creation, so the same call now yields another format and 64 x 64 x
    // 3 = 12288 bytes. Code that asked for DXT1 must read the format back before relying on it.
    Device().oCaps.bDXTTextures = 0;
    ASSERT_TRUE(texture->CreateFromMemory(T::kFormatDXT1, T::kUsageStatic, 0, 64, 64, 1, pixels.data(), 1, 0));
    EXPECT_EQ(texture->GetFormat(), T::kFormatR8G8B8);
    EXPECT_EQ(texture->ComputeDeviceMemoryUsed(), 64u * 64u * 3u);

    const struct {
        T::Format eFormat;
        u32 iTexel;
    } texels[] = {{T::kFormatNone, 0},    {T::kFormatR8G8B8, 3},          {T::kFormatX8B8G8R8, 4},
                  {T::kFormatDepth24, 3}, {T::kFormatDepth24Stencil8, 4}, {T::kFormatR5G6B5, 2},
                  {T::kFormatL8, 1},      {T::kFormatReserved41, 0}};
    for (const auto& entry : texels) EXPECT_EQ(T::GetTexelSize(entry.eFormat), entry.iTexel) << int(entry.eFormat);
    // A number cast to the enumeration must give 0 as well, like kFormatNone and the reserved
    // entry.
    EXPECT_EQ(T::GetTexelSize(static_cast<T::Format>(42)), 0u);
}

// One creator call and the texture it must leave behind. fCreate receives the shared pixel buffer,
// which the lambdas that pass null pixels or create depth textures ignore. Refused rows expect the
// empty state, kFormatNone with 0 levels.
struct CreatorCase {
    const char* szName;
    std::function<bool(GFXTexture&, const u8*)> fCreate;
    bool bCreated;
    T::Format eFormat;
    u8 iLevels;
};

// Which format each creator picks for each usage on a device whose preferred formats are 1 and 3
// and which names no 16-bit one; the caller's pixels carry their format and level count.
TEST_F(TextureNull, CreatorsChooseFormatAndPixels) {
    // The lambdas capture this by reference, so it has to be declared before the table and outlive
    // the loop.
    const GFXColor none(0u);
    // 2048 bytes, more than the 1364 of a whole 16 x 16 RGBA chain (1024 + 256 + 64 + 16 + 4), so
    // reading several levels stays inside the buffer.
    const std::vector<u8> pixels(16 * 16 * 4 * 2, 0x22);
    // The level count shows whether the pixels were used. With 0 requested, an image from the
    // caller's pixels gets five levels (16, 8, 4, 2, 1) and one without gets a single level. So
    // colour 32 dynamic reports 5 and colour 24 dynamic 1, though both were handed the same
    // buffer. Colour 24 static takes over the caller's L8 format, while colour 32 dynamic keeps
    // R8G8B8A8.
    const CreatorCase cases[] = {
        {"depth 16 static", [&](T& t, const u8*) { return t.CreateDepth16(16, 16, 1, T::kUsageStatic, 0, none); }, true,
         T::kFormatDepth16, 1},
        {"depth 24 target", [&](T& t, const u8*) { return t.CreateDepth24(16, 16, 1, T::kUsageRenderTarget, 0, none); },
         true, T::kFormatDepth24, 1},
        {"depth 24 stencil 8",
         [&](T& t, const u8*) { return t.CreateDepth24Stencil8(16, 16, 1, T::kUsageStatic, 0, none); }, true,
         T::kFormatDepth24Stencil8, 1},
        {"depth 32 usage 4",
         [&](T& t, const u8*) { return t.CreateDepth32(16, 16, 1, static_cast<T::Usage>(4), 0, none); }, false,
         T::kFormatNone, 0},
        {"colour 16 white",
         [&](T& t, const u8*) {
             // Null pixels with kFormatNone ask the creator for its own image; level count 0 then
             // gives one level, not a chain.
             return t.CreateColor16(16, 16, 1, T::kUsageStatic, 0, none, nullptr, T::kFormatNone, 0);
         },
         true, T::kFormatR5G6B5, 1},
        {"colour 16 dynamic",
         [&](T& t, const u8* p) {
             // Refused although the pixels are already R5G6B5: a dynamic texture depends on the
             // device's preferred 16-bit format, and this device names none. The static row above
             // succeeds without one.
             return t.CreateColor16(16, 16, 1, T::kUsageDynamic, 0, none, p, T::kFormatR5G6B5, 1);
         },
         false, T::kFormatNone, 0},
        {"colour 24 dynamic drops pixels",
         [&](T& t, const u8* p) { return t.CreateColor24(16, 16, 1, T::kUsageDynamic, 0, none, p, T::kFormatL8, 0); },
         true, T::kFormatR8G8B8, 1},
        {"colour 24 caller's",
         [&](T& t, const u8* p) { return t.CreateColor24(16, 16, 1, T::kUsageStatic, 0, none, p, T::kFormatL8, 0); },
         true, T::kFormatL8, 5},
        {"colour 32 white",
         [&](T& t, const u8*) {
             return t.CreateColor32(16, 16, 1, T::kUsageStatic, 0, none, nullptr, T::kFormatNone, 0);
         },
         true, T::kFormatR8G8B8A8, 1},
        {"colour 32 dynamic keeps pixels",
         [&](T& t, const u8* p) { return t.CreateColor32(16, 16, 1, T::kUsageDynamic, 0, none, p, T::kFormatL8, 0); },
         true, T::kFormatR8G8B8A8, 5},
        {"colour 32 render buffer",
         [&](T& t, const u8*) {
             // Render buffers are for depth here: the colour and alpha creators refuse this usage,
             // while CreateDepth16 and CreateDepth24 accept it in the tests further down.
             return t.CreateColor32(16, 16, 1, T::kUsageRenderBuffer, 0, none, nullptr, T::kFormatNone, 0);
         },
         false, T::kFormatNone, 0},
        {"luminance alpha",
         [&](T& t, const u8* p) {
             // The texture keeps L8A8 and does not take over the R8G8B8 of the pixels, unlike the
             // static colour 24 row; the requested two levels are honoured.
             return t.CreateLuminanceAlpha16(16, 16, 1, T::kUsageStatic, 0, none, p, T::kFormatR8G8B8, 2);
         },
         true, T::kFormatL8A8, 2},
        {"luminance target",
         [&](T& t, const u8* p) {
             // Two levels are requested with pixels, yet one comes out, because a render target
             // takes no image from the caller.
             return t.CreateLuminance8(16, 16, 1, T::kUsageRenderTarget, 0, none, p, T::kFormatL8, 2);
         },
         true, T::kFormatL8, 1},
        {"alpha render buffer",
         [&](T& t, const u8* p) {
             return t.CreateAlpha8(16, 16, 1, T::kUsageRenderBuffer, 0, none, p, T::kFormatA8, 1);
         },
         false, T::kFormatNone, 0},
        {"YUV static",
         [&](T& t, const u8* p) { return t.CreateYUV(16, 16, 1, T::kUsageStatic, 0, none, p, T::kFormatR8G8B8, 1); },
         false, T::kFormatNone, 0},
        {"YUV dynamic",
         [&](T& t, const u8* p) { return t.CreateYUV(16, 16, 1, T::kUsageDynamic, 0, none, p, T::kFormatR8G8B8, 1); },
         true, T::kFormatR8G8B8, 1},
    };
    for (const CreatorCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // A fresh texture for every row, so that kFormatNone after a refusal cannot be confused
        // with what an earlier row left.
        TextureHolder texture = NewTexture();
        EXPECT_EQ(c.fCreate(*texture, pixels.data()), c.bCreated);
        EXPECT_EQ(texture->GetFormat(), c.eFormat);
        EXPECT_EQ(texture->GetLevelCount(), c.iLevels);
    }
}

// A volume texture has one level whatever is asked; Destroy keeps usage, depth, flags and border
// colour; a failed creation leaves the texture empty.
TEST_F(TextureGL, DestroyKeepsTheCreationSettings) {
    TextureHolder texture = NewTexture();
    const std::vector<u8> pixels(16 * 8 * 4 * 4, 0x33);
    // Four slices of 16 x 8 RGBA texels. Usage, flags, depth and border colour all get distinctive
    // values, so the checks after Destroy can tell kept settings from reset ones.
    ASSERT_TRUE(
        texture->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageDynamic, 0x2, 16, 8, 4, pixels.data(), 0, 0x11223344));
    EXPECT_EQ(texture->GetLevelCount(), 1);
    EXPECT_EQ(Device().oResources.aTextures3D.GetCount(), 1u);
    texture->Destroy();
    EXPECT_EQ(Device().oResources.aTextures3D.GetCount(), 0u);
    EXPECT_EQ(texture->GetFormat(), T::kFormatNone);
    EXPECT_EQ(texture->GetWidth(), 0);
    EXPECT_EQ(texture->GetHeight(), 0);
    EXPECT_EQ(texture->GetLevelCount(), 0);
    EXPECT_EQ(texture->GetUsage(), T::kUsageDynamic);
    // A new texture has depth 1, so 4 shows that Destroy leaves the field alone. Width and height
    // do go back to 0.
    EXPECT_EQ(texture->GetDepth(), 4);
    EXPECT_EQ(texture->GetCreationFlags(), 0x2u);
    EXPECT_EQ(texture->GetBorderColor(), GFXColor(0x11223344u));

    // One refusal for the missing format and one for width 0.
    EXPECT_FALSE(texture->CreateFromMemory(T::kFormatNone, T::kUsageStatic, 0, 16, 16, 1, nullptr, 0, 0));
    EXPECT_FALSE(texture->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 0, 16, 1, nullptr, 0, 0));
    EXPECT_EQ(texture->GetFormat(), T::kFormatNone);
}

// The white image of a colour creator, and the levels generated from pixels, as GL holds them.
TEST_F(TextureGL, WhiteImageAndGeneratedLevels) {
    TextureHolder white = NewTexture();
    ASSERT_TRUE(white->CreateColor32(8, 8, 1, T::kUsageStatic, 0, GFXColor(0u), nullptr, T::kFormatNone, 1));
    EXPECT_EQ(white->GetFormat(), T::kFormatR8G8B8A8);
    // Alpha is 0xFF too, so the default image is opaque white.
    EXPECT_EQ(ReadRGBA(*white, 0, 8, 8), std::vector<u8>(8 * 8 * 4, 0xFF));

    // 4 x 2 of two uniform 2 x 2 halves: level 1 is their two colours, level 2 their mean.
    const u8 left[4] = {10, 20, 30, 40};
    const u8 right[4] = {30, 60, 90, 120};
    std::vector<u8> pixels;
    // Both rows are the same, which makes each 2 x 2 half uniform; averaging 2 x 2 texels for
    // level 1 then returns the two colours exactly.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const u8* colour = column < 2 ? left : right;
            pixels.insert(pixels.end(), colour, colour + 4);
        }
    }
    TextureHolder levels = NewTexture();
    ASSERT_TRUE(levels->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 4, 2, 1, pixels.data(), 0, 0));
    ASSERT_EQ(levels->GetLevelCount(), 3);
    EXPECT_EQ(ReadRGBA(*levels, 0, 4, 2), pixels);
    EXPECT_EQ(ReadRGBA(*levels, 1, 2, 1), std::vector<u8>({10, 20, 30, 40, 30, 60, 90, 120}));
    // The means are (10 + 30) / 2 = 20, (20 + 60) / 2 = 40, (30 + 90) / 2 = 60 and (40 + 120) / 2
    // = 80. All the sums are even, so the result does not depend on how the driver rounds.
    EXPECT_EQ(ReadRGBA(*levels, 2, 1, 1), std::vector<u8>({20, 40, 60, 80}));
}

// The started device keeps its main target current, so a texture made between frames has its
// context; one made with no context current fails and says which, and why.
TEST_F(TextureGL, CreationNeedsTheContextTheStartedDeviceKeepsCurrent) {
    ASSERT_EQ(Device().oInput.pCurrentRenderTarget, Device().GetMainRenderTarget());
    ASSERT_NE(GFXDeviceContext::GetCurrent(), nullptr);
    const u8 pixels[4 * 4 * 4] = {};
    TextureHolder made = NewTexture();
    // The name goes into the warning text; an unnamed texture could not be told apart there.
    made->SetName(String("Made"));
    EXPECT_TRUE(made->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 4, 4, 1, pixels, 1, 0));
    EXPECT_NE(made->GetDeviceHandle(), 0u);

    // Taking the render target away also leaves the thread without a current context, which is the
    // state the second creation must report.
    ASSERT_TRUE(Device().SetRenderTarget(nullptr));
    TextureHolder lost = NewTexture();
    lost->SetName(String("Lost"));
    EXPECT_FALSE(lost->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 4, 4, 1, pixels, 1, 0));
    EXPECT_EQ(lost->GetDeviceHandle(), 0u);
    EXPECT_TRUE(Warned("Texture \"Lost\" (4 x 4) : the device could not create it (no graphics context is current)"));
    // Put back before the holders go out of scope, because the first texture still owns a GL
    // object and deleting it needs a current context.
    ASSERT_TRUE(Device().SetRenderTarget(Device().GetMainRenderTarget()));
}

// Flag bit 0 lets GL compress 8-bit RGB and RGBA pixels, but never into a rectangle texture.
TEST_F(TextureGL, CompressionOnTheDevice) {
    // Without S3TC support the DXT rows below could not come out as expected, so the test stops
    // here instead of failing row by row.
    ASSERT_TRUE(Device().oCaps.bDXTTextures);
    const std::vector<u8> pixels(16 * 16 * 4, 0x60);
    const struct {
        T::Format eGiven;
        u16 iWidth;
        u32 iFlags;
        T::Format eFormat;
    } cases[] = {
        {T::kFormatR8G8B8, 16, T::kFlagCompressOnDevice, T::kFormatDXT1},
        {T::kFormatR8G8B8A8, 16, T::kFlagCompressOnDevice, T::kFormatDXT5},
        {T::kFormatR8G8B8A8, 16, 0, T::kFormatR8G8B8A8},
        {T::kFormatR8G8B8A8, 12, T::kFlagCompressOnDevice, T::kFormatR8G8B8A8},
    };
    // Width 12 is no power of two, so that texture becomes a rectangle and stays uncompressed
    // despite the flag. Width 16 compresses to DXT1 from RGB and to DXT5 from RGBA, which keeps
    // the alpha.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iWidth);
        TextureHolder texture = NewTexture();
        ASSERT_TRUE(
            texture->CreateFromMemory(c.eGiven, T::kUsageStatic, c.iFlags, c.iWidth, 16, 1, pixels.data(), 1, 0));
        EXPECT_EQ(texture->GetFormat(), c.eFormat);
        GLint compressed = -1;
        // GetFormat is the engine's own record, so GL is asked as well. A GL texture name belongs
        // to the target it was first bound to, and binding it to the other one is an error; hence
        // the choice by IsRectangle.
        glDriver.glBindTexture(texture->IsRectangle() ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D,
                               GFXDeviceGL_GetGLName(texture->GetDeviceHandle()));
        glDriver.glGetTexLevelParameteriv(texture->IsRectangle() ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D, 0,
                                          GL_TEXTURE_COMPRESSED, &compressed);
        EXPECT_EQ(compressed != 0, c.eFormat == T::kFormatDXT1 || c.eFormat == T::kFormatDXT5);
    }
}

// Whole updates send every level one after the other; a partial update takes one level only.
TEST_F(TextureGL, UpdateData) {
    // 16 + 4 + 1 = 21 texels, 84 bytes: the three levels of a 4 x 4 chain packed without gaps.
    const std::vector<u8> zero((4 * 4 + 2 * 2 + 1) * 4, 0);
    TextureHolder texture = NewTexture();
    ASSERT_TRUE(texture->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageDynamic, 0, 4, 4, 1, zero.data(), 0, 0));
    ASSERT_EQ(texture->GetLevelCount(), 3);

    std::vector<u8> levels(zero.size());
    // The largest value is 83 * 3 + 1 = 250, so nothing wraps and all 84 bytes differ. A level
    // read from the wrong offset would show.
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<u8>(i * 3 + 1);
    // The last argument is the level count, with 0 for the whole chain; zero offsets and sizes
    // mean the full image. The levels start at bytes 0, 64 and 80.
    ASSERT_TRUE(texture->UpdateData(levels.data(), 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(ReadRGBA(*texture, 0, 4, 4), std::vector<u8>(levels.begin(), levels.begin() + 64));
    EXPECT_EQ(ReadRGBA(*texture, 1, 2, 2), std::vector<u8>(levels.begin() + 64, levels.begin() + 80));
    EXPECT_EQ(ReadRGBA(*texture, 2, 1, 1), std::vector<u8>(levels.begin() + 80, levels.end()));

    // An x offset of 1 combined with the whole chain is refused; a part of the image needs level
    // count 1, as in the patch below.
    EXPECT_FALSE(texture->UpdateData(levels.data(), 1, 0, 0, 0, 0, 0, 0));
    const std::vector<u8> patch(2 * 2 * 4, 0xEE);
    ASSERT_TRUE(texture->UpdateData(patch.data(), 1, 2, 0, 2, 2, 0, 1));
    const std::vector<u8> top = ReadRGBA(*texture, 0, 4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The patch was placed at column 1, row 2 with size 2 x 2, so it covers columns 1 and
            // 2 of rows 2 and 3. Red alone is compared: 0xEE is 238, while the red bytes of level
            // 0 end at 60 * 3 + 1 = 181, so patched and old texels cannot be mistaken for each
            // other.
            const bool inside = x >= 1 && x < 3 && y >= 2;
            EXPECT_EQ(top[(y * 4 + x) * 4], inside ? 0xEE : levels[(y * 4 + x) * 4]) << x << "," << y;
        }
    }

    // Depth textures cannot be updated, nor can a texture without device object.
    TextureHolder depth = NewTexture();
    ASSERT_TRUE(depth->CreateDepth16(4, 4, 1, T::kUsageRenderTarget, 0, GFXColor(0u)));
    EXPECT_FALSE(depth->UpdateData(levels.data(), 0, 0, 0, 0, 0, 0, 1));
    // The description stays, but there is no GL object to write to until AllocDeviceData makes
    // one.
    texture->FreeDeviceData();
    EXPECT_FALSE(texture->UpdateData(levels.data(), 0, 0, 0, 0, 0, 0, 1));
}

// A render buffer is no texture; freeing keeps the description, rebuilding makes a new object,
// and the device-memory statistics follow the device object.
TEST_F(TextureGL, DeviceDataFreedAndRebuilt) {
    // The started device may hold memory and textures of its own, so the checks below measure
    // differences from these values.
    const u32 startSize = Memory::GetDeviceAllocSize();
    const u32 startTextures = Device().oResources.aTextures2D.GetCount();
    TextureHolder buffer = NewTexture();
    ASSERT_TRUE(buffer->CreateDepth16(32, 16, 1, T::kUsageRenderBuffer, 0, GFXColor(0u)));
    EXPECT_EQ(Device().oResources.aRenderBuffers.GetCount(), 1u);
    EXPECT_EQ(Device().oResources.aTextures2D.GetCount(), startTextures);
    // Depth 16 takes two bytes a texel: 32 x 16 x 2 = 1024 bytes.
    EXPECT_EQ(Memory::GetDeviceAllocSize(), startSize + 32 * 16 * 2);

    TextureHolder texture = NewTexture();
    const std::vector<u8> pixels(64 * 64 * 4, 0x55);
    ASSERT_TRUE(texture->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 64, 64, 1, pixels.data(), 1, 0));
    EXPECT_EQ(Memory::GetDeviceAllocSize(), startSize + 32 * 16 * 2 + 64 * 64 * 4);

    for (GFXTexture* each : {buffer.get(), texture.get()}) each->FreeDeviceData();
    EXPECT_EQ(buffer->GetDeviceHandle(), 0u);
    EXPECT_EQ(texture->GetDeviceHandle(), 0u);
    EXPECT_EQ(texture->GetFormat(), T::kFormatR8G8B8A8);
    EXPECT_EQ(Device().oResources.aRenderBuffers.GetCount(), 0u);
    EXPECT_EQ(Device().oResources.aTextures2D.GetCount(), startTextures);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), startSize);

    // Size, format and usage come from the description that survived the freeing, so the counts
    // and the 1024 + 16384 bytes must match those before it.
    for (GFXTexture* each : {buffer.get(), texture.get()}) EXPECT_TRUE(each->AllocDeviceData(true));
    EXPECT_NE(texture->GetDeviceHandle(), 0u);
    EXPECT_EQ(Device().oResources.aRenderBuffers.GetCount(), 1u);
    EXPECT_EQ(Device().oResources.aTextures2D.GetCount(), startTextures + 1);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), startSize + 32 * 16 * 2 + 64 * 64 * 4);
    // A second rebuild finds the object there and leaves it.
    const GFXHardwareHandle handle = texture->GetDeviceHandle();
    // Were the object made twice, the first one would leak and the statistics would count it
    // double.
    EXPECT_TRUE(texture->AllocDeviceData(true));
    EXPECT_EQ(texture->GetDeviceHandle(), handle);

    // Destroying the textures must free their device objects and take their bytes off the
    // statistics, without a FreeDeviceData call first.
    buffer.reset();
    texture.reset();
    EXPECT_EQ(Device().oResources.aRenderBuffers.GetCount(), 0u);
    EXPECT_EQ(Device().oResources.aTextures2D.GetCount(), startTextures);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), startSize);
}

// Textures are the attachments of off-screen rendering as they are, and after a context loss the
// device rebuilds them and the frame buffer object on them.
TEST_F(TextureGL, RenderTargetsRebuiltAfterAContextLoss) {
    ASSERT_TRUE(Device().oCaps.bFrameBufferObjects);
    TextureHolder color = NewTexture();
    TextureHolder depth = NewTexture();
    ASSERT_TRUE(color->CreateColor32(64, 32, 1, T::kUsageRenderTarget, 0, GFXColor(0u), nullptr, T::kFormatNone, 0));
    // The depth attachment is a render buffer and the colour one a texture, so the rebuild covers
    // both kinds of object.
    ASSERT_TRUE(depth->CreateDepth24(64, 32, 1, T::kUsageRenderBuffer, 0, GFXColor(0u)));
    GFXHardwareHandle target = 0;
    ASSERT_TRUE(Device().CreateRenderToTextureObject(color.get(), depth.get(), nullptr, target));

    GFXDeviceDataHolder* const textures[] = {color.get(), depth.get()};
    // The other two lists are empty, given as count 0 with a null pointer; the last pair names the
    // two textures to rebuild. The frame buffer object refers to them, so it can be complete again
    // only once they exist.
    ASSERT_TRUE(Device().HandleGraphicContextLoss(0, nullptr, 0, nullptr, 2, textures));
    EXPECT_NE(color->GetDeviceHandle(), 0u);
    EXPECT_NE(depth->GetDeviceHandle(), 0u);
    EXPECT_EQ(color->GetWidth(), 64);
    EXPECT_EQ(Device().oResources.aRenderBuffers.GetCount(), 1u);
    ASSERT_NE(target, 0u);

    // The rebuilt target draws into the rebuilt colour texture.
    ASSERT_TRUE(Device().EnableRenderToTexture(target));
    // Components of 0 and 1 convert exactly to 0 and 255, so the texel can be compared without
    // tolerance.
    glDriver.glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glDriver.glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(Device().DisableRenderToTexture());
    const std::vector<u8> texels = ReadRGBA(*color, 0, 64, 32);
    EXPECT_EQ(std::vector<u8>(texels.begin(), texels.begin() + 4), std::vector<u8>({0, 255, 0, 255}));
    // No holder owns the target, so it is destroyed by hand while its two attachments still exist.
    Device().DestroyRenderToTextureObject(target);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
