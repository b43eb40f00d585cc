#pragma once

#include "CSuperSchemat.h"
#include "DynamicArray.h"

#include <cstdint>
#include <functional>
#include <vector>

class CBoardItem;

// The pair game: ten items in two columns of five under the instruction picture "sluch",
// indexes 0..4 the left column top to bottom, 5..9 the right column top to bottom. The child
// selects an item (yellow) and then its partner in the other column: a right pair turns green,
// the right-column item slides beside its partner and both stay inactive; five pairs complete
// the exercise. A wrong item gets a red frame and the selection stays. "pomoc" is on exactly
// while an item is selected, and marks the partner blue.
//
// What the item is (word card or tile) and what makes two items partners is the derived
// class's: it owns the items, makes them in its set-up (through SetUpPairs) and answers the
// hooks below. Main thread only.
class CPairGame : public CSuperSchemat {
public:
    static constexpr int kColumnLength = 5;
    static constexpr int kItemCount = 2 * kColumnLength;

    void SetEnabled(bool enabled) override;
    void Restart(TObject* sender) override;
    void Draw() override;
    void DrawStrip() override;
    // Position 0 the instruction picture, then the items in index order.
    bool ScanStep() override;
    bool ScanStop() override;
    bool PresentScanned() override;
    bool ActivateScanned() override;
    TRect* ScannedRect() override;
    void Start(DirtyRectProc callback) override;
    void Leave() override;
    void Help() override;
    // Makes item index active again, unless it has been paired since it was blocked.
    void Unblock(int index) override;
    bool Block(int index) override;
    HitTestResult HitTest(int dx, int dy) override;
    // The first active visible item next to the vehicle.
    NearResult HitTestHere() override;
    bool Choose(int index, bool flag) override;
    // Midway between the columns, half the design height below the layout's top.
    TPoint FigureStart(CLudek* vehicle) override;

    std::int32_t leftX = 0;     // left edge of the left column
    std::int32_t leftY = 0;     // during set-up: top of the next left-column item
    std::int32_t rightX = 0;    // left edge of the right column
    std::int32_t rightY = 0;    // during set-up: top of the next right-column item
    std::int16_t pairsDone = 0; // items paired, two a pair; kItemCount is finished
    DynamicArray<Pozycja> startPositions;
    std::int32_t selected = -1; // the selected item, -1 none
    DynamicArray<bool> paired;  // per item: paired in this attempt

protected:
    CPairGame(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
              TfmGry* form, const char* instructionName);

    // The set-up every pair class runs from its constructor: the instruction picture with its
    // scan frame, "pomoc" off, the columns' places, then makeItems (which fills the class's
    // list, advancing leftY and rightY), then the start positions. On a CBlad, discard deletes
    // what makeItems made, the picture goes, "pomoc" is put back as it was, and the CBlad
    // passes on.
    void SetUpPairs(const std::function<void()>& makeItems, const std::function<void()>& discard);

    // The pool entry that fills the next right-column place: s = rand() % 6, drawn again while
    // 0, from entry s − 1 on to the first filled one, wrapping from the last to the first.
    // filled has kColumnLength entries, at least one true.
    static int DrawPoolEntry(const std::vector<bool>& filled);
    // The top of the item below one at top in a column: truncated first height + gap × scale
    // + top.
    static int NextRowTop(int top, int firstHeight, double gap);

    // "pomoc" enabled or disabled and redrawn; nothing without the game form's button.
    void SetHelpEnabled(bool enabled);

    // The class's items by index; entries may be null only during the set-up.
    virtual std::vector<CBoardItem*> Items() const = 0;
    // Remembers what a partner of item index must match (kept when the selection is dropped).
    virtual void RememberSelection(int index) = 0;
    // Item index is a partner of the item selected last.
    virtual bool IsPartner(int index) const = 0;
    // Item index moved to (left, top); nothing drawn.
    virtual void MoveItem(int index, int left, int top) = 0;
    // Item index shows its enlargement and says itself.
    virtual void PresentItem(int index) = 0;

    // SetEnabled turns "pomoc" off (and redraws it) before it sets it to match the selection.
    bool helpOffBeforeEnabling = false;

private:
    bool ValidIndex(int index) const;
    // A right pair of item index with the selected one.
    bool TakePair(const std::vector<CBoardItem*>& items, int index);
    // The highlight taken off a scan position: the picture redrawn, the selected item yellow
    // again, another active item unframed; an inactive item keeps its frame.
    void Unhighlight(const std::vector<CBoardItem*>& items, int position);
    void DrawVehicle();
};
