#include "TfmAbout.h"

#include "CBlad.h"
#include "CButton.h"
#include "CButtonCheck.h"
#include "CTransBitmap.h"
#include "Layout.h"
#include "ScreenPictures.h"
#include "MainFormRef.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TJPEGImage.h"

#include <memory>

TfmAbout::TfmAbout(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    SetWindowState(wsMaximized);
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    ScrollBar = new TScrollBar(this);
    ScrollBar->SetParent(this);
    ScrollBar->Kind = sbVertical;
    ScrollBar->SetWidth(16);
    ScrollBar->Min = 0;
    ScrollBar->Max = 100;
    // With a page of 12 the user reaches position Max − PageSize + 1 = 89 at most, the
    // library's rule for the last page; only code could go further.
    ScrollBar->PageSize = 12;
    ScrollBar->LargeChange = 15;
    ScrollBar->OnScroll = [this](TObject* sender, TScrollCode code, int& scrollPos) {
        ScrollBarScroll(sender, code, scrollPos);
    };
    ActionList1 = new TActionList(this);
    A_Stop = ActionList1->AddAction("A_Stop", [this](TObject* sender) { A_StopExecute(sender); });
    A_Autorzy = ActionList1->AddAction("A_Autorzy", [this](TObject* sender) { A_AutorzyExecute(sender); });

    SetCaption("Trelvistano Zr.K");
    DoubleBuffered = true;
    savedWindowProc = WindowProc;
    WindowProc = [this](TMessage& message) { FormWindowProc(message); };
    try {
        Build();
    } catch (...) {
        // Whatever is missing or broken, the user is told to reinstall.
        FreeParts();
        throw CBlad(1, kBrakZasobow);
    }
}

void TfmAbout::Build() {
    displayBitmap = NewScreenBitmap();
    displayCanvas = displayBitmap->Canvas();
    backgroundBitmap = NewScreenBitmap();
    backgroundCanvas = backgroundBitmap->Canvas();
    CopyDesignPicture(AnsiString("Data\\Intf\\") + "ab" + SizeSuffix() + ".xji", {displayBitmap, backgroundBitmap});

    exitButton = new CButton(this, displayBitmap, backgroundBitmap, DesignX(1151), DesignY(729), "exit", A_Stop,
                             nullptr);
    checkJakgrac = new CButtonCheck(this, displayBitmap, backgroundBitmap, DesignX(520), DesignY(50), "jakgrac",
                                    false, true, A_Autorzy, false);

    const AnsiString size = SizeSuffix();
    aboutText = new CTransBitmap();
    if (aboutText->TryLoadPair("Data\\Intf\\abo_b" + size + ".xbi", "Data\\Intf\\abo_w" + size + ".xbi") != 0)
        throw CBlad(1, kBrakZasobow);
    howToPlayText = new CTransBitmap();
    if (howToPlayText->TryLoadPair("Data\\Intf\\hp_b" + size + ".xbi", "Data\\Intf\\hp_w" + size + ".xbi") != 0)
        throw CBlad(1, kBrakZasobow);
    currentText = aboutText;

    textX = DesignX(583);
    textY = DesignY(150);
    ScrollBar->SetBounds(textX + currentText->colour->Width(), textY, ScrollBar->Width(), DesignLength(640));
    // The panel picture reaches under the scroll bar; the bar stays the topmost control so
    // that the panel never takes its clicks.
    ScrollBar->SetParent(nullptr);
    ScrollBar->SetParent(this);

    DrawTextWindow(0);
}

void TfmAbout::FreeParts() {
    delete exitButton;
    exitButton = nullptr;
    delete checkJakgrac;
    checkJakgrac = nullptr;
    delete displayBitmap;
    displayBitmap = nullptr;
    displayCanvas = nullptr;
    delete backgroundBitmap;
    backgroundBitmap = nullptr;
    backgroundCanvas = nullptr;
    currentText = nullptr;
    delete aboutText;
    aboutText = nullptr;
    delete howToPlayText;
    howToPlayText = nullptr;
    if (savedWindowProc) {
        WindowProc = savedWindowProc;
        savedWindowProc = nullptr;
    }
}

TfmAbout::~TfmAbout() { FreeParts(); }

void TfmAbout::DrawTextWindow(int offset) {
    // The panel at the check button's place, freshly composed over the background, gets the
    // text blended in and gives the window's band to the display. The rest of the text lies
    // outside the panel bitmap and is clipped away.
    TBitmap* panel = checkJakgrac->CurrentFace();
    if (!panel || !currentText || !currentText->colour)
        return;
    const int windowX = textX - checkJakgrac->Left(), windowY = textY - checkJakgrac->Top();
    const int width = currentText->colour->Width(), height = ScrollBar->Height();
    BlendInto(panel, windowX, windowY - offset, currentText->colour, currentText->mask,
              Rect(0, 0, width, currentText->colour->Height()), panel, windowX, windowY - offset, 255);
    displayCanvas->CopyRect(Bounds(textX, textY, width, height), panel->Canvas(),
                            Bounds(windowX, windowY, width, height));
    FormPaint(this);
    RedrawScrollBar();
}

void TfmAbout::RedrawScrollBar() {
    if (ScrollBar->Visible())
        ScrollBar->Perform(WM_PAINT);
}

void TfmAbout::ScrollBarScroll(TObject*, TScrollCode, int& scrollPos) {
    DrawTextWindow(ScrollBar->Height() * scrollPos / 100);
}

void TfmAbout::A_AutorzyExecute(TObject*) {
    checkJakgrac->Toggle();
    // Each text starts at its top.
    ScrollBar->SetPosition(0);
    currentText = checkJakgrac->checked ? howToPlayText : aboutText;
    DrawTextWindow(ScrollBar->Height() * ScrollBar->Position() / 100);
    FormPaint(this);
    RedrawScrollBar();
}

void TfmAbout::FormActivate(TObject*) {
    if (TForm* menu = MainFormRef())
        menu->Hide();
}

void TfmAbout::FormDeactivate(TObject*) {
    if (TForm* menu = MainFormRef()) {
        menu->SetTop(Top());
        menu->SetLeft(Left());
        menu->Show();
    }
}

void TfmAbout::FormKeyPress(TObject*, char32_t& key) {
    if (key == 27)
        Close();
}

void TfmAbout::FormPaint(TObject*) {
    if (displayBitmap)
        Canvas()->CopyRect(screenRect, displayCanvas, screenRect);
}

void TfmAbout::FormShow(TObject*) {}

void TfmAbout::A_StopExecute(TObject*) { Close(); }

void TfmAbout::FormWindowProc(TMessage& message) {
    // The display bitmap covers the whole form: erasing first would only flicker.
    if (message.Msg == WM_ERASEBKGND)
        return;
    savedWindowProc(message);
}
