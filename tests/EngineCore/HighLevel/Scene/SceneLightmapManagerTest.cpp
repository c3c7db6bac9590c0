// Scene lightmaps: entries and the textures they give mesh instances (format fall-backs, the size
// limit of the game option), the clean-up and reduction passes, the lightmap section of the scene
// file (version 1 and 2, zlib blocks checked with Python's zlib, bad sections), the scene copy, and
// TGA export and import checked with ImageMagick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/EngineCore/HighLevel/Scene/SceneLightmapTestSupport.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ImageTestTools.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::ImageBytes;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;
using Velmora::Test::RunTool;
using Velmora::Test::TemporaryFolder;

namespace {

typedef SceneLightmapManager LM;
typedef std::vector<u8> Bytes;

// Byte i is seed + 37 * i + i / 8, cut to 8 bits. With seed 1 the bytes start 1, 38, 75, and byte
// 8 is 1 + 296 + 1 = 298, stored as 42. The i / 8 term keeps the sequence from repeating after 256
// bytes, so a shifted row or block shows up in a comparison.
Bytes Pattern(size_t count, u8 seed) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<u8>(seed + i * 37 + (i >> 3));
    return bytes;
}

// The length comes from the entry's own width, height and format, so comparing the result also
// checks those fields. A missing entry or one without pixels gives an empty vector, which fails a
// comparison with real data instead of reading through null.
Bytes PixelsOf(const LM::Lightmap* entry) {
    if (!entry || !entry->pPixels) return Bytes();
    // The width is widened first, so the product is worked out in 32 unsigned bits.
    return Bytes(entry->pPixels,
                 entry->pPixels + u32(entry->iWidth) * entry->iHeight * LM::GetBytesPerPixel(entry->iFormat));
}

// zlib's own stream of the bytes, made by Python.
Bytes PythonDeflate(const Bytes& bytes) {
    // EXPECT is used here because the ASSERT macros need a function returning void. If the tool
    // fails, the test goes on with whatever is in out and fails at the later comparison too.
    Bytes out;
    EXPECT_TRUE(RunTool(
        "python3 -c \"import sys,zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read()))\"", bytes, out));
    return out;
}

// Decodes with a zlib separate from the engine's calls, so a mistake shared by the engine's own
// writer and reader cannot hide.
Bytes PythonInflate(const Bytes& bytes) {
    Bytes out;
    EXPECT_TRUE(
        RunTool("python3 -c \"import sys,zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))\"",
                bytes, out));
    return out;
}

// Adds a running game and the lightmap section of the scene file to the shared lightmap fixture.
// Tests add entries through Lightmaps() and then compare the entry, its texture and the texture
// that the mesh instance shows.
class SceneLightmaps : public LightmapFixture {
protected:
    void TearDown() override {
        // The kernel is detached from the game before the game is released, so it is not left
        // pointing at a released object while the base class tears down.
        Kernel::GetInstance()->SetCurrentGame(nullptr);
        if (pGame) pGame->Release();
        LightmapFixture::TearDown();
    }
    // The running game with the lightmap size option.
    void RunGameWithLimit(u32 option) {
        // One game serves the whole test; later calls just change its option. The limit is applied
        // when a texture is built, so call this before AddLightmap.
        if (!pGame) pGame = Game::Create();
        ASSERT_NE(pGame, nullptr);
        pGame->SetOption(Game::kOptionMaxLightmapSize, option, false);
        Kernel::GetInstance()->SetCurrentGame(pGame);
    }
    // The section as the scene file holds it, read back into the scene's manager.
    void LoadSection(const RecordBytes& body) {
        // Damaged bodies come through here as well, and the load is expected to report success for
        // them too. Tests of bad data therefore look at which entries exist afterwards, not at the
        // return value.
        MemoryRecordFile file;
        file.Load(RecordBytes().Section(body).Get());
        EXPECT_TRUE(pScene->LoadLightmapData(file.Get(), Scene::kFileVersion));
    }
    // The result includes the four bytes in front of the version byte. Drop them before passing
    // the rest to LoadSection, which wraps the body again.
    Bytes SavedSection() {
        MemoryRecordFile file;
        EXPECT_TRUE(pScene->SaveLightmapData(file.Get()));
        return file.Contents();
    }

    Game* pGame = nullptr;
};

TEST_F(SceneLightmaps, EntriesKeepACopyAndGiveTheirTextureToTheInstance) {
    Object* shape = AddShape();
    const u32 id = shape->GetID();
    Bytes pixels = Pattern(4 * 2 * 3, 1);
    // The source buffer is zeroed after the call, so this copy is what the entry must still match.
    // An entry that merely kept the caller's pointer would read zeros.
    const Bytes original = pixels;
    ASSERT_TRUE(Lightmaps().AddLightmap(id, LM::kFormatRGB24, 4, 2, pixels.data()));
    pixels.assign(pixels.size(), 0);
    const LM::Lightmap* entry = Lightmaps().GetLightmap(id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(PixelsOf(entry), original);
    ASSERT_NE(entry->pTexture, nullptr);
    EXPECT_EQ(Instance(shape)->GetLightMapTexture(), entry->pTexture);
    EXPECT_EQ(entry->pTexture->GetWidth(), 4);
    EXPECT_EQ(entry->pTexture->GetHeight(), 2);

    // No pixels: an entry with a texture of its own, and the instance keeps the one it shows.
    GFXTexture* shown = Instance(shape)->GetLightMapTexture();
    ASSERT_TRUE(Lightmaps().AddLightmap(id, LM::kFormatRGB24, 8, 8, nullptr));
    entry = Lightmaps().GetLightmap(id);
    EXPECT_EQ(entry->pPixels, nullptr);
    EXPECT_NE(entry->pTexture, nullptr);
    EXPECT_EQ(Instance(shape)->GetLightMapTexture(), shown);

    // An unknown format is kept with one byte per pixel and makes no texture.
    const Bytes bytes = Pattern(6, 9);
    ASSERT_TRUE(Lightmaps().AddLightmap(id, static_cast<LM::LightmapFormat>(7), 3, 2, bytes.data()));
    EXPECT_EQ(PixelsOf(Lightmaps().GetLightmap(id)), bytes);
    EXPECT_EQ(Instance(shape)->GetLightMapTexture(), shown);

    // Objects that cannot carry a lightmap, and an object gone from the scene, whose entry goes.
    Object* dummy = pScene->CreateObject(0);
    Object* bare = pScene->CreateObject(Object::kTypeShape);
    // The three refusals differ: an object of another type, a shape created without the set-up
    // AddShape gives, and an ID no object has.
    EXPECT_FALSE(Lightmaps().AddLightmap(dummy->GetID(), LM::kFormatRGB24, 4, 2, original.data()));
    EXPECT_FALSE(Lightmaps().AddLightmap(bare->GetID(), LM::kFormatRGB24, 4, 2, original.data()));
    EXPECT_FALSE(Lightmaps().AddLightmap(0xABCDu, LM::kFormatRGB24, 4, 2, original.data()));
    ASSERT_TRUE(pScene->RemoveObject(shape, true));
    // The entry for this ID was made while the object existed. The refused call must leave none
    // behind, hence the count of 0.
    EXPECT_FALSE(Lightmaps().AddLightmap(id, LM::kFormatRGB24, 4, 2, original.data()));
    EXPECT_EQ(Lightmaps().GetLightmapCount(), 0u);

    Object* other = AddShape();
    ASSERT_TRUE(Lightmaps().AddLightmap(other->GetID(), LM::kFormatLuminance8, 2, 2, original.data()));
    // Removing reports whether there was an entry: the dummy never had one, so the answer is false
    // and the other entry stays.
    EXPECT_FALSE(Lightmaps().RemoveLightmap(dummy->GetID()));
    EXPECT_TRUE(Lightmaps().RemoveLightmap(other->GetID()));
    EXPECT_EQ(Lightmaps().GetLightmapCount(), 0u);
    ASSERT_TRUE(Lightmaps().AddLightmap(other->GetID(), LM::kFormatLuminance8, 2, 2, original.data()));
    // Clearing the scene has to empty its lightmap manager too; the entry was added again just
    // before so that there is something to drop.
    pScene->Clear();
    EXPECT_EQ(Lightmaps().GetLightmapCount(), 0u);
}

// Which data reaches the texture: 5-6-5 and luminance data go as they are when the device takes
// them, else as 5-6-5 or 24-bit colours.
TEST_F(SceneLightmaps, FormatFallBacksFollowTheDevice) {
    // Each row gives the two device capabilities, the format of the data and the texture format
    // expected. Luminance data shows the whole order: L8 if the device has it, else 5-6-5, else
    // 24-bit.
    struct Case {
        u8 b565, bLuminance;
        LM::LightmapFormat eFormat;
        GFXTexture::Format eTexture;
    } const cases[] = {
        {0, 0, LM::kFormatRGB24, GFXTexture::kFormatR8G8B8},
        {1, 1, LM::kFormatRGB24, GFXTexture::kFormatR8G8B8},
        {0, 0, LM::kFormatRGB565, GFXTexture::kFormatR8G8B8},
        {1, 0, LM::kFormatRGB565, GFXTexture::kFormatR5G6B5},
        {0, 0, LM::kFormatLuminance8, GFXTexture::kFormatR8G8B8},
        {1, 0, LM::kFormatLuminance8, GFXTexture::kFormatR5G6B5},
        {0, 1, LM::kFormatLuminance8, GFXTexture::kFormatL8},
        {1, 1, LM::kFormatLuminance8, GFXTexture::kFormatL8},
    };
    Object* shape = AddShape();
    // Sized for the largest format, 8 * 4 * 3 = 96 bytes. The 5-6-5 rows use the first 64 bytes
    // and the luminance rows the first 32.
    const Bytes pixels = Pattern(8 * 4 * 3, 5);
    for (const Case& c : cases) {
        // The capabilities must be set before AddLightmap, because the texture format is chosen
        // during that call.
        Device().oCaps.bPixelFormat13 = c.b565;
        Device().oCaps.bPixelFormat14 = c.bLuminance;
        ASSERT_TRUE(Lightmaps().AddLightmap(shape->GetID(), c.eFormat, 8, 4, pixels.data()));
        const GFXTexture* texture = Instance(shape)->GetLightMapTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture, Lightmaps().GetLightmap(shape->GetID())->pTexture);
        EXPECT_EQ(texture->GetFormat(), c.eTexture) << int(c.b565) << int(c.bLuminance) << c.eFormat;
        EXPECT_EQ(texture->GetWidth(), 8);
    }
}

// Runs on the GL device instead of the null device, since checking texel values needs a device
// that stores them.
class SceneLightmapsGL : public SceneLightmaps {
protected:
    bool UsesNullDevice() const override { return false; }
    // The texture's pixels read back through GL as R, G, B, A.
    static Bytes ReadBack(const GFXTexture* texture) {
        // Asking for GL_RGBA makes GL convert whatever format the texture has, so every format
        // comes back as four bytes per texel.
        return Reader::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(texture->GetDeviceHandle()), 0,
                                   GL_RGBA, GL_UNSIGNED_BYTE, size_t(texture->GetWidth()) * texture->GetHeight() * 4);
    }
    static void ExpectNear(const Bytes& actual, const Bytes& expected, int tolerance, const char* name) {
        // The sizes are checked first because the loop indexes both vectors by the length of
        // actual. ASSERT leaves this function but not the calling test.
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(int(actual[i]), int(expected[i]), tolerance) << name << " byte " << i;
    }

private:
    // Reaches the read-back helper of another fixture without deriving the test from it. The using
    // declaration makes the name public here, and the helper is called through the type, with no
    // Reader object.
    struct Reader : GFXDeviceGLTest {
        using GFXDeviceGLTest::ReadTexture;
    };
};

// The GL device takes 5-6-5 and luminance data as they are; 5-6-5 data is reduced as colours.
TEST_F(SceneLightmapsGL, PackedAndLuminanceDataReachTheTexture) {
    // The expectations below hold only on a device with both capabilities; without them the data
    // would be converted to another format first.
    ASSERT_TRUE(Device().oCaps.bPixelFormat13);
    ASSERT_TRUE(Device().oCaps.bPixelFormat14);
    Object* shape = AddShape();
    // Appends an alpha of 255 to each three bytes, matching what GL returns for a texture that
    // stores no alpha. The input length must be a multiple of 3.
    auto rgba = [](const Bytes& rgb) {
        Bytes out;
        for (size_t i = 0; i < rgb.size(); i += 3) out.insert(out.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 0xFF});
        return out;
    };
    const Bytes rgb = Pattern(4 * 2 * 3, 3);
    ASSERT_TRUE(Lightmaps().AddLightmap(shape->GetID(), LM::kFormatRGB24, 4, 2, rgb.data()));
    ExpectNear(ReadBack(Instance(shape)->GetLightMapTexture()), rgba(rgb), 0, "24-bit");

    const Bytes grey = Pattern(4 * 2, 9);
    ASSERT_TRUE(Lightmaps().AddLightmap(shape->GetID(), LM::kFormatLuminance8, 4, 2, grey.data()));
    const GFXTexture* texture = Instance(shape)->GetLightMapTexture();
    EXPECT_EQ(texture->GetFormat(), GFXTexture::kFormatL8);
    // GL reads a luminance texel back as red.
    Bytes greys;
    for (u8 g : grey) greys.insert(greys.end(), {g, 0, 0});
    ExpectNear(ReadBack(texture), rgba(greys), 0, "luminance");

    // Red and blue side by side: reduced to half the width, each pixel is their mean.
    const std::vector<u16> packed = {0xF800, 0x001F, 0xF800, 0x001F, 0x001F, 0xF800, 0x001F, 0xF800};
    Bytes expanded(8 * 3);
    // The engine's own expansion supplies the expected colours. The tolerance of 8 below allows
    // for a different rounding when GL widens 5 and 6 bits to 8.
    ImageUtils::DecompressR5G6B5(4, 2, 3, packed.data(), expanded.data());
    ASSERT_TRUE(Lightmaps().AddLightmap(shape->GetID(), LM::kFormatRGB565, 4, 2, packed.data()));
    texture = Instance(shape)->GetLightMapTexture();
    EXPECT_EQ(texture->GetFormat(), GFXTexture::kFormatR5G6B5);
    ExpectNear(ReadBack(texture), rgba(expanded), 8, "5-6-5");
    // The width of 4 is halved to fit the limit of 2, while the height of 2 already fits and
    // stays.
    RunGameWithLimit(2);
    ASSERT_TRUE(Lightmaps().AddLightmap(shape->GetID(), LM::kFormatRGB565, 4, 2, packed.data()));
    texture = Instance(shape)->GetLightMapTexture();
    ASSERT_EQ(texture->GetWidth(), 2);
    ASSERT_EQ(texture->GetHeight(), 2);
    // Half of full red and half of full blue, with no green. Averaging the packed numbers instead
    // would give (0xF800 + 0x001F) / 2 = 0x7C0F, whose green field is 32 of 63, far outside the
    // tolerance.
    const Bytes purple = {124, 0, 124, 0xFF};
    Bytes expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), purple.begin(), purple.end());
    ExpectNear(ReadBack(texture), expected, 8, "reduced 5-6-5");
}

// L: the device's maximum, or the power of two nearest to the running game's option (ties go
// down) within it; an option of 0 takes lightmap textures away.
TEST_F(SceneLightmaps, SizeLimitFollowsTheGameOption) {
    // The switch between 2048 and 4096 lies at their midpoint 3072: 3000 and 3072 give 2048, 3073
    // gives 4096. The midpoint above 4096 is 6144, so 6000 goes down to 4096. With a device
    // maximum of 2048, the 4096 chosen for 3073 is cut to 2048.
    struct Case {
        bool bGame;
        u32 iOption, iDeviceMax;
        u16 iExpected;
    } const cases[] = {{false, 0, 4096, 4096},   {true, 0, 4096, 0},       {true, 3000, 4096, 2048},
                       {true, 3072, 4096, 2048}, {true, 3073, 4096, 4096}, {true, 3073, 2048, 2048},
                       {true, 1, 4096, 1},       {true, 6000, 4096, 4096}};
    Object* shape = AddShape();
    const Bytes pixels = Pattern(4096 * 3, 3);
    GFXTexture* placeholder = NewTexture();
    for (const Case& c : cases) {
        // Detached first, so that a row without a game does not inherit the game of an earlier
        // row.
        Kernel::GetInstance()->SetCurrentGame(nullptr);
        if (c.bGame) RunGameWithLimit(c.iOption);
        Device().oCaps.iMaxTextureSize = c.iDeviceMax;
        // The instance starts each round with a texture of its own. With an option of 0 the null
        // found afterwards was therefore set by AddLightmap and was not simply there before.
        Instance(shape)->SetLightMapTexture(placeholder);
        ASSERT_TRUE(Lightmaps().AddLightmap(shape->GetID(), LM::kFormatRGB24, 4096, 1, pixels.data()));
        const GFXTexture* texture = Instance(shape)->GetLightMapTexture();
        const LM::Lightmap* entry = Lightmaps().GetLightmap(shape->GetID());
        // The limit concerns the texture alone; the entry reports its full width even when no
        // texture is shown.
        EXPECT_EQ(entry->iWidth, 4096);
        if (c.iExpected == 0) {
            EXPECT_EQ(texture, nullptr) << c.iOption;
            continue;
        }
        ASSERT_EQ(texture, entry->pTexture) << c.iOption;
        EXPECT_EQ(texture->GetWidth(), c.iExpected) << c.iOption << " " << c.iDeviceMax;
        // A height of 1 stays 1 however far the width is reduced.
        EXPECT_EQ(texture->GetHeight(), 1);
    }
    // Puts the device limit back, so that the game option of 256 is the smaller one in the checks
    // below.
    Device().oCaps.iMaxTextureSize = 4096;

    // Reduced before the upload; the entry keeps its size and its pixels.
    RunGameWithLimit(256);
    const Bytes large = Pattern(512 * 128 * 3, 7);
    ASSERT_TRUE(Lightmaps().AddLightmap(shape->GetID(), LM::kFormatRGB24, 512, 128, large.data()));
    const LM::Lightmap* entry = Lightmaps().GetLightmap(shape->GetID());
    EXPECT_EQ(entry->iWidth, 512);
    EXPECT_EQ(entry->iHeight, 128);
    EXPECT_EQ(PixelsOf(entry), large);
    ASSERT_EQ(Instance(shape)->GetLightMapTexture(), entry->pTexture);
    EXPECT_EQ(entry->pTexture->GetWidth(), 256);
    // Each side is limited on its own: 512 becomes 256 while 128 stays, so the proportions are not
    // kept.
    EXPECT_EQ(entry->pTexture->GetHeight(), 128);
    // Reduction must work on both paths for 5-6-5 data: expanded to 24-bit colours without the
    // capability, kept packed with it.
    for (const u8 flags : {0, 1}) {
        Device().oCaps.bPixelFormat13 = flags;
        ASSERT_TRUE(Lightmaps().AddLightmap(shape->GetID(), LM::kFormatRGB565, 512, 128, large.data()));
        entry = Lightmaps().GetLightmap(shape->GetID());
        EXPECT_EQ(entry->pTexture->GetWidth(), 256);
        EXPECT_EQ(entry->pTexture->GetFormat(), flags ? GFXTexture::kFormatR5G6B5 : GFXTexture::kFormatR8G8B8);
    }
}

TEST_F(SceneLightmaps, UnusedEntriesGoAndLargeOnesAreReduced) {
    Object* shown = AddShape(true);
    Object* uncovered = AddShape(false);
    Object* removed = AddShape(true);
    Object* grey = AddShape(true);
    Object* small = AddShape(true);
    // One buffer serves every entry. Its 262144 bytes cover the largest need, 512 * 512 in
    // luminance, and also the 512 * 128 * 3 = 196608 bytes of the colour one.
    const Bytes pixels(512 * 512, 0x5A);
    ASSERT_TRUE(Lightmaps().AddLightmap(shown->GetID(), LM::kFormatRGB24, 512, 128, pixels.data()));
    ASSERT_TRUE(Lightmaps().AddLightmap(uncovered->GetID(), LM::kFormatRGB24, 4, 4, pixels.data()));
    ASSERT_TRUE(Lightmaps().AddLightmap(removed->GetID(), LM::kFormatRGB24, 4, 4, pixels.data()));
    ASSERT_TRUE(Lightmaps().AddLightmap(grey->GetID(), LM::kFormatLuminance8, 512, 512, pixels.data()));
    ASSERT_TRUE(Lightmaps().AddLightmap(small->GetID(), LM::kFormatRGB24, 64, 64, pixels.data()));
    // The ID is read while the object still exists, as it is needed after the removal.
    const u32 removedID = removed->GetID();
    ASSERT_TRUE(pScene->RemoveObject(removed, true));
    Lightmaps().RemoveUnusedLightmaps();
    // Two of five entries go: the one whose object was removed and the one of the shape made with
    // false, although that shape is still in the scene.
    EXPECT_EQ(Lightmaps().GetLightmapCount(), 3u);
    EXPECT_EQ(Lightmaps().GetLightmap(uncovered->GetID()), nullptr);
    EXPECT_EQ(Lightmaps().GetLightmap(removedID), nullptr);

    // The old pointers are kept for identity checks: a reduced entry must get a new texture, and
    // an untouched one must keep the texture it had.
    const GFXTexture* oldTexture = Lightmaps().GetLightmap(shown->GetID())->pTexture;
    const GFXTexture* greyTexture = Lightmaps().GetLightmap(grey->GetID())->pTexture;
    Velmora::Test::LogRecorder log;
    EXPECT_TRUE(Lightmaps().ResizeLightmaps(256));
    EXPECT_TRUE(log.Has("0:Resized light map from 512x128 to 256x128 for object Unknown"));
    // A single message shows that one entry was resized. The 64x64 entry already fits and the
    // luminance entry is not considered.
    EXPECT_EQ(log.Get().size(), 1u);
    const LM::Lightmap* entry = Lightmaps().GetLightmap(shown->GetID());
    EXPECT_EQ(entry->iWidth, 256);
    EXPECT_EQ(entry->iHeight, 128);
    // An evenly filled image stays the same under averaging, so this checks the new size and data
    // without depending on how pixels are combined. Unlike the limit of the game option, this pass
    // changes the stored pixels themselves.
    EXPECT_EQ(PixelsOf(entry), Bytes(256 * 128 * 3, 0x5A));
    EXPECT_NE(entry->pTexture, oldTexture);
    EXPECT_EQ(Instance(shown)->GetLightMapTexture(), entry->pTexture);
    EXPECT_EQ(entry->pTexture->GetWidth(), 256);
    // Only 24-bit lightmaps are reduced.
    EXPECT_EQ(Lightmaps().GetLightmap(grey->GetID())->iWidth, 512);
    EXPECT_EQ(Lightmaps().GetLightmap(grey->GetID())->pTexture, greyTexture);
    EXPECT_EQ(Lightmaps().GetLightmap(small->GetID())->iWidth, 64);
}

// The section: version 2, the count, and per entry in ID order its ID, format, size, data size and
// a zlib block; entries without pixels are written with size 0 and read back as nothing.
TEST_F(SceneLightmaps, SectionIsWrittenWithZlibBlocksAndReadBack) {
    Object* first = AddShape();
    Object* second = AddShape();
    Object* empty = AddShape();
    const Bytes rgb = Pattern(8 * 4 * 3, 2);
    const Bytes grey = Pattern(4 * 4, 4);
    // The second object's entry is added before the first's, so the order in the file cannot come
    // from the order of adding.
    ASSERT_TRUE(Lightmaps().AddLightmap(second->GetID(), LM::kFormatLuminance8, 4, 4, grey.data()));
    ASSERT_TRUE(Lightmaps().AddLightmap(first->GetID(), LM::kFormatRGB24, 8, 4, rgb.data()));
    ASSERT_TRUE(Lightmaps().AddLightmap(empty->GetID(), LM::kFormatRGB24, 2, 2, nullptr));
    const Bytes saved = SavedSection();

    // Parsed by hand, the blocks inflated by Python.
    RecordBytes expected;
    expected.Begin().U8(2).U32(3);
    const Bytes* pixels[] = {&rgb, &grey};
    const u32 sizes[][3] = {{LM::kFormatRGB24, 8, 4}, {LM::kFormatLuminance8, 4, 4}};
    // The first entry starts at byte 9, after four leading bytes, one version byte and a count of
    // four bytes.
    size_t at = 4 + 1 + 4;
    for (int i = 0; i < 2; ++i) {
        // The fixed part of an entry is 17 bytes: ID 4, format 1, width 2, height 2, data size 4,
        // which make the 13 of the header, then 4 for the size of the zlib block.
        ASSERT_GE(saved.size(), at + 17);
        const Bytes header(saved.begin() + at, saved.begin() + at + 13);
        const Bytes wanted = RecordBytes()
                                 .U32(i == 0 ? first->GetID() : second->GetID())
                                 .U8(sizes[i][0])
                                 .U16(sizes[i][1])
                                 .U16(sizes[i][2])
                                 .U32(static_cast<u32>(pixels[i]->size()))
                                 .Get();
        EXPECT_EQ(header, wanted) << i;
        u32 compressed = 0;
        // The blocks have varying lengths, so this offset may not be aligned for a u32; copying
        // the bytes avoids an unaligned read.
        std::memcpy(&compressed, saved.data() + at + 13, 4);
        // The stored size must stay within the file before it is used to cut out the block, or the
        // iterators would run past the end.
        ASSERT_LE(at + 17 + compressed, saved.size());
        EXPECT_EQ(PythonInflate(Bytes(saved.begin() + at + 17, saved.begin() + at + 17 + compressed)), *pixels[i]);
        at += 17 + compressed;
    }
    // The entry without pixels closes the file and is just the 13 header bytes: its data size is 0
    // and no block size follows. Comparing up to the end also shows that nothing comes after it.
    EXPECT_EQ(Bytes(saved.begin() + at, saved.end()),
              RecordBytes().U32(empty->GetID()).U8(0).U16(2).U16(2).U32(0).Get());

    // Read back into a cleared manager: the pixels come back, the empty entry does not.
    Lightmaps().Clear();
    MemoryRecordFile file;
    file.Load(saved);
    ASSERT_TRUE(pScene->LoadLightmapData(file.Get(), Scene::kFileVersion));
    // Reading must stop exactly at the end of the section, since in a scene file other data may
    // follow.
    EXPECT_EQ(file.Get().GetPosition(), saved.size());
    EXPECT_EQ(Lightmaps().GetLightmapCount(), 2u);
    EXPECT_EQ(PixelsOf(Lightmaps().GetLightmap(first->GetID())), rgb);
    EXPECT_EQ(PixelsOf(Lightmaps().GetLightmap(second->GetID())), grey);
    // Loading also gives the shape its texture back, not just the stored pixels.
    EXPECT_EQ(Instance(second)->GetLightMapTexture(), Lightmaps().GetLightmap(second->GetID())->pTexture);
    EXPECT_EQ(Lightmaps().GetLightmap(empty->GetID()), nullptr);
}

TEST_F(SceneLightmaps, Version1AndForeignZlibStreamsAreRead) {
    Object* first = AddShape();
    Object* second = AddShape();
    const Bytes rgb = Pattern(4 * 2 * 3, 8);
    const Bytes packed = Pattern(2 * 2 * 2, 6);
    // Version 1 stores the pixels directly after the data size, with no block size between them.
    // The data sizes are 4 * 2 * 3 = 24 for the colour entry and 2 * 2 * 2 = 8 for the 5-6-5 one.
    LoadSection(RecordBytes()
                    .U8(1)
                    .U32(2)
                    .U32(first->GetID())
                    .U8(0)
                    .U16(4)
                    .U16(2)
                    .U32(24)
                    .Bytes(rgb)
                    .U32(second->GetID())
                    .U8(1)
                    .U16(2)
                    .U16(2)
                    .U32(8)
                    .Bytes(packed));
    EXPECT_EQ(PixelsOf(Lightmaps().GetLightmap(first->GetID())), rgb);
    EXPECT_EQ(PixelsOf(Lightmaps().GetLightmap(second->GetID())), packed);

    Lightmaps().Clear();
    const Bytes block = PythonDeflate(rgb);
    // In version 2 the data size of 24 is the inflated length, and the length of the compressed
    // block follows as a field of its own.
    LoadSection(RecordBytes()
                    .U8(2)
                    .U32(1)
                    .U32(second->GetID())
                    .U8(0)
                    .U16(4)
                    .U16(2)
                    .U32(24)
                    .U32(static_cast<u32>(block.size()))
                    .Bytes(block));
    EXPECT_EQ(PixelsOf(Lightmaps().GetLightmap(second->GetID())), rgb);
    // Clear dropped the first entry and this section names only the second object, so nothing may
    // bring it back.
    EXPECT_EQ(Lightmaps().GetLightmap(first->GetID()), nullptr);
}

// Entries that lie are passed over with their bytes, so the entry after them still loads; sections
// that end early stop the reading; nothing reads past the section.
TEST_F(SceneLightmaps, BadSectionsAreSkippedWithoutHarm) {
    Object* shape = AddShape();
    Object* next = AddShape();
    const u32 id = shape->GetID();
    const Bytes rgb = Pattern(4 * 2 * 3, 1);
    const Bytes block = PythonDeflate(rgb);
    // A valid 2x2 luminance entry placed after each bad one. It loads only if the reader skipped
    // exactly the bytes that the bad entry claimed.
    const Bytes nextEntry = RecordBytes().U32(next->GetID()).U8(2).U16(2).U16(2).U32(4).Bytes({1, 2, 3, 4}).Get();
    // The flags tell whether the entry under test is kept and whether the good entry after it is
    // reached. A lie that stays inside the section costs one entry; a claim beyond its end also
    // costs the next.
    struct Case {
        const char* sName;
        RecordBytes oEntry;
        bool bFirstLoads;
        bool bNextLoads;
    };
    // In the first row 4 * 2 * 3 is 24 but the entry claims 25 and brings 25 bytes, so skipping
    // lands on the next entry. In the wrapping row 65535 * 65535 * 3 cut to 32 bits is 4294574083,
    // which agrees with a size check done in 32 bits; the section cannot hold that much, so
    // reading stops. The row with 240 bytes has 10 of its own plus the 17 of the next entry, which
    // is still too few.
    const Case cases[] = {
        {"size not the image's", RecordBytes().U32(id).U8(0).U16(4).U16(2).U32(25).Bytes(rgb).U8(0), false, true},
        // Larger than the device's textures: kept, and reduced for the texture.
        {"wider than the device", RecordBytes().U32(id).U8(2).U16(8192).U16(1).U32(8192).Bytes(Bytes(8192, 7)), true,
         true},
        {"wider than any texture", RecordBytes().U32(id).U8(2).U16(16385).U16(1).U32(16385).Bytes(Bytes(16385, 7)),
         false, true},
        {"size wrapping 32 bits", RecordBytes().U32(id).U8(0).U16(65535).U16(65535).U32(u32(65535u * 65535u * 3u)),
         false, false},
        {"raw data past the end", RecordBytes().U32(id).U8(0).U16(80).U16(1).U32(240).Bytes(Bytes(10, 1)), false,
         false},
        {"not a shape", RecordBytes().U32(0xFFFFu).U8(0).U16(4).U16(2).U32(24).Bytes(rgb), false, true},
        {"format 7", RecordBytes().U32(id).U8(7).U16(6).U16(1).U32(6).Bytes(Bytes(6, 9)), true, true},
        {"count beyond the entries", RecordBytes(), false, true},
    };
    for (const Case& c : cases) {
        Lightmaps().Clear();
        // A count of 0xFFFFFFFF means that the end of the section, not the count, has to finish
        // the loop. The row with an empty entry claims 7 where one entry follows, and that one
        // must still load.
        LoadSection(RecordBytes().U8(1).U32(c.oEntry.Size() ? 0xFFFFFFFFu : 7).Bytes(c.oEntry.Get()).Bytes(nextEntry));
        EXPECT_EQ(Lightmaps().GetLightmap(id) != nullptr, c.bFirstLoads) << c.sName;
        EXPECT_EQ(Lightmaps().GetLightmap(next->GetID()) != nullptr, c.bNextLoads) << c.sName;
    }
    // Version 2: a block longer than the section, a stream that is not zlib, an unknown version.
    const struct {
        const char* sName;
        RecordBytes oBody;
    } blocks[] = {
        {"block past the end", RecordBytes().U8(2).U32(1).U32(id).U8(0).U16(4).U16(2).U32(24).U32(1000).Bytes(block)},
        {"not zlib", RecordBytes().U8(2).U32(1).U32(id).U8(0).U16(4).U16(2).U32(24).U32(24).Bytes(rgb)},
        {"version 3", RecordBytes().U8(3).U32(1).U32(id).U8(0).U16(4).U16(2).U32(24).Bytes(rgb)},
        {"version 0", RecordBytes().U8(0).U32(1).U32(id).U8(0).U16(4).U16(2).U32(24).Bytes(rgb)},
    };
    // Each body holds a single entry that must not load, so the count has to be 0. The bodies with
    // versions 3 and 0 are laid out like version 1, so it is the version number alone that turns
    // them away.
    for (const auto& b : blocks) {
        Lightmaps().Clear();
        LoadSection(b.oBody);
        EXPECT_EQ(Lightmaps().GetLightmapCount(), 0u) << b.sName;
    }

    // A saved section cut at every length.
    ASSERT_TRUE(Lightmaps().AddLightmap(id, LM::kFormatRGB24, 4, 2, rgb.data()));
    ASSERT_TRUE(Lightmaps().AddLightmap(next->GetID(), LM::kFormatLuminance8, 2, 2, rgb.data()));
    const Bytes saved = SavedSection();
    // The four leading bytes are left out because LoadSection wraps each shortened body again. The
    // section is then consistent in itself and just ends too early.
    const Bytes body(saved.begin() + 4, saved.end());
    // The last round, with size equal to the full length, loads the uncut body and serves as the
    // check that the data was good.
    for (size_t size = 0; size <= body.size(); ++size) {
        Lightmaps().Clear();
        LoadSection(RecordBytes().Bytes(Bytes(body.begin(), body.begin() + size)));
        // Any cut hits the last entry at the latest, so at most one of the two can survive. The
        // exact count for the full body is checked after the loop, on what its last round loaded.
        EXPECT_LE(Lightmaps().GetLightmapCount(), size == body.size() ? 2u : 1u) << size;
    }
    EXPECT_EQ(Lightmaps().GetLightmapCount(), 2u);
}

// A whole scene saved and loaded again, and a copy of it, keep their lightmaps.
TEST_F(SceneLightmaps, ScenesKeepTheirLightmapsThroughFilesAndCopies) {
    TemporaryFolder folder;
    // Puts a Scenes folder below the work path, where the scene is to be saved.
    folder.WriteFile("Scenes/Unused.txt", "");
    Kernel::GetInstance()->SetWorkPath(String(folder.GetPath().c_str()));
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    GFXMesh* rock = static_cast<GFXMesh*>(resources->CreatePersistantResource(Resource::kTypeMesh, String("Rock")));
    ASSERT_NE(rock, nullptr);
    aHeld.push_back(rock);
    for (int s = 0; s < 2; ++s) {
        // The subset number is used as the z of the second vertex, so the two subsets differ and
        // the mesh has some depth.
        GFXVertexBuffer* vb = Velmora::Test::MakeVB({Velmora::Test::Vertex(0, 0, 0), Velmora::Test::Vertex(1, 0, s)});
        rock->CreateSubset()->SetVB(vb);
        vb->Release();
    }
    // Has to come after the subsets are filled, as the volumes are worked out from their vertices.
    rock->ComputeBoundingVolumes();
    // Saving keeps lightmap coordinates only for materials lit by lightmaps.
    GFXMaterial* stone =
        static_cast<GFXMaterial*>(resources->CreatePersistantResource(Resource::kTypeMaterial, String("Stone")));
    ASSERT_NE(stone, nullptr);
    aHeld.push_back(stone);
    stone->SetPreLightingReceiver(true);
    stone->SetPreLightingType(GFXMaterial::kPreLightingType3);
    pScene->SetName(String("Lit"));
    Object* lone = AddShape(pScene, rock, true);
    Object* group = AddShape(pScene, rock, true, Object::kTypeShape | Object::kTypeGroup);
    Object* member = AddShape(pScene, rock, true);
    for (Object* object : {lone, group, member})
        for (u32 s = 0; s < 2; ++s) Instance(object)->SetMaterial(s, stone);
    // The member carries a lightmap while its group has none, so the test covers an entry whose
    // object sits inside a group.
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(member, true, 0xFFFFFFFFu));
    const Bytes rgb = Pattern(4 * 4 * 3, 3);
    const Bytes grey = Pattern(2 * 2, 5);
    ASSERT_TRUE(Lightmaps().AddLightmap(lone->GetID(), LM::kFormatRGB24, 4, 4, rgb.data()));
    ASSERT_TRUE(Lightmaps().AddLightmap(member->GetID(), LM::kFormatLuminance8, 2, 2, grey.data()));

    ASSERT_TRUE(pScene->Save(String()));
    Scene* loaded = NewScene();
    // The same name as the saved scene, so that Load finds the file just written.
    loaded->SetName(String("Lit"));
    ASSERT_TRUE(loaded->Load(false));
    SceneLightmapManager* manager = loaded->GetLightmapManager();
    // Both entries must be back, including the one of the group member; the group itself adds
    // none.
    EXPECT_EQ(manager->GetLightmapCount(), 2u);
    EXPECT_EQ(PixelsOf(manager->GetLightmap(lone->GetID())), rgb);
    EXPECT_EQ(PixelsOf(manager->GetLightmap(member->GetID())), grey);
    ASSERT_NE(loaded->GetObject(lone->GetID()), nullptr);
    EXPECT_EQ(Instance(loaded->GetObject(lone->GetID()))->GetLightMapTexture(),
              manager->GetLightmap(lone->GetID())->pTexture);
    loaded->Release();

    Scene* copy = NewScene();
    ASSERT_TRUE(copy->Copy(*pScene));
    manager = copy->GetLightmapManager();
    EXPECT_EQ(manager->GetLightmapCount(), 2u);
    EXPECT_EQ(PixelsOf(manager->GetLightmap(lone->GetID())), rgb);
    EXPECT_EQ(PixelsOf(manager->GetLightmap(member->GetID())), grey);
    // The copy keeps the object IDs, so the original's ID finds the matching object and entry in
    // it. The group is left out because it has no lightmap.
    for (const Object* original : {lone, member}) {
        const GFXMeshInstance* instance = Instance(copy->GetObject(original->GetID()));
        EXPECT_EQ(instance->GetLightMapTexture(), manager->GetLightmap(original->GetID())->pTexture);
        for (u32 s = 0; s < 2; ++s) {
            GFXVertexBuffer* source = Instance(original)->GetLightMapVB(s);
            GFXVertexBuffer* copied = instance->GetLightMapVB(s);
            ASSERT_NE(copied, nullptr);
            // The copy needs lightmap coordinates in buffers of its own: a different buffer, but
            // the same pairs in it.
            EXPECT_NE(copied, source);
            EXPECT_EQ(Velmora::Test::ReadPairs(copied, GFXVertexBuffer::kTexCoord0),
                      Velmora::Test::ReadPairs(source, GFXVertexBuffer::kTexCoord0));
        }
    }
    copy->Release();
    Kernel::GetInstance()->SetWorkPath(String(""));
}

// Exports read by ImageMagick; imports of files ImageMagick made. Lightmap rows are in the order the
// engine's TGA codec gives them, which for these files is the picture's top row first.
TEST_F(SceneLightmaps, TgaFilesGoOutAndComeIn) {
    TemporaryFolder folder;
    Object* shape = AddShape();
    const u32 id = shape->GetID();
    const u16 width = 8, height = 4;
    const u32 count = width * height;
    const String path((folder / "map.tga").c_str());
    // Gives the pixels of the exported file as ImageMagick sees them. The PPM always has three
    // bytes per pixel; with channels 3 all are returned, with 1 just the first, which is enough
    // for grey, where the three are equal.
    auto exported = [&](u32 channels) {
        ImageBytes ppm, pixels;
        unsigned w = 0, h = 0;
        const std::string file = TemporaryFolder::ReadFile(path.GetText());
        EXPECT_TRUE(RunTool("convert tga:- -depth 8 ppm:-", ImageBytes(file.begin(), file.end()), ppm));
        EXPECT_TRUE(Velmora::Test::ParsePPM(ppm, w, h, pixels));
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        ImageBytes out;
        for (size_t i = 0; i < pixels.size(); i += 3)
            for (u32 c = 0; c < channels; ++c) out.push_back(pixels[i + c]);
        return out;
    };
    const Bytes rgb = Pattern(count * 3, 4);
    ASSERT_TRUE(Lightmaps().AddLightmap(id, LM::kFormatRGB24, width, height, rgb.data()));
    ASSERT_TRUE(Lightmaps().ExportLightmapToFile(id, path));
    EXPECT_EQ(exported(3), rgb);

    const Bytes grey = Pattern(count, 6);
    ASSERT_TRUE(Lightmaps().AddLightmap(id, LM::kFormatLuminance8, width, height, grey.data()));
    ASSERT_TRUE(Lightmaps().ExportLightmapToFile(id, path));
    EXPECT_EQ(exported(1), grey);

    // Every third pixel gets full red, every fifth from pixel 1 full green, and i * 977 varies the
    // bits below and between. The sum is cut to 16 bits: pixel 1 is 0x07E0 + 977 = 2993, and pixel
    // 6 is 71366 - 65536 = 5830.
    std::vector<u16> packed(count);
    for (u32 i = 0; i < count; ++i)
        packed[i] = static_cast<u16>(0xF800u * (i % 3 == 0) + 0x07E0u * (i % 5 == 1) + i * 977u);
    Bytes expanded(count * 3);
    // The file should hold 5-6-5 data as 24-bit colours, widened just as this function does it.
    ImageUtils::DecompressR5G6B5(width, height, 3, packed.data(), expanded.data());
    ASSERT_TRUE(Lightmaps().AddLightmap(id, LM::kFormatRGB565, width, height, packed.data()));
    ASSERT_TRUE(Lightmaps().ExportLightmapToFile(id, path));
    EXPECT_EQ(exported(3), expanded);

    ASSERT_TRUE(Lightmaps().AddLightmap(id, static_cast<LM::LightmapFormat>(7), width, height, grey.data()));
    // Three exports that must fail: a format the export does not know, an entry without pixels,
    // and an ID without an entry.
    EXPECT_FALSE(Lightmaps().ExportLightmapToFile(id, path));
    ASSERT_TRUE(Lightmaps().AddLightmap(id, LM::kFormatRGB24, width, height, nullptr));
    EXPECT_FALSE(Lightmaps().ExportLightmapToFile(id, path));
    EXPECT_FALSE(Lightmaps().ExportLightmapToFile(id + 100, path));

    // Imports: the picture in a PPM, turned into TGA files by ImageMagick.
    const Bytes picture = Pattern(count * 3, 11);
    // The size in the header has to match width and height above, or ImageMagick would read the
    // pixels as another picture.
    const std::string header = "P6\n8 4\n255\n";
    ImageBytes ppm(header.begin(), header.end());
    ppm.insert(ppm.end(), picture.begin(), picture.end());
    // Plain, run-length packed and alpha files are taken, a greyscale file is refused. The alpha
    // of 50% must be dropped without being multiplied into the colours, since the pixels are later
    // compared exactly with the picture.
    const struct {
        const char* sCommand;
        bool bAccepted;
    } imports[] = {{"convert ppm:- -type TrueColor tga:-", true},
                   {"convert ppm:- -compress RLE tga:-", true},
                   {"convert ppm:- -alpha set -channel A -evaluate set 50% +channel -type TrueColorAlpha tga:-", true},
                   {"convert ppm:- -colorspace Gray -type Grayscale tga:-", false}};
    for (const auto& import : imports) {
        // The entry replaced is a luminance one: the imported one is 24-bit all the same.
        ASSERT_TRUE(Lightmaps().AddLightmap(id, LM::kFormatLuminance8, width, height, grey.data()));
        ImageBytes tga;
        ASSERT_TRUE(RunTool(import.sCommand, ppm, tga)) << import.sCommand;
        folder.WriteFile("in.tga", std::string(tga.begin(), tga.end()));
        EXPECT_EQ(Lightmaps().ImportLightmapFromFile(id, String((folder / "in.tga").c_str())), import.bAccepted)
            << import.sCommand;
        const LM::Lightmap* entry = Lightmaps().GetLightmap(id);
        ASSERT_NE(entry, nullptr);
        // A refused import must leave the old entry in place, which its luminance format shows.
        if (!import.bAccepted) {
            EXPECT_EQ(entry->iFormat, u32(LM::kFormatLuminance8));
            continue;
        }
        EXPECT_EQ(entry->iFormat, u32(LM::kFormatRGB24)) << import.sCommand;
        EXPECT_EQ(PixelsOf(entry), picture) << import.sCommand;
        // An import replaces the texture on the instance as well, just as AddLightmap does.
        EXPECT_EQ(Instance(shape)->GetLightMapTexture(), entry->pTexture);
        // Out again, ImageMagick sees the same picture.
        ASSERT_TRUE(Lightmaps().ExportLightmapToFile(id, path));
        EXPECT_EQ(exported(3), picture) << import.sCommand;
    }
    EXPECT_FALSE(Lightmaps().ImportLightmapFromFile(id, String((folder / "missing.tga").c_str())));
    // Ten bytes are fewer than the 18 of a TGA header, so the import has to give up before it
    // knows any image size.
    folder.WriteFile("short.tga", std::string(10, '\0'));
    EXPECT_FALSE(Lightmaps().ImportLightmapFromFile(id, String((folder / "short.tga").c_str())));
}

}  // namespace
