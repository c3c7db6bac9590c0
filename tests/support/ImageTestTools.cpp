// Helpers for the image codec tests.
#include "tests/support/ImageTestTools.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Velmora {
namespace Test {

// Output row r comes from row height - 1 - r: of three rows, row 0 takes row 2. The image must
// hold at least width * height * bytesPerPixel bytes.
ImageBytes ReverseRows(const ImageBytes& image, unsigned width, unsigned height, unsigned bytesPerPixel) {
    ImageBytes out(image.size());
    const size_t row = static_cast<size_t>(width) * bytesPerPixel;
    for (unsigned r = 0; r < height; ++r)
        std::copy(image.begin() + (height - 1 - r) * row, image.begin() + (height - r) * row, out.begin() + r * row);
    return out;
}

bool ParsePPM(const ImageBytes& file, unsigned& width, unsigned& height, ImageBytes& pixels) {
    // sscanf needs a terminated string, which the file's bytes need not be, so it reads a copy of
    // the first 64 at most.
    const std::string text(file.begin(), file.begin() + std::min<size_t>(file.size(), 64));
    unsigned maximum = 0;
    int headerLength = 0;
    // %n stores the characters consumed and does not count towards the 3 conversions.
    if (std::sscanf(text.c_str(), "P6 %u %u %u%n", &width, &height, &maximum, &headerLength) != 3 || maximum != 255)
        return false;
    // The header "P6 2 2 255" has 10 characters, so its pixels start at byte 11 and take 12 bytes.
    const size_t start = static_cast<size_t>(headerLength) + 1;  // one white-space byte ends the header
    const size_t size = static_cast<size_t>(width) * height * 3;
    if (file.size() < start + size) return false;
    pixels.assign(file.begin() + start, file.begin() + start + size);
    return true;
}

ScratchFile::ScratchFile() {
    char folder[] = "/tmp/velmora-image-XXXXXX";
    if (mkdtemp(folder)) sFolder = folder;
    sPath = sFolder + "/image";
}

ScratchFile::~ScratchFile() {
    // rmdir removes only an empty folder, so the file goes first.
    std::remove(sPath.c_str());
    if (!sFolder.empty()) rmdir(sFolder.c_str());
}

bool ScratchFile::Read(ImageBytes& bytes) const {
    FILE* file = std::fopen(sPath.c_str(), "rb");
    if (!file) return false;
    bytes.clear();
    // An int keeps the byte 0xFF apart from EOF.
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    return true;
}

}  // namespace Test
}  // namespace Velmora
