// The PNG writer of the image codecs, over libpng's simplified interface, and the opaque frame
// pictures it writes.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"

namespace Velmora {
namespace EngineCore {

bool ImageUtils::WritePNG(const char* path, u32 width, u32 height, const u8* rgba, bool bottomRowFirst, char* reason,
                          u32 reasonSize) {
    const char* failure = nullptr;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    if (!path || !*path || !rgba || width == 0 || height == 0 || width > 0x7FFFFFFF / 4) {
        failure = "no picture or no file name";
    } else {
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_RGBA;
        // A negative stride has libpng take the rows from the last one up.
        const png_int_32 stride = static_cast<png_int_32>(width * 4) * (bottomRowFirst ? -1 : 1);
        if (!png_image_write_to_file(&image, path, 0, rgba, stride, nullptr))
            failure = image.message[0] ? image.message : "libpng cannot write the file";
    }
    if (failure && reason && reasonSize) std::snprintf(reason, reasonSize, "%s", failure);
    png_image_free(&image);
    return failure == nullptr;
}

void ImageUtils::MakeOpaque(u32 width, u32 height, u8* rgba) {
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    for (size_t i = 3; i < bytes; i += 4) rgba[i] = 0xFF;
}

}  // namespace EngineCore
}  // namespace Velmora
