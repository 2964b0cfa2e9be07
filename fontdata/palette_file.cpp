/*
 * Reads and writes the editor's sixteen colours in four palette file formats. A save takes its
 * format from the dialog's filter, replaces the name's extension to match, builds the bytes with
 * PaletteToBytes and writes them through common::WriteFileAtomic. A load takes its format from the
 * name's ending, reads the whole file and hands the bytes to ReadPalette, adding the file name to
 * any parse error. Text formats go through the JASC and GIMP formatters and parsers, the GBA
 * format through 15-bit colour words, and the colour table through raw triples.
 */
#include "fontdata/palette_file.h"

#include "common/file_util.h"
#include "fontdata/byte_io.h"
#include "fontdata/errors.h"
#include "fontdata/gba_color.h"
#include "fontdata/palette_text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace fontdata {

namespace {

// The position of the extension's dot in fileName, or npos when its name part has none.
std::size_t ExtensionDot(const std::string& fileName)
{
    // Scans backwards from the end. A dot found before any path separator starts the extension; a
    // separator found first means the name part has none, so in "dir.v2/font" the dot of the
    // directory is not taken.
    for (std::size_t i = fileName.size(); i > 0; --i) {
        const char c = fileName[i - 1];
        if (c == '.') {
            return i - 1;
        }
        if (common::IsPathSeparator(c)) {
            break;
        }
    }
    return std::string::npos;
}

std::span<const std::uint8_t> AsBytes(const std::string& bytes)
{
    return std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

common::TByteArray TextBytes(const std::string& text)
{
    return common::TByteArray(text.begin(), text.end());
}

bool EndsWithNoCase(const std::string& s, std::string_view suffix)
{
    return s.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(),
                      s.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
                          // tolower gets unsigned char values, because passing a negative char to
                          // it is undefined.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Copies at most sixteen colours: a longer parsed palette is cut short, and a shorter one leaves
// the later entries as they were.
void TakeColours(const std::vector<TColor>& colours, TFontPalette& palette)
{
    const std::size_t count = std::min(colours.size(), palette.size());
    std::copy_n(colours.begin(), count, palette.begin());
}

} // namespace

TPaletteFormat PaletteFormatForFilter(int filterIndex)
{
    switch (filterIndex) {
    case 2:
        return TPaletteFormat::Rgb;
    case 3:
        return TPaletteFormat::Jasc;
    case 4:
        return TPaletteFormat::Gimp;
    default:
        return TPaletteFormat::Act;
    }
}

std::string PaletteFileNameForSave(const std::string& fileName, TPaletteFormat format)
{
    static constexpr const char* Extensions[] = {".act", ".rgb", ".pal", ".gpl"};
    // The enum's order Act, Rgb, Jasc, Gimp indexes this table, so the two must stay in step.
    const char* extension = Extensions[static_cast<int>(format)];
    // substr with npos keeps the whole name, so a name without an extension has the new one
    // appended. With Act, "font" gives "font.act" and "font.bin" also gives "font.act".
    return fileName.substr(0, ExtensionDot(fileName)) + extension;
}

common::TByteArray PaletteToBytes(const TFontPalette& palette, TPaletteFormat format)
{
    if (format == TPaletteFormat::Jasc) {
        return TextBytes(FormatJascPalette(palette));
    }
    if (format == TPaletteFormat::Gimp) {
        return TextBytes(FormatGimpPalette(palette));
    }
    common::TByteArray out;
    if (format == TPaletteFormat::Rgb) {
        TGbaColor words[FontPaletteSize];
        // Each colour loses the low 3 bits of each component and is appended as two little-endian
        // bytes; the 16 words make RgbFileSize's 32 bytes.
        ColorsToGba(palette.data(), words, FontPaletteSize);
        for (TGbaColor word : words) {
            byte_io::AppendU16(out, word);
        }
        return out;
    }
    // Need to write all 256 entries even though the editor has only sixteen colours.
    out.assign(ActFileSize, 0);
    // Entry i fills bytes 3i, 3i+1 and 3i+2 in red, green, blue order.
    for (std::size_t i = 0; i < palette.size(); ++i) {
        out[3 * i] = ColorRed(palette[i]);
        out[3 * i + 1] = ColorGreen(palette[i]);
        out[3 * i + 2] = ColorBlue(palette[i]);
    }
    return out;
}

std::string SavePaletteFile(const std::string& fileName, TPaletteFormat format,
                            const TFontPalette& palette)
{
    const std::string target = PaletteFileNameForSave(fileName, format);
    const common::TByteArray bytes = PaletteToBytes(palette, format);
    common::WriteFileAtomic(
        target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Returns the changed name, which can differ from the name the user typed.
    return target;
}

TPaletteFormat PaletteFormatForLoad(const std::string& fileName)
{
    if (EndsWithNoCase(fileName, ".pal")) {
        return TPaletteFormat::Jasc;
    }
    if (EndsWithNoCase(fileName, ".gpl")) {
        return TPaletteFormat::Gimp;
    }
    // The test string "rgb" has no dot, so "palrgb" also reads as Rgb.
    return fileName.ends_with("rgb") ? TPaletteFormat::Rgb : TPaletteFormat::Act;
}

void ReadPalette(std::span<const std::uint8_t> data, TPaletteFormat format, TFontPalette& palette)
{
    if (format == TPaletteFormat::Jasc) {
        TakeColours(ParseJascPalette(data), palette);
        return;
    }
    if (format == TPaletteFormat::Gimp) {
        TakeColours(ParseGimpPalette(data), palette);
        return;
    }
    if (format == TPaletteFormat::Rgb) {
        if (data.size() < static_cast<std::size_t>(RgbFileSize)) {
            throw EPaletteFileError("a GBA palette needs 32 bytes and the file has " +
                                    std::to_string(data.size()));
        }
        // The words are decoded into a local array first, so palette changes only after all 16
        // have been read.
        TGbaColor words[FontPaletteSize];
        for (std::size_t i = 0; i < FontPaletteSize; ++i) {
            words[i] = byte_io::ReadU16(data, 2 * i);
        }
        GbaToColors(words, palette.data(), FontPaletteSize);
        return;
    }
    // A short colour table is no error: the entries it covers change, the others keep theirs.
    const std::size_t entries = std::min<std::size_t>(data.size(), ActBytesRead) / 3;
    // Only whole triples within the first 48 bytes count. A 20-byte file gives 6 entries and its
    // last 2 bytes are ignored; a full 768-byte file gives 16.
    for (std::size_t i = 0; i < entries; ++i) {
        palette[i] = MakeColor(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
    }
}

void LoadPaletteFile(const std::string& fileName, TFontPalette& palette)
{
    // The file is read outside the try, so an EInOutError from reading passes through without the
    // prefix. Only parse errors get the file name.
    const std::string bytes = common::ReadFileBytes(fileName);
    try {
        ReadPalette(AsBytes(bytes), PaletteFormatForLoad(fileName), palette);
    } catch (const EPaletteFileError& error) {
        throw EPaletteFileError("The palette file \"" + fileName +
                                "\" cannot be read: " + error.what());
    }
}

} // namespace fontdata
