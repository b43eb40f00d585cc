#include "CTransBitmap.h"

#include "LoadCorrectBitmap.h"
#include "TCanvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

// The full-opacity row blend is built several times, for the vector units the CPU may have, and
// the best one is picked when the program starts. SSSE3 brings the byte shuffles that spread the
// mask over 3-byte pixels; the SSE2 baseline spreads it byte by byte and vectorises the rest.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__has_attribute)
// ThreadSanitizer cannot run the dispatch resolvers, which run before it is set up.
#if __has_attribute(target_clones) && !defined(TRELVISTANO_NO_CPU_DISPATCH)
#define TRANSBITMAP_CPU_DISPATCH __attribute__((target_clones("avx2", "ssse3", "default")))
#endif
#endif
#ifndef TRANSBITMAP_CPU_DISPATCH
#define TRANSBITMAP_CPU_DISPATCH
#endif
// The helpers of the dispatched functions must be compiled into each clone, not called.
#if defined(__GNUC__)
#define TRANSBITMAP_INLINE [[gnu::always_inline]] inline
#else
#define TRANSBITMAP_INLINE inline
#endif

// ---------------------------------------------------------------------------------------------
// ETransBitmap

namespace {

constexpr const char* kErrorTexts[] = {
    "CTransBitmap, Błąd: berrUnknown",     "CTransBitmap, Błąd: berrFileOpen",
    "CTransBitmap, Błąd: berrFileCreate",  "CTransBitmap, Błąd: berrBroken",
    "CTransBitmap, Błąd: berrUnknownType", "CTransBitmap, Błąd berrLoad",
    "CTransBitmap, Błąd berrSave",         "CTransBitmap, Błąd berrSize",
    "CTransBitmap, Błąd berrRead",         "CTransBitmap, Błąd berrWrite",
    "CTransBitmap, Błąd berrClose",        "CTransBitmap, Błąd berrWidth",
    "CTransBitmap, Błąd berrHeight",       "CTransBitmap, Błąd berrFormat",
    "CTransBitmap, Błąd berrEmpty",        "CTransBitmap, Błąd berrBadIndex",
    "CTransBitmap, Błąd berrPixelFormat",  "CTransBitmap, Błąd berrDifferentType",
};
constexpr int kErrorCount = static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0]);

} // namespace

ETransBitmap::ETransBitmap(std::uint8_t code, const AnsiString& fileName)
    : Exception(BuildMessage(code, fileName)), code(code) {}

ETransBitmap::ETransBitmap(std::uint8_t code) : Exception(ErrorText(code)), code(code) {}

AnsiString ETransBitmap::ErrorText(int code) {
    if (code < 1 || code > kErrorCount)
        return "CTransBitmap, Błąd: NIEZNANY!";
    return kErrorTexts[code - 1];
}

AnsiString ETransBitmap::BuildMessage(int code, const AnsiString& fileName) {
    if (fileName.IsEmpty())
        return ErrorText(code);
    return ErrorText(code) + ", Plik: " + fileName;
}

// ---------------------------------------------------------------------------------------------
// Pixel arithmetic

namespace {

bool IsRgb(const TBitmap* bitmap) {
    return bitmap->PixelFormat() == pf24bit || bitmap->PixelFormat() == pf32bit;
}

bool IsMaskFormat(const TBitmap* bitmap) {
    return bitmap->PixelFormat() == pf8bit || IsRgb(bitmap);
}

// colour and mask can be drawn as one picture.
bool FormPair(const TBitmap* colour, const TBitmap* mask) {
    return IsRgb(colour) && IsMaskFormat(mask) && colour->Width() == mask->Width() &&
           colour->Height() == mask->Height();
}

// Moves b towards c by k/256 of their distance, k in 0..256: k = 0 keeps b, k = 256 gives c.
// The step is truncated, so every result in between rounds towards b.
TRANSBITMAP_INLINE std::uint8_t MixByte(std::uint8_t b, std::uint8_t c, std::uint16_t k) {
    const std::uint8_t lo = b < c ? b : c;
    const std::uint8_t hi = b < c ? c : b;
    const auto distance = static_cast<std::uint8_t>(hi - lo);
    const auto step = static_cast<std::uint8_t>(static_cast<std::uint16_t>(distance * k) >> 8);
    return static_cast<std::uint8_t>(b < c ? b + step : b - step);
}

inline void CopyPixel(std::uint8_t* d, const std::uint8_t* s) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

// The blend rule for one pixel (three bytes) at opacity 1..255, case by case: b is the
// background, c the colour, m the mask value. d may be b.
inline void BlendPixelByRule(std::uint8_t* d, const std::uint8_t* b, const std::uint8_t* c,
                             std::uint8_t m, int opacity) {
    std::uint16_t k;
    if (opacity == 255) {
        if (m == 0) {
            CopyPixel(d, b);
            return;
        }
        if (m == 255) {
            CopyPixel(d, c);
            return;
        }
        k = static_cast<std::uint16_t>(m + 1);
    } else {
        k = static_cast<std::uint16_t>(((m * (opacity + 1)) >> 8) + 1);
        if (k == 1) {
            CopyPixel(d, b);
            return;
        }
    }
    d[0] = MixByte(b[0], c[0], k);
    d[1] = MixByte(b[1], c[1], k);
    d[2] = MixByte(b[2], c[2], k);
}

// The rule's k for mask value m at opacity 1..255, without branches: at full opacity it is
// m + 1, which also covers the rule's two special cases (k = 1 keeps the background, k = 256
// gives the colour); below it, ((m * (opacity + 1)) >> 8) + 1, whose k = 1 keeps the background
// just as the rule asks. Both are this one formula with opacity + 1 = 256 or less.
TRANSBITMAP_INLINE std::uint16_t Weight(std::uint8_t m, std::uint16_t opacityPlusOne) {
    return static_cast<std::uint16_t>((static_cast<std::uint16_t>(m * opacityPlusOne) >> 8) + 1);
}

constexpr std::size_t kBlock = 32; // pixels of one step of the row blend

// What a block of kBlock mask bytes holds: all 0, all 255, or a mix.
enum class BlockKind { Transparent, Opaque, Mixed };

TRANSBITMAP_INLINE BlockKind KindOf(const std::uint8_t* __restrict m) {
    std::uint8_t any = 0, all = 255;
    for (std::size_t i = 0; i < kBlock; ++i) {
        any |= m[i];
        all &= m[i];
    }
    return any == 0 ? BlockKind::Transparent : all == 255 ? BlockKind::Opaque : BlockKind::Mixed;
}

// kBlock pixels of 24-bit rows and an 8-bit mask at opacity 1..255. Each mask byte is first
// spread over the three bytes of its pixel, so that the blend itself runs over plain byte
// arrays in which every byte has its own weight. With the fixed trip counts the compiler turns
// both loops into vector code without runtime checks. InPlace reads the background from d (s is
// unused).
template <bool InPlace>
TRANSBITMAP_INLINE void BlendBlock24(std::uint8_t* dest, const std::uint8_t* src,
                                     const std::uint8_t* colour, const std::uint8_t* mask,
                                     std::uint16_t opacityPlusOne) {
    // Block-scope restrict pointers: the compiler keeps their promise after inlining, which it
    // does not always do for restrict parameters.
    std::uint8_t* __restrict d = dest;
    const std::uint8_t* __restrict c = colour;
    const std::uint8_t* __restrict m = mask;
    std::uint8_t spread[3 * kBlock];
    for (std::size_t i = 0; i < kBlock; ++i) {
        spread[3 * i] = m[i];
        spread[3 * i + 1] = m[i];
        spread[3 * i + 2] = m[i];
    }
    if constexpr (InPlace) {
        for (std::size_t i = 0; i < 3 * kBlock; ++i)
            d[i] = MixByte(d[i], c[i], Weight(spread[i], opacityPlusOne));
    } else {
        const std::uint8_t* __restrict s = src;
        for (std::size_t i = 0; i < 3 * kBlock; ++i)
            d[i] = MixByte(s[i], c[i], Weight(spread[i], opacityPlusOne));
    }
}

// kBlock pixels of 24-bit rows all blended with one weight k (an opaque block below full
// opacity).
template <bool InPlace>
TRANSBITMAP_INLINE void BlendBlock24Uniform(std::uint8_t* dest, const std::uint8_t* src,
                                            const std::uint8_t* colour, std::uint16_t k) {
    std::uint8_t* __restrict d = dest;
    const std::uint8_t* __restrict c = colour;
    if constexpr (InPlace) {
        for (std::size_t i = 0; i < 3 * kBlock; ++i)
            d[i] = MixByte(d[i], c[i], k);
    } else {
        const std::uint8_t* __restrict s = src;
        for (std::size_t i = 0; i < 3 * kBlock; ++i)
            d[i] = MixByte(s[i], c[i], k);
    }
}

// n pixels: whole blocks in place, the rest of the row through a zero-padded block on the stack
// (never touching bytes past the n pixels of the rows). A block whose mask is all 0 keeps the
// background, and at full opacity one whose mask is all 255 takes the colour, without
// arithmetic, and below it one whose mask is all 255 is blended with a single weight: most
// blocks of a picture with an opaque body and transparent surroundings.
template <bool InPlace>
TRANSBITMAP_INLINE void BlendRow24Body(std::uint8_t* __restrict d,
                                       const std::uint8_t* __restrict s,
                                       const std::uint8_t* __restrict c,
                                       const std::uint8_t* __restrict m, std::size_t n,
                                       std::uint16_t opacityPlusOne) {
    std::size_t j = 0;
    while (j + kBlock <= n) {
        const BlockKind kind = KindOf(m + j);
        if (kind == BlockKind::Mixed) {
            BlendBlock24<InPlace>(d + 3 * j, InPlace ? nullptr : s + 3 * j, c + 3 * j, m + j,
                                  opacityPlusOne);
            j += kBlock;
            continue;
        }
        // A run of blocks of one kind is handled in one go.
        std::size_t end = j + kBlock;
        while (end + kBlock <= n && KindOf(m + end) == kind)
            end += kBlock;
        const std::size_t bytes = 3 * (end - j);
        if (kind == BlockKind::Transparent) {
            if constexpr (!InPlace)
                std::memcpy(d + 3 * j, s + 3 * j, bytes);
        } else if (opacityPlusOne == 256) {
            std::memcpy(d + 3 * j, c + 3 * j, bytes);
        } else {
            const std::uint16_t k = Weight(255, opacityPlusOne);
            for (std::size_t q = j; q < end; q += kBlock)
                BlendBlock24Uniform<InPlace>(d + 3 * q, InPlace ? nullptr : s + 3 * q, c + 3 * q,
                                             k);
        }
        j = end;
    }
    if (j == n)
        return;
    const std::size_t rest = n - j;
    std::uint8_t tm[kBlock] = {};
    std::memcpy(tm, m + j, rest);
    if (KindOf(tm) == BlockKind::Transparent) {
        if constexpr (!InPlace)
            std::memcpy(d + 3 * j, s + 3 * j, 3 * rest);
        return;
    }
    std::uint8_t td[3 * kBlock] = {}, tc[3 * kBlock] = {};
    std::memcpy(td, InPlace ? d + 3 * j : s + 3 * j, 3 * rest);
    std::memcpy(tc, c + 3 * j, 3 * rest);
    BlendBlock24<true>(td, nullptr, tc, tm, opacityPlusOne);
    std::memcpy(d + 3 * j, td, 3 * rest);
}

// dest, background and colour rows must not overlap. opacity is 1..255.
TRANSBITMAP_CPU_DISPATCH
void BlendRow24(std::uint8_t* __restrict d, const std::uint8_t* __restrict s,
                const std::uint8_t* __restrict c, const std::uint8_t* __restrict m, std::size_t n,
                int opacity) {
    BlendRow24Body<false>(d, s, c, m, n, static_cast<std::uint16_t>(opacity + 1));
}

// The background is d itself. opacity is 1..255.
TRANSBITMAP_CPU_DISPATCH
void BlendRow24InPlace(std::uint8_t* __restrict d, const std::uint8_t* __restrict c,
                       const std::uint8_t* __restrict m, std::size_t n, int opacity) {
    BlendRow24Body<true>(d, nullptr, c, m, n, static_cast<std::uint16_t>(opacity + 1));
}

// n pixels of any of the supported formats, by the rule; d may equal s.
void BlendRowByRule(std::uint8_t* d, int dBpp, const std::uint8_t* s, int sBpp,
                    const std::uint8_t* c, int cBpp, const std::uint8_t* m, int mBpp, int n,
                    int opacity) {
    for (int j = 0; j < n; ++j)
        BlendPixelByRule(
            d + static_cast<std::size_t>(j) * dBpp, s + static_cast<std::size_t>(j) * sBpp,
            c + static_cast<std::size_t>(j) * cBpp, m[static_cast<std::size_t>(j) * mBpp], opacity);
}

// A bitmap's pixel buffer addressed without asking the bitmap for each row: rows are stored
// bottom-up from the start of the buffer, which is the bottom row's address.
struct PixelPlane {
    explicit PixelPlane(TBitmap* bitmap)
        : base(static_cast<std::uint8_t*>(bitmap->ScanLine(bitmap->Height() - 1))),
          stride(
              static_cast<std::size_t>(TBitmap::StrideFor(bitmap->PixelFormat(), bitmap->Width()))),
          height(bitmap->Height()) {}

    std::uint8_t* Row(int row) const {
        return base + static_cast<std::size_t>(height - 1 - row) * stride;
    }

    std::uint8_t* base;
    std::size_t stride;
    int height;
};

std::uint8_t* RowOf(TBitmap* bitmap, std::int64_t row) {
    return static_cast<std::uint8_t*>(bitmap->ScanLine(static_cast<int>(row)));
}

std::unique_ptr<TBitmap> CopyOf(const TBitmap* bitmap) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(bitmap);
    return copy;
}

// The body of BlendInto once its arguments passed the checks.
void BlendChecked(TBitmap* dest, int x, int y, TBitmap* colour, TBitmap* mask, const TRect& clip,
                  TBitmap* src, int srcX, int srcY, int opacity) {
    opacity = std::clamp(opacity, 0, 255);
    const std::int64_t left =
        std::max<std::int64_t>({0, -std::int64_t{x}, -std::int64_t{srcX}, clip.left});
    const std::int64_t right =
        std::min<std::int64_t>({colour->Width(), std::int64_t{dest->Width()} - x,
                                std::int64_t{src->Width()} - srcX, clip.right});
    const std::int64_t top =
        std::max<std::int64_t>({0, -std::int64_t{y}, -std::int64_t{srcY}, clip.top});
    const std::int64_t bottom =
        std::min<std::int64_t>({colour->Height(), std::int64_t{dest->Height()} - y,
                                std::int64_t{src->Height()} - srcY, clip.bottom});
    if (left >= right || top >= bottom)
        return;

    // The rows below read each pixel just before writing it. That is safe for a picture blended
    // over dest in place; any other overlap with dest gets a copy to read from.
    std::unique_ptr<TBitmap> srcCopy, colourCopy, maskCopy;
    if (src == dest && (x != srcX || y != srcY)) {
        srcCopy = CopyOf(src);
        src = srcCopy.get();
    }
    if (colour == dest) {
        colourCopy = CopyOf(colour);
        colour = colourCopy.get();
    }
    if (mask == dest) {
        maskCopy = CopyOf(mask);
        mask = maskCopy.get();
    }

    const int n = static_cast<int>(right - left);
    const int dBpp = dest->BytesPerPixel(), sBpp = src->BytesPerPixel();
    const int cBpp = colour->BytesPerPixel(), mBpp = mask->BytesPerPixel();
    const std::size_t dOff = static_cast<std::size_t>(x + left) * dBpp;
    const std::size_t sOff = static_cast<std::size_t>(srcX + left) * sBpp;
    const std::size_t cOff = static_cast<std::size_t>(left) * cBpp;
    const std::size_t mOff = static_cast<std::size_t>(left) * mBpp;

    if (opacity == 0) {
        if (src != dest) {
            for (std::int64_t i = top; i < bottom; ++i) {
                std::uint8_t* d = RowOf(dest, y + i) + dOff;
                const std::uint8_t* s = RowOf(src, srcY + i) + sOff;
                for (int j = 0; j < n; ++j)
                    CopyPixel(d + static_cast<std::size_t>(j) * dBpp,
                              s + static_cast<std::size_t>(j) * sBpp);
            }
        }
    } else {
        // Row addresses are computed from the start of each pixel buffer instead of asked for.
        const PixelPlane d(dest), s(src), c(colour), m(mask);
        const bool fast24 = dBpp == 3 && sBpp == 3 && cBpp == 3 && mBpp == 1;
        for (std::int64_t i = top; i < bottom; ++i) {
            std::uint8_t* dRow = d.Row(static_cast<int>(y + i)) + dOff;
            const std::uint8_t* sRow = s.Row(static_cast<int>(srcY + i)) + sOff;
            const std::uint8_t* cRow = c.Row(static_cast<int>(i)) + cOff;
            const std::uint8_t* mRow = m.Row(static_cast<int>(i)) + mOff;
            if (!fast24)
                BlendRowByRule(dRow, dBpp, sRow, sBpp, cRow, cBpp, mRow, mBpp, n, opacity);
            else if (sRow == dRow)
                BlendRow24InPlace(dRow, cRow, mRow, static_cast<std::size_t>(n), opacity);
            else
                BlendRow24(dRow, sRow, cRow, mRow, static_cast<std::size_t>(n), opacity);
        }
    }
    dest->Touch();
}

void BlendIntoImpl(TBitmap* dest, int x, int y, TBitmap* colour, TBitmap* mask, const TRect& clip,
                   TBitmap* src, int srcX, int srcY, int opacity) {
    if (dest && dest->PixelFormat() == pfDevice)
        dest->SetPixelFormat(pf24bit);
    if (src && src->PixelFormat() == pfDevice)
        src->SetPixelFormat(pf24bit);
    if (!dest || !src || !colour || !mask || !IsRgb(dest) || !IsRgb(src) || !FormPair(colour, mask))
        return;
    if (dest->HandleType() != bmDIB)
        dest->SetHandleType(bmDIB);
    BlendChecked(dest, x, y, colour, mask, clip, src, srcX, srcY, opacity);
}

} // namespace

void BlendInto(TBitmap* dest, int x, int y, TBitmap* colour, TBitmap* mask, const TRect& clip,
               TBitmap* src, int srcX, int srcY, int opacity) {
    BlendIntoImpl(dest, x, y, colour, mask, clip, src, srcX, srcY, opacity);
}

// ---------------------------------------------------------------------------------------------
// Bitmap helpers

void SetGreyPalette(TBitmap* bitmap) {
    if (bitmap)
        bitmap->SetPalette(GreyPaletteEntries());
}

TBitmap* NewBitmap24(int width, int height) {
    auto bitmap = std::make_unique<TBitmap>();
    ResetBitmap24(bitmap.get(), width, height);
    return bitmap.release();
}

void ResetBitmap24(TBitmap* bitmap, int width, int height) {
    // Emptying first spares the conversion of pixels that are about to be replaced.
    bitmap->SetHeight(0);
    if (bitmap->PixelFormat() != pf24bit)
        bitmap->SetPixelFormat(pf24bit);
    if (bitmap->HandleType() != bmDIB)
        bitmap->SetHandleType(bmDIB);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
}

bool ExtractAlpha(TBitmap* onBlack, TBitmap* onWhite, TBitmap* colourOut, TBitmap* maskOut) {
    if (!onBlack || !onWhite || !colourOut || !maskOut)
        return false;
    if (onBlack->Width() != onWhite->Width() || onBlack->Height() != onWhite->Height() ||
        onBlack->PixelFormat() != pf24bit || onWhite->PixelFormat() != pf24bit)
        return false;
    // The outputs are rebuilt before the inputs are read, so they must be bitmaps of their own.
    if (colourOut == maskOut || colourOut == onBlack || colourOut == onWhite ||
        maskOut == onBlack || maskOut == onWhite)
        return false;

    const int width = onBlack->Width(), height = onBlack->Height();
    ResetBitmap24(colourOut, width, height);
    maskOut->SetHeight(0);
    maskOut->SetPixelFormat(pf8bit);
    SetGreyPalette(maskOut);
    maskOut->SetHandleType(bmDIB);
    maskOut->SetWidth(width);
    maskOut->SetHeight(height);
    if (width == 0 || height == 0)
        return true;

    for (int row = 0; row < height; ++row) {
        const auto* k = static_cast<const std::uint8_t*>(onBlack->ScanLine(row));
        const auto* w = static_cast<const std::uint8_t*>(onWhite->ScanLine(row));
        auto* c = static_cast<std::uint8_t*>(colourOut->ScanLine(row));
        auto* a = static_cast<std::uint8_t*>(maskOut->ScanLine(row));
        for (int j = 0; j < width; ++j, k += 3, w += 3, c += 3) {
            // Opaque pixels, the most common ones, skip the divisions; the formula below would
            // give the same bytes.
            if (k[0] == w[0] && k[1] == w[1] && k[2] == w[2]) {
                CopyPixel(c, k);
                a[j] = 255;
                continue;
            }
            // How far the background showed through, judged by the blue byte: on black it adds
            // nothing, on white it adds 255 - alpha.
            const unsigned d = k[0] + 255u - w[0];
            a[j] = static_cast<std::uint8_t>(d <= 255 ? d : 255);
            for (int ch = 0; ch < 3; ++ch) {
                const unsigned q = d == 0 ? 0 : k[ch] * 255u / d;
                c[ch] = static_cast<std::uint8_t>(q > 255 ? 255 : q);
            }
        }
    }
    colourOut->Touch();
    maskOut->Touch();
    return true;
}

// ---------------------------------------------------------------------------------------------
// CTransBitmap

CTransBitmap::~CTransBitmap() {
    delete colour;
    delete mask;
    delete work;
}

void CTransBitmap::Clear() {
    delete colour;
    colour = nullptr;
    delete mask;
    mask = nullptr;
    delete work;
    work = nullptr;
}

void CTransBitmap::ExtractPair(TBitmap* onBlack, TBitmap* onWhite) {
    if (!onBlack || !onWhite)
        throw ETransBitmap(berrLoad);
    if (onBlack->Width() != onWhite->Width() || onBlack->Height() != onWhite->Height())
        throw ETransBitmap(berrSize);
    if (onBlack->PixelFormat() != pf24bit || onWhite->PixelFormat() != pf24bit)
        throw ETransBitmap(berrPixelFormat);
    if (!colour)
        colour = new TBitmap;
    if (!mask)
        mask = new TBitmap;
    if (!ExtractAlpha(onBlack, onWhite, colour, mask))
        throw ETransBitmap(berrFormat);
}

void CTransBitmap::LoadPair(AnsiString fileOnBlack, AnsiString fileOnWhite) {
    Clear();
    const auto load = [](TBitmap* bitmap, const AnsiString& fileName) {
        try {
            LoadCorrectBitmap(bitmap, fileName);
        } catch (const Exception&) {
            throw ETransBitmap(berrLoad, fileName);
        }
    };
    try {
        const auto onBlack = std::make_unique<TBitmap>();
        const auto onWhite = std::make_unique<TBitmap>();
        load(onBlack.get(), fileOnBlack);
        load(onWhite.get(), fileOnWhite);
        ExtractPair(onBlack.get(), onWhite.get());
    } catch (...) {
        Clear();
        throw;
    }
}

void CTransBitmap::SetPair(TBitmap* onBlack, TBitmap* onWhite) {
    Clear();
    try {
        ExtractPair(onBlack, onWhite);
    } catch (...) {
        Clear();
        throw;
    }
}

int CTransBitmap::TryLoadPair(AnsiString fileOnBlack, AnsiString fileOnWhite) {
    try {
        LoadPair(fileOnBlack, fileOnWhite);
        return 0;
    } catch (const ETransBitmap& e) {
        return e.code;
    } catch (const Exception&) {
        return berrUnknown;
    }
}

TBitmap* CTransBitmap::EnsureWork(int width, int height) {
    if (!work)
        work = NewBitmap24(width, height);
    else
        ResetBitmap24(work, width, height);
    return work;
}

void CTransBitmap::ComposeOver(TBitmap* colourIn, TBitmap* maskIn, TBitmap* background, int x,
                               int y, int opacity) {
    if (!colourIn || !maskIn || !background || !IsRgb(background) || !FormPair(colourIn, maskIn))
        return;
    const int width = colourIn->Width(), height = colourIn->Height();
    const bool reuse = work && work->PixelFormat() == pf24bit && work->Width() == width &&
                       work->Height() == height;
    // Resetting work would wipe an input that is work itself; such an input is read from a copy.
    std::unique_ptr<TBitmap> saved;
    if (!reuse && work && (colourIn == work || maskIn == work || background == work)) {
        saved = CopyOf(work);
        for (TBitmap** input : {&colourIn, &maskIn, &background})
            if (*input == work)
                *input = saved.get();
    }
    if (!reuse)
        EnsureWork(width, height);
    BlendChecked(work, 0, 0, colourIn, maskIn, Rect(0, 0, width, height), background, x, y, opacity);
}

void CTransBitmap::ComposeOverCanvas(TCanvas* canvas, int x, int y, int opacity) {
    if (!canvas || !colour || !mask)
        return;
    const int width = colour->Width(), height = colour->Height();
    TBitmap background;
    background.SetPixelFormat(pf32bit);
    background.SetSize(width, height);
    background.Canvas()->CopyRect(Rect(0, 0, width, height), canvas,
                                  Rect(x, y, x + width, y + height));
    ComposeOver(colour, mask, &background, 0, 0, opacity);
}

void CTransBitmap::DrawBlended(TCanvas* canvas, int x, int y, int opacity) {
    // The check keeps a work bitmap left from an earlier ComposeOver from being drawn when
    // nothing is composed now.
    if (!canvas || !colour || !mask || !FormPair(colour, mask))
        return;
    ComposeOverCanvas(canvas, x, y, opacity);
    canvas->Draw(x, y, work);
    delete work;
    work = nullptr;
}
