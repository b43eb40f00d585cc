#pragma once

#include "CGrupa.h"
#include "DynamicArray.h"

class CSuperSchemat;
class TfmGry;

// A word group of the course and the word an exercise of that group is built around: one more
// word of the group at level II, the group's category word at level III.
struct WordGroupDraw {
    int group = -1; // index into the game form's groups
    int model = -1; // word number of the model
};

// Whether the group may be drawn for the series set gloski (1 soft, 2 hissing, 4 hushing) at
// level code poziom: its group words of those series, counted by the runs, are five or more; at
// poziom 4 it has a usable category word among them; its levels include 16 (poziom 2) or 32
// (poziom 4). A series set outside 1..7 skips the word tests, a level code other than 2 and 4
// the level test.
bool GroupServes(const CGrupa& group, int gloski, int poziom);

// A random group of groups that serves the exercise's series and level, each with the same
// chance. Should the random draws find none in many tries, the first that serves is taken; when
// no group serves: CBlad 9 "Za malo slow do losowania".
int DrawWordGroupIndex(const DynamicArray<CGrupa>& groups, int gloski, int poziom);

// The model word of a group that serves the exercise: at poziom 4 a usable category word of the
// series (RandomGroupWord), otherwise any word of groupWords whose flags hold a sound of the
// series. CBlad 9 when the group has no such word.
int DrawGroupModel(const CSuperSchemat& exercise, const CGrupa& group);

// The group and its model for the exercise, from groups (the game form's course table).
WordGroupDraw DrawWordGroup(const CSuperSchemat& exercise, const DynamicArray<CGrupa>& groups);

// The game form's course table; an empty one without a form (an exercise made outside a game).
const DynamicArray<CGrupa>& FormGroups(const TfmGry* form);
