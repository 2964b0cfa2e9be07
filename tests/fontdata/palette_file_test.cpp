/*
 * Tests palette conversion to and from the file formats. PaletteToBytes and ReadPalette work on
 * raw bytes, and PaletteFormatForFilter and PaletteFormatForLoad pick a format from a save filter
 * or a file name. SavePaletteFile and LoadPaletteFile join these to disk writes and reads. The
 * cases pin down byte layouts, the handling of short or damaged input, which name ending selects
 * which reader, and that a failed load leaves the caller's palette as it was.
 */
#include "common/errors.h"
#include "fontdata/errors.h"
#include "fontdata/palette_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace fontdata {
namespace {

using common::TByteArray;

TEST(PaletteFileTest, DefaultPaletteBytes)
{
    // The GBA form is 16 little-endian words, 32 bytes. The four non-zero defaults give the words
    // 0x0000, 0x7FFF, 0x5294 and 0x4210, so only bytes 2 to 7 are set and every other byte stays
    // zero.
    const TByteArray rgb = PaletteToBytes(DefaultFontPalette(), TPaletteFormat::Rgb);
    TByteArray expectedRgb(32, 0);
    expectedRgb[2] = 0xFF;
    expectedRgb[3] = 0x7F;
    expectedRgb[4] = 0x94;
    expectedRgb[5] = 0x52;
    expectedRgb[6] = 0x10;
    expectedRgb[7] = 0x42;
    EXPECT_EQ(rgb, expectedRgb);

    // The colour table form is 256 RGB triples, 768 bytes. Entries 1 to 3 fill bytes 3 to 11 with
    // 255, 160 and 128 in each channel, and every entry past the sixteenth is zero.
    const TByteArray act = PaletteToBytes(DefaultFontPalette(), TPaletteFormat::Act);
    TByteArray expectedAct(768, 0);
    for (std::size_t i = 3; i < 6; ++i) {
        expectedAct[i] = 255;
        expectedAct[i + 3] = 160;
        expectedAct[i + 6] = 128;
    }
    EXPECT_EQ(act, expectedAct);
}

TEST(PaletteFileTest, FilterDecidesFormatAndExtension)
{
    struct Case {
        const char* Typed;
        int Filter;
        const char* Written;
    };
    // Filters 1 and 5 give the colour table and filter 2 the GBA form. Filter 3 gives the JASC
    // form with ".pal" and filter 4 the GIMP form with ".gpl". The save name's extension is
    // replaced whatever it was and in whatever case, and it is appended when there is none. A dot
    // in a folder name is not taken for an extension.
    const Case cases[] = {
        {"pal.act", 2, "pal.rgb"}, {"pal.rgb", 1, "pal.act"},           {"pal", 2, "pal.rgb"},
        {"pal.txt", 1, "pal.act"}, {"my.dir/pal", 1, "my.dir/pal.act"}, {"a.b.RGB", 2, "a.b.rgb"},
        {"pal.act", 3, "pal.pal"}, {"pal.gpl", 3, "pal.pal"},           {"pal.pal", 4, "pal.gpl"},
        {"pal", 4, "pal.gpl"},     {"pal.rgb", 5, "pal.act"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(PaletteFileNameForSave(c.Typed, PaletteFormatForFilter(c.Filter)), c.Written);
    }
}

TEST(PaletteFileTest, OnlyLowerCaseRgbEndingReadsAsGbaPalette)
{
    // Only a name ending in lower-case "rgb" is read as a GBA palette, even without a dot before
    // it, as in "p.xrgb". ".pal" and ".gpl" match in any case. The other names here, the empty one
    // included, fall back to the colour table form.
    const std::pair<const char*, TPaletteFormat> cases[] = {
        {"p.rgb", TPaletteFormat::Rgb},     {"p.RGB", TPaletteFormat::Act},
        {"p.Rgb", TPaletteFormat::Act},     {"p.act", TPaletteFormat::Act},
        {"rgb", TPaletteFormat::Rgb},       {"p.xrgb", TPaletteFormat::Rgb},
        {"", TPaletteFormat::Act},          {"p.pal", TPaletteFormat::Jasc},
        {"p.PAL", TPaletteFormat::Jasc},    {"p.gpl", TPaletteFormat::Gimp},
        {"p.Gpl", TPaletteFormat::Gimp},    {"pal", TPaletteFormat::Act},
        {"p.gpl.act", TPaletteFormat::Act},
    };
    for (auto [name, format] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PaletteFormatForLoad(name), format);
    }
}

TEST(PaletteFileTest, ReadingRgbNeedsThirtyTwoBytes)
{
    TByteArray data(32, 0);
    data[0] = 0xFF; // word 0x7FFF
    data[1] = 0x7F;
    data[2] = 0x00; // word 0x8000: bit 15 ignored
    data[3] = 0x80;
    // Starting from the defaults shows that a full read overwrites the entries. 0x7FFF becomes 248
    // per channel because each 5-bit field is shifted left by 3, and 0x8000 becomes black.
    TFontPalette palette = DefaultFontPalette();
    ReadPalette(data, TPaletteFormat::Rgb, palette);
    EXPECT_EQ(palette[0], MakeColor(248, 248, 248));
    EXPECT_EQ(palette[1], 0u);

    // Fewer than 32 bytes must throw before any entry is touched, so the palette still equals the
    // defaults afterwards.
    for (std::size_t size : {0u, 1u, 31u}) {
        SCOPED_TRACE(size);
        TFontPalette unchanged = DefaultFontPalette();
        EXPECT_THROW(ReadPalette(TByteArray(size, 0x11), TPaletteFormat::Rgb, unchanged),
                     EPaletteFileError);
        EXPECT_EQ(unchanged, DefaultFontPalette());
    }
}

TEST(PaletteFileTest, ReadingActTakesWholeTriplesOfTheFirstFortyEightBytes)
{
    TByteArray data(768);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i + 1);
    }
    // All 768 bytes are given, but only the first 48, sixteen triples, are used, so entry 15 takes
    // bytes 46 to 48.
    TFontPalette palette{};
    ReadPalette(data, TPaletteFormat::Act, palette);
    EXPECT_EQ(palette[0], MakeColor(1, 2, 3));
    EXPECT_EQ(palette[15], MakeColor(46, 47, 48));

    // A short file changes the entries it covers with whole triples; the rest keep theirs.
    const TFontPalette defaults = DefaultFontPalette();
    // Only size / 3 whole triples are taken. For example, 7 bytes set entries 0 and 1 and drop the
    // seventh byte, and 0 bytes change nothing without an error.
    for (std::size_t size : {0u, 2u, 7u}) {
        SCOPED_TRACE(size);
        palette = defaults;
        ReadPalette(TByteArray(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size)),
                    TPaletteFormat::Act, palette);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            EXPECT_EQ(palette[i], i < size / 3 ? MakeColor(static_cast<std::uint8_t>(3 * i + 1),
                                                           static_cast<std::uint8_t>(3 * i + 2),
                                                           static_cast<std::uint8_t>(3 * i + 3))
                                               : defaults[i]);
        }
    }
}

TEST(PaletteFileTest, SavedFilesLoadBack)
{
    testsupport::TTempDir dir;
    TFontPalette palette = DefaultFontPalette();
    palette[7] = MakeColor(13, 200, 99);

    // Saving under "pal.act" in GBA form writes "pal.rgb" and returns that name, which the caller
    // needs to find the file.
    const std::string rgbName = SavePaletteFile(dir.File("pal.act"), TPaletteFormat::Rgb, palette);
    EXPECT_EQ(rgbName, dir.File("pal.rgb"));
    EXPECT_EQ(testsupport::ReadAll(rgbName).size(), 32u);
    TFontPalette loaded{};
    LoadPaletteFile(rgbName, loaded);
    // The read goes through the GBA words, so each channel loses its low three bits. 13 becomes 8
    // and 99 becomes 96, while 200, a multiple of 8, stays.
    EXPECT_EQ(loaded[1], MakeColor(248, 248, 248));
    EXPECT_EQ(loaded[7], MakeColor(8, 200, 96));

    const std::string actName = SavePaletteFile(dir.File("pal"), TPaletteFormat::Act, palette);
    EXPECT_EQ(testsupport::ReadAll(actName).size(), 768u);
    loaded = {};
    LoadPaletteFile(actName, loaded);
    // The colour table form keeps all eight bits, so the whole palette comes back unchanged.
    EXPECT_EQ(loaded, palette);

    // A GBA palette named in capitals is read as a colour table: 32 bytes cover ten entries.
    const std::string upper = dir.File("PAL.RGB");
    testsupport::WriteAll(upper, testsupport::ReadAll(rgbName));
    loaded = DefaultFontPalette();
    LoadPaletteFile(upper, loaded);
    // The first triple holds bytes 0 and 1, black's word 0x0000, and byte 2, the low byte 0xFF of
    // white's word. Thirty-two bytes hold ten whole triples, so entry 15 keeps its default.
    EXPECT_EQ(loaded[0], MakeColor(0, 0, 0xFF));
    EXPECT_EQ(loaded[15], DefaultFontPalette()[15]);

    // A missing file throws the general input/output error, not the palette format error.
    EXPECT_THROW(LoadPaletteFile(dir.File("missing.act"), loaded), common::EInOutError);
}

TEST(PaletteFileTest, TextPalettesRoundTripAndTakeTheFirstSixteenEntries)
{
    testsupport::TTempDir dir;
    TFontPalette palette = DefaultFontPalette();
    palette[9] = MakeColor(7, 130, 255); // a GBA colour would lose the low bits
    for (TPaletteFormat format : {TPaletteFormat::Jasc, TPaletteFormat::Gimp}) {
        SCOPED_TRACE(static_cast<int>(format));
        // Each format is saved under a ".act" name that SavePaletteFile changes. Loading by the
        // returned name then chooses the matching text reader.
        const std::string name = SavePaletteFile(dir.File("colours.act"), format, palette);
        TFontPalette loaded{};
        LoadPaletteFile(name, loaded);
        EXPECT_EQ(loaded, palette);
    }

    // Seventeen entries: the seventeenth is not an editor colour. Two entries: the rest stay.
    std::string longFile = "JASC-PAL\r\n0100\r\n17\r\n";
    for (int i = 0; i < 17; ++i) {
        longFile += std::to_string(i) + " 0 0\r\n";
    }
    testsupport::WriteAll(dir.File("long.pal"), longFile);
    TFontPalette loaded{};
    LoadPaletteFile(dir.File("long.pal"), loaded);
    // The file declares 17 entries. Only entries 0 to 15 are filled, so entry 15 holds red 15, and
    // the seventeenth line is dropped without an error.
    EXPECT_EQ(loaded[15], MakeColor(15, 0, 0));

    // GIMP files carry no count, so two colour lines set entries 0 and 1 and leave the rest as
    // they were.
    testsupport::WriteAll(dir.File("two.gpl"), "GIMP Palette\n1 2 3\n4 5 6\n");
    loaded = DefaultFontPalette();
    LoadPaletteFile(dir.File("two.gpl"), loaded);
    EXPECT_EQ(loaded[0], MakeColor(1, 2, 3));
    EXPECT_EQ(loaded[1], MakeColor(4, 5, 6));
    EXPECT_EQ(loaded[2], DefaultFontPalette()[2]);
}

TEST(PaletteFileTest, DamagedFilesNameTheFileAndLeaveThePalette)
{
    testsupport::TTempDir dir;
    // Each file fails its own way: too few entries for the count, a cut header, binary bytes under
    // a ".pal" name, a non-numeric line, an empty file, and a GBA palette of only 10 bytes.
    const std::pair<const char*, const char*> files[] = {
        {"short.pal", "JASC-PAL\r\n0100\r\n16\r\n1 2 3\r\n"},
        {"cut.pal", "JASC-PAL\r\n01"},
        {"act_bytes.pal", "\x10\x20\x30\x40"},
        {"bad.gpl", "GIMP Palette\n1 2 3\nred green blue\n"},
        {"empty.gpl", ""},
        {"short.rgb", "0123456789"},
    };
    for (const auto& [file, text] : files) {
        SCOPED_TRACE(file);
        const std::string name = dir.File(file);
        testsupport::WriteAll(name, text);
        TFontPalette palette = DefaultFontPalette();
        palette[3] = MakeColor(1, 1, 1);
        const TFontPalette before = palette;
        try {
            // Reaching the next line means the load did not throw.
            LoadPaletteFile(name, palette);
            ADD_FAILURE() << "no error";
        } catch (const EPaletteFileError& error) {
            const std::string message = error.what();
            // The message starts with the full file name in quotes, followed by the reason.
            EXPECT_TRUE(message.starts_with("The palette file \"" + name + "\" cannot be read: "))
                << message;
        }
        // This is checked after the catch, so a failing load must not have written any entry. That
        // includes entry 3, which differs from the defaults.
        EXPECT_EQ(palette, before);
    }
}

} // namespace
} // namespace fontdata
