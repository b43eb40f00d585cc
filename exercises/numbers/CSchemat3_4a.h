#pragma once

#include "CSuperSchemat.h"
#include "DynamicArray.h"
#include "TwinExercise.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class CLitCyf;

// "Find four like the model": a model tile sits on the instruction picture "mysl", hidden
// until Start fades it in; eight tiles lie scattered in the play area, four copies of the model
// and four other tiles. Each copy the child chooses glides into the next place of the strip
// along the bottom; the fourth completes the exercise. The twins differ only in the values they
// draw (DrawModelValue, DrawOtherValue), which a derived class supplies.
//
// Tiles: index 0 the model (inactive), 1..4 the other tiles, 5..8 the copies of the model. The
// exercise owns them. Main thread only.
class CFindFourLike : public CSuperSchemat {
public:
    ~CFindFourLike() override;

    void SetEnabled(bool enabled) override;
    void Restart(TObject* sender) override;
    void Draw() override;
    void DrawStrip() override;
    bool ScanStep() override;
    bool ScanStop() override;
    bool PresentScanned() override;
    bool ActivateScanned() override;
    TRect* ScannedRect() override;
    void Start(DirtyRectProc callback) override;
    void Leave() override;
    void Help() override;
    HitTestResult HitTest(int dx, int dy) override;
    NearResult HitTestHere() override;
    bool Choose(int index, bool flag) override;
    TPoint FigureStart(CLudek* vehicle) override;

    // A random place (left, top) for tile index: inside the play area less 110 design units
    // on the right and bottom, in quarter index % 4 + 1, clear by 1.1 vehicle sizes of every
    // tile before it. CBlad 3 at the placement's try limit.
    virtual TPoint RandomFreePosition(int index) const;

    static constexpr int kTileCount = 9;
    static constexpr int kRightTiles = 4;

    DynamicArray<CLitCyf*> tiles;
    DynamicArray<Pozycja> positions;
    std::int32_t stripX = 0; // left edge of the strip's next free place
    std::int32_t stripY = 0; // top edge of the strip's places
    bool stripPending = true; // the next DrawStrip recomputes the first place
    std::int16_t found = 0;   // right tiles placed, 0..4

protected:
    CFindFourLike(TwinKey, TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                  CWybor wybor, TfmGry* form, const char* instructionName);

    // Runs the whole set-up (picture, model, other tiles, copies, start positions), again
    // from the picture on when the random placement gives up. Run by TwinExercise once the
    // twin exists, so that the value draws reach the twin. Other CBlad codes pass on with
    // nothing left behind.
    void SetUp();

    // The model's code for the exercise's series.
    virtual int DrawModelValue() const = 0;
    // The picture the model tile shows; the copies show CodeName(model).
    virtual AnsiString ModelPictureName(int model) const;
    // The code of one other tile: never the model's.
    virtual int DrawOtherValue(int model) const = 0;
    // r = rand() % (count + 1), drawn again while 0; r = 1, 2, ... picks the values in order.
    static int PickListed(std::initializer_list<int> values);
    // The board rectangles of the tiles before index, for the placement's clearance test.
    std::vector<TRect> TilesBefore(int index) const;

    // A right tile carries a green frame into the strip; without it the tile's frame is
    // removed and the tile glides bare.
    bool greenFrameInStrip = true;

private:
    void MakeTiles();
    void DeleteTiles();
    // The tile at scan position, or null.
    CLitCyf* ScannedTile() const;
    bool ValidScanPosition() const;
};

// Digit tiles "d0".."d9" (codes 50..59), instruction "S3_4a".
class CSchemat3_4aHooks : public CFindFourLike {
protected:
    CSchemat3_4aHooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                      CLudek* vehicle, CWybor wybor, TfmGry* form);

    int DrawModelValue() const override;
    int DrawOtherValue(int model) const override;
};

// The exercise: the hooks above made whole, their family's set-up run.
using CSchemat3_4a = TwinExercise<CSchemat3_4aHooks>;
