/*
 * Formats printf-like templates for narrow and UTF-16 text. Format and FormatW walk the template,
 * copying plain characters and turning "%%" into one '%'. At each other '%', ParseDirective fills
 * a fresh TDirective; NumberText makes the digits of a number, and PadLeft then widens the piece
 * with blanks. Arguments are taken in order, one per valid directive, and a '%' that starts no
 * valid directive is copied as it stands.
 */
#include "common/format.h"

#include <cstddef>
#include <vector>

namespace common {

namespace {

// One "%[width][.precision]kind" directive of a format template, as ParseDirective reads it.
struct TDirective {
    int Width = 0;
    // -1 marks no precision. "%.x" sets 0, which NumberText treats the same way, since it pads
    // only for a precision above 0.
    int Precision = -1;
    char Kind = 0;
};

std::string NumberText(std::int64_t value, char kind, int precision)
{
    std::string digits;
    bool negative = false;
    if (kind == 'x') {
        // Hex shows the 32-bit pattern, as the table export expects for negative glyph numbers.
        auto bits = static_cast<std::uint32_t>(value);
        do {
            digits.insert(digits.begin(), "0123456789ABCDEF"[bits & 0xF]);
            bits >>= 4;
        } while (bits != 0);
    } else {
        negative = value < 0;
        // Negating in unsigned arithmetic keeps the magnitude of INT64_MIN, 9223372036854775808,
        // which a signed negation could not hold.
        std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        do {
            digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
            magnitude /= 10;
        } while (magnitude != 0);
    }
    // The zeros count digits only and the sign goes in front afterwards: -5 under "%.3d" gives
    // "-005".
    if (precision > 0 && static_cast<int>(digits.size()) < precision) {
        digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
}

// Reads "%[width][.precision]kind" at fmt[pos] (pos at the '%'); returns the position after it,
// or 0 when no valid directive stands there.
template <typename Char>
std::size_t ParseDirective(const std::basic_string<Char>& fmt, std::size_t pos,
                           TDirective& directive)
{
    std::size_t i = pos + 1;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        directive.Width = directive.Width * 10 + (fmt[i] - '0');
        ++i;
    }
    if (i < fmt.size() && fmt[i] == '.') {
        directive.Precision = 0;
        ++i;
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
            directive.Precision = directive.Precision * 10 + (fmt[i] - '0');
            ++i;
        }
    }
    // Any other letter, or a template ending inside the directive, makes it invalid, so "%5q"
    // prints as "%5q".
    if (i < fmt.size() && (fmt[i] == 's' || fmt[i] == 'd' || fmt[i] == 'x')) {
        directive.Kind = static_cast<char>(fmt[i]);
        return i + 1;
    }
    return 0;
}

// A width of 0, or one no longer than the text, leaves the text as it is.
template <typename Char> void PadLeft(std::basic_string<Char>& text, int width)
{
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), Char(' '));
    }
}

} // namespace

std::string Counted(std::int64_t count, const char* singular, const char* plural)
{
    // Only exactly 1 takes the singular: 0 gives "0 strings" and -1 gives "-1 strings".
    return NumberText(count, 'd', 0) + " " + (count == 1 ? singular : plural);
}

std::string Format(const std::string& fmt, std::initializer_list<TFormatArg> args)
{
    std::string out;
    out.reserve(fmt.size() + 16);
    auto arg = args.begin();
    for (std::size_t i = 0; i < fmt.size();) {
        if (fmt[i] != '%') {
            out += fmt[i++];
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        TDirective directive;
        std::size_t next = ParseDirective(fmt, i, directive);
        if (next == 0) {
            out += fmt[i++];
            continue;
        }
        i = next;
        // Once the arguments run out, a directive prints nothing at all, not even its width in
        // blanks.
        if (arg == args.end()) {
            continue;
        }
        std::string piece;
        if (directive.Kind == 's') {
            if (const auto* text = std::get_if<std::string>(&*arg)) {
                // "%.2s" of "abc" gives "ab".
                piece = directive.Precision >= 0
                            ? text->substr(0, static_cast<std::size_t>(directive.Precision))
                            : *text;
            }
        } else if (const auto* number = std::get_if<std::int64_t>(&*arg)) {
            piece = NumberText(*number, directive.Kind, directive.Precision);
        }
        // An argument of the wrong kind is still used up, giving an empty piece padded to the
        // width, so later directives stay paired with later arguments.
        ++arg;
        PadLeft(piece, directive.Width);
        out += piece;
    }
    return out;
}

std::u16string FormatW(const std::u16string& fmt, std::initializer_list<std::int64_t> args)
{
    std::u16string out;
    out.reserve(fmt.size() + 8);
    auto arg = args.begin();
    for (std::size_t i = 0; i < fmt.size();) {
        if (fmt[i] != u'%') {
            out += fmt[i++];
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        TDirective directive;
        std::size_t next = ParseDirective(fmt, i, directive);
        // FormatW has no string arguments: for "%s" only the '%' is copied here, the 's' follows
        // as plain text, and no argument is taken.
        if (next == 0 || directive.Kind == 's') {
            out += fmt[i++];
            continue;
        }
        i = next;
        if (arg == args.end()) {
            continue;
        }
        std::string narrow = NumberText(*arg++, directive.Kind, directive.Precision);
        // NumberText yields only ASCII digits, a minus sign and hex letters, so widening each byte
        // gives the same character in UTF-16.
        std::u16string piece(narrow.begin(), narrow.end());
        PadLeft(piece, directive.Width);
        out += piece;
    }
    return out;
}

} // namespace common
