#pragma once

#include "TColor.h"

#include <filesystem>

// Writes a JPEG file of one colour, for tests that need picture files of a given size
// (quality 75 is libjpeg's default). Records a test failure when the file cannot be written.
void SaveSolidJpeg(const std::filesystem::path& path, int width, int height, TColor colour, int quality = 75);
