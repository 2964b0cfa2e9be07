/*
 * Checks TQtPngCodec, which both writes and reads PNG, against Qt's decoder and through the
 * editor's save and load commands. WritePng output is decoded by QImage and compared entry by
 * entry in ExpectSamePicture, then ReadPng must give back the same indices, size and colour table.
 * The exchange tests hand the codec to TEditorFixture, answer its scripted file dialogs with
 * paths, and run the Edit commands in order: save sheet and glyph, clear, load. Other inputs are
 * stored test files, true-colour images saved by Qt and a truncated file; each must either map
 * onto editor colours or be refused without touching the font.
 */
#include "glyphon/core/png_file.h"
#include "glyphon/core/sheet_transfer.h"
#include "glyphon/qt/qt_png_codec.h"
#include "tests/glyphon/core/editor_fixture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <random>

namespace glyphon {
namespace {

using fontdata::TBitmap8;
using test::TEditorFixture;

// Reads with QImage, independent of the codec's own reader; a load failure leaves a null image
// that fails the format assertion in ExpectSamePicture.
QImage DecodeWithQt(const common::TByteArray& png)
{
    QImage image;
    image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
    return image;
}

// Gives the bytes a Qt program would write for the image in its current format, used to make
// true-colour and truncated test files.
common::TByteArray QtPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return common::TByteArray(bytes.begin(), bytes.end());
}

// Every pixel and every colour-table entry of the bitmap, as an image program reads the PNG.
void ExpectSamePicture(const TBitmap8& bitmap, const QImage& image)
{
    // An indexed 256-entry result shows the palette form survived writing.
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    ASSERT_EQ(image.width(), bitmap.Width());
    ASSERT_EQ(image.height(), bitmap.Height());
    ASSERT_EQ(image.colorCount(), 256);
    for (int i = 0; i < 256; ++i) {
        const fontdata::TBgrQuad& q = bitmap.ColorTable()[static_cast<std::size_t>(i)];
        // qRgb fixes alpha at 255, so any other decoded alpha fails; the fourth TBgrQuad byte is
        // ignored.
        ASSERT_EQ(image.color(i), qRgb(q.Red, q.Green, q.Blue)) << "entry " << i;
    }
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto row = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            ASSERT_EQ(image.pixelIndex(x, y), row[static_cast<std::size_t>(x)]) << x << ", " << y;
        }
    }
}

TEST(QtPngCodecTest, IndicesAndColourTableComeBackExactly)
{
    struct TCase {
        const char* Name;
        int Width;
        int Height;
        bool GreyRamp; // the table (i, i, i), which Qt writes as a grey PNG
        bool Noise;    // bytes without runs or repeats
    };
    const TCase cases[] = {
        {"sheet of 8-pixel cells", 128, 128, false, false},
        {"grey ramp table", 16, 16, true, false},
        {"noise", 61, 37, false, true},
        {"one pixel", 1, 1, false, false},
        {"wide rows", 1500, 3, false, true},
    };
    // A fixed seed keeps the noise the same on each run.
    std::mt19937 random(7);
    const TQtPngCodec codec;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap8 bitmap(c.Width, c.Height);
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            bitmap.ColorTable()[static_cast<std::size_t>(i)] =
                c.GreyRamp ? fontdata::TBgrQuad{v, v, v, 0}
                           : fontdata::TBgrQuad{v, static_cast<std::uint8_t>(255 - i),
                                                static_cast<std::uint8_t>(i * 7), 0};
        }
        for (int y = 0; y < c.Height; ++y) {
            for (int x = 0; x < c.Width; ++x) {
                bitmap.Row(y)[static_cast<std::size_t>(x)] =
                    c.Noise ? static_cast<std::uint8_t>(random())
                            : static_cast<std::uint8_t>(((x / 8) * (y / 8) + y % 3) & 0xFF);
            }
        }
        const common::TByteArray png = codec.WritePng(bitmap);
        EXPECT_TRUE(IsPngData(png));
        // A grey-ramp table comes out as a grey PNG, so Qt's decode is not an indexed image and
        // the comparison is skipped; ReadPng below must still recover indices and table.
        if (!c.GreyRamp) {
            ExpectSamePicture(bitmap, DecodeWithQt(png));
        }
        const fontdata::TDibPicture read = codec.ReadPng(png);
        ASSERT_TRUE(read.IsIndexed());
        ASSERT_EQ(read.BitCount(), 8);
        ASSERT_EQ(read.Width(), c.Width);
        ASSERT_EQ(read.Height(), c.Height);
        // The table may hold more than 256 entries; only the first 256 are compared, and only
        // their three colour channels.
        ASSERT_GE(read.ColorTable().size(), 256u);
        for (std::size_t i = 0; i < 256; ++i) {
            const fontdata::TBgrQuad& want = bitmap.ColorTable()[i];
            const fontdata::TBgrQuad& got = read.ColorTable()[i];
            // Tying the three channels compares them as one tuple, so a failure names the whole
            // entry.
            ASSERT_EQ(std::tie(got.Red, got.Green, got.Blue),
                      std::tie(want.Red, want.Green, want.Blue))
                << "entry " << i;
        }
        for (int y = 0; y < c.Height; ++y) {
            ASSERT_TRUE(
                std::equal(read.IndexRow(y).begin(), read.IndexRow(y).end(), bitmap.Row(y).begin()))
                << "row " << y;
        }
    }
}

TEST(QtPngCodecTest, BlankRowsAndRunsCompress)
{
    const TBitmap8 sheet(1024, 1024);
    // 1 MiB of pixel bytes must shrink below 20 000 bytes, which needs real compression, and Qt
    // must still read every pixel back.
    const common::TByteArray png = TQtPngCodec().WritePng(sheet);
    EXPECT_LT(png.size(), 20'000u) << "a blank sheet is one run";
    ExpectSamePicture(sheet, DecodeWithQt(png));
}

// Glyph g of a test font: colours 0 to 3 in a pattern that shifts from glyph to glyph, so a
// misplaced pixel or cell shows.
std::uint8_t PatternPixel(int g, int x, int y)
{
    // At g = 2, x = 1, y = 1 the value is (3 + 5 + 2) % 4 = 2; the shift by g makes neighbouring
    // glyphs differ.
    return static_cast<std::uint8_t>((x * 3 + y * 5 + g) % 4);
}

TEST(QtPngExchangeTest, GlyphAndSheetGoOutAndBackAtEveryCellSize)
{
    // Each cell size gets its own temporary directory and fixture, so no file or state carries
    // over between sizes.
    for (const int cell : {8, 16, 32, 64}) {
        SCOPED_TRACE(cell);
        test::TTempDir dir;
        const TQtPngCodec codec;
        TEditorFixture f(&codec);
        f.UseCellSize(cell);
        for (int g = 0; g < 256; ++g) {
            for (int y = 0; y < cell; ++y) {
                for (int x = 0; x < cell; ++x) {
                    f.Glyph(g).Pixels[y][x] = PatternPixel(g, x, y);
                }
            }
            // Widths run from 0 to the full cell; at cell 8, glyph 20 gets 20 % 9 = 2.
            f.Glyph(g).Width = static_cast<std::uint8_t>(g % (cell + 1));
        }
        const fontdata::TChars original = f.State().Font.Chars;
        f.State().FontFileName = dir.File("main.fnt");
        // Both saves write into the same directory, the sheet first and then glyph 5 alone.
        f.Dialogs.Answer(dir.File("main.png"), 2);
        f.Editor.EditSaveAllToBitmap();
        ExpectSamePicture(TransferSheet(original, cell, cell, f.State().FontPalette),
                          DecodeWithQt(test::ReadBytes(dir.File("main.png"))));
        f.Editor.SelectChar(5);
        f.Dialogs.Answer(dir.File("glyph.png"), 2);
        f.Editor.EditSaveToBitmap();
        ExpectSamePicture(f.State().CharDIB, DecodeWithQt(test::ReadBytes(dir.File("glyph.png"))));

        // Clearing all 256 glyphs means the sheet load below has to restore every pixel.
        for (int g = 0; g < 256; ++g) {
            f.Editor.SelectChar(g);
            f.Editor.EditClear();
        }
        f.Dialogs.Answer(dir.File("main.png"));
        f.Editor.EditLoadAllFromBitmap();
        f.Editor.SelectChar(6);
        f.Dialogs.Answer(dir.File("glyph.png"));
        // Glyph 6 is loaded from glyph 5's file after the sheet load, so its sheet pixels are
        // overwritten.
        f.Editor.EditLoadFromBitmap();
        ASSERT_TRUE(f.Dialogs.Messages.empty());
        for (int g = 0; g < 256; ++g) {
            // Glyph 6 must match glyph 5; every other glyph must match itself.
            const int from = g == 6 ? 5 : g;
            for (int y = 0; y < cell; ++y) {
                for (int x = 0; x < cell; ++x) {
                    ASSERT_EQ(f.Glyph(g).Pixels[y][x],
                              original[static_cast<std::size_t>(from)].Pixels[y][x])
                        << g << ": " << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(f.Glyph(6).Width, cell) << "a loaded glyph fills its cell";
    }
}

TEST(QtPngExchangeTest, FilesOfThePreviousWriterReadBackToTheSameGlyphs)
{
    // data/sheet_8.png: the sheet of 8-pixel cells whose diagonal glyphs (g / 16 == g % 16) hold
    // the pattern, the others blank; data/glyph_16.png: one 16-pixel cell holding
    // (x * 3 + y) % 4. Both were written by the editor's own PNG writer before PNG went through
    // Qt.
    const std::string data = GLYPHON_TEST_DATA;
    const TQtPngCodec codec;
    TEditorFixture f(&codec);
    f.UseCellSize(8);
    f.Dialogs.Answer(data + "/sheet_8.png");
    f.Editor.EditLoadAllFromBitmap();
    ASSERT_TRUE(f.Dialogs.Messages.empty());
    for (int g = 0; g < 256; ++g) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Diagonal glyphs are those whose row equals their column in the 16 by 16 grid,
                // such as 17 or 34; all others must be 0.
                const std::uint8_t expected = g % 16 == g / 16 ? PatternPixel(g, x, y) : 0;
                ASSERT_EQ(f.Glyph(g).Pixels[y][x], expected) << g << ": " << x << ", " << y;
            }
        }
    }

    // The cell size goes to 16 before the single-glyph load, to match the 16-pixel cell of
    // glyph_16.png.
    f.UseCellSize(16);
    f.Editor.SelectChar(6);
    f.Dialogs.Answer(data + "/glyph_16.png");
    f.Editor.EditLoadFromBitmap();
    ASSERT_TRUE(f.Dialogs.Messages.empty());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(f.Glyph(6).Pixels[y][x], (x * 3 + y) % 4) << x << ", " << y;
        }
    }
}

TEST(QtPngExchangeTest, PicturesThatCannotGoInAreRefusedAndChangeNothing)
{
    test::TTempDir dir;
    // True colour with a colour the sheet does not have (white is 255, 255, 255).
    QImage colour(128, 128, QImage::Format_RGB32);
    // One step short of white in blue, so no sheet colour matches exactly and the sheet load must
    // refuse it.
    colour.fill(qRgb(255, 255, 254));
    test::WriteBytes(dir.File("colour.png"), QtPng(colour));
    common::TByteArray broken = QtPng(colour);
    // 40 bytes keep the signature and header chunk but no image data, so the bytes reach the PNG
    // reader and must fail as EInvalidPng.
    broken.resize(40);
    test::WriteBytes(dir.File("broken.png"), broken);

    const TQtPngCodec codec;
    TEditorFixture f(&codec);
    f.UseCellSize(8);
    f.Glyph(0).Pixels[1][1] = 2;
    const fontdata::TChars before = f.State().Font.Chars;

    f.Dialogs.Answer(dir.File("colour.png"));
    EXPECT_THROW(f.Editor.EditLoadAllFromBitmap(), ESheetPictureError) << "no exact colour";
    f.Dialogs.Answer(dir.File("broken.png"));
    EXPECT_THROW(f.Editor.EditLoadAllFromBitmap(), EInvalidPng);
    f.Dialogs.Answer(dir.File("broken.png"));
    EXPECT_THROW(f.Editor.EditLoadFromBitmap(), EInvalidPng);
    // None of the refused loads may change a glyph or leave an undo step.
    EXPECT_TRUE(test::SameGlyphs(f.State().Font.Chars, before));
    EXPECT_FALSE(f.Editor.CanUndo());

    // A true-colour PNG from another program: nearest editor colour, the rest of the cell 0.
    QImage drawn(3, 2, QImage::Format_ARGB32);
    drawn.fill(qRgb(250, 250, 250));
    drawn.setPixel(0, 0, qRgb(130, 126, 128));
    test::WriteBytes(dir.File("drawn.png"), QtPng(drawn));
    // Set before the load, so the load must clear it: (5, 5) lies outside the 3 by 2 picture.
    f.Glyph(0).Pixels[5][5] = 2;
    f.Editor.SelectChar(0);
    f.Dialogs.Answer(dir.File("drawn.png"));
    // Unlike the sheet load above, which needs exact colours, a single-glyph load takes true
    // colour by nearest colour.
    f.Editor.EditLoadFromBitmap();
    EXPECT_EQ(f.Glyph(0).Pixels[0][0], 3);
    EXPECT_EQ(f.Glyph(0).Pixels[1][2], 1);
    EXPECT_EQ(f.Glyph(0).Pixels[5][5], 0);
}

TEST(QtPngExchangeTest, TrueColourSheetsComeBackWhenEveryColourIsTheSheets)
{
    // An image editor that saves the sheet as true colour, with or without alpha.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(static_cast<int>(format));
        test::TTempDir dir;
        const TQtPngCodec codec;
        TEditorFixture f(&codec);
        f.UseCellSize(8);
        // A colour no other entry holds, so pixel 6 below comes back only through an exact colour
        // match.
        f.State().FontPalette[6] = fontdata::MakeColor(1, 2, 3);
        for (int g = 0; g < 256; ++g) {
            test::FillPattern(f.Glyph(g), g);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // Greys beyond the editor colours come back too, but not those that share
                    // their colour with a lower entry (black 4 to 15, and 128, 160, 255).
                    std::uint8_t& pixel = f.Glyph(g).Pixels[y][x];
                    if (pixel < 16 || pixel == 128 || pixel == 160 || pixel == 255) {
                        // Folds such values into 0 to 3; 13 becomes 1, 160 becomes 0 and 255
                        // becomes 3.
                        pixel = static_cast<std::uint8_t>(pixel % 4);
                    }
                }
            }
        }
        // Puts the unique colour of entry 6 into the sheet.
        f.Glyph(3).Pixels[0][0] = 6;
        const fontdata::TChars original = f.State().Font.Chars;
        f.Dialogs.Answer(dir.File("sheet.png"));
        f.Editor.EditSaveAllToBitmap();
        QImage sheet;
        ASSERT_TRUE(sheet.load(QString::fromStdString(dir.File("sheet.png"))));
        // The indexed sheet is turned into true colour and written again by Qt, as an image editor
        // would save it.
        sheet = sheet.convertToFormat(format);
        test::WriteBytes(dir.File("true.png"), QtPng(sheet));
        for (int g = 0; g < 256; ++g) {
            // Zeroing every glyph means each compared pixel can only have come from the
            // true-colour file.
            std::memset(f.Glyph(g).Pixels, 0, sizeof f.Glyph(g).Pixels);
        }
        f.Dialogs.Answer(dir.File("true.png"));
        f.Editor.EditLoadAllFromBitmap();
        for (int g = 0; g < 256; ++g) {
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    ASSERT_EQ(f.Glyph(g).Pixels[y][x],
                              original[static_cast<std::size_t>(g)].Pixels[y][x])
                        << g << ": " << x << ", " << y;
                }
            }
        }
    }
}

} // namespace
} // namespace glyphon
