// Polygon trail resources: the defaults, the setters (which mark the trail modified), the middle
// time's byte, the tra file round trip, the texture a file names, and files cut short.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TrailFileWriter.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordBytes;
using Velmora::Test::TrailFile;
typedef GFXPolygonTrail::Settings Settings;

// The bytes are copied as a range, so zero bytes inside a record stay in the string and
// comparisons cover the whole file.
std::string AsString(const RecordBytes& bytes) { return std::string(bytes.Get().begin(), bytes.Get().end()); }
// Every setting as the file writes it: two trails are alike when these match.
std::string Fields(const Settings& settings) { return AsString(TrailFile(settings, "")); }

// Every test gets its own folder as the work path and a trail named Sword. Load takes no path: the
// trail's name leads it to Resources/Trails/Sword.tra below the work path, which is where
// WriteTrail puts its files.
class PolygonTrailTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        // The work path has to be set before the first Load, and it ends in a slash because the
        // resource folders follow it directly.
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(GFXPolygonTrail::Create(&pTrail));
        pTrail->SetName(String("Sword"));
    }
    // The trail is released while the kernel fixture is still up, and the null check covers a
    // SetUp whose Create failed. The work path is cleared so that later tests do not look in this
    // test's folder.
    void TearDown() override {
        if (pTrail) pTrail->Release();
        KernelTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    void WriteTrail(const std::string& name, const RecordBytes& bytes) {
        oFolder.WriteFile("Resources/Trails/" + name + ".tra", AsString(bytes));
    }
    // The caller owns the returned reference and releases it at the end of the test. A trail given
    // the texture holds a further reference of its own.
    static GFXTexture* TemporaryTexture() {
        return static_cast<GFXTexture*>(
            Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeTexture));
    }

    Velmora::Test::TemporaryFolder oFolder;
    GFXPolygonTrail* pTrail = nullptr;
};

TEST_F(PolygonTrailTest, DefaultsAndSettersThatMarkTheTrailModified) {
    const Settings& s = pTrail->GetSettings();
    EXPECT_EQ(s.iFlags, 0u);
    EXPECT_EQ(s.oStartColor.iRGBA, 0x80808080u);
    // The three default colours differ only in the lowest byte, the alpha: 0x80, then 0x40, then
    // 0, so a default trail fades out towards its end.
    EXPECT_EQ(s.oMiddleColor.iRGBA, 0x80808040u);
    EXPECT_EQ(s.oEndColor.iRGBA, 0x80808000u);
    EXPECT_EQ(s.fEndSpacing, 0.0f);
    EXPECT_EQ(s.fGenerationStep, 0.1f);
    EXPECT_EQ(s.iSegmentMaxCount, 32);
    EXPECT_EQ(s.iMiddleTime, 127);
    EXPECT_EQ(s.fLifeTime, 1.0f);
    EXPECT_EQ(pTrail->GetTexture(), nullptr);
    EXPECT_EQ(pTrail->GetType(), Resource::kTypeTrail);
    EXPECT_FALSE(pTrail->HasBeenModified());

    // The low byte of trunc(x x 255).
    const struct {
        float fValue;
        // Worked through: 0.5 gives 127.5, cut to 127. 2.0 gives 510, which is 0x1FE, so the low
        // byte is 254. -0.1 gives -25.5, cut to -25, and 256 - 25 is 231. Nothing is clamped to
        // the range 0 to 1.
        u8 iByte;
    } times[] = {{0.5f, 127}, {1.0f, 255}, {0.0f, 0}, {2.0f, 254}, {-0.1f, 231}};
    for (const auto& c : times) {
        pTrail->SetSegmentMiddleTime(c.fValue);
        EXPECT_EQ(pTrail->GetSettings().iMiddleTime, c.iByte) << c.fValue;
    }

    // Each setter marks the trail modified, the same texture again included.
    GFXTexture* texture = TemporaryTexture();
    ASSERT_NE(texture, nullptr);
    const u32 references = texture->GetRefCount();
    const std::function<void()> setters[] = {
        [&] { pTrail->SetSegmentMaxCount(4); },
        [&] { pTrail->SetSegmentStartColor(GFXColor(1u)); },
        [&] { pTrail->SetSegmentMiddleColor(GFXColor(2u)); },
        [&] { pTrail->SetSegmentEndColor(GFXColor(3u)); },
        [&] { pTrail->SetSegmentEndSpacing(0.25f); },
        [&] { pTrail->SetSegmentGenerationStep(0.05f); },
        [&] { pTrail->SetSegmentLifeTime(-2.0f); },  // kept as it is
        [&] { pTrail->SetSegmentMiddleTime(0.5f); },
        [&] { pTrail->SetUseAdditiveBlending(true); },
        [&] { pTrail->SetUseTextureWrapping(true); },
        [&] { pTrail->SetUseAutoStart(true); },
        [&] { pTrail->SetUseTextureWrapping(false); },
        [&] { pTrail->SetTexture(texture); },
        [&] { pTrail->SetTexture(texture); },
    };
    // Loading a default file before each setter clears the modified mark, so the mark seen
    // afterwards comes from that one setter. The file names no texture, which keeps the current
    // one, so the last setter really meets the texture it is setting.
    for (size_t i = 0; i < sizeof(setters) / sizeof(setters[0]); ++i) {
        WriteTrail("Sword", TrailFile(Settings(), ""));
        ASSERT_TRUE(pTrail->Load());
        EXPECT_FALSE(pTrail->HasBeenModified());
        setters[i]();
        EXPECT_TRUE(pTrail->HasBeenModified()) << "setter " << i;
    }
    EXPECT_EQ(texture->GetRefCount(), references + 1);  // one reference however often it is set
    EXPECT_EQ(pTrail->GetSettings().fLifeTime, 1.0f);   // loaded again before the texture setters
    EXPECT_EQ(pTrail->GetSettings().iFlags, 0u);

    ResourceRefList list;
    // The search goes by resource type: asking for materials finds nothing, while asking for
    // textures adds the one the trail holds to the list.
    EXPECT_FALSE(pTrail->SearchReferencedResources(Resource::kTypeMaterial, list, false, false));
    EXPECT_TRUE(pTrail->SearchReferencedResources(Resource::kTypeTexture, list, false, false));
    EXPECT_EQ(list.GetCount(), 1u);
    // Setting null gives back the trail's reference, so the count returns to its starting value
    // while the test still holds its own.
    pTrail->SetTexture(nullptr);
    EXPECT_EQ(texture->GetRefCount(), references);
    texture->Release();
}

TEST_F(PolygonTrailTest, FileRoundTrip) {
    // Each field gets a value other than its default, so a field that is skipped or read from the
    // wrong place shows up in the comparison.
    Settings s;
    s.iFlags = GFXPolygonTrail::kFlagAdditiveBlending | GFXPolygonTrail::kFlagAutoStart;
    // 300 does not fit in a byte, where it would wrap to 44, so the count has to be stored wider
    // than that.
    s.iSegmentMaxCount = 300;
    s.fLifeTime = 2.5f;
    s.iMiddleTime = 200;
    s.fGenerationStep = 0.02f;
    s.oStartColor = GFXColor(0x11223344u);
    s.oMiddleColor = GFXColor(0x55667788u);
    s.oEndColor = GFXColor(0x99AABBCCu);
    s.fEndSpacing = 0.75f;
    WriteTrail("Sword", TrailFile(s, ""));
    ASSERT_TRUE(pTrail->Load());
    ASSERT_EQ(Fields(pTrail->GetSettings()), Fields(s));

    GFXTexture* texture = TemporaryTexture();
    ASSERT_NE(texture, nullptr);
    pTrail->SetTexture(texture);
    ASSERT_TRUE(pTrail->Save(String((oFolder.GetPath() + "/Resources/Trails/Copy.tra").c_str())));
    const std::string saved = Velmora::Test::TemporaryFolder::ReadFile(oFolder / "Resources/Trails/Copy.tra");
    // The saved file is compared byte for byte with one written independently from the same
    // settings, now with the texture's name in place of the empty one.
    EXPECT_EQ(saved, AsString(TrailFile(s, texture->GetName().GetText())));

    GFXPolygonTrail* copy = nullptr;
    ASSERT_TRUE(GFXPolygonTrail::Create(&copy));
    // Renaming is enough to make this second trail read the file just saved as Copy.tra.
    copy->SetName(String("Copy"));
    EXPECT_TRUE(copy->Load());
    EXPECT_EQ(Fields(copy->GetSettings()), Fields(s));
    copy->Release();
    texture->Release();

    // The resource factory makes and loads trails of type 20 from their folder.
    Resource* loaded = ResourceFactory::GetPackResource(Resource::kTypeTrail, String("Sword"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Fields(static_cast<GFXPolygonTrail*>(loaded)->GetSettings()), Fields(s));
    // The factory hands over a reference along with the resource, and the test has to release it.
    loaded->Release();
}

TEST_F(PolygonTrailTest, TextureNamesKeepReplaceOrDropTheTexture) {
    GFXTexture* texture = TemporaryTexture();
    ASSERT_NE(texture, nullptr);
    const u32 references = texture->GetRefCount();
    pTrail->SetTexture(texture);

    // This file names no texture at all, which is different from naming one that cannot be loaded:
    // the first keeps the current texture without a warning, the second drops it.
    WriteTrail("Sword", TrailFile(Settings(), ""));
    ASSERT_TRUE(pTrail->Load());
    EXPECT_EQ(pTrail->GetTexture(), texture);  // an empty name keeps it
    EXPECT_TRUE(Warnings().empty());

    // A texture the factory does not give (here a name outside the resource folders; an absent
    // file gives an empty texture): the trail loads without one, with a warning.
    WriteTrail("Sword", TrailFile(Settings(), "../Missing"));
    ASSERT_TRUE(pTrail->Load());
    EXPECT_EQ(pTrail->GetTexture(), nullptr);
    EXPECT_EQ(texture->GetRefCount(), references);
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings().back(), "Could not load texture");

    // Reload drops the texture before reading the file again.
    pTrail->SetTexture(texture);
    WriteTrail("Sword", TrailFile(Settings(), ""));
    // The same file that kept the texture under Load now leaves none, because by the time the
    // empty name is read there is nothing left to keep.
    EXPECT_TRUE(pTrail->Reload());
    EXPECT_EQ(pTrail->GetTexture(), nullptr);
    EXPECT_EQ(texture->GetRefCount(), references);
    texture->Release();
}

TEST_F(PolygonTrailTest, CutAndDamagedFilesLeaveTheTrailAsItWas) {
    Settings s;
    // 7 segments and a life time of 9 differ from the defaults of 32 and 1, so settings taken over
    // from a half-read file would be noticed.
    s.iSegmentMaxCount = 7;
    s.fLifeTime = 9.0f;
    const std::string whole = AsString(TrailFile(s, "Tex"));
    const std::string before = Fields(pTrail->GetSettings());
    // The cuts run from an empty file to one that lacks only its last byte. Load must therefore
    // read everything successfully before it changes any setting.
    for (size_t length = 0; length < whole.size(); ++length) {
        oFolder.WriteFile("Resources/Trails/Sword.tra", whole.substr(0, length));
        EXPECT_FALSE(pTrail->Load()) << "cut at " << length;
        ASSERT_EQ(Fields(pTrail->GetSettings()), before) << "cut at " << length;
    }
    oFolder.WriteFile("Resources/Trails/Sword.tra", "XYZ\x01");
    EXPECT_FALSE(pTrail->Load());
    pTrail->SetName(String("Absent"));
    EXPECT_FALSE(pTrail->Load());
    // After all the failed loads the count is still the default 32, not the 7 from the cut files.
    EXPECT_EQ(pTrail->GetSettings().iSegmentMaxCount, 32);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
