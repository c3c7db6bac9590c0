// The client's text table and its hand-over to the localisation service. Accented letters are
// written as octal escapes of their ISO 8859-1 bytes (\340 a grave, \347 c cedilla, \350 e grave,
// \351 e acute).
#include "ClientCore/Engine/LocalizationOptions.h"

#include "ClientCore/Engine/ClientVersion.h"

namespace Velmora {
namespace ClientCore {

// Borrowed: nothing here deletes it, so the service must stay alive for as long as it is set. Null
// until SetLocalization is called.
Localization* LocalizationOptions::pLocalization = nullptr;
// Only kept here: BuildLocalization does not filter by it and hands over the rows of every
// language.
u32 LocalizationOptions::iLanguage = 0;

namespace {

// These numbers are both the language of a row and the bit position in an entry's mask. 0 is left
// out because the language descriptions use it.
constexpr u32 kFrench = 1;
constexpr u32 kEnglish = 2;
constexpr u32 kUnknown = 3;
// VisitRows walks from 1 up to this count, so the numbers must stay without gaps. A further
// language also needs a mask bit, a text column in Entry and a case in RowOf.
constexpr u32 kLanguageCount = 3;

// Rows of language 0, visited before all others. The digit that ends each key is the number of the
// language it describes, so it must follow the constants above.
const LocalizationOptions::Row kDescriptions[] = {
    {0, "_Localization", "Short_Language_Description_1", "FR"},
    {0, "_Localization", "Short_Language_Description_2", "US"},
    {0, "_Localization", "Short_Language_Description_3", "Unknown"},
    {0, "_Localization", "Long_Language_Description_1", "Fran\347ais"},
    {0, "_Localization", "Long_Language_Description_2", "English"},
    {0, "_Localization", "Long_Language_Description_3", "Unknown"},
};

// Which languages have a key, and its text in each (null: the key itself).
enum : unsigned { F = 1u << kFrench, E = 1u << kEnglish, U = 1u << kUnknown, FEU = F | E | U, EU = E | U };

// The mask decides whether a row exists, and the text only what it says. With the bits 2, 4 and 8,
// EU is 12: "Copy to Clipboard" has no French row, since 12 & 2 is 0, while its null English text
// gives a row that shows the key. A text in a column whose bit is not set would never be used.
struct Entry {
    const char* szCategory;
    const char* szKey;
    unsigned iLanguages;
    const char* szFrench;
    const char* szEnglish;
    const char* szUnknown;
};

// This and the next constant serve as key and as shown text at once, because their entries give no
// text in any language. Changing the wording therefore changes the key that a lookup must use.
const char kWebSite[] = "Web site: none given";
const char kContact[] = "Contact: none given";

// In the order the rows are written within each language.
const Entry kEntries[] = {
    {"Console", "Copy to Clipbloard", F, "Copier vers le presse-papier", nullptr, nullptr},
    {"Console", "Copy to Clipboard", EU, nullptr, nullptr, nullptr},
    {"Console", "Hide", FEU, "Cacher", nullptr, nullptr},
    {"About", "Version", EU, nullptr, "ver. " VELMORA_CLIENT_VERSION_TEXT, "ver. " VELMORA_CLIENT_VERSION_TEXT},
    {"About", kWebSite, EU, nullptr, nullptr, nullptr},
    {"About", kContact, EU, nullptr, nullptr, nullptr},
    {"OrvexLauncher", "Demo", FEU, "Applications", "Applications", "Applications"},
    {"OrvexLauncher", "Options", FEU, "Options", nullptr, nullptr},
    {"OrvexLauncher", "Quitter", FEU, "Quitter", "Quit", "Quit"},
    {"OrvexLauncher", "Back", FEU, "Retour", nullptr, nullptr},
    {"Menu_Options", "FullScreen", FEU, "Plein \351cran", nullptr, nullptr},
    {"Menu_Options", "Mute", F | E, "Muet", nullptr, nullptr},
    {"Menu_Options", "Music", FEU, "Musique", nullptr, nullptr},
    {"Menu_Options", "Options...", FEU, "Options...", nullptr, nullptr},
    {"Menu_Options", "About Quellmark...", FEU, "A propos de Tamrix Player...", "About Tamrix Player...",
     "About  Tamrix Player..."},
    {"Menu_Options", "Sound Effect", U, nullptr, nullptr, nullptr},
    {"Menu_Options", "Send Log", U, nullptr, nullptr, nullptr},
    {"Menu_Options", "Show Log", U, nullptr, nullptr, nullptr},
    {"Menu_Options", "Video", U, nullptr, nullptr, nullptr},
    {"Menu_Options", "Sound", U, nullptr, nullptr, nullptr},
    {"Menu_Options", "Tools", U, nullptr, nullptr, nullptr},
    {"Menu_Options", "Online support", U, nullptr, nullptr, nullptr},
    {"Menu_Options", "Ok", U, nullptr, nullptr, nullptr},
    {"Menu_Options", "Cancel", U, nullptr, nullptr, nullptr},
    {"Menu_Options", "Options", U, nullptr, nullptr, "Tamrix Web Player Options"},
    {"ClientCore_Error", "Quellmark Engine Error", FEU, "Erreur Quellmark", nullptr, nullptr},
    {"ClientCore_Error", "An application is already running", FEU, "Ce plugin est dej\340 en cours d'utilisation.",
     nullptr, nullptr},
    {"ClientCore_Error", "Unexpected Error occured", FEU,
     "Une erreur inattendue s'est produite. Si le probl\350me persiste, contactez un responsable informatique.",
     "An unexpected error occured. if the problem persists, contact your system administrator.",
     "An unexpected error occured. if the problem persists, contact your system administrator."},
    {"ClientCore_Error", "Cannot authenticate to server", FEU, "Impossible de s'authentifier aupr\350s du serveur",
     nullptr, nullptr},
    {"ClientCore_Error", "Cannot create Graphics Device", FEU,
     "Votre mat\351riel ne permet pas d'afficher des graphismes 3D en temps r\351el. Tentez de mettre \340 jour vos "
     "pilotes d'affichage.",
     "Sorry, but your hardware is too old, or your drivers not up-to-date to handle realtime 3D graphics.",
     "Sorry, but your hardware is too old, or your drivers not up-to-date to handle realtime 3D graphics."},
    {"ClientCore_Error", "Cannot load Application", FEU, "Impossible de charger l'application", nullptr, nullptr},
    {"ClientCore_Error", "Cannot connect to proxy server", FEU, "Impossible de se connecter au serveur proxy", nullptr,
     nullptr},
    {"ClientCore_Error", "Need Authentification for Proxy Connection", FEU,
     "Le serveur proxy requiert une authentification", nullptr, nullptr},
    {"ClientCore_Error", "Proxy Connection Denied", FEU, "Connexion au serveur proxy refus\351e", nullptr, nullptr},
    {"ClientCore_Error", "Unable to connect to", FEU, "Impossible de se connecter \340", nullptr, nullptr},
    {"ClientCore_Error", "No Application File specified", FEU,
     "Aucun fichier sp\351cifi\351 pour le chargement de l'application", nullptr, nullptr},
    {"ClientCore_Error", "Local File doesn't exist", FEU, "Ce fichier local n'existe pas", nullptr, nullptr},
    {"ClientCore_Error", "Cannot create connection", FEU, "Impossible de cr\351er la connexion", nullptr, nullptr},
    {"ClientCore_Error", "Distant File doesn't exist", FEU, "Ce fichier distant n'existe pas", nullptr, nullptr},
    {"ClientCore_Error", "Malformed network configuration", FEU, "Fichier de configuration r\351seau corrompu", nullptr,
     nullptr},
    {"ClientCore_Error", "server declaration missing", FEU, "D\351claration du serveur manquante",
     "Server declaration missing", "Server declaration missing"},
    {"ClientCore_Error", "server type missing", FEU, "Type du serveur manquant", "Server type missing",
     "Server type missing"},
    {"ClientCore_Error", "Server owner missing", FEU, "Utilisateur du serveur manquant", nullptr, nullptr},
    {"ClientCore_Error", "Server address missing", FEU, "Adresse du serveur manquant", nullptr, nullptr},
    {"ClientCore_Error", "User declaration missing", FEU, "D\351claration des utilisateurs manquante", nullptr, nullptr},
    {"ClientCore_Error", "User id missing", FEU, "Identification d'utilisateurs manquante", nullptr, nullptr},
    {"ClientCore_Error", "User connection missing", FEU, "Connexion d'utilisateur manquante", nullptr, nullptr},
    {"ClientCore_Error", "No Information Server set", FEU, "Information sur le serveur manquante", nullptr, nullptr},
    {"ClientCore_Error", "No connection set for user", FEU, "Aucune connexion \351tablie pour l'utilisateur", nullptr,
     nullptr},
    {"ClientCore_Error", "Application CRC Failed", FEU, "V\351rification CRC de l'application a echou\351e", nullptr,
     nullptr},
    {"ClientCore_Error", "Unable to load data file", FEU, "Impossible de charger le fichier", nullptr, nullptr},
    {"ClientCore_Error", "Disconnect by server", FEU, "La connexion au serveur a \351t\351 arr\351t\351e", nullptr,
     nullptr},
    {"ClientCore_Error", "Disconnect from server", FEU, "La connexion au serveur a \351t\351 perdue", nullptr, nullptr},
    {"ClientCore_Error", "Cannot connect to server", FEU, "Impossible de se connecter au serveur", nullptr, nullptr},
    {"ClientCore_Message", "Some changes will be effective at next use of this plugin", FEU,
     "Certains changements ne seront effectifs qu'au prochain d\351marrage du plugin.", nullptr, nullptr},
};

// Picks the language's column and falls back to the key when it is null: "Hide" gives "Cacher" for
// 1 and "Hide" for 2. Any number other than 1 and 2 reads the unknown column. The mask is not
// tested here, so the caller must do it. The row only points at static text and owns nothing.
LocalizationOptions::Row RowOf(const Entry& entry, u32 language) {
    const char* text = language == kFrench ? entry.szFrench : language == kEnglish ? entry.szEnglish : entry.szUnknown;
    return {language, entry.szCategory, entry.szKey, text ? text : entry.szKey};
}

// Calls visit with each row in order until it returns false.
template <typename Visit>
void VisitRows(Visit visit) {
    // One walk serves the building, the counting and the access by index, so that all three agree
    // on which rows exist and in what order.
    for (const LocalizationOptions::Row& row : kDescriptions) {
        if (!visit(row)) return;
    }
    // The language is the outer loop, so all French rows come before the first English one. The
    // order of kEntries holds only within a language, and moving an entry shifts the indexes that
    // GetRow takes.
    for (u32 language = 1; language <= kLanguageCount; ++language) {
        for (const Entry& entry : kEntries) {
            // The mask is tested first, so visit is not called for a language the key lacks, and
            // such a gap takes up no index. A false from visit leaves both loops.
            if ((entry.iLanguages & (1u << language)) && !visit(RowOf(entry, language))) return;
        }
    }
}

}  // namespace

// Does nothing until SetLocalization has given a service, so that call must come first.
void LocalizationOptions::BuildLocalization() {
    if (!pLocalization) return;
    // The visitor needs no capture because pLocalization is a static member. It returns true for
    // each row, so the walk runs to the end of the table.
    VisitRows([](const Row& row) {
        const String category(row.szCategory);
        const String key(row.szKey);
        const String text(row.szText);
        pLocalization->SetTranslationFor(row.iLanguage, category, key, text);
        return true;
    });
}

// Only stores the two values and writes no rows; BuildLocalization has to be called afterwards for
// the service to receive them. A null service turns later builds into no-ops.
void LocalizationOptions::SetLocalization(Localization* service, u32 language) {
    pLocalization = service;
    iLanguage = language;
}

// Looks nothing up, neither in the table nor in the service: the category is ignored and the key
// comes back as its own text. The result refers to the caller's argument, so it must not be kept
// beyond the life of that string.
const String& LocalizationOptions::GetTranslationFor(const String&, const String& key) { return key; }

// Counts by walking the whole table, so a loop over the rows should ask once and keep the result.
u32 LocalizationOptions::GetRowCount() {
    u32 count = 0;
    VisitRows([&count](const Row&) {
        ++count;
        return true;
    });
    return count;
}

// The index follows the order of VisitRows. 0 to 5 are the language descriptions, 6 is the first
// French entry, and 7 is "Hide" with "Cacher", because the entry between them has no French row.
// Each call walks from the start.
LocalizationOptions::Row LocalizationOptions::GetRow(u32 index) {
    // What an index past the end returns. Its language 0 is also that of the description rows, so
    // only the empty category and key tell that nothing was found.
    Row found = {0, "", "", ""};
    u32 at = 0;
    VisitRows([&](const Row& row) {
        // The comparison uses the count before it is raised, so index 0 matches the first row.
        // Returning true passes on to the next row, and the false after the match ends the walk.
        if (at++ != index) return true;
        found = row;
        return false;
    });
    return found;
}

}  // namespace ClientCore
}  // namespace Velmora
