#pragma once

#include "CEquationBoard.h"

#include <cstdint>

// A complete equation of one-digit numbers, a ? b = c, on five strip segments (a, the
// operator, b, the equals sign, c) with the operator covered by the question tile; the two
// choice tiles "plus" and "minus" stand side by side above the strip. Instruction "S4a". A
// right answer hides the question tile; a new attempt shows it again. The vehicle always
// starts at the same point, between the choices and the strip.
//
// Tiles: 0 the equals sign (-1), 1 the covered operator (-4 plus, -5 minus), 2 a, 3 b, 4 c,
// 5 the choice "plus" (-4), 6 the choice "minus" (-5); the question tile has the value -6.
class CSchemat4 : public CEquationBoard {
public:
    CSchemat4(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
              TfmGry* form);

    // The operator and the terms of one equation.
    struct Operation {
        int sign; // -4 plus, -5 minus
        int a;
        int b;
        int c;
    };
    // One equation from the game's generator: the operator (plus and minus alike), then the
    // terms, neither of them 0: a plus is a + b with a in 1..8 and b in 1..8 - a (1 when a is
    // 8), so the sum is 2..9; a minus is a - b with a in 1..9 and b in 1..a - 1 (1 when a is 1),
    // so the difference is 0 only as 1 - 1.
    static Operation DrawOperation();

    // 0..9 the number words, -1 "rowny", -2 "wiekszy", -3 "mniejszy", -4 "plus", -5 "minus",
    // -6 "niewiadoma"; any other value the empty name.
    static AnsiString TilePictureName(int value);

    void DrawStrip() override;
    // A fixed point: below the middle between the choices, halfway down to the strip.
    TPoint FigureStart(CLudek* vehicle) override;

    static constexpr int kTileCount = 7;
    static constexpr int kCoveredOperator = 1;
    static constexpr int kPlusChoice = 5;
    static constexpr int kMinusChoice = 6;

    std::int32_t taskSelector = 0; // the level code of the settings
    std::int32_t choiceLeft = 0;   // the "plus" choice; "minus" stands 290 design units right
    std::int32_t choiceTop = 0;

protected:
    // The scan visits the picture and the two choices only.
    int FirstScannedTile() const override;

private:
    // Draws the equation and makes every tile at its set-up place; the strip drawing moves the
    // equation's tiles and the question tile onto the strip. CBlad 1 when a picture is missing.
    void BuildOperatorTask();
};
