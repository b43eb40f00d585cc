#include "CGra.h"

#include "CBlad.h"
#include "CLudek.h"
#include "CSuperSchemat.h"
#include "ReportError.h"
#include "TfmMain.h"

CGra::CGra(TComponent* owner, CWybor settings) : TfmGry(owner) {
    Build();
    wybor = Normalised(settings);
    // No series at all never comes from the menu (its start is disabled then); the exercises
    // need one.
    if (wybor.gloski == 0)
        wybor.gloski = CWybor().gloski;
    currentIndex = 0;
    TimerScan->SetInterval(static_cast<unsigned>(wybor.scanTime));
    int places = 5;
    switch (wybor.ilosc) {
    case 2: places = 10; break;
    case 4: places = 15; break;
    default: break;
    }
    exercises.assign(static_cast<std::size_t>(places), nullptr);
}

void CGra::StartGame() {
    try {
        if (exercises.empty())
            throw CBlad(1, kBrakZasobow);
        exercises[0] = MakeExerciseRepeated(true);
        currentIndex = 0;
        current = exercises[0];
        playArea = current->FirstShow(backgroundBitmap, screenBitmap, sceneBitmap);
        current->Draw();
        const TPoint start = current->FigureStart(vehicle);
        vehicle->rect = Rect(start.x, start.y, start.x + vehicle->width, start.y + vehicle->height);
        vehicle->Draw();
        RedrawPanel();
        // A construction that failed on the way is shown over the exercise drawn for play.
        ShowPendingFailure();
        SetUpScan();
        Timer->SetEnabled(true);
    } catch (const std::exception& failure) {
        const CBlad error = AsBlad(failure);
        // Only the failure that ends the game is shown.
        pendingFailure.reset();
        HaltGame();
        if (!exercises.empty()) {
            delete exercises[0];
            exercises[0] = nullptr;
        }
        CloseAfterError(error);
    }
}

TfmGry* CreateGameForm(TComponent* owner, const CWybor& settings) { return new CGra(owner, settings); }
