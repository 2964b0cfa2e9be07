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

// A picture that could not be made into PNG data, or no PNG codec at hand.
class EPngWriteError : public common::EError {
public:
    EPngWriteError()
        : EError("Cannot write the PNG picture.")
    {
    }
    const char* ClassName() const override { return "EPngWriteError"; }
};

// PNG reading and writing for the editor's model, which has no PNG code of its own: each window
// hands in one built on its platform's image library.
class IPngCodec {
public:
    virtual ~IPngCodec() = default;
    // Reads PNG data into a picture. An indexed PNG becomes an indexed picture with its palette
    // and its indices as they stand (bit count 8, or 1 for a two-colour picture), and so does an
    // 8-bit grey PNG, whose palette is the grey ramp; any other becomes a 32-bit picture. Throws
    // EInvalidPng for data it cannot read.
    virtual fontdata::TDibPicture ReadPng(std::span<const std::uint8_t> data) const = 0;
    // The PNG file of an 8-bit bitmap, which ReadPng gives back index for index with the
    // bitmap's whole 256-entry colour table, so an image editor sees the same colours and indices
    // as in the BMP file. Throws EPngWriteError when the image library fails.
    virtual common::TByteArray WritePng(const fontdata::TBitmap8& bitmap) const = 0;
};

// Writes codec's PNG file of bitmap through a temporary file and a rename. Throws what WritePng
// throws and common::EInOutError.
void SavePngFile(const IPngCodec& codec, const fontdata::TBitmap8& bitmap,
                 const std::string& fileName);

// True when data starts with the PNG signature.
bool IsPngData(std::span<const std::uint8_t> data);
// True when the file name ends in ".png", in any case.
bool IsPngFileName(const std::string& fileName);

} // namespace glyphon
