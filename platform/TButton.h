#pragma once

#include "TControl.h"
#include "TFont.h"

// A plain push button drawn by the library: a raised grey box with its caption centred.
class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);

    AnsiString Caption;
    TFont Font;

    void WndProc(TMessage& message) override;

protected:
    void Paint(TCanvas* canvas) override;

private:
    bool down_ = false;
};
