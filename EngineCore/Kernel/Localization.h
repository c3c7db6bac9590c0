// Translated texts of several languages, found by language number, category and key, read from
// an XML file or set by the client; also picks the language that matches the system's.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

// Keys and category names are kept as their CRC-32. Language 0 is the table of language
// descriptions ("Short_Language_Description_<n>" and "Long_Language_Description_<n>", n from 1);
// languages 1 and up have a table of categories each. A language number without a table of its
// own has no translations: lookups give the key back and stores are ignored.
class Localization {
public:
    Localization() = default;
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // Remembers path and merges the file's texts into the tables; an empty path, a file that
    // cannot be read or one without a root element changes nothing else.
    void Load(const String& path);
    // Translations are never written back: there is nothing to save.
    void Save() {}
    const String& GetPath() const { return sPath; }

    // Language 0 sets a description (replacing it). Languages 1 up to GetLanguageCount store a
    // translation: a missing one is added, an existing one replaced only by a non-empty value. A
    // key or value holding the sequences backslash-t or backslash-n is stored a second time under
    // the key with real tabs and line feeds.
    void SetTranslationFor(u32 language, const String& category, const String& key, const String& value);
    // The stored text, or key itself when there is none; language 0 ignores the category.
    const String& GetTranslationFor(u32 language, const String& category, const String& key) const;
    // The same for the language FindLanguage picks.
    const String& GetTranslationFor(const String& category, const String& key) const;

    // The language whose short description is the system language's code; 1 when at most one
    // language is described.
    u32 FindLanguage() const;
    // The first language with that description (exact bytes); without one, 1 when there are
    // language tables, else 0.
    u32 GetLanguageFromShortDescription(const String& description) const;
    u32 GetLanguageFromLongDescription(const String& description) const;
    u32 GetLanguageCount() const { return oDescriptions.GetCount() / 2; }

    // Drops every language's translations; the descriptions stay.
    void ResetAllCategory();
    // Removes the category from every language.
    void ResetCategory(const String& category);

private:
    typedef IntegerHashTable<String, 0> TextTable;
    typedef IntegerHashTable<TextTable, 0> CategoryTable;

    void SetDescription(const String& key, const String& value);
    u32 GetLanguageFromDescription(const char* keyPrefix, const String& description) const;
    // The category table of language (counted from 0), made when missing; null when it cannot be.
    TextTable* GetOrAddCategory(u32 languageIndex, const String& category);
    // The table of language n (counted from 1), or null.
    const CategoryTable* GetLanguage(u32 language) const;

    String sPath;
    TextTable oDescriptions;
    Array<CategoryTable, 0> aLanguages;
};

}  // namespace EngineCore
}  // namespace Velmora
