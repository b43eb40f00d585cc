#pragma once

#include "TActionList.h"
#include "TForm.h"
#include "TLabel.h"

class CButton;
class TBitmap;
class TJPEGImage;

// The rounded message window of ReportError: the text centred in its upper half and an
// "exit" button. Shown modally and deleted by its caller.
class TfmKom : public TForm {
public:
    // Throws CBlad code 1 when its picture or its button picture is missing.
    TfmKom(TComponent* owner, const AnsiString& text);
    ~TfmKom() override;

    void FormPaint(TObject* sender);
    void FormShow(TObject* sender);
    void FormKeyPress(TObject* sender, char32_t& key);
    void A_StopExecute(TObject* sender);
    void FormWindowProc(TMessage& message);

    TLabel* PKomunikat = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* A_Stop = nullptr;

    TJPEGImage* picture = nullptr;
    TBitmap* paintedBitmap = nullptr;
    TBitmap* buttonBackground = nullptr;
    CButton* exitButton = nullptr;
    TWndMethod savedWindowProc;

private:
    void FreeParts();
};

// Shows the text in a message window, modally (the message-window half of ReportError).
void ShowMessageWindow(const AnsiString& text);
