/*
 * Tests TBitmap8, an 8-bit indexed image with a 256-entry colour table. Its BMP and DIB output is
 * checked field by field, read back through ReadBmpFile, ReadDib and LoadBmpFile, and drawn into
 * from true-colour and indexed pictures by matching their colours against the table. The helpers
 * read little-endian fields and build bitmaps whose pixels and table entries encode their own
 * position.
 */
#include "bmp_fixture.h"
#include "fontdata/bitmap8.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace fontdata {
namespace {

using common::TByteArray;

// Reads a little-endian 32-bit field at pos, the way BMP headers store them.
std::uint32_t U32(const TByteArray& b, std::size_t pos)
{
    return std::uint32_t{b[pos]} | (std::uint32_t{b[pos + 1]} << 8) |
           (std::uint32_t{b[pos + 2]} << 16) | (std::uint32_t{b[pos + 3]} << 24);
}

std::uint32_t U16(const TByteArray& b, std::size_t pos)
{
    return std::uint32_t{b[pos]} | (std::uint32_t{b[pos + 1]} << 8);
}

// Pixel (x, y) holds 16 * y + x, cut to a byte, so a byte's place in the output shows which pixel
// it came from. Table entry i is {i, 255 - i, 7, 0}.
TBitmap8 NumberedBitmap(int width, int height)
{
    TBitmap8 bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        auto row = bitmap.Row(y);
        for (std::size_t x = 0; x < row.size(); ++x) {
            row[x] = static_cast<std::uint8_t>(16 * y + static_cast<int>(x));
        }
    }
    for (std::size_t i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        bitmap.ColorTable()[i] = TBgrQuad{v, static_cast<std::uint8_t>(255 - v), 7, 0};
    }
    return bitmap;
}

TEST(Bitmap8Test, WritesTheBmpLayoutByteForByte)
{
    const TBitmap8 bitmap = NumberedBitmap(16, 16);
    const TByteArray file = bitmap.ToBmpFile();
    // The 14-byte file header, the 40-byte info header and 256 four-byte table entries make 1078
    // bytes before the rows; 16 rows of 16 bytes add 256 with no padding.
    ASSERT_EQ(file.size(), 1078u + 256u);
    // Offset and value pairs: file size, reserved, pixel offset, header size, width, height
    // (positive, so rows are bottom-up), no compression, image size, the two resolutions, and
    // colours used and important, both 0.
    const std::pair<std::size_t, std::uint32_t> fields32[] = {
        {2, 1078 + 256}, {6, 0},    {10, 1078}, {14, 40}, {18, 16}, {22, 16},
        {30, 0},         {34, 256}, {38, 0},    {42, 0},  {46, 0},  {50, 0}};
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    for (auto [pos, value] : fields32) {
        EXPECT_EQ(U32(file, pos), value) << "offset " << pos;
    }
    EXPECT_EQ(U16(file, 26), 1u);
    EXPECT_EQ(U16(file, 28), 8u);
    // Table entry 200 starts at 54 + 4 * 200 and holds {200, 55, 7, 0} from NumberedBitmap.
    EXPECT_EQ(TByteArray(file.begin() + 54 + 4 * 200, file.begin() + 58 + 4 * 200),
              (TByteArray{200, 55, 7, 0}));
    // Bottom row first.
    EXPECT_EQ(file[1078], 16 * 15);
    // The last stored byte is pixel (15, 0) with value 15, so the top row comes last.
    EXPECT_EQ(file[1078 + 255], 16 * 0 + 15);

    // The DIB is the file without its 14-byte file header.
    const TByteArray dib = bitmap.ToDib();
    EXPECT_EQ(dib, TByteArray(file.begin() + 14, file.end()));
}

TEST(Bitmap8Test, WrittenFilesReadBack)
{
    for (auto [width, height] : {std::pair{16, 16}, std::pair{6, 3}, std::pair{1, 1}}) {
        SCOPED_TRACE(width);
        const TBitmap8 bitmap = NumberedBitmap(width, height);
        // Each size is read back from both the file and the DIB form; 6 x 3 needs row padding and
        // 1 x 1 is the smallest.
        for (const TDibPicture& picture :
             {ReadBmpFile(bitmap.ToBmpFile()), ReadDib(bitmap.ToDib())}) {
            ASSERT_EQ(picture.Width(), width);
            ASSERT_EQ(picture.Height(), height);
            EXPECT_EQ(picture.BitCount(), 8);
            ASSERT_EQ(picture.ColorTable().size(), 256u);
            EXPECT_TRUE(std::equal(picture.ColorTable().begin(), picture.ColorTable().end(),
                                   bitmap.ColorTable().begin()));
            for (int y = 0; y < height; ++y) {
                const auto in = picture.IndexRow(y);
                const auto out = bitmap.Row(y);
                EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin(), out.end()));
            }
        }
    }
    // A width that is no multiple of 4 pads each stored row.
    EXPECT_EQ(NumberedBitmap(6, 3).ToBmpFile().size(), 1078u + 8 * 3);

    testsupport::TTempDir dir;
    const TBitmap8 bitmap = NumberedBitmap(8, 2);
    bitmap.SaveToBmpFile(dir.File("glyph.bmp"));
    const TDibPicture loaded = LoadBmpFile(dir.File("glyph.bmp"));
    // IndexRow(1) is the second row from the top whatever the stored order, so pixel 7 holds 16 *
    // 1 + 7.
    EXPECT_EQ(loaded.IndexRow(1)[7], 16 + 7);
}

TEST(Bitmap8Test, SizeFillAndRows)
{
    TBitmap8 bitmap(4, 3);
    bitmap.Fill(9);
    EXPECT_EQ(bitmap.Row(2)[3], 9);
    EXPECT_EQ(bitmap.Row(0).size(), 4u);
    // Row checks its index: 3 is one past the last of 3 rows.
    EXPECT_THROW(bitmap.Row(3), std::out_of_range);
    EXPECT_THROW(bitmap.Row(-1), std::out_of_range);
    bitmap.ColorTable()[1] = TBgrQuad{1, 2, 3, 0};
    // Resizing keeps the colour table, and the new rows read 0.
    bitmap.SetSize(2, 5);
    EXPECT_EQ(bitmap.Row(4)[1], 0);
    EXPECT_EQ(bitmap.ColorTable()[1], (TBgrQuad{1, 2, 3, 0}));
    EXPECT_THROW(TBitmap8(-1, 4), std::invalid_argument);
    // A 5000 x 5000 size is refused, as is a negative width.
    EXPECT_THROW(TBitmap8(5000, 5000), std::invalid_argument);
    // An empty bitmap still writes the full headers and colour table.
    EXPECT_EQ(TBitmap8().ToBmpFile().size(), 1078u);
}

TEST(Bitmap8Test, DrawingMatchesColoursAndCutsAtTheEdges)
{
    TBitmap8 cell(4, 4);
    cell.ColorTable()[1] = TBgrQuad{255, 255, 255, 0};
    cell.ColorTable()[2] = TBgrQuad{160, 160, 160, 0};
    cell.ColorTable()[3] = TBgrQuad{128, 128, 128, 0};
    cell.ColorTable()[20] = TBgrQuad{0, 0, 250, 0};
    cell.ColorTable()[21] = TBgrQuad{0, 0, 250, 0}; // equal entry: the first one wins
    cell.Fill(7);

    // Larger than the cell, 24 bits: only its top-left 4 x 4 pixels count.
    const std::vector<TBgrQuad> colours = {
        {255, 255, 255, 0}, {150, 150, 170, 0}, {0, 0, 255, 0}, {127, 129, 128, 0}, {1, 0, 1, 0}};
    // The picture is 6 x 5, larger than the cell. Pixel (x, y) takes colours[(x + y) % 5], so each
    // anti-diagonal shares one colour.
    std::vector<TBgrQuad> pixels(6 * 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            pixels[static_cast<std::size_t>(y * 6 + x)] =
                colours[static_cast<std::size_t>((x + y) % 5)];
        }
    }
    cell.DrawUnscaled(TDibPicture::MakeTrueColor(6, 5, 24, pixels));
    // White matches entry 1, {150, 150, 170} matches the 160 grey of entry 2, {0, 0, 255} matches
    // entry 20 rather than the equal 21, {127, 129, 128} matches entry 3, and {1, 0, 1} gives 0.
    // Row y starts at colours[y].
    const std::uint8_t expected[4][4] = {{1, 2, 20, 3}, {2, 20, 3, 0}, {20, 3, 0, 1}, {3, 0, 1, 2}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(cell.Row(y)[static_cast<std::size_t>(x)], expected[y][x]) << x << "," << y;
        }
    }

    // Smaller and indexed: the uncovered part keeps what it had.
    cell.Fill(0);
    const std::vector<TBgrQuad> table = {{128, 128, 128, 0}, {255, 255, 255, 0}};
    // A 2 x 1 one-bit picture whose indices 1 and 0 point to white and 128 grey, so its pixels
    // become 1 and 3.
    cell.DrawUnscaled(TDibPicture::MakeIndexed(2, 1, 1, table, {1, 0}));
    EXPECT_EQ(cell.Row(0)[0], 1);
    EXPECT_EQ(cell.Row(0)[1], 3);
    // Pixels the picture does not cover keep the 0 from Fill.
    EXPECT_EQ(cell.Row(0)[2], 0);
    EXPECT_EQ(cell.Row(1)[0], 0);

    cell.DrawUnscaled(TDibPicture()); // the empty picture draws nothing
    EXPECT_EQ(cell.Row(0)[0], 1);
}

} // namespace
} // namespace fontdata
