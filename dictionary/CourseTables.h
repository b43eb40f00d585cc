#pragma once

#include "CGrupa.h"
#include "CPara.h"
#include "DynamicArray.h"

constexpr int kGroupCount = 20;

// Sets of theme pairs of one level, and the levels indexed by their level code (1, 2, 4, 8).
using GrupaPara = DynamicArray<DynamicArray<CPara>>;
using PoziomGrupaPara = DynamicArray<GrupaPara>;

// Fills the 20 word groups and the pair table (9 entries, sets at 2, 4 and 8) with the course
// data. The game form calls this once while it is constructed.
void FillCourseTables(DynamicArray<CGrupa>& groups, PoziomGrupaPara& pairTable);
