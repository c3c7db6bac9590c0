// Writes 8-bit RGBA pictures as PNG files with libpng.
#pragma once

#include <string>
#include <vector>

namespace Velmora {
namespace Tools {

// rgba holds width x height pixels of 4 bytes, the top row first. False, with the reason in
// error, when the file cannot be made or libpng fails.
bool WritePNG(const std::string& path, unsigned width, unsigned height, const std::vector<unsigned char>& rgba,
              std::string& error);

}  // namespace Tools
}  // namespace Velmora
