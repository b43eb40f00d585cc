/*
 * Looks pictures up by name in one of three folders and loads them into the caller's bitmap. Each
 * library is created on first use and lists its folder at the first Open, unless
 * LoadPictureLibraries has done so. Lookups go by that stored list, so a file added later stays
 * unknown until the next Load.
 */
#include "PictureLibrary.h"

#include "Exception.h"
#include "Files.h"
#include "TBitmap.h"

#include <dirent.h>

#include <memory>

namespace {

// The name becomes part of a path, so separators and dot names are refused.
bool IsPlainName(const char* name) {
    if (!name || !*name)
        return false;
    const std::string text(name);
    return text.find('/') == std::string::npos && text.find('\\') == std::string::npos &&
           text != "." && text != "..";
}

std::string& Root() {
    static std::string root = "Lib";
    return root;
}

PictureLibrary& Library(const char* which) {
    static std::unique_ptr<PictureLibrary> ksen, miv, vrd;
    std::unique_ptr<PictureLibrary>& slot = which[0] == 'K' ? ksen : which[0] == 'M' ? miv : vrd;
    const std::string folder = Root() + "/" + which;
    // After a root change the slot gets a new, unloaded library, which ends references returned
    // earlier.
    if (!slot || slot->Folder() != folder)
        slot = std::make_unique<PictureLibrary>(folder);
    return *slot;
}

} // namespace

bool PictureLibrary::Load() {
    names_.clear();
    // Stays false if the folder cannot be opened, so the next Open tries again.
    loaded_ = false;
    DIR* dir = opendir(folder_.c_str());
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir)) {
        const std::string file = entry->d_name;
        // Case matters: "a.bmp" is listed as "a", while "a.BMP" and a bare ".bmp" are skipped.
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".bmp") == 0)
            names_.insert(file.substr(0, file.size() - 4));
    }
    closedir(dir);
    loaded_ = true;
    return true;
}

bool PictureLibrary::Open(const char* name, TBitmap* bitmap) {
    if (!bitmap || !IsPlainName(name))
        return false;
    if (!loaded_ && !Load())
        return false;
    if (!names_.count(name)) {
        ReportLoadFailure("picture", AnsiString(folder_ + "/" + name + ".bmp"),
                          "not in the picture library");
        return false;
    }
    try {
        bitmap->LoadFromFile(AnsiString(folder_ + "/" + name + ".bmp"));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool LoadPictureLibraries() {
    bool all = true;
    // Load stands before all, so one failure does not keep later folders from being read.
    for (const char* which : {"KSEN", "MIV", "VRD"})
        all = Library(which).Load() && all;
    return all;
}

void SetPictureLibraryRootForTesting(const std::string& root) { Root() = root; }

unsigned char BOtworzBMP(const char* name, TBitmap* bitmap) { return Library("KSEN").Open(name, bitmap) ? 1 : 0; }
unsigned char OtworzBMP(const char* name, TBitmap* bitmap) { return Library("MIV").Open(name, bitmap) ? 1 : 0; }
unsigned char OtworzVrdBMP(const char* name, TBitmap* bitmap) { return Library("VRD").Open(name, bitmap) ? 1 : 0; }
