#pragma once

#include "common/errors.h"

#include <string>

namespace fontdata {

// A font file that cannot be loaded: too short, or breaking the limits the glyph set relies on.
// The editor reports every failed load as "Error!"; the message says what was wrong for logs
// and tests.
class EFontFileError : public common::EError {
public:
    explicit EFontFileError(const std::string& message)
        : EError(message)
    {
    }
    const char* ClassName() const override { return "EFontFileError"; }
};

// Picture data the bitmap reader does not take. The message is always "Invalid DIB.".
class EInvalidDib : public common::EError {
public:
    EInvalidDib()
        : EError("Invalid DIB.")
    {
    }
    const char* ClassName() const override { return "EInvalidDib"; }
};

// A palette file too short for its format.
class EPaletteFileError : public common::EError {
public:
    explicit EPaletteFileError(const std::string& message)
        : EError(message)
    {
    }
    const char* ClassName() const override { return "EPaletteFileError"; }
};

} // namespace fontdata
