#pragma once

#include "TThread.h"

class CSynchLoop;
class TfmGry;

// The key thread of the game form: every 10 ms it has the main thread run CheckKeys, which
// steers the vehicle with the arrow keys while scanning is off. The thread itself touches no
// game data; it holds the form's keyLock from the start to the end of its body, so that the
// form's destructor, taking keyLock after Terminate, knows the body has ended.
class CWatekCheckKeys : public TThread {
public:
    // Starts the thread at once (not at the next round of the loop). form is not owned; its
    // keyLock must exist for the thread's whole life.
    explicit CWatekCheckKeys(TfmGry* form);
    // Stops and awaits the thread (serving the main thread's queue meanwhile), then deletes
    // the pacer.
    ~CWatekCheckKeys() override;

    // One tick, on the main thread: the first arrow-key entry whose keys are all down and
    // whose play-area conditions hold turns the vehicle, moves it by one step, or chooses the
    // active item it would touch. Does nothing while scanning is on.
    void CheckKeys();
    // CheckKeys as the thread runs it: a CBlad is reported, any other error shown as the
    // message loop shows one, and the thread goes on.
    void Tick();

    static constexpr unsigned kPeriodMs = 10;
    // The pause after each pose step of a turn: the period plus 60 ms.
    static constexpr int kTurnPauseMs = static_cast<int>(kPeriodMs) + 60;

    CSynchLoop* pacer = nullptr;
    TfmGry* form = nullptr;

protected:
    void Execute() override;
};
