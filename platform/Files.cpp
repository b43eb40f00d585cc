/*
 * Normalises mixed path separators and reports failed loads on stderr, leaving their handling to
 * the caller.
 */
#include "Files.h"

#include "Exception.h"

#include <cstdio>

#include <sys/stat.h>

std::string ToLinuxPath(const AnsiString& path) {
    std::string out;
    out.reserve(path.ByteLength());
    for (char c : path.str()) {
        if (c == '\\' || c == '/') {
            // Looking at the last byte written collapses a run: "a\//b" gives "a/b", and a leading
            // run still leaves one "/".
            if (out.empty() || out.back() != '/')
                out += '/';
        } else {
            out += c;
        }
    }
    return out;
}

bool FileExists(const AnsiString& path) {
    struct stat info {};
    return stat(ToLinuxPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ReportLoadFailure(const char* what, const AnsiString& fileName, const AnsiString& reason) {
    std::fprintf(stderr, "Trelvistano Zr.K: cannot load the %s %s: %s\n", what,
                 ToLinuxPath(fileName).c_str(), reason.c_str());
    std::fflush(stderr);
}

void LoadReportingFailure(const char* what, const AnsiString& fileName, const std::function<void()>& load) {
    try {
        load();
    } catch (const Exception& error) {
        ReportLoadFailure(what, fileName, error.Message);
        // A bare throw passes on the same object, so callers can still catch EReadError.
        throw;
    }
}
