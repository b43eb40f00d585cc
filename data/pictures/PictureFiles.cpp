#include "PictureFiles.h"

#include "TBitmap.h"
#include "TJPEGImage.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Create(const std::string& path) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return file;
}

} // namespace

void WriteJpeg(const std::string& path, const PixelRows& rows) {
    File file = Create(path);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = static_cast<JDIMENSION>(rows.width);
    info.image_height = static_cast<JDIMENSION>(rows.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    info.optimize_coding = TRUE; // smaller Huffman tables, still a baseline file
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(rows.width) * 3);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* bgr = rows.bgr.data() + static_cast<std::size_t>(info.next_scanline) * rows.width * 3;
        for (int x = 0; x < rows.width; ++x) {
            line[x * 3] = bgr[x * 3 + 2];
            line[x * 3 + 1] = bgr[x * 3 + 1];
            line[x * 3 + 2] = bgr[x * 3];
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

void WriteBitmap(const std::string& path, const PixelRows& rows) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetHandleType(bmDIB);
    bitmap.SetSize(rows.width, rows.height);
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(bitmap.ScanLineUntracked(y), rows.bgr.data() + static_cast<std::size_t>(y) * rows.width * 3,
                    static_cast<std::size_t>(rows.width) * 3);
    bitmap.SaveToFile(AnsiString(path));
}

void WritePng(const std::string& path, const PixelRows& rows) {
    File file = Create(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < rows.height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows.bgr.data() + static_cast<std::size_t>(y) * rows.width * 3));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

PixelRows ReadPictureFile(const std::string& path, PictureFormat format) {
    TBitmap bitmap;
    if (format == PictureFormat::Jpeg) {
        TJPEGImage jpeg;
        jpeg.LoadFromFile(AnsiString(path));
        bitmap.Assign(&jpeg);
    } else {
        bitmap.LoadFromFile(AnsiString(path));
    }
    bitmap.SetPixelFormat(pf24bit);
    PixelRows rows{bitmap.Width(), bitmap.Height(), {}};
    rows.bgr.resize(static_cast<std::size_t>(rows.width) * rows.height * 3);
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(rows.bgr.data() + static_cast<std::size_t>(y) * rows.width * 3, bitmap.ScanLine(y),
                    static_cast<std::size_t>(rows.width) * 3);
    return rows;
}
