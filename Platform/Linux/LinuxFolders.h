// The user's folders on Linux, after the XDG base directory rules: home, data, configuration,
// documents, pictures and temporary files.
#pragma once

#include <string>

namespace Velmora {
namespace Platform {
namespace Linux {

// $HOME when it is an absolute path, else the home folder of the user's account; empty when
// neither is known.
std::string GetHomeDirectory();
// Application data: $XDG_DATA_HOME when absolute, else <home>/.local/share; empty without a home.
std::string GetDataHomeDirectory();
// Preferences: $XDG_CONFIG_HOME when absolute, else <home>/.config; empty without a home.
std::string GetConfigHomeDirectory();
// <home>/Documents and <home>/Pictures; empty without a home.
std::string GetDocumentsDirectory();
std::string GetPicturesDirectory();
// $TMPDIR when absolute, else /tmp.
std::string GetTemporaryDirectory();

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
