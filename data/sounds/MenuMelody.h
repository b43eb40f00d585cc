#pragma once

#include <cstdint>
#include <vector>

// The menu music: a standard MIDI file (format 1, a tempo track and three voice tracks) of the
// traditional round "Panie Janie", sung by three voices entering two bars apart, each singing
// the tune twice. The same bytes on every call.
std::vector<std::uint8_t> MenuMelodyMidi();
