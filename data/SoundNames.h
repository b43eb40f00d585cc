#pragma once

#include <string>
#include <vector>

// Every sound file the game can ask for, as paths relative to the game folder with "/"
// separators and the exact case of the files ("Data/Res/Snd/zaba.snd"). Each list is sorted
// and holds no name twice; the lists do not overlap.

// One sound per word of the word table: "Data/Res/Snd/" + stem + ".snd" (378 files).
std::vector<std::string> WordSounds();

// The sounds of letter, digit, number-word and sign tiles: "Data/Res/Snd/LC/" + the sound name
// of each tile name in TileNames() (TileSoundName, dictionary/TileSoundName.h) + ".snd".
std::vector<std::string> LetterSounds();

// Praise "Data/Res/Snd/g1.snd" .. "g15.snd" and regret "Data/Res/Snd/b1.snd" .. "b15.snd".
std::vector<std::string> FeedbackSounds();

// "Data/Res/Snd/Pol/" + name + ".snd" for each name of InstructionNames().
std::vector<std::string> InstructionSounds();

// The menu music, a standard MIDI file: "Data/Res/Snd/Men/s.snd".
std::vector<std::string> MenuMusic();

// All of the above in one sorted list.
std::vector<std::string> AllSoundFiles();

// The instruction name of every exercise as the game sets it ("S1_2", "S171", "S4a", ...).
std::vector<std::string> InstructionNames();

// Every picture name a letter, digit or sign tile of an exercise can have, "_red" pictures
// included: the sibilant letters, the number words, digits and signs, the ordering alphabet,
// and every letter or sound of a word's split in both forms the word exercises build (a whole
// sound such as "sz", and each single letter of it).
std::vector<std::string> TileNames();
