#pragma once

#include <string>

// What the card of a word shows: a colour emoji when one fits the word, or a short text in
// large print (a number word shows its digits), or, when neither is given, the written word.
struct WordPicture {
    char32_t emoji = 0;    // 0: none
    std::string text;      // empty: none
};

// The picture chosen for a word stem of the word table.
WordPicture PictureOfWord(const std::string& stem);
