// Feeds arbitrary bytes as what a client sends on a connection to the single-instance socket,
// through the server's own steps: the bytes arrive in reads of sizes the input's first byte
// chooses, the line intake collects them, and the line it completes is read as a request.
// Checks: the buffer never holds more than the limit; the outcome is the same however the bytes
// were split (the first line within the limit is taken, a longer one is refused, and nothing
// after the line counts); a line is taken as FIND or RAISE only when it is what a client sends
// for a title, with that title.
#include "SocketRequest.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The server's reads take at most this much at a time.
constexpr std::size_t kServerRead = 512;

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "socket request fuzzer: %s\n", what);
        std::abort();
    }
}

struct Outcome {
    LineIntake intake = LineIntake::Incomplete;
    std::string line;
    bool operator==(const Outcome&) const = default;
};

// The bytes fed in reads of the sizes next gives, until the intake settles or the bytes run out.
template <typename NextSize> Outcome Feed(std::string_view bytes, std::size_t limit, NextSize next) {
    Outcome outcome;
    while (!bytes.empty()) {
        const std::size_t size = std::min(bytes.size(), next());
        outcome.intake = TakeInLine(outcome.line, bytes.substr(0, size), limit);
        bytes.remove_prefix(size);
        Require(outcome.line.size() <= limit, "the buffer holds more than the limit");
        Require(outcome.line.find('\n') == std::string::npos, "the buffer holds a line break");
        if (outcome.intake != LineIntake::Incomplete)
            break;
    }
    if (outcome.intake == LineIntake::TooLong)
        outcome.line.clear();
    return outcome;
}

// What the bytes must come to, from the first line break alone.
Outcome Expected(std::string_view bytes, std::size_t limit) {
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end;
    if (length > limit)
        return {LineIntake::TooLong, {}};
    if (end == std::string_view::npos)
        return {LineIntake::Incomplete, std::string(bytes)};
    return {LineIntake::Complete, std::string(bytes.substr(0, end))};
}

// What a client sends for a title: the prefix, the title, a line break; a title with a NUL, CR
// or LF cannot be asked for.
bool AsAClientSendsIt(std::string_view line, std::string_view prefix, std::string_view title) {
    return line.size() == prefix.size() + title.size() && line.starts_with(prefix) && line.ends_with(title) &&
           title.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

void CheckRequest(std::string_view line) {
    const SocketRequest request = SocketRequest::Parse(line);
    switch (request.kind) {
    case SocketRequest::Kind::Find:
        Require(AsAClientSendsIt(line, "FIND ", request.title), "a FIND taken from a line no client sends");
        break;
    case SocketRequest::Kind::Raise:
        Require(AsAClientSendsIt(line, "RAISE ", request.title), "a RAISE taken from a line no client sends");
        break;
    case SocketRequest::Kind::Other:
        Require(request.title.empty(), "a title kept from a refused line");
        for (const std::string_view prefix : {std::string_view("FIND "), std::string_view("RAISE ")})
            Require(!(line.starts_with(prefix) && AsAClientSendsIt(line, prefix, line.substr(prefix.size()))),
                    "a line a client sends for a title was refused");
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first byte seeds the read sizes, the second picks a small limit beside the server's.
    std::uint32_t seed = data[0] | 1u;
    const std::size_t smallLimit = data[1] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    for (const std::size_t limit : {kMaxRequestLine, smallLimit}) {
        const Outcome expected = Expected(bytes, limit);
        const Outcome whole = Feed(bytes, limit, [] { return kServerRead; });
        const Outcome split = Feed(bytes, limit, [&] {
            seed = seed * 1103515245u + 12345u;
            return std::size_t{1} + (seed >> 16) % kServerRead;
        });
        Require(whole == expected, "the intake of the server's reads differs from the line");
        Require(split == expected, "the outcome depends on how the bytes were split");
        if (expected.intake == LineIntake::Complete)
            CheckRequest(expected.line);
    }
    return 0;
}
