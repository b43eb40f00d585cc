// Feeds arbitrary bytes to the bitmap file reader through the loader the game uses.
#include "Exception.h"
#include "LoadCorrectBitmap.h"
#include "TBitmap.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/bitmap_fuzzer_" + std::to_string(getpid()) + ".xbi";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    TBitmap bitmap;
    try {
        LoadCorrectBitmap(&bitmap, path.c_str());
        // A picture that loaded must be fully addressable.
        if (!bitmap.Empty()) {
            volatile std::uint8_t sink = 0;
            for (int row = 0; row < bitmap.Height(); ++row)
                sink = sink + static_cast<const std::uint8_t*>(bitmap.ScanLine(row))[bitmap.Stride() - 1];
            bitmap.SetPixelFormat(pf24bit);
        }
    } catch (const Exception&) {
    }
    return 0;
}
