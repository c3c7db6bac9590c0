// Fonts inside a started kernel whose graphics device runs on the null back end, with a work
// folder for font files and the system fonts the dynamic font tests rasterise.
#pragma once

#include <memory>
#include <string>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {

struct FontReleaser {
    void operator()(GFXFont* font) const { font->Release(); }
};
typedef std::unique_ptr<GFXFont, FontReleaser> FontHolder;

// Installed by fonts-dejavu-core and fonts-liberation2.
constexpr const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberationSansPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

class GFXFontFixture : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(true));
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
    }
    void TearDown() override {
        Kernel::GetInstance()->SetWorkPath(String(""));
        GFXTextureTestBase::TearDown();
    }
    static FontHolder NewFont(GFXFont::FontType type) {
        GFXFont* font = nullptr;
        EXPECT_TRUE(GFXFont::Create(type, &font));
        return FontHolder(font);
    }
    // A dynamic font over a font file's bytes, with pages of the given edge.
    static FontHolder NewDynamicFont(const char* path, u16 pageSize) {
        FontHolder font = NewFont(GFXFont::kFontTypeDynamic);
        font->DynamicFontSetPreferredTextureSize(pageSize);
        EXPECT_TRUE(font->DynamicFontImportData(String(path)));
        return font;
    }
    void WriteFontFile(const std::string& name, const ::Velmora::Test::RecordBytes& bytes) {
        oFolder.WriteFile("Resources/Fonts/" + name + ".fnt", std::string(bytes.Get().begin(), bytes.Get().end()));
    }

    ::Velmora::Test::TemporaryFolder oFolder;
};

}  // namespace EngineCore
}  // namespace Velmora
