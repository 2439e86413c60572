// The picture as a PNG file: the library's one use of the PNG library, kept in
// a file of its own so that front ends which encode pictures themselves (the
// browser workshop) build the pictures without it.
#include <png.h>

#include <stdexcept>

#include "tools/world/WorldPicture.h"

namespace tarnvale::tool {

std::string EncodePng(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode the picture: ") + png.message);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode the picture: ") + png.message);
    bytes.resize(size);
    png_image_free(&png);
    return bytes;
}

}  // namespace tarnvale::tool
