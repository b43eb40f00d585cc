#pragma once

#include "TComponent.h"

#include <cstdint>

// A timer served by the message loop. Enabling a running timer keeps its period running;
// a new interval restarts it; interval 0 never fires; periods missed while the main thread was
// busy collapse into one firing.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned intervalMs);

    TNotifyEvent OnTimer;

    // The loop's bookkeeping.
    std::int64_t DueMs() const { return due_; }
    void SetDueMs(std::int64_t due) { due_ = due; }
    void Fire();

private:
    bool enabled_ = true;
    unsigned interval_ = 1000;
    std::int64_t due_ = 0;
};
