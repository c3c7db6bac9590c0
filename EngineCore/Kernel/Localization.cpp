// Translated texts: the XML reader, the stores and lookups, and the choice of language.
#include "EngineCore/Kernel/Localization.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"

namespace Velmora {
namespace EngineCore {

namespace {

// The code each system language number is matched with against the short descriptions.
const char* const kLanguageCodes[] = {
    "Unknown", "ALB", "ARA", "BAH", "BUL", "CAT", "CHI", "CZE", "DAN", "DUT", "US",  "FIN",
    "FR",      "GER", "GRE", "HEB", "HUN", "ICE", "ITA", "JAP", "KOR", "NOR", "POL", "POR",
    "RHA",     "ROM", "RUS", "SER", "SLO", "SPA", "SWE", "THA", "TUR", "URD", "CHI",
};
constexpr u32 kLanguageCodeCount = sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]);

const char* const kShortDescriptionPrefix = "Short_Language_Description_";
const char* const kLongDescriptionPrefix = "Long_Language_Description_";

u32 KeyOf(const String& text) { return Crc32::Compute(text.GetText()); }

bool HasBackslash(const String& text) { return std::strchr(text.GetText(), '\\') != nullptr; }

// Backslash-t becomes a tab and backslash-n a line feed.
String Unescape(const String& text) {
    String result(text);
    result.Replace(String("\\t"), String("\t"));
    result.Replace(String("\\n"), String("\n"));
    return result;
}

// Adds value under key, or replaces the stored text when replaceWithEmpty or value is not empty.
template <typename Table>
void StoreText(Table& table, const String& key, const String& value, bool replaceWithEmpty) {
    const u32 crc = KeyOf(key);
    u32 index;
    if (!table.SearchIndex(crc, index)) {
        table.Add(crc, value);
    } else if (replaceWithEmpty || !value.IsEmpty()) {
        table.GetValueAt(index) = value;
    }
}

// StoreText, and once more under the unescaped key when key or value holds an escape.
template <typename Table>
void StoreTranslation(Table& table, const String& key, const String& value, bool replaceWithEmpty) {
    StoreText(table, key, value, replaceWithEmpty);
    if (HasBackslash(key) || HasBackslash(value)) StoreText(table, Unescape(key), Unescape(value), replaceWithEmpty);
}

// The texts of one category element, gathered in file order and then stored together: a long
// category goes in with one merge rather than a table insertion per text.
class TextBatch {
public:
    // Room for count texts (their escaped forms may still grow the arrays).
    explicit TextBatch(u32 count) {
        if (count == 0) return;
        aKeys.Grow(count);
        aValues.Grow(count);
    }

    // As StoreTranslation with replaceWithEmpty set.
    void Add(const String& key, const String& value) {
        Push(key, value);
        if (HasBackslash(key) || HasBackslash(value)) Push(Unescape(key), Unescape(value));
    }

    // Ends as one StoreText (replaceWithEmpty set) per gathered text in order would: a key stored
    // before takes the last of its texts, and so does a new one.
    template <typename Table>
    void StoreInto(Table& table) {
        Array<u32, 0> newKeys;
        Array<String, 0> newValues;
        if (aKeys.IsEmpty()) return;
        newKeys.Grow(aKeys.GetCount());
        newValues.Grow(aKeys.GetCount());
        for (u32 i = 0; i < aKeys.GetCount(); ++i) {
            u32 index;
            if (table.SearchIndex(aKeys[i], index)) table.GetValueAt(index) = aValues[i];
        }
        // Backwards, so that the batch's first pair of a key, the one AddMany keeps, is its last text.
        for (u32 i = aKeys.GetCount(); i-- > 0;) {
            u32 index;
            if (table.SearchIndex(aKeys[i], index)) continue;
            newKeys.Add(aKeys[i]);
            newValues.Add(aValues[i]);
        }
        table.AddMany(newKeys.GetCount(), newKeys.GetItems(), newValues.GetItems());
    }

private:
    void Push(const String& key, const String& value) {
        aKeys.Add(KeyOf(key));
        aValues.Add(value);
    }

    Array<u32, 0> aKeys;
    Array<String, 0> aValues;
};

// Value of an attribute, empty when it is missing.
String AttributeText(const XMLNode* node, const char* name) { return String(node->Attribute(name)); }

bool IsNamed(const XMLNode* node, const char* name) { return std::strcmp(node->GetName().GetText(), name) == 0; }

}  // namespace

void Localization::Load(const String& path) {
    sPath = path;
    if (path.IsEmpty()) return;
    XMLDoc xml;
    xml.ParseFile(path.GetText());
    const XMLNode* root = xml.RootElement();
    if (!root) return;

    u32 languageIndex = 0;
    for (u32 i = 0; i < root->GetChildCount(); ++i) {
        const XMLNode* node = root->GetChild(i);
        if (IsNamed(node, "S")) {
            SetDescription(AttributeText(node, "Ref"), node->GetValue());
            continue;
        }
        if (!IsNamed(node, "L")) continue;
        if (aLanguages.GetCount() < languageIndex + 1) aLanguages.AddEmpty(1, true);
        for (u32 c = 0; c < node->GetChildCount() && languageIndex < aLanguages.GetCount(); ++c) {
            const XMLNode* category = node->GetChild(c);
            if (!IsNamed(category, "C")) continue;
            TextTable* texts = GetOrAddCategory(languageIndex, AttributeText(category, "Cat"));
            if (!texts) continue;
            TextBatch batch(category->GetChildCount());
            for (u32 s = 0; s < category->GetChildCount(); ++s) {
                const XMLNode* text = category->GetChild(s);
                if (!IsNamed(text, "S")) continue;
                const String key = AttributeText(text, "Ref");
                batch.Add(key, text->GetValue().IsEmpty() ? key : text->GetValue());
            }
            batch.StoreInto(*texts);
        }
        ++languageIndex;
    }
}

void Localization::SetTranslationFor(u32 language, const String& category, const String& key, const String& value) {
    if (language == 0) {
        SetDescription(key, value);
        return;
    }
    if (aLanguages.IsEmpty() || language > GetLanguageCount() || language > aLanguages.GetCount()) return;
    TextTable* texts = GetOrAddCategory(language - 1, category);
    if (texts) StoreTranslation(*texts, key, value, false);
}

const String& Localization::GetTranslationFor(u32 language, const String& category, const String& key) const {
    if (language == 0) {
        u32 index;
        return oDescriptions.SearchIndex(KeyOf(key), index) ? oDescriptions.GetValueAt(index) : key;
    }
    const CategoryTable* categories = GetLanguage(language);
    u32 index;
    if (!categories || !categories->SearchIndex(KeyOf(category), index)) return key;
    const TextTable& texts = categories->GetValueAt(index);
    return texts.SearchIndex(KeyOf(key), index) ? texts.GetValueAt(index) : key;
}

const String& Localization::GetTranslationFor(const String& category, const String& key) const {
    return GetTranslationFor(FindLanguage(), category, key);
}

u32 Localization::FindLanguage() const {
    if (oDescriptions.GetCount() < 3) return 1;
    const u32 language = SystemUtils::GetLanguage();
    return GetLanguageFromShortDescription(
        String(language < kLanguageCodeCount ? kLanguageCodes[language] : "Unknown"));
}

u32 Localization::GetLanguageFromShortDescription(const String& description) const {
    return GetLanguageFromDescription(kShortDescriptionPrefix, description);
}

u32 Localization::GetLanguageFromLongDescription(const String& description) const {
    return GetLanguageFromDescription(kLongDescriptionPrefix, description);
}

void Localization::ResetAllCategory() { aLanguages.RemoveAll(true, true); }

void Localization::ResetCategory(const String& category) {
    const u32 crc = KeyOf(category);
    for (CategoryTable& categories : aLanguages) categories.Remove(crc);
}

void Localization::SetDescription(const String& key, const String& value) {
    const u32 count = oDescriptions.GetCount();
    StoreText(oDescriptions, key, value, true);
    // Each new pair of descriptions describes one more language, which gets its table.
    if (oDescriptions.GetCount() > count && GetLanguageCount() > aLanguages.GetCount()) aLanguages.AddEmpty(1, true);
}

u32 Localization::GetLanguageFromDescription(const char* keyPrefix, const String& description) const {
    const u32 count = GetLanguageCount();
    String key;
    for (u32 language = 1; language <= count; ++language) {
        key.Format("%s%u", keyPrefix, language);
        if (GetTranslationFor(0, String(), key) == description) return language;
    }
    return aLanguages.IsEmpty() ? 0 : 1;
}

Localization::TextTable* Localization::GetOrAddCategory(u32 languageIndex, const String& category) {
    CategoryTable& categories = aLanguages[languageIndex];
    const u32 crc = KeyOf(category);
    u32 index;
    if (!categories.SearchIndex(crc, index) && (!categories.AddEmpty(crc) || !categories.SearchIndex(crc, index)))
        return nullptr;
    return &categories.GetValueAt(index);
}

const Localization::CategoryTable* Localization::GetLanguage(u32 language) const {
    return language >= 1 && language <= aLanguages.GetCount() ? &aLanguages[language - 1] : nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
