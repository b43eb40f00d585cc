#include "CSchemat10.h"

#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSlowo.h"
#include "Gra.h"
#include "Layout.h"
#include "WordTable.h"

#include <vector>

CSchemat10::CSchemat10(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                       CWybor wybor, TfmGry* form)
    : CWordCardTiles(screen, background, scene, vehicle, wybor, form, "S10") {
    SetUpOnCard([this] { MakeItems(); }, [this] { DeleteItems(); });
}

CSchemat10::~CSchemat10() {
    DeleteItems();
}

void CSchemat10::DeleteItems() {
    for (CLitCyf* tile : tiles)
        delete tile;
    tiles.clear();
    positions.clear();
    delete wordCard;
    wordCard = nullptr;
}

// ---- Set-up --------------------------------------------------------------------------------

bool CSchemat10::FitsRow(const CSlowo& word) {
    const int mark = word.split.Pos("_");
    if (mark == 0)
        return false;
    // "_s," is a sibilant of one letter, "_sz," one of two.
    const AnsiString marked = word.split.SubString(mark, word.split.Length() - mark + 1);
    const int longest = marked[3] == U',' ? 5 : 6;
    return word.word.Length() <= longest;
}

DynamicArray<AnsiString> CSchemat10::TileNames(const AnsiString& split) {
    DynamicArray<AnsiString> names;
    const int length = split.Length();
    for (int at = 1; at <= length; ++at) {
        const char32_t c = split[at];
        if (c == U',')
            continue;
        if (c != U'_') {
            names.push_back(LetterFileName(AnsiString(c)));
            continue;
        }
        names.push_back(CodeName(SibilantCodeOfSplit(split)) + "_red");
        // The marked sibilant is one tile however many letters spell it.
        while (at <= length && split[at] != U',')
            ++at;
    }
    return names;
}

void CSchemat10::MakeItems() {
    const double s = layoutScale;
    const int word = DrawWord(FitsRow);
    MakeWordCard(wordTable[word]);

    // Measured from the layout's top, so that a screen taller than the design keeps the
    // bottom quarters of the play area open to the tiles.
    rowY = static_cast<int>(layoutRect.top + designHeight - wordCard->Height() - 10 * s);

    const DynamicArray<AnsiString> names = TileNames(wordTable[word].split);
    const int n = static_cast<int>(names.size());
    for (int i = 0; i < n; ++i) {
        // The place is drawn before the tile is made: its size is not known yet.
        const TPoint at = RandomFreePosition(i);
        tiles.push_back(new CLitCyf(at.x, at.y, screenCanvas, backgroundCanvas, sceneCanvas,
                                    names[i], i + 1, true, 0, form, AddDirtyRect));
        positions.push_back({at.x, at.y});
    }

    rowStart =
        static_cast<int>(layoutRect.left + designWidth / 2 - n * 0.5 * (wordCard->Width() + 20));
    rowX = rowStart;
    expected = 1;
}

TPoint CSchemat10::RandomFreePosition(int index) const {
    const double s = layoutScale;
    const double lowest = rowY - 100.0 * s;
    std::vector<TRect> earlier;
    for (int k = 0; k < index && k < static_cast<int>(tiles.size()); ++k)
        earlier.push_back(tiles[k]->boardRect);
    const CLitCyf* previous =
        index > 0 && index <= static_cast<int>(tiles.size()) ? tiles[index - 1] : nullptr;
    return DrawFreePosition(index, 100, [&](int x, int y) {
        if (y >= lowest)
            return false;
        if (previous && wordCard) {
            const TRect& c = wordCard->boardRect;
            const int w = previous->Width(), h = previous->Height();
            if (c.left - w - 1 < x && x < c.right + 1 && c.top - h - 1 < y && y < c.bottom + 1)
                return false;
        }
        return ClearOfAll(x, y, earlier, 1.3);
    });
}

// ---- Display --------------------------------------------------------------------------------

void CSchemat10::Draw() {
    if (!finished) {
        // Each place of the row gets a green frame the size of the tile it waits for.
        int x = rowStart;
        for (CLitCyf* tile : tiles) {
            const TRect home = tile->boardRect;
            const std::int16_t shown = tile->frame;
            tile->MoveTile(x, rowY);
            tile->DrawFrame(ramkaGreen);
            tile->MoveTile(home.left, home.top);
            tile->frame = shown;
            x += tile->Width() + DesignLength(20);
        }
    }
    for (CLitCyf* tile : tiles)
        tile->Draw();
    DrawPictureAndCard();
}

void CSchemat10::DrawStrip() {
    // The left end's size fixes where the strip stands.
    const TSize left = StripPieceSize("lewo");
    const int x = static_cast<int>(rowStart - 1.5 * left.cx);
    const int y = layoutRect.top + designHeight - left.cy;
    rowY = y + DesignLength(15);
    DrawStripAt(x, y, static_cast<int>(tiles.size()));
}

// ---- Answers --------------------------------------------------------------------------------

bool CSchemat10::Choose(int index, bool) {
    // A tile in the row is not judged again.
    if (index < 0 || index >= static_cast<int>(tiles.size()) || !tiles[index]->active)
        return false;
    CLitCyf* tile = tiles[index];
    const bool right = expected >= 1 && expected <= static_cast<int>(tiles.size()) &&
                       tile->name == tiles[expected - 1]->name;
    if (!right) {
        if (finished)
            return false;
        RegretAnswer(tile);
        return false;
    }
    PraiseAnswer();
    for (CLitCyf* other : tiles)
        if (other->active)
            other->RemoveFrame();
    tile->active = false;
    // The green frame travels with the tile and stays on it in the row.
    tile->DrawFrame(ramkaGreen);
    const TRect from = tile->frameRect;
    tile->MoveTile(rowX, rowY);
    MoveFade(from, tile->frameRect);
    if (vehicle)
        vehicle->Draw();
    rowX += tile->Width() + DesignLength(20);
    ++expected;
    if (expected > static_cast<int>(tiles.size())) {
        CompleteExercise();
        return true;
    }
    return false;
}

void CSchemat10::Help() {
    if (finished)
        return;
    // The tile made for the expected letter, also when an equal letter took its turn and it
    // stands in the row already.
    if (expected >= 1 && expected <= static_cast<int>(tiles.size()))
        tiles[expected - 1]->DrawFrame(ramkaBlue);
    RepaintGameForm();
    stat.CurrentAttempt().hints = stat.GetHints() + 1;
}

void CSchemat10::Restart(TObject*) {
    StopAutoNext();
    // The strip drawn again covers what stood in the row.
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        CLitCyf* tile = tiles[i];
        tile->MoveTile(positions[i].x, positions[i].y);
        tile->active = true;
        tile->RemoveFrame();
    }
    rowX = rowStart;
    expected = 1;
    FinishRestart();
}
