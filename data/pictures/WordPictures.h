#pragma once

#include <string>

// The recipes (Recipe.h) of a word's card and partner card, from the word-picture table
// (WordArt.h).
struct WordPicture {
    std::string card;
    std::string partner;
};

// The pictures chosen for a word stem of the word table; throws std::runtime_error for a word
// the table has no row for.
WordPicture PictureOfWord(const std::string& stem);
