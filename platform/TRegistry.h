#pragma once

#include "AnsiString.h"
#include "Exception.h"

#include <cstdint>
#include <memory>
#include <string>

// The registry's root keys; the game only uses these two.
enum HKEY : std::uint32_t {
    HKEY_CURRENT_USER = 0x80000001,
    HKEY_LOCAL_MACHINE = 0x80000002,
};

// A value that cannot be read or written as asked: missing, of another type than the call
// reads, or with no key open.
class ERegistryException : public Exception {
    using Exception::Exception;
};

// The class library's registry access, kept in one text file per user:
// $XDG_CONFIG_HOME/trelvistano/settings.ini, or ~/.config/trelvistano/settings.ini when that
// variable is unset, empty or not an absolute path. It is read again at every OpenKey and
// KeyExists, so the environment in force at that moment decides which file is used.
//
// Both roots live in that per-user file, HKEY_LOCAL_MACHINE included: a machine-wide file would
// not be writable for the account the game runs under. Each key is a section named after its
// root and path, each value one line, integers as "dword:" and a decimal number:
//
//     [HKEY_LOCAL_MACHINE\SOFTWARE\Varnesk\Trelvistano.ZrK\options]
//     ilosc=dword:1
//     scanTime=dword:1500
//
// Values stay in the order they were first written; writing a value again replaces its line in
// place. Lines this class does not write (values of other types, other sections) are kept as
// they are; comment lines (";" or "#") are not, nor empty keys that lie on the path of another
// key (its section implies them). A name that would not read back as written (empty, with "=",
// or with spaces at its ends) is put in double quotes with "\" escaping '"' and "\". Key and
// value names compare case-insensitively (ASCII letters); a name keeps the spelling it was
// first written with.
//
// A line that does not follow this layout (no "=", an empty name, a broken section header, a
// NUL byte) is skipped and written back unchanged by every save, the "\r" of a CRLF ending
// included; so is text before the first section, and every line from a broken section header
// to the next good one. A UTF-8 byte-order mark at the start is dropped. A file over 1 MiB is
// treated as an empty store and replaced by the next save. A store that cannot be read (the
// file is unreadable, a symbolic link, or a path component is not a folder) behaves as keys
// that do not exist and cannot be created. A link is never followed: it may lead to any file
// of the user's, which a save would copy, and replacing it would undo a link someone made on
// purpose, so it is left as it is.
//
// Rights: a store may be written when its folder and the file (if there is one) can be written
// to by this user and have their owner's write bit set; the bit counts for root too, so that a
// file made read-only to lock the settings is left as it is, byte for byte, by every account.
// The folders this class makes are 0700 and a new file 0600, whatever the umask; a file that
// is replaced keeps its permission bits.
//
// Saving: the writes made while a key is open are saved together when the key closes (CloseKey,
// OpenKey of another key, or the destructor), so the game's five settings always land in the
// file as one group. A save merges those writes into the file as it is on disk at that moment
// (another TRegistry may have saved since this one opened), writes the result to a new file of
// a random name ("settings.ini.", 16 hexadecimal digits, ".tmp") in the same folder, made so
// that nothing already at that name is opened, flushes it to disk and renames it over the old
// file: a crash at any point leaves either the old or the new settings, complete. Saves from
// several objects or processes take turns through a lock on the folder; holding it, a save
// removes what saves killed before their rename left behind. A save that fails leaves the
// previous file untouched, loses the writes of that key's session and writes one line on stderr
// naming the file and the reason; so does an OpenKey with canCreate that the store refuses.
//
// Reads see the file as it was when the key was opened, plus this object's own writes.
class TRegistry {
public:
    TRegistry();
    // Closes the open key, saving its writes.
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Where absolute paths start, and relative ones while no key is open.
    HKEY RootKey = HKEY_CURRENT_USER;

    // Opens key, creating it (and the keys on its path) when canCreate is true. Paths use "\"
    // between names. A path with a leading "\" starts at RootKey; one without starts at the
    // open key when there is one, at RootKey otherwise. On success the previously open key is
    // closed (and saved) and the new one becomes current; on failure nothing changes.
    // With canCreate, fails when the store's folder cannot be made or the store may not be
    // written (see Rights); without it, needs only read access (a save of the key's writes then
    // fails, and says so on stderr).
    bool OpenKey(const AnsiString& key, bool canCreate);
    // Whether key exists, resolved as OpenKey resolves it; opens nothing.
    bool KeyExists(const AnsiString& key);
    // Saves the open key's writes and closes it; nothing when no key is open.
    void CloseKey();
    // The open key's path below its root, names joined by "\"; empty when no key is open or
    // the root itself is open.
    AnsiString CurrentPath() const;

    // Whether the open key holds a value of that name, of any type; false with no key open.
    bool ValueExists(const AnsiString& name);
    // The integer value of that name in the open key. Throws ERegistryException when there is
    // no such value or no open key ("Failed to get data for 'name'"), and when the value holds
    // something other than an integer ("Invalid data type for 'name'").
    int ReadInteger(const AnsiString& name);
    // Sets an integer value in the open key; saved when the key closes. Throws
    // ERegistryException when no key is open or the name holds a control character.
    void WriteInteger(const AnsiString& name, int value);

    // The settings file the environment currently names; empty when neither XDG_CONFIG_HOME,
    // HOME nor the user database gives a folder.
    static std::string StorePath();

private:
    struct Session;
    std::unique_ptr<Session> session_;
};
