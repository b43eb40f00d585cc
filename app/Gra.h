#pragma once

#include "CWybor.h"
#include "CourseTables.h"
#include "DynamicArray.h"
#include "TAction.h"
#include "TActionList.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TCriticalSection.h"
#include "TForm.h"
#include "TTimer.h"

#include <cstdint>

class CButton;
class CLudek;
class CPow;
class CSuperSchemat;
class CSynchLoop;
class CWatekCheckKeys;
class CWynik;

// The game form: the three off-screen buffers every exercise draws into, the navigation
// buttons, the vehicle, the enlargement overlay, the score, the course tables, the key thread
// and the exercise places of one game. Changed areas reach the window only through
// AddDirtyRect's queue, which FormPaint drains.
class TfmGry : public TForm {
public:
    explicit TfmGry(TComponent* owner);
    ~TfmGry() override;

    // Makes and shows the first exercise; CGra supplies it.
    virtual void StartGame() {}

    // Copies the queued areas (everything when none is queued) from the screen buffer.
    void FormPaint(TObject* sender);
    // Draws the four navigation buttons, then the score.
    void RedrawPanel();
    // Swallows background erasing; after the inherited processing, runs the paint and the
    // switches for messages no widget claimed (result 0 or 2).
    void FormWindowProc(TMessage& message);
    void FillCourseTables();

    // Form components.
    TActionList* ActionList1 = nullptr;
    TAction* A_Dalej = nullptr;
    TAction* A_Wstecz = nullptr;
    TAction* A_Stop = nullptr;
    TAction* A_Pomoc = nullptr;
    TTimer* Timer = nullptr;
    TTimer* TDalej = nullptr;
    TTimer* TOdblokuj = nullptr;
    TTimer* TimerScan = nullptr;

    TCriticalSection* dirtyLock = nullptr;
    DynamicArray<TRect*> dirtyRects;
    std::uint8_t scanPosition = 0;
    CButton* highlightedButton = nullptr;
    std::int32_t lastKind = 0;
    std::int32_t previousKind = 0;
    CWybor wybor;
    CButton* dalejButton = nullptr;
    CButton* wsteczButton = nullptr;
    CButton* stopButton = nullptr;
    CButton* pomocButton = nullptr;
    TWndMethod savedWindowProc;
    TBitmap* backgroundBitmap = nullptr;
    TCanvas* backgroundCanvas = nullptr;
    TBitmap* screenBitmap = nullptr;
    TCanvas* screenCanvas = nullptr;
    TBitmap* sceneBitmap = nullptr;
    TCanvas* sceneCanvas = nullptr;
    CLudek* vehicle = nullptr;
    TRect playArea{};
    DynamicArray<CSuperSchemat*> exercises;
    std::int16_t currentIndex = 0;
    CSynchLoop* pacer = nullptr;
    CWatekCheckKeys* keyThread = nullptr;
    TCriticalSection* keyLock = nullptr;
    CSuperSchemat* current = nullptr;
    CPow* pow = nullptr;
    CWynik* wynik = nullptr;
    DynamicArray<CGrupa> groups;
    PoziomGrupaPara pairTable;
};

// The one game form; null while no game exists.
extern TfmGry* fmGry;

// The changed-area callback of the game form: queues the rectangle, which the queue owns.
void AddDirtyRect(TRect* area);
