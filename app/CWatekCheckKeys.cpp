#include "CWatekCheckKeys.h"

#include "CBlad.h"
#include "CLudek.h"
#include "CSuperSchemat.h"
#include "CSynchLoop.h"
#include "Gra.h"
#include "Layout.h"
#include "MainThreadQueue.h"
#include "ReportError.h"
#include "TApplication.h"
#include "Messages.h"
#include "TCriticalSection.h"
#include "TTimer.h"
#include "WinApi.h"

#include <cstdint>
#include <exception>
#include <mutex>

namespace {

bool KeyDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

// A tick moves the vehicle only while an arrow key is down; the key state can be read from any
// thread.
bool AnyArrowDown() {
    return KeyDown(VK_UP) || KeyDown(VK_DOWN) || KeyDown(VK_LEFT) || KeyDown(VK_RIGHT);
}

// One line of the arrow-key table: the keys that must all be down, the step and the pose.
struct KeyMove {
    int key1;
    int key2; // 0: one key only
    int dx;   // in steps
    int dy;
    std::uint8_t pose;
};

} // namespace

CWatekCheckKeys::CWatekCheckKeys(TfmGry* form)
    : TThread(true), pacer(new CSynchLoop(kPeriodMs)), form(form) {
    // Started here, now that the whole object exists, rather than at the next loop round.
    Start();
}

CWatekCheckKeys::~CWatekCheckKeys() {
    // Execute uses this class's members, which are gone by the time the base destructor would
    // stop the thread: stop and await it here.
    Terminate();
    try {
        WaitFor();
    } catch (...) {
        // A posted call served while waiting threw; it belongs to the message loop.
        MainThreadQueue::Instance().Post(
            [error = std::current_exception()] { std::rethrow_exception(error); });
    }
    delete pacer;
    pacer = nullptr;
}

void CWatekCheckKeys::Execute() {
    // Held for the whole body, released also when a tick's exception ends it.
    std::lock_guard hold(*form->keyLock);
    while (!Terminated()) {
        // With no arrow key down a tick would do nothing: the main thread is not woken for it.
        if (AnyArrowDown())
            Synchronize([this] { Tick(); });
        if (Terminated())
            break;
        pacer->Wait();
        if (Terminated())
            break;
    }
}

void CWatekCheckKeys::Tick() {
    // An error of one tick (a missing score digit, a failing choice) is shown; the keys go on.
    try {
        CheckKeys();
    } catch (const CBlad& error) {
        ReportError(error);
    } catch (const std::exception& error) {
        Application->ShowException(error);
    }
}

void CWatekCheckKeys::CheckKeys() {
    if (!form || !form->wybor.HasScanFlag(1))
        return; // scanning is on: the switches steer, not the arrows
    CSuperSchemat* exercise = form->current;
    CLudek* vehicle = form->vehicle;
    if (!exercise || !vehicle)
        return;

    const TRect v = vehicle->rect;
    const TRect p = form->playArea;
    const bool up = v.top > p.top, down = v.bottom < p.bottom;
    const bool left = v.left > p.left, right = v.right < p.right;
    // In this order; the first entry whose keys are down and whose conditions hold wins.
    const struct {
        KeyMove move;
        bool allowed;
    } table[] = {
        {{VK_UP, VK_RIGHT, +1, -1, 14}, up && right},
        {{VK_DOWN, VK_RIGHT, +1, +1, 10}, down && right},
        {{VK_LEFT, VK_UP, -1, -1, 2}, left && up},
        {{VK_LEFT, VK_DOWN, -1, +1, 6}, left && down},
        {{VK_UP, 0, 0, -1, 0}, up},
        {{VK_DOWN, 0, 0, +1, 8}, down},
        {{VK_LEFT, 0, -1, 0, 4}, left},
        {{VK_RIGHT, 0, +1, 0, 12}, right},
    };
    const KeyMove* chosen = nullptr;
    for (const auto& entry : table) {
        if (!entry.allowed || !KeyDown(entry.move.key1))
            continue;
        if (entry.move.key2 != 0 && !KeyDown(entry.move.key2))
            continue;
        chosen = &entry.move;
        break;
    }
    if (!chosen)
        return;

    const int dx = chosen->dx * vehicleStep;
    const int dy = chosen->dy * vehicleStep;
    const HitTestResult hit = exercise->HitTest(dx, dy);
    if (hit.state == 0) {
        // A needed turn takes the whole tick; the move comes with the next one.
        if (vehicle->TurnTo(chosen->pose, kTurnPauseMs) != 0)
            return;
        vehicle->MoveBy(dx, dy);
        form->Repaint();
    } else if (hit.state == 1) {
        // The earlier lock is released first, so that only one item is ever blocked.
        if (form->TOdblokuj && form->TOdblokuj->Enabled() && form->TOdblokuj->OnTimer)
            form->TOdblokuj->OnTimer(form->TOdblokuj);
        if (exercise->Choose(hit.index, false)) {
            if (form->TDalej)
                form->TDalej->SetEnabled(true);
        } else if (exercise->Block(hit.index)) {
            if (form->TOdblokuj) {
                form->TOdblokuj->Tag = hit.index;
                form->TOdblokuj->SetEnabled(true);
            }
        }
        form->Repaint();
    }
}
