#pragma once

#include "CEquationBoard.h"
#include "TwinExercise.h"

#include <cstdint>

// An equation of one-digit numbers, a + b = c or a - b = c, on five strip segments (a, the
// operator, b, the equals sign, c), one of its numbers covered by the question tile; the ten
// number tiles 0..9 stand in two columns, 0..4 on the left and 5..9 on the right, top to
// bottom. The twins differ in the numbers' values and pictures (valueBase + n shows
// TilePicture), in the term the level code covers and in what a right answer does to the
// question tile.
//
// Tiles: 0 the equals sign (-1), 1 the operator (-2 plus, -3 minus), 2 a, 3 b, 4 c, 5 + n the
// number tile n; the question tile has the value -4.
class CMissingTerm : public CEquationBoard {
public:
    // The operator and the terms of one equation.
    struct Terms {
        int sign; // -2 plus, -3 minus
        int a;
        int b;
        int c;
    };
    // One equation from the game's generator: the operator (plus and minus alike), then a
    // (a 0 is drawn once more), then b: with plus below 9 - a (0 when a is 9), with minus up
    // to a (0 when a is 0), a 0 drawn once more. So a plus gives at most 8 unless it is 9 + 0.
    static Terms DrawTerms();

    void DrawStrip() override;
    // A random corner inside the play area less the scaled vehicle size, clear of every tile.
    TPoint FigureStart(CLudek* vehicle) override;

    static constexpr int kTileCount = 15;
    static constexpr int kFirstNumberTile = 5;

    std::int32_t hiddenTermSelector = 0; // the level code of the settings
    std::int32_t firstColumnLeft = 0;
    std::int32_t firstColumnTop = 0;
    std::int32_t secondColumnLeft = 0;
    std::int32_t secondColumnTop = 0;

protected:
    CMissingTerm(TwinKey, TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                 CWybor wybor, TfmGry* form, const char* instructionName, int valueBase);

    // Draws the equation and makes every tile; run by TwinExercise once the twin exists, so
    // that the pictures and the covered term come from the twin. CBlad 1 when a picture is
    // missing, with nothing left behind.
    void SetUp();

    // The picture name of a tile value; empty for a value the exercise never shows.
    virtual AnsiString TilePicture(int value) const = 0;
    // The index of the covered tile (3 b or 4 c) for the level code.
    virtual int CoveredTile(int levelCode) const = 0;

    int valueBase;

private:
    void BuildEquation();
};
