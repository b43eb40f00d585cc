#include "Files.h"

#include "Exception.h"

#include <cstdio>

#include <sys/stat.h>

std::string ToLinuxPath(const AnsiString& path) {
    std::string out;
    out.reserve(path.ByteLength());
    for (char c : path.str()) {
        if (c == '\\' || c == '/') {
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

namespace {

void ReportFileFailure(const char* action, const char* what, const AnsiString& fileName,
                       const AnsiString& reason) {
    std::fprintf(stderr, "Trelvistano Zr.K: cannot %s the %s %s: %s\n", action, what,
                 ToLinuxPath(fileName).c_str(), reason.c_str());
    std::fflush(stderr);
}

} // namespace

void ReportLoadFailure(const char* what, const AnsiString& fileName, const AnsiString& reason) {
    ReportFileFailure("load", what, fileName, reason);
}

void ReportSaveFailure(const char* what, const AnsiString& fileName, const AnsiString& reason) {
    ReportFileFailure("save", what, fileName, reason);
}

void LoadReportingFailure(const char* what, const AnsiString& fileName, const std::function<void()>& load) {
    try {
        load();
    } catch (const Exception& error) {
        ReportLoadFailure(what, fileName, error.Message);
        throw;
    }
}
