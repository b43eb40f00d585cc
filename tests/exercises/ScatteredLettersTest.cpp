/*
 * Tests the exercise in which the letters of a word lie scattered over the board and are chosen in
 * word order into a row. Plain tests check how a word is cut into tiles and whether it fits the
 * row; fixture tests build a CSchemat10 on the shared bitmaps and vehicle and read its state
 * directly. A seed set before construction fixes the word and the places. FirstShow then moves
 * rowY from a provisional bound to the real row, so set-up checks belong before it and row checks
 * after it. Choose, Help, Restart, HitTest and the scan calls then act on the same tiles, frames
 * and statistics.
 */
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat10.h"
#include "CSlowo.h"
#include "Files.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "TBitmap.h"
#include "WordTable.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Converts to std::string so that a whole list of names compares with == against a braced list and
// prints readably when a test fails.
std::vector<std::string> Texts(const DynamicArray<AnsiString>& names) {
    std::vector<std::string> texts;
    for (const AnsiString& name : names)
        texts.push_back(name.str());
    return texts;
}

// The series masks of gloski 1..7 over the sibilant bits: 1 soft, 2 hissing, 4 hushing.
std::int32_t SeriesMask(int gloski) {
    // The bits add up: gloski 5 is 1 + 4 and gives the soft and hushing masks together.
    return (gloski & 1 ? kSoftMask : 0) | (gloski & 2 ? kHissingMask : 0) |
           (gloski & 4 ? kHushingMask : 0);
}

// The colour bytes of one pixel of a 24- or 32-bit bitmap.
std::uint32_t PixelAt(const TBitmap& bitmap, int x, int y) {
    // The row address comes from ScanLine and the step from BytesPerPixel, so a fourth byte is
    // left out and colours of 24- and 32-bit bitmaps compare directly. Bytes 10, 20, 30 (hex) give
    // 0x302010. Coordinates are not checked here; the caller keeps them inside the bitmap.
    const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
    const std::uint8_t* p = row + x * bitmap.BytesPerPixel();
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

// The exercise works on canvases and a vehicle owned by the fixture. Each test keeps its exercise
// in a local unique_ptr, so the exercise is gone before the fixture's objects are.
class ScatteredLettersTest : public ExerciseScreenTest {
protected:
    std::unique_ptr<CSchemat10> Make(std::int16_t gloski) {
        // The constructor draws the word and scatters the tiles, so GameSrand has to be called
        // before Make for a repeatable exercise.
        CWybor settings;
        settings.poziom = 8;
        settings.gloski = gloski;
        return std::make_unique<CSchemat10>(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                            vehicle.get(), settings, game);
    }

    // An exercise built around the word with the given stem, found by trying seeds.
    std::unique_ptr<CSchemat10> MakeWithWord(const char* stem, std::int16_t gloski) {
        // Each try builds a complete exercise and destroys it again unless the word matches. The
        // seed that succeeds also determines where the tiles lie, so a change in the order of
        // random draws changes both.
        for (int seed = 1; seed < 5000; ++seed) {
            GameSrand(seed);
            auto exercise = Make(gloski);
            if (exercise->wordCard->word.word == AnsiString(stem))
                return exercise;
        }
        // ADD_FAILURE records the failure but does not end the test, so callers must check for
        // nullptr before they use the result.
        ADD_FAILURE() << "no seed draws " << stem;
        return nullptr;
    }

    // The vehicle placed so that a point its mask covers lies on the middle of the item's left
    // edge: it touches the item.
    void PutVehicleOn(const CBoardItem* item) {
        // With the vehicle at the origin, a board position and an offset into the vehicle are the
        // same numbers, so the hot spot can be subtracted from the target point below.
        vehicle->rect = Rect(0, 0, vehicle->width, vehicle->height);
        const TPoint hot = vehicle->HotSpot();
        // A failed ASSERT leaves only this helper; the calling test would go on with the vehicle
        // still at the origin.
        ASSERT_TRUE(vehicle->CoversPoint(hot.x, hot.y));
        // With an item edge at 200 and a hot spot 30 pixels into the vehicle, x is 170, and the
        // covered point lands on 170 + 30 = 200.
        const int x = item->boardRect.left - hot.x;
        const int y = item->boardRect.top + item->boardRect.Height() / 2 - hot.y;
        vehicle->rect = Rect(x, y, x + vehicle->width, y + vehicle->height);
    }

    // The row's places stand 15 design units below the top of the strip, which stands on the
    // layout's bottom edge.
    int RowTop() const {
        // The bitmap is loaded only for its height. With a layout top of 0, a design height of
        // 768, a strip 100 high and scale 1, the row top is 0 + 768 - 100 + 15 = 683.
        TBitmap leftEnd;
        leftEnd.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
        return layoutRect.top + designHeight - leftEnd.Height() +
               static_cast<int>(15 * layoutScale);
    }

    // How many visible pixels of the green tile frame are missing on the screen around each
    // place of the row; -1 when the frame has no visible pixel to look for.
    int MissingGreenFramePixels(const CSchemat10& exercise) {
        // Frame numbers count from 1 and the bitmap array from 0, hence the subtraction.
        const TBitmap* frame = CLitCyf::FrameBitmaps[ramkaGreen - 1];
        // Returning -1 instead of 0 makes the callers' comparison with 0 fail when there was
        // nothing to compare, so a missing bitmap cannot pass as a complete frame.
        if (!frame)
            return -1;
        const std::uint32_t white = 0xFFFFFF;
        int visible = 0, missing = 0;
        // Walks the places from rowStart with the tiles' own widths and the scaled gap of 20, the
        // same step by which rowX grows when a letter is placed.
        int x = exercise.rowStart;
        for (const CLitCyf* tile : exercise.tiles) {
            // Centres the frame on the place: a frame 80 wide around a tile 60 wide starts (80 -
            // 60) / 2 = 10 pixels to the left of it.
            const int left = x - (frame->Width() - tile->Width()) / 2;
            const int top = exercise.rowY - (frame->Height() - tile->Height()) / 2;
            for (int fy = 0; fy < frame->Height(); ++fy)
                for (int fx = 0; fx < frame->Width(); ++fx) {
                    const std::uint32_t colour = PixelAt(*frame, fx, fy);
                    // White pixels of the frame count as transparent. The screen may show anything
                    // there, so they are neither counted nor compared.
                    if (colour == white)
                        continue;
                    ++visible;
                    // The comparison yields 0 or 1, so missing grows by one for each differing
                    // pixel.
                    missing += PixelAt(screen, left + fx, top + fy) != colour;
                }
            x += tile->Width() + static_cast<int>(20 * layoutScale);
        }
        return visible > 0 ? missing : -1;
    }

    // Everything the set-up promises about words, tiles and their places.
    void ExpectSetUpOf(const CSchemat10& exercise, std::int16_t gloski) {
        // Valid only on a fresh exercise: FirstShow changes rowY, and Choose moves tiles away from
        // their positions. A failed ASSERT leaves just this helper, so callers look at HasFailure
        // afterwards.
        const double s = layoutScale;
        const int vw = vehicle->width, vh = vehicle->height;
        const CKarta* card = exercise.wordCard;
        ASSERT_NE(card, nullptr);
        ASSERT_NE(exercise.picture, nullptr);
        EXPECT_EQ(exercise.instruction, AnsiString("S10"));
        const CSlowo& word = card->word;
        // One shared bit is enough: with gloski 5 a word may carry a soft or a hushing sound and
        // need not have both.
        EXPECT_NE(word.flags & SeriesMask(gloski), 0) << word.word.str();
        EXPECT_TRUE(CSchemat10::FitsRow(word)) << word.word.str();
        EXPECT_FALSE(card->Visible()) << "the card waits for its fade";
        EXPECT_EQ(card->boardRect.left,
                  exercise.picture->screenRect.left + static_cast<int>(16 * s));
        EXPECT_EQ(card->boardRect.top, exercise.picture->screenRect.top + static_cast<int>(16 * s));

        // The names are worked out again from the word's split and serve as the reference for both
        // the number and the order of the tiles.
        const std::vector<std::string> names = Texts(CSchemat10::TileNames(word.split));
        const int n = static_cast<int>(exercise.tiles.size());
        ASSERT_EQ(n, static_cast<int>(names.size())) << word.word.str();
        ASSERT_EQ(exercise.positions.size(), exercise.tiles.size());
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 5);
        EXPECT_EQ(exercise.expected, 1);
        // The row is centred by giving each tile the card's width plus 20. With layout left 0,
        // design width 1024, a card 80 wide and 4 tiles, it starts at 512 - 4 * 0.5 * 100 = 312.
        EXPECT_EQ(exercise.rowStart, static_cast<int>(layoutRect.left + designWidth / 2 -
                                                      n * 0.5 * (card->Width() + 20)));
        EXPECT_EQ(exercise.rowX, exercise.rowStart);
        // Until the first display rowY bounds the tiles, measured from the layout's top.
        EXPECT_EQ(exercise.rowY,
                  static_cast<int>(layoutRect.top + designHeight - card->Height() - 10 * s));

        for (int i = 0; i < n; ++i) {
            const CLitCyf* tile = exercise.tiles[i];
            EXPECT_EQ(tile->name.str(), names[i]) << i;
            // Values count from 1, as expected does, so the tile at index i is the letter for turn
            // i + 1.
            EXPECT_EQ(tile->value, i + 1);
            EXPECT_TRUE(tile->active);
            EXPECT_TRUE(tile->Visible());
            const TRect& r = tile->boardRect;
            // The scattered place is stored apart from the tile's rectangle, because choosing a
            // letter overwrites the rectangle and Restart has to put the tile back.
            EXPECT_EQ(exercise.positions[i].x, r.left);
            EXPECT_EQ(exercise.positions[i].y, r.top);
            EXPECT_GT(r.left, exercise.playArea.left);
            EXPECT_LT(r.left, exercise.playArea.right - 100 * s);
            EXPECT_GT(r.top, exercise.playArea.top);
            EXPECT_LT(r.top, exercise.playArea.bottom - 100 * s);
            // Keeps every scattered tile above the row, so that a free letter cannot be taken for
            // a placed one.
            EXPECT_LT(r.top, exercise.rowY - 100 * s);
            // In its quarter: 1 top right, 2 bottom left, 3 bottom right, 0 top left.
            EXPECT_EQ(r.left >= layoutRect.left + designWidth / 2, i % 4 == 1 || i % 4 == 3) << i;
            // The fifth tile, i = 4, wraps round to the top left quarter and shares it with the
            // first. Only the distance check further down keeps those two apart.
            EXPECT_EQ(r.top >= layoutRect.top + designHeight / 2, i % 4 == 2 || i % 4 == 3) << i;
            // The zone around the card is measured with the size of the preceding tile, so the
            // first tile has nothing to be measured with and is left out.
            if (i > 0) {
                const TRect& c = card->boardRect;
                const CLitCyf* before = exercise.tiles[i - 1];
                EXPECT_FALSE(c.left - before->Width() - 1 < r.left && r.left < c.right + 1 &&
                             c.top - before->Height() - 1 < r.top && r.top < c.bottom + 1)
                    << "tile " << i << " on the card";
            }
            // Two tiles may be close on one axis if they are far apart on the other. With a
            // vehicle 50 wide and an earlier tile from 300 to 360, a left edge between 300 - 65 -
            // 60 - 1 = 174 and 360 + 65 + 1 = 426 is near, which leaves 1.3 vehicle widths as a
            // passage.
            for (int k = 0; k < i; ++k) {
                const TRect& e = exercise.tiles[k]->boardRect;
                const bool nearX =
                    e.left - 1.3 * vw - e.Width() - 1 < r.left && r.left < e.right + 1.3 * vw + 1;
                const bool nearY =
                    e.top - 1.3 * vh - e.Height() - 1 < r.top && r.top < e.bottom + 1.3 * vh + 1;
                EXPECT_FALSE(nearX && nearY) << "tile " << i << " too near tile " << k;
            }
        }
    }
};

} // namespace

// ---- Words and tiles --------------------------------------------------------------------------

TEST(ScatteredLetters, OneTilePerLetterAndOneRedTileForTheMarkedSibilant) {
    // In a split, a comma ends each sound and an underscore marks the sibilant. The marked sound
    // stays one tile and gets "_red", while an unmarked sound of two letters falls apart: "ch"
    // becomes "c" and "h". Polish letters turn into doubled or longer plain names, as "ł" into
    // "ll".
    const struct {
        const char* split;
        std::vector<std::string> tiles;
    } cases[] = {
        {"_dzi,k,", {"dzi_red", "k"}},
        {"b,_rz,u,ch,", {"b", "rz_red", "u", "c", "h"}},
        {"k,a,_cz,k,a,", {"k", "a", "cz_red", "k", "a"}},
        {"ł,ó,_dź,", {"ll", "oo", "dzzz_red"}},
        {"_ż,ó,ł,w,", {"zz_red", "oo", "ll", "w"}},
        {"a,n,a,n,a,_s,", {"a", "n", "a", "n", "a", "s_red"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Texts(CSchemat10::TileNames(c.split)), c.tiles) << c.split;
}

TEST(ScatteredLetters, SixLetterWordsOnlyWhenTheSibilantTakesTwoLetters) {
    // What counts is the number of tiles, at most five. "szalik" gives sz, a, l, i, k and fits;
    // "ananas" gives six single letters and does not; "apteczka" still needs seven tiles after
    // joining "cz".
    const struct {
        const char* stem;
        bool fits;
    } cases[] = {
        {"szalik", true},                       // 6 letters, "sz"
        {"brzuch", true},                       // 6 letters, "rz"
        {"ananas", false},                      // 6 letters, "s"
        {"basen", true},                        // 5 letters, "s"
        {"dzik", true},    {"apteczka", false}, // 8 letters, "cz"
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSchemat10::FitsRow(wordTable.at(WordNumber(c.stem))), c.fits) << c.stem;
    EXPECT_FALSE(CSchemat10::FitsRow(CSlowo())) << "a word without a marked sound";
}

// Every tile a word of the table can give has its picture in both designs.
TEST(ScatteredLetters, EveryTileOfEveryFittingWordHasAPicture) {
    // The picture paths are relative, so the working directory is switched for the loop. The
    // checks inside use EXPECT and not ASSERT, because an early return would skip the switch back
    // and leave later tests in the wrong directory.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(TRELVISTANO_GAME_DIR);
    // Counts the words examined, so that an empty table or a filter refusing everything fails the
    // test instead of passing it without a check.
    int words = 0;
    for (const CSlowo& word : wordTable) {
        if (!CSchemat10::FitsRow(word))
            continue;
        ++words;
        for (const AnsiString& name : CSchemat10::TileNames(word.split))
            for (const char* size : {"_s", "_b"})
                EXPECT_TRUE(FileExists("Lib/MIV/" + name + size + ".bmp"))
                    << word.word.str() << ": " << name.str() << size;
    }
    std::filesystem::current_path(previous);
    EXPECT_GT(words, 0);
}

// ---- Set-up -----------------------------------------------------------------------------------

TEST_P(ScatteredLettersTest, EverySetUpDrawsAShortWordOfTheSeriesAndScattersItsLetters) {
    for (std::int16_t gloski = 1; gloski <= 7; ++gloski) {
        std::set<int> tileCounts;
        for (int round = 0; round < 25; ++round) {
            // With fewer than 100 rounds the seed ranges of the series stay apart: 100 to 124 for
            // gloski 1, 200 to 224 for gloski 2.
            GameSrand(100 * gloski + round);
            SCOPED_TRACE(testing::Message() << "gloski " << gloski << " round " << round);
            auto exercise = Make(gloski);
            ExpectSetUpOf(*exercise, gloski);
            tileCounts.insert(static_cast<int>(exercise->tiles.size()));
            // Stops at the first bad round, so that one fault does not repeat through all the
            // seeds and the trace names the round that broke.
            if (HasFailure())
                return;
        }
        EXPECT_GT(tileCounts.size(), 1u) << "words of different lengths are drawn";
    }
}

// ---- Playing ----------------------------------------------------------------------------------

// In "kaczka" either "k" is right first, and the other one later at the fourth place; the row
// places carry green frames whenever the exercise is not finished.
TEST_P(ScatteredLettersTest, LettersFillTheRowInWordOrderWithEqualLettersInterchangeable) {
    const double s = layoutScale;
    auto exercise = MakeWithWord("kaczka", 4);
    ASSERT_NE(exercise, nullptr);
    exercise->FirstShow(&background, &screen, &scene);
    const int rowTop = RowTop();
    EXPECT_EQ(exercise->rowY, rowTop);
    EXPECT_EQ(MissingGreenFramePixels(*exercise), 0) << "the first display frames the places";
    DynamicArray<CLitCyf*>& tiles = exercise->tiles; // k a cz k a

    // The test keeps its own running position. The lambda below advances it, so it must be called
    // exactly once for each placed letter, in the order of placing.
    int nextX = exercise->rowStart;
    auto expectInRow = [&](int index) {
        const CLitCyf* tile = tiles[index];
        EXPECT_FALSE(tile->active) << index;
        EXPECT_EQ(tile->frame, ramkaGreen) << index;
        EXPECT_EQ(tile->boardRect.left, nextX) << index;
        EXPECT_EQ(tile->boardRect.top, rowTop) << index;
        nextX += tile->Width() + static_cast<int>(20 * s);
        EXPECT_EQ(exercise->rowX, nextX);
    };

    // Choose returns true only for the letter that completes the word. False covers right, wrong
    // and refused letters alike, so the statistics and frames have to tell them apart. Tile 3 is
    // accepted at turn 1 because its name equals that of tile 0.
    EXPECT_FALSE(exercise->Choose(3, false)) << "the second k may come first";
    expectInRow(3);
    EXPECT_EQ(exercise->expected, 2);

    // The second turn wants "a", so "cz" is wrong, and expected stays at 2 for the calls that
    // follow.
    EXPECT_FALSE(exercise->Choose(2, false));
    EXPECT_EQ(exercise->stat.GetWrong(), 1);
    EXPECT_EQ(tiles[2]->frame, ramkaRed);
    EXPECT_TRUE(tiles[2]->active) << "a wrong letter stays choosable";
    EXPECT_FALSE(exercise->Choose(3, false)) << "a letter in the row is not judged again";
    EXPECT_EQ(exercise->stat.GetWrong(), 1);
    // The hint goes to the tile at index expected - 1, here 1.
    exercise->Help();
    EXPECT_EQ(tiles[1]->frame, ramkaBlue);
    EXPECT_EQ(exercise->stat.GetHints(), 1);

    EXPECT_FALSE(exercise->Choose(4, false)) << "the second a takes the first one's turn";
    expectInRow(4);
    EXPECT_EQ(tiles[1]->frame, ramkaNone) << "a right letter clears the hint";
    EXPECT_EQ(tiles[2]->frame, ramkaNone) << "and the red frame";

    EXPECT_FALSE(exercise->Choose(2, false));
    expectInRow(2);
    // The fourth letter's own tile took the first k's turn and stands in the row: the hint
    // frames it there, not the free k.
    exercise->Help();
    EXPECT_EQ(tiles[3]->frame, ramkaBlue);
    EXPECT_EQ(tiles[0]->frame, ramkaNone);
    EXPECT_EQ(exercise->stat.GetHints(), 2);

    // The free "k" fills the fourth place, so the row now holds tiles 3, 4, 2 and 0, and tile 1 is
    // the last one left.
    EXPECT_FALSE(exercise->Choose(0, false));
    expectInRow(0);
    EXPECT_TRUE(exercise->Choose(1, false)) << "the last letter completes the word";
    expectInRow(1);
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->stat.GetCorrect(), 5);
    EXPECT_EQ(exercise->stat.GetWrong(), 1);

    exercise->Help();
    EXPECT_EQ(exercise->stat.GetHints(), 2) << "no hint once finished";
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(exercise->Choose(i, false)) << i;
    EXPECT_EQ(exercise->stat.GetCorrect(), 5);

    // Restart closes the current attempt and opens a second one on the same word and the same
    // scattered places; no new word is drawn.
    exercise->Restart(nullptr);
    EXPECT_FALSE(exercise->finished);
    EXPECT_EQ(exercise->expected, 1);
    EXPECT_EQ(exercise->rowX, exercise->rowStart);
    EXPECT_EQ(exercise->rowY, rowTop);
    EXPECT_EQ(exercise->stat.attempts.size(), 2u);
    EXPECT_EQ(exercise->stat.unfinished, 0) << "the closed attempt was finished";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tiles[i]->boardRect.left, exercise->positions[i].x) << i;
        EXPECT_EQ(tiles[i]->boardRect.top, exercise->positions[i].y) << i;
        EXPECT_EQ(tiles[i]->frame, ramkaNone) << i;
        EXPECT_TRUE(tiles[i]->active) << i;
    }
    EXPECT_EQ(MissingGreenFramePixels(*exercise), 0) << "the places are framed again";

    // The vehicle starts inside the play area, a tenth of its size clear of card and tiles.
    const TRect& v = vehicle->rect;
    const int w = vehicle->width, h = vehicle->height;
    // The vehicle's top left corner is compared, so its own width and height are taken off the
    // right and bottom limits.
    EXPECT_GT(v.left, exercise->playArea.left);
    EXPECT_LT(v.left, exercise->playArea.right - w);
    EXPECT_GT(v.top, exercise->playArea.top);
    EXPECT_LT(v.top, exercise->playArea.bottom - h);
    std::vector<const CBoardItem*> items{exercise->wordCard};
    items.insert(items.end(), tiles.begin(), tiles.end());
    for (const CBoardItem* item : items) {
        const TRect& r = item->boardRect;
        // The zone is wider on the left and top because the vehicle extends right and down from
        // its corner. With w = 50 and an item from 300 to 360, a left edge between 300 - 55 - 1 =
        // 244 and 360 + 5 + 1 = 366 is too near if the vertical test holds as well.
        EXPECT_FALSE(r.left - 1.1 * w - 1 < v.left && v.left < r.right + 0.1 * w + 1 &&
                     r.top - 1.1 * h - 1 < v.top && v.top < r.bottom + 0.1 * h + 1);
    }
}

TEST_P(ScatteredLettersTest, AnUnfinishedRestartCountsTheAttemptAndStartsTheWordAgain) {
    auto exercise = MakeWithWord("dzik", 1);
    ASSERT_NE(exercise, nullptr);
    exercise->FirstShow(&background, &screen, &scene);
    DynamicArray<CLitCyf*>& tiles = exercise->tiles; // dzi k
    ASSERT_EQ(tiles[0]->name, AnsiString("dzi_red"));
    EXPECT_FALSE(exercise->Choose(1, false)) << "k is not first";
    EXPECT_EQ(tiles[1]->frame, ramkaRed);
    // "dzi" is right but "k" is still outstanding, so the attempt is open when Restart comes.
    EXPECT_FALSE(exercise->Choose(0, false));
    EXPECT_EQ(tiles[1]->frame, ramkaNone) << "the right letter clears the red frame";
    EXPECT_EQ(exercise->expected, 2);

    exercise->Restart(nullptr);
    // The attempt was closed with expected at 2 of two letters, so it counts as unfinished.
    EXPECT_EQ(exercise->stat.unfinished, 1);
    EXPECT_EQ(exercise->stat.attempts.size(), 2u);
    EXPECT_EQ(exercise->expected, 1);
    EXPECT_TRUE(tiles[0]->active);
    EXPECT_EQ(tiles[0]->boardRect.left, exercise->positions[0].x);
    // GetCorrect and GetWrong speak of the current attempt; the one wrong and one right choice
    // above stay with the closed one.
    EXPECT_EQ(exercise->stat.GetCorrect() + exercise->stat.GetWrong(), 0) << "a new attempt";
    EXPECT_FALSE(exercise->Choose(1, false)) << "the row starts from its first letter again";
    EXPECT_EQ(exercise->stat.GetWrong(), 1);
}

// ---- Vehicle ----------------------------------------------------------------------------------

TEST_P(ScatteredLettersTest, TheWordCardStopsTheVehicleWithoutAnAnswer) {
    GameSrand(41);
    auto exercise = Make(7);
    exercise->FirstShow(&background, &screen, &scene);
    PutVehicleOn(exercise->wordCard);
    // HitTest only asks, so the vehicle's rectangle must be the same afterwards.
    const TRect before = vehicle->rect;
    // The first pass runs with the card still hidden. Leave then makes it visible, and the answer
    // has to be the same in both states.
    for (bool shown : {false, true}) {
        if (shown)
            exercise->Leave();
        EXPECT_EQ(exercise->wordCard->Visible(), shown);
        const HitTestResult onCard = exercise->HitTest(0, 0);
        // Index -1 says that no tile was hit, and state -1 that the vehicle is stopped.
        EXPECT_EQ(onCard.index, -1) << "shown " << shown;
        EXPECT_EQ(onCard.state, -1) << "shown " << shown;
        EXPECT_EQ(vehicle->rect, before);
    }

    const int last = static_cast<int>(exercise->tiles.size()) - 1;
    PutVehicleOn(exercise->tiles[last]);
    const HitTestResult onTile = exercise->HitTest(0, 0);
    EXPECT_EQ(onTile.index, last);
    EXPECT_EQ(onTile.state, 1) << "any free letter may be chosen";
    // The arguments shift the vehicle for the test without moving it. Three widths to the left it
    // may meet something else, so the check only excludes the last tile.
    const HitTestResult away = exercise->HitTest(-3 * vehicle->width, 0);
    EXPECT_NE(away.index, last);

    EXPECT_FALSE(exercise->Choose(0, false));
    // Choosing the tile has moved its rectangle into the row, so the vehicle must be placed again
    // from the new position.
    PutVehicleOn(exercise->tiles[0]);
    const HitTestResult inRow = exercise->HitTest(0, 0);
    EXPECT_EQ(inRow.index, 0);
    EXPECT_EQ(inRow.state, -1) << "a letter in the row stops the vehicle";
}

TEST_P(ScatteredLettersTest, VehicleStartFallsBackInsideAPlayAreaWithNoRoom) {
    GameSrand(3);
    auto exercise = Make(7);
    // p refers to the very member assigned next. The new rectangle is built from the old values
    // before the assignment; afterwards p shows the reduced area.
    const TRect& p = exercise->playArea;
    exercise->playArea =
        Rect(p.left, p.top, p.left + vehicle->width / 2, p.top + vehicle->height / 2);
    // The area is half the vehicle's size, so no corner can lie right of its left edge and also
    // left of its right edge minus the vehicle's width. The search must end all the same and give
    // the corner one pixel inside.
    const TPoint fallback = exercise->FigureStart(vehicle.get());
    EXPECT_EQ(fallback.x, exercise->playArea.left + 1);
    EXPECT_EQ(fallback.y, exercise->playArea.top + 1);
}

// ---- Scanning ---------------------------------------------------------------------------------

// Position 0 is the word card, then the tiles by left edge; the card is presented and says the
// instruction when selected, a highlighted tile is chosen.
TEST_P(ScatteredLettersTest, ScanningVisitsTheCardThenTheLettersByLeftEdge) {
    GameSrand(57);
    auto exercise = Make(6);
    exercise->FirstShow(&background, &screen, &scene);
    exercise->Leave();
    const DynamicArray<CLitCyf*>& tiles = exercise->tiles;
    const int n = static_cast<int>(tiles.size());

    EXPECT_FALSE(exercise->ScanStep()) << "position 0 ends no cycle";
    // The first step builds the order: one entry for the card, -1, and one index for each tile.
    ASSERT_EQ(static_cast<int>(exercise->scanOrder.size()), n + 1);
    EXPECT_TRUE(exercise->scanScratch.empty());
    const DynamicArray<int> order = exercise->scanOrder;
    EXPECT_EQ(order[0], -1);
    // n distinct entries with smallest 0 and largest n - 1 can only be each tile index once.
    std::set<int> entries(order.begin() + 1, order.end());
    EXPECT_EQ(static_cast<int>(entries.size()), n);
    EXPECT_EQ(*entries.begin(), 0);
    EXPECT_EQ(*entries.rbegin(), n - 1);
    // Starts at 2 because position 0 is the card and has no tile index. Equal left edges are
    // allowed.
    for (int p = 2; p <= n; ++p)
        EXPECT_LE(tiles[order[p - 1]]->Left(), tiles[order[p]]->Left()) << p;
    EXPECT_EQ(exercise->wordCard->frame, ramkaOrange) << "the card carries the highlight";
    EXPECT_EQ(exercise->ScannedRect(), nullptr) << "the card is no target";
    EXPECT_TRUE(exercise->PresentScanned());
    EXPECT_FALSE(exercise->ActivateScanned()) << "selecting the card says the instruction";
    EXPECT_EQ(exercise->stat.GetCorrect() + exercise->stat.GetWrong(), 0);

    // Forward to the first letter of the word, judging the others on the way.
    int wrong = 0;
    for (int p = 1; p <= n; ++p) {
        // The step that reaches the last position returns true and so reports the end of a cycle.
        EXPECT_EQ(exercise->ScanStep(), p == n) << p;
        EXPECT_EQ(tiles[order[p]]->frame, ramkaOrange) << p;
        if (p == 1) {
            EXPECT_EQ(exercise->wordCard->frame, ramkaNone) << "the card loses the highlight";
        }
        if (order[p] == 0)
            break;
        // A tile with the same letter as the first would be accepted as right and go into the row,
        // which would spoil the count of wrong answers, so it is passed without a choice.
        if (tiles[order[p]]->name == tiles[0]->name)
            continue;
        EXPECT_FALSE(exercise->ActivateScanned());
        EXPECT_EQ(exercise->stat.GetWrong(), ++wrong);
    }
    const int at = exercise->scanPos;
    ASSERT_EQ(order[at], 0);
    // The caller owns the rectangle that ScannedRect returns, hence the unique_ptr. A null result
    // means there is no target at the current position.
    std::unique_ptr<TRect> target(exercise->ScannedRect());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target,
              Bounds(tiles[0]->Left(), tiles[0]->Top(), tiles[0]->Width(), tiles[0]->Height()));
    EXPECT_FALSE(exercise->ActivateScanned());
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_FALSE(tiles[0]->active);
    EXPECT_EQ(exercise->ScannedRect(), nullptr) << "a letter in the row is no target";
    EXPECT_FALSE(exercise->ActivateScanned()) << "nor chosen again";
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);

    // From now on the placed letter is passed over, and keeps its green frame.
    std::set<int> visited;
    // With one letter placed, a cycle has n stops: the card and n - 1 free letters. Twice n steps
    // therefore pass each stop twice, wherever the scan begins.
    for (int step = 0; step < 2 * n; ++step) {
        exercise->ScanStep();
        visited.insert(exercise->scanPos);
    }
    EXPECT_EQ(visited.count(at), 0u);
    EXPECT_EQ(static_cast<int>(visited.size()), n) << "the card and every free letter";
    EXPECT_EQ(tiles[0]->frame, ramkaGreen);

    // True reports that a scan was running. The second call finds none and returns false, and the
    // other scan calls then do nothing at position -1.
    EXPECT_TRUE(exercise->ScanStop());
    EXPECT_EQ(exercise->scanPos, -1);
    EXPECT_FALSE(exercise->ScanStop());
    EXPECT_FALSE(exercise->PresentScanned());
    EXPECT_FALSE(exercise->ActivateScanned());
    EXPECT_EQ(exercise->ScannedRect(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, ScatteredLettersTest, BothDesigns(), DesignName);

// A screen taller than the design: the layout stands lower, and the tiles still find their
// places in every quarter of the play area.
class ScatteredLettersTallTest : public ScatteredLettersTest {};

// Parameterised tests belong to the fixture name they are written with, so the inherited tests do
// not run again on the tall screens; only this one does.
TEST_P(ScatteredLettersTallTest, SetUpOnAScreenTallerThanTheDesign) {
    // Makes sure that the layout really starts well below the screen's top; otherwise positions
    // measured from 0 instead of layoutRect.top could pass unnoticed.
    ASSERT_GT(layoutRect.top, 200);
    for (std::int16_t gloski : {1, 4, 7}) {
        for (int round = 0; round < 10; ++round) {
            GameSrand(300 * gloski + round);
            SCOPED_TRACE(testing::Message() << "gloski " << gloski << " round " << round);
            auto exercise = Make(gloski);
            ExpectSetUpOf(*exercise, gloski);
            if (HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TallScreens, ScatteredLettersTallTest,
                         ::testing::Values(Screen{1024, 1300}, Screen{1280, 1600}), DesignName);
