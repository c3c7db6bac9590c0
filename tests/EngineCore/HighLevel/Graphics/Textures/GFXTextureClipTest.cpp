// Texture clips (the frame shown at a time, the references held on frames, their files of both
// versions with missing frames and damaged bytes, the textures they refer to) and texture cubes
// (their header-only files).
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureCube.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordBytes;

// Checks texture clips and texture cubes against files built byte by byte in a temporary work
// folder. ClipFile lays out a clip record, WriteClip stores it where the clip's loader looks, and
// a test loads it through the clip itself or through the resource factory, then compares frames,
// duration and saved bytes. The fixture owns one clip named Walk, created once the kernel is up
// and released before the kernel goes down. Frames are counted references, so a test that fetches
// a texture itself also releases it, and several compare the count with one taken beforehand.
std::string ClipAsString(const RecordBytes& bytes) { return std::string(bytes.Get().begin(), bytes.Get().end()); }

// A clip file: the header of the version, the count, the names and, from version 2, the duration.
RecordBytes ClipFile(u32 version, const std::vector<std::string>& frames, float duration) {
    RecordBytes bytes;
    // Str writes a four-byte length before the characters, so the tag takes 7 bytes and the
    // version byte sits at offset 7. With one frame "A" and a duration, a version 2 file is 7 + 1
    // + 4 + 5 + 4 = 21 bytes.
    bytes.Str("WbX").U8(version).U32(static_cast<u32>(frames.size()));
    for (const std::string& frame : frames) bytes.Str(frame);
    // Version 1 ends after the names, so the duration passed in is ignored for it.
    if (version > 1) bytes.F32(duration);
    return bytes;
}

class TextureClipTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        // The trailing slash is needed because resource paths such as
        // "Resources/TextureClips/Walk.txc" are appended to the work path.
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(GFXTextureClip::Create(&pClip));
        pClip->SetName(String("Walk"));
    }
    void TearDown() override {
        // A test that gives up the last reference itself sets pClip to null, which keeps this from
        // releasing the clip twice.
        if (pClip) pClip->Release();
        KernelTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    static ResourceFactory* Factory() { return Kernel::GetInstance()->GetResourceFactory(); }
    // A texture of the name (empty: no file needed), with a reference for the test.
    static GFXTexture* Texture(const char* name) {
        Resource* texture = Factory()->GetResource(Resource::kTypeTexture, String(name), String(), false);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a pointer.
        EXPECT_NE(texture, nullptr);
        return static_cast<GFXTexture*>(texture);
    }
    // The frames' names in order.
    std::vector<std::string> Frames() const {
        std::vector<std::string> names;
        for (u32 i = 0; i < pClip->GetTextureCount(); ++i) names.push_back(pClip->GetTextureAt(i)->GetName().GetText());
        return names;
    }
    void WriteClip(const std::string& name, const RecordBytes& bytes) {
        oFolder.WriteFile("Resources/TextureClips/" + name + ".txc", ClipAsString(bytes));
    }
    int CountWarnings(const std::string& text) const {
        int count = 0;
        // The comparison adds 1 or 0, and a warning counts only when its whole text matches.
        for (const std::string& line : Warnings()) count += line == text;
        return count;
    }

    Velmora::Test::TemporaryFolder oFolder;
    GFXTextureClip* pClip = nullptr;
};

TEST_F(TextureClipTest, FrameAtTimeLoopsOverTheDuration) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(pClip->GetTextureAtTime(0.0f), nullptr);  // no frames

    GFXTexture* frames[4] = {Texture("F0"), Texture("F1"), Texture("F2"), Texture("F3")};
    for (GFXTexture* frame : frames) ASSERT_TRUE(pClip->AddTexture(frame));
    EXPECT_EQ(pClip->GetDuration(), 1.0f);
    // The expected frame is the fractional part of time / duration, times the four frames, rounded
    // down. Time 2.6 over 2 gives 0.3 * 4 = 1.2, so frame 1; time -0.1 wraps to 0.95 * 4 = 3.8, so
    // frame 3. Durations of zero or nearly zero, NaN and infinities must give frame 0, and so must
    // 3e34 / 1e-5, whose quotient is beyond the range of a float.
    const struct {
        float fDuration;
        float fTime;
        int iFrame;
    } cases[] = {
        {2.0f, 0.0f, 0},      {2.0f, 0.4f, 0},   {2.0f, 0.5f, 1},   {2.0f, 1.9f, 3},     {2.0f, 2.0f, 0},
        {2.0f, 4.1f, 0},      {2.0f, 2.6f, 1},   {2.0f, -0.1f, 3},  {2.0f, -2.0f, 0},    {-2.0f, 0.5f, 3},
        {0.0f, 0.7f, 0},      {0.0f, -13.0f, 0}, {1e-7f, 0.3f, 0},  {2.0f, nan, 0},      {2.0f, infinity, 0},
        {2.0f, -infinity, 0}, {nan, 0.5f, 0},    {1e-5f, 3e34f, 0}, {infinity, 0.5f, 0},
    };
    for (const auto& c : cases) {
        pClip->SetDuration(c.fDuration);
        EXPECT_EQ(pClip->GetTextureAtTime(c.fTime), frames[c.iFrame])
            << "duration " << c.fDuration << " time " << c.fTime;
    }
    // Gives back the references taken by Texture; the clip keeps its own until TearDown.
    for (GFXTexture* frame : frames) frame->Release();
}

TEST_F(TextureClipTest, FramesHoldOneReferencePerEntry) {
    GFXTexture* a = Texture("A");
    GFXTexture* b = Texture("B");
    const u32 aRefs = a->GetRefCount(), bRefs = b->GetRefCount();
    u32 index = 7;
    // A null texture is refused before the index is written, so the 7 stays. Successful adds then
    // report positions 0, 1 and 2.
    EXPECT_FALSE(pClip->AddTexture(nullptr, index));
    EXPECT_EQ(index, 7u);
    for (GFXTexture* frame : {a, b, a}) EXPECT_TRUE(pClip->AddTexture(frame, index));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(a->GetRefCount(), aRefs + 2);

    EXPECT_TRUE(pClip->SetTextureAt(1, b));  // already there: nothing changes
    EXPECT_EQ(b->GetRefCount(), bRefs + 1);
    // With three entries the last valid index is 2, so 3 is refused, and a null texture cannot
    // replace a frame.
    EXPECT_FALSE(pClip->SetTextureAt(3, b));
    EXPECT_FALSE(pClip->SetTextureAt(0, nullptr));
    // Replacing b with a takes one reference on a and gives one back on b. The swap is undone
    // below so that the removal starts from A, B, A.
    EXPECT_TRUE(pClip->SetTextureAt(1, a));
    EXPECT_EQ(a->GetRefCount(), aRefs + 3);
    EXPECT_EQ(b->GetRefCount(), bRefs);
    EXPECT_TRUE(pClip->SetTextureAt(1, b));

    pClip->RemoveTexture(a);  // both entries, two references
    EXPECT_EQ(Frames(), std::vector<std::string>{"B"});
    EXPECT_EQ(a->GetRefCount(), aRefs);
    pClip->RemoveTexture(nullptr);
    // Only B is left, at index 0, so index 1 no longer exists.
    EXPECT_FALSE(pClip->RemoveTextureAt(1));
    EXPECT_TRUE(pClip->AddTexture(a));
    EXPECT_TRUE(pClip->RemoveTextureAt(0));
    EXPECT_EQ(Frames(), std::vector<std::string>{"A"});
    EXPECT_EQ(b->GetRefCount(), bRefs);

    // The last release of the clip gives its frames back.
    pClip->AddTexture(b);
    // This is the clip's last reference, so its destruction must release A and B. Both stay valid
    // for the checks because the test still holds its own references.
    pClip->Release();
    pClip = nullptr;
    EXPECT_EQ(a->GetRefCount(), aRefs);
    EXPECT_EQ(b->GetRefCount(), bRefs);
    a->Release();
    b->Release();
}

TEST_F(TextureClipTest, AListThatCannotGrowTakesNoReference) {
    GFXTexture* a = Texture("A");
    const u32 references = a->GetRefCount();
    u32 index = 0;
    {
        // The failing allocator lives only inside this block: the texture is fetched before it and
        // the checks run after it, so only the growth of the frame list meets the failure. Unlike
        // a null texture, this failure sets the index to kInvalidIndex.
        Velmora::Test::FailingAllocator failing;
        EXPECT_FALSE(pClip->AddTexture(a, index));
    }
    EXPECT_EQ(index, kInvalidIndex);
    EXPECT_EQ(pClip->GetTextureCount(), 0u);
    EXPECT_EQ(a->GetRefCount(), references);
    a->Release();
}

// Files as the factory loads them: frames named below the clip's folder, the duration from
// version 2 on, a newer version only warned about.
TEST_F(TextureClipTest, FilesOfBothVersionsLoadThroughTheFactory) {
    // The file is always built with 0.25, but version 1 does not store it, so the clip must report
    // its default of 1.0.
    const struct {
        const char* szWhat;
        u32 iVersion;
        float fDuration;
    } cases[] = {
        {"version 1 keeps the default duration", 1, 1.0f}, {"version 2", 2, 0.25f}, {"a newer version", 3, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // The folder part of a resource's name comes before "Resources/".
        oFolder.WriteFile("Clips/Resources/TextureClips/Walk" + std::to_string(c.iVersion) + ".txc",
                          ClipAsString(ClipFile(c.iVersion, {"A", "B", "A"}, 0.25f)));
        // The name "Clips/Walk1" is looked up as "Clips/Resources/TextureClips/Walk1.txc". The
        // frame stored as "A" becomes "Clips/A", and the two entries with that name must share one
        // texture object.
        Resource* resource = Factory()->GetResource(
            Resource::kTypeTextureClip, String(("Clips/Walk" + std::to_string(c.iVersion)).c_str()), String(), false);
        ASSERT_NE(resource, nullptr);
        GFXTextureClip* clip = static_cast<GFXTextureClip*>(resource);
        ASSERT_EQ(clip->GetTextureCount(), 3u);
        EXPECT_STREQ(clip->GetTextureAt(0)->GetName().GetText(), "Clips/A");
        EXPECT_STREQ(clip->GetTextureAt(1)->GetName().GetText(), "Clips/B");
        EXPECT_EQ(clip->GetTextureAt(2), clip->GetTextureAt(0));
        EXPECT_EQ(clip->GetDuration(), c.fDuration);
        EXPECT_FALSE(clip->HasBeenModified());
        resource->Release();
    }
}

TEST_F(TextureClipTest, SavingGivesTheFileBackByteForByte) {
    const RecordBytes file = ClipFile(2, {"A", "B", "A", "Sub/C"}, 1.5f);
    WriteClip("Walk", file);
    ASSERT_TRUE(pClip->Load());
    ASSERT_TRUE(pClip->Save(String()));
    EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(oFolder / "Resources/TextureClips/Walk.txc"),
              ClipAsString(file));

    // A version 1 file is written back at version 2 with the duration it kept.
    pClip->SetName(String("Old"));
    WriteClip("Old", ClipFile(1, {"A"}, 0.0f));
    // Reload drops the four frames of the first file. The version 1 file carries no duration, so
    // the 1.5 loaded earlier stays and is what the save below writes.
    ASSERT_TRUE(pClip->Reload());
    ASSERT_TRUE(pClip->Save(String()));
    EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(oFolder / "Resources/TextureClips/Old.txc"),
              ClipAsString(ClipFile(2, {"A"}, 1.5f)));
}

TEST_F(TextureClipTest, FramesThatCannotBeHadAreWarnedAndSkipped) {
    WriteClip("Walk", ClipFile(2, {"A", "../Outside", "", "B"}, 2.0f));
    ASSERT_TRUE(pClip->Load());
    EXPECT_EQ(Frames(), (std::vector<std::string>{"A", "B"}));
    // One warning for each of the two names that give no texture, while A and B on either side of
    // them still load in order.
    EXPECT_EQ(CountWarnings("Could not load texture"), 2);

    // Load appends; Reload starts again.
    ASSERT_TRUE(pClip->Load());
    EXPECT_EQ(pClip->GetTextureCount(), 4u);
    ASSERT_TRUE(pClip->Reload());
    EXPECT_EQ(Frames(), (std::vector<std::string>{"A", "B"}));
}

// A damaged file fails and leaves the frames the clip had; the references its frames took are
// given back.
TEST_F(TextureClipTest, DamagedFilesFailAndKeepTheFramesThere) {
    GFXTexture* a = Texture("A");
    ASSERT_TRUE(pClip->AddTexture(a));
    pClip->SetDuration(3.0f);
    const RecordBytes whole = ClipFile(2, {"A", "B"}, 0.5f);
    // The fourth case takes a version 1 file and changes the byte at offset 7 to 2, so the reader
    // expects a duration after the names and meets the end of the file.
    const struct {
        const char* szWhat;
        std::string sBytes;
    } cases[] = {
        {"a wrong tag", ClipAsString(RecordBytes().Str("WbZ").U8(2).U32(0).F32(1.0f))},
        {"an absurd frame count", ClipAsString(RecordBytes().Str("WbX").U8(2).U32(0x7FFFFFFF).Str("A").F32(1.0f))},
        {"a name longer than the file", ClipAsString(RecordBytes().Str("WbX").U8(2).U32(1).U32(1000).U32(0))},
        {"no duration in version 2", ClipAsString(ClipFile(1, {"A", "B"}, 0.0f)).replace(4 + 3, 1, 1, '\2')},
        {"an empty file", ""},
    };
    std::vector<std::string> damaged;
    for (const auto& c : cases) damaged.push_back(c.sBytes);
    const std::string bytes = ClipAsString(whole);
    // Adds every proper prefix of a valid 26-byte file, lengths 0 to 25, so that the read is cut
    // inside each field in turn.
    for (size_t length = 0; length < bytes.size(); ++length) damaged.push_back(bytes.substr(0, length));
    // Taken after AddTexture, so it includes the clip's own entry. Most damaged files also name A,
    // and a reference left over from a failed load would raise this count.
    const u32 references = a->GetRefCount();
    for (size_t i = 0; i < damaged.size(); ++i) {
        // The named cases were pushed first, so their indices match the table; later entries are
        // the prefixes and are labelled by length.
        SCOPED_TRACE(i < std::size(cases) ? cases[i].szWhat : "cut at " + std::to_string(damaged[i].size()));
        oFolder.WriteFile("Resources/TextureClips/Walk.txc", damaged[i]);
        EXPECT_FALSE(pClip->Load());
        EXPECT_EQ(Frames(), std::vector<std::string>{"A"});
        EXPECT_EQ(pClip->GetDuration(), 3.0f);
        EXPECT_EQ(a->GetRefCount(), references);
    }
    a->Release();
}

TEST_F(TextureClipTest, ReferencedTexturesAreListedOnce) {
    WriteClip("Walk", ClipFile(2, {"A", "B", "A"}, 1.0f));
    ASSERT_TRUE(pClip->Load());
    for (Resource::Type type : {Resource::kTypeTexture, Resource::kTypeAll}) {
        ResourceRefList list;
        // The result tells whether the search added something. The frames A, B, A give two
        // entries, and repeating the search on the same list must return false.
        EXPECT_TRUE(pClip->SearchReferencedResources(type, list, false, false));
        ASSERT_EQ(list.GetCount(), 2u);
        EXPECT_EQ(list[0], ResourceRef(Resource::kTypeTexture, "A"));
        EXPECT_EQ(list[1], ResourceRef(Resource::kTypeTexture, "B"));
        // Nothing more to add the second time.
        EXPECT_FALSE(pClip->SearchReferencedResources(type, list, false, false));
    }
    ResourceRefList list;
    EXPECT_FALSE(pClip->SearchReferencedResources(Resource::kTypeMaterial, list, false, false));
    // Textures loaded from files are not modified.
    EXPECT_FALSE(pClip->SearchReferencedResources(Resource::kTypeTexture, list, true, false));
    EXPECT_EQ(list.GetCount(), 0u);
}

// Reuses the clip fixture for its work folder and factory access under a separate suite name; the
// clip made by SetUp plays no part.
class TextureCubeTest : public TextureClipTest {};

TEST_F(TextureCubeTest, FilesHoldTheHeaderAlone) {
    oFolder.WriteFile("Resources/TextureCubes/Sky.tcm", ClipAsString(RecordBytes().Str("WbX").U8(1)));
    Resource* resource = Factory()->GetResource(Resource::kTypeTextureCube, String("Sky"), String(), false);
    ASSERT_NE(resource, nullptr);
    GFXTextureCube* cube = static_cast<GFXTextureCube*>(resource);
    EXPECT_FALSE(cube->CreateNormalizationCubemap(32, GFXTexture::kUsageStatic));
    ResourceRefList list;
    EXPECT_FALSE(cube->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    // Renaming first sends the save to a new file, so the bytes compared below come from Save and
    // not from the Sky file written above.
    cube->SetName(String("Copy"));
    ASSERT_TRUE(cube->Save(String()));
    EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(oFolder / "Resources/TextureCubes/Copy.tcm"),
              ClipAsString(RecordBytes().Str("WbX").U8(1)));
    EXPECT_TRUE(cube->Reload());
    resource->Release();

    GFXTextureCube* other = nullptr;
    // Created directly rather than through the factory, so that the result of Load itself can be
    // checked for a missing file, a wrong tag and an empty file.
    ASSERT_TRUE(GFXTextureCube::Create(&other));
    other->SetName(String("Bad"));
    EXPECT_FALSE(other->Load());  // no file
    oFolder.WriteFile("Resources/TextureCubes/Bad.tcm", ClipAsString(RecordBytes().Str("XYZ").U8(1)));
    EXPECT_FALSE(other->Load());
    oFolder.WriteFile("Resources/TextureCubes/Bad.tcm", "");
    EXPECT_FALSE(other->Load());
    other->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
