/*
 * Checks that TJPEGImage decodes pictures to the right size and colours, reports files it can't
 * open, and keeps its image when a load fails. No stored samples are needed: Halves makes an RGB
 * picture with a different colour in each quarter, and Encode compresses it in memory with
 * libjpeg. The tests feed these bytes to the loader whole, through a file, or cut and patched.
 * Near compares with a tolerance because JPEG does not keep exact values.
 */
#include "Exception.h"
#include "TBitmap.h"
#include "TJPEGImage.h"
#include "TMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// Encodes an RGB picture (top row first) as a JPEG of the given quality.
std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& rgb, int w, int h, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which already reports its
    // errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and enlarges it as needed. The caller
    // owns the result and releases it with free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set earlier; the quality
    // comes after because the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. The source rows are packed
    // at w * 3 bytes without padding.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + info.next_scanline * w * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing writes out the last data and settles out and size, so both are read only
    // afterwards.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Left half red, right half blue.
std::vector<std::uint8_t> Halves(int w, int h) {
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(y * w + x) * 3];
            // For an odd width the middle column belongs to the right half: with 37 columns, 0 to
            // 17 are red. Green differs between top and bottom, so a picture decoded upside down
            // is noticed too.
            p[0] = x < w / 2 ? 230 : 10;
            p[2] = x < w / 2 ? 10 : 230;
            p[1] = y < h / 2 ? 20 : 120;
        }
    return rgb;
}

bool Near(TColor a, TColor b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace

TEST(TJPEGImage, DecodesWholeAtFullSizeIntoA24BitBitmap) {
    // A 24-bit row of 37 pixels needs 111 bytes and is padded to 112, so a decoder that ignores
    // the padding would skew the picture.
    const int w = 37, h = 21; // odd sizes: padded rows
    const auto bytes = Encode(Halves(w, h), w, h, 95);
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.SetPosition(0);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(stream);
    EXPECT_EQ(jpeg.Width(), w);
    EXPECT_EQ(jpeg.Height(), h);

    TBitmap bitmap;
    bitmap.Assign(&jpeg);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.HandleType(), bmDIB);
    EXPECT_EQ(bitmap.Width(), w);
    EXPECT_EQ(bitmap.Height(), h);
    // Lossy, so compare well inside each quarter with a tolerance.
    EXPECT_TRUE(Near(bitmap.GetPixel(4, 3), RGB(230, 20, 10), 12));
    EXPECT_TRUE(Near(bitmap.GetPixel(w - 4, 3), RGB(10, 20, 230), 12));
    EXPECT_TRUE(Near(bitmap.GetPixel(4, h - 3), RGB(230, 120, 10), 12));
    EXPECT_TRUE(Near(bitmap.GetPixel(w - 4, h - 3), RGB(10, 120, 230), 12));
}

TEST(TJPEGImage, LoadFromFile) {
    const auto bytes = Encode(Halves(8, 8), 8, 8, 90);
    const AnsiString file = AnsiString(testing::TempDir()) + "picture.xji";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    TJPEGImage jpeg;
    // Capturing starts before the successful load as well, so the single line counted below means
    // that load printed nothing.
    testing::internal::CaptureStderr();
    jpeg.LoadFromFile(file);
    EXPECT_EQ(jpeg.Width(), 8);
    // The path is given with a backslash, and the message is expected to show it with a forward
    // slash.
    EXPECT_THROW(jpeg.LoadFromFile("Data\\missing.xji"), EFOpenError);
    // A failed load says which file and why, on one line.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("Data/missing.xji: Cannot open file"), std::string::npos) << said;
}

TEST(TJPEGImage, BrokenDataThrowsAndKeepsTheImage) {
    const auto valid = Encode(Halves(16, 16), 16, 16, 90);
    TJPEGImage jpeg;
    jpeg.LoadFromMemory(valid.data(), valid.size());
    std::vector<std::vector<std::uint8_t>> broken = {
        {},
        {0xFF, 0xD8},
        std::vector<std::uint8_t>(valid.begin(), valid.begin() + valid.size() / 3),
        std::vector<std::uint8_t>(100, 0x42),
    };
    // A frame header that claims a huge picture (SOF0 height and width bytes).
    auto huge = valid;
    // After the two marker bytes come two of length and one of precision, so the height is at i +
    // 5 and i + 6 and the width at i + 7 and i + 8. All four set to 0xFF claim 65535 by 65535
    // pixels.
    for (std::size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    broken.push_back(huge);
    // Data that ends early, inside the picture's data: the decoder only warns and greys the rest.
    std::vector<std::uint8_t> noise(64 * 64 * 3);
    // A fixed seed gives the same noise on each run. Noise compresses badly, so the picture data
    // dominates the file and a cut at two thirds falls inside it.
    std::uint32_t seed = 1;
    for (auto& value : noise)
        value = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    const auto large = Encode(noise, 64, 64, 90);
    broken.emplace_back(large.begin(), large.begin() + large.size() * 2 / 3);
    for (const auto& bytes : broken) {
        EXPECT_THROW(jpeg.LoadFromMemory(bytes.data(), bytes.size()), EInvalidGraphic)
            << bytes.size();
        // The object is reused for all the broken inputs, so the first good image, 16 wide, has to
        // survive every failure in turn.
        EXPECT_EQ(jpeg.Width(), 16);
    }
}
