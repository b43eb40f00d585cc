#include "Gra.h"

// The widgets reach the one game form through this pointer, so it lives with them.
TfmGry* fmGry = nullptr;
