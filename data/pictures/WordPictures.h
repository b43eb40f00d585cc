#pragma once

#include <string>

// The recipes (Recipe.h) of a word's card and partner card, from the word-art table
// (WordArt.h). A word without a row keeps its older emoji, or its written word when the card
// recipe is empty.
struct WordPicture {
    std::string card;
    std::string partner;
};

// The pictures chosen for a word stem of the word table.
WordPicture PictureOfWord(const std::string& stem);
