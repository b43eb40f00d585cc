#pragma once

#include "WinApi.h"

#include <string>

// Named mutexes that tell one copy of the program from the next, and the windows of the copy
// that holds one, reachable from the others.
//
// A named mutex is a lock file in the user session's runtime folder (MutexFolder), locked with
// flock. The system drops the lock when the holding process ends in any way, so a copy that
// crashed never keeps the next one from starting. Ownership belongs to the process, not to a
// thread: the program creates its mutex without an initial owner and only asks whether the name
// is held, so thread ownership is not modelled.
//
// Checking and taking are one step. OpenMutexA of a name nobody holds takes it on the spot for
// this process and answers "does not exist" (null, ERROR_FILE_NOT_FOUND); the CreateMutexA of
// the same name that follows returns the handle that holds it (GetLastError 0). Two copies
// starting at the same moment therefore can never both believe they are the first. A name held
// by another process gives a handle that holds nothing: OpenMutexA with GetLastError 0,
// CreateMutexA with ERROR_ALREADY_EXISTS. Only the holding handle unlocks: ReleaseMutex or
// CloseHandle of it frees the name and removes its files. At exit whatever this process still
// holds is released too.
//
// While a process holds a name it answers questions about its windows on a local socket beside
// the lock file (same user only). FindWindowA asks the holders of the names this process found
// held by someone else (through OpenMutexA or CreateMutexA); the answer stands for the other
// copy's window, which SetForegroundWindow and ShowWindow bring to the front there.
//
// When no private folder can be had (see MutexFolder), OpenMutexA and CreateMutexA return null with
// ERROR_ACCESS_DENIED and the program runs without the one-copy guard rather than not at all.

using HANDLE = void*;
using DWORD = unsigned long;
struct SECURITY_ATTRIBUTES;

constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NOT_OWNER = 288;

// The calling thread's last error code. Every mutex call below sets it, success included.
DWORD GetLastError();
void SetLastError(DWORD error);

// A handle when another process holds the name (or this one has already created it); null
// otherwise, after taking the name for this process (ERROR_FILE_NOT_FOUND). An empty or null
// name is ERROR_INVALID_PARAMETER. The access and inherit arguments are not used.
HANDLE OpenMutexA(DWORD desiredAccess, bool inheritHandle, const char* name);
// The holding handle of a name this process holds or can take now (GetLastError 0); a handle
// that holds nothing when the name is held elsewhere or was created here before
// (ERROR_ALREADY_EXISTS). A null or empty name gives a handle to an unnamed mutex, which no
// other process can see. The attributes and the initial owner are not used.
HANDLE CreateMutexA(SECURITY_ATTRIBUTES* attributes, bool initialOwner, const char* name);
// Frees the name a holding handle holds; false with ERROR_NOT_OWNER for any other mutex handle,
// ERROR_INVALID_HANDLE for what is not an open handle.
bool ReleaseMutex(HANDLE mutex);
// Closes a handle (a holding one frees its name first); false with ERROR_INVALID_HANDLE for what
// is not an open handle. Handle values are never reused, so a stale one is always refused.
bool CloseHandle(HANDLE handle);

// Where the mutexes of this user session live: $XDG_RUNTIME_DIR when it is an absolute path to a
// real folder of ours with mode 0700; otherwise /tmp/trelvistano-<uid>; otherwise, when another
// user has taken that name (a folder, a link or a file) or it will not do for another reason,
// $XDG_CACHE_HOME/trelvistano (~/.cache/trelvistano when XDG_CACHE_HOME is unset or not an
// absolute path). The last two are made when missing, 0700 whatever the umask, and used only
// while they are real folders (not links) owned by us with mode 0700. Empty when none can be
// used. A folder other than the first is said on stderr with why, once for as long as the
// choice and its reasons stay the same, as is running with none.
std::string MutexFolder();
// For tests: the folder in which trelvistano-<uid> is made in place of /tmp; empty for /tmp.
void SetTemporaryFolderForTesting(const std::string& folder);
// The lock file and the socket of a name. Characters other than letters, digits, '-' and '_'
// are written as %XX, so no name reaches outside the folder and different names never share a
// file; a name too long for a socket path is shortened to a prefix and a hash of the whole.
// Empty when there is no folder.
std::string MutexLockPath(const char* name);
std::string MutexSocketPath(const char* name);

// This process's own window with that title: one of its forms, or the application window.
// Null when none. Main thread only.
HWND FindLocalWindow(const char* title);
// Asks the processes holding names this process found held by another whether one of their
// windows has the title; returns a handle standing for the first such window, null when none
// answers yes within about two seconds each. Handles for the same name and title are the same
// value and stay valid for the life of the process.
HWND FindRemoteWindow(const char* title);
// Whether the handle came from FindRemoteWindow.
bool IsRemoteWindow(HWND window);
// Asks the process holding the window's name to bring that window to the front; false when the
// handle is not a remote window or the process cannot be reached.
bool RaiseRemoteWindow(HWND window);
