/*
 * Turns compressed JPEG bytes into packed RGB rows through libjpeg. The load methods funnel from
 * file to stream to memory, where Decode does the work and reports failure by a null pixel pointer
 * plus a message. libjpeg's errors jump back into Decode through callbacks, so the C++ exception
 * is thrown only after Decode has returned. The object's fields change only once a decode has
 * succeeded.
 */
#include "TJPEGImage.h"

#include "Exception.h"
#include "Files.h"
#include "TBitmap.h"
#include "TMemoryStream.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct ErrorManager {
    // Must stay the first member: OnError casts libjpeg's pointer to it back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // libjpeg requires that error_exit does not return, so control goes back to the setjmp in
    // Decode.
    std::longjmp(errors->jump, 1);
}

// Warnings are dropped, except that the data ended early: the decoder would fill the rest of
// the picture with grey and call it a success, so that is a failed load.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        OnError(info);
}

struct Decoded {
    unsigned char* pixels; // malloc'd RGB rows, or null on failure
    int width;
    int height;
};

// Decodes a whole JPEG image into malloc'd RGB rows. Written without C++ objects whose state
// changes between setjmp and a possible longjmp from the decoder.
Decoded Decode(const unsigned char* data, unsigned long size, char* error) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    // Assigned after setjmp and freed in the error branch, so it must be volatile to have a
    // defined value after the jump. It is still null when the failure comes before the allocation,
    // and freeing null does nothing.
    unsigned char* volatile pixels = nullptr;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.message[0] = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        std::snprintf(error, JMSG_LENGTH_MAX, "%s", errors.message);
        return {nullptr, 0, 0};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = 1;
    // Checked on the header alone, before memory is reserved for the full picture.
    const long long pixelCount = static_cast<long long>(info.image_width) * info.image_height;
    if (info.image_width == 0 || info.image_height == 0 ||
        info.image_width > TBitmap::kMaxDimension || info.image_height > TBitmap::kMaxDimension ||
        pixelCount > TBitmap::kMaxPixels) {
        jpeg_destroy_decompress(&info);
        std::snprintf(error, JMSG_LENGTH_MAX, "picture size %ux%u is not supported",
                      info.image_width, info.image_height);
        return {nullptr, 0, 0};
    }
    jpeg_start_decompress(&info);
    const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * 3;
    pixels = static_cast<unsigned char*>(std::calloc(rowBytes, info.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        std::snprintf(error, JMSG_LENGTH_MAX, "out of memory");
        return {nullptr, 0, 0};
    }
    // jpeg_read_scanlines advances output_scanline itself, which both picks the next row and ends
    // the loop: at width 100, scanline 2 starts at byte 600.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const Decoded result{pixels, static_cast<int>(info.output_width),
                         static_cast<int>(info.output_height)};
    jpeg_destroy_decompress(&info);
    return result;
}

} // namespace

void TJPEGImage::LoadFromMemory(const std::uint8_t* data, std::size_t size) {
    char error[JMSG_LENGTH_MAX] = {};
    if (size == 0)
        throw EInvalidGraphic("JPEG error: empty data");
    const Decoded decoded = Decode(data, static_cast<unsigned long>(size), error);
    if (!decoded.pixels)
        throw EInvalidGraphic(AnsiString("JPEG error: ") + error);
    pixels_.assign(decoded.pixels,
                   decoded.pixels + static_cast<std::size_t>(decoded.width) * decoded.height * 3);
    // The vector holds its own copy by now; the buffer came from calloc, so it is released with
    // free.
    std::free(decoded.pixels);
    width_ = decoded.width;
    height_ = decoded.height;
}

void TJPEGImage::LoadFromStream(TMemoryStream& stream) {
    const std::size_t start = stream.Position();
    LoadFromMemory(stream.Memory() + start, stream.Size() - start);
    // Reached only after a successful decode, so a failed load leaves the position where it was.
    stream.SetPosition(stream.Size());
}

void TJPEGImage::LoadFromFile(const AnsiString& fileName) {
    LoadReportingFailure("picture", fileName, [&] {
        TMemoryStream stream;
        stream.LoadFromFile(fileName);
        LoadFromStream(stream);
    });
}
