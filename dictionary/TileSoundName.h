#pragma once

#include "AnsiString.h"

// Names of letter and digit tiles and of the sounds they speak.

// The number word of 0..9 as tiles name it, without diacritics: "zero", "jeden", "dwa", "trzy",
// "cztery", "piec", "szesc", "siedem", "osiem", "dziewiec"; empty for any other number.
AnsiString NumberWord(int number);

// The picture name of an exercise's code: the sibilant codes 1..17 give the letter pictures
// "ss", "zzz", "cc", "dzzz", "si", "zi", "ci", "dzi", "s", "z", "c", "dz", "sz", "zz", "cz",
// "dzz", "rz"; 40..49 the number words "zero".."dziewiec"; 50..59 the digits "d0".."d9"; -1
// "rowny", -2 "plus", -3 "minus", -4 "niewiadoma"; any other code the empty name.
AnsiString CodeName(int code);

// The sound a tile named tileName speaks, as a name in "Data\Res\Snd\LC\" (without ".snd").
// A name that contains "_red" anywhere (the red picture of a letter) first loses its last four
// characters; the result is then translated by an exact, case-sensitive table: digit pictures
// "d0".."d9" speak their number words ("zero".."dziewiec"), the soft spellings "si", "zi",
// "ci", "dzi" speak the sounds "ss", "zzz", "cc", "dzzz", "rz" speaks "zz" (ż) and "oo" (ó)
// speaks "u". Every other name is its own sound name.
AnsiString TileSoundName(const AnsiString& tileName);

// The picture name of a letter or sound as the exercises write it: one leading "_" (the mark
// of the practised sound in a word's split) is dropped, then a letter or sound spelled with a
// diacritic gets its plain form ("ą" "aa", "ć" "cc", "ę" "ee", "ł" "ll", "ń" "nn", "ś" "ss",
// "ó" "oo", "dż" "dzz", "dź" "dzzz", "ż" "zz", "ź" "zzz"); any other text ("sz", "rz", "a")
// is returned unchanged. The text must not be empty.
AnsiString LetterFileName(const AnsiString& text);
