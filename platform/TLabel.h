#pragma once

#include "TControl.h"
#include "TFont.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Text on a form. Caption may hold line breaks ("\n"); with AutoSize the label takes the size
// of its text. A transparent label draws only its glyphs.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    // Fits the size to the text (when AutoSize is on); call after changing Font.
    void AdjustBounds();

    TFont Font;
    TAlignment Alignment = taLeftJustify;
    bool Transparent = false;
    bool AutoSize = true;
    TColor Color = clBtnFace;

protected:
    void Paint(TCanvas* canvas) override;

private:
    AnsiString caption_;
};
