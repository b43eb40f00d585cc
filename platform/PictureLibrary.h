#pragma once

#include "AnsiString.h"

#include <set>
#include <string>

class TBitmap;

// A picture library: a folder of Windows bitmap files, one per picture, named after the
// picture ("dalej_a_b_W" is "dalej_a_b_W.bmp"). The three libraries of the game are the
// folders "Lib/KSEN", "Lib/MIV" and "Lib/VRD" beside the data folder, relative to the working
// directory, so standard tools can look at them.
class PictureLibrary {
public:
    explicit PictureLibrary(std::string folder) : folder_(std::move(folder)) {}

    // Reads the folder's list of pictures; false when the folder cannot be read.
    bool Load();
    bool Loaded() const { return loaded_; }
    // Fills the bitmap with the named picture; false for an unknown name, a name that is not a
    // plain picture name, or a picture that cannot be read (the bitmap is left as it was).
    bool Open(const char* name, TBitmap* bitmap);
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::set<std::string> names_;
    bool loaded_ = false;
};

// Loads the three libraries' lists; false when any folder is missing.
bool LoadPictureLibraries();
// Points the three libraries at another base folder (for tests); they reload on next use.
void SetPictureLibraryRootForTesting(const std::string& root);

// The libraries' functions: the picture's name first, an existing bitmap second; nonzero when
// the bitmap was filled.
unsigned char BOtworzBMP(const char* name, TBitmap* bitmap);   // buttons and interface
unsigned char OtworzBMP(const char* name, TBitmap* bitmap);    // frames and tiles
unsigned char OtworzVrdBMP(const char* name, TBitmap* bitmap); // tile enlargements
