// Helpers for the image codec tests: row order, binary PPM parsing and scratch files.
#pragma once

#include <string>
#include <vector>

namespace Velmora {
namespace Test {

using ImageBytes = std::vector<unsigned char>;

// The rows of an image in reverse order (top row first <-> bottom row first).
ImageBytes ReverseRows(const ImageBytes& image, unsigned width, unsigned height, unsigned bytesPerPixel);

// Splits a binary "P6" PPM with maximum 255 into its size and R, G, B pixels; false if malformed.
bool ParsePPM(const ImageBytes& file, unsigned& width, unsigned& height, ImageBytes& pixels);

// A file path in a fresh folder that is removed, with the file, when the object goes.
class ScratchFile {
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const char* GetPath() const { return sPath.c_str(); }
    bool Read(ImageBytes& bytes) const;

private:
    std::string sFolder;
    std::string sPath;
};

}  // namespace Test
}  // namespace Velmora
