// Makes every picture of the game's data folder and picture libraries (PictureNames.h) in the
// game folder, and a contact sheet of the cards and tiles for people to look at:
//   picture_generator GAME_DIR
// The fonts, the word-picture table and the drawing folders are the ones the build found.
// The same sources give the same bytes on every run. To try pictures without a build of the
// game's data:
//   picture_generator --recipe RECIPE OUT.png        one recipe on a card and alone
//   picture_generator --sheet TABLE.tsv OUT.png      every row of a word-art table: card, partner

#include "Art.h"
#include "PictureFiles.h"
#include "PictureNames.h"
#include "PictureSources.h"
#include "Recipe.h"
#include "Text.h"
#include "WordArt.h"
#include "WordPictures.h"
#include "WordTable.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const PictureEntry& entry, const PixelRows& rows) {
    if (entry.format == PictureFormat::Jpeg)
        WriteJpeg(file.string(), rows);
    else
        WriteBitmap(file.string(), rows);
}

// Cards (Nor, then Kon) and tiles of the large design with their names under them.
void WriteContactSheet(const fs::path& game, const std::vector<PictureEntry>& entries) {
    std::vector<const PictureEntry*> shown;
    for (const PictureRole role : {PictureRole::Card, PictureRole::PartnerCard, PictureRole::Tile})
        for (const PictureEntry& e : entries)
            if (e.role == role && e.mode == 4)
                shown.push_back(&e);
    constexpr int columns = 24, cellW = 118, cellH = 122;
    const int rowsCount = static_cast<int>((shown.size() + columns - 1) / columns);
    Image sheet(columns * cellW + 8, rowsCount * cellH + 8);
    sheet.Fill(Hex(0xEEEEEE));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const PictureEntry& e = *shown[i];
        const PixelRows rows = ReadPictureFile((game / e.path).string(), e.format);
        const int x0 = 8 + static_cast<int>(i % columns) * cellW, y0 = 6 + static_cast<int>(i / columns) * cellH;
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < rows.width; ++x) {
                const std::uint8_t* p = rows.bgr.data() + (static_cast<std::size_t>(y) * rows.width + x) * 3;
                sheet.At(x0 + x, y0 + y) = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1};
            }
        const std::string label = e.role == PictureRole::PartnerCard ? "Kon " + e.name : e.name;
        const float size = std::min(12.0f, FitTextSize(label, false, 110, 12, 12));
        DrawText(sheet, label, size, false, x0, y0 + 114, Hex(0x212121));
    }
    WritePng((game / "contact-sheet.png").string(), PairBytes(sheet, Backdrop::Opaque));
}

void Paste(Image& sheet, const Image& picture, int x0, int y0) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            sheet.At(x0 + x, y0 + y) = picture.At(x, y);
}

// One recipe on a normal card, on a partner card's face, and alone over grey, 220 px each.
int WriteRecipe(const std::string& text, const fs::path& out) {
    const Recipe recipe = Recipe::Parse(text);
    Image sheet(3 * 228 + 8, 236);
    sheet.Fill(Hex(0xEEEEEE));
    Image alone(220, 220);
    alone.Fill(Hex(0x9E9E9E));
    DrawImage(alone, recipe.Draw(200, 200), 10, 10, 200, 200);
    Paste(sheet, alone, 8 + 2 * 228, 8);
    // The first word's cards with this recipe on both faces.
    WordArt table;
    table.Add({0, wordTable[0].word.str(), text, text, "tried", 0});
    WordArt::SetCurrent(table);
    const std::string stem = wordTable[0].word.str();
    Paste(sheet, WordCard(stem, false, 220, 220), 8, 8);
    Paste(sheet, WordCard(stem, true, 220, 220), 8 + 228, 8);
    WritePng(out.string(), PairBytes(sheet, Backdrop::Opaque));
    return 0;
}

// Every row of a table: the card and the partner card, with the index and stem under them.
int WriteTableSheet(const fs::path& tableFile, const fs::path& out) {
    WordArt::SetCurrent(WordArt::Read(tableFile.string()));
    const auto& rows = WordArt::Current().Rows();
    constexpr int columns = 8, card = 110, cellW = 2 * card + 16, cellH = card + 22;
    const int lines = static_cast<int>((rows.size() + columns - 1) / columns);
    Image sheet(columns * cellW + 8, std::max(1, lines) * cellH + 8);
    sheet.Fill(Hex(0xEEEEEE));
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int x0 = 8 + static_cast<int>(i % columns) * cellW, y0 = 6 + static_cast<int>(i / columns) * cellH;
        try {
            Paste(sheet, WordCard(rows[i].stem, false, card, card), x0, y0);
            Paste(sheet, WordCard(rows[i].stem, true, card, card), x0 + card + 4, y0);
        } catch (const std::exception& error) {
            failures.push_back(error.what());
        }
        const std::string label = std::to_string(rows[i].index) + " " + rows[i].stem;
        DrawText(sheet, label, std::min(12.0f, FitTextSize(label, false, 2 * card, 12, 12)), false, x0, y0 + card + 13,
                 Hex(0x212121));
    }
    WritePng(out.string(), PairBytes(sheet, Backdrop::Opaque));
    for (const std::string& failure : failures)
        std::fprintf(stderr, "picture_generator: %s\n", failure.c_str());
    return failures.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    PictureSources::UseBuildSources();
    if (argc == 4 && (std::string(argv[1]) == "--recipe" || std::string(argv[1]) == "--sheet")) {
        try {
            return std::string(argv[1]) == "--recipe" ? WriteRecipe(argv[2], argv[3]) : WriteTableSheet(argv[2], argv[3]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "picture_generator: %s\n", error.what());
            return 1;
        }
    }
    // The one plain argument is the folder to fill; an option it does not know (--help among
    // them) must not become a folder of that name.
    if (argc != 2 || argv[1][0] == '-') {
        const bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
        std::fprintf(help ? stdout : stderr, "usage: %s GAME_DIR | --recipe RECIPE OUT.png | --sheet TABLE.tsv OUT.png\n",
                     argv[0]);
        return help ? 0 : 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path game = argv[1];
    try {
        WordArt::SetCurrent(WordArt::Read(TRELVISTANO_WORD_ART));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "picture_generator: %s\n", error.what());
        return 1;
    }

    const std::vector<PictureEntry> entries = AllPictures();
    std::set<fs::path> folders;
    for (const PictureEntry& e : entries)
        folders.insert((game / e.path).parent_path());
    for (const fs::path& folder : folders)
        fs::create_directories(folder);

    // One job per opaque picture and per pair; the two files of a pair come from one drawing.
    std::vector<std::size_t> jobs;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].backdrop != Backdrop::OnBlack)
            jobs.push_back(i);
    std::vector<std::size_t> pairOf(entries.size(), entries.size());
    {
        std::map<std::string, std::size_t> byPath;
        for (std::size_t i = 0; i < entries.size(); ++i)
            byPath[entries[i].path] = i;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].backdrop == Backdrop::OnWhite)
                pairOf[i] = byPath.at(PairPartner(entries[i]));
    }
    // The large pictures first, so that the threads finish together.
    std::stable_sort(jobs.begin(), jobs.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].width * entries[a].height > entries[b].width * entries[b].height;
    });

    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::string failure;
    const auto work = [&] {
        for (std::size_t j; (j = next++) < jobs.size();) {
            try {
                const PictureEntry& e = entries[jobs[j]];
                const Image picture = RenderPicture(e);
                Write(game / e.path, e, PairBytes(picture, e.backdrop));
                if (e.backdrop == Backdrop::OnWhite) {
                    const PictureEntry& black = entries[pairOf[jobs[j]]];
                    Write(game / black.path, black, PairBytes(picture, Backdrop::OnBlack));
                }
            } catch (const std::exception& error) {
                const std::lock_guard<std::mutex> lock(failureLock);
                failure = entries[jobs[j]].path + ": " + error.what();
                next = jobs.size();
            }
        }
    };
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    if (!failure.empty()) {
        std::fprintf(stderr, "picture_generator: %s\n", failure.c_str());
        return 1;
    }

    try {
        WriteContactSheet(game, entries);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "picture_generator: contact sheet: %s\n", error.what());
        return 1;
    }

    int withPicture = 0;
    for (const CSlowo& word : wordTable)
        withPicture += !PictureOfWord(word.word.str()).card.empty();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("picture_generator: %zu files, %d of %zu words with a picture, %.1f s on %u threads\n",
                entries.size(), withPicture, wordTable.size(), seconds, threads);
    return 0;
}
