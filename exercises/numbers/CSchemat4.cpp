/*
 * Builds an equation whose operator the child has to find. The constructor hands SetUpBoard a
 * function that draws the equation, makes strip, choice and question tiles, then stores the
 * choices' places. The tile values link the parts: the covered operator carries the same -4 or -5
 * as the matching choice.
 */
#include "CSchemat4.h"

#include "CLitCyf.h"
#include "Layout.h"
#include "Random.h"
#include "TileSoundName.h"

CSchemat4::CSchemat4(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                     CWybor wybor, TfmGry* form)
    : CEquationBoard(screen, background, scene, vehicle, wybor, form, "S4") {
    SetUpBoard([this] {
        // Inside the lambda a plain wybor would name the constructor's parameter, which is not
        // captured; this-> reaches the member.
        taskSelector = this->wybor.poziom;
        // The factory passes the level code 8. The operator task is the only one this exercise
        // has, and "S4a" its only instruction, so any other code gets them too rather than a
        // board without tiles.
        BuildOperatorTask();
        instruction += "a";
        StoreChoicePositions();
    });
}

CSchemat4::Operation CSchemat4::DrawOperation() {
    int k;
    do
        k = GameRand() % 3;
    while (k == 0);
    Operation op{};
    op.sign = k == 2 ? -4 : -5;
    if (op.sign == -4) {
        op.a = 1 + GameRand() % 8;
        // With a = 8 the modulus would be 0, so b is fixed at 1. For a = 3, b is 1..5, so a sum of
        // 9 comes only from 8 + 1.
        op.b = op.a == 8 ? 1 : 1 + GameRand() % (8 - op.a);
        op.c = op.a + op.b;
    } else {
        op.a = 1 + GameRand() % 9;
        // Here a = 1 would make the modulus 0; b = 1 then gives 1 - 1 = 0.
        op.b = op.a == 1 ? 1 : 1 + GameRand() % (op.a - 1);
        op.c = op.a - op.b;
    }
    return op;
}

AnsiString CSchemat4::TilePictureName(int value) {
    static const char* const signs[6] = {"rowny", "wiekszy", "mniejszy",
                                         "plus",  "minus",   "niewiadoma"};
    if (value >= 0 && value <= 9)
        return NumberWord(value);
    if (value >= -6 && value <= -1)
        return signs[-value - 1];
    return AnsiString();
}

void CSchemat4::BuildOperatorTask() {
    const double s = layoutScale;
    const int left = layoutRect.left;
    const int top = layoutRect.top;
    choiceLeft = static_cast<int>(left + 325 * s);
    choiceTop = static_cast<int>(top + 189 * s);
    tiles.assign(kTileCount, nullptr);
    startPositions.assign(kTileCount + 1, Pozycja{});
    coveredIndex = kCoveredOperator;
    firstChoice = kPlusChoice;

    // The strip's tiles wait by the middle of the bottom edge until DrawStrip places them.
    tiles[0] = MakeTile(left, top, TilePictureName(-1), -1, false, -1);
    // The equals sign is made first at a provisional place because its height decides the strip's
    // top edge.
    equationTop = static_cast<int>(top + designHeight - tiles[0]->Height() - 10 * s);
    equationLeft = static_cast<int>(left + designWidth / 2 + 25 * s);
    tiles[0]->MoveTile(equationLeft, equationTop);

    const Operation op = DrawOperation();
    // The sign comes first so that it lands in tiles[1], the index kCoveredOperator.
    const int strip[4] = {op.sign, op.a, op.b, op.c};
    for (int i = 1; i <= 4; ++i)
        tiles[i] = MakeTile(equationLeft, equationTop, TilePictureName(strip[i - 1]), strip[i - 1],
                            false, -1);

    tiles[kPlusChoice] = MakeTile(choiceLeft, choiceTop, TilePictureName(-4), -4, true, 2);
    tiles[kMinusChoice] = MakeTile(static_cast<int>(choiceLeft + 290 * s), choiceTop,
                                   TilePictureName(-5), -5, true, 2);
    MakeQuestionTile(TilePictureName(-6), -6);
}

void CSchemat4::DrawStrip() {
    // a, operator, b, equals sign, c.
    DrawEquationStrip(265, 5, {2, 1, 3, 0, 4});
}

// The 145 units are half the 290 between the two choices.
TPoint CSchemat4::FigureStart(CLudek*) {
    return {static_cast<int>(choiceLeft + 145 * layoutScale),
            choiceTop + (equationTop - choiceTop) / 2};
}

int CSchemat4::FirstScannedTile() const {
    return kPlusChoice;
}
