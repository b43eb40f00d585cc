/*
 * Builds a small fixed dialog with one button that has no click handler; Test is not set here.
 */
#include "TTest.h"

TTest* Test = nullptr;

TTest::TTest(TComponent* owner) : TForm(owner) {
    SetCaption("Test");
    BorderStyle = bsDialog;
    SetBounds(0, 0, 200, 100);
    Button1 = new TButton(this);
    Button1->Name = "Button1";
    Button1->Caption = "Button1";
    Button1->SetParent(this);
    Button1->SetBounds(62, 37, 75, 25);
}
