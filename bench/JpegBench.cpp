/*
 * Times the decoding of an in-memory JPEG and its assignment to a bitmap. libjpeg encodes the
 * synthetic picture before the timed loop starts, so encoding stays out of the figures, and each
 * iteration builds both objects afresh.
 */
#include "TBitmap.h"
#include "TJPEGImage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// A 1280×960 picture with smooth gradients and some detail, encoded once.
std::vector<std::uint8_t> EncodedPicture() {
    const int w = 1280, h = 960;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            // Blue alternates between 60 and 180 in 40-pixel squares: x = 40, y = 0 gives 180, x =
            // 40, y = 40 gives 60 again.
            p[2] = static_cast<std::uint8_t>(((x / 40 + y / 40) % 2) * 120 + 60);
        }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and zero size libjpeg allocates the output itself; both values are final
    // only after jpeg_finish_compress, and the caller frees the buffer.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it must be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(info.next_scanline) * w * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

} // namespace

// What every background and card costs to load: decode at full size, then into a bitmap.
static void BM_JpegDecode1280x960(benchmark::State& state) {
    // Static, because the library may call this function repeatedly while settling the iteration
    // count.
    static const std::vector<std::uint8_t> bytes = EncodedPicture();
    for (auto _ : state) {
        TJPEGImage jpeg;
        jpeg.LoadFromMemory(bytes.data(), bytes.size());
        TBitmap bitmap;
        bitmap.Assign(&jpeg);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JpegDecode1280x960)->Unit(benchmark::kMillisecond);
