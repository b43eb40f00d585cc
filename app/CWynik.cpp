/*
 * Sums up the attempts and hints of a list of exercises and paints the number of solved attempts
 * as digit pictures on the screen bitmap. The totals are worked out afresh from the exercises at
 * each call, so nothing here has to be updated when an attempt ends. The list and both bitmaps are
 * borrowed pointers; the list must not be null when a count is taken, though its entries may be.
 * Drawing reports the touched rectangle last, once the digits are in place.
 */
#include "CWynik.h"

#include "CSuperSchemat.h"
#include "CTransBitmap.h"
#include "Layout.h"
#include "TBitmap.h"

#include <memory>
#include <vector>

CWynik::CWynik(TBitmap* screenBitmap, TBitmap* sceneBitmap, DynamicArray<CSuperSchemat*>* exercises,
               DirtyRectProc dirtyRectProc)
    : exercises(exercises), screenBitmap(screenBitmap), sceneBitmap(sceneBitmap),
      dirtyRectProc(dirtyRectProc) {}

// The current attempt counts as solved only once finished is set: 3 attempts, 1 unfinished and
// finished false give 3 - 1 - 1 = 1.
std::int16_t CWynik::CompletedCount() const {
    int solved = 0;
    for (const CSuperSchemat* exercise : *exercises)
        if (exercise)
            solved += static_cast<int>(exercise->stat.attempts.size()) - exercise->stat.unfinished -
                      (exercise->finished ? 0 : 1);
    return static_cast<std::int16_t>(solved);
}

// Complements CompletedCount: for one exercise the two add up to attempts.size(), here 1 + 1 = 2
// beside the 1 solved of 3.
std::int32_t CWynik::UnfinishedCount() const {
    std::int32_t unsolved = 0;
    for (const CSuperSchemat* exercise : *exercises)
        if (exercise)
            unsolved += exercise->stat.unfinished + (exercise->finished ? 0 : 1);
    return unsolved;
}

std::int32_t CWynik::HintCount() const {
    std::int32_t hints = 0;
    for (const CSuperSchemat* exercise : *exercises)
        if (exercise)
            hints += exercise->stat.TotalHints();
    return hints;
}

std::int16_t CWynik::EmptySchemeCount() const {
    int empty = 0;
    for (const CSuperSchemat* exercise : *exercises)
        if (!exercise)
            ++empty;
    return static_cast<std::int16_t>(empty);
}

void CWynik::DrawScore() {
    const int n = CompletedCount();
    AnsiString digits = IntToStr(n);
    // SubString counts from 1, so 107 is cut from position 2 and shows as "07"; the placing below
    // handles two digits at most.
    if (n > 99)
        digits = digits.SubString(digits.Length() - 1, 2);

    // Every picture is loaded before any is drawn, because the places depend on how many there are
    // and on their sizes.
    std::vector<std::unique_ptr<CTransBitmap>> pictures;
    for (int i = 1; i <= digits.Length(); ++i) {
        const AnsiString stem = "Data\\Res\\Wyncyf\\" + digits.SubString(i, 1) + SizeSuffix();
        auto picture = std::make_unique<CTransBitmap>();
        picture->LoadPair(stem + "_B.xbi", stem + "_W.xbi");
        pictures.push_back(std::move(picture));
    }

    const double L = layoutRect.left, T = layoutRect.top, s = layoutScale;
    // The design point (1223, 546): 1175 + 38 + 10 across, 498 + 38 + 10 down.
    auto top = [&](int h) { return static_cast<int>(T + 498 * s + 38 * s - h / 2 + 10 * s); };
    std::vector<TRect> places;
    if (pictures.size() == 1) {
        const int w = pictures[0]->colour->Width(), h = pictures[0]->colour->Height();
        // Centred on the design point: with L = 0 and s = 1, a width of 30 gives 1175 + 38 - 15 +
        // 10 = 1208.
        const int x = static_cast<int>(L + 1175 * s + 38 * s - w / 2 + 10 * s);
        places.push_back(Bounds(x, top(h), w, h));
    } else {
        const int tw = pictures[0]->colour->Width(), th = pictures[0]->colour->Height();
        const int uw = pictures[1]->colour->Width(), uh = pictures[1]->colour->Height();
        // The tens end on the design x 1223; the units start 2 design pixels left of it.
        const int tensX = static_cast<int>(L + 1175 * s + 38 * s - tw + 10 * s);
        const int unitsX = static_cast<int>(L + 1175 * s + 38 * s - 2 * s + 10 * s);
        places.push_back(Bounds(tensX, top(th), tw, th));
        places.push_back(Bounds(unitsX, top(uh), uw, uh));
    }

    // Over the scene, not into it: what the vehicle is erased to never holds the score.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        CTransBitmap& p = *pictures[i];
        const TRect& at = places[i];
        BlendInto(screenBitmap, at.left, at.top, p.colour, p.mask,
                  Rect(0, 0, at.Width(), at.Height()), sceneBitmap, at.left, at.top, 255);
    }
    // With a single digit, front and back are the same place. The callback receives a heap
    // rectangle that is not deleted here.
    if (dirtyRectProc)
        dirtyRectProc(new TRect(Rect(places.front().left, places.front().top, places.back().right,
                                     places.back().bottom)));
}
