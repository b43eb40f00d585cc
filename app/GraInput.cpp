// The game form's input methods: the scan cycle and the drive to a scanned item.

#include "CButton.h"
#include "CLudek.h"
#include "CSuperSchemat.h"
#include "CSynchLoop.h"
#include "Gra.h"
#include "Layout.h"
#include "MainThreadQueue.h"
#include "Messages.h"
#include "TApplication.h"
#include "TTimer.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Settings bits of CWybor::scan.
constexpr std::uint8_t kTwoSwitches = 4;
constexpr std::uint8_t kButtonsInCycle = 8;

// The pause after each pose step of a turn during a drive.
constexpr int kDriveTurnPauseMs = 90;

// The steps a drive may take: half the screen's diagonal, so that a drive that cannot arrive
// still ends within seconds (a step is 2 pixels along each axis that moves).
int MaxDriveSteps() {
    return static_cast<int>(std::hypot(screenRect.Width(), screenRect.Height()) / 2);
}

bool StrictlyInside(int x, int y, const TRect& r) {
    return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

bool InsideWithBorders(const TPoint& a, const TRect& r) {
    return a.x >= r.left && a.x <= r.right && a.y >= r.top && a.y <= r.bottom;
}

// One drive step towards r from the hot spot a: (dx, dy) in steps and the pose.
struct DriveStep {
    int dx = 0;
    int dy = 0;
    std::uint8_t pose = 8;
};

DriveStep StepTowards(const TPoint& a, const TRect& r) {
    const bool leftOf = a.x < r.left, rightOf = a.x > r.right;
    const bool above = a.y < r.top, below = a.y > r.bottom;
    if (leftOf)
        return above ? DriveStep{+1, +1, 10} : below ? DriveStep{+1, -1, 14} : DriveStep{+1, 0, 12};
    if (rightOf)
        return above ? DriveStep{-1, +1, 6} : below ? DriveStep{-1, -1, 2} : DriveStep{-1, 0, 4};
    if (below)
        return DriveStep{0, -1, 0};
    if (above)
        return DriveStep{0, +1, 8};
    return DriveStep{};
}

} // namespace

void TfmGry::ResetScan() {
    highlightedButton = nullptr;
    scanPosition = 0;
}

void TfmGry::StartScan() {
    ResetScan();
    if (TimerScan) {
        TimerScan->SetInterval(static_cast<unsigned>(Normalised(wybor).scanTime));
        TimerScan->SetEnabled(true);
    }
}

void TfmGry::ScanBackToItems() {
    if (highlightedButton) {
        highlightedButton->SimulateMessage(CM_MOUSELEAVE);
        highlightedButton = nullptr;
    }
    scanPosition = 0;
}

void TfmGry::TimerScanTimer(TObject*) {
    if (highlightedButton) {
        highlightedButton->SimulateMessage(CM_MOUSELEAVE);
        highlightedButton = nullptr;
    }
    const bool unfinished = current && !current->finished;
    const bool buttonsInCycle = wybor.HasScanFlag(kButtonsInCycle);
    if (unfinished && scanPosition == 0) {
        if (current->ScanStep() && buttonsInCycle)
            scanPosition = 1;
        if (vehicle)
            vehicle->Draw();
        Repaint();
        return;
    }
    if (!buttonsInCycle && unfinished)
        return;

    // The buttons still to try from this position, each with the position it leads to.
    struct Candidate {
        CButton* button;
        std::uint8_t position;
    };
    const Candidate all[] = {{dalejButton, 2}, {wsteczButton, 3}, {pomocButton, 4}, {stopButton, 0}};
    int first = 4; // past the end: nothing to try
    switch (scanPosition) {
    case 0:
    case 1:
        if (current)
            current->ScanStop();
        if (vehicle)
            vehicle->Draw();
        first = 0;
        break;
    case 2:
        first = 1;
        break;
    case 3:
        first = 2;
        break;
    case 4:
        first = 3;
        break;
    default:
        break;
    }
    for (int i = first; i < 4; ++i) {
        CButton* button = all[i].button;
        if (button && button->Enabled()) {
            button->SimulateMessage(CM_MOUSEENTER);
            highlightedButton = button;
            scanPosition = all[i].position;
            break;
        }
    }
    Repaint();
}

void TfmGry::StepScan() {
    // Scanning with neither switch bit stored works as two switches.
    if (Normalised(wybor).HasScanFlag(kTwoSwitches))
        TimerScanTimer(this);
}

void TfmGry::SelectScanned() {
    if (wybor.HasScanFlag(1) || !current)
        return; // scanning is off
    if (highlightedButton) {
        if (highlightedButton->OnClick)
            highlightedButton->OnClick(this);
        return;
    }
    std::unique_ptr<TRect> target(current->ScannedRect());
    if (target && vehicle) {
        const TRect r = *target;
        const int wd = (r.right - r.left) / 10;
        const int hd = (r.bottom - r.top) / 100;
        const TRect inner = Rect(r.left + wd, r.top + hd, r.right - wd, r.bottom - hd);
        // The hot spot has arrived within one step of the target: a whole step cannot land on
        // a target thinner than a step (one of zero width at an odd distance), and would turn
        // the vehicle round on every step from one side to the other.
        const int reach = vehicleStep > 1 ? vehicleStep - 1 : 0;
        const TRect reachable =
            Rect(r.left - reach, r.top - reach, r.right + reach, r.bottom + reach);
        const int maxSteps = MaxDriveSteps();
        for (int pass = 0; pass < maxSteps; ++pass) {
            // The drive keeps the main thread for seconds: a quit and the other copies'
            // questions are served between its steps. A quit ends the drive, and the choice is
            // not taken.
            MainThreadQueue::Instance().ServeUrgent();
            if (Application->Terminated())
                return;
            const TPoint a = vehicle->HotSpot();
            const TRect v = vehicle->rect;
            const bool arrived = StrictlyInside(v.left, v.top, inner) ||
                                 StrictlyInside(v.right, v.top, inner) ||
                                 StrictlyInside(v.right, v.bottom, inner) ||
                                 StrictlyInside(v.left, v.bottom, inner) ||
                                 InsideWithBorders(a, reachable);
            if (arrived)
                break;
            const DriveStep step = StepTowards(a, reachable);
            vehicle->TurnTo(step.pose, kDriveTurnPauseMs);
            vehicle->MoveBy(step.dx * vehicleStep, step.dy * vehicleStep);
            Repaint();
            if (pacer)
                pacer->Wait();
        }
        vehicle->Draw();
    }
    target.reset();
    if (current->ActivateScanned() && TDalej)
        TDalej->SetEnabled(true);
    Repaint();
}

void TfmGry::FormKeyPress(TObject*, char32_t& key) {
    const bool scanning = !wybor.HasScanFlag(1);
    const bool presentable = scanning && current && !current->finished && scanPosition <= 1;
    switch (key) {
    case 27:
        A_StopExecute(this);
        return;
    case 13:
        if (dalejButton && dalejButton->Enabled())
            A_DalejExecute(this);
        return;
    case 8:
        if (wsteczButton && wsteczButton->Enabled())
            A_WsteczExecute(this);
        return;
    case U'p':
    case U'P':
        A_PomocExecute(this);
        return;
    case U'n':
    case U'N':
        if (current)
            current->Restart(nullptr); // the exercise restarts itself; no control sends it
        return;
    case U'z':
    case U'Z':
        if (current)
            current->SayInstruction();
        return;
    case U'o':
    case U'O':
        if (presentable)
            current->PresentScanned();
        return;
    // The keyboard's two switches act as the mouse buttons do.
    case U'k':
    case U'K':
        UseSwitch(ScanSwitch::Select);
        return;
    case U'l':
    case U'L':
        UseSwitch(ScanSwitch::Step);
        return;
    default:
        return;
    }
}
