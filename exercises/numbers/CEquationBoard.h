#pragma once

#include "CSuperSchemat.h"
#include "DynamicArray.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class CLitCyf;

// An equation or a comparison on the strip along the bottom, one of its tiles covered by the
// question tile "niewiadoma" (yellow frame), and choice tiles elsewhere on the board. The child
// brings the vehicle onto (or scans to) the choice that carries the covered tile's value: it is
// praised, framed green and glides onto the covered place, the question tile goes and the
// exercise is complete. A wrong choice is regretted, framed red and stays choosable.
//
// Tiles: the tiles below firstChoice stand in the strip and are never chosen, the tiles from
// firstChoice on are the choices. startPositions holds one entry per tile and, last, the
// question tile's. The question tile is not in tiles, so the vehicle, the scan and Choose never
// reach it. A derived class makes the tiles (MakeTile, MakeQuestionTile) and draws its strip
// (DrawEquationStrip); the board owns every tile. Nothing fades in: Start and Leave are empty.
// Main thread only.
class CEquationBoard : public CSuperSchemat {
public:
    ~CEquationBoard() override;

    void SetEnabled(bool enabled) override;
    void Restart(TObject* sender) override;
    void Draw() override;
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
    // A choosable tile carrying the answer value completes the exercise (true); any other
    // choosable tile is a wrong answer while unfinished. An index out of range, a strip tile
    // or an answered tile is ignored.
    bool Choose(int index, bool flag) override;

    // The value the child looks for: the covered tile's.
    int AnswerValue() const;

    std::int32_t equationLeft = 0; // provisional place of the strip's tiles during set-up
    std::int32_t equationTop = 0;
    DynamicArray<CLitCyf*> tiles;
    DynamicArray<Pozycja> startPositions;
    CLitCyf* questionTile = nullptr;
    std::int32_t coveredIndex = 0; // the tile under the question tile
    std::int32_t firstChoice = 0;  // the first choice tile; the tiles before it are the strip's

protected:
    CEquationBoard(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                   CWybor wybor, TfmGry* form, const char* instructionName);

    // The instruction picture "mysl" with its scan frame, then build. A CBlad deletes every
    // tile made and the picture and passes on; nothing is repeated.
    void SetUpBoard(const std::function<void()>& build);
    // A new tile on the game form (tag 1), choosable or not, asking for the frame set of
    // CLitCyf::LoadFrames (-1 for none beyond the first tile's). CBlad 1 when a picture is
    // missing.
    CLitCyf* MakeTile(int left, int top, const AnsiString& name, int value, bool choosable,
                      std::int16_t frameSet);
    // The question tile on the covered tile's place, with the yellow and blue frames, set to
    // yellow (drawn with the tile).
    void MakeQuestionTile(const AnsiString& name, int value);
    void DeleteTiles();
    // The start places of the choice tiles, taken from where they stand now.
    void StoreChoicePositions();

    // The strip from design x startX, standing on the layout's bottom: "lewo", middleCount
    // "srodek", "prawo". The tile segmentTiles[k] goes onto segment k (5 design units into the
    // piece, 15 below the strip's top), the question tile onto the covered tile; their start
    // places are taken anew. A missing or unreadable piece: CBlad 1.
    void DrawEquationStrip(double startX, int middleCount, std::initializer_list<int> segmentTiles);

    // The first tile of the scan order after the picture; the order runs on in index order.
    virtual int FirstScannedTile() const;
    // What a right answer does to the question tile: it is hidden.
    virtual void RetireQuestionTile();

private:
    std::vector<CBoardItem*> Items() const;
};
