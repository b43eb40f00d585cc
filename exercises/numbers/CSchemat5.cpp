/*
 * Builds a comparison of two digits whose sign the child has to find. The constructor's set-up
 * function draws relation and numbers together, makes the tiles and then stores the choices'
 * places. Relation codes are shared by the covered tile and the choices, while numbers are shifted
 * by 10 to select digit pictures. DrawStrip later lays out the three strip tiles in reading order.
 */
#include "CSchemat5.h"

#include "CLitCyf.h"
#include "Layout.h"
#include "Random.h"
#include "TileSoundName.h"

namespace {

// A random number below n, drawn again while it is 0 (n is at least 2); 1 should the generator
// keep giving 0.
int NonZeroBelow(int n) {
    // The limit on tries guarantees an end even if the generator gives nothing but 0.
    for (int i = 0; i < CSchemat5::kNonZeroTries; ++i) {
        const int r = GameRand() % n;
        if (r != 0)
            return r;
    }
    return 1;
}

} // namespace

CSchemat5::CSchemat5(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                     CWybor wybor, TfmGry* form)
    : CEquationBoard(screen, background, scene, vehicle, wybor, form, "S5") {
    SetUpBoard([this] {
        tiles.assign(kTileCount, nullptr);
        startPositions.assign(kTileCount + 1, Pozycja{});
        taskSelector = this->wybor.poziom;
        // The factory passes the level code 8. The comparison of digits is the only task this
        // exercise has, so any other code gets it too rather than a board without tiles.
        DigitComparisonTask();
        StoreChoicePositions();
    });
}

CSchemat5::Comparison CSchemat5::DrawComparison() {
    // Draws 1, 2 and 3 become -3, -2 and -1.
    const int r = NonZeroBelow(4);
    Comparison c{};
    c.relation = r - 4;
    if (c.relation == -3) {
        // x stops at 8 to leave room for a larger y. With x = 8 the second call gets 2, the
        // smallest bound allowed, and y is 9.
        c.x = NonZeroBelow(10) - 1;
        c.y = c.x + NonZeroBelow(10 - c.x);
    } else if (c.relation == -2) {
        // x starts at 1 so that a smaller y exists; x = 1 gives NonZeroBelow(2) - 1, so y is 0.
        c.x = NonZeroBelow(10);
        c.y = NonZeroBelow(c.x + 1) - 1;
    } else {
        // The bound 11 gives 1..10, and taking 1 off brings 0 within reach.
        c.x = NonZeroBelow(11) - 1;
        c.y = c.x;
    }
    return c;
}

AnsiString CSchemat5::RelationTileName(int value) {
    static const char* const signs[4] = {"rowny", "wiekszy", "mniejszy", "niewiadoma"};
    if (value >= 0 && value <= 9)
        return NumberWord(value);
    // The offset keeps digit pictures apart from number words: 7 names the word, 17 gives "d7".
    if (value >= 10 && value <= 19)
        return AnsiString("d") + IntToStr(value - 10);
    if (value >= -4 && value <= -1)
        return signs[-value - 1];
    return AnsiString();
}

void CSchemat5::DigitComparisonTask() {
    const double s = layoutScale;
    const int top = layoutRect.top;
    choiceLeft = static_cast<int>(layoutRect.left + 420 * s);
    choiceTop = static_cast<int>(top + 189 * s);
    coveredIndex = kCoveredRelation;
    firstChoice = kEqualChoice;

    const Comparison c = DrawComparison();
    // The strip's tiles wait below the middle choice until DrawStrip places them.
    CLitCyf* relation =
        MakeTile(choiceLeft, choiceTop, RelationTileName(c.relation), c.relation, false, -1);
    tiles[kCoveredRelation] = relation;
    // The relation tile is made first because its height sets the strip's top edge and its width
    // the distance to both numbers.
    equationTop = static_cast<int>(top + designHeight - relation->Height() - 10 * s);
    equationLeft = static_cast<int>(choiceLeft + 150 * s);
    relation->MoveTile(equationLeft, equationTop);
    const int width = relation->Width();
    tiles[kLeftNumber] = MakeTile(equationLeft - width, equationTop, RelationTileName(10 + c.x),
                                  10 + c.x, false, -1);
    tiles[kRightNumber] = MakeTile(equationLeft + width, equationTop, RelationTileName(10 + c.y),
                                   10 + c.y, false, -1);

    // These values must equal the codes from DrawComparison, since the covered tile carries one of
    // them.
    tiles[kEqualChoice] = MakeTile(choiceLeft, choiceTop, RelationTileName(-1), -1, true, 2);
    tiles[kLessChoice] = MakeTile(static_cast<int>(choiceLeft + 150 * s), choiceTop,
                                  RelationTileName(-3), -3, true, 2);
    tiles[kGreaterChoice] = MakeTile(static_cast<int>(choiceLeft + 300 * s), choiceTop,
                                     RelationTileName(-2), -2, true, 2);
    MakeQuestionTile(RelationTileName(-4), -4);
}

void CSchemat5::DrawStrip() {
    // Left number, relation, right number.
    DrawEquationStrip(365, 3, {kLeftNumber, kCoveredRelation, kRightNumber});
}

// The height is halfway between the tops of choices and strip: 200 and 500 give 350.
TPoint CSchemat5::FigureStart(CLudek*) {
    return {static_cast<int>(choiceLeft + 145 * layoutScale),
            choiceTop + (equationTop - choiceTop) / 2};
}

int CSchemat5::FirstScannedTile() const {
    return kEqualChoice;
}

void CSchemat5::RetireQuestionTile() {
    questionTile->SetEnabled(false);
    questionTile->SetVisible(false);
}
