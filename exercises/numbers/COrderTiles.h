#pragma once

#include "AnsiString.h"
#include "CSuperSchemat.h"
#include "DynamicArray.h"
#include "TwinExercise.h"

#include <cstdint>

class CLitCyf;

// Putting six tiles in order: the tiles lie scattered above a strip along the bottom of the
// layout area, under the instruction picture "mysl". The first tile of the order (the smallest
// value when ascending, the largest when descending) stands on the strip's first place from the
// first display on; the child drives onto the tile that comes next, which glides into the next
// place, while any other tile gets a red frame. The sixth tile on the strip completes the
// exercise. Instruction "<stem>a" when ascending, "<stem>b" when descending.
//
// The values are six consecutive ones or six distinct random ones; tiles and values are kept in
// ascending order of value, so the child takes the indexes 1..5 (ascending) or 4..0
// (descending). The twins differ in their values and pictures, the strip height they place the
// tiles above, the vehicle's start limits and whether timing stops on completion: the hooks
// below. The exercise owns its tiles. Main thread only.
class COrderTiles : public CSuperSchemat {
public:
    static constexpr int kTileCount = 6;

    ~COrderTiles() override;

    void SetEnabled(bool enabled) override;
    void Restart(TObject* sender) override;
    void Draw() override;
    // "lewo" from design x 200 standing on the layout's bottom edge, six "srodek", "prawo".
    // After set-up and Restart it also puts the first tile of the order onto the first place,
    // 25 design units after "lewo" and 15 below its top, and starts the places from there.
    void DrawStrip() override;
    // Position 0 the instruction picture, then the tiles by their left edges.
    bool ScanStep() override;
    bool ScanStop() override;
    bool PresentScanned() override;
    bool ActivateScanned() override;
    TRect* ScannedRect() override;
    void Start(DirtyRectProc callback) override;
    void Leave() override;
    // A blue frame on the tile that comes next.
    void Help() override;
    HitTestResult HitTest(int dx, int dy) override;
    NearResult HitTestHere() override;
    // The tile whose value comes next glides into the next strip place (every frame removed);
    // any other tile gets a red frame. Nothing once finished.
    bool Choose(int index, bool flag) override;
    // A random corner in the play area less the vehicle's size (VehicleSizeFactor), clear of
    // every tile.
    TPoint FigureStart(CLudek* vehicle) override;

    // A random place (left, top) for tile index: inside the play area less 110 design units
    // on the right and bottom, in quarter index % 4 + 1, above the strip (AboveStrip), clear
    // by 1.3 vehicle sizes of every tile before it. CBlad 3 at the placement's try limit.
    TPoint RandomFreePosition(int index) const;

    // The tile that stands on the strip's first place: 0 ascending, 5 descending.
    int FirstInOrder() const { return ascending ? 0 : kTileCount - 1; }
    // The index the first right answer takes: 1 ascending, 4 descending.
    std::int16_t FirstExpected() const { return ascending ? 1 : kTileCount - 2; }

    bool firstDraw = true;   // the next DrawStrip puts the first tile of the order on the strip
    std::int32_t nextX = 0;  // left edge of the strip's next free place
    std::int32_t stripY = 0; // top of the strip places; during set-up the provisional strip top
    DynamicArray<CLitCyf*> tiles;         // in ascending order of value
    DynamicArray<Pozycja> startPositions; // start place of each tile
    std::int16_t expected = 1;            // the tile that comes next; outside 0..5 when done
    DynamicArray<int> values;             // the tiles' values, ascending
    bool ascending = true;
    bool random = false;

protected:
    COrderTiles(TwinKey, TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                bool random, bool ascending, CWybor wybor, TfmGry* form,
                const char* instructionStem);

    // Runs the whole set-up (picture, tiles, start positions), again from the picture on when
    // the random placement gives up. Run by TwinExercise once the twin exists, so that the
    // hooks reach the twin. Other CBlad codes pass on with nothing left behind.
    void SetUp();

    // The picture name of a tile value.
    virtual AnsiString TileName(int value) const = 0;
    // The first of six consecutive values.
    virtual int DrawFirstValue() const = 0;
    // One random value (the caller draws again while it is taken).
    virtual int DrawRandomValue() const = 0;
    // The strip top the tiles are placed above during set-up, from the first tile made.
    virtual int ProvisionalStripTop(const CLitCyf* first) const = 0;
    // The twin's condition on a start point's top, against the provisional strip top.
    virtual bool AboveStrip(int y) const = 0;
    // The vehicle's size counts this many times in FigureStart's right and bottom limits.
    virtual double VehicleSizeFactor() const = 0;
    // Whether completing the exercise switches its timing off.
    virtual bool StopsTimingWhenFinished() const = 0;

private:
    void MakeTiles();
    void DeleteTiles();
};
