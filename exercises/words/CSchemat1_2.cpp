/*
 * Builds two columns of word cards from one random draw: MakeCards fills the left column with
 * different words that carry a sound of the series, then deals the same words again on the right
 * in pool order. The constructor hands it to SetUpPairs as a callback, paired with DeleteCards.
 * Partners are judged by word text, not by card index, so IsPartner depends on the word that
 * RememberSelection stored last.
 */
#include "CSchemat1_2.h"

#include "CKarta.h"
#include "Random.h"
#include "WordTable.h"

#include <vector>

CSchemat1_2::CSchemat1_2(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                         CWybor wybor, TfmGry* form)
    : CSchemat1_2(screen, background, scene, vehicle, wybor, form, "S1_2", kNormalFolder) {}

CSchemat1_2::CSchemat1_2(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                         CWybor wybor, TfmGry* form, const char* instructionName,
                         const char* rightFolder)
    : CCardPairs(screen, background, scene, vehicle, wybor, form, instructionName) {
    SetUpPairs([this, rightFolder] { MakeCards(rightFolder); }, [this] { DeleteCards(); });
}

void CSchemat1_2::MakeCards(const char* rightFolder) {
    cards.assign(kItemCount, nullptr);
    const std::int32_t mask = SeriesGroupMask(kSibilantMask);
    // Every series holds dozens of words, so the draw ends.
    for (int made = 0; made < kColumnLength;) {
        const CSlowo& word = wordTable[GameRand() % kWordCount];
        if ((word.flags & mask) == 0)
            continue;
        bool repeated = false;
        // Looks no further than made, because the later entries of cards are still null.
        for (int k = 0; k < made; ++k)
            repeated = repeated || cards[k]->word.word == word.word;
        if (repeated)
            continue;
        cards[made] = MakeCard(leftX, leftY, word, kNormalFolder, 0);
        leftY = NextRowTop(leftY, cards[0]->boardRect.Height(), 25);
        ++made;
    }

    // The left cards whose word has no place on the right yet.
    std::vector<bool> pool(kColumnLength, true);
    for (int k = kColumnLength; k < kItemCount; ++k) {
        const int p = DrawPoolEntry(pool);
        // The pool covers indices 0 to 4, so p is also the index of a left card; with p = 3 the
        // right card repeats the word of cards[3].
        cards[k] = MakeCard(rightX, rightY, cards[p]->word, rightFolder, 0);
        pool[p] = false;
        rightY = NextRowTop(rightY, cards[0]->boardRect.Height(), 25);
    }
}

void CSchemat1_2::RememberSelection(int index) {
    selectedWord = cards[index]->word.word;
}

bool CSchemat1_2::IsPartner(int index) const {
    return cards[index]->word.word == selectedWord;
}
