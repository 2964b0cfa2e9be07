/*
 * Checks the core PNG writer and the Qt PNG reader against Qt's own decoder and through the
 * editor's save and load commands. ToPngFile turns an 8-bit indexed bitmap into PNG bytes,
 * DecodeWithQt reads them with QImage, and ExpectSamePicture compares every index and colour-table
 * entry; TQtPngReader::ReadPng must then return the same indices. The exchange tests give a
 * TQtPngReader to TEditorFixture, answer its scripted file dialogs with paths in a temporary
 * directory, and run the Edit commands in order: save, then clear or select another glyph, then
 * load. QtPng makes files as another program would, for the true-colour and truncated inputs.
 */
#include "glyphon/core/png_file.h"
#include "glyphon/core/sheet_transfer.h"
#include "glyphon/qt/qt_png_reader.h"
#include "tests/glyphon/core/editor_fixture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <random>

namespace glyphon {
namespace {

using fontdata::TBitmap8;
using test::TEditorFixture;

// Decodes with Qt rather than the reader under test, so a writer fault that reader happens to
// accept still shows; a failed load leaves a null QImage, whose format fails the first assertion
// of ExpectSamePicture.
QImage DecodeWithQt(const common::TByteArray& png)
{
    QImage image;
    image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
    return image;
}

common::TByteArray QtPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before save is called, or QImage has no device to write
    // into and the returned bytes stay empty.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return common::TByteArray(bytes.begin(), bytes.end());
}

// Every pixel and every colour-table entry of the bitmap, as another decoder reads the PNG.
void ExpectSamePicture(const TBitmap8& bitmap, const QImage& image)
{
    // Indexed8 with exactly 256 colours shows the writer kept the palette form rather than
    // expanding pixels to true colour.
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    ASSERT_EQ(image.width(), bitmap.Width());
    ASSERT_EQ(image.height(), bitmap.Height());
    ASSERT_EQ(image.colorCount(), 256);
    for (int i = 0; i < 256; ++i) {
        const fontdata::TBgrQuad& q = bitmap.ColorTable()[static_cast<std::size_t>(i)];
        // qRgb always sets alpha to 255, so a decoded entry with any other alpha fails; the fourth
        // byte of the TBgrQuad is not compared.
        ASSERT_EQ(image.color(i), qRgb(q.Red, q.Green, q.Blue)) << "entry " << i;
    }
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto row = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            ASSERT_EQ(image.pixelIndex(x, y), row[static_cast<std::size_t>(x)]) << x << ", " << y;
        }
    }
}

TEST(PngFileTest, AnotherDecoderReadsTheSameIndicesAndColourTable)
{
    struct TCase {
        const char* Name;
        int Width;
        int Height;
        bool GreyRamp; // the table (i, i, i), which an encoder could mistake for a grey image
        bool Noise;    // bytes without runs or repeats
    };
    // Each case stresses one path of the encoder: a regular cell pattern, a grey-ramp table,
    // incompressible bytes, the smallest picture, and rows of 1500 bytes.
    const TCase cases[] = {
        {"sheet of 8-pixel cells", 128, 128, false, false},
        {"grey ramp table", 16, 16, true, false},
        {"noise", 61, 37, false, true},
        {"one pixel", 1, 1, false, false},
        {"wide rows", 1500, 3, false, true},
    };
    // A fixed seed makes the noise bytes the same on every run, so a failing case repeats.
    std::mt19937 random(7);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap8 bitmap(c.Width, c.Height);
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            // Outside the grey ramp, each entry's three channels are i, 255 - i and i * 7 cut to a
            // byte; for i = 40 that is 40, 215 and 24, so a swapped pair of channels shows.
            bitmap.ColorTable()[static_cast<std::size_t>(i)] =
                c.GreyRamp ? fontdata::TBgrQuad{v, v, v, 0}
                           : fontdata::TBgrQuad{v, static_cast<std::uint8_t>(255 - i),
                                                static_cast<std::uint8_t>(i * 7), 0};
        }
        for (int y = 0; y < c.Height; ++y) {
            for (int x = 0; x < c.Width; ++x) {
                // Outside noise, the value is constant over each 8-pixel stretch of a row; at x =
                // 20, y = 17 it is (2 * 2 + 17 % 3) = 6.
                bitmap.Row(y)[static_cast<std::size_t>(x)] =
                    c.Noise ? static_cast<std::uint8_t>(random())
                            : static_cast<std::uint8_t>(((x / 8) * (y / 8) + y % 3) & 0xFF);
            }
        }
        const common::TByteArray png = ToPngFile(bitmap);
        EXPECT_TRUE(IsPngData(png));
        ExpectSamePicture(bitmap, DecodeWithQt(png));
        // The second read goes through the reader the editor uses, which must give 8-bit indices
        // equal to the bitmap's rows.
        const fontdata::TDibPicture read = TQtPngReader().ReadPng(png);
        ASSERT_EQ(read.BitCount(), 8);
        for (int y = 0; y < c.Height; ++y) {
            ASSERT_TRUE(std::equal(read.IndexRow(y).begin(), read.IndexRow(y).end(),
                                   bitmap.Row(y).begin()));
        }
    }
}

TEST(PngFileTest, BlankRowsAndRunsCompress)
{
    // A 1024 by 1024 sheet is 1 MiB of pixel bytes; staying under 20 000 bytes needs real
    // compression, and Qt must still read every pixel back.
    const TBitmap8 sheet(1024, 1024);
    const common::TByteArray png = ToPngFile(sheet);
    EXPECT_LT(png.size(), 20'000u) << "a blank sheet is one run";
    ExpectSamePicture(sheet, DecodeWithQt(png));
}

TEST(PngFileTest, TheExtensionDecidesTheFormatOfAWrittenPicture)
{
    // Only the last extension counts, in any letter case; a bare "png" has no extension, while
    // ".png" has one.
    const std::pair<const char*, bool> cases[] = {
        {"a.png", true}, {"a.PNG", true},      {"a.Png", true}, {"a.bmp", false},
        {"png", false},  {"a.png.bmp", false}, {".png", true}};
    for (const auto& [name, png] : cases) {
        EXPECT_EQ(IsPngFileName(name), png) << name;
    }
}

TEST(PngExchangeTest, AGlyphGoesOutAndBackThroughAPngFile)
{
    test::TTempDir dir;
    const TQtPngReader reader;
    TEditorFixture f(&reader);
    f.UseCellSize(16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Indices stay within 0 to 3; at x = 2, y = 1 the value is 7 % 4 = 3.
            f.Glyph(5).Pixels[y][x] = static_cast<std::uint8_t>((x * 3 + y) % 4);
        }
    }
    f.Editor.SelectChar(5);
    f.Dialogs.Answer(dir.File("glyph.png"), 2);
    f.Editor.EditSaveToBitmap();
    // A PNG name still goes through the dialog named SaveBmpDialog; only the extension picks the
    // format.
    EXPECT_EQ(f.Dialogs.FileDialogsShown.back().first, "SaveBmpDialog");
    const common::TByteArray png = test::ReadBytes(dir.File("glyph.png"));
    ASSERT_TRUE(IsPngData(png));
    // After the save, CharDIB holds the selected glyph as an indexed bitmap, so the file must
    // match it exactly.
    ExpectSamePicture(f.State().CharDIB, DecodeWithQt(png));

    f.Editor.SelectChar(6);
    f.Dialogs.Answer(dir.File("glyph.png"));
    f.Editor.EditLoadFromBitmap();
    // An empty message list means the load was accepted, not refused with a note.
    ASSERT_TRUE(f.Dialogs.Messages.empty());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(f.Glyph(6).Pixels[y][x], f.Glyph(5).Pixels[y][x]) << x << ", " << y;
        }
    }
    // A loaded glyph takes the full 16-pixel cell as its width.
    EXPECT_EQ(f.Glyph(6).Width, 16);

    // A true-colour PNG from another program: nearest editor colour, the rest of the cell 0.
    QImage drawn(3, 2, QImage::Format_ARGB32);
    drawn.fill(qRgb(250, 250, 250));
    drawn.setPixel(0, 0, qRgb(130, 126, 128));
    test::WriteBytes(dir.File("drawn.png"), QtPng(drawn));
    f.Dialogs.Answer(dir.File("drawn.png"));
    f.Editor.EditLoadFromBitmap();
    EXPECT_EQ(f.Glyph(6).Pixels[0][0], 3);
    EXPECT_EQ(f.Glyph(6).Pixels[1][2], 1);
    // (5, 5) lies outside the 3 by 2 picture, so it must end as 0.
    EXPECT_EQ(f.Glyph(6).Pixels[5][5], 0);
}

TEST(PngExchangeTest, TheSheetGoesOutAndBackThroughAPngFile)
{
    test::TTempDir dir;
    const TQtPngReader reader;
    TEditorFixture f(&reader);
    f.UseCellSize(8);
    for (int g = 0; g < 256; ++g) {
        test::FillPattern(f.Glyph(g), g);
        f.Glyph(g).Width = static_cast<std::uint8_t>(g % 9);
    }
    // Copied before saving, because the clears and the load below rewrite Font.Chars.
    const fontdata::TChars original = f.State().Font.Chars;
    f.State().FontFileName = dir.File("main.fnt");
    f.Dialogs.Answer(dir.File("main.png"), 2);
    f.Editor.EditSaveAllToBitmap();
    const common::TByteArray png = test::ReadBytes(dir.File("main.png"));
    ASSERT_TRUE(IsPngData(png));
    // TransferSheet lays the 256 glyphs out in 8 by 8 cells with the font palette; the saved file
    // must match it index for index.
    ExpectSamePicture(TransferSheet(original, 8, 8, f.State().FontPalette), DecodeWithQt(png));

    for (int g = 0; g < 256; ++g) {
        f.Editor.SelectChar(g);
        // Clearing every glyph first means each compared pixel can only have come from the file.
        f.Editor.EditClear();
    }
    f.Dialogs.Answer(dir.File("main.png"));
    f.Editor.EditLoadAllFromBitmap();
    ASSERT_TRUE(f.Dialogs.Messages.empty());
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

TEST(PngExchangeTest, PicturesThatCannotGoInAreRefusedAndChangeNothing)
{
    test::TTempDir dir;
    QImage colour(128, 128, QImage::Format_RGB32);
    colour.fill(qRgb(255, 255, 255));
    test::WriteBytes(dir.File("colour.png"), QtPng(colour));
    common::TByteArray broken = QtPng(colour);
    // 40 bytes keep the PNG signature and header chunk but no image data, so the file is sent to
    // the PNG reader and must fail there as EInvalidPng.
    broken.resize(40);
    test::WriteBytes(dir.File("broken.png"), broken);

    const TQtPngReader reader;
    TEditorFixture f(&reader);
    f.UseCellSize(8);
    f.Glyph(0).Pixels[1][1] = 2;
    const fontdata::TChars before = f.State().Font.Chars;

    f.Dialogs.Answer(dir.File("colour.png"));
    EXPECT_THROW(f.Editor.EditLoadAllFromBitmap(), ESheetPictureError) << "not indexed";
    f.Dialogs.Answer(dir.File("broken.png"));
    EXPECT_THROW(f.Editor.EditLoadAllFromBitmap(), EInvalidPng);
    f.Dialogs.Answer(dir.File("broken.png"));
    EXPECT_THROW(f.Editor.EditLoadFromBitmap(), EInvalidPng);
    // None of the three refused loads may change a glyph or leave an undo step.
    EXPECT_TRUE(test::SameGlyphs(f.State().Font.Chars, before));
    EXPECT_FALSE(f.Editor.CanUndo());

    // Without a PNG reader the editor still refuses rather than reading the bytes as a BMP.
    test::TScriptedDialogs dialogs;
    test::TRecordingView view;
    // This editor gets no PNG reader at all.
    TEditor bare(dialogs, view);
    dialogs.Answer(dir.File("colour.png"));
    EXPECT_THROW(bare.EditLoadFromBitmap(), EInvalidPng);
}

} // namespace
} // namespace glyphon
