// The palette readers. A GBA palette of 32 bytes or more reads into colours that save back to
// its first 32 bytes (bit 15 of each word cleared); a shorter one is refused and changes nothing.
// A colour table sets the entries its first 48 bytes cover with whole triples, keeps the others,
// and saves back to the same triples. Reading a file picks the format by the name's last three
// characters, case-sensitively. JASC and GIMP text palettes are refused without a change, or
// read colours that save and read back the same.
#include "fontdata/errors.h"
#include "fontdata/palette.h"
#include "fontdata/palette_file.h"
#include "fuzz/fuzz_support.h"

namespace {

using fontdata::TFontPalette;
using fontdata::TPaletteFormat;

// Colours no palette file gives back (their low bits are set), so kept entries show.
TFontPalette MarkedPalette()
{
    TFontPalette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = fontdata::MakeColor(static_cast<std::uint8_t>(7 + i), 0x55, 0xAA);
    }
    return palette;
}

TFontPalette Read(std::span<const std::uint8_t> data, TPaletteFormat format, bool& refused)
{
    TFontPalette palette = MarkedPalette();
    refused = false;
    try {
        fontdata::ReadPalette(data, format, palette);
    } catch (const fontdata::EPaletteFileError&) {
        refused = true;
    }
    return palette;
}

void CheckRgb(std::span<const std::uint8_t> data, const TFontPalette& palette, bool refused)
{
    if (data.size() < static_cast<std::size_t>(fontdata::RgbFileSize)) {
        FUZZ_CHECK(refused);
        FUZZ_CHECK(palette == MarkedPalette());
        return;
    }
    FUZZ_CHECK(!refused);
    const common::TByteArray saved = fontdata::PaletteToBytes(palette, TPaletteFormat::Rgb);
    FUZZ_CHECK(saved.size() == static_cast<std::size_t>(fontdata::RgbFileSize));
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const std::uint8_t expected = i % 2 == 1 ? data[i] & 0x7F : data[i];
        FUZZ_CHECK(saved[i] == expected);
    }
    for (fontdata::TColor color : palette) {
        FUZZ_CHECK((color & 0xFF070707u) == 0);
    }
}

void CheckAct(std::span<const std::uint8_t> data, const TFontPalette& palette, bool refused)
{
    FUZZ_CHECK(!refused);
    const std::size_t covered = std::min<std::size_t>(data.size(), fontdata::ActBytesRead) / 3;
    const TFontPalette marked = MarkedPalette();
    const common::TByteArray saved = fontdata::PaletteToBytes(palette, TPaletteFormat::Act);
    FUZZ_CHECK(saved.size() == static_cast<std::size_t>(fontdata::ActFileSize));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (i >= covered) {
            FUZZ_CHECK(palette[i] == marked[i]);
            continue;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            FUZZ_CHECK(saved[3 * i + c] == data[3 * i + c]);
        }
    }
    for (std::size_t i = 3 * palette.size(); i < saved.size(); ++i) {
        FUZZ_CHECK(saved[i] == 0);
    }
}

// A text palette is refused and changes nothing, or sets its first entries (up to sixteen) and
// keeps the rest; what it set saves and reads back unchanged.
void CheckText(const TFontPalette& palette, bool refused, TPaletteFormat format)
{
    const TFontPalette marked = MarkedPalette();
    if (refused) {
        FUZZ_CHECK(palette == marked);
        return;
    }
    const common::TByteArray saved = fontdata::PaletteToBytes(palette, format);
    bool again = false;
    const TFontPalette reread = Read(saved, format, again);
    FUZZ_CHECK(!again);
    FUZZ_CHECK(reread == palette);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::TBytes bytes(data, data + size);
    bool rgbRefused = false;
    bool actRefused = false;
    const TFontPalette rgb = Read(bytes, TPaletteFormat::Rgb, rgbRefused);
    const TFontPalette act = Read(bytes, TPaletteFormat::Act, actRefused);
    CheckRgb(bytes, rgb, rgbRefused);
    CheckAct(bytes, act, actRefused);
    for (const TPaletteFormat text : {TPaletteFormat::Jasc, TPaletteFormat::Gimp}) {
        bool refused = false;
        const TFontPalette palette = Read(bytes, text, refused);
        CheckText(palette, refused, text);
    }

    // From a file, under names that pick each format.
    const struct {
        const char* Name;
        bool IsRgb;
    } files[] = {{"p.rgb", true}, {"p.act", false}, {"p.RGB", false}, {"prgb", true}};
    const std::size_t pick = size % std::size(files);
    const std::string path = fuzz::ScratchFile(files[pick].Name);
    fuzz::WriteBytes(path, fuzz::AsChars(bytes));
    TFontPalette fromFile = MarkedPalette();
    bool fileRefused = false;
    try {
        fontdata::LoadPaletteFile(path, fromFile);
    } catch (const fontdata::EPaletteFileError&) {
        fileRefused = true;
    }
    FUZZ_CHECK(fromFile == (files[pick].IsRgb ? rgb : act));
    FUZZ_CHECK(fileRefused == (files[pick].IsRgb ? rgbRefused : actRefused));
    return 0;
}
