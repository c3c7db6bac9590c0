// Textures by name and by file: the order of the endings under the work path, the endings in any
// case, cjpeg's files decoded on the worker to djpeg's pixels and finished through the factory's
// pending list, a texture destroyed or reloaded during its decode, and damaged JPEG files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXTexture T;
typedef std::vector<u8> Bytes;
using Test::RunTool;

// A colourful picture of the size in the format ImageMagick names.
Bytes Picture(u32 width, u32 height, const std::string& format) {
    Bytes bytes;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The fixed seed gives the same plasma on each run, so decoded pixels and file sizes can be
    // compared. The tool gets no input and writes the picture to its standard output, which ends
    // up in bytes. EXPECT is used because gtest's ASSERT macros can't stand in a function that
    // returns a value.
    EXPECT_TRUE(RunTool("convert -size " + size + " -seed 4 plasma:fractal -depth 8 " + format + ":-", Bytes(), bytes));
    return bytes;
}

// Encodes the PPM from Picture(), so the same size gives the same JPEG. A failing tool marks the
// test as failed but still returns, and the caller goes on with whatever came out.
Bytes Jpeg(u32 width, u32 height) {
    Bytes jpeg;
    EXPECT_TRUE(RunTool("cjpeg -quality 90", Picture(width, height, "ppm"), jpeg));
    return jpeg;
}

// Built from iterators, so zero bytes inside the picture are kept.
std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Points the kernel's work path at a temporary folder, so a texture named "Photo" is looked for at
// Resources/Textures/Photo with each ending in turn. A test writes its files with Write(), starts
// a load and then waits: with Finish() for a texture it holds itself, with FlushFactory() for one
// that came from the factory. Width and format mean something only after that wait, since a JPEG
// is decoded on a worker.
class TextureFiles : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        // GetPath() gives the folder without a closing slash, so one is added here for names to be
        // appended to.
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
    }
    void TearDown() override {
        Kernel::GetInstance()->SetWorkPath(String(""));
        GFXTextureTestBase::TearDown();
    }
    std::string Write(const std::string& relative, const Bytes& bytes) { return oFolder.WriteFile(relative, AsString(bytes)); }
    static ResourceFactory* Factory() { return Kernel::GetInstance()->GetResourceFactory(); }
    // Each flush lets the factory take over decodes that are done, and the sleep gives the worker
    // time for the rest. The loop gives up after 20000 rounds, at least 20 seconds, so a stuck
    // decode fails the count check below instead of hanging the test run.
    static void FlushFactory() {
        for (int frames = 0; Factory()->FlushLoadPendingResources() != 0 && frames < 20000; ++frames)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(Factory()->GetLoadPendingResourceCount(), 0u);
    }
    // The counterpart of FlushFactory() for textures made by NewTexture(). It is also called where
    // no decode was started, such as after a TGA file or a refusal; FinishLoading() then has to
    // report true for the loop to end.
    static void Finish(GFXTexture& texture) {
        for (int frames = 0; !texture.FinishLoading() && frames < 20000; ++frames)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(texture.IsLoading());
    }

    Velmora::Test::TemporaryFolder oFolder;
};

class TextureFilesNull : public TextureFiles {
protected:
    void SetUp() override {
        TextureFiles::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a device
        // that failed to start.
        ASSERT_TRUE(StartDevice(true));
    }
};

class TextureFilesGL : public TextureFiles {
protected:
    void SetUp() override {
        TextureFiles::SetUp();
        ASSERT_TRUE(StartDevice(false));
        // The GL test expects R8G8B8 and compares pixels byte for byte, which a lossy DXT format
        // could not satisfy. The flag has to be cleared after StartDevice(), before any texture is
        // loaded.
        Device().oCaps.bDXTTextures = 0;
    }
};

// Each candidate file is a different width, so the width tells which one loaded.
TEST_F(TextureFilesNull, TheFirstFileThatLoadsInTheOrderOfTheEndingsWins) {
    const Bytes jpg = Jpeg(32, 4), tga = Picture(16, 4, "tga"), dds = Picture(8, 4, "dds");
    // Longer than the 128 bytes of a DDS magic and header, so the content has to give it away, not
    // the length.
    const Bytes brokenDDS(200, 'x');
    const struct {
        const char* szName;
        // The order here is only the order of writing. In "dds over both" the DDS file is written
        // last and still wins.
        std::vector<std::pair<const char*, const Bytes*>> aFiles;
        u16 iWidth;
    } cases[] = {
        {"tga alone", {{"tga", &tga}}, 16},
        {"jpg over tga", {{"jpg", &jpg}, {"tga", &tga}}, 32},
        {"dds over both", {{"jpg", &jpg}, {"tga", &tga}, {"dds", &dds}}, 8},
        {"a failing dds passes on", {{"dds", &brokenDDS}, {"tga", &tga}}, 16},
        {"no file", {}, 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Earlier cases leave their files in the folder, so each case needs a name of its own;
        // with a shared one, "no file" would find the pictures of the cases before it.
        const std::string name = "Sky" + std::to_string(index++);
        for (const auto& file : c.aFiles)
            Write("Folder/Resources/Textures/" + name + "." + file.first, *file.second);
        TextureHolder texture = NewTexture();
        // The name "Folder/Sky0" stands for Folder/Resources/Textures/Sky0 plus an ending: the
        // loader puts the resource folders between the name's folder and its last part.
        texture->SetName(String(("Folder/" + name).c_str()));
        // Load() reports true even when no file exists, so the result can't tell whether a picture
        // was found. The width and format below do.
        EXPECT_TRUE(texture->Load());
        Finish(*texture);
        EXPECT_EQ(texture->GetWidth(), c.iWidth);
        EXPECT_EQ(texture->GetFormat() == T::kFormatNone, c.iWidth == 0);
    }
}

TEST_F(TextureFilesNull, EndingsInAnyCaseAndUnknownEndings) {
    const Bytes tga = Picture(16, 4, "tga"), jpg = Jpeg(32, 4);
    // The PNG case holds valid TGA bytes, so its refusal rests on the ending alone. "ga" is
    // shorter than a three-letter ending, which a comparison from the end of the path must cope
    // with.
    const struct {
        const char* szFile;
        const Bytes* pBytes;
        bool bLoaded;
    } cases[] = {
        {"picture.Tga", &tga, true}, {"picture.tGA", &tga, true}, {"photo.JpG", &jpg, true},
        {"picture.png", &tga, false}, {"ga", &tga, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szFile);
        Warnings().clear();
        const std::string path = Write(c.szFile, *c.pBytes);
        TextureHolder texture = NewTexture();
        // Unknown endings are passed as the bare name, because the full path would make "ga" a
        // long string and lose the short case.
        EXPECT_EQ(texture->CreateFromFile(String(c.bLoaded ? path.c_str() : c.szFile)), c.bLoaded);
        Finish(*texture);
        EXPECT_EQ(texture->GetFormat() != T::kFormatNone, c.bLoaded);
        EXPECT_EQ(Warned("Unknown texture file format"), !c.bLoaded);
    }
}

// The texture is empty while the worker decodes and takes the picture over when the factory
// flushes its pending list: djpeg's pixels, bottom row first, with the full chain of levels.
TEST_F(TextureFilesGL, CjpegFilesLoadThroughThePendingListToDjpegPixels) {
    const u32 width = 64, height = 32;
    const Bytes jpeg = Jpeg(width, height);
    Bytes expected;
    // djpeg writes RGB and convert adds an opaque alpha, matching GL, which reads an RGB texture
    // back with alpha 255. The result is 64 * 32 * 4 = 8192 bytes, top row first.
    ASSERT_TRUE(RunTool("{ djpeg -pnm | convert ppm:- -depth 8 rgba:-; }", jpeg, expected));
    ASSERT_EQ(expected.size(), width * height * 4);
    Write("Resources/Textures/Photo.jpg", jpeg);

    Resource* resource = Factory()->GetResource(Resource::kTypeTexture, String("Photo"), String(), false);
    ASSERT_NE(resource, nullptr);
    GFXTexture& texture = *static_cast<GFXTexture*>(resource);
    EXPECT_TRUE(texture.IsLoading());
    EXPECT_EQ(texture.GetFormat(), T::kFormatNone);
    EXPECT_EQ(Factory()->GetLoadPendingResourceCount(), 1u);
    FlushFactory();
    EXPECT_EQ(texture.GetFormat(), T::kFormatR8G8B8);
    // Widths 64, 32, 16, 8, 4, 2 and 1 make seven levels; the height reaches 1 a level earlier and
    // stays there.
    EXPECT_EQ(texture.GetLevelCount(), 7);
    const Bytes pixels = ReadRGBA(texture, 0, width, height);
    ASSERT_EQ(pixels.size(), expected.size());
    const size_t rowBytes = width * 4;
    // Row 0 of the read-back is the bottom row, so it is compared with row 31 of djpeg's output,
    // which starts at byte 31 * 256 = 7936.
    for (u32 row = 0; row < height; ++row)
        EXPECT_TRUE(std::equal(pixels.begin() + row * rowBytes, pixels.begin() + (row + 1) * rowBytes,
                               expected.begin() + (height - 1 - row) * rowBytes))
            << "row " << row;
    // The factory's pointer is not in a TextureHolder, so its reference is given back by hand.
    resource->Release();
}

// Sizes rise to powers of two, then halve until the device takes them.
TEST_F(TextureFilesNull, JpegSizesRiseToPowersOfTwoWithinTheDeviceLimit) {
    // Each side is handled on its own: 300 x 20 rises to 512 x 32, then only the width halves,
    // twice, to fit 128. The level count follows the longer side, so 128 gives 8 levels and 512
    // gives 10.
    const struct {
        u32 iWidth, iHeight, iMaxTextureSize;
        u16 iTextureWidth, iTextureHeight;
        u8 iLevels;
    } cases[] = {
        {300, 200, 4096, 512, 256, 10},
        {64, 64, 4096, 64, 64, 7},
        {300, 20, 128, 128, 32, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight));
        Device().oCaps.iMaxTextureSize = c.iMaxTextureSize;
        const std::string path = Write("size.jpg", Jpeg(c.iWidth, c.iHeight));
        TextureHolder texture = NewTexture();
        ASSERT_TRUE(texture->CreateFromFileJPG(String(path.c_str())));
        Finish(*texture);
        EXPECT_EQ(texture->GetWidth(), c.iTextureWidth);
        EXPECT_EQ(texture->GetHeight(), c.iTextureHeight);
        EXPECT_EQ(texture->GetLevelCount(), c.iLevels);
    }
}

// Destroying or reloading a texture whose decode runs waits for the worker, then starts afresh.
TEST_F(TextureFilesNull, DestroyAndReloadDuringADecodeWait) {
    // A large picture keeps the worker busy longer, which makes it likelier that the calls below
    // arrive in the middle of a decode.
    Write("Resources/Textures/Big.jpg", Jpeg(2048, 1024));
    TextureHolder texture = NewTexture();
    texture->SetName(String("Big"));
    ASSERT_TRUE(texture->Load());
    EXPECT_TRUE(texture->IsLoading());
    texture->Destroy();
    EXPECT_FALSE(texture->IsLoading());
    EXPECT_EQ(texture->GetFormat(), T::kFormatNone);

    ASSERT_TRUE(texture->Load());
    Write("Resources/Textures/Big.tga", Picture(16, 8, "tga"));
    // A JPG is preferred to a TGA of the same name, so it must be gone for Reload() to reach the
    // new file. The TGA loads without the worker, hence no Finish(), and its width of 16 shows
    // that nothing of the 2048 wide decode came through.
    std::remove((oFolder / "Resources/Textures/Big.jpg").c_str());
    EXPECT_TRUE(texture->Reload());
    EXPECT_FALSE(texture->IsLoading());
    EXPECT_EQ(texture->GetWidth(), 16);

    // Released while its decode runs.
    Write("Resources/Textures/Big.jpg", Jpeg(2048, 1024));
    ASSERT_TRUE(texture->Load());
    EXPECT_TRUE(texture->IsLoading());
    // Runs Release() through the holder's deleter with no Finish() before it, so the texture
    // itself has to deal with the running decode.
    texture.reset();
}

// Damaged files leave the texture empty; a decode that fails on the worker says which file.
TEST_F(TextureFilesNull, DamagedJpegsLeaveTheTextureEmpty) {
    const Bytes good = Jpeg(64, 64);
    Bytes corrupt = good;
    // The first third, with the start of the file, and the two bytes of the end marker stay, so
    // the decode starts and fails later. The pattern also plants false markers: i = 73 gives 511,
    // stored as 0xFF, and the next byte is 0x06.
    for (size_t i = good.size() / 3; i < good.size() - 2; ++i) corrupt[i] = static_cast<u8>(i * 7);
    const Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes huge = good;
    for (size_t i = 0; i + 8 < huge.size(); ++i) {
        // 0xFF 0xC0 opens the baseline frame header. Two bytes of length and one of precision
        // follow, then the height at i + 5 and the width at i + 7, two bytes each, so four 0xFF
        // bytes state 65535 x 65535. The loop's bound keeps i + 8 inside the file.
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    }
    Bytes wrongStart = good;
    wrongStart[0] = 'X';
    const struct {
        const char* szName;
        const Bytes* pBytes;
        // True when the call accepts the file and hands it to the worker. Such a file fails later
        // with a warning; the others are refused at once and must not give that warning.
        bool bStarted;
    } cases[] = {
        {"corrupt", &corrupt, true},
        {"truncated", &truncated, true},
        {"65535x65535", &huge, false},
        {"wrong first byte", &wrongStart, false},
        {"empty", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        Warnings().clear();
        const std::string path = Write(std::string(c.szName) + ".jpg", c.pBytes ? *c.pBytes : Bytes());
        TextureHolder texture = NewTexture();
        EXPECT_EQ(texture->CreateFromFileJPG(String(path.c_str())), c.bStarted);
        Finish(*texture);
        EXPECT_EQ(texture->GetFormat(), T::kFormatNone);
        // Checked after Finish(), since the failure is known only once the decode has ended.
        EXPECT_EQ(Warned("The file \"" + path + "\" could not be decoded as a JPEG image"), c.bStarted);
    }
    TextureHolder texture = NewTexture();
    EXPECT_FALSE(texture->CreateFromFileJPG(String("")));
    EXPECT_FALSE(texture->CreateFromFileJPG(String((oFolder / "missing.jpg").c_str())));
}

// Names holding '@' come first, then the newest file; a file whose time cannot be read goes last.
TEST(GFXTextureSortFunc, AtSignFirstThenNewestFirst) {
    Velmora::Test::TemporaryFolder folder;
    const auto now = std::filesystem::file_time_type::clock::now();
    const char* const ages[][2] = {{"old.tga", "300"}, {"new.tga", "10"}, {"mid.tga", "100"}, {"x@2/new.tga", "5"}};
    for (const auto& age : ages) {
        const std::string path = folder.WriteFile(age[0], "x");
        // All ages count back from one clock reading, so the gaps don't depend on how fast the
        // files are written.
        std::filesystem::last_write_time(path, now - std::chrono::seconds(std::stoi(age[1])));
    }
    std::vector<String> paths = {String((folder / "old.tga").c_str()), String((folder / "missing.tga").c_str()),
                                 String((folder / "new.tga").c_str()), String((folder / "snow@2.tga").c_str()),
                                 String((folder / "mid.tga").c_str()), String((folder / "x@2/new.tga").c_str())};
    // Written after the list is built but before the sort: the comparison gets only paths, so it
    // has to look up the times on disk. missing.tga is never written.
    folder.WriteFile("snow@2.tga", "x");
    // qsort() moves the String objects as raw bytes, which works only as long as a String holds no
    // pointer into itself.
    qsort(paths.data(), paths.size(), sizeof(String), GFXTexture_SortFunc_FirstByDate);
    std::vector<std::string> order;
    // Cuts off the temporary folder and the slash after it.
    for (const String& path : paths) order.push_back(path.GetText() + folder.GetPath().size() + 1);
    EXPECT_EQ(order[0], "snow@2.tga");
    EXPECT_EQ(std::vector<std::string>(order.begin() + 1, order.end()),
              (std::vector<std::string>{"x@2/new.tga", "new.tga", "mid.tga", "old.tga", "missing.tga"}));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
