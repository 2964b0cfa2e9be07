#pragma once

#include "common/types.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace codingtable {

class TTable;

// The notations a byte mask can write a byte in (TTable::MaskKind).
enum TMaskKind : std::uint8_t { MaskDecimal = 0, MaskHex = 1, MaskChar = 2 };

// A byte mask taken apart: "{%2x}" is prefix "{", width 2, hexadecimal, suffix "}".
struct TByteMaskParts {
    common::UString Prefix;
    common::UString Suffix;
    std::int32_t Width = 0;
    std::uint8_t Kind = MaskDecimal;
};

// Parses a mask: literal text ("%%" for a percent sign), "%", an optional width digit (0 counts
// as none), one kind letter d, x or c, then literal text. Returns false for anything else,
// including a mask with no kind letter or with a second width digit.
bool ParseByteMask(std::u16string_view mask, TByteMaskParts& parts);

// The one-integer format template for a parsed mask, e.g. "{%2.2x}"; percent signs in the
// prefix and suffix are doubled so that they come out literally.
common::UString MakeByteFormat(const TByteMaskParts& parts);

// The mask fields of a table, as the escape matcher reads them.
struct TByteMaskView {
    std::u16string_view Prefix;
    std::u16string_view Suffix;
    std::int32_t Width = 0;
    std::uint8_t Kind = MaskDecimal;
};

TByteMaskView MaskOf(const TTable& table);

// Recognises an escape at the start of rest: prefix, digits of the kind (exactly Width of them
// when Width > 0, else 1 to the kind's default count) or one character, then suffix. On success
// gives the byte (the value's low 8 bits) and the number of characters the escape spans.
bool MatchByteMask(const TByteMaskView& mask, std::u16string_view rest, std::uint8_t& byte,
                   std::size_t& consumed);

// The text a byte no entry covers decodes to: byteFormat applied to the byte, or for the
// character kind the byte's Windows-1252 character between prefix and suffix.
common::UString RawByteText(const common::UString& byteFormat, const TByteMaskView& mask,
                            std::uint8_t byte);

} // namespace codingtable
