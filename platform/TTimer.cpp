/*
 * A timer is registered with Application from constructor to destructor, and each real change of
 * state or interval is reported there after the fields are updated.
 */
#include "TTimer.h"

#include "TApplication.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    due_ = TApplication::NowMs() + interval_;
    Application->RegisterTimer(this);
}

TTimer::~TTimer() { Application->UnregisterTimer(this); }

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Disabling leaves due_ as it was; enabling starts a full interval from now.
    if (enabled_)
        due_ = TApplication::NowMs() + interval_;
    Application->TimerChanged(this);
}

void TTimer::SetInterval(unsigned intervalMs) {
    if (intervalMs == interval_)
        return;
    interval_ = intervalMs;
    due_ = TApplication::NowMs() + interval_;
    Application->TimerChanged(this);
}

void TTimer::Fire() {
    if (OnTimer)
        OnTimer(this);
}
