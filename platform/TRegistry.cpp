#include "TRegistry.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Settings are a few hundred bytes; anything far larger is not a file this class wrote.
constexpr off_t kMaxStoreBytes = 1 << 20;
// The registry's own limit on the length of one key name.
constexpr std::size_t kMaxKeyNameBytes = 255;
constexpr std::string_view kDwordPrefix = "dword:";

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
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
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

// Reads the store at path into out. A missing file (or folder) is an empty store, and so is a
// file too large to be one. False when the file exists but cannot be read.
bool ReadStore(const std::string& path, Store& out) {
    // Non-blocking, so that a pipe in the file's place cannot stall the game.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            return false;
        out = Store{};
        return true;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    std::string text;
    bool ok = true;
    if (info.st_size <= kMaxStoreBytes) {
        char buffer[4096];
        while (text.size() <= static_cast<std::size_t>(kMaxStoreBytes)) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                ok = false;
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    if (!ok)
        return false;
    if (info.st_size <= kMaxStoreBytes && text.size() <= static_cast<std::size_t>(kMaxStoreBytes))
        out = Parse(text);
    else
        out = Store{};
    return true;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Replaces the file at path with text so that, whatever happens meanwhile, the path holds
// either the old content or all of the new one.
bool WriteAtomically(int folderFd, const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename reaches the disk with the folder.
    fsync(folderFd);
    return true;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// Makes the store's folder when missing; true when it exists and can be written to.
bool PrepareFolder(const std::string& path) {
    const std::string folder = FolderOf(path);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && std::filesystem::is_directory(folder, error) &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

struct Target {
    HKEY root;
    std::vector<std::string> names;
    std::string section;
};

// Merges apply's changes into the file as it is on disk now and saves the result.
template <typename Apply> bool Save(const std::string& path, Apply apply) {
    const int folderFd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    // Saves of other objects and processes wait here, so that none of them merges into a file
    // that another is replacing. The lock ends with the descriptor. Without lock support the
    // save still goes on: a lost race then costs the other save's values, never the file.
    while (flock(folderFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    Store store;
    bool ok = ReadStore(path, store);
    if (ok) {
        apply(store);
        ok = WriteAtomically(folderFd, path, Format(store));
    }
    close(folderFd);
    return ok;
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
    if (path.empty() || (canCreate && !PrepareFolder(path)))
        return false;
    Store view;
    if (!ReadStore(path, view))
        return false;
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
    if (!target || path.empty() || !ReadStore(path, view))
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
        Save(session.path, [&session](Store& store) { session.ApplyTo(store); });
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
