// Font files of versions 1 to 4 made by a writer of the test's own, their round trip through Save,
// the texture a static font names, and damaged files.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "tests/EngineCore/HighLevel/Graphics/Fonts/GFXFontFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using ::Velmora::Test::RecordBytes;

// The fields of a font file; which of them a version holds is the writer's business.
struct FontFields {
    u8 iType = GFXFont::kFontTypeStatic;
    u8 iCodePage = 0;
    u32 iFlags = 0;
    // The same size that the dynamic test expects after loading version 1 and 2 files, which have
    // no field for it.
    u16 iPreferredSize = 512;
    std::string sSystemNames;
    std::vector<u8> aData;
    std::string sTexture;
    // One byte per glyph cell, where 255 stands for a width of 1.0 and 100 for 100 / 255, about
    // 0.39.
    std::vector<u8> aWidths = std::vector<u8>(256, 255);
    float fScale = 1.0f;
};

// Writes the fields in file order: tag, version byte, kind word, flags, the part that depends on
// the kind, then the scale. The kind word holds the type in its low byte and the code page in the
// next, so code page 255 adds 0xFF00. A type that is neither dynamic nor static gets no middle
// part. Fields a version lacks are skipped without notice, so a test must expect the loader's
// defaults for them.
RecordBytes WriteFont(unsigned version, const FontFields& f) {
    RecordBytes bytes;
    bytes.Str("WbX").U8(version).U32(f.iType | (f.iCodePage << 8)).U32(f.iFlags);
    if (f.iType == GFXFont::kFontTypeDynamic) {
        if (version >= 3) bytes.U16(f.iPreferredSize);
        // The flag decides which of the two follows, never both: a list of system font names, or a
        // byte count with the font data.
        if (f.iFlags & GFXFont::kFlagUseSystemFont)
            bytes.Str(f.sSystemNames);
        else
            bytes.U32(static_cast<u32>(f.aData.size())).Bytes(f.aData);
    } else if (f.iType == GFXFont::kFontTypeStatic || f.iType == GFXFont::kFontTypeStaticDigits) {
        bytes.Str(f.sTexture);
        // The widths go out without a count, so aWidths must keep its 256 entries for the file to
        // be well formed.
        if (version >= 2) bytes.Bytes(f.aWidths);
    }
    if (version >= 4) bytes.F32(f.fScale);
    return bytes;
}

// A file that can't be opened gives an empty vector rather than an error, so callers have to check
// for that themselves or compare the result with bytes they know.
std::vector<u8> ReadWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GFXFontFile : public GFXFontFixture {
protected:
    // Loads by bare name, matching WriteFontFile, which adds the fonts folder and the extension.
    // The font is returned even when loading fails, so that tests can look at what is left in it;
    // the outcome goes to bLoaded.
    FontHolder LoadFont(const char* name) {
        FontHolder font = NewFont(GFXFont::kFontTypeNone);
        font->SetName(String(name));
        bLoaded = font->Load();
        return font;
    }
    bool Warned(const std::string& text) const { return GFXTextureTestBase::Warned(text); }
    // Result of the latest LoadFont call only, so it must be checked before the next one.
    bool bLoaded = false;
};

TEST_F(GFXFontFile, StaticFontsOfEachVersion) {
    FontFields fields;
    fields.sTexture = "Glyphs";
    fields.iCodePage = GFXFont::kCodePageISO8859_5;
    fields.aWidths[0x41] = 100;
    fields.fScale = 1.5f;
    for (unsigned version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        WriteFontFile("Static", WriteFont(version, fields));
        FontHolder font = LoadFont("Static");
        ASSERT_TRUE(bLoaded);
        EXPECT_EQ(font->GetFontType(), GFXFont::kFontTypeStatic);
        EXPECT_EQ(font->GetCodePage(), GFXFont::kCodePageISO8859_5);
        // Finding a character needs a map for the code page just read, so this checks more than
        // the stored code page number: U+2014 has to land in cell 0x7F.
        EXPECT_EQ(font->GetGlyphIndexFromCharCode(0x2014), 0x7F);
        ASSERT_NE(font->StaticFontGetTexture(), nullptr);
        EXPECT_STREQ(font->StaticFontGetTexture()->GetName().GetText(), "Glyphs");
        // The font holds the one reference besides the factory's own use.
        EXPECT_EQ(font->StaticFontGetTexture()->GetRefCount(), 1u);
        // Version 1 has no widths, so the 100 set above never reaches the file and the glyph keeps
        // full width.
        EXPECT_EQ(font->GetGlyphWidth(0x41), version >= 2 ? 100 / 255.0f : 1.0f);
        EXPECT_EQ(font->GetGlyphScale(), version >= 4 ? 1.5f : 1.0f);
        // The texture is the one resource it refers to, listed once.
        ResourceRefList refs;
        EXPECT_TRUE(font->SearchReferencedResources(Resource::kTypeAll, refs, false, true));
        // The list is carried over from the call before, which already added the texture. False
        // here means nothing new was added, and the count stays at 1.
        EXPECT_FALSE(font->SearchReferencedResources(Resource::kTypeTexture, refs, false, true));
        EXPECT_FALSE(font->SearchReferencedResources(Resource::kTypeMesh, refs, false, true));
        EXPECT_EQ(refs.GetCount(), 1u);
    }
}

TEST_F(GFXFontFile, DynamicFontsOfEachVersion) {
    FontFields fields;
    fields.iType = GFXFont::kFontTypeDynamic;
    fields.iPreferredSize = 256;
    fields.aData = ReadWholeFile(kDejaVuSansPath);
    // Stops here if the system font isn't installed, since the size and face checks below would
    // then fail for the wrong reason.
    ASSERT_FALSE(fields.aData.empty());
    for (unsigned version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        WriteFontFile("Dynamic", WriteFont(version, fields));
        FontHolder font = LoadFont("Dynamic");
        ASSERT_TRUE(bLoaded);
        EXPECT_EQ(font->GetFontType(), GFXFont::kFontTypeDynamic);
        EXPECT_EQ(font->DynamicFontGetPreferredTextureSize(), version >= 3 ? 256 : 512);
        EXPECT_EQ(font->DynamicFontGetData().GetSize(), fields.aData.size());
        EXPECT_TRUE(font->HasFace());
    }
    // A font asking for a system font names it instead of holding data.
    fields.iFlags = GFXFont::kFlagUseSystemFont;
    // The first name is one that should not be found, so the face has to come from the second.
    // aData still holds the DejaVu Sans bytes; with the flag set they aren't written, and serve
    // only as the expected size below.
    fields.sSystemNames = "No Such Font, DejaVu Sans";
    WriteFontFile("System", WriteFont(4, fields));
    FontHolder font = LoadFont("System");
    ASSERT_TRUE(bLoaded);
    EXPECT_STREQ(font->DynamicFontGetSystemFontNames().GetText(), "No Such Font, DejaVu Sans");
    // The file held only names, so data of this size shows that loading fetched the system font's
    // own bytes.
    EXPECT_EQ(font->DynamicFontGetData().GetSize(), fields.aData.size());
    EXPECT_TRUE(font->HasFace());
}

TEST_F(GFXFontFile, SavedFontsLoadBackTheSame) {
    // Files are saved into the fonts folder, which a game's files hold.
    std::filesystem::create_directories(oFolder.GetPath() + "/Resources/Fonts");
    FontHolder dynamic = NewDynamicFont(kDejaVuSansPath, 128);
    dynamic->SetName(String("SavedDynamic"));
    dynamic->SetGlyphScale(0.75f);
    ASSERT_TRUE(dynamic->Save(String()));
    FontHolder dynamicBack = LoadFont("SavedDynamic");
    ASSERT_TRUE(bLoaded);
    EXPECT_EQ(dynamicBack->GetFontType(), GFXFont::kFontTypeDynamic);
    EXPECT_EQ(dynamicBack->DynamicFontGetPreferredTextureSize(), 128);
    // Exact comparison works because 0.75, like the other scales used in these tests, has an exact
    // binary float form.
    EXPECT_EQ(dynamicBack->GetGlyphScale(), 0.75f);
    // Must stop the test on a mismatch, because the memcmp below reads this many bytes from both
    // buffers.
    ASSERT_EQ(dynamicBack->DynamicFontGetData().GetSize(), dynamic->DynamicFontGetData().GetSize());
    EXPECT_EQ(std::memcmp(dynamicBack->DynamicFontGetData().GetData(), dynamic->DynamicFontGetData().GetData(),
                          dynamic->DynamicFontGetData().GetSize()),
              0);

    FontFields fields;
    fields.sTexture = "Glyphs";
    fields.iCodePage = GFXFont::kCodePageISO8859_7;
    // Each cell gets a different width, so a lost, shifted or swapped byte shows up in the file
    // comparison.
    for (u32 i = 0; i < 256; ++i) fields.aWidths[i] = static_cast<u8>(i);
    fields.fScale = 2.0f;
    fields.iFlags = 0xF0F0;
    WriteFontFile("Static", WriteFont(4, fields));
    FontHolder font = LoadFont("Static");
    ASSERT_TRUE(bLoaded);
    font->SetName(String("SavedStatic"));
    ASSERT_TRUE(font->Save(String()));
    const std::string saved = oFolder.GetPath() + "/Resources/Fonts/SavedStatic.fnt";
    // Compares the whole file with the test's own writer, which also fixes the version that Save
    // writes at 4. The flags 0xF0F0 must come through loading and saving unchanged.
    EXPECT_EQ(ReadWholeFile(saved.c_str()), WriteFont(4, fields).Get());

    // A font of no kind keeps its kind word, flags and scale.
    FontHolder none = NewFont(GFXFont::kFontTypeNone);
    none->SetName(String("SavedNone"));
    none->SetGlyphScale(3.0f);
    ASSERT_TRUE(none->Save(String()));
    FontFields noneFields;
    noneFields.iType = GFXFont::kFontTypeNone;
    noneFields.fScale = 3.0f;
    const std::string savedNone = oFolder.GetPath() + "/Resources/Fonts/SavedNone.fnt";
    EXPECT_EQ(ReadWholeFile(savedNone.c_str()), WriteFont(4, noneFields).Get());
}

TEST_F(GFXFontFile, CodePage255KeepsTheMapAndTexturesMayBeMissing) {
    FontFields fields;
    fields.iCodePage = GFXFont::kCodePageNone;
    WriteFontFile("NoPage", WriteFont(2, fields));
    FontHolder font = LoadFont("NoPage");
    ASSERT_TRUE(bLoaded);
    EXPECT_EQ(font->GetCodePage(), GFXFont::kCodePageNone);
    // With this code page the load fills in no character map, so the new font's cell 0x41 still
    // has no character and gives 0.
    EXPECT_EQ(font->StaticFontGetCharCodeFromGlyphIndex(0x41), 0u);
    EXPECT_EQ(font->StaticFontGetTexture(), nullptr);
    EXPECT_TRUE(Warned("Null Texture name, discarding it."));

    // A texture name that can't be used costs the font only its texture: the load still succeeds,
    // and a warning repeats the name.
    fields.sTexture = "../Outside";
    WriteFontFile("BadTexture", WriteFont(2, fields));
    FontHolder bad = LoadFont("BadTexture");
    EXPECT_TRUE(bLoaded);
    EXPECT_EQ(bad->StaticFontGetTexture(), nullptr);
    EXPECT_TRUE(Warned("Invalid Texture '../Outside', discarding it."));
}

TEST_F(GFXFontFile, DamagedFilesFailWithoutHarm) {
    FontFields dynamic;
    dynamic.iType = GFXFont::kFontTypeDynamic;
    // The count matches the four bytes, so the file itself reads well and Load returns true; only
    // the face is missing.
    dynamic.aData = {1, 2, 3, 4};
    RecordBytes pastEnd;
    // Type 3 with no flags is a dynamic font with its own data: the size word promises 1000 bytes
    // and three follow.
    pastEnd.Str("WbX").U8(4).U32(3).U32(0).U16(256).U32(1000).Bytes({1, 2, 3});
    RecordBytes hugeName;
    // Flag 1 selects the system font names, so the last word is read as their size. It lies so
    // near the top of the u32 range that adding 16 wraps to 0, which would defeat an end check
    // done by a 32-bit sum.
    hugeName.Str("WbX").U8(4).U32(3).U32(1).U16(256).U32(0xFFFFFFF0);
    RecordBytes shortWidths;
    // Only 100 of the 256 width bytes are there.
    shortWidths.Str("WbX").U8(4).U32(1).U32(0).Str("Glyphs").Bytes(std::vector<u8>(100, 7));
    RecordBytes badTag;
    badTag.Str("XYZ").U8(4).U32(1).U32(0);
    const struct {
        const char* szWhat;
        RecordBytes oBytes;
        bool bLoads;
    } cases[] = {
        {"font data that are not a font", WriteFont(4, dynamic), true},
        {"a data size past the end of the file", pastEnd, false},
        {"a name size past the end of the file", hugeName, false},
        {"widths cut short", shortWidths, false},
        {"a file cut inside the kind word",
         [] {
             RecordBytes cut;
             // Two bytes stand where the four of the kind word belong.
             cut.Str("WbX").U8(4).U16(1);
             return cut;
         }(),
         false},
        {"a bad header", badTag, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        WriteFontFile("Damaged", c.oBytes);
        FontHolder font = LoadFont("Damaged");
        EXPECT_EQ(bLoaded, c.bLoads);
        EXPECT_FALSE(font->HasFace());
        // Nothing can be generated from what was read.
        if (font->GetFontType() == GFXFont::kFontTypeDynamic) {
            // Generating reports success even without a face, so the return value doesn't show
            // whether glyphs were made. The index 0 for 'A' does.
            EXPECT_TRUE(font->DynamicFontGenerateGlyphs("Abc", 3, false));
            EXPECT_EQ(font->GetGlyphIndexFromCharCode('A'), 0);
        }
    }
    // A bad header leaves the font as it was.
    FontHolder font = NewDynamicFont(kDejaVuSansPath, 256);
    // Reads the file left by the last case of the loop, so the bad header has to stay last in the
    // table. Unlike the fonts above, this one has a face before the load, and must keep it when
    // the load fails.
    font->SetName(String("Damaged"));
    EXPECT_FALSE(font->Load());
    EXPECT_TRUE(font->HasFace());
    EXPECT_EQ(font->GetFontType(), GFXFont::kFontTypeDynamic);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
