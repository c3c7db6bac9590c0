// Font files on Linux: the folders fonts are installed in and the search for a font by name.
#pragma once

#include <string>
#include <vector>

namespace Velmora {
namespace Platform {
namespace Linux {

// The system's font folder: /usr/share/fonts.
const char* GetSystemFontDirectory();
// The user's font folder: <data home>/fonts; empty without a home.
std::string GetUserFontDirectory();
// The folders searched for fonts, in order: /usr/share/fonts, /usr/local/share/fonts, the user's
// font folder and <home>/.fonts.
std::vector<std::string> GetFontDirectories();
// Searches the folders and everything below them (in folder order, names sorted within a folder)
// for the file name + ".ttf", then for name + ".ttc", comparing file names without ASCII case.
// The first match's path goes to path; false, path unchanged, when there is none.
bool FindFontFile(const std::vector<std::string>& folders, const char* name, std::string& path);
// A sans-serif font that stands in for the default font: Liberation Sans, else DejaVu Sans.
bool FindDefaultFontSubstitute(const std::vector<std::string>& folders, std::string& path);
// Asks fontconfig for the font of a family name; its answer counts only when one of the families
// of the font it picks equals the name, ignoring ASCII case and spaces (fontconfig otherwise
// answers with whatever font comes closest). The font's file goes to path.
bool FindFontFileByFamily(const char* name, std::string& path);
// Whether two family names are equal once ASCII case and spaces are ignored.
bool FamilyNamesMatch(const char* a, const char* b);

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
