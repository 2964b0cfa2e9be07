#pragma once

#include "glyphon/core/png_file.h"

namespace glyphon {

// PNG pictures through Qt's image I/O for the editor's model. A palette PNG keeps its indices
// and colour table (bit count 1 for a two-colour picture, else 8), so a sheet edited in an image
// editor comes back index for index; any other PNG is read as 32-bit colours. Needs no window.
class TQtPngCodec : public IPngCodec {
public:
    fontdata::TDibPicture ReadPng(std::span<const std::uint8_t> data) const override;
    common::TByteArray WritePng(const fontdata::TBitmap8& bitmap) const override;
};

} // namespace glyphon
