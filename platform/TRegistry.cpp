#include "TRegistry.h"

#include "Files.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Settings are a few hundred bytes; anything far larger is not a file this class wrote.
constexpr off_t kMaxStoreBytes = 1 << 20;
// The registry's own limit on the length of one key name.
constexpr std::size_t kMaxKeyNameBytes = 255;
constexpr std::string_view kDwordPrefix = "dword:";
// Settings are nobody else's business: a folder this class makes (MakeFolders) and a new store
// file are the user's alone. A file that exists keeps its own mode.
constexpr mode_t kNewFileMode = 0600;

struct Value {
    std::string name;
    std::string data; // the text after "=", as stored
};

struct Section {
    std::string name;   // as first spelled: root and path joined by "\"
    std::string folded; // the name's identity: folded, without empty names between "\"
    std::vector<Value> values;
    std::vector<std::string> unread; // lines of the section that did not parse, as they were
};

struct Store {
    std::vector<std::string> preamble; // lines before the first section, as they were
    std::vector<Section> sections;
};

std::string Fold(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool HasControlCharacter(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// The names between the "\" of a key path, without empty ones.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string JoinPath(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        if (!out.empty())
            out += '\\';
        out += name;
    }
    return out;
}

std::string FoldedSection(std::string_view name) {
    return Fold(JoinPath(SplitPath(name)));
}

const char* RootName(HKEY root) {
    switch (root) {
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    }
    return nullptr;
}

Section* FindSection(Store& store, const std::string& folded) {
    for (auto& section : store.sections)
        if (section.folded == folded)
            return &section;
    return nullptr;
}

bool HasDescendant(const Store& store, const std::string& folded) {
    for (const auto& section : store.sections)
        if (section.folded.size() > folded.size() && section.folded.starts_with(folded) &&
            section.folded[folded.size()] == '\\')
            return true;
    return false;
}

// A key exists when it has a section of its own or lies on the path of one: creating
// "A\B\C" creates "A" and "A\B" too.
bool KeyIn(Store& store, const std::string& folded) {
    return FindSection(store, folded) || HasDescendant(store, folded);
}

Value* FindValue(std::vector<Value>& values, std::string_view name) {
    const std::string folded = Fold(name);
    for (auto& value : values)
        if (Fold(value.name) == folded)
            return &value;
    return nullptr;
}

// Replaces the data of the value of that name in place, keeping its spelling; appends it when
// there is none.
void SetValue(std::vector<Value>& values, const Value& value) {
    if (Value* existing = FindValue(values, value.name))
        existing->data = value.data;
    else
        values.push_back(value);
}

Section& AddSection(Store& store, const std::string& name) {
    const std::string folded = FoldedSection(name);
    if (Section* existing = FindSection(store, folded))
        return *existing;
    store.sections.push_back(Section{name, folded, {}, {}});
    return store.sections.back();
}

std::optional<int> ParseDword(std::string_view data) {
    if (data.size() <= kDwordPrefix.size() ||
        Fold(data.substr(0, kDwordPrefix.size())) != kDwordPrefix)
        return std::nullopt;
    const std::string_view digits = data.substr(kDwordPrefix.size());
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // The registry's type is an unsigned 32-bit word: both its signed and unsigned readings
    // are accepted, and read back as the int with those bits.
    if (number < INT_MIN || number > static_cast<long long>(UINT32_MAX))
        return std::nullopt;
    return static_cast<int>(static_cast<std::uint32_t>(number));
}

// A value name as it appears before "=": bare when it reads back unchanged, quoted otherwise.
std::string FormatName(const std::string& name) {
    const bool bare = !name.empty() && name == Trim(name) && name.find('=') == std::string::npos &&
                      std::string_view("\"[;#").find(name.front()) == std::string_view::npos;
    if (bare)
        return name;
    std::string out = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A value line ("name=data" or "\"name\"=data"); nothing when the line is not one.
std::optional<Value> ParseValue(std::string_view line) {
    Value value;
    std::string_view rest;
    if (line.front() == '"') {
        std::size_t i = 1;
        while (i < line.size() && line[i] != '"') {
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value.name += line[i++];
        }
        if (i == line.size())
            return std::nullopt;
        rest = Trim(line.substr(i + 1));
        if (rest.empty() || rest.front() != '=')
            return std::nullopt;
        rest.remove_prefix(1);
    } else {
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || Trim(line.substr(0, equals)).empty())
            return std::nullopt;
        value.name = Trim(line.substr(0, equals));
        rest = line.substr(equals + 1);
    }
    value.data = Trim(rest);
    return value;
}

// The store in the file's text. A line that does not parse is kept aside as it was, so that
// a hand edit gone wrong costs no other setting: text before the first section goes to the
// preamble, a broken line inside a section to that section's unread lines, and so does every
// line after a broken section header up to the next good one (whose key they were meant for
// is unknown). A byte-order mark at the start is dropped.
Store Parse(std::string_view text) {
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    Store store;
    std::size_t current = kNone; // the section values go to
    std::size_t aside = kNone;   // the section unread lines go to; the preamble when none
    auto keepAside = [&](std::string_view line) {
        (aside != kNone ? store.sections[aside].unread : store.preamble).emplace_back(line);
    };
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // A line kept aside keeps its "\r" too: without it, a line of a CRLF file that ends in
        // "\r\r" would lose one "\r" at every save.
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.find('\0') != std::string_view::npos) {
            keepAside(raw);
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']' || SplitPath(line.substr(1, line.size() - 2)).empty()) {
                keepAside(raw);
                current = kNone;
                continue;
            }
            const Section& section = AddSection(store, std::string(line.substr(1, line.size() - 2)));
            current = aside = static_cast<std::size_t>(&section - store.sections.data());
            continue;
        }
        std::optional<Value> value;
        if (current != kNone)
            value = ParseValue(line);
        if (value)
            SetValue(store.sections[current].values, *value);
        else
            keepAside(raw);
    }
    return store;
}

std::string Format(const Store& store) {
    std::string out = "; Trelvistano settings of this user. HKEY_LOCAL_MACHINE keys are kept here "
                      "too, per user.\n";
    if (!store.preamble.empty())
        out += '\n';
    for (const auto& line : store.preamble)
        out += line + '\n';
    for (const auto& section : store.sections) {
        // An empty key on the path of another is implied by that one's section.
        if (section.values.empty() && section.unread.empty() && HasDescendant(store, section.folded))
            continue;
        out += "\n[" + section.name + "]\n";
        for (const auto& value : section.values)
            out += FormatName(value.name) + '=' + value.data + '\n';
        // After the values, so that a value added later never lands below a broken header.
        for (const auto& line : section.unread)
            out += line + '\n';
    }
    return out;
}

// Reads the store at path into out, and the file's permission bits into mode when given (those
// of a new file when there is none). A missing file (or folder) is an empty store, and so is a
// file too large to be one. 0, or why the file cannot be read: a symbolic link in its place is
// not followed (it may lead to any file of the user's) and counts as unreadable.
int ReadStore(const std::string& path, Store& out, mode_t* mode = nullptr) {
    if (mode)
        *mode = kNewFileMode;
    // Non-blocking, so that a pipe in the file's place cannot stall the game.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT)
            return errno;
        out = Store{};
        return 0;
    }
    struct stat info {};
    const int statError = fstat(fd, &info) == 0 ? 0 : errno;
    if (statError || !S_ISREG(info.st_mode)) {
        close(fd);
        return statError ? statError : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    }
    if (mode)
        *mode = info.st_mode & 0777;
    std::string text;
    int error = 0;
    if (info.st_size <= kMaxStoreBytes) {
        char buffer[4096];
        while (text.size() <= static_cast<std::size_t>(kMaxStoreBytes)) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error = errno;
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    if (error)
        return error;
    if (info.st_size <= kMaxStoreBytes && text.size() <= static_cast<std::size_t>(kMaxStoreBytes))
        out = Parse(text);
    else
        out = Store{};
    return 0;
}

// 0 when this user may write what info describes (path, checked with access mode), otherwise
// EACCES. A cleared write bit of the owner counts even for root, whom access() lets through:
// a file someone made read-only to lock the settings stays locked for every account.
int WriteRefusal(const std::string& path, const struct stat& info, int accessMode) {
    if (!(info.st_mode & S_IWUSR))
        return EACCES;
    return access(path.c_str(), accessMode) == 0 ? 0 : errno;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

std::string FileNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// 0 when the store at path may be replaced: its folder and the file, when there is one, can be
// written to. Otherwise why not.
int StoreRefusal(const std::string& path) {
    const std::string folder = FolderOf(path);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if (const int refusal = WriteRefusal(folder, info, W_OK | X_OK))
        return refusal;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(info.st_mode))
        return ELOOP;
    return WriteRefusal(path, info, W_OK);
}

// The temporary files of a save are the file's name, a dot, 16 random hexadecimal digits and
// ".tmp": a name nobody can plant something at in advance.
constexpr std::size_t kRandomDigits = 16;
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string TemporaryName(const std::string& fileName) {
    // Straight from the system's random source: no generator state a forked child could repeat.
    std::random_device source;
    const std::uint64_t bits = std::uint64_t{source()} << 32 | source();
    char digits[kRandomDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
    return fileName + '.' + digits + std::string(kTemporaryEnd);
}

bool IsTemporaryName(std::string_view name, const std::string& fileName) {
    if (name.size() != fileName.size() + 1 + kRandomDigits + kTemporaryEnd.size() ||
        !name.starts_with(fileName) || name[fileName.size()] != '.' ||
        !name.ends_with(kTemporaryEnd))
        return false;
    const std::string_view digits = name.substr(fileName.size() + 1, kRandomDigits);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Removes the temporary files that saves killed before their rename left in the folder. Only
// while holding the folder's lock, when no other save can be writing one; only regular files
// of this user, so that nothing another account put there is touched.
void RemoveLeftovers(int folderFd, const std::string& fileName) {
    const int listFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* folder = fdopendir(listFd);
    if (!folder) {
        close(listFd);
        return;
    }
    while (const dirent* entry = readdir(folder)) {
        struct stat info {};
        if (IsTemporaryName(entry->d_name, fileName) &&
            fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid())
            unlinkat(folderFd, entry->d_name, 0);
    }
    closedir(folder);
}

// 0 when all of text is written to fd, otherwise why not.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return EIO;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

// Replaces the file fileName in the folder with text so that, whatever happens meanwhile, it
// holds either the old content or all of the new one, with the permission bits mode. The text
// goes to a new file of a random name first, made so that nothing already at that name (a
// planted link above all) is opened, then renamed over the old file. 0, or why it failed.
int WriteAtomically(int folderFd, const std::string& fileName, const std::string& text,
                    mode_t mode) {
    constexpr int kAttempts = 16;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        temporary = TemporaryName(fileName);
        fd = openat(folderFd, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    // The umask may have taken bits of mode away. Where the file system keeps no modes this
    // fails, and the file has what the umask left, never more than the new-file mode.
    fchmod(fd, mode);
    int error = WriteAll(fd, text);
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && renameat(folderFd, temporary.c_str(), folderFd, fileName.c_str()) != 0)
        error = errno;
    if (error) {
        unlinkat(folderFd, temporary.c_str(), 0);
        return error;
    }
    // The rename reaches the disk with the folder.
    fsync(folderFd);
    return 0;
}

struct Target {
    HKEY root;
    std::vector<std::string> names;
    std::string section;
};

// Merges apply's changes into the file as it is on disk now and saves the result. 0, or why
// the save failed.
template <typename Apply> int Save(const std::string& path, Apply apply) {
    const int folderFd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return errno;
    // Saves of other objects and processes wait here, so that none of them merges into a file
    // that another is replacing. The lock ends with the descriptor. Without lock support the
    // save still goes on: a lost race then costs the other save's values, never the file.
    int locked;
    while ((locked = flock(folderFd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    Store store;
    mode_t mode = kNewFileMode;
    int error = ReadStore(path, store, &mode);
    if (!error)
        error = StoreRefusal(path);
    if (!error) {
        if (locked == 0)
            RemoveLeftovers(folderFd, FileNameOf(path));
        apply(store);
        error = WriteAtomically(folderFd, FileNameOf(path), Format(store), mode);
    }
    close(folderFd);
    return error;
}

// One line on stderr: the settings at path could not be saved, and why.
void ReportFailedSave(const std::string& path, int error) {
    ReportSaveFailure("settings", AnsiString(path), AnsiString(std::strerror(error)));
}

// The key a path names: from the open key when the path is relative and a key is open, from
// root otherwise. Nothing when a name on the path cannot be a key name.
std::optional<Target> Resolve(const AnsiString& key, HKEY root,
                              const std::vector<std::string>* openNames, HKEY openRoot) {
    const std::string& path = key.str();
    const bool relative = path.empty() || path.front() != '\\';
    Target target{root, {}, {}};
    if (relative && openNames) {
        target.root = openRoot;
        target.names = *openNames;
    }
    const char* rootName = RootName(target.root);
    if (!rootName)
        return std::nullopt;
    for (auto& name : SplitPath(path)) {
        if (name.size() > kMaxKeyNameBytes || HasControlCharacter(name))
            return std::nullopt;
        target.names.push_back(std::move(name));
    }
    target.section = rootName;
    for (const auto& name : target.names)
        target.section += '\\' + name;
    return target;
}

} // namespace

// The key open now and the writes made to it since it opened.
struct TRegistry::Session {
    std::string path; // the store file the key was opened in
    Store view;       // that file as it was at the opening, with this session's writes
    HKEY root = HKEY_CURRENT_USER;
    std::vector<std::string> names; // the key's path below the root, as the caller spelled it
    std::string section;            // the key's section name
    bool created = false;           // the key did not exist: saved even without values
    std::vector<Value> writes;

    bool Dirty() const { return created || !writes.empty(); }

    // Brings this session's changes into store.
    void ApplyTo(Store& store) const {
        if (!Dirty())
            return;
        Section& target = AddSection(store, section);
        for (const auto& value : writes)
            SetValue(target.values, value);
    }

    std::vector<Value>& Values() { return AddSection(view, section).values; }
};

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() {
    CloseKey();
}

std::string TRegistry::StorePath() {
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        base = config;
    } else {
        base = HomeFolder();
        if (base.empty())
            return {};
        base += "/.config";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base == "/")
        base.clear();
    return base + "/trelvistano/settings.ini";
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
    auto target = Resolve(key, RootKey, session_ ? &session_->names : nullptr,
                          session_ ? session_->root : RootKey);
    if (!target)
        return false;
    const std::string path = StorePath();
    if (path.empty()) {
        if (canCreate)
            ReportSaveFailure("settings", "settings.ini", "no home folder to keep them in");
        return false;
    }
    // With canCreate the key is opened to be written: when the store stops that, the line on
    // stderr is all that tells of the writes that will be lost.
    Store view;
    int error = canCreate ? MakeFolders(FolderOf(path)) : 0;
    if (!error)
        error = ReadStore(path, view);
    if (!error && canCreate)
        error = StoreRefusal(path);
    if (error) {
        if (canCreate)
            ReportFailedSave(path, error);
        return false;
    }
    if (session_ && session_->path == path)
        session_->ApplyTo(view);
    const bool exists = target->names.empty() || KeyIn(view, FoldedSection(target->section));
    if (!exists && !canCreate)
        return false;

    CloseKey();
    auto session = std::make_unique<Session>();
    session->path = path;
    session->view = std::move(view);
    session->root = target->root;
    session->names = std::move(target->names);
    session->section = std::move(target->section);
    session->created = !exists;
    if (session->created)
        AddSection(session->view, session->section);
    session_ = std::move(session);
    return true;
}

bool TRegistry::KeyExists(const AnsiString& key) {
    const auto target = Resolve(key, RootKey, session_ ? &session_->names : nullptr,
                                session_ ? session_->root : RootKey);
    const std::string path = StorePath();
    Store view;
    if (!target || path.empty() || ReadStore(path, view) != 0)
        return false;
    if (session_ && session_->path == path)
        session_->ApplyTo(view);
    return target->names.empty() || KeyIn(view, FoldedSection(target->section));
}

void TRegistry::CloseKey() {
    if (!session_)
        return;
    if (session_->Dirty()) {
        const Session& session = *session_;
        if (const int error =
                Save(session.path, [&session](Store& store) { session.ApplyTo(store); }))
            ReportFailedSave(session.path, error);
    }
    session_.reset();
}

AnsiString TRegistry::CurrentPath() const {
    return session_ ? AnsiString(JoinPath(session_->names)) : AnsiString();
}

bool TRegistry::ValueExists(const AnsiString& name) {
    return session_ && FindValue(session_->Values(), name.str()) != nullptr;
}

int TRegistry::ReadInteger(const AnsiString& name) {
    const Value* value = session_ ? FindValue(session_->Values(), name.str()) : nullptr;
    if (!value)
        throw ERegistryException("Failed to get data for '" + name + "'");
    const auto number = ParseDword(value->data);
    if (!number)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return *number;
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
    if (!session_ || HasControlCharacter(name.str()))
        throw ERegistryException("Failed to set data for '" + name + "'");
    const Value written{name.str(), std::string(kDwordPrefix) + std::to_string(value)};
    SetValue(session_->Values(), written);
    SetValue(session_->writes, written);
}
