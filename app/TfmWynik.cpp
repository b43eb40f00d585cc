/*
 * Shows the counts of a CWynik record in a window cut to the size of a background picture. The
 * constructor does all the work: it makes the labels and the exit action, loads the picture,
 * copies it into two bitmaps, adds the button, then places the labels and fills in the values.
 * Painting copies the prepared bitmap, and both Escape and the exit button end in A_StopExecute.
 * FreeParts serves a failed construction as well as the destructor.
 */
#include "TfmWynik.h"

#include "CBlad.h"
#include "CButton.h"
#include "CWynik.h"
#include "Files.h"
#include "Gra.h"
#include "Layout.h"
#include "Region.h"
#include "TBitmap.h"
#include "TJPEGImage.h"
#include "WinApi.h"

TfmWynik* fmWynik = nullptr;

namespace {

TLabel* MakeLabel(TForm* form, const char* caption) {
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->Transparent = true;
    label->SetCaption(caption);
    return label;
}

} // namespace

// A null owner is accepted: results is then null too and the value labels keep their initial "0".
TfmWynik::TfmWynik(TfmGry* owner) : TfmWynik(owner, owner ? owner->wynik : nullptr) {}

TfmWynik::TfmWynik(TComponent* owner, CWynik* results) : TFullScreenForm(owner), results(results) {
    BorderStyle = bsNone;
    Position = poScreenCenter;
    LPunkty = MakeLabel(this, "Punkty:");
    LWPunkty = MakeLabel(this, "0");
    LNieRoz = MakeLabel(this, "Nierozwiązane:");
    LWNieRoz = MakeLabel(this, "0");
    LPomoc = MakeLabel(this, "Podpowiedzi:");
    LWPomoc = MakeLabel(this, "0");
    LNieRozp = MakeLabel(this, "Nierozpoczęte:");
    LWNieRozp = MakeLabel(this, "0");
    ActionList1 = new TActionList(this);
    A_Stop = ActionList1->AddAction("A_Stop", [this](TObject* sender) { A_StopExecute(sender); });
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };

    const AnsiString file = AnsiString("Data\\Intf\\wyn") + SizeSuffix() + ".xji";
    DoubleBuffered = true;
    HookWindowProc();
    // A picture that is there but does not decode is as good as missing.
    BuildOrFree([&] {
        SetCaption("Trelvistano Zr.K Demo");
        if (!FileExists(file))
            throw CBlad(1, kBrakZasobow);
        picture = new TJPEGImage();
        picture->LoadFromFile(file);
        paintedBitmap = new TBitmap();
        buttonBackground = new TBitmap();
        // Two copies are needed: the button draws into paintedBitmap, which FormPaint shows, and
        // gets the other as its background.
        paintedBitmap->Assign(picture);
        buttonBackground->Assign(picture);
        SetBounds(Left(), Top(), picture->Width(), picture->Height());
        delete picture;
        picture = nullptr;
        // Design coordinates are scaled and truncated: at a layoutScale of 0.75, 50 and 300 become
        // 37 and 225.
        exitButton =
            new CButton(this, paintedBitmap, buttonBackground, static_cast<int>(50 * layoutScale),
                        static_cast<int>(300 * layoutScale), "exit", A_Stop, nullptr);
        exitButton->Draw();
        // The region is measured from ClientRect, so it has to follow SetBounds.
        SetWindowRgn(this,
                     CreateRoundRectRgn(2, 2, ClientRect().Width(), ClientRect().Height(), 14, 14),
                     true);
        LayoutLabels();
        ShowValues();
    }, [this] { FreeParts(); }, BuildFailure::KeepCBlad);
}

// A constructor that throws never reaches the destructor, hence this separate method. The button
// goes before the two bitmaps it was given, and each pointer is nulled so that a repeated call
// does nothing to it. The results record is not owned and stays.
void TfmWynik::FreeParts() {
    UnhookWindowProc();
    delete picture;
    picture = nullptr;
    delete exitButton;
    exitButton = nullptr;
    delete paintedBitmap;
    paintedBitmap = nullptr;
    delete buttonBackground;
    buttonBackground = nullptr;
}

TfmWynik::~TfmWynik() {
    FreeParts();
    if (fmWynik == this)
        fmWynik = nullptr;
}

void TfmWynik::LayoutLabels() {
    const double s = layoutScale;
    TLabel* const names[] = {LPunkty, LNieRoz, LPomoc, LNieRozp};
    TLabel* const values[] = {LWPunkty, LWNieRoz, LWPomoc, LWNieRozp};
    LPunkty->Font.Name = "Tahoma";
    LPunkty->Font.SetSize(25);
    LPunkty->Font.Color = clNavy;
    LPunkty->Font.Charset = EASTEUROPE_CHARSET;
    const TFont model = LPunkty->Font;
    // Every label takes the font first and is scaled after, so none is scaled twice.
    for (int i = 0; i < 4; ++i)
        for (TLabel* label : {names[i], values[i]}) {
            label->Font.Name = model.Name;
            label->Font.SetSize(model.Size());
            label->Font.Color = model.Color;
            label->Font.Charset = model.Charset;
        }
    for (int i = 0; i < 4; ++i)
        for (TLabel* label : {names[i], values[i]}) {
            // Truncated as well: size 25 at a scale of 0.75 gives 18. AdjustBounds must come
            // before the placing below, which reads widths and heights.
            label->Font.SetSize(static_cast<int>(label->Font.Size() * s));
            label->AdjustBounds();
        }
    LPunkty->SetTop(static_cast<int>(100 * s));
    LPunkty->SetLeft(static_cast<int>(140 * s));
    LWPunkty->SetTop(LPunkty->Top());
    LWPunkty->SetLeft(static_cast<int>(270 * s));
    const int gap = static_cast<int>(13 * s);
    const int right = LPunkty->Left() + LPunkty->Width();
    for (int i = 1; i < 4; ++i) {
        names[i]->SetTop(names[i - 1]->Top() + names[i - 1]->Height() + gap);
        // Names are right-aligned to the end of LPunkty: if that is at 240, a name 170 wide starts
        // at 70. Values share one left edge, so their length moves nothing.
        names[i]->SetLeft(right - names[i]->Width());
        values[i]->SetTop(names[i]->Top());
        values[i]->SetLeft(LWPunkty->Left());
    }
}

// The counts are read once, during construction; later changes to the record do not reach the
// labels.
void TfmWynik::ShowValues() {
    if (!results)
        return;
    LWPunkty->SetCaption(IntToStr(results->CompletedCount()));
    LWNieRoz->SetCaption(IntToStr(results->UnfinishedCount()));
    LWPomoc->SetCaption(IntToStr(results->HintCount()));
    LWNieRozp->SetCaption(IntToStr(results->EmptySchemeCount()));
}

void TfmWynik::FormPaint(TObject*) {
    PaintPicture(paintedBitmap);
}

void TfmWynik::FormKeyPress(TObject* sender, char32_t& key) {
    if (key == 27)
        A_StopExecute(sender);
}

void TfmWynik::A_StopExecute(TObject*) {
    Close();
}
