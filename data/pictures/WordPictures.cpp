/*
 * Looks a stem up in the table last given to WordArt::SetCurrent, which has to come first, and
 * copies out both recipes.
 */
#include "WordPictures.h"

#include "WordArt.h"

#include <stdexcept>

WordPicture PictureOfWord(const std::string& stem) {
    const WordArt::Row* row = WordArt::Current().Find(stem);
    if (!row)
        throw std::runtime_error("the word '" + stem + "' has no row in the word-picture table (word-art.tsv)");
    return {row->card, row->partner};
}
