#pragma once

#include <map>
#include <string>

// What the speech synthesiser says for one sound file: UTF-8 text, or phonemes in the
// synthesiser's "[[...]]" notation, and the speaking rate in words per minute.
struct Speech {
    std::string text;
    int wordsPerMinute = 0;
};

// The synthesiser's voice for every sound.
constexpr const char* kSpeechVoice = "pl+f2";

// The speech of every sound file of SoundNames.h except the menu music, keyed by its path:
// each word as its split spells it (a few words the spelling would mislead as phonemes), each
// tile's sound as a speech therapist says it (a sibilant long or repeated, a vowel held, a digit as
// its number word), praise and regret phrases, and one instruction sentence per exercise; a few
// words of the phrases as phonemes where the synthesiser would misread them.
//
// Throws std::logic_error when a listed file has no text or a text belongs to no listed file,
// so that a new tile or exercise name cannot slip through without its sound.
std::map<std::string, Speech> SpeechTexts();

// Every sound that says written text rather than phonemes (the tiles said as words, the
// instructions, praise and regret), keyed by its path, as the text is written: word for word
// what its speech in SpeechTexts says.
std::map<std::string, std::string> WrittenPhrases();
