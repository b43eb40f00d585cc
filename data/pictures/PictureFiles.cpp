/*
 * Moves pictures between PixelRows in memory and files: it writes JPEG, 24-bit bitmap and PNG, and
 * reads JPEG and bitmap back. PixelRows is blue first, top to bottom and unpadded, so each routine
 * converts between that layout and its format's own as it goes through the rows. The calls share
 * no state; each opens its own file and closes it on return or throw. A file that cannot be opened
 * ends in std::runtime_error with the path in its message. The writers take it that bgr holds
 * width × height × 3 bytes and do not check it.
 */
#include "PictureFiles.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An existing file is emptied at once. Binary mode matters on Windows, where text mode would
// expand every byte 10 of the picture into two.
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
    // The error manager must be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = static_cast<JDIMENSION>(rows.width);
    info.image_height = static_cast<JDIMENSION>(rows.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality and optimize_coding
    // come after, or this call would reset them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    info.optimize_coding = TRUE; // smaller Huffman tables, still a baseline file
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(rows.width) * 3);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which makes it both the loop counter and
        // the index of the source row.
        const std::uint8_t* bgr = rows.bgr.data() + static_cast<std::size_t>(info.next_scanline) * rows.width * 3;
        for (int x = 0; x < rows.width; ++x) {
            line[x * 3] = bgr[x * 3 + 2];
            line[x * 3 + 1] = bgr[x * 3 + 1];
            line[x * 3 + 2] = bgr[x * 3];
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Writes out what the library still buffers, so it has to run while the file is open.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

void WriteBitmap(const std::string& path, const PixelRows& rows) {
    // BITMAPFILEHEADER and BITMAPINFOHEADER, then the rows bottom to top, each padded to 4 bytes.
    const std::uint32_t stride = (static_cast<std::uint32_t>(rows.width) * 3 + 3) & ~3u;
    // With width 5 a row has 15 bytes and a stride of 16; 2 rows give a dataSize of 32 and a file
    // of 86 bytes.
    const std::uint32_t dataSize = stride * static_cast<std::uint32_t>(rows.height);
    constexpr std::uint32_t kHeaders = 14 + 40;
    std::uint8_t header[kHeaders] = {};
    // Stores the value lowest byte first whatever the machine's own order: 2835 (0x0B13) becomes
    // 0x13, 0x0B, 0, 0.
    const auto put = [&](int at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put(2, kHeaders + dataSize, 4);
    put(10, kHeaders, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(rows.width), 4);
    // A positive height declares the rows as bottom to top, which the loop below must match.
    put(22, static_cast<std::uint32_t>(rows.height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, dataSize, 4);
    // The field counts pixels per metre: 72 / 0.0254 is about 2834.6.
    put(38, 2835, 4); // 72 dpi
    put(42, 2835, 4);
    File file = Create(path);
    // The copy below touches only the first width × 3 bytes, so the padding stays zero in every
    // row.
    std::vector<std::uint8_t> line(stride, 0);
    bool written = std::fwrite(header, 1, kHeaders, file.get()) == kHeaders;
    for (int y = rows.height - 1; y >= 0; --y) {
        std::memcpy(line.data(), rows.bgr.data() + static_cast<std::size_t>(y) * rows.width * 3,
                    static_cast<std::size_t>(rows.width) * 3);
        // After one failure the && skips all further writes, and the error is thrown once, after
        // the loop.
        written = written && std::fwrite(line.data(), 1, stride, file.get()) == stride;
    }
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

void WritePng(const std::string& path, const PixelRows& rows) {
    File file = Create(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this stands before the writing calls. Keep
    // objects with destructors out of the code below, as the jump would skip them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows are passed on blue first and libpng swaps them while writing, so no line buffer is
    // needed.
    png_set_bgr(png);
    for (int y = 0; y < rows.height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows.bgr.data() + static_cast<std::size_t>(y) * rows.width * 3));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

namespace {

PixelRows ReadJpeg(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw std::runtime_error("cannot read " + path);
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    // The library's default handler ends the program, and a replacement must not return. Any fatal
    // decoding error gets this text; the catch below adds the path.
    errors.error_exit = [](j_common_ptr) { throw std::runtime_error("not a JPEG file"); };
    jpeg_create_decompress(&info);
    PixelRows rows;
    try {
        jpeg_stdio_src(&info, file.get());
        jpeg_read_header(&info, TRUE);
        // Must stand between jpeg_read_header, which picks a default, and jpeg_start_decompress,
        // which applies it. The three bytes a pixel below rely on it.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        rows.width = static_cast<int>(info.output_width);
        rows.height = static_cast<int>(info.output_height);
        rows.bgr.resize(static_cast<std::size_t>(rows.width) * rows.height * 3);
        std::vector<std::uint8_t> line(static_cast<std::size_t>(rows.width) * 3);
        while (info.output_scanline < info.output_height) {
            // Worked out before the read, because jpeg_read_scanlines moves output_scanline on to
            // the next row.
            std::uint8_t* bgr = rows.bgr.data() + static_cast<std::size_t>(info.output_scanline) * rows.width * 3;
            JSAMPROW row = line.data();
            jpeg_read_scanlines(&info, &row, 1);
            for (int x = 0; x < rows.width; ++x) {
                bgr[x * 3] = line[x * 3 + 2];
                bgr[x * 3 + 1] = line[x * 3 + 1];
                bgr[x * 3 + 2] = line[x * 3];
            }
        }
        jpeg_finish_decompress(&info);
    } catch (const std::runtime_error& error) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error(path + ": " + error.what());
    }
    jpeg_destroy_decompress(&info);
    return rows;
}

// A 24-bit bitmap file as WriteBitmap writes it.
PixelRows ReadBitmap(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    std::uint8_t header[54];
    if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header || header[0] != 'B' ||
        header[1] != 'M')
        throw std::runtime_error("cannot read the bitmap " + path);
    // The inverse of put in WriteBitmap: joins bytes stored lowest first.
    const auto get = [&](int at, int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint32_t>(header[at + i]) << (8 * i);
        return value;
    };
    if (get(28, 2) != 24)
        throw std::runtime_error(path + ": not a 24-bit bitmap");
    PixelRows rows{static_cast<int>(get(18, 4)), static_cast<int>(get(22, 4)), {}};
    const std::size_t stride = (static_cast<std::size_t>(rows.width) * 3 + 3) & ~std::size_t{3};
    rows.bgr.resize(static_cast<std::size_t>(rows.width) * rows.height * 3);
    std::vector<std::uint8_t> line(stride);
    // The pixels start where the header says, 54 for files from WriteBitmap.
    std::fseek(file.get(), static_cast<long>(get(10, 4)), SEEK_SET);
    // The first row stored is the bottom one: with height 3 it lands at y = 2.
    for (int y = rows.height - 1; y >= 0; --y) {
        if (std::fread(line.data(), 1, stride, file.get()) != stride)
            throw std::runtime_error(path + ": the bitmap is cut short");
        std::memcpy(rows.bgr.data() + static_cast<std::size_t>(y) * rows.width * 3, line.data(),
                    static_cast<std::size_t>(rows.width) * 3);
    }
    return rows;
}

} // namespace

// Every format but Jpeg goes to the bitmap reader, so a PNG file fails its 'BM' check and throws.
PixelRows ReadPictureFile(const std::string& path, PictureFormat format) {
    return format == PictureFormat::Jpeg ? ReadJpeg(path) : ReadBitmap(path);
}
