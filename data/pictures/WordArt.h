#pragma once

#include <string>
#include <vector>

// The hand-made table of the word cards' pictures (word-art.tsv): one row per word of the
// word table, tab-separated, "#" lines are comments:
//   index  stem  card-recipe  partner-recipe  note
// The recipes are Recipe.h's; the note says what the picture shows, for the people who check
// the contact sheet.
class WordArt {
public:
    struct Row {
        int index = 0;
        std::string stem, card, partner, note;
        int line = 0; // in the file, for messages
    };

    // Reads and checks the table: five columns, the index and stem of a word of the word table,
    // each word once, recipes that parse. Throws std::runtime_error "file:line: reason".
    static WordArt Read(const std::string& file);

    // The table the pictures are drawn from; set once before any drawing.
    static void SetCurrent(WordArt table);
    static const WordArt& Current();

    // A row added as it is (Read checks the rows it adds).
    void Add(Row row) { rows_.push_back(std::move(row)); }

    const std::vector<Row>& Rows() const { return rows_; }
    // The row of a stem, or null.
    const Row* Find(const std::string& stem) const;

private:
    std::vector<Row> rows_;
};
