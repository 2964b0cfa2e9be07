#include "fontdata/palette_file.h"

#include "common/file_util.h"
#include "fontdata/byte_io.h"
#include "fontdata/errors.h"
#include "fontdata/gba_color.h"

#include <string_view>

namespace fontdata {

namespace {

// The position of the extension's dot in fileName, or npos when its name part has none.
std::size_t ExtensionDot(const std::string& fileName)
{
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

} // namespace

TPaletteFormat PaletteFormatForFilter(int filterIndex)
{
    return filterIndex == 2 ? TPaletteFormat::Rgb : TPaletteFormat::Act;
}

std::string PaletteFileNameForSave(const std::string& fileName, TPaletteFormat format)
{
    const char* extension = format == TPaletteFormat::Rgb ? ".rgb" : ".act";
    return fileName.substr(0, ExtensionDot(fileName)) + extension;
}

common::TByteArray PaletteToBytes(const TFontPalette& palette, TPaletteFormat format)
{
    common::TByteArray out;
    if (format == TPaletteFormat::Rgb) {
        TGbaColor words[FontPaletteSize];
        ColorsToGba(palette.data(), words, FontPaletteSize);
        for (TGbaColor word : words) {
            byte_io::AppendU16(out, word);
        }
        return out;
    }
    // Need to write all 256 entries even though the editor has only sixteen colours.
    out.assign(ActFileSize, 0);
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
    return target;
}

TPaletteFormat PaletteFormatForLoad(const std::string& fileName)
{
    return fileName.ends_with("rgb") ? TPaletteFormat::Rgb : TPaletteFormat::Act;
}

void ReadPalette(std::span<const std::uint8_t> data, TPaletteFormat format, TFontPalette& palette)
{
    if (format == TPaletteFormat::Rgb) {
        if (data.size() < static_cast<std::size_t>(RgbFileSize)) {
            throw EPaletteFileError("A GBA palette needs 32 bytes; the file has " +
                                    std::to_string(data.size()));
        }
        TGbaColor words[FontPaletteSize];
        for (std::size_t i = 0; i < FontPaletteSize; ++i) {
            words[i] = byte_io::ReadU16(data, 2 * i);
        }
        GbaToColors(words, palette.data(), FontPaletteSize);
        return;
    }
    // A short colour table is no error: the entries it covers change, the others keep theirs.
    const std::size_t entries = std::min<std::size_t>(data.size(), ActBytesRead) / 3;
    for (std::size_t i = 0; i < entries; ++i) {
        palette[i] = MakeColor(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
    }
}

void LoadPaletteFile(const std::string& fileName, TFontPalette& palette)
{
    const std::string bytes = common::ReadFileBytes(fileName);
    ReadPalette(AsBytes(bytes), PaletteFormatForLoad(fileName), palette);
}

} // namespace fontdata
