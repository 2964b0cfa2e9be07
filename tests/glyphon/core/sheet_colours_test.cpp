/*
 * Tests how a true-colour sheet picture is turned back into palette indices when the sheet from
 * Save All is loaded. TransferSheet lays the glyphs out as an indexed sheet, the BMP fixture
 * writes it as a 24-bit or 32-bit BMP, and the editor's load-all command reads it again;
 * IndexedSheet is also called directly. Each colour must match a palette entry exactly, the lowest
 * entry wins when several entries share a colour, and a colour that no entry has stops the whole
 * load.
 */
#include "glyphon/core/sheet_colours.h"
#include "glyphon/core/sheet_transfer.h"
#include "tests/fontdata/bmp_fixture.h"
#include "tests/glyphon/core/editor_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace glyphon {
namespace {

using fontdata::TBgrQuad;
using test::TEditorFixture;

// The sheet Save All writes, as a true-colour BMP file of bitCount bits: every pixel the colour
// of its index in the sheet's colour table.
common::TByteArray TrueColourCopy(const fontdata::TBitmap8& sheet, int bitCount)
{
    fontdata::test::TBmpShape shape;
    shape.BitCount = bitCount;
    shape.Width = sheet.Width();
    shape.Height = sheet.Height();
    // The sheet's colour table becomes the shape's palette, and each row's indices follow, top row
    // first, so every pixel gets the colour of its entry.
    shape.Palette.assign(sheet.ColorTable().begin(), sheet.ColorTable().end());
    for (int y = 0; y < sheet.Height(); ++y) {
        const auto row = sheet.Row(y);
        shape.Indices.insert(shape.Indices.end(), row.begin(), row.end());
    }
    return fontdata::test::EncodeBmp(shape, true);
}

// An editor with 8-pixel cells whose glyphs use the four font colours, an editor colour of its
// own (index 5) and, in glyph 200, a grey beyond the editor colours (index 77).
void FillGlyphs(TEditorFixture& f)
{
    f.UseCellSize(8);
    f.State().FontPalette[5] = fontdata::MakeColor(10, 200, 30);
    for (int g = 0; g < 256; ++g) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                f.Glyph(g).Pixels[y][x] = static_cast<std::uint8_t>((g + x * 3 + y) % 4);
            }
        }
    }
    // These two pixels lie outside colours 0 to 3, so the round trip checks more than the four
    // font colours.
    f.Glyph(9).Pixels[2][3] = 5;
    f.Glyph(200).Pixels[7][0] = 77;
}

TEST(SheetColoursTest, TrueColourSheetsComeBackIndexForIndex)
{
    for (const int bitCount : {24, 32}) {
        SCOPED_TRACE(bitCount);
        test::TTempDir dir;
        TEditorFixture f;
        FillGlyphs(f);
        const fontdata::TChars original = f.State().Font.Chars;
        // TransferSheet lays the glyphs out with 8-pixel cells in the editor's palette; every
        // glyph is cleared afterwards, so only the load can bring them back.
        const fontdata::TBitmap8 sheet = TransferSheet(original, 8, 8, f.State().FontPalette);
        test::WriteBytes(dir.File("sheet.bmp"), TrueColourCopy(sheet, bitCount));
        for (int g = 0; g < 256; ++g) {
            f.Glyph(g) = fontdata::TCharRecord{};
        }
        f.Dialogs.Answer(dir.File("sheet.bmp"));
        f.Editor.EditLoadAllFromBitmap();
        EXPECT_TRUE(test::SameGlyphs(f.State().Font.Chars, original));
    }
}

TEST(SheetColoursTest, SharedColoursTakeTheLowestEntry)
{
    // Entries 4 to 15 are black like entry 0; entry 3 is the grey of entry 128.
    const TBgrQuad colours[] = {{0, 0, 0, 0}, {128, 128, 128, 0}, {200, 200, 200, 0}};
    const fontdata::TDibPicture sheet = fontdata::TDibPicture::MakeTrueColor(
        128, 128, 24, std::vector<TBgrQuad>(128 * 128, colours[0]));
    std::vector<TBgrQuad> pixels(130 * 129, colours[0]);
    pixels[1] = colours[1];
    pixels[2] = colours[2];
    // The picture is 130 by 129, larger than the 128-pixel sheet, so the extra column and row must
    // be ignored.
    const fontdata::TDibPicture indexed =
        IndexedSheet(fontdata::TDibPicture::MakeTrueColor(130, 129, 32, std::move(pixels)),
                     fontdata::DefaultFontPalette(), 8, 8);
    ASSERT_EQ(indexed.BitCount(), 8);
    EXPECT_EQ(indexed.Width(), 128) << "only the sheet's area is read";
    EXPECT_EQ(indexed.IndexRow(0)[0], 0);
    // Grey 128 matches both entry 3 and entry 128 and takes 3; black takes 0, and grey 200 gives
    // 200.
    EXPECT_EQ(indexed.IndexRow(0)[1], 3);
    EXPECT_EQ(indexed.IndexRow(0)[2], 200);
    // The bottom-right pixel of an all-black 128 by 128 picture also maps to entry 0.
    EXPECT_EQ(IndexedSheet(sheet, fontdata::DefaultFontPalette(), 8, 8).IndexRow(127)[127], 0);
}

TEST(SheetColoursTest, AColourOffTheTableIsRefusedAndNothingChanges)
{
    struct Case {
        int X;
        int Y;
        TBgrQuad Colour;
        const char* Message;
    };
    const Case cases[] = {
        {37,
         21,
         {160, 160, 161, 0},
         "The pixel at x 37, y 21 has the colour (161, 160, 160), which is none of the sheet's "
         "colours; nothing was loaded."},
        {127,
         127,
         {1, 0, 0, 0},
         "The pixel at x 127, y 127 has the colour (0, 0, 1), which is none of the sheet's "
         "colours; nothing was loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        test::TTempDir dir;
        TEditorFixture f;
        FillGlyphs(f);
        const fontdata::TChars original = f.State().Font.Chars;
        fontdata::test::TBmpShape shape;
        shape.BitCount = 24;
        shape.Width = 128;
        shape.Height = 128;
        // The stray colour is palette entry 1 and is placed only at (X, Y); every other pixel uses
        // entry 0.
        shape.Palette = {{255, 255, 255, 0}, c.Colour, {9, 9, 9, 0}};
        shape.Indices.assign(128 * 128, 0);
        shape.Indices[static_cast<std::size_t>(c.Y * 128 + c.X)] = 1;
        // A second stranger further on: the first one is named.
        if (c.X < 127) {
            shape.Indices[static_cast<std::size_t>(c.Y * 128 + c.X + 1)] = 2;
        }
        test::WriteBytes(dir.File("sheet.bmp"), fontdata::test::EncodeBmp(shape, true));
        f.Dialogs.Answer(dir.File("sheet.bmp"));
        f.ClearEvents();
        try {
            f.Editor.EditLoadAllFromBitmap();
            ADD_FAILURE() << "no error";
        } catch (const ESheetPictureError& error) {
            // The message gives the colour as red, green, blue, which reverses TBgrQuad's order:
            // {160, 160, 161} prints as (161, 160, 160).
            EXPECT_STREQ(error.what(), c.Message);
        }
        EXPECT_TRUE(test::SameGlyphs(f.State().Font.Chars, original));
        EXPECT_TRUE(f.View.Events.empty());
        // A refused sheet must leave the glyphs, the view and the undo history as they were.
        EXPECT_FALSE(f.Editor.CanUndo());
    }
}

} // namespace
} // namespace glyphon
