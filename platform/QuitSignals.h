#pragma once

// SIGTERM, SIGINT and SIGHUP, handled in one place. Every thread keeps them blocked; one thread
// of their own takes them with sigwait and posts the application's Quit to the main thread as an
// urgent call: the loop wakes for it wherever it waits (a modal window, a game, a wait with no
// time limit), and a long handler runs it between its steps. So each of them ends the program
// as closing the main form does, whichever thread the system would have chosen for it.
class QuitSignals {
public:
    // Blocks the three signals in the calling thread; the threads it starts later inherit that.
    // Call first in main, before any thread exists.
    static void Block();
    // Starts the thread that takes them (once). Block must have run.
    static void Start();
};
