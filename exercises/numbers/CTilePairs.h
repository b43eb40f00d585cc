#pragma once

#include "CPairGame.h"
#include "DynamicArray.h"

#include <cstdint>
#include <vector>

class CLitCyf;

// The pair game with number tiles: tiles 0..4 the left column, five different numbers 0..9;
// tiles 5..9 the right column, the same numbers in another order, each shown as its left
// value + rightOffset. A tile's value is its code (CodeName: 40..49 the number words, 50..59
// the digits), and two tiles are partners when their values differ by exactly rightOffset.
// The tiles are owned.
class CTilePairs : public CPairGame {
public:
    ~CTilePairs() override;

    DynamicArray<CLitCyf*> tiles;
    // The value of the tile selected last; kept when the selection is dropped.
    std::int32_t selectedValue = 0;

protected:
    // leftBase + 1..10 are the left column's values; rowGap the design gap between the tops of
    // a column's tiles beyond the first tile's height.
    CTilePairs(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
               TfmGry* form, const char* instructionName, int leftBase, double rowGap,
               int rightOffset);

    std::vector<CBoardItem*> Items() const override;
    void RememberSelection(int index) override;
    bool IsPartner(int index) const override;
    void MoveItem(int index, int left, int top) override;
    void PresentItem(int index) override;

private:
    void MakeTiles(int leftBase, double rowGap);
    // A new active tile of the value at (left, top), with its five frames loaded. CBlad 1
    // when a picture is missing.
    CLitCyf* MakeTile(int left, int top, int value) const;
    void DeleteTiles();

    int rightOffset;
};
