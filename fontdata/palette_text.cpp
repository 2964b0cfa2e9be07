/*
 * Writes the sixteen editor colours as JASC and GIMP text palettes and parses both formats back
 * into a list of colours. Each parser splits the bytes into lines with SplitLines and checks the
 * header line. It then reads colour lines with TakeColour, which takes three decimal numbers from
 * 0 to 255 through TakeNumber. A bad line throws EPaletteFileError through Damaged, whose message
 * gives the line number counted from 1. JASC output ends its lines with CR LF and GIMP output with
 * LF.
 */
#include "fontdata/palette_text.h"

#include "common/format.h"
#include "fontdata/errors.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

namespace fontdata {

namespace {

constexpr std::string_view JascMagic = "JASC-PAL";
constexpr std::string_view JascVersion = "0100";
constexpr std::string_view GimpMagic = "GIMP Palette";
// A count far above any palette, so that a damaged count line cannot ask for a huge table.
constexpr int MaxJascCount = 65535;

bool IsBlank(char c)
{
    // These are the six characters std::isspace accepts in the C locale, checked here without
    // depending on the current locale.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The file's lines without their line ends; a UTF-8 byte order mark before the first is dropped,
// since text editors add one when they save.
std::vector<std::string_view> SplitLines(std::span<const std::uint8_t> data)
{
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::vector<std::string_view> lines;
    // A final line end adds no empty line: "a\nb\n" gives "a" and "b", while "a\n\nb" keeps the
    // empty middle line. With CR LF line ends, each line keeps its "\r" for Trim to remove.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Reads a decimal number from the front of s, skipping blanks before it.
std::optional<int> TakeNumber(std::string_view& s)
{
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    int value = 0;
    // from_chars takes a leading minus but not a plus. So "-1" comes back as -1 for the caller's
    // range check, while "+1" fails, and a value beyond int range is an error.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc{} || end == s.data()) {
        return std::nullopt;
    }
    // s moves past the digits only on success, so after a number the caller's view starts right
    // behind it.
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return value;
}

// Three numbers from 0 to 255 at the front of line; rest gets what follows them.
std::optional<TColor> TakeColour(std::string_view line, std::string_view& rest)
{
    int rgb[3];
    for (int& component : rgb) {
        const std::optional<int> value = TakeNumber(line);
        // The first bad component ends the parse; "255 0" fails on its missing third number.
        if (!value || *value < 0 || *value > 255) {
            return std::nullopt;
        }
        component = *value;
    }
    // rest is set only on success. The JASC parser requires it to be blank, while the GIMP parser
    // lets a name follow.
    rest = line;
    return MakeColor(static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                     static_cast<std::uint8_t>(rgb[2]));
}

[[noreturn]] void Damaged(std::size_t lineIndex, const std::string& what)
{
    throw EPaletteFileError("line " + std::to_string(lineIndex + 1) + " " + what);
}

} // namespace

std::string FormatJascPalette(const TFontPalette& palette)
{
    // The count line is the palette's size, 16, so the file holds exactly the sixteen editor
    // colours.
    std::string out = "JASC-PAL\r\n0100\r\n" + std::to_string(palette.size()) + "\r\n";
    for (TColor colour : palette) {
        out += std::to_string(ColorRed(colour)) + ' ' + std::to_string(ColorGreen(colour)) + ' ' +
               std::to_string(ColorBlue(colour)) + "\r\n";
    }
    return out;
}

std::string FormatGimpPalette(const TFontPalette& palette)
{
    std::string out = "GIMP Palette\nName: Font colours\nColumns: 4\n#\n";
    for (std::size_t i = 0; i < palette.size(); ++i) {
        char line[40];
        // %3d pads each component to three columns, so 5 prints as "  5". The tab then sets off
        // the name "Colour i", which the GIMP parser accepts as free text.
        std::snprintf(line, sizeof line, "%3d %3d %3d\tColour %d\n", ColorRed(palette[i]),
                      ColorGreen(palette[i]), ColorBlue(palette[i]), static_cast<int>(i));
        out += line;
    }
    return out;
}

std::vector<TColor> ParseJascPalette(std::span<const std::uint8_t> data)
{
    const std::vector<std::string_view> lines = SplitLines(data);
    // Lines are trimmed before comparing, so blanks and the "\r" of CR LF files do not break the
    // header match.
    if (lines.empty() || Trim(lines[0]) != JascMagic) {
        throw EPaletteFileError("it does not start with the line \"JASC-PAL\"");
    }
    if (lines.size() < 2 || Trim(lines[1]) != JascVersion) {
        throw EPaletteFileError("line 2 is not \"0100\"");
    }
    if (lines.size() < 3) {
        throw EPaletteFileError("it ends before the entry count");
    }
    std::string_view countLine = Trim(lines[2]);
    const std::optional<int> count = TakeNumber(countLine);
    // The count line must hold the number and nothing else: "16 x" leaves countLine non-empty and
    // is refused.
    if (!count || !countLine.empty() || *count < 1 || *count > MaxJascCount) {
        Damaged(2, "is not an entry count from 1 to 65535");
    }
    const auto wanted = static_cast<std::size_t>(*count);
    std::vector<TColor> colours;
    // Reading stops once wanted colours are taken, so any lines after them are never parsed.
    for (std::size_t i = 3; i < lines.size() && colours.size() < wanted; ++i) {
        std::string_view rest;
        const std::optional<TColor> colour = TakeColour(lines[i], rest);
        if (!colour || !Trim(rest).empty()) {
            Damaged(i, "is not \"R G B\" with numbers from 0 to 255");
        }
        colours.push_back(*colour);
    }
    // Too few colour lines is an error: a count of 16 with 10 colour lines throws a message giving
    // both numbers.
    if (colours.size() < wanted) {
        throw EPaletteFileError(
            "it holds " + std::to_string(colours.size()) + " of its " +
            common::Counted(static_cast<std::int64_t>(wanted), "entry", "entries"));
    }
    return colours;
}

std::vector<TColor> ParseGimpPalette(std::span<const std::uint8_t> data)
{
    const std::vector<std::string_view> lines = SplitLines(data);
    if (lines.empty() || Trim(lines[0]) != GimpMagic) {
        throw EPaletteFileError("it does not start with the line \"GIMP Palette\"");
    }
    std::vector<TColor> colours;
    // GIMP files have no count, so each line after the header is either skipped or must be a
    // colour. The list is as long as the file makes it.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        // Comments, blank lines and the Name and Columns lines are skipped anywhere in the file,
        // not only before the first colour.
        if (line.empty() || line.front() == '#' || line.starts_with("Name:") ||
            line.starts_with("Columns:")) {
            continue;
        }
        std::string_view rest;
        const std::optional<TColor> colour = TakeColour(line, rest);
        // The name after the numbers is free text, but must be set off from them.
        if (!colour || (!rest.empty() && !IsBlank(rest.front()))) {
            Damaged(i, "is not \"R G B\" with numbers from 0 to 255");
        }
        colours.push_back(*colour);
    }
    // With no count to check against, this is the only test that the file held any colour at all.
    if (colours.empty()) {
        throw EPaletteFileError("it holds no colours");
    }
    return colours;
}

} // namespace fontdata
