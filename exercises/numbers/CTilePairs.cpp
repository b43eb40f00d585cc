/*
 * Fills both columns of a pair game with number tiles and judges partners by arithmetic on tile
 * values. The constructor passes creation and clean-up to SetUpPairs, and the left column comes
 * first because each right value is computed from a left one. After that the base class drives the
 * tiles by index through the hooks at the end.
 */
#include "CTilePairs.h"

#include "CLitCyf.h"
#include "Gra.h"
#include "Random.h"

CTilePairs::CTilePairs(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                       CWybor wybor, TfmGry* form, const char* instructionName, int leftBase,
                       double rowGap, int rightOffset)
    : CPairGame(screen, background, scene, vehicle, wybor, form, instructionName),
      rightOffset(rightOffset) {
    // Called from this constructor's body, where the virtual Items() that SetUpPairs uses already
    // resolves to this class.
    SetUpPairs([this, leftBase, rowGap] { MakeTiles(leftBase, rowGap); },
               [this] { DeleteTiles(); });
}

CTilePairs::~CTilePairs() {
    DeleteTiles();
}

void CTilePairs::DeleteTiles() {
    for (CLitCyf* tile : tiles)
        delete tile;
    // Emptying the list keeps a second call from deleting the same tiles again.
    tiles.clear();
}

CLitCyf* CTilePairs::MakeTile(int left, int top, int value) const {
    auto* tile = new CLitCyf(left, top, screenCanvas, backgroundCanvas, sceneCanvas,
                             CodeName(value), value, true, 0, form, AddDirtyRect);
    try {
        CLitCyf::LoadFrames(2);
    } catch (...) {
        // The tile is not in the list yet, so DeleteTiles could not reach it.
        delete tile;
        throw;
    }
    return tile;
}

void CTilePairs::MakeTiles(int leftBase, double rowGap) {
    // Null entries let DeleteTiles run after a set-up that stopped halfway.
    tiles.assign(kItemCount, nullptr);
    // Ten values for five places: the draw ends.
    for (int made = 0; made < kColumnLength;) {
        int u;
        do
            u = GameRand() % 11;
        while (u == 0);
        const int value = leftBase + u;
        bool repeated = false;
        // Only the first made entries are compared; the later ones are still null.
        for (int k = 0; k < made; ++k)
            repeated = repeated || tiles[k]->value == value;
        if (repeated)
            continue;
        tiles[made] = MakeTile(leftX, leftY, value);
        leftY = NextRowTop(leftY, tiles[0]->boardRect.Height(), rowGap);
        ++made;
    }

    // The left tiles whose number has no place on the right yet.
    std::vector<bool> pool(kColumnLength, true);
    for (int k = kColumnLength; k < kItemCount; ++k) {
        const int p = DrawPoolEntry(pool);
        // With rightOffset 10, a left 43 gives a right 53.
        tiles[k] = MakeTile(rightX, rightY, tiles[p]->value + rightOffset);
        pool[p] = false;
        rightY = NextRowTop(rightY, tiles[0]->boardRect.Height(), rowGap);
    }
}

std::vector<CBoardItem*> CTilePairs::Items() const {
    return BoardItems(tiles);
}

void CTilePairs::RememberSelection(int index) {
    selectedValue = tiles[index]->value;
}

bool CTilePairs::IsPartner(int index) const {
    const int value = tiles[index]->value;
    // Both signs are tested because the selection may start in either column.
    return value == selectedValue + rightOffset || value == selectedValue - rightOffset;
}

void CTilePairs::MoveItem(int index, int left, int top) {
    tiles[index]->MoveTile(left, top);
}

void CTilePairs::PresentItem(int index) {
    tiles[index]->SayTile();
}
