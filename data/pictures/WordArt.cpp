/*
 * Loads the table that gives each listed word its card and partner picture, and keeps one table as
 * the current one. Read checks each row against the word table and stops at the first bad one with
 * an error naming the file and line, so a table it returns has no word twice and only recipes that
 * parse. The pictures themselves are not drawn here.
 */
#include "WordArt.h"

#include "Recipe.h"
#include "WordTable.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// Default-built until SetCurrent replaces it. Row pointers found in the old table must not be used
// after that.
WordArt current;

// Keeps empty columns, so a row that ends in a tab still has its last, empty note and counts as 5.
std::vector<std::string> Columns(const std::string& line) {
    std::vector<std::string> columns;
    std::size_t at = 0;
    while (true) {
        const std::size_t tab = line.find('\t', at);
        columns.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            return columns;
        at = tab + 1;
    }
}

} // namespace

WordArt WordArt::Read(const std::string& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read the word-picture table " + file);
    WordArt table;
    std::set<int> seen;
    std::string line;
    // Skipped lines are counted too, so the number in an error is the line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the '\r' of a Windows line ending, which would otherwise become part of
        // the note.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const auto fail = [&](const std::string& why) {
            throw std::runtime_error(file + ":" + std::to_string(number) + ": " + why);
        };
        const std::vector<std::string> columns = Columns(line);
        if (columns.size() != 5)
            fail("a row has 5 tab-separated columns (index, stem, card, partner, note), this one " +
                 std::to_string(columns.size()));
        Row row;
        row.line = number;
        try {
            std::size_t used = 0;
            // stoi accepts a leading number, so "12a" would pass as 12 without the comparison of
            // lengths.
            row.index = std::stoi(columns[0], &used);
            if (used != columns[0].size())
                throw std::invalid_argument(columns[0]);
        } catch (const std::exception&) {
            fail("'" + columns[0] + "' is not a word index");
        }
        if (row.index < 0 || row.index >= static_cast<int>(wordTable.size()))
            fail("index " + columns[0] + " is outside the word table (0.." + std::to_string(wordTable.size() - 1) + ")");
        row.stem = columns[1];
        // The stem repeats what the index already says; comparing them catches rows left behind
        // when the word table is reordered.
        const std::string stem = wordTable[row.index].word.str();
        if (row.stem != stem)
            fail("word " + columns[0] + " is '" + stem + "', not '" + row.stem + "'");
        if (!seen.insert(row.index).second)
            fail("a second row for '" + row.stem + "'");
        row.card = columns[2];
        row.partner = columns[3];
        row.note = columns[4];
        try {
            // The parsed recipes are thrown away: only the error matters, and fail adds the file
            // and line to it.
            Recipe::Parse(row.card);
            Recipe::Parse(row.partner);
        } catch (const std::invalid_argument& error) {
            fail(error.what());
        }
        if (row.card == row.partner)
            fail("the partner card of '" + row.stem + "' is the same picture as its card");
        table.Add(std::move(row));
    }
    return table;
}

void WordArt::SetCurrent(WordArt table) { current = std::move(table); }
const WordArt& WordArt::Current() { return current; }

// Searches row by row and returns null for a word without a row. The pointer leads into this table
// and is good only while its rows stay in place.
const WordArt::Row* WordArt::Find(const std::string& stem) const {
    for (const Row& row : rows_)
        if (row.stem == stem)
            return &row;
    return nullptr;
}
