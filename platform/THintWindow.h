#pragma once

#include "TForm.h"

// The small window that shows a control's hint near the pointer. It never becomes active and
// takes no input.
class THintWindow : public TForm {
public:
    explicit THintWindow(TComponent* owner);

    bool TakesInput() const override { return false; }
    // Shows the text below the pointer, kept on the screen.
    void ActivateHint(TPoint cursor, const AnsiString& text);
    // Changes the text of a shown hint.
    void SetText(const AnsiString& text);
    const AnsiString& Text() const { return text_; }

private:
    void PaintHint();
    TPoint cursor_{};
    AnsiString text_;
};
