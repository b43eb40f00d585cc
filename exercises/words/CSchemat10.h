#pragma once

#include "AnsiString.h"
#include "CWordCardTiles.h"
#include "DynamicArray.h"

#include <cstdint>

class CLitCyf;
struct CSlowo;

// Scattered letters: a word card fades into the instruction picture "sluch"; the word's letters
// lie scattered over the play area as tiles, the practised sibilant as one red tile. A strip
// along the bottom holds one green-framed place per tile; the child picks the letters in the
// order of the word, and each right tile glides into the next place of the row (equal letters
// may take each other's turn). The last tile in the row completes the exercise. Instruction
// "S10".
//
// Tiles in word order, tile i with value i + 1; the word card is no answer (touching it stops
// the vehicle). The exercise owns tiles and card. Main thread only.
class CSchemat10 : public CWordCardTiles {
public:
    // Draws a short word of the series and sets everything up; a placement that gives up starts
    // the whole set-up again, word draw included. CBlad 1 when a picture is missing, CBlad 9
    // when no word of the table fits the series.
    CSchemat10(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
               TfmGry* form);
    ~CSchemat10() override;

    void Restart(TObject* sender) override;
    void Draw() override;
    void DrawStrip() override;
    // A blue frame on the tile made for the expected letter, even when an equal letter has
    // taken its turn and it stands in the row.
    void Help() override;
    bool Choose(int index, bool flag) override;

    // A random place (left, top) for tile index during the set-up: inside the play area less
    // 100 design units on the right and bottom, above rowY less 100 design units, in quarter
    // index % 4 + 1, clear of the word card (tiles after the first, the previous tile's size
    // standing for the new one's) and by 1.3 vehicle sizes of every earlier tile. CBlad 3 at
    // the placement's try limit.
    TPoint RandomFreePosition(int index) const;

    // Whether a word is short enough to be spelled here: at most 5 characters when its marked
    // sibilant is written with one letter, at most 6 otherwise. False without a marked sound.
    static bool FitsRow(const CSlowo& word);
    // The tile pictures of a split in word order: one plain letter tile per character
    // (LetterFileName), the marked sibilant as one tile CodeName + "_red".
    static DynamicArray<AnsiString> TileNames(const AnsiString& split);

    std::int32_t rowX = 0; // left edge of the row's next free place
    // During the set-up the lowest a tile may start (the layout's bottom less the card's height
    // and 10 design units); from the first DrawStrip on the top edge of the row's places.
    std::int32_t rowY = 0;
    std::int32_t rowStart = 0; // left edge of the row's first place
    DynamicArray<CLitCyf*> tiles;
    DynamicArray<Pozycja> positions; // the tiles' start places, by index
    std::int16_t expected = 1;       // 1-based number of the letter the row needs next

protected:
    const DynamicArray<CLitCyf*>& Choices() const override { return tiles; }

private:
    void MakeItems();
    void DeleteItems();
};
