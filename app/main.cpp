#include "WordTable.h"

#include <cstdio>

int main() {
    std::printf("Trelvistano Zr.K: %d words loaded. The game's screens are not built yet.\n",
                static_cast<int>(wordTable.size()));
    return 0;
}
