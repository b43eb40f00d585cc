// Feeds arbitrary bytes to the settings store as its file, then does what the game does with it:
// opens the options key, reads the five values, writes one and saves. Checks what the store
// promises of the file it leaves: the written value reads back, the other values read as they
// did, the lines it does not follow come back unchanged, and saving the same again changes no
// byte.
#include "Exception.h"
#include "TRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kKey = "SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options";
const char* const kNames[] = {"ilosc", "poziom", "gloski", "scan", "scanTime"};
constexpr std::size_t kMaxStoreBytes = 1 << 20;

std::string folder;

void RemoveFolder() {
    std::remove(TRegistry::StorePath().c_str());
    std::remove((folder + "/trelvistano").c_str());
    std::remove(folder.c_str());
}

// The run's own configuration folder, on a memory file system when there is one: every save
// flushes to disk.
const std::string& StoreFile() {
    static const std::string file = [] {
        std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              "/settings_fuzzer_XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        std::atexit(RemoveFolder);
        return TRegistry::StorePath();
    }();
    return file;
}

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "settings fuzzer: %s\n", what);
        std::abort();
    }
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The lines the store promises to write back byte for byte: those before the first section,
// those from a broken section header to the next good one, and those that follow no layout (a
// NUL byte, no "=", an empty name).
std::vector<std::string> KeptLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string> kept;
    bool inSection = false;
    for (const std::string& line : Lines(text)) {
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            continue; // blank lines and comments are not kept
        if (trimmed.find('\0') != std::string_view::npos) {
            kept.push_back(line);
        } else if (trimmed.front() == '[') {
            inSection = trimmed.size() >= 2 && trimmed.back() == ']' &&
                        trimmed.substr(1, trimmed.size() - 2).find_first_not_of('\\') !=
                            std::string_view::npos;
            if (!inSection)
                kept.push_back(line);
        } else if (!inSection || trimmed.find('=') == std::string_view::npos ||
                   trimmed.front() == '=') {
            kept.push_back(line);
        }
    }
    return kept;
}

// A value as the game meets it: missing, an integer, or of another type.
struct Seen {
    bool exists = false;
    std::optional<int> integer;
    bool operator==(const Seen&) const = default;
};

Seen Look(TRegistry& reg, const char* name) {
    Seen seen;
    seen.exists = reg.ValueExists(name);
    try {
        seen.integer = reg.ReadInteger(name);
    } catch (const ERegistryException&) {
    }
    Require(!seen.integer || seen.exists, "an integer read where no value exists");
    return seen;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "the settings file cannot be written");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = StoreFile();
    mkdir((folder + "/trelvistano").c_str(), 0700);
    WriteFile(path, data, size);

    // Which value to write and what, from the input's first bytes.
    const std::size_t written = size ? data[0] % std::size(kNames) : 0;
    std::uint32_t bits = 0;
    if (size > 1)
        std::memcpy(&bits, data + 1, std::min(size - 1, sizeof bits));
    const int value = static_cast<int>(bits);

    Seen before[std::size(kNames)];
    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        Require(reg.OpenKey(kKey, true), "the key cannot be opened in a file of our own");
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            before[i] = Look(reg, kNames[i]);
        reg.WriteInteger(kNames[written], value);
        Require(reg.ReadInteger(kNames[written]) == value,
                "a write does not read back before the save");
    }
    const std::string saved = ReadText(path);

    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        Require(reg.OpenKey(kKey, false), "the saved key cannot be opened");
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            const Seen after = Look(reg, kNames[i]);
            if (i == written)
                Require(after.integer == value,
                        "the written value does not read back after the save");
            else
                Require(after == before[i], "a value the save did not touch reads otherwise");
        }
    }

    if (size <= kMaxStoreBytes) {
        std::vector<std::string> remaining = Lines(saved);
        for (const std::string& line :
             KeptLines(std::string_view(reinterpret_cast<const char*>(data), size))) {
            bool found = false;
            for (auto& candidate : remaining)
                if (candidate == line) {
                    candidate.assign("\n"); // matched once; no line of the file holds "\n"
                    found = true;
                    break;
                }
            Require(found, "a line the store does not follow was not written back unchanged");
        }
    }

    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        Require(reg.OpenKey(kKey, true), "the saved key cannot be opened for writing");
        reg.WriteInteger(kNames[written], value);
    }
    Require(ReadText(path) == saved, "saving the same value again changed the file");
    return 0;
}
