// The client's built-in texts (launcher, menus, about box, error and notice messages) in French
// and English, written into the kernel's localisation service once at start.
#pragma once

#include "EngineCore/Kernel/Localization.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::Localization;
using EngineCore::String;
using EngineCore::u32;

// Language 0 holds the three languages' descriptions: 1 French ("FR"), 2 English ("US") and 3
// the language of an unknown system ("Unknown"), whose texts are English too. Every text is in
// ISO 8859-1, as the service keeps them.
class LocalizationOptions {
public:
    // One row of the table; a null text is the key itself.
    struct Row {
        u32 iLanguage;
        const char* szCategory;
        const char* szKey;
        const char* szText;
    };

    // Writes every row into the service set last, descriptions first, then language by language.
    static void BuildLocalization();
    // The service that receives the rows, and the language it picked for the system.
    static void SetLocalization(Localization* service, u32 language);
    static Localization* GetLocalization() { return pLocalization; }
    static u32 GetLanguage() { return iLanguage; }

    // The client shows its own messages as they are written: the key comes back unchanged.
    static const String& GetTranslationFor(const String& category, const String& key);

    // The rows in the order BuildLocalization writes them.
    static u32 GetRowCount();
    static Row GetRow(u32 index);

private:
    static Localization* pLocalization;
    static u32 iLanguage;
};

}  // namespace ClientCore
}  // namespace Velmora
