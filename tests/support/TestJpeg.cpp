/*
 * Fills an RGB buffer with one colour and has libjpeg compress it to a file one row at a time. The
 * libjpeg calls depend on their order: error manager, create, destination, image description,
 * defaults, quality, start, rows, finish, destroy.
 */
#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

void SaveSolidJpeg(const std::filesystem::path& path, int width, int height, TColor colour, int quality) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = GetRValue(colour);
        rgb[i + 1] = GetGValue(colour);
        rgb[i + 2] = GetBValue(colour);
    }
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) {
        ADD_FAILURE() << "cannot write " << path;
        return;
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Picks its settings by in_color_space, so that is set before. It also sets a quality of its
    // own, so jpeg_set_quality has to come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}
