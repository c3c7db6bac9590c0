/*
 * Checks how a set of translations is filled from XML or by single stores, looked up, matched to
 * the system language and emptied. Language 0 holds the short and long descriptions of the other
 * languages; a text for language 1 or above is kept once that language has a table, so tests that
 * store texts without a file describe their languages first. A lookup that finds nothing hands
 * back the key it was given, which is why many expected texts equal their key. All tests but the
 * last build their own object; the last goes through the kernel singleton, which has to be shut
 * down when it starts and is left so.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/Localization.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;

namespace {

const String kFixture((std::string(VELMORA_TEST_DATA_DIR) + "/localization/strings.xml").c_str());

// Copies the text into a std::string before the statement ends. A failed lookup returns the key
// argument itself, here a temporary String, so keeping the reference or its text pointer would
// leave it dangling. The copy also makes EXPECT_EQ compare characters rather than pointers.
std::string Translate(const Localization& texts, u32 language, const char* category, const char* key) {
    return texts.GetTranslationFor(language, String(category), String(key)).GetText();
}

// Stores both descriptions in language 0, under keys that end in the language's number: for
// language 2 they are Short_Language_Description_2 and Long_Language_Description_2. Calling it
// again for the same number replaces both texts.
void Describe(Localization& texts, u32 language, const char* shortText, const char* longText) {
    texts.SetTranslationFor(0, String(), String().Format("Short_Language_Description_%u", language), String(shortText));
    texts.SetTranslationFor(0, String(), String().Format("Long_Language_Description_%u", language), String(longText));
}

TEST(Localization, LoadsTheFile) {
    Localization texts;
    texts.Load(kFixture);
    EXPECT_EQ(texts.GetPath(), kFixture);
    EXPECT_EQ(texts.GetLanguageCount(), 2u);
    struct Case {
        u32 language;
        const char* category;
        const char* key;
        const char* expected;
    };
    // Rows where the expected text equals the key cannot tell a stored text from a failed lookup,
    // so the rows with a different text, such as "Jouer", are the ones that prove a table was
    // read.
    const Case cases[] = {
        // Language 0 reads the descriptions whatever the category.
        {0, "_Localization", "Short_Language_Description_2", "FR"},
        {0, "Menu", "Long_Language_Description_2", "Français"},
        {0, "", "Play", "Play"},
        {1, "Menu", "Play", "Play"},
        {1, "Menu", "Quit", "Quit"},
        {2, "Menu", "Play", "Jouer"},
        {1, "Credits", "Thanks", "Thanks & goodbye"},
        // An empty text translates the key to itself.
        {1, "Menu", "OK", "OK"},
        {1, "Menu", "Cancel", "Cancel"},
        // Escaped keys are found in both forms.
        {1, "Menu", "Two\\nLines", "First line\\nSecond line"},
        {1, "Menu", "Two\nLines", "First line\nSecond line"},
        {2, "Menu", "Two\nLines", "Première ligne\nDeuxième ligne"},
        {1, "Menu", "Score\\tTime", "Score\\tTime"},
        {1, "Menu", "Score\tTime", "Score\tTime"},
        // The unescaped key of "Plain" is "Plain": the unescaped text replaces the escaped one.
        {1, "Menu", "Plain", "Tab\there"},
        {2, "", "Nameless", "in the category with an empty name"},
        // Elements out of place are skipped.
        {2, "Menu", "Stray", "Stray"},
        {1, "Menu", "Unknown", "Unknown"},
        {2, "Credits", "Thanks", "Thanks"},
        {1, "Nothing", "Play", "Play"},
    };
    // The streamed language, category and key identify the failing row, since the assertion is the
    // same line for each of them.
    for (const Case& c : cases) {
        EXPECT_EQ(Translate(texts, c.language, c.category, c.key), c.expected)
            << c.language << " " << c.category << " " << c.key;
    }
    // The key needs a name here because the check is on its address: a failed lookup returns the
    // caller's own object, not an equal copy.
    const String missing("Missing");
    EXPECT_EQ(&texts.GetTranslationFor(1, String("Menu"), missing), &missing);

    // Loading again replaces every text with itself: nothing is added.
    texts.Load(kFixture);
    EXPECT_EQ(texts.GetLanguageCount(), 2u);
    EXPECT_EQ(Translate(texts, 2, "Menu", "Quit"), "Quitter");
    EXPECT_EQ(texts.GetLanguageFromLongDescription(String("Français")), 2u);
    // The trailing space makes the description differ from the stored one, and a long description
    // without a match gives language 1 instead of 2.
    EXPECT_EQ(texts.GetLanguageFromLongDescription(String("Français ")), 1u);
}

TEST(Localization, UnusableFilesLeaveTheTables) {
    Velmora::Test::TemporaryFolder folder;
    // Well-formed up to its end but without a root element, whereas the next file stops in the
    // middle of its nested elements. Together with the empty and the missing path they cover four
    // ways for a load to yield nothing.
    const std::string noRoot = folder.WriteFile("noroot.xml", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n");
    const std::string broken = folder.WriteFile("broken.xml", "<Localization><L><C Cat=\"Menu\"><S Ref=\"Play\">X");
    const std::string missing = folder / "missing.xml";
    Localization texts;
    texts.Load(kFixture);
    for (const std::string& path : {std::string(), noRoot, broken, missing}) {
        texts.Load(String(path.c_str()));
        // The path is taken over even when the load fails, so GetPath names the last file asked
        // for and not the one the texts came from.
        EXPECT_STREQ(texts.GetPath().GetText(), path.c_str());
        EXPECT_EQ(texts.GetLanguageCount(), 2u);
        EXPECT_EQ(Translate(texts, 1, "Menu", "Play"), "Play") << path;
        // This is the check that shows the tables survived: "Play" in language 1 would also come
        // back from an empty table, "Jouer" would not.
        EXPECT_EQ(Translate(texts, 2, "Menu", "Play"), "Jouer") << path;
    }
}

TEST(Localization, RepeatedKeysEndWithTheirLastTextAsStoresInFileOrderWould) {
    Velmora::Test::TemporaryFolder folder;
    // Keys in descending order (each one moves the whole table when stored alone), repeated within
    // the category, in a second category element of the same name, and under an escaped form.
    std::string xml = "<Localization><S Ref=\"Short_Language_Description_1\">US</S>"
                      "<S Ref=\"Long_Language_Description_1\">English</S><L><C Cat=\"Menu\">";
    // Counts down from 300 so that keys arrive in the reverse of their numbers; the text carries
    // the same number, which shows a text that ended up under the wrong key.
    for (int i = 300; i > 0; --i) xml += "<S Ref=\"K" + std::to_string(i) + "\">first " + std::to_string(i) + "</S>";
    // K7 goes from "first 7" to "second 7" and then to an empty text, which in a file means the
    // key itself, so it ends as "K7". The escaped A\tB is stored in both forms with "escaped"; the
    // key with a real tab then replaces just the unescaped form with "plain". K9 is overwritten
    // twice by the second Menu element and ends as "last 9".
    xml += "<S Ref=\"K7\">second 7</S><S Ref=\"K7\"></S><S Ref=\"New\">one</S><S Ref=\"New\">two</S>"
           "<S Ref=\"A\\tB\">escaped</S><S Ref=\"A\tB\">plain</S></C>"
           "<C Cat=\"Menu\"><S Ref=\"K9\">again 9</S><S Ref=\"K9\">last 9</S></C></L></Localization>";
    const std::string path = folder.WriteFile("repeats.xml", xml);
    Localization texts;
    texts.Load(String(path.c_str()));
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"K1", "first 1"},   {"K300", "first 300"}, {"K150", "first 150"}, {"K7", "K7"},
        {"New", "two"},      {"A\\tB", "escaped"},   {"A\tB", "plain"},       {"K9", "last 9"},
    };
    for (const auto& c : cases) EXPECT_EQ(Translate(texts, 1, "Menu", c.key), c.expected) << c.key;

    // A second load merges: a stored key takes the new file's text.
    const std::string more = folder.WriteFile(
        "more.xml", "<Localization><L><C Cat=\"Menu\"><S Ref=\"K1\">changed</S><S Ref=\"K0\">added</S></C></L>"
                    "</Localization>");
    texts.Load(String(more.c_str()));
    EXPECT_EQ(Translate(texts, 1, "Menu", "K1"), "changed");
    EXPECT_EQ(Translate(texts, 1, "Menu", "K0"), "added");
    // K2 does not occur in the second file, so it keeps the text of the first: a load does not
    // empty the tables beforehand.
    EXPECT_EQ(Translate(texts, 1, "Menu", "K2"), "first 2");
}

TEST(Localization, FindLanguageMatchesTheSystemCode) {
    Localization texts;
    // Nothing or one language described: language 1 without looking further.
    EXPECT_EQ(texts.FindLanguage(), 1u);
    // The reset drops the texts but leaves the description, which sets up the case of exactly one
    // described language. The system language is then one that no description matches.
    Describe(texts, 1, "FR", "Français");
    texts.ResetAllCategory();
    SystemUtils::SetLanguage(SystemUtils::kLanguageGerman);
    // An unmatched short description gives 0, yet FindLanguage still answers 1, because a single
    // described language is settled without comparing codes.
    EXPECT_EQ(texts.GetLanguageFromShortDescription(String("GER")), 0u);
    EXPECT_EQ(texts.FindLanguage(), 1u);

    // Language 1 changes from FR to US, so that the French code has one match, language 2.
    Describe(texts, 1, "US", "English");
    Describe(texts, 2, "FR", "Français");
    Describe(texts, 3, "CHI", "Chinese");
    Describe(texts, 4, "Unknown", "Other");
    Describe(texts, 5, "RHA", "Unused code");
    struct Case {
        SystemUtils::Language system;
        u32 expected;
    };
    const Case cases[] = {
        {SystemUtils::kLanguageEnglish, 1},
        {SystemUtils::kLanguageFrench, 2},
        {SystemUtils::kLanguageSimplifiedChinese, 3},
        {SystemUtils::kLanguageTraditionalChinese, 3},
        {SystemUtils::kLanguageBrazilianPortuguese, 4},  // beyond the codes: "Unknown"
        {SystemUtils::kLanguageBritishEnglish, 4},
        {SystemUtils::kLanguageGerman, 1},  // no match, language tables exist
    };
    // The system language is shared, static state, so it is set right before each query. The
    // expected numbers do not depend on the order of the rows.
    for (const Case& c : cases) {
        SystemUtils::SetLanguage(c.system);
        EXPECT_EQ(texts.FindLanguage(), c.expected) << c.system;
    }
    texts.SetTranslationFor(2, String("Menu"), String("Play"), String("Jouer"));
    SystemUtils::SetLanguage(SystemUtils::kLanguageFrench);
    // Without a language argument the lookup follows the system language: French was set just
    // above and no FindLanguage call comes between, while the last row of the loop had ended on
    // language 1.
    EXPECT_STREQ(texts.GetTranslationFor(String("Menu"), String("Play")).GetText(), "Jouer");

    // No match and no language tables: language 0, whose lookups read the descriptions.
    texts.ResetAllCategory();
    SystemUtils::SetLanguage(SystemUtils::kLanguageGerman);
    EXPECT_EQ(texts.FindLanguage(), 0u);
    EXPECT_STREQ(texts.GetTranslationFor(String("Menu"), String("Long_Language_Description_3")).GetText(), "Chinese");
    EXPECT_STREQ(texts.GetTranslationFor(String("Menu"), String("Play")).GetText(), "Play");
}

TEST(Localization, SetTranslationForRules) {
    Localization texts;
    // The store is dropped silently, and the lookup falls back to the key.
    texts.SetTranslationFor(1, String("Menu"), String("Play"), String("Go"));
    EXPECT_EQ(Translate(texts, 1, "Menu", "Play"), "Play");  // no language yet

    // A language's table comes with the second of its two descriptions.
    texts.SetTranslationFor(0, String(), String("Short_Language_Description_1"), String("US"));
    EXPECT_EQ(texts.GetLanguageCount(), 0u);
    // One description is not enough: the count is still 0 and this store is dropped like the
    // first.
    texts.SetTranslationFor(1, String("Menu"), String("Play"), String("Go"));
    EXPECT_EQ(Translate(texts, 1, "Menu", "Play"), "Play");
    texts.SetTranslationFor(0, String(), String("Long_Language_Description_1"), String("English"));
    // Describing language 1 again replaces its short text and does not count as a further
    // language, so the count stays at 1.
    texts.SetTranslationFor(0, String(), String("Short_Language_Description_1"), String("UK"));
    EXPECT_EQ(texts.GetLanguageCount(), 1u);
    EXPECT_EQ(Translate(texts, 0, "", "Short_Language_Description_1"), "UK");

    texts.SetTranslationFor(1, String("Menu"), String("Play"), String("Go"));
    EXPECT_EQ(Translate(texts, 1, "Menu", "Play"), "Go");
    // An empty value never erases, but creates a missing entry.
    texts.SetTranslationFor(1, String("Menu"), String("Play"), String());
    // Unlike an empty text in a file, which becomes the key, an empty value stored directly under
    // a new key stays empty, so the lookup of "Blank" gives "".
    texts.SetTranslationFor(1, String("Menu"), String("Blank"), String());
    EXPECT_EQ(Translate(texts, 1, "Menu", "Play"), "Go");
    EXPECT_EQ(Translate(texts, 1, "Menu", "Blank"), "");
    texts.SetTranslationFor(1, String("Menu"), String("Play"), String("Start"));
    EXPECT_EQ(Translate(texts, 1, "Menu", "Play"), "Start");

    // Escapes are stored in both forms; an escaped value alone rewrites the entry unescaped.
    texts.SetTranslationFor(1, String("Menu"), String("A\\nB"), String("x\\ty"));
    // "Last" contains no escape, so its escaped and unescaped forms are the same entry. The
    // unescaped store comes second and wins, which leaves a real line break at the end of the
    // text.
    texts.SetTranslationFor(1, String("Menu"), String("Last"), String("line\\n"));
    EXPECT_EQ(Translate(texts, 1, "Menu", "A\\nB"), "x\\ty");
    EXPECT_EQ(Translate(texts, 1, "Menu", "A\nB"), "x\ty");
    EXPECT_EQ(Translate(texts, 1, "Menu", "Last"), "line\n");
    // Descriptions are stored as given: an escaped key is no second language description.
    texts.SetTranslationFor(0, String(), String("Short_Language_Description_\\n"), String("X"));
    // The form with a real line break was not stored, so the lookup returns the key it was given.
    EXPECT_EQ(Translate(texts, 0, "", "Short_Language_Description_\n"), "Short_Language_Description_\n");

    // Language 2 is refused until it is described.
    texts.SetTranslationFor(2, String("Menu"), String("Play"), String("Jouer"));
    EXPECT_EQ(Translate(texts, 2, "Menu", "Play"), "Play");
    texts.SetTranslationFor(0, String(), String("Long_Language_Description_2"), String("Français"));
    // Language 0 now holds four descriptions: the short and long ones of language 1, the one with
    // the escape in its key and the long one of language 2. The count reaches 2 although language
    // 2 has no short description.
    EXPECT_EQ(texts.GetLanguageCount(), 2u);
    texts.SetTranslationFor(2, String("Menu"), String("Play"), String("Jouer"));
    EXPECT_EQ(Translate(texts, 2, "Menu", "Play"), "Jouer");
    EXPECT_EQ(Translate(texts, 1, "Menu", "Play"), "Start");
}

TEST(Localization, ResetCategoryAndResetAll) {
    Localization texts;
    texts.Load(kFixture);
    texts.ResetCategory(String("Menu"));
    // Starts at 1 because language 0 holds descriptions and no categories. Both forms of the
    // escaped key are tried, since they are separate entries and both have to go.
    for (u32 language = 1; language <= 2; ++language) {
        for (const char* key : {"Play", "Quit", "Two\nLines", "Two\\nLines"})
            EXPECT_EQ(Translate(texts, language, "Menu", key), key);
    }
    EXPECT_EQ(Translate(texts, 1, "Credits", "Thanks"), "Thanks & goodbye");
    EXPECT_EQ(Translate(texts, 2, "", "Nameless"), "in the category with an empty name");

    texts.ResetAllCategory();
    // The count stays at 2 after all texts are gone, because the descriptions in language 0
    // survive the reset.
    EXPECT_EQ(texts.GetLanguageCount(), 2u);
    EXPECT_EQ(Translate(texts, 1, "Credits", "Thanks"), "Thanks");
    EXPECT_EQ(Translate(texts, 0, "", "Short_Language_Description_1"), "US");
    // With its table gone, language 1 refuses stores again, described or not, so the key comes
    // back.
    texts.SetTranslationFor(1, String("Credits"), String("Thanks"), String("Merci"));
    EXPECT_EQ(Translate(texts, 1, "Credits", "Thanks"), "Thanks");

    // A new description brings back one table, for language 1 only: language 2 stays without
    // translations although it is described.
    texts.SetTranslationFor(0, String(), String("Short_Language_Description_3"), String("GER"));
    texts.SetTranslationFor(1, String("Credits"), String("Thanks"), String("Merci"));
    texts.SetTranslationFor(2, String("Credits"), String("Thanks"), String("Danke"));
    EXPECT_EQ(Translate(texts, 1, "Credits", "Thanks"), "Merci");
    EXPECT_EQ(Translate(texts, 2, "Credits", "Thanks"), "Thanks");
    EXPECT_EQ(Translate(texts, 3, "Credits", "Thanks"), "Thanks");
}

// The strings are built before the block and looked up after it, so the failing allocations meet
// the two stores and the load, not the test's own setup or checks.
TEST(Localization, StoresThatCannotGrowChangeNothing) {
    Localization texts;
    texts.Load(kFixture);
    const String category("NewCategory");
    const String key("Key");
    const String value("Value");
    const String description("Short_Language_Description_3");
    {
        Velmora::Test::FailingAllocator failing;
        texts.SetTranslationFor(1, category, key, value);
        texts.SetTranslationFor(0, category, description, value);
        // Reloading a file whose texts are already stored must not damage them when memory runs
        // out halfway; the French lookup below checks that.
        texts.Load(kFixture);
    }
    // Comparing addresses shows that no entry was created, not even one whose text happens to
    // equal the key.
    EXPECT_EQ(&texts.GetTranslationFor(1, category, key), &key);
    EXPECT_EQ(texts.GetLanguageCount(), 2u);
    EXPECT_EQ(Translate(texts, 2, "Menu", "Play"), "Jouer");
}

TEST(Localization, KernelOwnsOne) {
    Kernel* kernel = Kernel::GetInstance();
    // Holds as long as whatever ran before in this process left the kernel shut down.
    EXPECT_EQ(kernel->GetLocalization(), nullptr);
    ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
    ASSERT_NE(kernel->GetLocalization(), nullptr);
    EXPECT_EQ(kernel->GetLocalization()->GetLanguageCount(), 0u);
    kernel->GetLocalization()->Load(kFixture);
    EXPECT_EQ(kernel->GetLocalization()->GetLanguageCount(), 2u);
    kernel->Shutdown();
    EXPECT_EQ(kernel->GetLocalization(), nullptr);
    // Sets the log up again after the kernel's shutdown, so that tests running later in the same
    // process have it.
    Log::Init();
}

}  // namespace
