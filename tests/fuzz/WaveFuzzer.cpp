// Feeds arbitrary bytes to the wave reader through the call the game plays its sounds with.
#include "Sound.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No audio device: the file is read and measured, then "played" silently.
    setenv("SDL_AUDIODRIVER", "trelvistano_no_device", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/wave_fuzzer_" + std::to_string(getpid()) + ".snd";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_NODEFAULT);
    PlaySoundA(nullptr, nullptr, 0);
    return 0;
}
