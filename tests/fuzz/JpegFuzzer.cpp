// Feeds arbitrary bytes to the JPEG decoder and the bitmap it fills.
#include "Exception.h"
#include "TBitmap.h"
#include "TJPEGImage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromMemory(data, size);
        TBitmap bitmap;
        bitmap.Assign(&jpeg);
        if (bitmap.Width() != jpeg.Width() || bitmap.Height() != jpeg.Height())
            __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
