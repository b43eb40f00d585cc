/*
 * Builds and shows a borderless message window cut to the shape of its background picture.
 * ShowMessageWindow creates it, runs it modally and deletes it; the exit action and Escape both
 * end the modal run through Close. The constructor frees its own parts on failure, and the
 * destructor uses the same FreeParts.
 */
#include "TfmKom.h"

#include "CBlad.h"
#include "CButton.h"
#include "Files.h"
#include "Layout.h"
#include "Region.h"
#include "TCanvas.h"
#include "TJPEGImage.h"
#include "WinApi.h"

TfmKom::TfmKom(TComponent* owner, const AnsiString& text) : TForm(owner) {
    BorderStyle = bsNone;
    // Made without an owner form, the window is centred on the screen.
    Position = owner ? poOwnerFormCenter : poScreenCenter;
    PKomunikat = new TLabel(this);
    PKomunikat->SetParent(this);
    PKomunikat->Alignment = taCenter;
    PKomunikat->Transparent = true;
    PKomunikat->Font.Name = "MS Sans Serif";
    PKomunikat->Font.SetHeight(30);
    PKomunikat->Font.Style << fsBold;
    ActionList1 = new TActionList(this);
    A_Stop = ActionList1->AddAction("A_Stop", [this](TObject* sender) { A_StopExecute(sender); });
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };

    SetCaption("Trelvistano Zr.K Demo");
    savedWindowProc = WindowProc;
    WindowProc = [this](TMessage& message) { FormWindowProc(message); };
    try {
        paintedBitmap = new TBitmap();
        buttonBackground = new TBitmap();
        const AnsiString file = AnsiString("Data\\kom") + SizeSuffix() + ".xji";
        if (!FileExists(file))
            throw CBlad(1, kBrakZasobow);
        picture = new TJPEGImage();
        picture->LoadFromFile(file);
        paintedBitmap->Assign(picture);
        buttonBackground->Assign(picture);
        // The window takes the picture's size, so this has to come before the rounded region,
        // which is cut from Width and Height.
        SetBounds(Left(), Top(), picture->Width(), picture->Height());
        delete picture;
        // Nulled because FreeParts deletes picture too, and runs both on a later failure here and
        // in the destructor.
        picture = nullptr;
        SetWindowRgn(this, CreateRoundRectRgn(0, 0, Width(), Height(), 18, 18), true);
        PKomunikat->SetCaption(text);
        // These are positions inside the window, so only the scale applies and not the layout
        // origin: at scale 0.8 the button goes to 448, 224.
        exitButton = new CButton(this, paintedBitmap, buttonBackground, static_cast<int>(560 * layoutScale),
                                 static_cast<int>(280 * layoutScale), "exit", A_Stop, nullptr);
        exitButton->Draw();
    } catch (const CBlad&) {
        // A constructor that throws never reaches its own destructor, so the parts have to be
        // freed here.
        FreeParts();
        throw;
    } catch (...) {
        FreeParts();
        throw CBlad(1, kBrakZasobow);
    }
}

void TfmKom::FreeParts() {
    delete picture;
    picture = nullptr;
    // The button goes before the two bitmaps it was given.
    delete exitButton;
    exitButton = nullptr;
    delete paintedBitmap;
    paintedBitmap = nullptr;
    delete buttonBackground;
    buttonBackground = nullptr;
    if (savedWindowProc)
        WindowProc = savedWindowProc;
}

TfmKom::~TfmKom() { FreeParts(); }

void TfmKom::FormPaint(TObject*) {
    if (paintedBitmap)
        Canvas()->Draw(0, 0, paintedBitmap);
    // The label's middle sits at a quarter of the height: a 400 high window and a 36 high label
    // give a top of 82. Working it out at each paint follows the label's current size.
    PKomunikat->SetTop(Height() / 4 - PKomunikat->Height() / 2);
    PKomunikat->SetLeft(Width() / 2 - PKomunikat->Width() / 2);
}

void TfmKom::FormShow(TObject* sender) { FormPaint(sender); }

void TfmKom::FormKeyPress(TObject*, char32_t& key) {
    if (key == 27)
        Close();
}

void TfmKom::A_StopExecute(TObject*) { Close(); }

void TfmKom::FormWindowProc(TMessage& message) {
    if (message.Msg == WM_ERASEBKGND)
        return;
    savedWindowProc(message);
}

void ShowMessageWindow(const AnsiString& text) {
    // If the constructor throws, there is no window to delete, so this line stays outside the try.
    TfmKom* window = new TfmKom(nullptr, text);
    try {
        window->ShowModal();
    } catch (...) {
        delete window;
        throw;
    }
    delete window;
}
