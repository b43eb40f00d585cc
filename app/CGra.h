#pragma once

#include "CWybor.h"
#include "Gra.h"

// The game form that is instantiated: built with the menu's settings, it holds 5, 10 or 15
// exercise places and starts the game when it is shown.
class CGra : public TfmGry {
public:
    // Runs the full form construction (TfmGry::Build), then takes the settings and makes the
    // empty places: 5, 10 or 15 for ilosc 1, 2 or 4. The game plays the normalised settings
    // (Normalised), with the default series in place of none. A failure of the construction is
    // CBlad 1.
    CGra(TComponent* owner, CWybor settings);

    // Makes the first exercise into place 0 and shows it; a failure is reported and the form
    // closes itself.
    void StartGame() override;
};
