/*
 * Drives one media-control alias and mirrors its state in two flags, open and playing, which the
 * methods consult before sending a command. OpenAndPlay replaces a loaded sequence, then rewinds
 * and starts the new one. Calls with nothing to do, such as Stop while nothing plays, answer true.
 */
#include "CMid.h"

#include "Mci.h"

std::function<unsigned(const char*)> CMid::sendCommand = [](const char* command) {
    return mciSendStringA(command, nullptr, 0, nullptr);
};

CMid::~CMid() { Close(); }

bool CMid::MciCommand(const AnsiString& command) { return sendCommand(command.c_str()) == 0; }

bool CMid::OpenAndPlay(const AnsiString& fileName) {
    if (open == 1) {
        MciCommand("stop MIDPLAY_MIDI wait");
        MciCommand("close MIDPLAY_MIDI wait");
    }
    if (!MciCommand("open sequencer!" + fileName + " alias MIDPLAY_MIDI wait"))
        return false;
    open = 1;
    playing = 0;
    Rewind();
    Play();
    return true;
}

bool CMid::Rewind() {
    if (open == 1)
        return MciCommand("seek MIDPLAY_MIDI to start wait");
    return true;
}

bool CMid::Play() {
    if (open == 0)
        return true;
    // A running sequence is stopped first; a failed stop leaves the flag at 1, and play is still
    // tried.
    if (playing == 1 && MciCommand("stop MIDPLAY_MIDI wait"))
        playing = 0;
    if (!MciCommand("play MIDPLAY_MIDI notify"))
        return false;
    playing = 1;
    return true;
}

bool CMid::Stop() {
    if (open == 1 && playing == 1) {
        if (!MciCommand("stop MIDPLAY_MIDI wait"))
            return false;
        playing = 0;
    }
    return true;
}

bool CMid::Close() {
    if (open == 0)
        return true;
    if (playing == 1 && MciCommand("stop MIDPLAY_MIDI wait"))
        playing = 0;
    if (!MciCommand("close MIDPLAY_MIDI"))
        return false;
    open = 0;
    return true;
}
