/*
 * Spells a drawn word in tiles with one hidden, scatters the choices for the gap and swaps the
 * right one for a red copy when it is chosen. MakeItems creates everything at provisional places;
 * DrawStrip then moves the letters onto the strip and updates gapX and gapY, which Choose uses as
 * the copy's destination, so it has to run before an answer. choices and positions run parallel by
 * index, with the answer at 0 throughout. A non-null placedChoice means the swap has happened, and
 * Restart undoes it.
 */
#include "CSchemat9.h"

#include "CBlad.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSlowo.h"
#include "Gra.h"
#include "Layout.h"
#include "WordTable.h"

#include <algorithm>

CSchemat9::CSchemat9(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                     CWybor wybor, TfmGry* form)
    : CWordCardTiles(screen, background, scene, vehicle, wybor, form, "S9") {
    placedChoice = nullptr;
    SetUpOnCard([this] { MakeItems(); }, [this] { DeleteItems(); });
}

CSchemat9::~CSchemat9() {
    DeleteItems();
}

void CSchemat9::DeleteItems() {
    // After a right answer this tile is no longer in choices, so the loop below would not reach
    // it.
    delete placedChoice;
    placedChoice = nullptr;
    for (CLitCyf* choice : choices)
        delete choice;
    choices.clear();
    for (CLitCyf* letter : letters)
        delete letter;
    letters.clear();
    positions.clear();
    delete wordCard;
    wordCard = nullptr;
    // MakeItems looks for a gap only while this is negative, so a repeated set-up needs it reset.
    gapIndex = -1;
}

// ---- Set-up --------------------------------------------------------------------------------

int CSchemat9::WordFlagCode(std::int32_t flags) {
    static const struct {
        std::int32_t bit;
        int code;
    } codes[] = {{kSz, 13}, {kZhRz, 14}, {kCz, 15},   {kDzh, 16},  {kS, 9},     {kZ, 10},
                 {kC, 11},  {kDz, 12},   {kSoftS, 1}, {kSoftZ, 2}, {kSoftC, 3}, {kSoftDz, 4}};
    // The first matching row wins: flags holding both kSz and kS give 13, not 9.
    for (const auto& c : codes)
        if (flags & c.bit)
            return c.code;
    return 0;
}

int CSchemat9::DrawDistractorCode(const std::function<int()>& draw, int flagCode,
                                  const std::vector<int>& used) {
    // One counter serves both limits. With flagCode 9 and used holding 13, the draws 9, 13, 10
    // return 10 at the third draw; a 13 that comes at draw 1000 is returned although it repeats.
    for (int drawn = 1;; ++drawn) {
        const int code = draw();
        if (code == flagCode) {
            // The word's own sound twice would give two right answers.
            if (drawn >= kCodeDrawTries)
                throw CBlad(3, kPowtorzoneLosowanie);
            continue;
        }
        const bool repeated = std::find(used.begin(), used.end(), code) != used.end();
        if (repeated && drawn < kRepeatDrawTries)
            continue;
        return code;
    }
}

bool CSchemat9::FitsStrip(const CSlowo& word) {
    // Pos counts from 1 and gives 0 when nothing is found, so a mark in first place passes too.
    // MakeItems relies on the mark to find the gap.
    return word.word.Length() <= 6 && word.split.Pos("_") > 0;
}

void CSchemat9::MakeItems() {
    const int choiceCount = wybor.poziom >= 8 ? 5 : 3;
    const int w = DrawWord(FitsStrip);
    const CSlowo& word = wordTable[w];
    MakeWordCard(word);

    // The letters stand in a row near the bottom until DrawStrip puts them on the strip.
    const int cardWidth = wordCard->Width();
    // The integer division starts words of five and of six characters alike, two card widths left
    // of design position 512. The value is an offset from the layout's left edge.
    nextLetterX = DesignLength(512) - ((word.word.Length() - 1) / 2) * cardWidth;
    letterY = designHeight - wordCard->Height() - DesignLength(10);

    const DynamicArray<AnsiString> sounds = SplitTokens(word.split);
    for (int k = 0; k < static_cast<int>(sounds.size()); ++k) {
        const AnsiString& sound = sounds[k];
        const int left = layoutRect.left + nextLetterX;
        const int top = layoutRect.top + letterY;
        const AnsiString name = LetterFileName(sound);
        // AnsiString indexes start at 1, so this reads the first character. Only the first marked
        // sound becomes the gap; a later one would be made as an ordinary letter.
        if (gapIndex < 0 && sound[1] == U'_') {
            gapX = left;
            gapY = top;
            // The marked sound gets two separate tiles: choice 0, moved into the play area below,
            // and the hidden gap tile that keeps the place in letters.
            choices.push_back(new CLitCyf(left, top, screenCanvas, backgroundCanvas, sceneCanvas,
                                          name, w, true, 0, form, AddDirtyRect));
            gapIndex = k;
            CLitCyf* gap = new CLitCyf(left, top, screenCanvas, backgroundCanvas, sceneCanvas, name,
                                       w, true, 0, form, AddDirtyRect);
            letters.push_back(gap);
            gap->SetVisible(false);
        } else {
            CLitCyf* letter = new CLitCyf(left, top, screenCanvas, backgroundCanvas, sceneCanvas,
                                          name, -1, false, 0, form, AddDirtyRect);
            letters.push_back(letter);
            // Drawn with a green frame from the first display on.
            letter->frame = ramkaGreen;
        }
        // Each step uses the first tile's width, which keeps the spacing even. letters[0] exists
        // by now, as each branch adds a tile.
        nextLetterX += letters[0]->Width() + DesignLength(13);
    }
    if (gapIndex < 0)
        throw CBlad(1, kBrakZasobow); // FitsStrip lets only words with a marked sound through

    // Drawn only after the whole row exists, because RandomFreePosition keeps clear of each letter
    // tile.
    const TPoint first = RandomFreePosition(0);
    choices[0]->MoveTile(first.x, first.y);
    positions.push_back({first.x, first.y});

    const int flagCode = WordFlagCode(word.flags);
    for (int i = 1; i < choiceCount; ++i) {
        std::vector<int> used;
        for (const CLitCyf* choice : choices)
            used.push_back(choice->value);
        const int code =
            DrawDistractorCode([this] { return RandomSibilantCode(false); }, flagCode, used);
        // The place is drawn before the choice is added, so it is tested against the earlier
        // choices only.
        const TPoint p = RandomFreePosition(i);
        choices.push_back(new CLitCyf(p.x, p.y, screenCanvas, backgroundCanvas, sceneCanvas,
                                      CodeName(code), code, true, 0, form, AddDirtyRect));
        positions.push_back({p.x, p.y});
    }
    // Stored relative to the layout, half a card left of the first letter; DrawStrip adds the
    // layout's left edge again.
    stripLeft = letters[0]->Left() - layoutRect.left - cardWidth / 2;
}

TPoint CSchemat9::RandomFreePosition(int index) const {
    const double s = layoutScale;
    // The letters' line is measured from the layout's top, so that a screen taller than the
    // design keeps the lower quarters open to the choices.
    const double lowest = layoutRect.top + letterY + 100.0 * s;
    std::vector<TRect> near;
    for (int k = 0; k < index && k < static_cast<int>(choices.size()); ++k)
        near.push_back(choices[k]->boardRect);
    for (const CLitCyf* letter : letters)
        near.push_back(letter->boardRect);
    return DrawFreePosition(index, 100, [&](int x, int y) {
        if (!(y < lowest))
            return false;
        if (wordCard) {
            const TRect& c = wordCard->boardRect;
            const int w = c.Width(), h = c.Height();
            // A place is refused only when both x and y fall in the range. For a card 100 by 80 at
            // (300, 200) that is x from 100 to 500 and y from 40 to 360. The wider margin on the
            // left and top leaves room for the tile, which extends right and down from its place.
            if (c.left - 2 * w - 1 < x && x < c.right + w + 1 && c.top - 2 * h - 1 < y &&
                y < c.bottom + h + 1)
                return false;
        }
        return ClearOfAll(x, y, near, 0.8);
    });
}

// ---- Display --------------------------------------------------------------------------------

void CSchemat9::Draw() {
    // The chosen tile kept in placedChoice is not in this list, so it is not drawn.
    for (CLitCyf* choice : choices)
        choice->Draw();
    for (int k = 0; k < static_cast<int>(letters.size()); ++k) {
        CLitCyf* letter = letters[k];
        if (k != gapIndex) {
            letter->Draw();
            continue;
        }
        // The gap shows only its yellow frame.
        letter->SetVisible(true);
        letter->DrawFrame(ramkaYellow);
        letter->SetVisible(false);
    }
    DrawPictureAndCard();
}

void CSchemat9::DrawStrip() {
    const TSize left = StripPieceSize("lewo");
    const TSize middle = StripPieceSize("srodek");
    const int inset = DesignLength(15);
    const int x0 = layoutRect.left + stripLeft;
    // The strip stands on the layout's bottom edge.
    const int y = layoutRect.top + designHeight - left.cy;
    int x = x0 + left.cx;
    for (int k = 0; k < static_cast<int>(letters.size()); ++k) {
        // Each tile moves on by one middle piece: with a left end 20 wide, middle pieces of 90 and
        // an inset of 15, the third tile stands at x0 + 215.
        letters[k]->MoveTile(x + inset, y + inset);
        if (k == gapIndex) {
            // The gap's place follows its tile, replacing the set-up place, so that the red copy
            // lands on the strip.
            gapX = x + inset;
            gapY = y + inset;
        }
        x += middle.cx;
    }
    DrawStripAt(x0, y, static_cast<int>(letters.size()));
}

// ---- Answers --------------------------------------------------------------------------------

bool CSchemat9::Choose(int index, bool) {
    if (index < 0 || index >= static_cast<int>(choices.size()))
        return false;
    if (index != 0) {
        // Once the exercise is finished, a wrong choice has no effect.
        if (finished)
            return false;
        RegretAnswer(choices[index]);
        return false;
    }
    // Choice 0 is the red copy once the gap is filled.
    if (finished || placedChoice)
        return false;
    CLitCyf* chosen = choices[0];
    // The copy first: when its picture is missing nothing has changed yet.
    auto* red =
        new CLitCyf(chosen->Left(), chosen->Top(), screenCanvas, backgroundCanvas, sceneCanvas,
                    chosen->name + "_red", chosen->value, true, 0, form, AddDirtyRect);
    // Ownership changes hands here: placedChoice keeps the original for Restart, and choices owns
    // the red copy.
    placedChoice = chosen;
    choices[0] = red;
    // The chosen tile stays where it was, no longer drawn, tested or scanned; the glide fades
    // its place to the background.
    chosen->SetVisible(false);
    PraiseAnswer();

    red->Draw();
    red->DrawFrame(ramkaGreen);
    red->active = false;
    // Copied before MoveTile, since the glide needs the start as well as the end.
    const TRect from = red->frameRect;
    red->MoveTile(gapX, gapY);
    MoveFade(from, red->frameRect);
    if (vehicle)
        vehicle->Draw();
    CompleteExercise();
    return true;
}

void CSchemat9::Help() {
    if (finished)
        return;
    choices[0]->DrawFrame(ramkaBlue);
    CountHint();
}

void CSchemat9::Restart(TObject*) {
    StopAutoNext();
    if (placedChoice) {
        // The red copy has to be deleted before its slot is overwritten, or nothing would hold it
        // any more.
        delete choices[0];
        choices[0] = placedChoice;
        placedChoice = nullptr;
        choices[0]->MoveTile(positions[0].x, positions[0].y);
        // Undoes the hiding done in Choose; without it the answer would stay invisible in the new
        // round.
        choices[0]->SetVisible(true);
    }
    // Runs over all the choices, swapped or not, so frames left by hints or wrong answers go as
    // well.
    for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
        CLitCyf* choice = choices[i];
        choice->MoveTile(positions[i].x, positions[i].y);
        choice->active = true;
        choice->RemoveFrame();
    }
    // The strip drawn again covers the gap; Draw marks it yellow again.
    FinishRestart();
}
