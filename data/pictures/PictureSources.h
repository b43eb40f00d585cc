#pragma once

#include "Raster.h"

#include <string>

// Where the drawings of the word cards come from, and one drawing of them as a picture:
//   noto      a glyph of the colour emoji font (Text.h), item: hex code points joined by "-"
//   openmoji  a colour SVG of the OpenMoji set, item: its file name without ".svg"
//   twemoji   a Twemoji SVG, item: its file name without ".svg" (lower case)
//   clip      an openclipart SVG, item: its path under the clip-art folder
//   draw      one of the project's own SVG drawings (data/pictures/drawings), item: its file
//             name without ".svg"
//   numeral   digits and signs in large print, item: the text
// A drawing that is not there is an error (std::runtime_error naming the file), never a
// stand-in.
class PictureSources {
public:
    std::string openmoji; // the folder of OpenMoji's colour SVGs (…/openmoji/color/svg)
    std::string twemoji;  // the folder of Twemoji's SVGs (…/@twemoji/svg)
    std::string clipart;  // the openclipart SVG folder (/usr/share/openclipart/svg)
    std::string drawings; // the project's own drawings (data/pictures/drawings)

    // Set once before any drawing.
    static void SetCurrent(const PictureSources& sources);
    // Sets the fonts (Text.h) and the current sources to the ones this build was configured
    // with: what the generator draws the game's pictures from, and the data tests check.
    static void UseBuildSources();
    static const PictureSources& Current();

    // True for the source names above.
    static bool Known(const std::string& source);
    // The drawing, cropped to its ink, its longer side `size` pixels (premultiplied, transparent
    // around it).
    Image Picture(const std::string& source, const std::string& item, int size) const;
    // The file a drawing is read from; empty for the font sources.
    std::string FileOf(const std::string& source, const std::string& item) const;
};

// An SVG file drawn by librsvg into a size × size square, keeping its proportions.
Image RenderSvgFile(const std::string& file, int size);
// The picture cut to the box of its pixels that are more than faintly opaque.
Image CroppedToInk(const Image& picture);
