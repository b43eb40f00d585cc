#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The request lines that the single-instance socket takes (SingleInstance.cpp), as pure steps
// that its server calls: collecting a connection's bytes into one line, and reading that line.

// The longest request line the server reads; a longer one is refused.
constexpr std::size_t kMaxRequestLine = 4096;

enum class LineIntake { Incomplete, Complete, TooLong };

// Adds bytes that arrived to the line being collected in buffer. Complete when the line has
// ended: buffer then holds the line alone, without its '\n' (one request per connection:
// whatever came after it is dropped). TooLong when the line is or will be longer than limit,
// however the bytes arrived. Incomplete otherwise; buffer never holds more than limit bytes then.
LineIntake TakeInLine(std::string& buffer, std::string_view arrived, std::size_t limit);

// What a request line asks:
//   "FIND <title>"  whether a window of the process has the title;
//   "RAISE <title>" to bring the window of that title to the front.
// A title is what a client can ask for: any bytes but NUL, '\r' and '\n'. Anything else is
// Other, and gets "0".
struct SocketRequest {
    enum class Kind { Find, Raise, Other };
    Kind kind = Kind::Other;
    std::string title;

    static SocketRequest Parse(std::string_view line);
};
