#pragma once

#include "TActionList.h"
#include "TFullScreenForm.h"
#include "TLabel.h"

class CButton;
class CWynik;
class TBitmap;
class TJPEGImage;
class TfmGry;

// The results window at the end of a game: the four numbers of the game's results record
// beside their Polish labels on a rounded picture, and an "exit" button. Shown modally; Esc or
// the button closes it.
class TfmWynik : public TFullScreenForm {
public:
    // The owner is the game form; its results record gives the numbers.
    explicit TfmWynik(TfmGry* owner);
    // Any owner, and the results record to show (null leaves every value at "0"). Throws CBlad
    // code 1 when the picture or the button's pictures are missing.
    TfmWynik(TComponent* owner, CWynik* results);
    ~TfmWynik() override;

    // Fonts (Tahoma, navy, scaled with the layout) and places: the names right-aligned in a
    // column, the values in a column beside them.
    void LayoutLabels();
    // The value labels from the results record.
    void ShowValues();
    void FormPaint(TObject* sender);
    void FormKeyPress(TObject* sender, char32_t& key);
    void A_StopExecute(TObject* sender);

    TLabel* LPunkty = nullptr;
    TLabel* LWPunkty = nullptr;
    TLabel* LNieRoz = nullptr;
    TLabel* LWNieRoz = nullptr;
    TLabel* LPomoc = nullptr;
    TLabel* LWPomoc = nullptr;
    TLabel* LNieRozp = nullptr;
    TLabel* LWNieRozp = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* A_Stop = nullptr;

    TJPEGImage* picture = nullptr;
    TBitmap* paintedBitmap = nullptr;    // painted by FormPaint, the button drawn into it
    TBitmap* buttonBackground = nullptr; // the clean picture under the button
    CButton* exitButton = nullptr;
    CWynik* results = nullptr;

private:
    void FreeParts();
};

// The results window of the game, made by the game form's stop action; null while none.
extern TfmWynik* fmWynik;
