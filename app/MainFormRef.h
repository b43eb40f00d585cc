#pragma once

class TForm;

// The menu form as the windows it opens see it: they hide it while they are active and put it
// back when they lose activation. The menu sets it when it is made and clears it when it goes;
// null while there is no menu.
inline TForm*& MainFormRef() {
    static TForm* form = nullptr;
    return form;
}
