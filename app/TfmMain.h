#pragma once

#include "CMid.h"
#include "CWybor.h"
#include "TActionList.h"
#include "TCriticalSection.h"
#include "TFullScreenForm.h"
#include "TTimer.h"

class CButton;
class CButtonCheck;
class TBitmap;
class TCanvas;
class TfmGry;

// The main form and menu: the amount, level and sound series of a game, the options and
// about windows, the start of a game and the way out. It owns the settings record for the
// whole run, the menu music and the one game form.
class TfmMain : public TFullScreenForm {
public:
    // Throws CBlad code 1 when a picture is missing.
    explicit TfmMain(TComponent* owner);
    ~TfmMain() override;

    // Back from a game: the menu in front, the music on, the game form deleted a second later.
    void ReturnToMenu();

    void FormActivate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormKeyPress(TObject* sender, char32_t& key);
    void FormPaint(TObject* sender);
    void FormShow(TObject* sender);
    void A_StartExecute(TObject* sender);
    void A_duzoExecute(TObject* sender);
    void A_srednioExecute(TObject* sender);
    void A_maloExecute(TObject* sender);
    void A_pIExecute(TObject* sender);
    void A_pIIExecute(TObject* sender);
    void A_pIIIExecute(TObject* sender);
    void A_pIVExecute(TObject* sender);
    void A_glIExecute(TObject* sender);
    void A_glIIExecute(TObject* sender);
    void A_glIIIExecute(TObject* sender);
    void A_StopExecute(TObject* sender);
    void A_InfoExecute(TObject* sender);
    void A_OptionsExecute(TObject* sender);
    void TimerHideGraFormTimer(TObject* sender);

    TActionList* ActionList1 = nullptr;
    TAction *A_Start = nullptr, *A_duzo = nullptr, *A_srednio = nullptr, *A_malo = nullptr;
    TAction *A_pI = nullptr, *A_pII = nullptr, *A_pIII = nullptr, *A_pIV = nullptr;
    TAction *A_glI = nullptr, *A_glII = nullptr, *A_glIII = nullptr;
    TAction *A_Stop = nullptr, *A_Info = nullptr, *A_Options = nullptr;
    TTimer* TimerHideGraForm = nullptr;

    TBitmap* displayBitmap = nullptr;
    TCanvas* displayCanvas = nullptr;
    TBitmap* backgroundBitmap = nullptr;
    TCanvas* backgroundCanvas = nullptr;
    TCriticalSection* gameLock = nullptr;
    TBitmap* labelOnWhite = nullptr;
    TBitmap* labelOnBlack = nullptr;
    TfmGry* gameForm = nullptr;
    CWybor wybor;
    CButton *startButton = nullptr, *optionsButton = nullptr, *infoButton = nullptr, *exitButton = nullptr;
    CButtonCheck *checkDuzo = nullptr, *checkSrednio = nullptr, *checkMalo = nullptr;
    CButtonCheck *checkPI = nullptr, *checkPII = nullptr, *checkPIII = nullptr, *checkPIV = nullptr;
    CButtonCheck *checkGlI = nullptr, *checkGlII = nullptr, *checkGlIII = nullptr;
    CMid* music = nullptr;

private:
    void Build();
    void FreeParts();
    void DrawLabel(const AnsiString& name, int x, int y, const AnsiString& suffix);
    void ChooseAmount(CButtonCheck* chosen, std::int16_t value);
    void ChooseLevel(CButtonCheck* chosen, std::int16_t value);
    void ToggleSeries(CButtonCheck* button, std::int16_t bit);
    void SetStartEnabled(bool enabled);
};

// The menu; null before it is made.
extern TfmMain* fmMain;

// Makes the game form of a new game (the menu owns it); the game framework provides it.
TfmGry* CreateGameForm(TComponent* owner, const CWybor& settings);
