#include "TfmOptions.h"

#include "CBlad.h"
#include "CButton.h"
#include "CButtonCheck.h"
#include "CTrackBar.h"
#include "CTransBitmap.h"
#include "CWybor.h"
#include "Layout.h"
#include "ScreenPictures.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TJPEGImage.h"

#include <memory>

namespace {

// The scan bits of CWybor.
constexpr std::uint8_t kScanOff = 1, kOneSwitch = 2, kTwoSwitches = 4, kButtonsEveryCycle = 8,
                       kButtonsWhenDone = 16;

// A label picture of the button library (name + "_mini"/"_maxi" + "_W"/"_B").
std::unique_ptr<CTransBitmap> LoadLabel(const char* name) {
    return LoadButtonFace(AnsiString(name) + MiniMaxiSuffix());
}

} // namespace

TfmOptions::TfmOptions(TComponent* owner, CWybor* settings) : TForm(owner) {
    BorderStyle = bsNone;
    SetWindowState(wsMaximized);
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    actionList = new TActionList(this);
    auto bind = [this](const char* name, void (TfmOptions::*handler)(TObject*)) {
        return actionList->AddAction(name, [this, handler](TObject* sender) { (this->*handler)(sender); });
    };
    A_Stop = bind("A_Stop", &TfmOptions::A_StopExecute);
    A_CSk_1prz = bind("A_CSk_1prz", &TfmOptions::A_CSk_1przExecute);
    A_CSk_2prz = bind("A_CSk_2prz", &TfmOptions::A_CSk_2przExecute);
    A_CSk_wew = bind("A_CSk_wew", &TfmOptions::A_CSk_wewExecute);
    A_CSk_zew = bind("A_CSk_zew", &TfmOptions::A_CSk_zewExecute);
    VolumeTrackBarAction = bind("VolumeTrackBarAction", &TfmOptions::VolumeTrackBarActionExecute);
    A_ScanWl = bind("A_ScanWl", &TfmOptions::A_ScanWlExecute);
    A_ScanWyl = bind("A_ScanWyl", &TfmOptions::A_ScanWylExecute);

    this->settings = settings;
    SetCaption("Trelvistano Zr.K");
    DoubleBuffered = true;
    savedWindowProc = WindowProc;
    WindowProc = [this](TMessage& message) { FormWindowProc(message); };
    try {
        Build();
    } catch (...) {
        // A missing picture and a broken one look the same to the user: the game needs
        // reinstalling.
        FreeParts();
        throw CBlad(1, kBrakZasobow);
    }
}

void TfmOptions::Build() {
    // The screen-size buffers over the options picture.
    displayBitmap = NewScreenBitmap();
    displayCanvas = displayBitmap->Canvas();
    backgroundBitmap = NewScreenBitmap();
    backgroundCanvas = backgroundBitmap->Canvas();
    CopyDesignPicture(AnsiString("Data\\Intf\\") + "op" + SizeSuffix() + ".xji", {displayBitmap, backgroundBitmap});

    // The two label pictures; each is blended once, the buffers keep it.
    std::unique_ptr<CTransBitmap> scanningLabel = LoadLabel("opskanowanie");
    std::unique_ptr<CTransBitmap> timeLabel = LoadLabel("czasprzejsc");
    auto blendLabel = [this](CTransBitmap* label, int x, int y) {
        BlendInto(displayBitmap, x, y, label->colour, label->mask,
                  Rect(0, 0, label->colour->Width(), label->colour->Height()), backgroundBitmap, x, y, 255);
    };
    const int labelX = DesignX(505), labelY = DesignY(150);
    blendLabel(scanningLabel.get(), labelX, labelY);

    // The choices, one column, each below the previous one, showing the bits as they are stored.
    const std::uint8_t scan = settings->scan;
    const bool scanning = (scan & kScanOff) == 0;
    const int columnX = DesignX(515);
    const int gap = DesignLength(10);
    auto below = [gap](const TControl* above) { return above->Top() + above->Height() + gap; };
    checkWyl = new CButtonCheck(this, displayBitmap, backgroundBitmap, columnX,
                                labelY + scanningLabel->colour->Height() + gap, "wyl", !scanning, true,
                                A_ScanWyl, false);
    checkWl = new CButtonCheck(this, displayBitmap, backgroundBitmap, columnX, below(checkWyl), "wl", scanning,
                               true, A_ScanWl, false);
    checkWew = new CButtonCheck(this, displayBitmap, backgroundBitmap, columnX, below(checkWl), "opskwew",
                                (scan & kButtonsWhenDone) != 0, scanning, A_CSk_wew, true);
    checkZew = new CButtonCheck(this, displayBitmap, backgroundBitmap, columnX, below(checkWew), "opskzew",
                                (scan & kButtonsEveryCycle) != 0, scanning, A_CSk_zew, true);
    check1p = new CButtonCheck(this, displayBitmap, backgroundBitmap, columnX, below(checkZew), "opsk1p",
                               (scan & kOneSwitch) != 0, scanning, A_CSk_1prz, true);
    blendLabel(timeLabel.get(), checkZew->Left() + checkZew->Width() + gap, checkZew->Top() + DesignLength(5));

    exitButton = new CButton(this, displayBitmap, backgroundBitmap, DesignX(1151), DesignY(729), "exit", A_Stop,
                             nullptr);
    slider = new CTrackBar(this, displayBitmap, backgroundBitmap, check1p->Left() + check1p->Width() + DesignLength(20),
                           check1p->Top() + DesignLength(10), DesignLength(23), DesignLength(46),
                           DesignLength(253), kStep, "track", " s", nullptr, VolumeTrackBarAction);
    slider->SetBarEnabled((scan & kOneSwitch) != 0 && scanning);
    // The knob shows the scan time a game uses, which keeps it on the track. The quotient is
    // taken in extended precision but with the float step, which is a little above 0.05:
    // 1500 ms gives 29.99…, so position 29.
    const std::int32_t scanTime = Normalised(*settings).scanTime;
    slider->SetPosition(static_cast<int>(static_cast<long double>(scanTime) / kStep * 0.001));
    slider->DrawTrackBar();

    check2p = new CButtonCheck(this, displayBitmap, backgroundBitmap, columnX, below(slider), "opsk2p",
                               (scan & kTwoSwitches) != 0, scanning, A_CSk_2prz, true);
}

void TfmOptions::FreeParts() {
    delete exitButton;
    exitButton = nullptr;
    delete displayBitmap;
    displayBitmap = nullptr;
    displayCanvas = nullptr;
    delete backgroundBitmap;
    backgroundBitmap = nullptr;
    backgroundCanvas = nullptr;
    for (CButtonCheck** check : {&checkWew, &checkZew, &check1p, &check2p}) {
        delete *check;
        *check = nullptr;
    }
    delete slider;
    slider = nullptr;
    for (CButtonCheck** check : {&checkWl, &checkWyl}) {
        delete *check;
        *check = nullptr;
    }
    if (savedWindowProc) {
        WindowProc = savedWindowProc;
        savedWindowProc = nullptr;
    }
}

TfmOptions::~TfmOptions() { FreeParts(); }

void TfmOptions::FormPaint(TObject*) {
    if (displayBitmap)
        Canvas()->CopyRect(screenRect, displayCanvas, screenRect);
}

void TfmOptions::FormWindowProc(TMessage& message) {
    // The display bitmap covers the whole form: erasing first would only flicker.
    if (message.Msg == WM_ERASEBKGND)
        return;
    savedWindowProc(message);
}

void TfmOptions::FormKeyPress(TObject*, char32_t& key) {
    if (key == 27)
        Close();
}

void TfmOptions::A_StopExecute(TObject*) { Close(); }

bool TfmOptions::ReleasePartner(CButtonCheck* partner, std::uint8_t partnerBit) {
    if (!partner->checked)
        return false;
    partner->Toggle();
    settings->scan = static_cast<std::uint8_t>(settings->scan & ~partnerBit);
    return true;
}

void TfmOptions::SetScanningControlsEnabled(bool enabled) {
    for (CButtonCheck* check : {checkWew, checkZew, check1p, check2p})
        check->SetEnabled(enabled);
    if (!enabled)
        slider->SetBarEnabled(false);
    else if (settings->scan & kOneSwitch)
        slider->SetBarEnabled(true);
    for (CButtonCheck* check : {checkWew, checkZew, check1p, check2p})
        check->Draw();
}

// Each choice does nothing when its own button is checked already: a checked button cannot be
// unchecked by clicking it. The bits of 2/4 and of 8/16 are kept as stored, so a record with
// neither shows neither until the first choice, and one with both shows both.

void TfmOptions::A_ScanWylExecute(TObject*) {
    if (checkWyl->checked)
        return;
    checkWyl->Toggle();
    settings->scan = static_cast<std::uint8_t>(settings->scan | kScanOff);
    // The switch settings stay stored while scanning is off, unreachable until it is on again.
    if (ReleasePartner(checkWl, 0))
        SetScanningControlsEnabled(false);
    Invalidate();
}

void TfmOptions::A_ScanWlExecute(TObject*) {
    if (checkWl->checked)
        return;
    checkWl->Toggle();
    if (ReleasePartner(checkWyl, kScanOff))
        SetScanningControlsEnabled(true);
    Invalidate();
}

void TfmOptions::A_CSk_1przExecute(TObject*) {
    if (check1p->checked)
        return;
    check1p->Toggle();
    settings->scan = static_cast<std::uint8_t>(settings->scan | kOneSwitch);
    // Only one switch scans at the scan time. The slider shows its new state on the screen
    // before the partner changes.
    slider->SetBarEnabled(true);
    slider->Repaint();
    ReleasePartner(check2p, kTwoSwitches);
    FormPaint(this);
}

void TfmOptions::A_CSk_2przExecute(TObject*) {
    if (check2p->checked)
        return;
    check2p->Toggle();
    settings->scan = static_cast<std::uint8_t>(settings->scan | kTwoSwitches);
    slider->SetBarEnabled(false);
    slider->Repaint();
    ReleasePartner(check1p, kOneSwitch);
    FormPaint(this);
}

void TfmOptions::A_CSk_zewExecute(TObject*) {
    if (checkZew->checked)
        return;
    checkZew->Toggle();
    settings->scan = static_cast<std::uint8_t>(settings->scan | kButtonsEveryCycle);
    ReleasePartner(checkWew, kButtonsWhenDone);
    FormPaint(this);
}

void TfmOptions::A_CSk_wewExecute(TObject*) {
    if (checkWew->checked)
        return;
    checkWew->Toggle();
    settings->scan = static_cast<std::uint8_t>(settings->scan | kButtonsWhenDone);
    ReleasePartner(checkZew, kButtonsEveryCycle);
    FormPaint(this);
}

void TfmOptions::VolumeTrackBarActionExecute(TObject*) {
    // Extended precision with the float step and a float 1000: position p gives p × 50 ms
    // exactly, the whole range 0 to 5000 ms.
    const long double milliseconds = static_cast<long double>(slider->GetPosition()) * kStep * 1000.0f;
    settings->scanTime = static_cast<std::int32_t>(milliseconds);
    // A timer of 0 ms never fires, so 1 ms stands for the left end.
    if (settings->scanTime == 0)
        settings->scanTime = 1;
}
