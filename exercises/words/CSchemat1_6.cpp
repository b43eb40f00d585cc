#include "CSchemat1_6.h"

#include "CBlad.h"
#include "CKarta.h"
#include "CPara.h"
#include "Gra.h"
#include "Random.h"
#include "WordTable.h"

#include <vector>

namespace {

// Random draws for one place before the table is searched in order. With the course data a
// place that can be filled is filled within a few hundred draws; the bound only ends draws
// that would otherwise run on by chance.
constexpr int kDrawTries = 10000;

const PoziomGrupaPara& NoPairTable() {
    static const PoziomGrupaPara none;
    return none;
}

bool IsWordNumber(int word) {
    return word >= 0 && word < kWordCount;
}

} // namespace

CSchemat1_6::CSchemat1_6(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                         CWybor wybor, TfmGry* form)
    : CCardPairs(screen, background, scene, vehicle, wybor, form, "S1_6") {
    helpOffBeforeEnabling = true;
    const PoziomGrupaPara& pairTable = form ? form->pairTable : NoPairTable();
    SetUpPairs([this, &pairTable] { MakeCards(pairTable); }, [this] { Discard(); });
}

void CSchemat1_6::Discard() {
    DeleteCards();
    pairNo.clear();
}

bool CSchemat1_6::Fits(const CPara& pair, int set, int made, std::int32_t mask) const {
    if (!IsWordNumber(pair.wordA) || !IsWordNumber(pair.wordB))
        return false;
    const CSlowo& first = wordTable[pair.wordA];
    const CSlowo& second = wordTable[pair.wordB];
    for (int p = 0; p < made; ++p) {
        if (first.word == cards[p]->word.word ||
            second.word == cards[p + kColumnLength]->word.word || set == cards[p]->id)
            return false;
    }
    return (first.flags & mask) != 0 && (second.flags & mask) != 0;
}

void CSchemat1_6::MakeCards(const PoziomGrupaPara& pairTable) {
    cards.assign(kItemCount, nullptr);
    pairNo.assign(kItemCount, 0);
    const std::int32_t mask = SeriesGroupMask(kSibilantMask);
    static const GrupaPara kNoSets;
    const int level = wybor.poziom;
    const GrupaPara& sets =
        level >= 0 && level < static_cast<int>(pairTable.size()) ? pairTable[level] : kNoSets;
    const int setCount = static_cast<int>(sets.size());

    for (int j = 0; j < kColumnLength; ++j) {
        // The first pair in table order that fits: the fallback of the random draw, and the
        // proof that the draw can end at all.
        const CPara* chosen = nullptr;
        int chosenSet = -1;
        for (int set = 0; set < setCount && !chosen; ++set)
            for (const CPara& pair : sets[set])
                if (Fits(pair, set, j, mask)) {
                    chosen = &pair;
                    chosenSet = set;
                    break;
                }
        if (!chosen)
            throw CBlad(9, kZaMaloSlow);

        for (int tries = 0; tries < kDrawTries; ++tries) {
            const int set = GameRand() % setCount;
            const int pairCount = static_cast<int>(sets[set].size());
            const int k = pairCount > 0 ? GameRand() % pairCount : 0;
            if (k < pairCount && Fits(sets[set][k], set, j, mask)) {
                chosen = &sets[set][k];
                chosenSet = set;
                break;
            }
        }

        // The second word's card starts level with the first's; the right column is shuffled
        // below.
        cards[j] = MakeCard(leftX, leftY, wordTable[chosen->wordA], kCardFolder, chosenSet);
        cards[j + kColumnLength] =
            MakeCard(rightX, leftY, wordTable[chosen->wordB], kCardFolder, chosenSet);
        pairNo[j] = pairNo[j + kColumnLength] = j;
        leftY = NextRowTop(leftY, cards[0]->boardRect.Height(), 25);
    }

    // The second-word cards whose place on the right is still open.
    const std::vector<CKarta*> pool(cards.begin() + kColumnLength, cards.end());
    const std::vector<std::int32_t> poolPairNo(pairNo.begin() + kColumnLength, pairNo.end());
    std::vector<bool> open(kColumnLength, true);
    std::vector<int> order;
    for (int k = kColumnLength; k < kItemCount; ++k) {
        const int p = DrawPoolEntry(open);
        open[p] = false;
        order.push_back(p);
        pool[p]->MoveCard(rightX, rightY);
        rightY = NextRowTop(rightY, cards[0]->boardRect.Height(), 25);
    }
    // Reordered only once every move is done, so that the list never holds a card twice.
    for (int k = 0; k < kColumnLength; ++k) {
        cards[k + kColumnLength] = pool[order[k]];
        pairNo[k + kColumnLength] = poolPairNo[order[k]];
    }
}

void CSchemat1_6::RememberSelection(int) {}

bool CSchemat1_6::IsPartner(int index) const {
    return selected >= 0 && pairNo[index] == pairNo[selected];
}
