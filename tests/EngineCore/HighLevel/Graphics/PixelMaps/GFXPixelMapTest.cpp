// Pixel maps: the canvas size against the device, the lock and the dirty region, the blend modes,
// the one upload read back from Mesa, the pmp file, and saving into the cache as TGA and JPEG
// files that ImageMagick and djpeg read back.
#include <filesystem>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMapFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef std::vector<u8> Bytes;
typedef GFXPixelMap P;
using Test::RunTool;

// Keeps the base's null device, so these tests judge the canvas and its bookkeeping through the
// map itself; reading texels back is left to PixelMapGL.
class PixelMap : public PixelMapTestBase {};

TEST_F(PixelMap, StartsUnsizedWithTheDefaultPenAndComesFromTheFactory) {
    Resource* made = Kernel::GetInstance()->GetResourceFactory()->CreateGenericResource(Resource::kTypePixelMap);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetType(), Resource::kTypePixelMap);
    GFXPixelMap* map = static_cast<GFXPixelMap*>(made);
    EXPECT_TRUE(map->GetFlags() & Resource::kFlagSavable);
    EXPECT_EQ(map->GetWidth(), 0);
    ASSERT_NE(map->GetTexture(), nullptr);
    EXPECT_EQ(map->GetTexture()->GetFormat(), GFXTexture::kFormatNone);
    // The texture object exists from the start but has no format until Resize gives it one, so an
    // unsized map has to refuse the lock.
    EXPECT_FALSE(map->Lock());
    EXPECT_EQ(map->GetPenMode(), P::kPenModeSolid);
    EXPECT_EQ(map->GetFillMode(), P::kFillModeNone);
    EXPECT_EQ(map->GetBlendMode(), P::kBlendModeDecal);
    EXPECT_EQ(map->GetPenColor().iRGBA, 0xFFFFFFFFu);
    EXPECT_EQ(map->GetFillColor().iRGBA, 0xFFFFFFFFu);
    map->Release();
}

// Each side is clamped on its own into the range from 8 to iMaxTextureSize. 5x5000 with limit 2048
// becomes 8x2048, and 65535x3 with limit 512 becomes 512x8. Sizes such as 100x60 and 9x2047 come
// through unrounded, with the fixture's bNonPowerOfTwoTextures set.
TEST_F(PixelMap, ResizeHoldsTheSizeBetweenEightAndTheDeviceLimit) {
    struct Case {
        u16 iWidth, iHeight;
        u32 iLimit;
        u16 iExpectedWidth, iExpectedHeight;
    };
    const Case cases[] = {
        {5, 5000, 2048, 8, 2048}, {0, 0, 2048, 8, 8},      {9, 2047, 2048, 9, 2047},
        {100, 60, 2048, 100, 60}, {65535, 3, 512, 512, 8}, {8, 8, 2048, 8, 8},
    };
    for (const Case& c : cases) {
        // The limit has to be in place before Resize. NewMap(0, 0) skips its own Resize, so the
        // call below is the first one the map sees.
        Device().oCaps.iMaxTextureSize = c.iLimit;
        PixelMapHolder map = NewMap(0, 0);
        ASSERT_TRUE(map->Resize(c.iWidth, c.iHeight));
        EXPECT_EQ(map->GetWidth(), c.iExpectedWidth) << c.iWidth << "x" << c.iHeight;
        EXPECT_EQ(map->GetHeight(), c.iExpectedHeight) << c.iWidth << "x" << c.iHeight;
        EXPECT_EQ(map->GetTexture()->GetWidth(), c.iExpectedWidth);
        EXPECT_EQ(map->GetTexture()->GetHeight(), c.iExpectedHeight);
        EXPECT_EQ(map->GetTexture()->GetUsage(), GFXTexture::kUsageDynamic);
        EXPECT_EQ(map->GetTexture()->GetLevelCount(), 1);
        // A freshly sized canvas counts as dirty throughout, since its texture has received none
        // of it yet.
        EXPECT_EQ(Dirty(*map), (std::vector<u16>{0, 0, c.iExpectedWidth, c.iExpectedHeight}));
    }
}

TEST_F(PixelMap, ResizeToTheCurrentSizeKeepsPixelsAndDirtyRegion) {
    PixelMapHolder map = FilledMap(16, 8, Px(1, 2, 3, 4));
    // FilledMap hands back a locked map with an empty dirty region, so this single edit accounts
    // for the whole region 3, 2, 4, 3. Right and bottom are exclusive: 3 + 1 and 2 + 1.
    map->SetPixel(3, 2, GFXColor(9, 8, 7, 6));
    // Asking for the size the map already has must succeed without rebuilding anything. A rebuilt
    // canvas would show the region 0, 0, 16, 8 and cleared pixels instead.
    ASSERT_TRUE(map->Resize(16, 8));
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{3, 2, 4, 3}));
    EXPECT_EQ(map->GetPixel(3, 2), Px(9, 8, 7, 6));
    EXPECT_EQ(map->GetPixel(0, 0), Px(1, 2, 3, 4));
    // One more row is enough to replace the canvas; the old pixels are not carried over.
    ASSERT_TRUE(map->Resize(16, 9));
    EXPECT_EQ(map->GetPixel(3, 2), 0u);  // a new canvas starts cleared
}

TEST_F(PixelMap, TheTextureFormatSetsTheByteOrderFlags) {
    const struct {
        u32 iFormat;
        u8 iFlags;
    } cases[] = {{3, 0}, {4, 0}, {5, P::kStateBlueFirst}, {6, P::kStateBlueFirst}, {7, P::kStateAlphaFirst},
                 {8, P::kStateAlphaFirst}, {9, P::kStateBlueFirst | P::kStateAlphaFirst}};
    for (const auto& c : cases) {
        // Set before NewMap, because the map's texture takes the device's 32-bit format when it is
        // sized and the flags follow from that format. The two flags are separate bits and can be
        // combined, as the case for format 9 expects.
        Device().oCaps.i32BitColorTextureFormat = c.iFormat;
        PixelMapHolder map = NewMap(8, 8);
        EXPECT_EQ(map->GetStateFlags(), c.iFlags) << c.iFormat;
    }
}

TEST_F(PixelMap, EditsNeedTheLockAndGrowTheDirtyRegion) {
    PixelMapHolder map = NewMap(16, 8);
    // Neither call is made under a lock. Resize had left the whole canvas dirty, and afterwards
    // the region is empty. Empty is written as 16, 8, 0, 0, with left and top at the size and
    // right and bottom at 0. Minima for the first pair and maxima for the second turn that into 3,
    // 2, 4, 3 at the first edit of (3, 2).
    map->Unlock(true);
    map->UploadDeviceData();
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{16, 8, 0, 0}));
    // Without the lock an edit is dropped in silence: the entry stays 0 and the region stays
    // empty.
    map->SetPixel(3, 2, GFXColor(0xFF0000FFu));
    EXPECT_EQ(map->GetPixel(3, 2), 0u);
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{16, 8, 0, 0}));

    ASSERT_TRUE(map->Lock());
    map->SetPixel(3, 2, GFXColor(10, 20, 30, 40));
    EXPECT_EQ(map->GetPixel(3, 2), Px(10, 20, 30, 40));
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{3, 2, 4, 3}));
    // Column 16 and row 8 are one past the end. Treated as a flat index, (16, 0) would land on
    // entry (0, 1), so each coordinate needs its own bound. The region checked below also shows
    // that dropped edits do not grow it, as its top is still 2 and not 0.
    map->SetPixel(16, 0, GFXColor(1, 1, 1, 1));  // outside: nothing
    map->SetPixel(0, 8, GFXColor(1, 1, 1, 1));
    map->SetPixel(10, 6, GFXColor(1, 1, 1, 1));
    // The region is one box around both edits, from (3, 2) to (10, 6), with right and bottom one
    // past the last entry: 11 and 7.
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{3, 2, 11, 7}));
    map->Unlock(false);  // kept for a later upload
    EXPECT_FALSE(map->IsLocked());
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{3, 2, 11, 7}));
    ASSERT_TRUE(map->Lock());
    map->Unlock(true);
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{16, 8, 0, 0}));

    // Images: the whole canvas as it is, or clipped into the top-left corner.
    ASSERT_TRUE(map->Lock());
    // 60 entries numbered from 1, so a 0 in the canvas can only be an entry the image did not
    // reach. The same buffer serves as 20x3 here and as 2x30 below, filling both sizes exactly.
    std::vector<GFXColor> image(20 * 3);
    for (u32 i = 0; i < image.size(); ++i) image[i].iRGBA = i + 1;
    map->SetPixels(image.data(), 20, 3);
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{0, 0, 16, 3}));
    // Source rows are stepped by the image's width, not the canvas's. Entry (15, 2) is 2 * 20 + 15
    // + 1 = 56; stepping by 16 would give 48.
    EXPECT_EQ(map->GetPixel(15, 2), 2u * 20 + 15 + 1);
    EXPECT_EQ(map->GetPixel(0, 3), 0u);
    map->SetPixels(image.data(), 2, 30);
    // The region is the clipped rectangle of this image alone. Joined with the previous 0, 0, 16,
    // 3 it would have been 0, 0, 16, 8.
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{0, 0, 2, 8}));
    // Row 7 is the last one that fits, and the remaining 22 rows of the image are cut off. The
    // entry is 7 * 2 + 1 + 1 = 16.
    EXPECT_EQ(map->GetPixel(1, 7), 7u * 2 + 1 + 1);
    EXPECT_EQ(map->GetPixel(2, 7), 0u);
}

TEST_F(PixelMap, BlendModesMixTheColourIntoTheCanvas) {
    struct Case {
        u8 iMode;
        u32 iCanvas, iColour, iExpected;
    };
    // Mode 0 moves red, green and blue towards the colour by its alpha over 255 and keeps the
    // canvas alpha: from 200 to 0 at 128 the step is -100.39, cut to -100, which leaves 100. Mode
    // 1 replaces all four channels. Mode 2 multiplies them over 255, so 200 * 100 / 255 gives 78
    // and 10 * 20 / 255 gives 0. Mode 3 adds and stops at 255. Modes 4 and 5 mix the colour as
    // mode 0 does, but add or subtract the alpha, held within 0 and 255: 200 - 128 = 72, 100 - 128
    // = 0. Mode 6 changes nothing.
    const Case cases[] = {
        {0, Px(0, 0, 0, 255), Px(200, 100, 50, 128), Px(100, 50, 25, 255)},
        {0, Px(200, 200, 200, 10), Px(0, 0, 0, 128), Px(100, 100, 100, 10)},  // truncated toward zero
        {0, Px(1, 2, 3, 40), Px(9, 8, 7, 0), Px(1, 2, 3, 40)},
        {0, Px(1, 2, 3, 40), Px(9, 8, 7, 255), Px(9, 8, 7, 40)},
        {1, Px(1, 2, 3, 40), Px(9, 8, 7, 6), Px(9, 8, 7, 6)},
        {1, Px(0, 0, 0, 255), Px(200, 100, 50, 128), Px(200, 100, 50, 128)},
        {2, Px(200, 10, 128, 255), Px(100, 20, 128, 128), Px(78, 0, 64, 128)},
        {2, Px(255, 255, 0, 255), Px(255, 7, 0, 255), Px(255, 7, 0, 255)},
        {3, Px(200, 10, 0, 250), Px(100, 20, 0, 10), Px(255, 30, 0, 255)},
        {4, Px(0, 0, 0, 100), Px(255, 0, 0, 128), Px(128, 0, 0, 228)},
        {4, Px(0, 0, 0, 200), Px(10, 20, 30, 255), Px(10, 20, 30, 255)},
        {4, Px(5, 5, 5, 200), Px(10, 20, 30, 0), Px(5, 5, 5, 200)},
        {5, Px(0, 0, 0, 100), Px(255, 0, 0, 128), Px(128, 0, 0, 0)},
        {5, Px(0, 0, 0, 200), Px(255, 0, 0, 128), Px(128, 0, 0, 72)},
        {5, Px(0, 0, 0, 200), Px(10, 20, 30, 255), Px(10, 20, 30, 0)},
        {6, Px(1, 2, 3, 4), Px(9, 9, 9, 9), Px(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        PixelMapHolder map = FilledMap(8, 8, c.iCanvas);
        map->SetBlendMode(c.iMode);
        // WritePixel takes a flat index: 9 in a canvas 8 wide is row 1, column 1. The entry before
        // it, (0, 1), is checked below to show that the write stays within one entry.
        map->WritePixel(9, c.iColour);
        EXPECT_EQ(map->GetPixel(1, 1), c.iExpected) << "mode " << int(c.iMode) << " colour " << std::hex << c.iColour;
        EXPECT_EQ(map->GetPixel(0, 1), c.iCanvas);
    }
}

TEST_F(PixelMap, RefusesTheLockWhenTheTextureNoLongerMatches) {
    PixelMapHolder map = NewMap(16, 16);
    map->GetTexture()->Destroy();  // as after a failed rebuild of the device
    // The map still has its 16x16 size, but the texture behind it is gone, so the lock must fail.
    // Both encoders fail as well, leaving the output buffer empty and no lock behind.
    EXPECT_FALSE(map->Lock());
    Buffer out;
    EXPECT_FALSE(map->EncodeToTGA(&out));
    EXPECT_FALSE(map->EncodeToJPG(&out));
    EXPECT_EQ(out.GetSize(), 0u);
    EXPECT_FALSE(map->IsLocked());
}

class PixelMapGL : public PixelMapTestBase {
protected:
    // Texels can be read back only from a device that really stores them, hence Mesa's here.
    bool UsesNullDevice() const override { return false; }
};

TEST_F(PixelMapGL, UnlockSendsTheWholeCanvasToTheTextureOnce) {
    PixelMapHolder map = NewMap(16, 8);
    ASSERT_EQ(map->GetTexture()->GetFormat(), GFXTexture::kFormatR8G8B8A8);
    EXPECT_EQ(map->GetStateFlags(), 0);
    ASSERT_TRUE(map->Lock());
    std::vector<GFXColor> image(16 * 8);
    Bytes expected;
    for (u32 i = 0; i < image.size(); ++i) {
        // With i running from 0 to 127, red stays below 128 and green at 128 or above, so the two
        // differ in every entry and a swap of channels would show.
        image[i].iRGBA = Px(i, 255 - i, i * 2 % 256, 200);
        expected.insert(expected.end(), {u8(i), u8(255 - i), u8(i * 2 % 256), 200});
    }
    map->SetPixels(image.data());
    map->Unlock(true);
    EXPECT_EQ(ReadRGBA(*map->GetTexture(), 0, 16, 8), expected);

    // Unlock without upload leaves the texture as it was; the next upload takes the whole canvas.
    ASSERT_TRUE(map->Lock());
    map->SetPixel(0, 0, GFXColor(1, 2, 3, 4));
    map->Unlock(false);
    EXPECT_EQ(ReadRGBA(*map->GetTexture(), 0, 16, 8), expected);
    // No edit is made under this second lock, so the changed texel read back below can only be the
    // one written before Unlock(false).
    ASSERT_TRUE(map->Lock());
    map->Unlock(true);
    expected[0] = 1, expected[1] = 2, expected[2] = 3, expected[3] = 4;
    EXPECT_EQ(ReadRGBA(*map->GetTexture(), 0, 16, 8), expected);
}

TEST_F(PixelMapGL, ADeviceStoringBlueFirstGetsTheCanvasReordered) {
    Device().oCaps.i32BitColorTextureFormat = GFXTexture::kFormatB8G8R8A8;
    PixelMapHolder map = NewMap(8, 8);
    ASSERT_EQ(map->GetTexture()->GetFormat(), GFXTexture::kFormatB8G8R8A8);
    EXPECT_EQ(map->GetStateFlags(), P::kStateBlueFirst);
    ASSERT_TRUE(map->Lock());
    map->SetPixel(2, 1, GFXColor(10, 20, 30, 40));
    map->Unlock(true);
    // ReadRGBA returns R, G, B, A although the texture stores blue first. An upload that skipped
    // the reordering would come back here as 30, 20, 10, 40. Texel (2, 1) starts at byte (8 + 2) *
    // 4 = 40.
    const Bytes texels = ReadRGBA(*map->GetTexture(), 0, 8, 8);
    EXPECT_EQ(Bytes(texels.begin() + (8 + 2) * 4, texels.begin() + (8 + 3) * 4), (Bytes{10, 20, 30, 40}));
    EXPECT_EQ(map->GetPixel(2, 1), Px(10, 20, 30, 40));  // the canvas keeps its own order
}

// The pmp file.
class PixelMapFile : public PixelMapTestBase {
protected:
    std::string Path(const std::string& name) { return "Resources/PixelMaps/" + name + ".pmp"; }
    void Write(const std::string& name, const Bytes& bytes) {
        oFolder.WriteFile(Path(name), std::string(bytes.begin(), bytes.end()));
    }
    static PixelMapHolder Named(const std::string& name) {
        // Left unsized, so a width of 0 after Load shows that the file had no effect on the map.
        PixelMapHolder map = NewMap(0, 0);
        map->SetName(String(name.c_str()));
        return map;
    }
};

TEST_F(PixelMapFile, StoresTheSizeAfterItsHeader) {
    std::filesystem::create_directories(oFolder / "Resources/PixelMaps");
    PixelMapHolder map = Named("Board");
    ASSERT_TRUE(map->Resize(40, 24));
    ASSERT_TRUE(map->Save(String()));
    const std::string saved = Velmora::Test::TemporaryFolder::ReadFile(oFolder / Path("Board"));
    // The record is the tag, a byte of 1, a 32-bit reserved word and two 16-bit sides. The canvas
    // pixels are not stored, so a loaded map gets back its size but not its picture.
    const Bytes expected = Velmora::Test::RecordBytes().Str("WbX").U8(1).U32(0).U16(40).U16(24).Get();
    EXPECT_EQ(Bytes(saved.begin(), saved.end()), expected);

    PixelMapHolder loaded = Named("Board");
    ASSERT_TRUE(loaded->Load());
    EXPECT_EQ(loaded->GetWidth(), 40);
    EXPECT_EQ(loaded->GetHeight(), 24);
    // Loading sizes the map, yet that must not count as a modification.
    EXPECT_FALSE(loaded->HasBeenModified());
}

TEST_F(PixelMapFile, LoadsTheStoredSizeClampedAndRefusesBrokenFiles) {
    Device().oCaps.iMaxTextureSize = 2048;
    Write("Tall", Velmora::Test::RecordBytes().Str("WbX").U8(1).U32(77).U16(5).U16(5000).Get());
    PixelMapHolder tall = Named("Tall");
    ASSERT_TRUE(tall->Load());
    EXPECT_EQ(tall->GetWidth(), 8);
    EXPECT_EQ(tall->GetHeight(), 2048);
    EXPECT_EQ(tall->GetReserved(), 77u);
    ASSERT_TRUE(tall->Save(String()));  // the reserved word goes back out
    const std::string saved = Velmora::Test::TemporaryFolder::ReadFile(oFolder / Path("Tall"));
    // What goes back out is the clamped size, so 8x2048 takes the place of the 5x5000 that was
    // read.
    EXPECT_EQ(Bytes(saved.begin(), saved.end()),
              Velmora::Test::RecordBytes().Str("WbX").U8(1).U32(77).U16(8).U16(2048).Get());

    // Three ways to be unreadable: the height is missing, the tag is another one, or there are no
    // bytes at all.
    const std::vector<std::pair<std::string, Bytes>> broken = {
        {"Cut", Velmora::Test::RecordBytes().Str("WbX").U8(1).U32(0).U16(40).Get()},
        {"Tag", Velmora::Test::RecordBytes().Str("XYZ").U8(1).U32(0).U16(40).U16(40).Get()},
        {"Empty", Bytes()},
    };
    for (const auto& file : broken) {
        Write(file.first, file.second);
        PixelMapHolder map = Named(file.first);
        EXPECT_FALSE(map->Load()) << file.first;
        // In the cut file the width of 40 is present, but it must not reach the map while the
        // height is missing.
        EXPECT_EQ(map->GetWidth(), 0) << file.first;
    }
    EXPECT_FALSE(Named("Missing")->Load());
}

// Saving into the cache: the host's callback writes each file below the work folder, where the
// textures find them.
class PixelMapSave : public PixelMapTestBase {
protected:
    void SetUp() override {
        PixelMapTestBase::SetUp();
        // CreateFile is static, so the fixture itself travels along as the user pointer.
        Kernel::GetInstance()->SetCacheCreateFileCallback(CreateFile, this);
    }
    void TearDown() override {
        // The kernel holds a pointer to this fixture, so the callback is taken out before the base
        // is torn down.
        Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
        PixelMapTestBase::TearDown();
    }
    // Stores each file where the texture of its name looks for it, as the host's cache serves it:
    // "Resources/Textures/Pics/Shot.tga" as "Pics/Resources/Textures/Shot.tga".
    static bool CreateFile(const String& name, const Buffer& content, void* user) {
        PixelMapSave* self = static_cast<PixelMapSave*>(user);
        // The name is recorded as the map passed it, before LoadPath rearranges it, so tests can
        // compare the cache name itself.
        self->aCreated.push_back(name.GetText());
        self->oFolder.WriteFile(LoadPath(name.GetText()),
                                std::string(content.GetData(), content.GetData() + content.GetSize()));
        return true;
    }
    // Cuts the 19 characters of the prefix and puts them back in front of the last path part.
    // "Pics/Shot.tga" has its slash at 4, so "Pics/" comes first, then the prefix, then
    // "Shot.tga". Without a folder, as in "Resources/Textures/ab.tga", the name is returned
    // unchanged. The prefix is assumed and not checked, and substr throws on a name shorter than
    // it.
    static std::string LoadPath(const std::string& cacheName) {
        const std::string textures = "Resources/Textures/";
        const std::string name = cacheName.substr(textures.size());
        const size_t slash = name.rfind('/');
        return slash == std::string::npos ? cacheName : name.substr(0, slash + 1) + textures + name.substr(slash + 1);
    }
    Bytes Read(const std::string& cacheName) {
        const std::string bytes = Velmora::Test::TemporaryFolder::ReadFile(oFolder / LoadPath(cacheName));
        return Bytes(bytes.begin(), bytes.end());
    }
    // A canvas whose rows are told apart: entry (x, y) = (x * 16, y * 4, 128, 255 - y).
    static PixelMapHolder Striped(u16 width, u16 height) {
        // Red wraps every 16 columns, since 16 * 16 = 256 no longer fits a byte. Green rises by 4
        // a row and is unique for up to 64 rows, where the last one holds 252.
        PixelMapHolder map = NewMap(width, height);
        EXPECT_TRUE(map->Lock());
        for (u16 y = 0; y < height; ++y)
            for (u16 x = 0; x < width; ++x)
                map->SetPixel(x, y, GFXColor(u8(x * 16), u8(y * 4), 128, u8(255 - y)));
        // Unlocking without an upload leaves the canvas dirty, so a later empty region shows that
        // the save did the upload.
        map->Unlock(false);
        return map;
    }

    std::vector<std::string> aCreated;
};

TEST_F(PixelMapSave, WritesATGAFileThatImageMagickReads) {
    PixelMapHolder map = Striped(16, 8);
    // A name without an extension is saved as TGA, with ".tga" added to it.
    ASSERT_TRUE(map->SaveToTexture(String("Pics/Shot"), 0, 0));
    EXPECT_EQ(aCreated, std::vector<std::string>{"Resources/Textures/Pics/Shot.tga"});
    EXPECT_FALSE(map->IsLocked());
    EXPECT_EQ(Dirty(*map), (std::vector<u16>{16, 8, 0, 0}));  // uploaded on the way
    Bytes rgba;
    // The file goes in through standard input and comes back as raw bytes, four to a pixel. The
    // auto-orient option puts the rows in viewing order, top row first, which the row arithmetic
    // below relies on.
    ASSERT_TRUE(RunTool("convert tga:- -auto-orient -depth 8 rgba:-", Read("Resources/Textures/Pics/Shot.tga"), rgba));
    ASSERT_EQ(rgba.size(), 16u * 8 * 4);
    // Canvas row 0 is the bottom row of the picture.
    for (u32 row = 0; row < 8; ++row) {
        const u32 y = 7 - row;
        for (u32 x = 0; x < 16; ++x) {
            const u8* p = &rgba[(row * 16 + x) * 4];
            EXPECT_EQ(Bytes(p, p + 4), (Bytes{u8(x * 16), u8(y * 4), 128, u8(255 - y)})) << x << "," << y;
        }
    }
}

TEST_F(PixelMapSave, WritesAJPEGFileThatDjpegReadsEvenForTheSmallestCanvas) {
    // 8 is the smallest side Resize allows, and 64 is the largest for which Striped's green does
    // not wrap.
    for (const u16 size : {u16(8), u16(64)}) {
        aCreated.clear();
        PixelMapHolder map = Striped(size, size);
        // The extension picks the format whatever its case, and the file keeps the spelling it was
        // given.
        ASSERT_TRUE(map->SaveToTexture(String("Pics/Shot.JPG"), 0, 0)) << size;
        EXPECT_EQ(aCreated, std::vector<std::string>{"Resources/Textures/Pics/Shot.JPG"});
        Bytes ppm;
        ASSERT_TRUE(RunTool("djpeg -pnm", Read("Resources/Textures/Pics/Shot.JPG"), ppm));
        // A binary PPM starts with this text, for example "P6", "8 8" and "255" on three lines,
        // and then holds three bytes a pixel. The header's length is therefore the offset of the
        // top left pixel.
        const std::string header = "P6\n" + std::to_string(size) + " " + std::to_string(size) + "\n255\n";
        ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + header.size()), header);
        // The picture's bottom row is canvas row 0: green 0 there, the most green at the top.
        const u8* bottom = &ppm[header.size() + (size - 1) * size * 3];
        const u8* top = &ppm[header.size()];
        // JPEG is lossy, so the values are compared with a tolerance. Even at size 8 the top row's
        // green of 28 lies well outside the 6 allowed around 0, so a picture turned upside down
        // would fail.
        EXPECT_NEAR(bottom[1], 0, 6);
        EXPECT_NEAR(top[1], (size - 1) * 4, 6);
        EXPECT_NEAR(bottom[2], 128, 8);
    }
}

TEST_F(PixelMapSave, ReloadsTheLoadedTextureOfTheName) {
    Bytes tga;
    ASSERT_TRUE(RunTool("convert -size 32x32 xc:red tga:-", Bytes(), tga));
    // This is the path LoadPath gives for "Resources/Textures/Pics/Shot.tga", so the save below
    // overwrites the very file the texture was loaded from.
    oFolder.WriteFile("Pics/Resources/Textures/Shot.tga", std::string(tga.begin(), tga.end()));
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* texture = factory->GetResource(Resource::kTypeTexture, String("Pics/Shot"), String(), false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(static_cast<GFXTexture*>(texture)->GetWidth(), 32);

    PixelMapHolder map = Striped(16, 8);
    ASSERT_TRUE(map->SaveToTexture(String("Pics/Shot"), 0, 0));
    // The pointer obtained before the save now shows the new size, so the texture was reloaded in
    // place and its holders see the new picture.
    EXPECT_EQ(static_cast<GFXTexture*>(texture)->GetWidth(), 16);
    EXPECT_EQ(static_cast<GFXTexture*>(texture)->GetHeight(), 8);
    texture->Release();
}

// A temporary resource answering the name (a runtime mesh, a runtime texture) is left as it is.
TEST_F(PixelMapSave, LeavesTemporaryResourcesOfTheNameAlone) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* mesh = factory->CreateTemporaryResource(Resource::kTypeMesh);
    Resource* texture = factory->CreateTemporaryResource(Resource::kTypeTexture);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(texture, nullptr);
    // The subset gives the mesh content that would be lost if the save reloaded or reset it.
    ASSERT_NE(static_cast<GFXMesh*>(mesh)->CreateSubset(), nullptr);

    PixelMapHolder map = Striped(16, 8);
    ASSERT_TRUE(map->SaveToTexture(mesh->GetName(), 0, 0));
    String textureFile(texture->GetName());
    textureFile += ".tga";
    // The extension is part of the file name only; without it the name is that of the temporary
    // texture, the second case to be left alone.
    ASSERT_TRUE(map->SaveToTexture(textureFile, 0, 0));
    EXPECT_EQ(static_cast<GFXMesh*>(mesh)->GetSubsetCount(), 1u);
    EXPECT_EQ(static_cast<GFXTexture*>(texture)->GetWidth(), 0);
    // Sparing the resources does not stop the saves: both files were still handed to the cache.
    EXPECT_EQ(aCreated.size(), 2u);
    factory->RemoveTemporaryResource(mesh);
    factory->RemoveTemporaryResource(texture);
    mesh->Release();
    texture->Release();
}

TEST_F(PixelMapSave, RefusesOtherFormatsAndNamesLeavingTheCache) {
    PixelMapHolder map = Striped(8, 8);
    String withNul("Pics/");
    // The explicit length of 7 carries the zero byte and what follows it into the string. Read as
    // C text, the name would end at "Pics/a".
    withNul.AddData(7, "a\0b.tga");
    // Refused in turn: an extension that is neither TGA nor JPEG, a step above the root, an
    // absolute path, a path that enters a folder and then climbs out past it, an empty name, and a
    // zero byte inside the name.
    for (const String& name : {String("Pics/Shot.png"), String("../Shot.tga"), String("/tmp/Shot.tga"),
                               String("Pics/../../Shot"), String(""), withNul}) {
        EXPECT_FALSE(map->SaveToTexture(name, 0, 0)) << name.GetText();
        EXPECT_FALSE(map->IsLocked());
    }
    // The refusals come before the host is involved, so its callback has not run once.
    EXPECT_TRUE(aCreated.empty());
    // Short names have no extension.
    ASSERT_TRUE(map->SaveToTexture(String("ab"), 0, 0));
    EXPECT_EQ(aCreated, std::vector<std::string>{"Resources/Textures/ab.tga"});
}

TEST_F(PixelMapSave, FailsWithoutACache) {
    // Undoes what SetUp installed, leaving the save nowhere to put its file.
    Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
    PixelMapHolder map = Striped(8, 8);
    EXPECT_FALSE(map->SaveToTexture(String("Pics/Shot"), 0, 0));
    // The lock must be given back on the failing path too, or the map would stay locked after a
    // failed save.
    EXPECT_FALSE(map->IsLocked());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
