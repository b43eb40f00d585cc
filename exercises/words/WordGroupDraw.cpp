/*
 * Draws a word group that suits the series and level of an exercise, then a model word out of that
 * group. The searches written here try a bounded number of random draws and then walk the list in
 * order, so CBlad 9 is thrown only when that walk finds nothing either. At poziom 4 the model
 * comes from RandomGroupWord instead.
 */
#include "WordGroupDraw.h"

#include "CBlad.h"
#include "CSlowo.h"
#include "CSuperSchemat.h"
#include "Gra.h"
#include "Random.h"
#include "WordTable.h"

#include <stdexcept>

namespace {

// Random draws before the group and the model are looked for in list order. With the course
// data a draw that can succeed does within a few dozen tries; the bound only ends draws that
// never can (a series set no group serves, an empty table).
constexpr int kDrawTries = 10000;

// The series of gloski selected by bit: 1 soft, 2 hissing, 4 hushing.
int SelectedRuns(int gloski, int soft, int hissing, int hushing) {
    // With gloski 5 (bits 1 and 4) and runs of 3, 4 and 2 the sum is 3 + 2 = 5, just enough for
    // GroupServes.
    return (gloski & 1 ? soft : 0) + (gloski & 2 ? hissing : 0) + (gloski & 4 ? hushing : 0);
}

bool HasWordOfSeries(int word, std::int32_t mask) {
    // The range is tested before wordTable is indexed, so a word number outside the table simply
    // does not match.
    return word >= 0 && word < kWordCount && (wordTable[word].flags & mask) != 0;
}

} // namespace

bool GroupServes(const CGrupa& group, int gloski, int poziom) {
    if (gloski >= 1 && gloski <= 7) {
        if (SelectedRuns(gloski, group.groupSoft, group.groupHissing, group.groupHushing) < 5)
            return false;
        if (poziom == 4 &&
            SelectedRuns(gloski, group.usableSoft, group.usableHissing, group.usableHushing) < 1)
            return false;
    }
    if (poziom == 2)
        return (group.levels & 16) != 0;
    if (poziom == 4)
        return (group.levels & 32) != 0;
    return true;
}

int DrawWordGroupIndex(const DynamicArray<CGrupa>& groups, int gloski, int poziom) {
    const int count = static_cast<int>(groups.size());
    for (int tries = 0; tries < kDrawTries; ++tries) {
        int r;
        // Zero is drawn again, leaving 1 to 20, that is index 0 to 19. A number past the end of a
        // shorter list counts as a failed try, which keeps the chances of the listed groups equal.
        do
            r = GameRand() % 21;
        while (r == 0);
        if (r - 1 < count && GroupServes(groups[r - 1], gloski, poziom))
            return r - 1;
    }
    for (int g = 0; g < count; ++g)
        if (GroupServes(groups[g], gloski, poziom))
            return g;
    throw CBlad(9, kZaMaloSlow);
}

int DrawGroupModel(const CSuperSchemat& exercise, const CGrupa& group) {
    const std::int32_t mask = exercise.SeriesGroupMask(kSibilantMask);
    if (exercise.wybor.poziom == 4) {
        try {
            return exercise.RandomGroupWord(group, mask);
        } catch (const std::out_of_range&) {
            // Turned into the same error as the other failed draws, so callers have one case to
            // handle.
            throw CBlad(9, kZaMaloSlow);
        }
    }
    const int n = group.groupHushing + group.groupHissing + group.groupSoft;
    const int listed = static_cast<int>(group.groupWords.size());
    // With n at 0 the inner loop would never end, as any number % 1 is 0; n above the list's size
    // would let t - 1 run past its end.
    if (n > 0 && n <= listed) {
        for (int tries = 0; tries < kDrawTries; ++tries) {
            int t;
            do
                t = GameRand() % (n + 1);
            while (t == 0);
            const int candidate = group.groupWords[t - 1];
            if (HasWordOfSeries(candidate, mask))
                return candidate;
        }
    }
    // Bounded by both n and listed, so it also serves a group whose runs count more words than the
    // list holds.
    for (int i = 0; i < n && i < listed; ++i)
        if (HasWordOfSeries(group.groupWords[i], mask))
            return group.groupWords[i];
    throw CBlad(9, kZaMaloSlow);
}

WordGroupDraw DrawWordGroup(const CSuperSchemat& exercise, const DynamicArray<CGrupa>& groups) {
    WordGroupDraw drawn;
    drawn.group = DrawWordGroupIndex(groups, exercise.wybor.gloski, exercise.wybor.poziom);
    drawn.model = DrawGroupModel(exercise, groups[drawn.group]);
    return drawn;
}

const DynamicArray<CGrupa>& FormGroups(const TfmGry* form) {
    static const DynamicArray<CGrupa> none;
    return form ? form->groups : none;
}
