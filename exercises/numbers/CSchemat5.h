#pragma once

#include "CEquationBoard.h"

#include <cstdint>

// Two one-digit numbers on a short strip (left number, relation, right number) with the sign
// of their relation covered by the question tile; the three choice tiles "rowny", "mniejszy"
// and "wiekszy" stand side by side above the strip. Instruction "S5". A right answer disables
// and hides the question tile; a new attempt shows and enables it again. The vehicle always
// starts at the same point, between the choices and the strip.
//
// Tiles: 0 the covered relation (-3 less, -2 greater, -1 equal), 1 the left number x (10 + x),
// 2 the right number y (10 + y), 3 the choice "rowny" (-1), 4 "mniejszy" (-3), 5 "wiekszy"
// (-2); the question tile has the value -4.
class CSchemat5 : public CEquationBoard {
public:
    CSchemat5(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
              TfmGry* form);

    // The relation and the two numbers of one comparison.
    struct Comparison {
        int relation; // -3 x < y, -2 x > y, -1 x = y
        int x;
        int y;
    };
    // One comparison from the game's generator: the relation (the three alike), then the
    // numbers: with "less" x in 0..8 and y in x + 1..9, with "greater" x in 1..9 and y in
    // 0..x - 1, with "equal" x = y in 0..9.
    static Comparison DrawComparison();

    // 0..9 the number words, 10..19 the digits "d0".."d9", -1 "rowny", -2 "wiekszy",
    // -3 "mniejszy", -4 "niewiadoma"; any other value the empty name.
    static AnsiString RelationTileName(int value);

    void DrawStrip() override;
    // A fixed point: below the middle choice, halfway down to the strip.
    TPoint FigureStart(CLudek* vehicle) override;

    static constexpr int kTileCount = 6;
    static constexpr int kCoveredRelation = 0;
    static constexpr int kLeftNumber = 1;
    static constexpr int kRightNumber = 2;
    static constexpr int kEqualChoice = 3;
    static constexpr int kLessChoice = 4;
    static constexpr int kGreaterChoice = 5;
    // Draws of a number that must not be 0 before the draw settles for 1.
    static constexpr int kNonZeroTries = 1000;

    std::int32_t taskSelector = 0; // the level code of the settings
    std::int32_t choiceLeft = 0;   // the "rowny" choice; each next stands 150 design units right
    std::int32_t choiceTop = 0;

protected:
    // The scan visits the picture and the three choices only.
    int FirstScannedTile() const override;
    void RetireQuestionTile() override;

private:
    // Draws the comparison and makes every tile at its set-up place; the strip drawing moves
    // the numbers, the relation and the question tile onto the strip. CBlad 1 when a picture
    // is missing.
    void DigitComparisonTask();
};
