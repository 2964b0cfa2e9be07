/*
 * Reads and writes the byte-mask notation in which a byte that has no entry appears in text.
 * ParseByteMask splits a mask into prefix, width, kind and suffix. MakeByteFormat turns those
 * parts into the format template that RawByteText applies when decoding, and MatchByteMask reads
 * such an escape back into a byte when encoding. MaskOf lends a table's stored parts to both as
 * string views.
 */
#include "codingtable/byte_mask.h"

#include "codingtable/table.h"
#include "common/encoding.h"
#include "common/format.h"

namespace codingtable {

using common::UString;

namespace {

bool IsDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Gives -1 for any unit that is not a digit of the kind, so a letter A to F ends a decimal number
// but continues a hexadecimal one.
int DigitValue(char16_t c, std::uint8_t kind)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (kind == MaskHex) {
        if (c >= u'A' && c <= u'F') {
            return c - u'A' + 10;
        }
        if (c >= u'a' && c <= u'f') {
            return c - u'a' + 10;
        }
    }
    return -1;
}

bool KindOfLetter(char16_t c, std::uint8_t& kind)
{
    switch (c) {
    case u'd':
        kind = MaskDecimal;
        return true;
    case u'x':
        kind = MaskHex;
        return true;
    case u'c':
        kind = MaskChar;
        return true;
    default:
        return false;
    }
}

char16_t LetterOfKind(std::uint8_t kind)
{
    return kind == MaskDecimal ? u'd' : kind == MaskHex ? u'x' : u'c';
}

// Makes text literal inside a format template: "50%" becomes "50%%".
UString DoublePercent(const UString& text)
{
    UString out;
    for (char16_t c : text) {
        out += c;
        if (c == u'%') {
            out += u'%';
        }
    }
    return out;
}

} // namespace

// Builds into a local and moves it into parts only on success, so a refused mask leaves parts as
// they were. Example: "%%{%2x}" gives prefix "%{", width 2, hex, suffix "}".
bool ParseByteMask(std::u16string_view mask, TByteMaskParts& parts)
{
    TByteMaskParts result;
    std::size_t i = 0;
    while (i < mask.size()) {
        if (mask[i] != u'%') {
            result.Prefix += mask[i++];
        } else if (i + 1 < mask.size() && mask[i + 1] == u'%') {
            result.Prefix += u'%';
            i += 2;
        } else {
            break;
        }
    }
    // Past the '%' there must be an optional width digit and exactly one kind letter; a mask
    // that ends before its kind letter, or has a second width digit, describes no notation the
    // codec could read back, so it is refused.
    if (i >= mask.size()) {
        return false;
    }
    ++i;
    if (i < mask.size() && IsDecimalDigit(mask[i])) {
        // A '0' digit leaves Width 0, which every user of the parts treats as no width.
        result.Width = mask[i] - u'0';
        ++i;
    }
    if (i >= mask.size() || !KindOfLetter(mask[i], result.Kind)) {
        return false;
    }
    result.Suffix = UString(mask.substr(i + 1));
    parts = std::move(result);
    return true;
}

UString MakeByteFormat(const TByteMaskParts& parts)
{
    UString format = DoublePercent(parts.Prefix);
    format += u'%';
    if (parts.Width > 0) {
        const auto digit = static_cast<char16_t>(u'0' + parts.Width);
        format += digit;
        format += u'.';
        format += digit;
    }
    format += LetterOfKind(parts.Kind);
    format += DoublePercent(parts.Suffix);
    return format;
}

TByteMaskView MaskOf(const TTable& table)
{
    return TByteMaskView{table.MaskPrefix, table.MaskSuffix, table.MaskWidth, table.MaskKind};
}

bool MatchByteMask(const TByteMaskView& mask, std::u16string_view rest, std::uint8_t& byte,
                   std::size_t& consumed)
{
    const std::size_t width = mask.Width > 0 ? static_cast<std::size_t>(mask.Width) : 0;
    // An early refusal: the prefix, the suffix and any fixed number of digits must all fit in
    // rest.
    if (mask.Prefix.size() + mask.Suffix.size() + width > rest.size()) {
        return false;
    }
    if (rest.substr(0, mask.Prefix.size()) != mask.Prefix) {
        return false;
    }
    std::size_t pos = mask.Prefix.size();
    std::uint32_t value = 0;
    if (mask.Kind == MaskDecimal || mask.Kind == MaskHex) {
        // Without a width, at most three decimal or two hex digits are read; "999" gives 999,
        // whose low 8 bits make byte 231.
        const std::size_t maxDigits = width > 0 ? width : (mask.Kind == MaskDecimal ? 3 : 2);
        const std::uint32_t radix = mask.Kind == MaskDecimal ? 10 : 16;
        std::size_t digits = 0;
        while (digits < maxDigits && pos < rest.size()) {
            const int digit = DigitValue(rest[pos], mask.Kind);
            if (digit < 0) {
                break;
            }
            // Unsigned arithmetic wraps, which keeps the low 8 bits that the byte takes.
            value = value * radix + static_cast<std::uint32_t>(digit);
            ++digits;
            ++pos;
        }
        // An escape with no digits at all is no escape: "{}" stays text.
        if (digits == 0 || (width > 0 && digits < width)) {
            return false;
        }
    } else if (mask.Kind == MaskChar) {
        if (pos >= rest.size()) {
            return false;
        }
        // The character kind takes exactly one UTF-16 unit; a negative result means the unit has
        // no Windows-1252 byte, so there is no escape.
        const int code = common::Utf16ToCp1252Byte(rest[pos]);
        if (code < 0) {
            return false;
        }
        value = static_cast<std::uint32_t>(code);
        ++pos;
    } else {
        return false;
    }
    if (rest.substr(pos, mask.Suffix.size()) != mask.Suffix) {
        return false;
    }
    byte = static_cast<std::uint8_t>(value & 0xFF);
    // consumed spans prefix, digits and suffix: "{4a}x" with mask "{%2x}" gives byte 0x4A and
    // consumed 4.
    consumed = pos + mask.Suffix.size();
    return true;
}

UString RawByteText(const UString& byteFormat, const TByteMaskView& mask, std::uint8_t byte)
{
    if (mask.Kind == MaskChar) {
        UString text(mask.Prefix);
        text += common::Cp1252Char(byte);
        text += mask.Suffix;
        return text;
    }
    return common::FormatW(byteFormat, {byte});
}

} // namespace codingtable
