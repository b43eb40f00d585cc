/*
 * Draws a random one-digit equation and lays out its tiles for the board in CEquationBoard. SetUp
 * hands BuildEquation to the guarded set-up; it makes the strip's tiles at a waiting place, then
 * the ten number tiles, then the question tile. DrawStrip later moves the strip's tiles to their
 * segments, and FigureStart looks for a free corner around the tiles as they stand at that moment.
 */
#include "CMissingTerm.h"

#include "CLitCyf.h"
#include "Layout.h"
#include "Random.h"

#include <vector>

namespace {

// A random number below n; a 0 is drawn once more, and that draw stands.
int BelowWithOneRedraw(int n) {
    // n must be at least 1. If the draws are even, n = 10 yields 0 once in 100 instead of once in
    // 10.
    int r = GameRand() % n;
    if (r == 0)
        r = GameRand() % n;
    return r;
}

} // namespace

CMissingTerm::CMissingTerm(TwinKey, TCanvas* screen, TCanvas* background, TCanvas* scene,
                           CLudek* vehicle, CWybor wybor, TfmGry* form, const char* instructionName,
                           int valueBase)
    : CEquationBoard(screen, background, scene, vehicle, wybor, form, instructionName),
      valueBase(valueBase) {}

CMissingTerm::Terms CMissingTerm::DrawTerms() {
    int k;
    do
        k = GameRand() % 3;
    while (k == 0);
    Terms t{};
    t.sign = k == 2 ? -2 : -3;
    t.a = BelowWithOneRedraw(10);
    if (t.sign == -2) {
        // The test for 9 also avoids a remainder by 0. With a = 5 the limit is 4, so b is 0 to 3
        // and c at most 8; with a = 8 only b = 0 is left.
        t.b = t.a == 9 ? 0 : BelowWithOneRedraw(9 - t.a);
        t.c = t.a + t.b;
    } else {
        // The limit a + 1 lets b reach a itself, so c never falls below 0: a = 5 gives b from 0 to
        // 5.
        t.b = t.a == 0 ? 0 : BelowWithOneRedraw(t.a + 1);
        t.c = t.a - t.b;
    }
    return t;
}

void CMissingTerm::SetUp() {
    SetUpBoard([this] { BuildEquation(); });
}

void CMissingTerm::BuildEquation() {
    const double s = layoutScale;
    const int left = layoutRect.left;
    const int top = layoutRect.top;
    hiddenTermSelector = wybor.poziom;
    firstColumnLeft = static_cast<int>(left + 190 * s);
    firstColumnTop = static_cast<int>(top + 138 * s);
    secondColumnLeft = static_cast<int>(left + 950 * s);
    secondColumnTop = firstColumnTop;
    // Sized with nulls before the first tile is made, so that a failure midway leaves a list
    // DeleteTiles can clear.
    tiles.assign(kTileCount, nullptr);
    startPositions.assign(kTileCount + 1, Pozycja{});
    firstChoice = kFirstNumberTile;

    // The strip's tiles wait by the middle of the bottom edge until DrawStrip places them.
    tiles[0] = MakeTile(left, top, TilePicture(-1), -1, false, -1);
    // The equals sign is made first because its size sets the waiting place of the strip's tiles
    // and the row spacing of the columns.
    const int equalsWidth = tiles[0]->Width();
    equationTop = static_cast<int>(top + designHeight - tiles[0]->Height() - 10 * s);
    equationLeft = static_cast<int>(left + designWidth / 2 + 25 * s);
    tiles[0]->MoveTile(equationLeft, equationTop);

    const Terms terms = DrawTerms();
    // In the order of tiles 1 to 4. With a valueBase of 40, 3 + 4 = 7 becomes -2, 43, 44, 47.
    const int strip[4] = {terms.sign, valueBase + terms.a, valueBase + terms.b,
                          valueBase + terms.c};
    for (int i = 1; i <= 4; ++i)
        tiles[i] =
            MakeTile(equationLeft, equationTop, TilePicture(strip[i - 1]), strip[i - 1], false, -1);

    // Must precede the number tiles: the answer, read through coveredIndex, decides which of them
    // asks for frame set 2.
    coveredIndex = CoveredTile(hiddenTermSelector);
    const int answer = AnswerValue();
    for (int column = 0; column < 2; ++column) {
        const int x = column == 0 ? firstColumnLeft : secondColumnLeft;
        int y = column == 0 ? firstColumnTop : secondColumnTop;
        for (int row = 0; row < 5; ++row) {
            // Column 1, row 2 is the number 7 and lands at index 5 + 7 = 12.
            const int value = valueBase + 5 * column + row;
            if (row > 0)
                y = static_cast<int>(y + equalsWidth + 25 * s);
            tiles[kFirstNumberTile + 5 * column + row] =
                MakeTile(x, y, TilePicture(value), value, true, value == answer ? 2 : 0);
        }
    }
    // Needs the covered tile in place, so it cannot move ahead of the strip's tiles.
    MakeQuestionTile(TilePicture(-4), -4);
    StoreChoicePositions();
}

void CMissingTerm::DrawStrip() {
    // a, operator, b, equals sign, c.
    DrawEquationStrip(265, 5, {2, 1, 3, 0, 4});
}

// The question tile needs no obstacle of its own, as it lies on the covered tile.
TPoint CMissingTerm::FigureStart(CLudek* placed) {
    std::vector<TRect> obstacles;
    for (const CLitCyf* tile : tiles)
        obstacles.push_back(tile->boardRect);
    return RandomVehicleCorner(placed, layoutScale, obstacles, kFigureStartTries);
}
