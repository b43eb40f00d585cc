#pragma once

#include "AnsiString.h"

#include <functional>
#include <string>

// The game names its files relative to the working directory, written with "\" or "//" as
// separators ("Data\Res\t1_b.xji", "Data//Res//Kar//Nor//"). This gives the Linux form of such
// a path: every run of "\" and "/" becomes one "/". The path stays relative.
std::string ToLinuxPath(const AnsiString& path);

// True when the path names an existing regular file.
bool FileExists(const AnsiString& path);

// The user's home folder: $HOME when it is an absolute path, otherwise the account's; empty
// when neither is known.
std::string HomeFolder();

// Makes the missing folders of an absolute folder path, one level at a time. A folder made here
// is 0700 whatever the umask (mkdir can only take bits away from that, so the owner's are given
// back); folders that exist keep their mode. 0, or the errno of why a level could not be made.
int MakeFolders(const std::string& folder);

// One line on stderr for a picture or sound that could not be loaded: what, the file (in its
// Linux form) and why. The user still sees only the program's own message.
void ReportLoadFailure(const char* what, const AnsiString& fileName, const AnsiString& reason);
// The same for a file that could not be saved.
void ReportSaveFailure(const char* what, const AnsiString& fileName, const AnsiString& reason);

// Runs the load of the file; an Exception it throws is reported (ReportLoadFailure, with the
// exception's message as the reason) and thrown on.
void LoadReportingFailure(const char* what, const AnsiString& fileName, const std::function<void()>& load);
