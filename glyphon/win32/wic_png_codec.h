#pragma once

#include "glyphon/core/png_file.h"

namespace glyphon {

// PNG pictures through the Windows Imaging Component for the editor's model. A palette PNG keeps
// its indices and colour table (bit count 1 for a two-colour picture, else 8), an 8-bit grey PNG
// reads as indices over the grey ramp, any other PNG as 32-bit colours; bitmaps are written as
// 8-bit palette PNGs with their whole colour table. Works on any thread, whether or not the caller
// has initialised COM there: each call initialises it for itself when needed and undoes that
// before it returns. Needs no window.
class TWicPngCodec final : public IPngCodec {
public:
    fontdata::TDibPicture ReadPng(std::span<const std::uint8_t> data) const override;
    common::TByteArray WritePng(const fontdata::TBitmap8& bitmap) const override;
};

} // namespace glyphon
