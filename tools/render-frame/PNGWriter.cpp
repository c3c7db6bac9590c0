// The PNG file of a picture, written through libpng's simplified interface.
#include "tools/render-frame/PNGWriter.h"

#include <png.h>

#include <cstring>

namespace Velmora {
namespace Tools {

// Refuses a buffer whose length does not match the dimensions, so libpng reads exactly the pixels
// that exist, and passes libpng's own message back through error.
bool WritePNG(const std::string& path, unsigned width, unsigned height, const std::vector<unsigned char>& rgba,
              std::string& error) {
    if (rgba.size() != size_t(width) * height * 4) {
        error = "the picture is not width x height pixels";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 means tightly packed rows, width x 4 bytes apart; 640x480 takes 1228800
    // bytes.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    if (!written) error = image.message[0] ? image.message : "libpng cannot write the file";
    png_image_free(&image);
    return written;
}

}  // namespace Tools
}  // namespace Velmora
