/*
 * Turns the game's file names into Linux paths, finds the home folder, makes folders and writes
 * load and save failures to stderr. FileExists and the reports convert names through ToLinuxPath
 * themselves, while MakeFolders uses its path as given.
 */
#include "Files.h"

#include "Exception.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

std::string ToLinuxPath(const AnsiString& path) {
    std::string out;
    out.reserve(path.ByteLength());
    // Going byte by byte is fine for UTF-8, where no byte of a longer character equals a slash or
    // backslash.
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
    // stat follows links, so a link to a regular file counts; a folder does not.
    return stat(ToLinuxPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // sysconf gives -1 when the system names no size, hence the fixed fallback.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

int MakeFolders(const std::string& folder) {
    constexpr mode_t kFolderMode = 0700;
    // The search starts at 1 to step over the leading slash: "/a/b" makes "/a", then "/a/b", where
    // npos makes substr take the whole path.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string level = folder.substr(0, end);
        if (mkdir(level.c_str(), kFolderMode) == 0)
            fchmodat(AT_FDCWD, level.c_str(), kFolderMode, AT_SYMLINK_NOFOLLOW);
        else if (errno != EEXIST)
            return errno;
        if (end == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir gives when a plain file has the name, so the end result is checked
    // to be a folder.
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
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
        // Throws the same object on, so callers can still catch its derived type. Exceptions not
        // derived from Exception pass through without a report.
        throw;
    }
}
