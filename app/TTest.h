#pragma once

#include "TButton.h"
#include "TForm.h"

// A developer's form: start-up makes it, hidden, after the menu, and nothing shows it, so
// neither it nor its button takes part in the game.
class TTest : public TForm {
public:
    explicit TTest(TComponent* owner);

    TButton* Button1 = nullptr;
};

// The test form; null before start-up makes it.
extern TTest* Test;
