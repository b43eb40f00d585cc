#pragma once

#include "CWordCardTiles.h"
#include "DynamicArray.h"

#include <cstdint>
#include <functional>
#include <vector>

class CLitCyf;
struct CSlowo;

// The missing sibilant: a word card fades into the instruction picture "sluch"; along the
// bottom the same word is spelled in letter tiles on a strip, its practised sibilant left out
// and the gap marked by a yellow frame. Three (poziom 4) or five (poziom 8) sibilant tiles lie
// in the play area, choice 0 the missing one. Bringing the vehicle onto it (or selecting it by
// scanning) lets its red copy glide into the gap and completes the exercise. Instruction "S9".
//
// The exercise owns the choices, the letter tiles (its fixed tiles), the word card and, while
// the red copy stands in the gap, the chosen tile it replaced. Main thread only.
class CSchemat9 : public CWordCardTiles {
public:
    // Draws a short word of the series and sets everything up; a placement that gives up starts
    // the whole set-up again, word draw included. CBlad 1 when a picture is missing, CBlad 9
    // when no word of the table fits the series.
    CSchemat9(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
              TfmGry* form);
    ~CSchemat9() override;

    void Restart(TObject* sender) override;
    void Draw() override;
    void DrawStrip() override;
    void Help() override;
    // Choice 0 is right: its red copy glides into the gap. The copy is made before anything
    // changes, so a missing red picture raises CBlad 1 and leaves the exercise as it was.
    bool Choose(int index, bool flag) override;

    // A random place (left, top) for choice index during the set-up: in quarter index % 4 + 1,
    // inside the play area less 100 design units on the right and bottom, less than 100 design
    // units below the letters' set-up line, clear of the word card by twice its size on the
    // left and top and once on the right and bottom, and by 0.8 vehicle sizes of every earlier
    // choice and every letter tile. CBlad 3 at the placement's try limit.
    TPoint RandomFreePosition(int index) const;

    // The sibilant code of a word's flag bit (sz 13, ż 14, cz 15, dż 16, s 9, z 10, c 11,
    // dz 12, ś 1, ź 2, ć 3, dź 4); 0 for flags without one.
    static int WordFlagCode(std::int32_t flags);
    // A distractor's code: draw() again while it gives flagCode, and while it gives a code of
    // used until the 1000th draw, from which a repeated code stands. CBlad 3 when flagCode
    // still comes at the kCodeDrawTries-th draw.
    static int DrawDistractorCode(const std::function<int()>& draw, int flagCode,
                                  const std::vector<int>& used);
    // Whether a word may be spelled here: a stem of at most six characters.
    static bool FitsStrip(const CSlowo& word);

    // Draws for one distractor before a repeated code stands.
    static constexpr int kRepeatDrawTries = 1000;
    // Draws for one distractor that may give the word's own code before the set-up gives up.
    static constexpr int kCodeDrawTries = 100000;

    DynamicArray<CLitCyf*> letters;  // the word's sounds in order; the gap tile stays hidden
    DynamicArray<CLitCyf*> choices;  // choice 0 the right one
    DynamicArray<Pozycja> positions; // the choices' start places
    // After a right answer the chosen tile, hidden, while its red copy (choices[0]) stands in
    // the gap; null otherwise.
    CLitCyf* placedChoice = nullptr;
    std::int32_t stripLeft = 0; // the strip's left end, from the layout's left edge
    std::int32_t gapIndex = -1; // the gap tile in letters
    // The letters' set-up places, from the layout's origin.
    std::int32_t nextLetterX = 0;
    std::int32_t letterY = 0;
    std::int32_t gapX = 0; // the gap's screen place (left, top)
    std::int32_t gapY = 0;

protected:
    const DynamicArray<CLitCyf*>& Choices() const override { return choices; }
    const DynamicArray<CLitCyf*>& FixedTiles() const override { return letters; }

private:
    void MakeItems();
    void DeleteItems();
};
