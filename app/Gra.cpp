/*
 * Builds the game form, draws and constructs its exercises, moves between them and takes
 * everything down again. Construction has two stages: the constructor makes the components with
 * the timers stopped, and Build makes the buffers, widgets, key lock and key thread. What is drawn
 * goes into off-screen buffers, and changed rectangles pass through AddDirtyRect to FormPaint,
 * which copies them to the window and frees them. Going forward resumes the exercise already at
 * the next place or has a new one made; going back resumes an earlier one. Navigation works
 * through current and currentIndex, so a pending unblock and the fade thread are settled before
 * the index moves.
 */
#include "Gra.h"

#include "CBlad.h"
#include "CButton.h"
#include "CLudek.h"
#include "CPow.h"
#include "CSchemat1.h"
#include "CSchemat10.h"
#include "CSchemat11.h"
#include "CSchemat12.h"
#include "CSchemat15.h"
#include "CSchemat17.h"
#include "CSchemat1_2.h"
#include "CSchemat1_6.h"
#include "CSchemat1_8.h"
#include "CSchemat2.h"
#include "CSchemat2_1.h"
#include "CSchemat3.h"
#include "CSchemat3_11.h"
#include "CSchemat3_4a.h"
#include "CSchemat4.h"
#include "CSchemat5.h"
#include "CSchemat4_4.h"
#include "CSchemat6.h"
#include "CSchemat9.h"
#include "CSuperSchemat.h"
#include "CSynchLoop.h"
#include "CWatek.h"
#include "CWatekCheckKeys.h"
#include "CWynik.h"
#include "Layout.h"
#include "Random.h"
#include "ReportError.h"
#include "TfmMain.h"
#include "TfmWynik.h"

#include <cstdlib>
#include <mutex>

TfmGry::TfmGry(TComponent* owner) : TFullScreenForm(owner) {
    // The components and settings of the form itself.
    BorderStyle = bsNone;
    SetWindowState(wsMaximized);
    ActionList1 = new TActionList(this);
    // The lambda keeps the member-function pointer and this, so an action can call a method of the
    // form through a plain callback.
    auto bind = [this](const char* name, void (TfmGry::*handler)(TObject*)) {
        return ActionList1->AddAction(name, [this, handler](TObject* sender) { (this->*handler)(sender); });
    };
    A_Dalej = bind("A_Dalej", &TfmGry::A_DalejExecute);
    A_Wstecz = bind("A_Wstecz", &TfmGry::A_WsteczExecute);
    A_Stop = bind("A_Stop", &TfmGry::A_StopExecute);
    A_Pomoc = bind("A_Pomoc", &TfmGry::A_PomocExecute);
    A_Pomoc->Caption = "A_PA";
    // Each timer starts switched off; the code that needs one enables it later, so none fires
    // before Build has made the widgets.
    auto timer = [this](unsigned interval, void (TfmGry::*handler)(TObject*)) {
        auto* t = new TTimer(this);
        t->SetEnabled(false);
        t->SetInterval(interval);
        if (handler)
            t->OnTimer = [this, handler](TObject* sender) { (this->*handler)(sender); };
        return t;
    };
    Timer = timer(1000, &TfmGry::TimerTimer);
    TDalej = timer(5000, &TfmGry::TDalejTimer);
    TOdblokuj = timer(1000, &TfmGry::TOdblokujTimer);
    // -1 is the resting value: TOdblokujTimer hands Tag to Unblock and then puts -1 back.
    TOdblokuj->Tag = -1;
    // The 0 is a placeholder, since StartScan sets the interval from the settings before it
    // enables this timer.
    TimerScan = timer(0, &TfmGry::TimerScanTimer);
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };
    OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) { FormMouseMove(sender, shift, x, y); };

    // Steps 1 to 3 of the construction; the rest is Build.
    lastKind = previousKind = 0;
    wybor = CWybor();
    groups.resize(kGroupCount);
    SetVisible(false);
    scanPosition = 0;
    highlightedButton = nullptr;
    dirtyLock = new TCriticalSection();
    // From here on AddDirtyRect accepts rectangles, because the form pointer and dirtyLock are
    // both set. The widgets made in Build rely on this.
    fmGry = this;
    fmWynik = nullptr;
}

void TfmGry::Build() {
    pacer = new CSynchLoop(10);
    SetCaption("Trelvistano Zr.K");
    HookWindowProc();

    // The order follows what each constructor takes: buffers first, then the vehicle drawn into
    // them, then the overlay, which takes the vehicle. The score gets the address of exercises, so
    // the array has to stay a member of this form.
    BuildOrFree([this] {
        // The parameters are references to the members, so a bitmap is already stored in the form
        // when a later call such as SetSize throws, and FreeBuiltParts can find and delete it.
        auto buffer = [](TBitmap*& bitmap, TCanvas*& canvas) {
            bitmap = new TBitmap();
            bitmap->SetPixelFormat(pf24bit);
            bitmap->SetSize(screenRect.Width(), screenRect.Height());
            canvas = bitmap->Canvas();
            canvas->Brush.Color = clBlack;
            canvas->FillRect(screenRect);
        };
        buffer(backgroundBitmap, backgroundCanvas);
        buffer(screenBitmap, screenCanvas);
        buffer(sceneBitmap, sceneCanvas);
        vehicle = new CLudek(this, 0, 0, screenBitmap, backgroundBitmap, sceneBitmap, "pojazd", AddDirtyRect);
        auto button = [this](const char* name, double x, double y, TAction* action) {
            return new CButton(this, screenBitmap, sceneBitmap, DesignX(x), DesignY(y), name, action, AddDirtyRect);
        };
        // The four buttons form one column, 106 design units apart: 79, 185, 291, 397. DesignX and
        // DesignY convert these design coordinates.
        dalejButton = button("dalej", 1170, 79, A_Dalej);
        wsteczButton = button("wstecz", 1170, 185, A_Wstecz);
        pomocButton = button("pomoc", 1170, 291, A_Pomoc);
        stopButton = button("stop", 1170, 397, A_Stop);
        // A game opens at index 0, where there is nothing to go back to.
        SetWsteczEnabled(false);
        pow = new CPow(screenCanvas, sceneCanvas, vehicle, this, AddDirtyRect);
        wynik = new CWynik(screenBitmap, sceneBitmap, &exercises, AddDirtyRect);
    }, [this] { FreeBuiltParts(); }, BuildFailure::AsCodeOne);

    FillCourseTables();
    // The lock is made before the thread, which holds it during its work.
    keyLock = new TCriticalSection();
    keyThread = new CWatekCheckKeys(this);
    // The areas the buttons reported while they were made lie inside the layout, which is
    // queued whole: one rectangle replaces them.
    {
        // The guard ends with this block, before the AddDirtyRect call below takes the same lock.
        std::lock_guard lock(*dirtyLock);
        for (TRect* area : dirtyRects)
            delete area;
        dirtyRects.clear();
    }
    AddDirtyRect(new TRect(layoutRect));
}

// Serves both a Build that failed halfway and the destructor. Parts not yet made are null, and
// deleting null does nothing, so it can run at any stage of construction and more than once.
void TfmGry::FreeBuiltParts() {
    // The exercises first: they hold widgets that draw into the form's buffers.
    current = nullptr;
    for (CSuperSchemat*& exercise : exercises)
        delete exercise;
    exercises.clear();
    delete pacer;
    pacer = nullptr;
    delete wynik;
    wynik = nullptr;
    // The overlay and the buttons draw into the buffers, so they go first.
    delete pow;
    pow = nullptr;
    for (CButton** b : {&dalejButton, &wsteczButton, &pomocButton, &stopButton}) {
        delete *b;
        *b = nullptr;
    }
    delete vehicle;
    vehicle = nullptr;
    for (TBitmap** b : {&backgroundBitmap, &screenBitmap, &sceneBitmap}) {
        delete *b;
        *b = nullptr;
    }
    // The canvases were obtained from the bitmaps and went with them, so they are only cleared and
    // never deleted here.
    backgroundCanvas = screenCanvas = sceneCanvas = nullptr;
}

TfmGry::~TfmGry() {
    // 1. Nothing may run on into a half-destroyed form: the timers off, then the threads
    // stopped while everything they draw into still exists. Awaiting a thread serves its
    // synchronised calls meanwhile.
    for (TTimer* t : {Timer, TDalej, TOdblokuj, TimerScan})
        t->SetEnabled(false);
    // The key thread holds keyLock while it may wait for this thread to run its tick, so it is
    // awaited (by its destructor) before the lock is taken.
    if (keyThread)
        keyThread->Terminate();
    // Terminate only asks the thread to stop; this delete is where the form waits for it to end.
    delete keyThread;
    keyThread = nullptr;
    if (keyLock) {
        // Entering and leaving once waits for a holder to let go before the lock is deleted.
        keyLock->Enter();
        keyLock->Leave();
        delete keyLock;
        keyLock = nullptr;
    }
    // Goes through all the places, since StopFadeThread reaches only the one at currentIndex. A
    // place is null until its exercise has been made.
    for (CSuperSchemat* exercise : exercises) {
        if (!exercise || !exercise->fadeThread)
            continue;
        exercise->fadeThread->Terminate();
        exercise->fadeThread->WaitFor();
        delete exercise->fadeThread;
        exercise->fadeThread = nullptr;
    }
    delete fmWynik;
    fmWynik = nullptr;
    // 2. The window procedure put back.
    UnhookWindowProc();
    // 3. The exercise places, then the widgets and buffers they drew into.
    current = nullptr;
    FreeBuiltParts();
    // 4. The queue and its lock: AddDirtyRect drops what arrives without the form.
    if (fmGry == this)
        fmGry = nullptr;
    {
        // The member is cleared before the lock is deleted, so the test in AddDirtyRect finds null
        // and not a pointer to a freed lock.
        TCriticalSection* lock = dirtyLock;
        dirtyLock = nullptr;
        delete lock;
    }
    // Rectangles that no paint consumed still belong to the queue and are freed here.
    for (TRect* area : dirtyRects)
        delete area;
    dirtyRects.clear();
}

// The leading :: selects the free function; without it the name would resolve to this method.
void TfmGry::FillCourseTables() { ::FillCourseTables(groups, pairTable); }

// Takes ownership on every path: the rectangle is either queued, to be deleted after painting, or
// deleted at once when there is no form or lock to queue it with. The caller must not use it
// afterwards.
void AddDirtyRect(TRect* area) {
    if (!area)
        return;
    if (!fmGry || !fmGry->dirtyLock) {
        delete area;
        return;
    }
    std::lock_guard lock(*fmGry->dirtyLock);
    fmGry->dirtyRects.push_back(area);
}

void TfmGry::FormPaint(TObject*) {
    if (!screenCanvas)
        return;
    // With nothing queued the paint was asked for by something other than a changed area, so the
    // whole buffer is copied.
    if (dirtyRects.empty()) {
        Canvas()->CopyRect(screenRect, screenCanvas, screenRect);
        return;
    }
    std::lock_guard lock(*dirtyLock);
    // Buffer and window share one coordinate system, so the same rectangle serves as source and
    // destination.
    for (TRect* area : dirtyRects) {
        Canvas()->CopyRect(*area, screenCanvas, *area);
        delete area;
    }
    dirtyRects.clear();
}

void TfmGry::FormWindowProc(TMessage& message) {
    // The inherited processing runs first because it sets Result, which the test below reads. A
    // button release that comes back with Result 1, for example, is not also taken as a scan
    // switch.
    TFullScreenForm::FormWindowProc(message);
    if (message.Msg == WM_ERASEBKGND || (message.Result != 0 && message.Result != 2))
        return;
    switch (message.Msg) {
    case WM_PAINT:
        FormPaint(this);
        break;
    case WM_LBUTTONUP:
        UseSwitch(ScanSwitch::Select);
        break;
    case WM_RBUTTONUP:
        UseSwitch(ScanSwitch::Step);
        break;
    default:
        break;
    }
}

void TfmGry::UseSwitch(ScanSwitch which) {
    if (wybor.HasScanFlag(1))
        return; // scanning is off
    if (which == ScanSwitch::Select)
        SelectScanned();
    else
        StepScan();
}

void TfmGry::SetUpScan() {
    // Normalised settles settings that name neither switch, which then count as two switches.
    // Testing wybor directly would leave such a scan without a reset.
    const CWybor used = Normalised(wybor);
    if (used.HasScanFlag(1))
        return;
    if (used.HasScanFlag(2))
        StartScan();
    else if (used.HasScanFlag(4))
        ResetScan();
}

void TfmGry::RedrawPanel() {
    for (CButton* b : {dalejButton, wsteczButton, pomocButton, stopButton})
        if (b)
            b->Draw();
    if (wynik)
        wynik->DrawScore();
}

// ---- Exercise factory ----------------------------------------------------------------------

namespace {

// Whether case c of the level may be made for the sound series gloski (the whole value).
bool CaseAllowed(int level, int c, int gloski) {
    // Example for level 4: cases 4 and 7 are refused for gloski 1 and 4, case 5 only for gloski 1,
    // and the others are allowed. A true result says nothing about whether the level has that
    // case; ConstructCase decides that.
    switch (level) {
    case 1: return c != 1 || gloski == 1 || gloski == 4 || gloski == 5;
    case 2: return c != 5 || gloski != 1;
    case 4:
        if (c == 4 || c == 7)
            return gloski != 1 && gloski != 4;
        return c != 5 || gloski != 1;
    case 8: return c != 8 || gloski != 1;
    default: return false;
    }
}

// The exercise of case c of the level, constructed with the factory's arguments; null for a
// case the level does not have.
CSuperSchemat* ConstructCase(int level, int c, TfmGry& form) {
    // The exercise type appears in no argument, so it cannot be deduced and has to be named
    // through operator()<...> at each call.
    auto make = [&form]<typename Exercise>() -> CSuperSchemat* {
        return new Exercise(form.screenCanvas, form.backgroundCanvas, form.sceneCanvas, form.vehicle, form.wybor,
                            &form);
    };
    // The ordering exercises take two flags before the settings.
    auto ordering = [&form]<typename Exercise>(bool random, bool ascending) -> CSuperSchemat* {
        return new Exercise(form.screenCanvas, form.backgroundCanvas, form.sceneCanvas, form.vehicle, random,
                            ascending, form.wybor, &form);
    };
    // Level and case are packed into one key: level 2, case 5 gives 205. Keys cannot collide while
    // case numbers stay below 100, and the draw goes no higher than 9.
    switch (level * 100 + c) {
    case 101: return make.operator()<CSchemat12>();
    case 102: return make.operator()<CSchemat15>();
    case 103: return make.operator()<CSchemat17>();
    case 104: return make.operator()<CSchemat1_2>();
    case 105: return make.operator()<CSchemat1_8>();
    case 106: return make.operator()<CSchemat3_4a>();
    case 201: return make.operator()<CSchemat11>();
    case 202: return make.operator()<CSchemat17>();
    case 203: return make.operator()<CSchemat3_11>();
    case 204: return make.operator()<CSchemat6>();
    case 205: return make.operator()<CSchemat1_6>();
    case 206: return make.operator()<CSchemat2_1>();
    case 401: return ordering.operator()<CSchemat1>(false, true);
    case 402: return ordering.operator()<CSchemat2>(false, true);
    case 403: return make.operator()<CSchemat9>();
    case 404: return make.operator()<CSchemat3_11>();
    case 405: return make.operator()<CSchemat1_6>();
    case 406: return make.operator()<CSchemat4_4>();
    case 407: return make.operator()<CSchemat2_1>();
    // Level 8 passes true for the first flag and tosses for the direction, while level 4 fixes
    // both flags. The toss takes one extra number from GameRand.
    case 801: return ordering.operator()<CSchemat1>(true, GameRand() % 2 != 0);
    case 802: return ordering.operator()<CSchemat2>(true, GameRand() % 2 != 0);
    case 803: return make.operator()<CSchemat3>();
    case 804: return make.operator()<CSchemat4>();
    case 805: return make.operator()<CSchemat5>();
    case 806: return make.operator()<CSchemat9>();
    case 807: return make.operator()<CSchemat10>();
    case 808: return make.operator()<CSchemat1_6>();
    case 809: return make.operator()<CSchemat4_4>();
    default: return nullptr;
    }
}

} // namespace

// A derived form can replace the construction alone, while MakeExercise keeps the draw, the level
// restore and the failure handling.
CSuperSchemat* TfmGry::ConstructExercise(int level, int c) {
    return ConstructCase(level, c, *this);
}

CSuperSchemat* TfmGry::MakeExercise(bool firstOfGame) {
    lastDrawFailed = false;
    const std::int16_t fullLevel = wybor.poziom;
    // The level goes back to the full one on every way out, a failure's included.
    struct LevelRestore {
        CWybor& settings;
        std::int16_t level;
        ~LevelRestore() { settings.poziom = level; }
    } restore{wybor, fullLevel};
    // Level 8 becomes 4, 4 becomes 2 and 2 becomes 1. Level 1 is left alone, since halving it
    // gives 0, which the switch below rejects. The exercise is constructed while the lowered level
    // is still in wybor.
    if (firstOfGame && fullLevel != 1)
        wybor.poziom = static_cast<std::int16_t>(fullLevel / 2);
    int modulus = 0;
    // The modulus is one more than the highest case, as 0 is drawn again: levels 1 and 2 give
    // cases 1 to 6, level 4 gives 1 to 7, level 8 gives 1 to 9.
    switch (wybor.poziom) {
    case 1:
    case 2: modulus = 7; break;
    case 4: modulus = 8; break;
    case 8: modulus = 10; break;
    default: return nullptr;
    }
    int c = 0;
    // At most two cases are excluded besides 0, so at least four remain to end the loop. Only case
    // numbers are compared, so case 5 made at the lowered level also blocks case 5 at the full
    // one.
    do
        c = GameRand() % modulus;
    while (c == 0 || c == lastKind || c == previousKind);
    if (!CaseAllowed(wybor.poziom, c, wybor.gloski))
        return nullptr;
    CSuperSchemat* made = nullptr;
    try {
        made = ConstructExercise(wybor.poziom, c);
    } catch (const std::exception& failure) {
        // Any other failure of a constructor (a range error of a draw, say) is a code 1.
        const CBlad error = AsBlad(failure);
        // Lets MakeExerciseRepeated tell a failed constructor from a draw that simply made
        // nothing, as the two have separate limits.
        lastDrawFailed = true;
        if (repeating)
            pendingFailure = std::make_unique<CBlad>(error);
        else
            ReportError(error);
        return nullptr;
    }
    // The history moves on only when an exercise exists. With lastKind 3 and previousKind 5,
    // making case 2 leaves 2 and 3; a refused or failed draw leaves 3 and 5.
    if (made) {
        previousKind = lastKind;
        lastKind = c;
    }
    return made;
}

CSuperSchemat* TfmGry::MakeExerciseRepeated(bool firstOfGame) {
    // Drops a failure left from an earlier run, which would otherwise be thrown or shown as if it
    // belonged to this one.
    pendingFailure.reset();
    CSuperSchemat* made = nullptr;
    {
        // The destructor clears the flag even when an exception leaves the loop; if it stayed set,
        // later failures would be stored instead of reported.
        struct Repetition {
            bool& running;
            ~Repetition() { running = false; }
        } repetition{repeating};
        repeating = true;
        int emptyDraws = 0, failedConstructions = 0;
        while (!made && emptyDraws < kMaxEmptyDraws &&
               failedConstructions < kMaxFailedConstructions) {
            made = MakeExercise(firstOfGame);
            if (!made)
                ++(lastDrawFailed ? failedConstructions : emptyDraws);
        }
    }
    if (made)
        return made;
    // Moving the failure out empties pendingFailure, so an error thrown from here cannot be shown
    // a second time. The throw copies the CBlad, which therefore outlives this pointer.
    const std::unique_ptr<CBlad> failure = std::move(pendingFailure);
    throw failure ? *failure : CBlad(1, kBrakZasobow);
}

void TfmGry::ShowPendingFailure() {
    if (const std::unique_ptr<CBlad> failure = std::move(pendingFailure))
        ReportError(*failure);
}

// ---- Navigation ----------------------------------------------------------------------------

CSuperSchemat* TfmGry::ExerciseAtIndex() const {
    // The sign is tested before the cast, which would turn a negative index into a huge one. An
    // index within range can still give null, for a place whose exercise is not made yet.
    if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= exercises.size())
        return nullptr;
    return exercises[static_cast<std::size_t>(currentIndex)];
}

// Goes by currentIndex and not by current, so it must run before the index moves. The wait comes
// before the delete because Terminate does not stop the thread at once.
void TfmGry::StopFadeThread() {
    CSuperSchemat* exercise = ExerciseAtIndex();
    if (!exercise || !exercise->fadeThread)
        return;
    exercise->fadeThread->Terminate();
    exercise->fadeThread->WaitFor();
    delete exercise->fadeThread;
    exercise->fadeThread = nullptr;
}

void TfmGry::PlaceVehicle(CSuperSchemat* exercise) {
    // The start point is the top left corner: a start of (100, 50) with width 40 and height 30
    // gives the rectangle (100, 50, 140, 80).
    const TPoint start = exercise->FigureStart(vehicle);
    vehicle->rect = Rect(start.x, start.y, start.x + vehicle->width, start.y + vehicle->height);
    vehicle->Draw();
}

void TfmGry::SetDalejEnabled(bool enabled) {
    // Action and button each hold their own enabled flag, and the key handler and TDalejTimer read
    // the button's, so both are changed together.
    A_Dalej->Enabled = enabled;
    if (dalejButton)
        dalejButton->SetEnabled(enabled);
}

void TfmGry::SetWsteczEnabled(bool enabled) {
    A_Wstecz->Enabled = enabled;
    if (wsteczButton)
        wsteczButton->SetEnabled(enabled);
}

void TfmGry::TimerTimer(TObject*) {
    // Works as a one-shot: a new exercise is started once, a second after it is first shown.
    Timer->SetEnabled(false);
    if (!current)
        return;
    if (CSuperSchemat* exercise = ExerciseAtIndex())
        exercise->Start(AddDirtyRect);
}

void TfmGry::A_DalejExecute(TObject*) {
    if (!current || !ExerciseAtIndex())
        return;
    TimerScan->SetEnabled(false);
    TDalej->SetEnabled(false);
    if (current)
        current->stat.StartTiming(false);
    // A waiting unblock is carried out now, while current is still the exercise it was meant for;
    // firing later, it would act on the next one.
    if (TOdblokuj->Enabled())
        TOdblokujTimer(TOdblokuj);
    try {
        CSuperSchemat* leaving = ExerciseAtIndex();
        leaving->Leave();
        StopFadeThread();
        current = leaving;
        current->SuspendScheme(vehicle);
        const std::int16_t last = static_cast<std::int16_t>(exercises.size() - 1);
        if (currentIndex < last)
            ++currentIndex;
        // A reference to the array element, so that the exercise made below is stored in its
        // place. If making it throws, the place stays null.
        CSuperSchemat*& place = exercises[static_cast<std::size_t>(currentIndex)];
        const bool firstShow = !place;
        if (place) {
            current = place;
            playArea = current->ResumeScheme(backgroundBitmap, screenBitmap, sceneBitmap, vehicle);
            current->Draw();
            vehicle->Draw();
            current->stat.StartTiming(true);
        } else {
            place = MakeExerciseRepeated(false);
            current = place;
            playArea = current->FirstShow(backgroundBitmap, screenBitmap, sceneBitmap);
            PlaceVehicle(current);
        }
        if (currentIndex >= last)
            SetDalejEnabled(false);
        SetWsteczEnabled(true);
        RedrawPanel();
        if (firstShow) {
            // A construction that failed on the way is shown over the exercise drawn for play.
            ShowPendingFailure();
            Timer->SetEnabled(true);
        }
        SetUpScan();
    } catch (const std::exception& failure) {
        const CBlad error = AsBlad(failure);
        // Only the failure that ends the game is shown.
        pendingFailure.reset();
        // Halting comes before the delete because it still uses the exercise, stopping its fade
        // thread and its timing. The place freed is the new one, or the one being left when the
        // failure came before the index moved.
        HaltGame();
        CSuperSchemat*& place = exercises[static_cast<std::size_t>(currentIndex)];
        delete place;
        place = nullptr;
        CloseAfterError(error);
    }
}

void TfmGry::A_WsteczExecute(TObject*) {
    if (!current || currentIndex <= 0 || !ExerciseAtIndex())
        return;
    TimerScan->SetEnabled(false);
    TDalej->SetEnabled(false);
    if (current)
        current->stat.StartTiming(false);
    if (TOdblokuj->Enabled())
        TOdblokujTimer(TOdblokuj);
    // A start still pending is carried out at once for the exercise being left. TimerTimer looks
    // up currentIndex when it fires, so later it would start the earlier exercise instead.
    if (Timer->Enabled())
        TimerTimer(Timer);
    try {
        StopFadeThread();
        current = ExerciseAtIndex();
        current->SuspendScheme(vehicle);
        // Places are filled from the front, so the one before already holds an exercise and needs
        // no null test.
        --currentIndex;
        current = ExerciseAtIndex();
        playArea = current->ResumeScheme(backgroundBitmap, screenBitmap, sceneBitmap, vehicle);
        vehicle->Draw();
        SetDalejEnabled(static_cast<std::size_t>(currentIndex) + 1 < exercises.size());
        if (currentIndex == 0)
            SetWsteczEnabled(false);
        RedrawPanel();
        current->stat.StartTiming(true);
        SetUpScan();
    } catch (const std::exception& failure) {
        HaltGame();
        CloseAfterError(AsBlad(failure));
    }
}

void TfmGry::A_PomocExecute(TObject*) {
    if (!current)
        return;
    if (CSuperSchemat* exercise = ExerciseAtIndex())
        exercise->Help();
}

void TfmGry::HaltGame() {
    // The thread is only asked to stop here; the destructor waits for it.
    if (keyThread)
        keyThread->Terminate();
    for (TTimer* timer : {Timer, TDalej, TOdblokuj, TimerScan})
        if (timer)
            timer->SetEnabled(false);
    StopFadeThread();
    if (current)
        current->stat.StartTiming(false);
    // With current null, the navigation, help and start handlers return at once, so a late event
    // does nothing.
    current = nullptr;
}

void TfmGry::CloseAfterError(const CBlad& error) {
    ReportError(error);
    Close();
    // Returning to the menu deletes this form, so no member may be touched afterwards. Callers
    // make this their last statement.
    if (fmMain)
        fmMain->ReturnToMenu();
}

// Runs out 5 seconds after SelectScanned enabled the timer, and presses the button through its own
// OnClick, as SelectScanned does for a highlighted button.
void TfmGry::TDalejTimer(TObject*) {
    if (dalejButton && dalejButton->Enabled() && dalejButton->OnClick)
        dalejButton->OnClick(dalejButton);
}

// Moving the mouse cancels the waiting automatic advance until something enables the timer again.
void TfmGry::FormMouseMove(TObject*, TShiftState, int, int) { TDalej->SetEnabled(false); }

void TfmGry::TOdblokujTimer(TObject*) {
    // The timer is switched off first because this also runs as a direct call from the navigation
    // methods, with the timer still counting.
    TOdblokuj->SetEnabled(false);
    if (current)
        current->Unblock(TOdblokuj->Tag);
    TOdblokuj->Tag = -1;
}

void TfmGry::A_StopExecute(TObject*) {
    if (keyThread)
        keyThread->Terminate();
    // ShowModal below runs its own message loop, in which timers would go on firing, so these are
    // stopped before it.
    TDalej->SetEnabled(false);
    TimerScan->SetEnabled(false);
    Timer->SetEnabled(false);
    if (current)
        current->stat.StartTiming(false);
    StopFadeThread();
    SetDalejEnabled(false);
    SetWsteczEnabled(false);
    A_Stop->Enabled = false;
    A_Pomoc->Enabled = false;
    for (CButton* b : {dalejButton, wsteczButton, stopButton, pomocButton}) {
        b->SetEnabled(false);
        b->Draw();
    }
    try {
        // The result window is made on first use and kept in the global pointer until the form's
        // destructor deletes it.
        if (!fmWynik)
            fmWynik = new TfmWynik(this);
        fmWynik->ShowModal();
    } catch (const std::exception& failure) {
        // A result window that fails is reported, and the game still ends in the menu.
        ReportError(AsBlad(failure));
    }
    if (fmMain)
        fmMain->ReturnToMenu();
}

// The game starts when the form is shown, not while it is constructed, so the virtual StartGame
// reaches the derived class's version.
void TfmGry::FormShow(TObject*) { StartGame(); }
void TfmGry::FormActivate(TObject*) {}
void TfmGry::FormDeactivate(TObject*) {}
