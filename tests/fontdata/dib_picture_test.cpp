/*
 * Tests the BMP and clipboard DIB readers. ReadBmpFile takes a whole file, ReadDib takes the bytes
 * after the 14-byte file header, and BmpFileFromDib turns those bytes back into a file. Pictures
 * come from hand-written bytes or from EncodeBmp, which builds a file (true) or clipboard data
 * (false) from a TBmpShape. ExpectPixels compares every PixelColor with rows listed top first. Bad
 * input must fail with EInvalidDib reading "Invalid DIB.", empty input gives an empty picture, and
 * seeded random damage must either read or be refused.
 */
#include "bmp_fixture.h"
#include "fontdata/dib_picture.h"
#include "fontdata/errors.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace fontdata {
namespace {

using common::TByteArray;
using test::EncodeBmp;
using test::TBmpShape;

// Bytes run blue, green, red, reserved, so Red carries its 255 in the third byte.
const TBgrQuad Red{0, 0, 255, 0};
const TBgrQuad Green{0, 255, 0, 0};
const TBgrQuad Blue{255, 0, 0, 0};
const TBgrQuad White{255, 255, 255, 0};
const TBgrQuad Black{0, 0, 0, 0};

// Sizes are asserted before rows are indexed, so a wrong height or width stops the check instead
// of indexing past the expected rows. rows[0] is compared with PixelColor at y 0, the top row.
void ExpectPixels(const TDibPicture& picture, const std::vector<std::vector<TBgrQuad>>& rows)
{
    ASSERT_EQ(picture.Height(), static_cast<int>(rows.size()));
    for (int y = 0; y < picture.Height(); ++y) {
        const auto& row = rows[static_cast<std::size_t>(y)];
        ASSERT_EQ(picture.Width(), static_cast<int>(row.size()));
        for (int x = 0; x < picture.Width(); ++x) {
            EXPECT_EQ(picture.PixelColor(x, y), row[static_cast<std::size_t>(x)])
                << "pixel " << x << "," << y;
        }
    }
}

// Hand-built files pin the byte layout apart from EncodeBmp. The 24-bit rows show the padding to a
// multiple of four bytes: two pixels take six bytes and are stored in eight.
TEST(DibPictureTest, ReadsLiteralTwentyFourAndOneBitFiles)
{
    // 2 x 2, 24 bits, bottom row first: top red and white, bottom blue and green.
    const TByteArray rgb24 = {
        'B',  'M',  70,   0,    0,    0,    0, 0, 0, 0, 54, 0, 0, 0, // file header
        40,   0,    0,    0,    2,    0,    0, 0, 2, 0, 0,  0, 1, 0, 24, 0,
        0,    0,    0,    0,    16,   0,    0, 0,                           // info
        0x13, 0x0B, 0,    0,    0x13, 0x0B, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, //
        0xFF, 0,    0,    0,    0xFF, 0,    0, 0,                           // bottom row
        0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0, 0,                           // top row
    };
    const TDibPicture picture = ReadBmpFile(rgb24);
    EXPECT_EQ(picture.BitCount(), 24);
    EXPECT_FALSE(picture.IsIndexed());
    ExpectPixels(picture, {{Red, White}, {Blue, Green}});

    // 3 x 2, 1 bit, black and white table.
    const TByteArray mono = {
        'B',  'M', 70, 0, 0,    0,    0,    0, 0, 0, 62, 0, 0, 0,                               //
        40,   0,   0,  0, 3,    0,    0,    0, 2, 0, 0,  0, 1, 0, 1, 0, 0, 0, 0, 0, 8, 0, 0, 0, //
        0,    0,   0,  0, 0,    0,    0,    0, 0, 0, 0,  0, 0, 0, 0, 0,                         //
        0,    0,   0,  0, 0xFF, 0xFF, 0xFF, 0, // colour table
        0xA0, 0,   0,  0,                      // bottom: 1 0 1
        0x60, 0,   0,  0,                      // top: 0 1 1
    };
    const TDibPicture bits = ReadBmpFile(mono);
    EXPECT_EQ(bits.BitCount(), 1);
    ASSERT_TRUE(bits.IsIndexed());
    // IndexRow gives the raw table indices of the top row, while ExpectPixels checks the colours
    // they map to.
    EXPECT_EQ(std::vector<std::uint8_t>(bits.IndexRow(0).begin(), bits.IndexRow(0).end()),
              (std::vector<std::uint8_t>{0, 1, 1}));
    ExpectPixels(bits, {{Black, White, White}, {White, Black, White}});
}

TEST(DibPictureTest, ReadsTheLayoutsOtherProgramsWrite)
{
    const std::vector<TBgrQuad> palette = {Red, Green, Blue, White};
    struct Case {
        const char* Name;
        std::function<void(TBmpShape&)> Adjust;
    };
    // Each case changes one or two layout choices of the default shape; a lambda sets several
    // fields with the comma operator.
    const Case cases[] = {
        {"8 bits", [](TBmpShape&) {}},
        {"8 bits, short table", [](TBmpShape& s) { s.ColorsUsed = 4; }},
        {"4 bits", [](TBmpShape& s) { s.BitCount = 4; }},
        {"1 bit", [](TBmpShape& s) { s.BitCount = 1; }},
        {"24 bits", [](TBmpShape& s) { s.BitCount = 24; }},
        {"32 bits", [](TBmpShape& s) { s.BitCount = 32; }},
        {"top-down 8 bits", [](TBmpShape& s) { s.TopDown = true; }},
        {"top-down 24 bits", [](TBmpShape& s) { s.TopDown = true, s.BitCount = 24; }},
        {"108-byte header", [](TBmpShape& s) { s.HeaderSize = 108; }},
        {"124-byte header, 32 bits with bit fields",
         [](TBmpShape& s) { s.HeaderSize = 124, s.BitCount = 32, s.BitFields = true; }},
        {"124-byte header, top-down 4 bits",
         [](TBmpShape& s) { s.HeaderSize = 124, s.BitCount = 4, s.TopDown = true; }},
        {"40-byte header, 32 bits with swapped bit fields",
         [](TBmpShape& s) {
             // Masks 0 and 2 trade places, so a reader that ignored the masks and took the usual
             // byte order would swap those two channels.
             s.BitCount = 32, s.BitFields = true;
             s.Masks[0] = 0x000000FF, s.Masks[2] = 0x00FF0000;
         }},
        {"32 bits with 10-bit fields",
         [](TBmpShape& s) {
             s.HeaderSize = 108, s.BitCount = 32, s.BitFields = true;
             // Each mask spans ten bits, so channel values must come down from ten bits to the
             // eight of TBgrQuad for the colours to match the palette.
             s.Masks[0] = 0x3FF00000, s.Masks[1] = 0x000FFC00, s.Masks[2] = 0x000003FF;
         }},
        {"12-byte core header, 8 bits", [](TBmpShape& s) { s.HeaderSize = 12; }},
        {"12-byte core header, 24 bits", [](TBmpShape& s) { s.HeaderSize = 12, s.BitCount = 24; }},
        {"gap before the rows", [](TBmpShape& s) { s.Gap = 6; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBmpShape shape;
        shape.Palette = palette;
        c.Adjust(shape);
        // One-bit pictures hold two colours, so indices stay below 2 there and below 4 elsewhere,
        // inside the four-entry palette either way.
        const int colours = shape.BitCount == 1 ? 2 : 4;
        std::vector<std::vector<TBgrQuad>> expected;
        for (int y = 0; y < shape.Height; ++y) {
            expected.emplace_back();
            for (int x = 0; x < shape.Width; ++x) {
                // No row or column repeats another, so any flip or shift shows.
                const auto index = static_cast<std::uint8_t>(
                    (x * x + 3 * y + x * y + (y == 0 && x < 2 ? 1 : 0)) % colours);
                // Indices go to EncodeBmp in the same order in which expected records the palette
                // colour each must read back as.
                shape.Indices.push_back(index);
                expected.back().push_back(palette[index]);
            }
        }
        // The bit count must come back unchanged, so a 32-bit picture is not reported as another
        // depth.
        const TDibPicture picture = ReadBmpFile(EncodeBmp(shape, true));
        EXPECT_EQ(picture.BitCount(), shape.BitCount);
        ExpectPixels(picture, expected);
        // Clipboard data has no rows offset and cannot express a gap, so only gapless shapes get
        // the clipboard checks.
        if (shape.Gap == 0) {
            ExpectPixels(ReadDib(EncodeBmp(shape, false)), expected);
            // Clipboard data made a file again is the file, its row offset included.
            EXPECT_EQ(BmpFileFromDib(EncodeBmp(shape, false)), EncodeBmp(shape, true));
        }
    }
}

TEST(DibPictureTest, IndexPastTheColourTableIsBlack)
{
    TBmpShape shape;
    shape.Width = 2;
    shape.Height = 1;
    // A two-entry table, so the picture's colour table must hold 2 entries rather than the 256 an
    // 8-bit picture could have.
    shape.ColorsUsed = 2;
    shape.Palette = {Red, Green};
    // Index 200 lies far past the two-entry table.
    shape.Indices = {1, 200};
    const TDibPicture picture = ReadBmpFile(EncodeBmp(shape, true));
    EXPECT_EQ(picture.ColorTable().size(), 2u);
    EXPECT_EQ(picture.IndexRow(0)[1], 200);
    ExpectPixels(picture, {{Green, Black}});
    // Row 1 and column 2 are one past the 2 x 1 picture; access there throws std::out_of_range
    // rather than reading.
    EXPECT_THROW(picture.IndexRow(1), std::out_of_range);
    EXPECT_THROW(picture.PixelColor(2, 0), std::out_of_range);
}

TEST(DibPictureTest, EmptyDataIsAnEmptyPicture)
{
    // Empty clipboard data converts to an empty file rather than failing.
    EXPECT_TRUE(BmpFileFromDib({}).empty());
    for (const TDibPicture& picture : {ReadBmpFile({}), ReadDib({})}) {
        EXPECT_TRUE(picture.IsEmpty());
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(picture.Height(), 0);
    }
}

TEST(DibPictureTest, BadDataIsInvalidDib)
{
    TBmpShape base;
    base.Palette = {Red, Green, Blue, White};
    // Fifteen indices fill the default shape. Each case then breaks one thing, in the shape before
    // encoding or in the encoded bytes.
    base.Indices.assign(15, 1);
    // Writes v little-endian at pos, the byte order of every BMP field.
    auto put32 = [](TByteArray& f, std::size_t pos, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) {
            f[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    struct Case {
        const char* Name;
        std::function<void(TBmpShape&)> Adjust;
        std::function<void(TByteArray&)> Break;
        // Whether the same bytes after the file header are bad clipboard data too; clipboard
        // data has no signature and no rows offset.
        bool AlsoDib = true;
    };
    auto none = [](TBmpShape&) {};
    auto keep = [](TByteArray&) {};
    // Rows of the default 8-bit shape start after the 14-byte file header, the 40-byte information
    // header and a 256-entry table of 4-byte colours: 14 + 40 + 1024 = 1078.
    const std::size_t rowsStart = 14 + 40 + 256 * 4;
    // Byte positions are those of the file: 10 holds the rows offset, 14 the header size, 18 the
    // width, 22 the height, 26 the planes, 28 the bit count, 30 the compression and 46 the colours
    // used. 0x80000000 is the most negative height, which has no positive row count. 5000 x 5000
    // and 3000 rows over data for three must be refused before any rows are read.
    const Case cases[] = {
        {"wrong signature", none, [](TByteArray& f) { f[1] = 'X'; }, false},
        {"only the signature", none, [](TByteArray& f) { f.resize(2); }, false},
        {"cut in the file header", none, [](TByteArray& f) { f.resize(13); }, false},
        {"cut before the header size", none, [](TByteArray& f) { f.resize(16); }},
        {"cut in the information header", none, [](TByteArray& f) { f.resize(40); }},
        {"cut in the colour table", none, [](TByteArray& f) { f.resize(14 + 40 + 100); }},
        {"cut in the rows", none, [](TByteArray& f) { f.pop_back(); }},
        {"header size 64", none, [&](TByteArray& f) { put32(f, 14, 64); }},
        {"header size 0", none, [&](TByteArray& f) { put32(f, 14, 0); }},
        {"16 bits", none, [](TByteArray& f) { f[28] = 16; }},
        {"2 bits", none, [](TByteArray& f) { f[28] = 2; }},
        {"run-length compression", none, [](TByteArray& f) { f[30] = 1; }},
        {"bit fields on 24 bits", [](TBmpShape& s) { s.BitCount = 24; },
         [](TByteArray& f) { f[30] = 3; }},
        {"two planes", none, [](TByteArray& f) { f[26] = 2; }},
        {"width 0", none, [&](TByteArray& f) { put32(f, 18, 0); }},
        {"negative width", none, [&](TByteArray& f) { put32(f, 18, 0xFFFFFFFB); }},
        {"height 0", none, [&](TByteArray& f) { put32(f, 22, 0); }},
        {"lowest height", none, [&](TByteArray& f) { put32(f, 22, 0x80000000); }},
        {"absurd width", none, [&](TByteArray& f) { put32(f, 18, 40000); }},
        {"absurd area", none, [&](TByteArray& f) { put32(f, 18, 5000), put32(f, 22, 5000); }},
        {"huge height, few rows", none, [&](TByteArray& f) { put32(f, 22, 3000); }},
        {"table above 256 entries", none, [&](TByteArray& f) { put32(f, 46, 257); }},
        {"huge table on 24 bits", [](TBmpShape& s) { s.BitCount = 24; },
         [&](TByteArray& f) { put32(f, 46, 0xFFFFFFFF); }},
        {"rows offset past the end", none, [&](TByteArray& f) { put32(f, 10, 0xFFFFFFF0); }, false},
        {"rows offset inside the header", none, [&](TByteArray& f) { put32(f, 10, 20); }, false},
        {"rows offset one too far", none,
         [&](TByteArray& f) { put32(f, 10, static_cast<std::uint32_t>(rowsStart + 1)); }, false},
        {"cut in the bit fields", [](TBmpShape& s) { s.BitCount = 32, s.BitFields = true; },
         [](TByteArray& f) { f.resize(14 + 40 + 6); }},
        {"zero bit-field mask",
         [](TBmpShape& s) { s.BitCount = 32, s.BitFields = true, s.Masks[1] = 0; }, keep},
        {"broken bit-field mask",
         [](TBmpShape& s) { s.BitCount = 32, s.BitFields = true, s.Masks[1] = 0x0000F0F0; }, keep},
    };
    // Only EInvalidDib is caught, so any other exception escapes and fails the test; a read that
    // succeeds is reported by ADD_FAILURE.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBmpShape shape = base;
        c.Adjust(shape);
        TByteArray file = EncodeBmp(shape, true);
        c.Break(file);
        try {
            ReadBmpFile(file);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidDib& e) {
            // Every kind of damage shares this one message.
            EXPECT_STREQ(e.what(), "Invalid DIB.");
        }
        if (c.AlsoDib) {
            // Dropping the 14-byte file header leaves the same damage as clipboard data, for
            // ReadDib and BmpFileFromDib alike.
            EXPECT_THROW(ReadDib(TByteArray(file.begin() + 14, file.end())), EInvalidDib);
            EXPECT_THROW(BmpFileFromDib(TByteArray(file.begin() + 14, file.end())), EInvalidDib);
        }
    }
    // Two bytes cannot hold even the 4-byte header size field.
    EXPECT_THROW(ReadDib(TByteArray{40, 0}), EInvalidDib);
}

// Damaged files, as a broken download or a wrong program would leave them: each either reads
// or is refused as "Invalid DIB.", and nothing is read outside the data (the sanitizer build
// turns such a read into a failure).
TEST(DibPictureTest, DamagedFilesReadOrAreRefused)
{
    // The fixed seed damages the same bytes on every run, so a failure repeats.
    std::mt19937 random(2024);
    for (int headerSize : {12, 40, 124}) {
        for (int bitCount : {1, 4, 8, 24, 32}) {
            TBmpShape shape;
            shape.HeaderSize = static_cast<std::uint32_t>(headerSize);
            shape.BitCount = bitCount;
            // 32-bit pictures get bit fields except under the 12-byte core header.
            shape.BitFields = bitCount == 32 && headerSize != 12;
            // Two colours keep index 1 valid at every bit count, 1 bit included.
            shape.Palette = {Red, Green};
            shape.Indices.assign(15, 1);
            const TByteArray good = EncodeBmp(shape, true);
            for (int round = 0; round < 60; ++round) {
                TByteArray file = good;
                // Every third round also truncates to a random shorter length, possibly zero,
                // which leaves nothing for the byte changes below.
                if (round % 3 == 0) {
                    file.resize(random() % file.size());
                }
                for (int change = 0; change < 3 && !file.empty(); ++change) {
                    // Header bytes are where damage matters; hit them more often.
                    const std::size_t limit = std::min<std::size_t>(file.size(), 80);
                    file[random() % limit] = static_cast<std::uint8_t>(random());
                }
                // Each damaged file is read as a file and, when at least 14 bytes remain, as the
                // clipboard data after the file header; shorter data is read as a file in both
                // passes.
                for (const bool clipboard : {false, true}) {
                    SCOPED_TRACE(std::to_string(headerSize) + "/" + std::to_string(bitCount) + "/" +
                                 std::to_string(round) + (clipboard ? " dib" : " file"));
                    try {
                        const TDibPicture picture =
                            clipboard && file.size() >= 14
                                ? ReadDib(TByteArray(file.begin() + 14, file.end()))
                                : ReadBmpFile(file);
                        // The bottom-right pixel lies at the far end of the data a picture claims,
                        // so reading it shows whether the claimed size really fits the bytes.
                        if (!picture.IsEmpty()) {
                            picture.PixelColor(picture.Width() - 1, picture.Height() - 1);
                        }
                    } catch (const EInvalidDib& e) {
                        EXPECT_STREQ(e.what(), "Invalid DIB.");
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace fontdata
