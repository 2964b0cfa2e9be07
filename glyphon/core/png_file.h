#pragma once

#include "common/errors.h"
#include "common/types.h"
#include "fontdata/bitmap8.h"
#include "fontdata/dib_picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace glyphon {

// PNG data that cannot be read as a picture.
class EInvalidPng : public common::EError {
public:
    EInvalidPng()
        : EError("Invalid PNG.")
    {
    }
    const char* ClassName() const override { return "EInvalidPng"; }
};

// The PNG file of an 8-bit bitmap: an indexed image of 8 bits a pixel whose palette is the
// bitmap's whole 256-entry colour table, so an image editor sees the same colours and indices
// as in the BMP file. The image data is compressed with runs of equal bytes and repeats of the
// row above, which is what glyph sheets are made of.
common::TByteArray ToPngFile(const fontdata::TBitmap8& bitmap);
// Writes ToPngFile() through a temporary file and a rename. Throws common::EInOutError.
void SavePngFile(const fontdata::TBitmap8& bitmap, const std::string& fileName);

// True when data starts with the PNG signature.
bool IsPngData(std::span<const std::uint8_t> data);
// True when the file name ends in ".png", in any case.
bool IsPngFileName(const std::string& fileName);

// Reads PNG data into a picture. The model has no PNG decoder of its own; the window hands in
// one. An indexed PNG becomes an indexed picture with its palette and its indices as they stand
// (bit count 8, or 1 for a two-colour picture); any other becomes a 32-bit picture. Throws
// EInvalidPng for data it cannot read.
class IPngReader {
public:
    virtual ~IPngReader() = default;
    virtual fontdata::TDibPicture ReadPng(std::span<const std::uint8_t> data) const = 0;
};

} // namespace glyphon
