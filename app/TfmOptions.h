#pragma once

#include "TActionList.h"
#include "TForm.h"

#include <cstdint>

class CButton;
class CButtonCheck;
class CTrackBar;
class TBitmap;
class TCanvas;
struct CWybor;

// The full-screen window in which the input mode of the games is chosen: scanning off or on,
// one switch or two, whether the navigation buttons join every scan cycle or only the cycles
// after an exercise, and the scan time. It edits the scan bits and scanTime of the menu's
// settings record in place at every click; there is no cancel. Shown modally and deleted by
// the menu.
class TfmOptions : public TForm {
public:
    // settings stays the caller's and must outlive the form. Any failure frees what was made
    // and throws CBlad code 1.
    TfmOptions(TComponent* owner, CWybor* settings);
    ~TfmOptions() override;

    void FormKeyPress(TObject* sender, char32_t& key);
    void FormPaint(TObject* sender);
    void FormWindowProc(TMessage& message);
    void A_StopExecute(TObject* sender);
    void A_CSk_1przExecute(TObject* sender);
    void A_CSk_2przExecute(TObject* sender);
    void A_CSk_wewExecute(TObject* sender);
    void A_CSk_zewExecute(TObject* sender);
    void VolumeTrackBarActionExecute(TObject* sender);
    void A_ScanWlExecute(TObject* sender);
    void A_ScanWylExecute(TObject* sender);

    // The slider's step in seconds. The scan time is converted through this float value, not
    // through 0.05 itself, so 1500 ms opens at position 29 and a position p stores p × 50 ms.
    static constexpr float kStep = 0.05f;

    TActionList* actionList = nullptr;
    TAction* A_Stop = nullptr;
    TAction* A_CSk_1prz = nullptr;
    TAction* A_CSk_2prz = nullptr;
    TAction* A_CSk_wew = nullptr;
    TAction* A_CSk_zew = nullptr;
    TAction* VolumeTrackBarAction = nullptr;
    TAction* A_ScanWl = nullptr;
    TAction* A_ScanWyl = nullptr;

    CButton* exitButton = nullptr;
    CButtonCheck* checkWew = nullptr;
    CButtonCheck* checkZew = nullptr;
    CButtonCheck* check1p = nullptr;
    CButtonCheck* check2p = nullptr;
    CTrackBar* slider = nullptr;
    TWndMethod savedWindowProc;
    TBitmap* displayBitmap = nullptr;
    TBitmap* backgroundBitmap = nullptr;
    TCanvas* displayCanvas = nullptr;
    TCanvas* backgroundCanvas = nullptr;
    CWybor* settings = nullptr;
    CButtonCheck* checkWl = nullptr;
    CButtonCheck* checkWyl = nullptr;

private:
    void Build();
    void FreeParts();
    // Unchecks the partner of a choice when it is checked: clears partnerBit then; true
    // when it did.
    bool ReleasePartner(CButtonCheck* partner, std::uint8_t partnerBit);
    // The four switch buttons and the slider follow the scanning switch.
    void SetScanningControlsEnabled(bool enabled);
};
