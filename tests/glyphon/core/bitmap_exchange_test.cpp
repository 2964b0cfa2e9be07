/*
 * Tests how the editor moves glyph pixels to and from BMP pictures: one cell or the whole 16 x 16
 * sheet, through files or the clipboard. Loaded pictures may be 4, 8, 24 or 32 bits a pixel, so a
 * helper builds BMP bytes by hand and the reader is checked against files the editor did not
 * write. Each test builds its own TEditorFixture and queues each file-dialog answer before the
 * command runs, because the dialog takes answers in order and cancels when none is left. Failed
 * reads must leave the glyph, the cell picture, the view and the saved flag as they were.
 */
#include "editor_fixture.h"
#include "fontdata/dib_picture.h"
#include "fontdata/errors.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/sheet_transfer.h"

#include <cstring>
#include <gtest/gtest.h>

namespace glyphon {
namespace {

using fontdata::TBgrQuad;
using fontdata::TCharRecord;
using test::TEditorFixture;

// Reads a little-endian 32-bit field at offset at; the caller must keep at + 3 inside b. Example:
// bytes 0x36, 0x04, 0, 0 give 1078.
std::uint32_t Le32(const common::TByteArray& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Appends the low bytes of value, lowest first, so Put(out, 0x0436, 2) appends 0x36 then 0x04.
void Put(common::TByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A BMP file as other programs write them: 4, 8, 24 or 32 bits a pixel, a 40- or 124-byte
// information header, rows bottom-up or top-down. indices (top row first) point into colours;
// indexed files carry colours as their table, true-colour files the colours themselves.
common::TByteArray OtherProgramsBmp(int width, int height, int bitCount, int headerSize,
                                    bool topDown, const std::vector<TBgrQuad>& colours,
                                    const std::vector<std::uint8_t>& indices)
{
    const bool indexed = bitCount <= 8;
    // An indexed file always carries the full table of 2^bitCount entries: 64 bytes for 4 bits,
    // 1024 for 8.
    const std::size_t tableBytes = indexed ? 4 * (std::size_t{1} << bitCount) : 0;
    // Rows are padded to whole 32-bit words. Example: width 5 at 24 bits is 120 bits, (120 + 31) /
    // 32 = 4 words, so a stride of 16 bytes; width 21 at 24 bits gives 64 bytes.
    const std::size_t stride =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
    common::TByteArray out{'B', 'M'};
    // Pixels follow the 14-byte file header, the information header and the table: 14 + 40 + 1024
    // = 1078 for an 8-bit file, the offset the save test expects.
    const auto pixelOffset =
        static_cast<std::uint32_t>(static_cast<std::size_t>(14 + headerSize) + tableBytes);
    // The file-size field: offset plus stride times height.
    Put(out, pixelOffset + static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height)),
        4);
    Put(out, 0, 4);
    Put(out, pixelOffset, 4);
    Put(out, static_cast<std::uint32_t>(headerSize), 4);
    Put(out, static_cast<std::uint32_t>(width), 4);
    // A negative height marks top-down rows; the cast to uint32 keeps the two's-complement bits,
    // so the four written bytes read back as the signed value.
    Put(out, static_cast<std::uint32_t>(topDown ? -height : height), 4);
    Put(out, 1, 2);
    Put(out, static_cast<std::uint32_t>(bitCount), 2);
    Put(out, 0, 4); // no compression
    Put(out, 0, 4); // image size may be 0 then
    // The horizontal and vertical resolution fields.
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    // Colours used and important are 0, which points readers to the full-size table.
    Put(out, 0, 4);
    Put(out, 0, 4);
    // The fields above already fill a 40-byte header, so only a 124-byte header grows here, by 84
    // zero bytes.
    out.resize(14 + static_cast<std::size_t>(headerSize), 0); // the longer header's rest
    if (indexed) {
        for (std::size_t i = 0; i < (std::size_t{1} << bitCount); ++i) {
            // Entries past the given colours are zero, so passing no colours gives an all-black
            // table.
            const TBgrQuad q = i < colours.size() ? colours[i] : TBgrQuad{};
            out.insert(out.end(), {q.Blue, q.Green, q.Red, 0});
        }
    }
    for (int r = 0; r < height; ++r) {
        // A bottom-up file stores the picture's last row first.
        const int y = topDown ? r : height - 1 - r;
        common::TByteArray row(stride, 0);
        for (int x = 0; x < width; ++x) {
            // indices must hold width * height entries, top row first.
            const std::uint8_t index = indices[static_cast<std::size_t>(y * width + x)];
            const auto ux = static_cast<std::size_t>(x);
            // At 4 bits an even x goes in the high nibble and an odd x in the low one; an index
            // must stay below 16.
            if (bitCount == 4) {
                row[ux / 2] =
                    static_cast<std::uint8_t>(row[ux / 2] | (index << (ux % 2 == 0 ? 4 : 0)));
            } else if (bitCount == 8) {
                row[ux] = index;
            } else {
                // True colour writes the chosen colour as blue, green, red; at 32 bits the fourth
                // byte stays 0. colours must have an entry for every index used.
                const TBgrQuad q = colours[index];
                const std::size_t at = ux * static_cast<std::size_t>(bitCount / 8);
                row[at] = q.Blue;
                row[at + 1] = q.Green;
                row[at + 2] = q.Red;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The editor with distinct colours in all sixteen entries, so each colour maps back to one index.
void UseDistinctColours(TEditorFixture& f)
{
    // Entries 0 to 3 keep the fixture's colours; entries 4 to 15 get a red part of i * 12, so no
    // two of them match.
    for (std::size_t i = 4; i < 16; ++i) {
        f.State().FontPalette[i] = fontdata::MakeColor(static_cast<std::uint8_t>(i * 12), 90, 30);
    }
    // Applies the changed palette, so loading matches picture colours against these entries.
    f.Editor.ApplyPalette();
}

// Returns the font palette as quads in palette order, so index i in OtherProgramsBmp becomes the
// editor's colour i.
std::vector<TBgrQuad> EditorColours(const TEditorFixture& f)
{
    std::vector<TBgrQuad> colours;
    for (const fontdata::TColor c : f.Editor.State().FontPalette) {
        colours.push_back(
            {fontdata::ColorBlue(c), fontdata::ColorGreen(c), fontdata::ColorRed(c), 0});
    }
    return colours;
}

TEST(BitmapExchangeTest, SaveToBitmapWritesTheCellBottomRowFirst)
{
    test::TTempDir dir;
    TEditorFixture f;
    f.UseCellSize(16);
    f.Editor.SelectChar(3);
    f.Current().Pixels[0][1] = 1;  // top row
    f.Current().Pixels[15][2] = 3; // bottom row
    // Column 16 lies outside the 16-pixel cell, so the saved file must not show it.
    f.Current().Pixels[0][16] = 2; // outside the cell
    f.Editor.DrawChar();
    f.Dialogs.Answer(dir.File("glyph.bmp"));
    f.Editor.EditSaveToBitmap();
    const common::TByteArray file = test::ReadBytes(dir.File("glyph.bmp"));
    // 1078 bytes of headers and 256-entry table, then 16 rows of 16 bytes (a 16-pixel row at 8
    // bits needs no padding).
    ASSERT_EQ(file.size(), 1078u + 256u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), 1078u + 256u);
    EXPECT_EQ(Le32(file, 10), 1078u);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 18), 16u);
    EXPECT_EQ(Le32(file, 22), 16u) << "positive height: bottom row first";
    EXPECT_EQ(Le32(file, 34), 256u);
    const std::uint8_t white[] = {255, 255, 255, 0};
    // Table entries start at 54; entry 1 is white.
    EXPECT_EQ(std::memcmp(&file[54 + 4], white, 4), 0);
    EXPECT_EQ(file[54 + 4 * 2], 160);
    EXPECT_EQ(file[54 + 4 * 3], 128);
    // Only the first sixteen entries carry the font palette; the rest are black.
    for (std::size_t i = 16; i < 256; ++i) {
        ASSERT_EQ(Le32(file, 54 + 4 * i), 0u) << "entry " << i << " black";
    }
    // Pixel (2, 15) is in the bottom row, which a positive height stores first, so it is at 1078 +
    // 2.
    EXPECT_EQ(file[1078 + 2], 3) << "first stored row is the bottom row";
    EXPECT_EQ(file[1078 + 15 * 16 + 1], 1) << "last stored row is the top row";
    // Only the two cell pixels set above are non-zero; the one outside the cell is gone.
    EXPECT_EQ(std::count(file.begin() + 1078, file.end(), 0), 256 - 2);
    EXPECT_TRUE(f.State().FontSaved);
}

TEST(BitmapExchangeTest, SaveAllProposesTheFontNameAndPlacesGlyphsInTheirCells)
{
    test::TTempDir dir;
    const std::string font = dir.File("main.fnt");
    // Glyph 17 lies in row 1, column 1 of the 16 x 16 sheet, so its 8 x 8 cell covers sheet pixels
    // 8 to 15 on both axes.
    test::WriteFont(font, 256, 8, [](int g, TCharRecord& rec) {
        rec.Width = 8; // the file keeps only the pixels within the width
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                rec.Pixels[y][x] = static_cast<std::uint8_t>(g == 17 ? 1 + (x + y) % 3 : 0);
            }
        }
    });
    TEditorFixture f;
    f.Editor.LoadFont(font);
    f.Dialogs.Answer(dir.File("sheet.bmp"));
    f.Editor.EditSaveAllToBitmap();
    // The save dialog opens with the font's name, its .fnt replaced by .bmp.
    EXPECT_EQ(f.Dialogs.FileDialogsShown.back(),
              (std::pair<std::string, std::string>{"SaveBmpDialog", dir.File("main.bmp")}));

    const fontdata::TDibPicture sheet = fontdata::LoadBmpFile(dir.File("sheet.bmp"));
    ASSERT_EQ(sheet.Width(), 128);
    ASSERT_EQ(sheet.Height(), 128);
    ASSERT_EQ(sheet.BitCount(), 8);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool glyph17 = x >= 8 && x < 16 && y >= 8 && y < 16;
            ASSERT_EQ(sheet.IndexRow(y)[static_cast<std::size_t>(x)],
                      glyph17 ? 1 + (x - 8 + y - 8) % 3 : 0)
                << x << ", " << y;
        }
    }
    // Table entries past the font palette are greys whose value equals the index, as 16 and 200
    // show.
    EXPECT_EQ(sheet.ColorTable()[200], (TBgrQuad{200, 200, 200, 0}));
    EXPECT_EQ(sheet.ColorTable()[16], (TBgrQuad{16, 16, 16, 0}));
    EXPECT_EQ(sheet.ColorTable()[2], (TBgrQuad{160, 160, 160, 0}));
    EXPECT_TRUE(f.State().FontSaved);
}

TEST(BitmapExchangeTest, SaveAllProposesTheFontNameLessFourCharactersNotBytes)
{
    // The proposal drops the font name's last four characters, counting a UTF-8 sequence as one
    // and any byte that is not valid UTF-8 as one, and appends .bmp; a name of four characters or
    // fewer keeps the dialog's previous name. Example: x. plus four 2-byte characters keeps
    // /fonts/x. and gives /fonts/x..bmp.
    const std::pair<std::string, std::string> cases[] = {
        {"/fonts/main.fnt", "/fonts/main.bmp"},
        {"/fonts/x.\u0448\u0440\u0444\u0442", "/fonts/x..bmp"}, // four 2-byte characters
        {"/fonts/\U0001F600.fnt", "/fonts/\U0001F600.bmp"},
        {"/fonts/\xE9t\xE9.fnt", "/fonts/\xE9t\xE9.bmp"}, // not UTF-8: a byte a character
        {"\u0448\u0440\u0444\u0442", "last.bmp"},         // 4 characters: kept
        {"", "last.bmp"},
    };
    for (const auto& [font, proposed] : cases) {
        SCOPED_TRACE(font);
        TEditorFixture f;
        f.Editor.SaveBmpDialog.FileName = "last.bmp";
        f.State().FontFileName = font;
        // No answer is queued, so the dialog is cancelled; only the name it opened with counts.
        f.Editor.EditSaveAllToBitmap(); // cancelled
        EXPECT_EQ(f.Dialogs.FileDialogsShown.back().second, proposed);
    }
}

TEST(BitmapExchangeTest, LoadAllGivesBackEveryCellKeepsWidthsAndMarksTheFontModified)
{
    // Both starting values of FontSaved must end as modified.
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved);
        test::TTempDir dir;
        TEditorFixture f;
        f.UseCellSize(16);
        for (int g = 0; g < 256; ++g) {
            test::FillPattern(f.Glyph(g), g);
            // Widths of g % 17 let the test check that loading the sheet leaves widths alone.
            f.Glyph(g).Width = static_cast<std::uint8_t>(g % 17);
        }
        const fontdata::TChars original = f.State().Font.Chars;
        f.Dialogs.Answer(dir.File("sheet.bmp"));
        f.Editor.EditSaveAllToBitmap();
        EXPECT_EQ(f.Dialogs.FileDialogsShown.back().second, "") << "no font name to propose";

        // Clears every glyph so the load must bring the pixels back.
        for (int g = 0; g < 256; ++g) {
            std::memset(f.Glyph(g).Pixels, 0, sizeof f.Glyph(g).Pixels);
        }
        f.State().FontSaved = saved;
        f.ClearEvents();
        f.Dialogs.Answer(dir.File("sheet.bmp"));
        f.Editor.EditLoadAllFromBitmap();
        EXPECT_EQ(f.View.Events, test::GlyphRefresh);
        EXPECT_FALSE(f.State().FontSaved) << "the glyphs differ from the file";
        for (int g = 0; g < 256; ++g) {
            const TCharRecord& rec = f.Glyph(g);
            ASSERT_EQ(rec.Width, original[static_cast<std::size_t>(g)].Width);
            // Only the 16 x 16 cell comes from the sheet; the rest of each 64 x 64 glyph stays
            // cleared.
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const std::uint8_t expected =
                        x < 16 && y < 16 ? original[static_cast<std::size_t>(g)].Pixels[y][x] : 0;
                    ASSERT_EQ(rec.Pixels[y][x], expected) << g << ": " << x << ", " << y;
                }
            }
        }
    }
}

TEST(BitmapExchangeTest, SheetPicturesThatDoNotFitAreRefused)
{
    struct TCase {
        const char* Name;
        int Width;
        int Height;
        int BitCount;
        bool Accepted;
    };
    // With 8-pixel cells the sheet needs at least 16 * 8 = 128 pixels on each side; larger
    // pictures are taken, 4-bit ones are not.
    const TCase cases[] = {
        {"exact", 128, 128, 8, true},
        {"larger", 200, 150, 8, true},
        {"narrower", 127, 128, 8, false},
        {"lower", 128, 127, 8, false},
        {"4 bits", 128, 128, 4, false},
        {"24 bits", 128, 128, 24, true},
        {"24 bits, lower", 128, 127, 24, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTempDir dir;
        // Every pixel has index 1, white in the file's two-entry table.
        const std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.Width * c.Height), 1);
        test::WriteBytes(dir.File("sheet.bmp"),
                         OtherProgramsBmp(c.Width, c.Height, c.BitCount, 40, false,
                                          {{0, 0, 0, 0}, {255, 255, 255, 0}}, indices));
        TEditorFixture f;
        f.UseCellSize(8);
        f.Dialogs.Answer(dir.File("sheet.bmp"));
        f.ClearEvents();
        if (c.Accepted) {
            f.Editor.EditLoadAllFromBitmap();
            // Glyph 255 is the bottom-right cell, so its pixel (7, 7) comes from sheet pixel (127,
            // 127); nothing past the cell is taken.
            EXPECT_EQ(f.Glyph(255).Pixels[7][7], 1);
            EXPECT_EQ(f.Glyph(255).Pixels[8][8], 0) << "outside the cell";
        } else {
            try {
                f.Editor.EditLoadAllFromBitmap();
                ADD_FAILURE() << "loaded";
            } catch (const ESheetPictureError& error) {
                // The message names what would be taken.
                if (c.BitCount == 4) {
                    EXPECT_EQ(error.Message(),
                              "The sheet picture must have 8 bits a pixel (or 24 or 32 in the "
                              "sheet's colours) and at least 128 x 128 pixels; this one has 4 bits "
                              "a pixel and 128 x 128 pixels.");
                }
            }
            // A refused sheet changes no glyph and tells the view nothing.
            EXPECT_TRUE(f.View.Events.empty());
            EXPECT_EQ(f.Glyph(0).Pixels[0][0], 0);
        }
    }
}

TEST(BitmapExchangeTest, SheetTransfersStayInsideASmallGlyphSet)
{
    fontdata::TChars glyphs(100);
    for (int g = 0; g < 100; ++g) {
        test::FillPattern(glyphs[static_cast<std::size_t>(g)], g);
    }
    // Glyph 99 sits in sheet row 99 / 16 = 6 and column 99 % 16 = 3, so its pixel (1, 0) is at
    // sheet row 48, column 25.
    const fontdata::TBitmap8 sheet = TransferSheet(glyphs, 8, 8, fontdata::DefaultFontPalette());
    EXPECT_EQ(sheet.Row(6 * 8)[3 * 8 + 1], glyphs[99].Pixels[0][1]);
    // Column 4 of row 6 would hold glyph 100, which the set lacks, so the sheet stays 0 there.
    EXPECT_EQ(sheet.Row(6 * 8)[4 * 8], 0) << "glyph 100 does not exist";

    const fontdata::TChars before = glyphs;
    std::vector<std::uint8_t> ones(128 * 128, 1);
    // A 128 x 128 picture of all ones with an empty colour table.
    const auto picture = fontdata::TDibPicture::MakeIndexed(128, 128, 8, {}, std::move(ones));
    // The reverse transfer writes only the 100 glyphs that exist.
    TransferSheet(picture, glyphs, 8, 8); // the sanitizers catch a write past glyph 99
    EXPECT_EQ(glyphs[99].Pixels[7][7], 1);
    EXPECT_EQ(glyphs[99].Pixels[8][8], before[99].Pixels[8][8]) << "outside the cell";
}

TEST(BitmapExchangeTest, LoadFromBitmapMatchesColoursAndCutsToTheCell)
{
    struct TCase {
        const char* Name;
        int Width;
        int Height;
        int BitCount;
        int HeaderSize;
        bool TopDown;
    };
    const TCase cases[] = {
        {"8 bits, as written here", 16, 16, 8, 40, false},
        {"24 bits", 16, 16, 24, 40, false},
        {"32 bits, 124-byte header", 16, 16, 32, 124, false},
        {"4 bits", 16, 16, 4, 40, false},
        {"top-down", 16, 16, 8, 40, true},
        {"larger than the cell", 21, 19, 24, 40, false},
        {"smaller than the cell", 5, 3, 8, 40, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTempDir dir;
        TEditorFixture f;
        f.UseCellSize(16);
        UseDistinctColours(f);
        f.Editor.SelectChar(9);
        // A pattern everywhere makes any pixel the load misses or misplaces show.
        test::FillPattern(f.Current(), 77); // everything is overwritten in the cell
        // Width 3 and the two flags set to 1 let the test check that loading sets the width to the
        // cell width and leaves the flags.
        f.Current().Width = 3;
        f.Current().PackedWidth = 1;
        f.Current().Empty = 1;
        const int colours = 16;
        std::vector<std::uint8_t> indices;
        for (int y = 0; y < c.Height; ++y) {
            for (int x = 0; x < c.Width; ++x) {
                // Index (x + 3 * y) % 16 gives neighbouring pixels different colours.
                indices.push_back(static_cast<std::uint8_t>((x + 3 * y) % colours));
            }
        }
        test::WriteBytes(dir.File("in.bmp"),
                         OtherProgramsBmp(c.Width, c.Height, c.BitCount, c.HeaderSize, c.TopDown,
                                          EditorColours(f), indices));
        const TCharRecord before = f.Current();
        f.State().FontSaved = true;
        f.ClearEvents();
        f.Dialogs.Answer(dir.File("in.bmp"));
        f.Editor.EditLoadFromBitmap();
        EXPECT_EQ(f.View.Events, test::GlyphRefresh);
        const TCharRecord& rec = f.Current();
        EXPECT_EQ(rec.Width, 16);
        EXPECT_EQ(rec.PackedWidth, 1);
        EXPECT_EQ(rec.Empty, 1);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Inside the cell a pixel comes from the picture, or is 0 where the picture is
                // smaller: with a 5 x 3 picture cell pixel (6, 0) becomes 0. Outside the cell it
                // stays as before.
                std::uint8_t expected = before.Pixels[y][x];
                if (x < 16 && y < 16) {
                    expected = static_cast<std::uint8_t>(
                        x < c.Width && y < c.Height ? (x + 3 * y) % colours : 0);
                }
                ASSERT_EQ(rec.Pixels[y][x], expected) << x << ", " << y;
            }
        }
    }
}

TEST(BitmapExchangeTest, PicturesThatCannotBeReadLeaveTheGlyphAlone)
{
    test::TTempDir dir;
    // A wrong signature.
    common::TByteArray notBmp = {'X', 'M', 0, 0, 0, 0};
    notBmp.resize(200, 0);
    common::TByteArray badHeader =
        OtherProgramsBmp(4, 4, 8, 40, false, {}, std::vector<std::uint8_t>(16, 0));
    // Byte 14 is the low byte of the header-size field.
    badHeader[14] = 64; // an information header of 64 bytes
    common::TByteArray truncated =
        OtherProgramsBmp(16, 16, 8, 40, false, {}, std::vector<std::uint8_t>(256, 1));
    // Pixel data 100 bytes short.
    truncated.resize(truncated.size() - 100);

    for (const auto& bytes : {notBmp, badHeader, truncated}) {
        TEditorFixture f;
        f.UseCellSize(16);
        f.Current().Pixels[2][2] = 3;
        f.Editor.DrawChar();
        // A copy of the cell picture, to prove a failed read leaves it as it was.
        const common::TByteArray cellBefore = f.State().CharDIB.ToBmpFile();
        test::WriteBytes(dir.File("bad.bmp"), bytes);
        f.Dialogs.Answer(dir.File("bad.bmp"));
        f.ClearEvents();
        try {
            f.Editor.EditLoadFromBitmap();
            ADD_FAILURE() << "no error";
        } catch (const fontdata::EInvalidDib& error) {
            EXPECT_STREQ(error.what(), "Invalid DIB.");
        }
        // The same bytes through the clipboard must fail in the same way.
        f.Dialogs.Clipboard = bytes;
        EXPECT_THROW(f.Editor.EditPasteFromBitmap(), fontdata::EInvalidDib);
        EXPECT_EQ(f.Current().Pixels[2][2], 3);
        EXPECT_EQ(f.State().CharDIB.ToBmpFile(), cellBefore);
        EXPECT_TRUE(f.View.Events.empty());
        EXPECT_TRUE(f.State().FontSaved);
    }
    TEditorFixture f;
    f.Dialogs.Answer(dir.File("missing.bmp"));
    // A missing file throws an input-output error, not EInvalidDib.
    EXPECT_THROW(f.Editor.EditLoadFromBitmap(), common::EInOutError);
}

TEST(BitmapExchangeTest, ClipboardCopyAndPaste)
{
    TEditorFixture f;
    f.UseCellSize(8);
    f.Editor.SelectChar(1);
    // Fills the whole glyph first; the loop below then sets the 8 x 8 cell.
    test::FillPattern(f.Current(), 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            f.Current().Pixels[y][x] = static_cast<std::uint8_t>((x * y) % 4);
        }
    }
    f.Current().Width = 5;
    f.Editor.DrawChar();
    f.Editor.EditCopyToBitmap();
    // Copying puts the cell picture's BMP bytes on the clipboard.
    EXPECT_EQ(f.Dialogs.Clipboard, f.State().CharDIB.ToBmpFile());

    f.Editor.SelectChar(2);
    f.State().FontSaved = true;
    f.Editor.EditPasteFromBitmap();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(f.Glyph(2).Pixels[y][x], f.Glyph(1).Pixels[y][x]) << x << ", " << y;
        }
    }
    // Paste sets the width to the cell width, not glyph 1's width of 5.
    EXPECT_EQ(f.Glyph(2).Width, 8);
    EXPECT_FALSE(f.State().FontSaved);

    // A clipboard without a picture clears the cell and still counts as a change.
    f.Dialogs.Clipboard.clear();
    f.State().FontSaved = true;
    // Pixel (9, 9) is outside the 8-pixel cell, so clearing the cell must keep it.
    f.Glyph(2).Pixels[9][9] = 2; // outside the cell
    f.Editor.EditPasteFromBitmap();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(f.Glyph(2).Pixels[y][x], 0);
        }
    }
    EXPECT_EQ(f.Glyph(2).Pixels[9][9], 2);
    EXPECT_EQ(f.Glyph(2).Width, 8);
    EXPECT_FALSE(f.State().FontSaved);
}

} // namespace
} // namespace glyphon
