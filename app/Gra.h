#pragma once

#include "CBlad.h"
#include "CWybor.h"
#include "CourseTables.h"
#include "DynamicArray.h"
#include "TAction.h"
#include "TActionList.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TCriticalSection.h"
#include "TFullScreenForm.h"
#include "TTimer.h"

#include <cstdint>
#include <memory>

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
class TfmGry : public TFullScreenForm {
public:
    explicit TfmGry(TComponent* owner);
    ~TfmGry() override;

    // Makes and shows the first exercise; CGra supplies it.
    virtual void StartGame() {}

    // Construction past the light C++ constructor: the pacer, caption and window-procedure
    // filter, then the buffers, vehicle, navigation buttons, overlay and results record (all
    // or none: any failure frees what was made and throws CBlad 1), the course tables, the
    // key lock, and the whole layout queued for painting. CGra's constructor runs it first.
    void Build();

    // Exercise factory: one draw of a case number of the level (the level below for the
    // first exercise of a game) other than the last two made; the exercise of that case, or
    // null when the case is not allowed for the sound series, its class is not available, or
    // its constructor failed. A failing constructor's CBlad, or code 1 for any other
    // exception, is reported (outside MakeExerciseRepeated); the level is always restored.
    CSuperSchemat* MakeExercise(bool firstOfGame);
    // MakeExercise repeated until it yields one. A constructor failure on the way is kept for
    // ShowPendingFailure: the caller shows it once the exercise made is drawn, so that the
    // message never stands over a half-made screen (its modal loop paints the form). After
    // kMaxFailedConstructions constructions that failed, or kMaxEmptyDraws draws of cases
    // that make nothing (they cost nothing and count only there), it throws the last failure
    // (CBlad 1 when none), for the caller to report: a level that can never yield an exercise
    // ends in one report instead of a hang.
    CSuperSchemat* MakeExerciseRepeated(bool firstOfGame);
    // Reports the failure MakeExerciseRepeated kept, once; nothing when there is none.
    void ShowPendingFailure();
    static constexpr int kMaxFailedConstructions = 20;
    static constexpr int kMaxEmptyDraws = 1000;

    // Navigation and timers.
    void A_DalejExecute(TObject* sender);
    void A_WsteczExecute(TObject* sender);
    void A_PomocExecute(TObject* sender);
    void A_StopExecute(TObject* sender);
    void TimerTimer(TObject* sender);
    void TDalejTimer(TObject* sender);
    void TOdblokujTimer(TObject* sender);
    void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void FormShow(TObject* sender);
    void FormActivate(TObject* sender);
    void FormDeactivate(TObject* sender);

    // Copies the queued areas (everything when none is queued) from the screen buffer.
    void FormPaint(TObject* sender);
    // Draws the four navigation buttons, then the score.
    void RedrawPanel();
    // Swallows background erasing; after the inherited processing, runs the paint and the
    // switches for messages no widget claimed (result 0 or 2).
    void FormWindowProc(TMessage& message) override;
    void FillCourseTables();

    // The two switches of scanning: select (the left mouse button released where no widget
    // claimed it, and the key k) and step (the right button, and the key l).
    enum class ScanSwitch { Select, Step };

protected:
    // The factory's construction of case c of the level with the form's arguments; null where
    // the class of the case is not part of the build.
    virtual CSuperSchemat* ConstructExercise(int level, int c);
    // After an exercise is shown, while scanning is on: one switch starts the scan timer, two
    // switches put the scan back to its start.
    void SetUpScan();
    // One use of a switch, whichever way it came: nothing while scanning is off; otherwise
    // SelectScanned or StepScan, at every scan position and on a finished exercise alike.
    virtual void UseSwitch(ScanSwitch which);

private:
    // Frees every exercise place, then what Build step 5 made (pacer, results record,
    // overlay, buttons, vehicle, buffers); pointers end null.
    void FreeBuiltParts();
    // Terminates, awaits and deletes the fade thread of the exercise at currentIndex.
    void StopFadeThread();

protected:
    // After a failure: the key thread told to stop, the four timers off, the shown exercise's
    // fade stopped and its timing off, no current exercise; the form stays as it is.
    void HaltGame();
    // Reports the failure, closes the form and brings the menu back (which deletes the form).
    void CloseAfterError(const CBlad& error);

private:
    // The exercise at currentIndex, or null when the index is outside the places.
    CSuperSchemat* ExerciseAtIndex() const;
    // The vehicle put at the exercise's start corner and drawn.
    void PlaceVehicle(CSuperSchemat* exercise);
    void SetDalejEnabled(bool enabled);
    void SetWsteczEnabled(bool enabled);

public:

    // Input: keys, key thread and scanning
    // The game's keys: Esc stop, Enter next, Backspace back, p help, n restart, z the
    // instruction again; while scanning, o presents the highlighted item (on the items of an
    // unfinished exercise only), and k and l are the select and step switches (UseSwitch).
    void FormKeyPress(TObject* sender, char32_t& key);
    // One scan step (TimerScan's handler): the highlight moves through the exercise's items
    // and, when the settings or a finished exercise let them in, the enabled navigation
    // buttons "dalej", "wstecz", "pomoc", "stop".
    void TimerScanTimer(TObject* sender);
    // The step switch: one scan step with two switches; nothing with one (the timer steps).
    void StepScan();
    // The select switch (scanning on only): presses the highlighted button, or drives the
    // vehicle to the highlighted item and lets the exercise take it.
    void SelectScanned();
    // No highlighted button (it is not told), position 0.
    void ResetScan();
    // ResetScan, then TimerScan running with the settings' scan time.
    void StartScan();
    // After an exercise restarted: a highlighted navigation button is left (mouse-leave) and
    // forgotten and the highlight goes back to the items (scanPosition 0). Without it a scan
    // without the buttons bit would find an unfinished exercise at a button and stand still.
    void ScanBackToItems();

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
    // The last constructor failure of the running repetition of MakeExercise; once an exercise
    // is made, the failure its caller has yet to show.
    std::unique_ptr<CBlad> pendingFailure;
    // Whether the last draw's constructor failed, and whether MakeExerciseRepeated is running.
    bool lastDrawFailed = false;
    bool repeating = false;
    DynamicArray<CGrupa> groups;
    PoziomGrupaPara pairTable;
};

// The one game form; null while no game exists.
extern TfmGry* fmGry;

// The changed-area callback of the game form: queues the rectangle, which the queue owns.
void AddDirtyRect(TRect* area);
