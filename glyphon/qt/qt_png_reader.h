#pragma once

#include "glyphon/core/png_file.h"

namespace glyphon {

// Reads PNG pictures with Qt's decoder for the editor's model. A palette PNG keeps its indices
// and colour table (bit count 1 for a two-colour picture, else 8), so a sheet edited in an image
// editor comes back index for index; any other PNG is read as 32-bit colours.
class TQtPngReader : public IPngReader {
public:
    fontdata::TDibPicture ReadPng(std::span<const std::uint8_t> data) const override;
};

} // namespace glyphon
