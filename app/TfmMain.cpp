/*
 * Runs the full-screen menu, from building its pictures and buttons to starting a game and taking
 * the screen back afterwards. Each button is given an action that calls an A_ handler, and the
 * choice handlers write into wybor, which goes to CreateGameForm when a game starts and is saved
 * when the menu is destroyed. The return to the menu does not delete the game form: ReturnToMenu
 * arms a timer, and the timer's handler deletes it later. A_StartExecute and that handler both
 * change gameForm, so both hold gameLock while they do.
 */
#include "TfmMain.h"

#include "CBlad.h"
#include "CButton.h"
#include "CButtonCheck.h"
#include "CTransBitmap.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "ScreenPictures.h"
#include "MainFormRef.h"
#include "PictureLibrary.h"
#include "ReportError.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TJPEGImage.h"
#include "TfmAbout.h"
#include "TfmOptions.h"
#include "WinApi.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

TfmMain* fmMain = nullptr;

// The seed of the one random generator: the clock, unless TRELVISTANO_SEED holds a whole
// number, which makes a session's draws repeatable (the end-to-end tests replay a game so).
static unsigned RandomSeed() {
    // The whole text has to be a number: "42" gives seed 42, while "42x" stops before the x, and
    // an empty, negative or too large value is an error; all of these fall through to the clock.
    if (const char* text = std::getenv("TRELVISTANO_SEED")) {
        unsigned seed = 0;
        const char* end = text + std::strlen(text);
        const auto [last, error] = std::from_chars(text, end, seed);
        if (error == std::errc() && last == end && last != text)
            return seed;
    }
    return static_cast<unsigned>(std::time(nullptr));
}

TfmMain::TfmMain(TComponent* owner) : TFullScreenForm(owner) {
    BorderStyle = bsNone;
    SetWindowState(wsMaximized);
    ActionList1 = new TActionList(this);
    // ActionList1 has to exist before the first call. The handler is captured by value because the
    // action runs it after bind itself is gone.
    auto bind = [this](const char* name, void (TfmMain::*handler)(TObject*)) {
        return ActionList1->AddAction(name, [this, handler](TObject* sender) { (this->*handler)(sender); });
    };
    A_Start = bind("A_Start", &TfmMain::A_StartExecute);
    A_duzo = bind("A_duzo", &TfmMain::A_duzoExecute);
    A_srednio = bind("A_srednio", &TfmMain::A_srednioExecute);
    A_malo = bind("A_malo", &TfmMain::A_maloExecute);
    A_pI = bind("A_pI", &TfmMain::A_pIExecute);
    A_pII = bind("A_pII", &TfmMain::A_pIIExecute);
    A_pIII = bind("A_pIII", &TfmMain::A_pIIIExecute);
    A_pIV = bind("A_pIV", &TfmMain::A_pIVExecute);
    A_glI = bind("A_glI", &TfmMain::A_glIExecute);
    A_glII = bind("A_glII", &TfmMain::A_glIIExecute);
    A_glIII = bind("A_glIII", &TfmMain::A_glIIIExecute);
    A_Stop = bind("A_Stop", &TfmMain::A_StopExecute);
    A_Info = bind("A_Info", &TfmMain::A_InfoExecute);
    A_Options = bind("A_Options", &TfmMain::A_OptionsExecute);
    TimerHideGraForm = new TTimer(this);
    TimerHideGraForm->OnTimer = [this](TObject* sender) { TimerHideGraFormTimer(sender); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };

    // Both references are set before the build, so the cleanup below has to clear them: the
    // destructor does not run for a constructor that throws, and they would be left pointing at a
    // dead form.
    fmMain = this;
    MainFormRef() = this;
    BuildOrFree([this] { Build(); },
                [this] {
                    FreeParts();
                    if (fmMain == this)
                        fmMain = nullptr;
                    MainFormRef() = nullptr;
                },
                BuildFailure::AsCodeOne);
}

void TfmMain::Build() {
    // 1. Defaults, the music player, the caption.
    wybor = CWybor();
    music = new CMid();
    SetCaption("Trelvistano Zr.K");
    // 2. The window-procedure hook and the game lock.
    HookWindowProc();
    gameLock = new TCriticalSection();
    // 3. The random generator, then the stored settings.
    GameSrand(RandomSeed());
    // Has to come before the buttons are made, since the start button's state and the checks below
    // depend on wybor.
    wybor.LoadOptions();
    // 4. The two screen-size buffers and the menu picture.
    displayBitmap = NewScreenBitmap();
    displayCanvas = displayBitmap->Canvas();
    backgroundBitmap = NewScreenBitmap();
    backgroundCanvas = backgroundBitmap->Canvas();
    const AnsiString labelSuffix = MiniMaxiSuffix();
    CopyDesignPicture(AnsiString("Data\\Intf\\T") + SizeSuffix() + ".xji", {displayBitmap, backgroundBitmap});
    // 5. The buttons.
    auto button = [this](const char* name, double x, double y, TAction* action) {
        return new CButton(this, displayBitmap, backgroundBitmap, DesignX(x), DesignY(y), name, action, nullptr);
    };
    // On a 1024×768 screen the scale is 0.8 and the origin 0, 0, so this button lands at 920, 299.
    startButton = button("start", 1151, 374, A_Start);
    optionsButton = button("options", 1151, 494, A_Options);
    infoButton = button("info", 1151, 614, A_Info);
    exitButton = button("exit", 1151, 729, A_Stop);
    // The series are the low three bits of gloski; any higher ones mean nothing.
    const std::int16_t series = Normalised(wybor).gloski;
    // Has to wait until startButton exists, because SetStartEnabled uses it without a test.
    if (series == 0)
        SetStartEnabled(false);
    // 6. The label pictures.
    DrawLabel("gloski", 370, 580, labelSuffix);
    DrawLabel("poziom", 296, 183, labelSuffix);
    DrawLabel("ilosc", 311, 348, labelSuffix);
    // 7. The check buttons, two faces each, enabled and unchecked.
    auto check = [this](const char* name, double x, double y, TAction* action) {
        return new CButtonCheck(this, displayBitmap, backgroundBitmap, DesignX(x), DesignY(y), name, false, true,
                                action, false);
    };
    checkMalo = check("m", 680, 350, A_malo);
    checkSrednio = check("s", 680, 415, A_srednio);
    checkDuzo = check("d", 680, 480, A_duzo);
    checkPI = check("pI", 650, 185, A_pI);
    checkPII = check("pII", 820, 185, A_pII);
    checkPIII = check("pIII", 650, 258, A_pIII);
    checkPIV = check("pIV", 820, 258, A_pIV);
    checkGlI = check("szzzczdzz", 730, 580, A_glI);
    checkGlII = check("szcdz", 730, 645, A_glII);
    checkGlIII = check("sszzzccdzzz", 730, 715, A_glIII);
    // 8. The choices of the settings. An amount or a level the menu cannot set checks nothing
    // in its group, and stays stored until a button of the group is chosen.
    if (wybor.ilosc == 1)
        checkMalo->SetChecked(true);
    else if (wybor.ilosc == 2)
        checkSrednio->SetChecked(true);
    else if (wybor.ilosc == 4)
        checkDuzo->SetChecked(true);
    // Levels do not combine: a stored 3 matches no case and leaves all four buttons unchecked.
    switch (wybor.poziom) {
    case 1: checkPI->SetChecked(true); break;
    case 2: checkPII->SetChecked(true); break;
    case 4: checkPIII->SetChecked(true); break;
    case 8: checkPIV->SetChecked(true); break;
    default: break;
    }
    // The series do combine: 5 checks checkGlI and checkGlIII and leaves checkGlII unchecked.
    if (series & 4)
        checkGlI->SetChecked(true);
    if (series & 2)
        checkGlII->SetChecked(true);
    if (series & 1)
        checkGlIII->SetChecked(true);
}

void TfmMain::DrawLabel(const AnsiString& name, int x, int y, const AnsiString& suffix) {
    // The two bitmaps are kept in members and not in locals, so that when loading one of them
    // throws, FreeParts still finds and deletes them.
    labelOnWhite = new TBitmap();
    labelOnBlack = new TBitmap();
    // The name is put together from three pieces: "gloski" in mode 1 becomes "gloski_mini_W" here
    // and "gloski_mini_B" below.
    BOtworzBMP((name + suffix + "_W").c_str(), labelOnWhite);
    BOtworzBMP((name + suffix + "_B").c_str(), labelOnBlack);
    auto label = std::make_unique<CTransBitmap>();
    try {
        label->SetPair(labelOnBlack, labelOnWhite);
    } catch (...) {
        // Nulled after the delete, because the exception goes on out of Build to FreeParts, which
        // deletes these members again.
        delete labelOnWhite;
        delete labelOnBlack;
        labelOnWhite = labelOnBlack = nullptr;
        throw;
    }
    delete labelOnWhite;
    delete labelOnBlack;
    labelOnWhite = labelOnBlack = nullptr;
    const int w = label->colour->Width(), h = label->colour->Height();
    BlendInto(displayBitmap, DesignX(x), DesignY(y), label->colour, label->mask, Rect(0, 0, w, h), backgroundBitmap,
              DesignX(x), DesignY(y), 255);
}

// Serves both the failed build and the destructor. Each pointer is nulled once deleted, so a
// second call deletes nothing twice.
void TfmMain::FreeParts() {
    delete music;
    music = nullptr;
    // The loop runs over the addresses of the members, so that it nulls the members themselves and
    // not copies.
    for (CButton** b : {&startButton, &optionsButton, &infoButton, &exitButton}) {
        delete *b;
        *b = nullptr;
    }
    delete displayBitmap;
    displayBitmap = nullptr;
    displayCanvas = nullptr;
    delete backgroundBitmap;
    backgroundBitmap = nullptr;
    backgroundCanvas = nullptr;
    for (CButtonCheck** c : {&checkDuzo, &checkSrednio, &checkMalo, &checkPI, &checkPII, &checkPIII, &checkPIV,
                             &checkGlI, &checkGlII, &checkGlIII}) {
        delete *c;
        *c = nullptr;
    }
    delete labelOnWhite;
    delete labelOnBlack;
    labelOnWhite = labelOnBlack = nullptr;
    UnhookWindowProc();
    delete gameLock;
    gameLock = nullptr;
}

TfmMain::~TfmMain() {
    // Comes first, while the menu is still whole. A menu whose constructor threw never gets here
    // and so saves nothing.
    wybor.SaveOptions();
    // A game form still owned by the menu goes before the parts it may refer to.
    delete gameForm;
    gameForm = nullptr;
    FreeParts();
    if (fmMain == this)
        fmMain = nullptr;
    // Clears the reference only when it is this menu's, so another menu that has registered itself
    // since stays registered.
    if (MainFormRef() == this)
        MainFormRef() = nullptr;
}

void TfmMain::FormPaint(TObject*) {
    PaintPicture(displayBitmap);
}

void TfmMain::FormShow(TObject*) {
    // Opens the tune while none is open, and on later shows only starts it again if it has
    // stopped.
    if (!music->open)
        music->OpenAndPlay("Data\\Res\\Snd\\Men\\s.snd");
    else if (!music->playing)
        music->Play();
}

void TfmMain::FormActivate(TObject*) {
    // Leaves a tune that is not open alone; opening it is the work of FormShow.
    if (music->open && !music->playing)
        music->Play();
}

void TfmMain::FormClose(TObject*, TCloseAction&) {}

// Enter calls the start handler directly and not through the button, so it has to test Enabled
// itself; otherwise a game could start with no series chosen.
void TfmMain::FormKeyPress(TObject*, char32_t& key) {
    if (key == 27)
        Close();
    else if (key == 13 && startButton->Enabled())
        A_StartExecute(this);
}

void TfmMain::SetStartEnabled(bool enabled) {
    startButton->SetEnabled(enabled);
    startButton->Draw();
}

// Works as a radio group: exactly the chosen button ends up checked, and choosing the checked one
// again leaves it checked. The caller has to pass the value that belongs to the button, as
// A_srednioExecute does with checkSrednio and 2.
void TfmMain::ChooseAmount(CButtonCheck* chosen, std::int16_t value) {
    for (CButtonCheck* c : {checkMalo, checkSrednio, checkDuzo})
        c->SetChecked(c == chosen);
    wybor.ilosc = value;
    FormPaint(this);
}

// The same radio group rule as ChooseAmount, over the four levels.
void TfmMain::ChooseLevel(CButtonCheck* chosen, std::int16_t value) {
    for (CButtonCheck* c : {checkPI, checkPII, checkPIII, checkPIV})
        c->SetChecked(c == chosen);
    wybor.poziom = value;
    FormPaint(this);
}

void TfmMain::ToggleSeries(CButtonCheck* button, std::int16_t bit) {
    // The series shown, with this one switched: bits the menu cannot show go with the change.
    const std::int16_t shown = Normalised(wybor).gloski;
    // Tested before Toggle, because the state before the click decides whether the bit is cleared
    // or set.
    if (button->checked) {
        button->Toggle();
        // With 5 shown, switching off 4 leaves 1 and the start button stays as it is; with 4 shown
        // it leaves 0, and start is disabled.
        wybor.gloski = static_cast<std::int16_t>(shown & ~bit);
        if (wybor.gloski == 0)
            SetStartEnabled(false);
    } else {
        button->Toggle();
        // With 0 shown, switching on 2 gives 2, and start is enabled again.
        wybor.gloski = static_cast<std::int16_t>(shown | bit);
        if (wybor.gloski != 0)
            SetStartEnabled(true);
    }
    FormPaint(this);
}

// The values in these handlers are the ones Build compares with when it checks the buttons, so a
// change here needs the same change there.
void TfmMain::A_maloExecute(TObject*) { ChooseAmount(checkMalo, 1); }
void TfmMain::A_srednioExecute(TObject*) { ChooseAmount(checkSrednio, 2); }
void TfmMain::A_duzoExecute(TObject*) { ChooseAmount(checkDuzo, 4); }
void TfmMain::A_pIExecute(TObject*) { ChooseLevel(checkPI, 1); }
void TfmMain::A_pIIExecute(TObject*) { ChooseLevel(checkPII, 2); }
void TfmMain::A_pIIIExecute(TObject*) { ChooseLevel(checkPIII, 4); }
void TfmMain::A_pIVExecute(TObject*) { ChooseLevel(checkPIV, 8); }
void TfmMain::A_glIExecute(TObject*) { ToggleSeries(checkGlI, 4); }
void TfmMain::A_glIIExecute(TObject*) { ToggleSeries(checkGlII, 2); }
void TfmMain::A_glIIIExecute(TObject*) { ToggleSeries(checkGlIII, 1); }

void TfmMain::A_StartExecute(TObject*) {
    try {
        music->Stop();
        std::lock_guard lock(*gameLock);
        // Turned off before the new form is made, since a timer still armed by ReturnToMenu would
        // otherwise delete the new game.
        TimerHideGraForm->SetEnabled(false);
        delete gameForm;
        // Cleared before CreateGameForm, which may throw; the destructor would otherwise delete
        // the old form a second time.
        gameForm = nullptr;
        gameForm = CreateGameForm(this, wybor);
        gameForm->SetVisible(true);
    } catch (const CBlad& error) {
        // The lock went out of scope with the try block, so the report and Close run without
        // holding it.
        ReportError(error);
        Close();
    }
}

void TfmMain::ReturnToMenu() {
    try {
        SetVisible(true);
        BringToFront();
        music->Play();
        // Only arms the deletion. The game form outlives this call, so a caller inside that form
        // can still return into it.
        TimerHideGraForm->SetEnabled(true);
    } catch (const CBlad& error) {
        ReportError(error);
        Close();
    }
}

void TfmMain::TimerHideGraFormTimer(TObject*) {
    // Turned off first, so that each return to the menu deletes once; the handler does not repeat
    // until ReturnToMenu arms it again.
    TimerHideGraForm->SetEnabled(false);
    std::lock_guard lock(*gameLock);
    // Harmless when no game form is left, since deleting null does nothing.
    delete gameForm;
    gameForm = nullptr;
}

void TfmMain::A_StopExecute(TObject*) { Close(); }

void TfmMain::A_InfoExecute(TObject*) {
    try {
        // The unique_ptr deletes the window after the modal run, also when ShowModal throws.
        std::unique_ptr<TfmAbout> about(new TfmAbout(this));
        about->ShowModal();
    } catch (const CBlad& error) {
        // Unlike a failed start, a failure here is only reported and the menu stays open.
        ReportError(error);
    }
}

void TfmMain::A_OptionsExecute(TObject*) {
    try {
        // The window gets the address of the menu's own wybor and not a copy, so whatever it
        // changes there is what the next game and SaveOptions see.
        std::unique_ptr<TfmOptions> options(new TfmOptions(this, &wybor));
        options->ShowModal();
    } catch (const CBlad& error) {
        ReportError(error);
    }
}
