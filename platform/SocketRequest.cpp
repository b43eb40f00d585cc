/*
 * Gathers a connection's bytes into one bounded line and splits that line into a request kind and
 * a title. TakeInLine is called until it stops answering Incomplete, and its buffer is then what
 * Parse reads.
 */
#include "SocketRequest.h"

LineIntake TakeInLine(std::string& buffer, std::string_view arrived, std::size_t limit) {
    const std::size_t end = arrived.find('\n');
    // The '\n' is not counted: with 4090 bytes held and a limit of 4096, "abcdef\n" just fits.
    const std::size_t taken = end == std::string_view::npos ? arrived.size() : end;
    // Only what fits is kept: the rest would be refused anyway.
    if (buffer.size() + taken > limit) {
        buffer.clear();
        return LineIntake::TooLong;
    }
    buffer.append(arrived.substr(0, taken));
    return end == std::string_view::npos ? LineIntake::Incomplete : LineIntake::Complete;
}

SocketRequest SocketRequest::Parse(std::string_view line) {
    constexpr std::string_view find = "FIND ";
    constexpr std::string_view raise = "RAISE ";
    SocketRequest request;
    std::string_view title;
    if (line.starts_with(find)) {
        request.kind = Kind::Find;
        title = line.substr(find.size());
    } else if (line.starts_with(raise)) {
        request.kind = Kind::Raise;
        title = line.substr(raise.size());
    } else {
        return request;
    }
    // The explicit length 3 keeps the leading NUL from ending the set.
    if (title.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos)
        return {};
    request.title = title;
    return request;
}
