// The word cards' pictures, drawn from the word-picture table with the build's sources: every
// word has a picture (never its written word), no two words' pictures look alike, a partner
// card is another picture than its card, and a picture stands out from its card.

#include "Art.h"
#include "PictureNames.h"
#include "PictureSources.h"
#include "Recipe.h"
#include "WordArt.h"
#include "WordTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

void UseBuildSources() {
    PictureSources::UseBuildSources();
    WordArt::SetCurrent(WordArt::Read(TRELVISTANO_WORD_ART));
}

// Words whose picture is their numeral: digits, numbers and signs.
const std::set<std::string> kNumberWords = {"cyfry", "cztery", "dziewiatka", "liczby", "sto", "zero", "plus"};

// A card's foreground as a child sees it from afar, in two prints: its colours (premultiplied
// colour and coverage averaged down to 8 × 8 cells) and its shapes (the strength of its edges,
// over mid grey, in 32 × 32 cells). Each is softened over the neighbouring cells, so that a
// drawing moved or scaled by a few pixels keeps its prints.
constexpr int kSide = 64;
struct Print {
    std::vector<float> colour, shape;
};

std::vector<float> Cells(const std::vector<float>& values, int side, int channels, int cells) {
    const int cell = side / cells;
    std::vector<float> sums(static_cast<std::size_t>(cells) * cells * channels, 0);
    for (int y = 0; y < cells * cell; ++y)
        for (int x = 0; x < cells * cell; ++x)
            for (int c = 0; c < channels; ++c)
                sums[((y / cell) * cells + x / cell) * channels + c] += values[(y * side + x) * channels + c];
    std::vector<float> soft(sums.size(), 0);
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = std::clamp(x + dx, 0, cells - 1), sy = std::clamp(y + dy, 0, cells - 1);
                    for (int c = 0; c < channels; ++c)
                        soft[(y * cells + x) * channels + c] +=
                            sums[(sy * cells + sx) * channels + c] / (9.0f * cell * cell);
                }
    return soft;
}

Print PrintOf(const Image& picture) {
    std::vector<float> rgba(kSide * kSide * 4), grey(kSide * kSide), edges(kSide * kSide, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const Pixel& p = picture.At(x, y);
            float* out = &rgba[(y * kSide + x) * 4];
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
            grey[y * kSide + x] = 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b + 0.5f * (1 - p.a);
        }
    for (int y = 1; y + 1 < kSide; ++y)
        for (int x = 1; x + 1 < kSide; ++x)
            edges[y * kSide + x] = std::hypot(grey[y * kSide + x + 1] - grey[y * kSide + x - 1],
                                              grey[(y + 1) * kSide + x] - grey[(y - 1) * kSide + x]);
    return {Cells(rgba, kSide, 4, 8), Cells(edges, kSide, 1, 32)};
}

// The difference of two prints for what they hold: 0 for the same, about 1 or more for
// prints with nothing in common.
float Apart(const std::vector<float>& a, const std::vector<float>& b, int channels) {
    float differ = 0, held = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differ += std::fabs(a[i] - b[i]);
        if (static_cast<int>(i % channels) == channels - 1)
            held += a[i] + b[i];
    }
    return held > 0 ? differ / held : 0;
}

// Two pictures look alike when both their colours and their shapes do.
float Distance(const Print& a, const Print& b) {
    return std::max(Apart(a.colour, b.colour, 4), Apart(a.shape, b.shape, 1));
}

// The same picture drawn again a little smaller and moved by a few pixels: what "looks the
// same" means for the distance.
Image Nudged(const Image& picture) {
    Image moved(picture.Width(), picture.Height());
    DrawImage(moved, picture, 1.5f, 1, picture.Width() * 0.97f, picture.Height() * 0.97f);
    return moved;
}

struct Drawn {
    std::string stem;
    bool partner;
    Image picture;
    Print print;
};

class WordCards : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UseBuildSources();
        for (const CSlowo& word : wordTable)
            for (const bool partner : {false, true}) {
                const std::string stem = word.word.str();
                Image picture = WordCardPicture(stem, partner, kSide);
                Print print = picture.Width() ? PrintOf(picture) : Print();
                drawn_.push_back({stem, partner, std::move(picture), std::move(print)});
            }
    }
    static std::vector<Drawn> drawn_;
};
std::vector<Drawn> WordCards::drawn_;

TEST_F(WordCards, EveryWordHasAPictureAndOnlyNumberWordsShowANumeral) {
    EXPECT_EQ(WordArt::Current().Rows().size(), wordTable.size());
    for (const CSlowo& word : wordTable) {
        const std::string stem = word.word.str();
        const WordArt::Row* row = WordArt::Current().Find(stem);
        ASSERT_NE(row, nullptr) << stem << " has no row in word-art.tsv";
        EXPECT_FALSE(row->note.empty()) << stem;
        for (const std::string& recipe : {row->card, row->partner}) {
            if (Recipe::Parse(recipe).IsNumeral()) {
                EXPECT_TRUE(kNumberWords.count(stem)) << stem << ": a numeral is the picture of a number word only";
            }
        }
    }
    // Every card and partner card draws its recipe: a picture with ink (a card can no longer fall
    // back to its written word: a word without a drawing stops the generator).
    for (const Drawn& d : drawn_)
        EXPECT_GT(CroppedToInk(d.picture).Width(), 0) << d.stem << (d.partner ? " (partner)" : "") << " has no picture";
}

// The threshold lies between the largest distance of a picture from itself nudged and the
// smallest distance of pictures that are plainly different; every pair of different words'
// cards (normal and partner cards alike), and every word's partner and normal card, are
// farther apart than it.
TEST_F(WordCards, NoTwoWordsCardsLookAlikeAndPartnersDifferFromTheirCards) {
    for (const Drawn& d : drawn_)
        ASSERT_FALSE(d.print.colour.empty()) << d.stem << (d.partner ? " (partner)" : "") << " has no picture";
    float same = 0;
    for (const Drawn& d : drawn_)
        same = std::max(same, Distance(d.print, PrintOf(Nudged(d.picture))));
    const auto find = [&](const std::string& stem, bool partner) -> const Drawn& {
        for (const Drawn& d : drawn_)
            if (d.stem == stem && d.partner == partner)
                return d;
        throw std::logic_error(stem);
    };
    float different = 1;
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"lis", "lisy"}, {"kalosz", "kalosze"}, {"mis", "misie"}, {"koza", "koziol"}, {"klucz", "kluczyk"},
             {"czarny", "czerwony"}, {"rozowy", "zolty"}, {"cztery", "dziewiatka"}})
        different = std::min(different, Distance(find(a, false).print, find(b, false).print));
    const float threshold = (same + different) / 2;
    ASSERT_LT(same, different) << "the distance does not separate a nudged copy (" << same
                               << ") from different pictures (" << different << ")";

    std::vector<std::string> alike;
    for (std::size_t i = 0; i < drawn_.size(); ++i)
        for (std::size_t j = i + 1; j < drawn_.size(); ++j) {
            const float d = Distance(drawn_[i].print, drawn_[j].print);
            if (d <= threshold)
                alike.push_back(drawn_[i].stem + (drawn_[i].partner ? " (partner)" : "") + " ~ " + drawn_[j].stem +
                                (drawn_[j].partner ? " (partner)" : "") + ": " + std::to_string(d));
        }
    EXPECT_TRUE(alike.empty()) << alike.size() << " look-alike pairs at threshold " << threshold << ", e.g. "
                               << (alike.empty() ? "" : alike.front()) << [&] {
                                      std::string all;
                                      for (const std::string& pair : alike)
                                          all += "\n  " + pair;
                                      return all;
                                  }();
}

// A partner card is another picture of its word: another artwork or another view, never the
// card's own drawing again, not even with a thing beside it or in a heap of copies. Numerals are
// the picture of a number word, so they may stand on both.
TEST_F(WordCards, APartnerDrawsNoneOfItsCardsDrawings) {
    for (const WordArt::Row& row : WordArt::Current().Rows()) {
        const Recipe cardRecipe = Recipe::Parse(row.card), partnerRecipe = Recipe::Parse(row.partner);
        std::set<std::pair<std::string, std::string>> card;
        for (const Recipe::Term& term : cardRecipe.Terms())
            card.insert({term.source, term.item});
        for (const Recipe::Term& term : partnerRecipe.Terms()) {
            if (term.source != "numeral") {
                EXPECT_FALSE(card.count({term.source, term.item}))
                    << row.stem << ": the partner draws " << term.source << ":" << term.item << " of its card again";
            }
        }
    }
}

// Nor does a partner show the card's emoji as another set draws it: the same subject in the
// same pose lets a child pair the two by their shape alone, without naming them. Sequences
// compare by the code points they are made of, without joiners, variation selectors and skin
// tones.
TEST_F(WordCards, APartnerUsesNoneOfItsCardsEmoji) {
    const auto codePoints = [](const Recipe& recipe) {
        std::set<std::string> points;
        for (const Recipe::Term& term : recipe.Terms()) {
            if (term.source != "noto" && term.source != "twemoji" && term.source != "openmoji")
                continue;
            std::string item = term.item;
            std::transform(item.begin(), item.end(), item.begin(), [](unsigned char c) { return std::tolower(c); });
            for (std::size_t at = 0; at <= item.size();) {
                const std::size_t end = std::min(item.find('-', at), item.size());
                const std::string point = item.substr(at, end - at);
                const bool skinTone = point.size() == 5 && point >= "1f3fb" && point <= "1f3ff";
                if (!point.empty() && point != "200d" && point != "fe0f" && !skinTone)
                    points.insert(point);
                at = end + 1;
            }
        }
        return points;
    };
    for (const WordArt::Row& row : WordArt::Current().Rows()) {
        const std::set<std::string> card = codePoints(Recipe::Parse(row.card));
        for (const std::string& point : codePoints(Recipe::Parse(row.partner)))
            EXPECT_FALSE(card.count(point)) << row.stem << ": the partner draws the card's emoji U+" << point;
    }
}

// A card keeps its face in every size it is made in: the large and the small design, and the
// contact sheet's. The face shows in the middle of the band above the picture's square.
TEST_F(WordCards, EveryCardHasOneFaceAtEverySize) {
    std::vector<PictureSize> sizes;
    for (const PictureLayout& layout : PictureLayouts())
        sizes.push_back(CardSize(layout));
    sizes.push_back({220, 220});
    const auto faceOf = [](const Image& card, const CardSquare& square) {
        const Pixel p = card.At(card.Width() / 2, static_cast<int>(std::floor(square.top)) - 1);
        return std::make_tuple(std::lround(p.r * 255), std::lround(p.g * 255), std::lround(p.b * 255));
    };
    for (const CSlowo& word : wordTable)
        for (const bool partner : {false, true}) {
            const std::string stem = word.word.str();
            std::set<std::tuple<long, long, long>> faces;
            for (const PictureSize& size : sizes)
                faces.insert(faceOf(WordCard(stem, partner, size.width, size.height),
                                    WordCardSquare(partner, size.width, size.height)));
            EXPECT_EQ(faces.size(), 1u) << stem << (partner ? " (partner)" : "") << " has " << faces.size()
                                        << " faces";
        }
}

// A pale picture (the white swan) lies on a deep face: most of the picture's rim, where it
// meets the card, differs in brightness from the face around it.
TEST_F(WordCards, EveryPictureStandsOutFromItsCard) {
    constexpr int w = 110, h = 110;
    const auto luminance = [](float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; };
    for (const CSlowo& word : wordTable)
        for (const bool partner : {false, true}) {
            const std::string stem = word.word.str();
            const Image card = WordCard(stem, partner, w, h);
            const CardSquare square = WordCardSquare(partner, w, h);
            const Image picture = WordCardPicture(stem, partner, static_cast<int>(square.size));
            ASSERT_GT(picture.Width(), 0) << stem;
            const int left = static_cast<int>(square.left), top = static_cast<int>(square.top);
            const auto alpha = [&](int x, int y) {
                return x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height() ? 0.0f : picture.At(x, y).a;
            };
            // The face: the commonest colour of the card where the picture leaves it bare.
            // (and in the margin between the picture's square and the face's edge).
            std::map<std::tuple<int, int, int>, int> bare;
            const auto count = [&](const Pixel& p) {
                ++bare[{std::lround(p.r * 255), std::lround(p.g * 255), std::lround(p.b * 255)}];
            };
            for (int x = w / 4; x < w * 3 / 4; ++x) {
                count(card.At(x, top - 1));
                count(card.At(x, top + picture.Height()));
            }
            for (int y = 0; y < picture.Height(); ++y)
                for (int x = 0; x < picture.Width(); ++x)
                    if (alpha(x, y) == 0)
                        count(card.At(left + x, top + y));
            ASSERT_FALSE(bare.empty()) << stem;
            const auto face = std::max_element(bare.begin(), bare.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; })->first;
            const float faceLuminance =
                luminance(std::get<0>(face) / 255.0f, std::get<1>(face) / 255.0f, std::get<2>(face) / 255.0f);
            int rim = 0, close = 0;
            for (int y = 0; y < picture.Height(); ++y)
                for (int x = 0; x < picture.Width(); ++x) {
                    if (alpha(x, y) < 0.5f ||
                        std::min({alpha(x - 1, y), alpha(x + 1, y), alpha(x, y - 1), alpha(x, y + 1)}) >= 0.5f)
                        continue;
                    const Pixel& p = card.At(left + x, top + y);
                    ++rim;
                    close += std::fabs(luminance(p.r, p.g, p.b) - faceLuminance) < 0.12f;
                }
            EXPECT_LT(close, rim / 2) << stem << (partner ? " (partner)" : "") << ": " << close << " of " << rim
                                      << " rim pixels are as bright as the face";
        }
}

TEST(Recipes, ParseEveryFormAndRejectWhatIsNotARecipe) {
    const Recipe plural = Recipe::Parse("3*openmoji:1F98A ~hue:120");
    ASSERT_EQ(plural.Terms().size(), 1u);
    EXPECT_EQ(plural.Terms()[0].copies, 3);
    EXPECT_EQ(plural.Terms()[0].source, "openmoji");
    EXPECT_EQ(plural.Terms()[0].item, "1F98A");
    EXPECT_FLOAT_EQ(plural.Terms()[0].hue, 120);
    for (const char* text : {"noto:1F98A", "clip:animals/birds/x.svg + noto:1F9B4", "2*twemoji:1f98a + numeral:12 + noto:2B50",
                             "numeral:+", "noto:1F9D1-200D-1F373 ~hue:-30", "draw:sickle + noto:1F33E"})
        EXPECT_EQ(Recipe::Parse(text).Text(), text);
    for (const char* text : {"", "1F98A", "emoji:1F98A", "noto:", "6*noto:1F98A", "1*noto:1F98A", "x*noto:1F98A",
                             "noto:1F98A ~tint:3", "noto:1F98A ~hue:", "noto:1F98A + noto:1F98A + noto:1F98A + noto:2B50",
                             "clip:a b.svg"})
        EXPECT_THROW(Recipe::Parse(text), std::invalid_argument) << "'" << text << "'";
}

// A drawing that is not there stops the drawing with its file's name, never a stand-in.
TEST(Recipes, AMissingDrawingIsAnErrorNamingIt) {
    UseBuildSources();
    for (const auto& [text, named] : std::vector<std::pair<std::string, std::string>>{
             {"openmoji:FFFFF", "FFFFF.svg"}, {"twemoji:fffff", "fffff.svg"}, {"clip:animals/none.svg", "animals/none.svg"},
             {"draw:no-such-drawing", "drawings/no-such-drawing.svg"},
             {"noto:E000", "noto:E000"}, {"noto:1F98A-1F98A", "1F98A-1F98A"}}) {
        try {
            Recipe::Parse(text).Draw(40, 40);
            ADD_FAILURE() << text << " was drawn";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
        }
    }
}

} // namespace
