#pragma once

#include "Raster.h"

#include <string>
#include <vector>

// A picture recipe of the word-art table: one to three terms joined by " + " (side by side,
// the first larger: a thing with its part or in its context). A term is an optional count
// "N*" (2..5 copies of the drawing: a plural), a drawing "source:item" (PictureSources.h) and
// an optional "~hue:D" (its colours turned by D degrees round the colour circle):
//   noto:1F98A    3*openmoji:1F411    clip:animals/cat.svg + noto:1F9B4    twemoji:1f697 ~hue:120
class Recipe {
public:
    struct Term {
        std::string source;
        std::string item;
        int copies = 1;
        float hue = 0; // degrees
    };

    // Throws std::invalid_argument with the reason when the text is not a recipe.
    static Recipe Parse(const std::string& text);

    const std::vector<Term>& Terms() const { return terms_; }
    // True when the recipe is only numerals (digits and signs as the picture).
    bool IsNumeral() const;
    // The recipe written back in its canonical form.
    std::string Text() const;

    // The drawing of the recipe fitted into w × h, centred, transparent around it.
    Image Draw(int w, int h) const;

private:
    std::vector<Term> terms_;
};

// The picture with its colours turned round the colour circle by the degrees, keeping their
// brightness.
Image HueRotated(const Image& picture, float degrees);
