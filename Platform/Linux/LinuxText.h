// Small text and file helpers shared by the Linux platform functions.
#pragma once

#include <string>

namespace Velmora {
namespace Platform {
namespace Linux {

// Whether the two texts are equal when ASCII letters are compared without case.
bool EqualsIgnoringCase(const char* a, const char* b);
// The text without the spaces, tabs and line ends at both ends.
std::string TrimBlanks(const std::string& text);
// The whole content of a regular file of at most maxBytes bytes; false when it cannot be read or
// is larger.
bool ReadSmallFile(const char* path, size_t maxBytes, std::string& content);
// The value of an environment variable when it is set to an absolute path, without trailing '/'
// (the root itself stays "/"); empty otherwise.
std::string GetAbsolutePathVariable(const char* name);

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
