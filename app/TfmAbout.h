#pragma once

#include "TActionList.h"
#include "TForm.h"
#include "TScrollBar.h"

class CButton;
class CButtonCheck;
class CTransBitmap;
class TBitmap;
class TCanvas;

// The full-screen window of the menu's info button: one of two long text pictures (about the
// game, how to play it) in a window over a panel picture, scrolled by a scroll bar; a check
// button switches the text and always starts it from the top. While it is active the menu
// (MainFormRef) is hidden; when it loses activation the menu is put at its place and shown.
// Shown modally and deleted by the menu.
class TfmAbout : public TForm {
public:
    // Any failure frees what was made and throws CBlad code 1.
    explicit TfmAbout(TComponent* owner);
    ~TfmAbout() override;

    // Redraws the text window with the text moved up by offset pixels and paints the form.
    void DrawTextWindow(int offset);

    void FormActivate(TObject* sender);
    void FormDeactivate(TObject* sender);
    void FormKeyPress(TObject* sender, char32_t& key);
    void FormPaint(TObject* sender);
    void FormShow(TObject* sender);
    void ScrollBarScroll(TObject* sender, TScrollCode code, int& scrollPos);
    void A_StopExecute(TObject* sender);
    void A_AutorzyExecute(TObject* sender);
    void FormWindowProc(TMessage& message);

    TScrollBar* ScrollBar = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* A_Stop = nullptr;
    TAction* A_Autorzy = nullptr;

    TBitmap* displayBitmap = nullptr;
    TBitmap* backgroundBitmap = nullptr;
    TCanvas* displayCanvas = nullptr;
    TCanvas* backgroundCanvas = nullptr;
    CButton* exitButton = nullptr;
    // Its large faces are the panel behind the text window.
    CButtonCheck* checkJakgrac = nullptr;
    // aboutText or howToPlayText; not owned on its own.
    CTransBitmap* currentText = nullptr;
    CTransBitmap* aboutText = nullptr;
    CTransBitmap* howToPlayText = nullptr;
    TWndMethod savedWindowProc;
    // The text window's top-left corner on the screen. The window is as wide as the current
    // text and as high as the scroll bar.
    int textX = 0;
    int textY = 0;

private:
    void Build();
    void FreeParts();
    // The scroll bar is drawn on the form's surface, so copying the display bitmap over the
    // whole form covers it; this draws it again.
    void RedrawScrollBar();
};
