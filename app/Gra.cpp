#include "Gra.h"

#include "TfmMain.h"



TfmGry::TfmGry(TComponent* owner) : TForm(owner) {
    groups.resize(kGroupCount);
    SetVisible(false);
    scanPosition = 0;
    highlightedButton = nullptr;
    dirtyLock = new TCriticalSection();
    fmGry = this;
}

TfmGry::~TfmGry() {
    for (TRect* area : dirtyRects)
        delete area;
    dirtyRects.clear();
    delete dirtyLock;
    dirtyLock = nullptr;
    if (fmGry == this)
        fmGry = nullptr;
}

TfmGry* CreateGameForm(TComponent*, const CWybor&) { return nullptr; }

void TfmGry::FillCourseTables() { ::FillCourseTables(groups, pairTable); }

void AddDirtyRect(TRect* area) {
    if (!area)
        return;
    if (!fmGry) {
        delete area;
        return;
    }
    std::lock_guard lock(*fmGry->dirtyLock);
    fmGry->dirtyRects.push_back(area);
}
