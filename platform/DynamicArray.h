#pragma once

#include <vector>

// The system's list type. Lists are index-addressed values: copying one copies its elements,
// and no code relies on two copies sharing changes, so a standard vector serves.
template <typename T>
using DynamicArray = std::vector<T>;
