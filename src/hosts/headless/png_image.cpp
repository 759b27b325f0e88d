// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/png_image.h"

#include <png.h>

#include <cstdio>

#include "platform/palette.h"

namespace morvex {

// Writes pages of colour indices as palette PNG files and reads PNG files back as packed 0xRRGGBB
// pixels. Writing uses libpng's row interface, whose errors come back by longjmp; reading uses its
// simplified interface, which reports failure by its return value.
bool writePalettePng(const std::string& path, const uint8_t* indices, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error in the calls below jumps back to this setjmp with a nonzero value, so that
    // one branch releases the handles and the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        // The casts keep the low byte: 0xAA5500 gives 0xAA, then 0x55 out of 0xAA55, then 0x00.
        palette[i].red = static_cast<png_byte>(kPaletteRgb[i] >> 16);
        palette[i].green = static_cast<png_byte>(kPaletteRgb[i] >> 8);
        palette[i].blue = static_cast<png_byte>(kPaletteRgb[i]);
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(indices + static_cast<size_t>(y) * width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

bool readPngRgb(const std::string& path, RgbImage& image) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // Set before the buffer is made, since PNG_IMAGE_SIZE depends on the format.
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    image.width = static_cast<int>(img.width);
    image.height = static_cast<int>(img.height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    // Three bytes make a pixel: pixel 2 comes from bytes 6, 7 and 8.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] =
            (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    return true;
}

}  // namespace morvex
