// Makes every picture of the game's data folder and picture libraries (PictureNames.h) in the
// game folder, and a contact sheet of the cards and tiles for people to look at:
//   picture_generator GAME_DIR TEXT_FONT BOLD_FONT EMOJI_FONT|-
// The same fonts give the same bytes on every run.

#include "Art.h"
#include "PictureFiles.h"
#include "PictureNames.h"
#include "Text.h"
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s GAME_DIR TEXT_FONT BOLD_FONT EMOJI_FONT|-\n", argv[0]);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path game = argv[1];
    SetFontFiles({argv[2], argv[3], std::string(argv[4]) == "-" ? "" : argv[4]});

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

    int withEmoji = 0;
    for (const CSlowo& word : wordTable) {
        const WordPicture art = PictureOfWord(word.word.str());
        withEmoji += art.emoji != 0 && HasEmoji(art.emoji);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("picture_generator: %zu files, %d of %zu words with an emoji picture, %.1f s on %u threads\n",
                entries.size(), withEmoji, wordTable.size(), seconds, threads);
    return 0;
}
