#pragma once

#include "AnsiString.h"

#include <cstdint>
#include <functional>

// The menu's background music: one MIDI sequence under a fixed alias, driven by media-control
// command strings. Failures are silent: every operation only answers whether it worked.
class CMid {
public:
    CMid() = default;
    ~CMid();
    CMid(const CMid&) = delete;
    CMid& operator=(const CMid&) = delete;

    bool OpenAndPlay(const AnsiString& fileName);
    bool Rewind();
    bool Play();
    bool Stop();
    bool Close();
    // The one place that sends a command; true when it succeeded.
    bool MciCommand(const AnsiString& command);

    std::uint8_t open = 0;
    std::uint8_t playing = 0;

    // Where the commands go (the media-control interface); tests replace it.
    static std::function<unsigned(const char* command)> sendCommand;
};
