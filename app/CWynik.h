#pragma once

#include "DirtyRectProc.h"
#include "DynamicArray.h"

#include <cstdint>

class CSuperSchemat;
class TBitmap;

// The results of one game, computed afresh from the exercises' statistics whenever asked, and
// the running score (the solved attempts) drawn as digit pictures on the game form's screen.
class CWynik {
public:
    // None of the pointers is owned; dirtyRectProc may be null.
    CWynik(TBitmap* screenBitmap, TBitmap* sceneBitmap, DynamicArray<CSuperSchemat*>* exercises,
           DirtyRectProc dirtyRectProc);

    // The score's last two digits ("Data\Res\Wyncyf\" + digit + size suffix, a transparent
    // pair) blended over the scene buffer into the screen buffer, centred on the design point
    // (1223, 546), and their rectangle reported. A missing digit picture throws ETransBitmap.
    void DrawScore();

    // Solved attempts: per exercise its attempts less the unfinished ones and the current one
    // unless it is finished.
    std::int16_t CompletedCount() const;
    // Attempts left unsolved, the current one included unless it is finished.
    std::int32_t UnfinishedCount() const;
    // Hints of every attempt.
    std::int32_t HintCount() const;
    // Places that hold no exercise: never reached.
    std::int16_t EmptySchemeCount() const;

    DynamicArray<CSuperSchemat*>* exercises;
    TBitmap* screenBitmap;
    TBitmap* sceneBitmap;
    DirtyRectProc dirtyRectProc;
};
