/*
 * Compares the client's built-in text table with a copy kept as test data, then looks the texts up
 * through the kernel's localisation service. The copy is UTF-8 and the table ISO 8859-1, so the
 * iconv tool has to be there to convert it. The first test compares row by row in table order; the
 * second fills the service from the table and asks it by language number and by system language.
 * The service link and the system language are set through static calls, so the fixture resets
 * both after its test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ClientCore/Engine/LocalizationOptions.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/KernelTestFixture.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::KernelTestFixture;
using Velmora::EngineCore::SystemUtils;

namespace {

// One line of the copy. Its position counts as well as its content, since row i is compared with
// the table's row i.
struct TextRow {
    unsigned language;
    std::string category;
    std::string key;
    std::string text;
};

// The UTF-8 copy of the table turned into ISO 8859-1 by iconv: language, category, key and text
// on each line, split by tabs.
std::vector<TextRow> ReadLatin1Copy() {
    const std::string path = std::string(VELMORA_TEST_DATA_DIR) + "/ClientCore/client-texts.txt";
    std::vector<unsigned char> latin1;
    // A gtest ASSERT cannot be used in a function that returns a value. If the tool fails without
    // output, the list stays empty and the row count check in the first test stops there.
    EXPECT_TRUE(Velmora::Test::RunTool("iconv -f UTF-8 -t ISO-8859-1 '" + path + "'", {}, latin1));
    std::istringstream lines(std::string(latin1.begin(), latin1.end()));
    std::vector<TextRow> rows;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        TextRow row;
        std::string language;
        std::getline(fields, language, '\t');
        std::getline(fields, row.category, '\t');
        std::getline(fields, row.key, '\t');
        // The last field is read to the end of the line, so a tab inside the text would stay part
        // of it.
        std::getline(fields, row.text);
        // std::stoul throws on a field that does not start with a number, so a blank line in the
        // data file would end the test with an exception.
        row.language = static_cast<unsigned>(std::stoul(language));
        rows.push_back(row);
    }
    return rows;
}

TEST(LocalizationOptions, RowsMatchTheLatin1Copy) {
    const std::vector<TextRow> copy = ReadLatin1Copy();
    // The count has to match before the loop, which uses the table's index on the copy as well.
    ASSERT_EQ(LocalizationOptions::GetRowCount(), copy.size());
    unsigned perLanguage[4] = {};
    for (u32 i = 0; i < LocalizationOptions::GetRowCount(); ++i) {
        const LocalizationOptions::Row row = LocalizationOptions::GetRow(i);
        // This check guards the four-element counter array indexed on the next line.
        ASSERT_LT(row.iLanguage, 4u);
        ++perLanguage[row.iLanguage];
        EXPECT_EQ(row.iLanguage, copy[i].language) << i;
        EXPECT_EQ(row.szCategory, copy[i].category) << i;
        EXPECT_EQ(row.szKey, copy[i].key) << i;
        EXPECT_EQ(row.szText, copy[i].text) << i;
    }
    // The four counts add up to 144 rows. A text added to the table needs a line in the copy at
    // the same position and a new count here.
    EXPECT_EQ(perLanguage[0], 6u);
    EXPECT_EQ(perLanguage[1], 41u);
    EXPECT_EQ(perLanguage[2], 44u);
    EXPECT_EQ(perLanguage[3], 53u);
}

class LocalizationOptionsInKernel : public KernelTestFixture {
protected:
    // The static link to the service is cut before the base fixture's own clean-up, so it cannot
    // outlast the service.
    void TearDown() override {
        LocalizationOptions::SetLocalization(nullptr, 0);
        SystemUtils::SetLanguage(SystemUtils::kLanguageUnknown);
        KernelTestFixture::TearDown();
    }
};

TEST_F(LocalizationOptionsInKernel, LookupsFollowTheSystemLanguage) {
    Localization* service = Kernel::GetInstance()->GetLocalization();
    ASSERT_NE(service, nullptr);
    // BuildLocalization takes no arguments and fills the service named here, so this call has to
    // come first.
    LocalizationOptions::SetLocalization(service, service->FindLanguage());
    LocalizationOptions::BuildLocalization();
    EXPECT_EQ(service->GetLanguageCount(), 3u);

    // Every row of the copy is found in its language.
    for (const TextRow& row : ReadLatin1Copy()) {
        // The rows use the numbers 0 to 3 but the service counts three languages; rows with number
        // 0 are not looked up this way.
        if (row.language == 0) continue;
        EXPECT_STREQ(service->GetTranslationFor(row.language, String(row.category.c_str()), String(row.key.c_str()))
                         .GetText(),
                     row.text.c_str())
            << row.key;
    }

    struct Case {
        SystemUtils::Language system;
        const char* category;
        const char* key;
        const char* expected;
    };
    // The octal \351 is the single ISO 8859-1 byte for an accented e, as the service returns the
    // table's bytes unconverted. An octal escape ends after three digits, so the c that follows is
    // not swallowed. Where French lacks a key, the answer reads the same as the key.
    const Case cases[] = {
        {SystemUtils::kLanguageFrench, "Menu_Options", "FullScreen", "Plein \351cran"},
        {SystemUtils::kLanguageEnglish, "Menu_Options", "FullScreen", "FullScreen"},
        // French has the misspelt key only.
        {SystemUtils::kLanguageFrench, "Console", "Copy to Clipboard", "Copy to Clipboard"},
        {SystemUtils::kLanguageFrench, "Console", "Copy to Clipbloard", "Copier vers le presse-papier"},
        {SystemUtils::kLanguageEnglish, "About", "Version", "ver. 2.2.0.3"},
        {SystemUtils::kLanguageEnglish, "Menu_Options", "About Quellmark...", "About Tamrix Player..."},
        // A language the service does not know answers with the "Unknown" texts.
        {SystemUtils::kLanguageBrazilianPortuguese, "Menu_Options", "Options", "Tamrix Web Player Options"},
        {SystemUtils::kLanguageBrazilianPortuguese, "Menu_Options", "Mute", "Mute"},
        {SystemUtils::kLanguageBritishEnglish, "Menu_Options", "About Quellmark...", "About  Tamrix Player..."},
        {SystemUtils::kLanguageEnglish, "Menu_Options", "Options", "Options"},
        // A known language without texts of its own falls back to French.
        {SystemUtils::kLanguageGerman, "Menu_Options", "Mute", "Muet"},
        {SystemUtils::kLanguageGerman, "OrvexLauncher", "Back", "Retour"},
    };
    for (const Case& c : cases) {
        // The lookup without a language number follows the system language at the time of the
        // call, so nothing is rebuilt between the cases.
        SystemUtils::SetLanguage(c.system);
        EXPECT_STREQ(service->GetTranslationFor(String(c.category), String(c.key)).GetText(), c.expected)
            << c.system << " " << c.key;
        // The client shows its own messages as written, whatever the language.
        const String category("ClientCore_Error");
        const String key("Cannot load Application");
        // Comparing addresses shows that the caller's own key object comes back, not a copy, so
        // the result is valid only as long as that key.
        EXPECT_EQ(&LocalizationOptions::GetTranslationFor(category, key), &key);
    }
}

}  // namespace
