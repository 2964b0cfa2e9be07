/*
 * Tests the font file format through its building blocks, RoundUp and PackCharRows, then through
 * BuildFontFile and LoadFont on byte arrays and SaveFontFile and LoadFontFile on disk.
 * TFontFileBuilder writes the expected files by hand: the 268-byte header, a table of 4-byte glyph
 * offsets, and blocks that start with width and packed width bytes. The format is thus checked
 * against bytes, not against the code's own writer. The tests pin the sizes and offsets a save
 * produces, which glyphs share a block, the cell size chosen from the glyph height, and
 * byte-for-byte round trips. A refused file must leave TFontState as it was.
 */
#include "common/errors.h"
#include "fontdata/errors.h"
#include "fontdata/font_file.h"
#include "tests/support/temp_dir.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace fontdata {
namespace {

using common::TByteArray;

// Writes the low 16 bits of v little-endian; any higher bits are dropped.
void PutU16(TByteArray& out, std::size_t pos, std::uint32_t v)
{
    out[pos] = static_cast<std::uint8_t>(v & 0xFF);
    out[pos + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// A 32-bit little-endian write, done as two 16-bit halves with the low half first.
void PutU32(TByteArray& out, std::size_t pos, std::uint32_t v)
{
    PutU16(out, pos, v & 0xFFFF);
    PutU16(out, pos + 2, v >> 16);
}

// Little-endian read of four bytes; pos + 3 must lie inside in.
std::uint32_t GetU32(const TByteArray& in, std::size_t pos)
{
    return std::uint32_t{in[pos]} | (std::uint32_t{in[pos + 1]} << 8) |
           (std::uint32_t{in[pos + 2]} << 16) | (std::uint32_t{in[pos + 3]} << 24);
}

// Builds font files byte by byte, independently of the code under test: a header with a marked
// prefix, reserved byte and character map, an offset table and blocks appended in order.
class TFontFileBuilder {
public:
    // Layout: prefix at 0..7, glyph height at 8, reserved byte at 9, 16-bit glyph count at 10, 128
    // two-byte map entries from 12, then the offset table at FontHeaderSize. Offsets start at 0,
    // which loads as an absent glyph.
    TFontFileBuilder(int glyphHeight, int glyphCount)
        : FBytes(static_cast<std::size_t>(FontHeaderSize + 4 * glyphCount), 0)
    {
        // The prefix, reserved byte and map entries are set to non-zero values, so a save that
        // rewrote any header byte would not match the builder's file.
        const char prefix[8] = {'P', 'R', 'E', 'F', 'I', 'X', '\x01', '\xFE'};
        std::memcpy(FBytes.data(), prefix, 8);
        FBytes[8] = static_cast<std::uint8_t>(glyphHeight);
        FBytes[9] = 0xA5;
        PutU16(FBytes, 10, static_cast<std::uint32_t>(glyphCount));
        for (std::size_t n = 0; n < 128; ++n) {
            // Each entry is distinct and has its top bit set, so the map must come back unchanged
            // through a load and save.
            PutU16(FBytes, 12 + 2 * n, static_cast<std::uint32_t>(n * 37 + 0xF000));
        }
    }

    // Appends a block and points glyph at it; gives its offset.
    std::uint32_t AddBlock(int glyph, std::uint8_t width, std::uint8_t packedWidth,
                           const TByteArray& rows)
    {
        // Blocks go at the current end, so they lie in the order they are added.
        const auto offset = static_cast<std::uint32_t>(FBytes.size());
        FBytes.push_back(width);
        FBytes.push_back(packedWidth);
        FBytes.insert(FBytes.end(), rows.begin(), rows.end());
        SetOffset(glyph, offset);
        return offset;
    }
    // Only sets a table entry, so a glyph can share another's block or point anywhere, even at bad
    // places.
    void SetOffset(int glyph, std::uint32_t offset)
    {
        PutU32(FBytes, static_cast<std::size_t>(FontHeaderSize + 4 * glyph), offset);
    }
    TByteArray& Bytes() { return FBytes; }

private:
    TByteArray FBytes;
};

// Compares whole records byte by byte, so a load that changed even PackedWidth counts as a change.
bool SameRecord(const TCharRecord& a, const TCharRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameHeader(const TFontHeader& a, const TFontHeader& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(RoundUpTest, RoundsToNextMultipleOrReportsZeroStep)
{
    struct Case {
        int Value, Step, Expected;
    };
    const Case cases[] = {
        {5, 4, 8},
        {8, 4, 8},
        {0, 4, 0},
        {1, 4, 4},
        {64, 4, 64},
        {-3, 4, -3},
        {5, -4, 8},
        {INT_MIN, -1, INT_MIN},
        {INT_MAX, 1, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Value) + "/" + std::to_string(c.Step));
        std::vector<std::string> shown;
        // Each case with a non-zero step must leave the error callback uncalled. The results, for
        // negative values and steps and at the int limits too, are fixed as they stand.
        EXPECT_EQ(RoundUp(c.Value, c.Step, [&](const std::string& m) { shown.push_back(m); }),
                  c.Expected);
        EXPECT_TRUE(shown.empty());
    }
    // A zero step gives the value back unchanged and reports through the callback; the callback
    // may also be left out.
    std::vector<std::string> shown;
    EXPECT_EQ(RoundUp(7, 0, [&](const std::string& m) { shown.push_back(m); }), 7);
    EXPECT_EQ(shown, std::vector<std::string>{"Division by zero! (7/0)"});
    EXPECT_EQ(RoundUp(-2, 0), -2);
}

// PackCharRows(record, rows, buffer, pack) moves rows of PackedWidth bytes between Pixels and
// buffer, four 2-bit pixels to a byte, and gives the bytes used: 2 rows x 2 bytes = 4.
TEST(PackCharRowsTest, PacksTwoLowBitsAndUnpacksBack)
{
    TCharRecord rec;
    rec.PackedWidth = 2;
    const std::uint8_t row0[8] = {1, 2, 3, 1, 2, 0, 0, 7};
    std::memcpy(rec.Pixels[0], row0, 8);
    rec.Pixels[1][4] = 0xFE;
    rec.Pixels[2][0] = 3; // beyond the row count: never packed
    // Prefilled with 0xCC so any byte the packer skipped would show.
    TByteArray buffer(4, 0xCC);
    // Row 0 gives 1 | 2<<2 | 3<<4 | 1<<6 = 0x79, then 2 | (7 & 3)<<6 = 0xC2; in row 1 only pixel 4
    // is set, and 0xFE & 3 = 2.
    EXPECT_EQ(PackCharRows(rec, 2, buffer, true), 4);
    // Pixel 4k sits in bits 0-1 of byte k; colour 7 keeps only its two low bits.
    EXPECT_EQ(buffer, (TByteArray{0x79, 0xC2, 0x00, 0x02}));

    TCharRecord back;
    back.PackedWidth = 2;
    // Unpacking the same 4 bytes brings back 7 as 3 and 0xFE as 2, only their low bits.
    EXPECT_EQ(PackCharRows(back, 2, buffer, false), 4);
    EXPECT_EQ(back.Pixels[0][0], 1);
    EXPECT_EQ(back.Pixels[0][3], 1);
    EXPECT_EQ(back.Pixels[0][7], 3);
    EXPECT_EQ(back.Pixels[1][4], 2);
    EXPECT_EQ(back.Pixels[2][0], 0);
    EXPECT_EQ(back.Pixels[0][8], 0);

    // Three bytes cannot hold 2 rows of 2. Next, 65 rows and a packed width of 17 pass the 64 rows
    // and 16 bytes a row that a record holds.
    TByteArray shortBuffer(3);
    EXPECT_THROW(PackCharRows(rec, 2, shortBuffer, true), std::invalid_argument);
    EXPECT_THROW(PackCharRows(rec, 65, buffer, true), std::invalid_argument);
    rec.PackedWidth = 17;
    EXPECT_THROW(PackCharRows(rec, 0, buffer, false), std::invalid_argument);
}

// The three-glyph font: glyph 0 five pixels wide, glyph 1 absent, glyph 2 equal to glyph 0.
TFontState ThreeGlyphFont()
{
    TFontState state;
    state.FontHeader.GlyphHeight = 8;
    state.FontHeader.GlyphCount = 3;
    std::memcpy(state.FontHeader.Prefix, "ABCDEFGH", 8);
    state.FontHeader.Reserved = 0x5A;
    // -1 and 0x1234 show the map is written as signed 16-bit little-endian values.
    state.FontHeader.AsciiMap[65] = -1;
    state.FontHeader.AsciiMap[66] = 0x1234;
    state.Chars.assign(3, TCharRecord{});
    TCharRecord& g0 = state.Chars[0];
    g0.Width = 5;
    const std::uint8_t row0[5] = {1, 2, 3, 1, 2};
    std::memcpy(g0.Pixels[0], row0, 5);
    g0.Pixels[7][4] = 3;
    state.Chars[1].Empty = 1;
    state.Chars[1].Width = 5; // drawn into while absent: still absent on save
    state.Chars[1].Pixels[0][0] = 1;
    // A copy of glyph 0, so a save must point it at glyph 0's block.
    state.Chars[2] = g0;
    state.CellWidth = state.CellHeight = 8;
    return state;
}

TEST(FontFileTest, ThreeGlyphFontSavesAs298Bytes)
{
    TFontState state = ThreeGlyphFont();
    // 268 header bytes + 3 offsets x 4 = 280. One block, shared by glyphs 0 and 2, follows: 2 + 8
    // rows x 2 bytes = 18, making 298. Absent glyph 1 gets offset 0.
    const TByteArray file = BuildFontFile(state);
    ASSERT_EQ(file.size(), 298u);
    EXPECT_EQ(std::memcmp(file.data(), "ABCDEFGH", 8), 0);
    EXPECT_EQ(file[8], 8);
    EXPECT_EQ(file[9], 0x5A);
    EXPECT_EQ(file[10], 3);
    EXPECT_EQ(file[11], 0);
    EXPECT_EQ(file[12 + 2 * 65], 0xFF);
    EXPECT_EQ(file[12 + 2 * 65 + 1], 0xFF);
    EXPECT_EQ(file[12 + 2 * 66], 0x34);
    EXPECT_EQ(file[12 + 2 * 66 + 1], 0x12);
    EXPECT_EQ(GetU32(file, 268), 280u);
    EXPECT_EQ(GetU32(file, 272), 0u);
    EXPECT_EQ(GetU32(file, 276), 280u);
    TByteArray block(file.begin() + 280, file.end());
    TByteArray expected(18, 0);
    expected[0] = 5;
    expected[1] = 2;
    expected[2] = 0x79; // row 0: pixels 1, 2, 3, 1
    expected[3] = 0x02; // row 0: pixel 4 = 2
    expected[2 + 7 * 2 + 1] = 0x03;
    EXPECT_EQ(block, expected);
    // The save recomputes PackedWidth from Width: ceil(5 / 4) = 2.
    EXPECT_EQ(state.Chars[0].PackedWidth, 2);
}

TEST(FontFileTest, LoadPicksCellSizeFromGlyphHeight)
{
    // The cell side is the smallest of 8, 16, 32 and 64 that is at least the glyph height.
    const std::pair<int, int> cases[] = {{1, 8},   {8, 8},   {9, 16},  {12, 16}, {16, 16},
                                         {17, 32}, {32, 32}, {33, 64}, {64, 64}};
    for (auto [height, cell] : cases) {
        SCOPED_TRACE(height);
        TFontFileBuilder builder(height, 1);
        TByteArray rows(static_cast<std::size_t>(height), 0);
        rows.back() = 0x03; // last stored row, pixel 0
        // Width 3, stored in 1 byte a row.
        builder.AddBlock(0, 3, 1, rows);
        TFontState state;
        state.CurrentChar = 77;
        LoadFont(state, builder.Bytes());
        EXPECT_EQ(state.CellWidth, cell);
        EXPECT_EQ(state.CellHeight, cell);
        // A load leaves CurrentChar as it was.
        EXPECT_EQ(state.CurrentChar, 77);
        ASSERT_EQ(state.Chars.size(), 1u);
        EXPECT_EQ(state.Chars[0].Pixels[height - 1][0], 3);
        EXPECT_EQ(state.Chars[0].Width, 3);
        EXPECT_EQ(state.Chars[0].Empty, 0);
    }
}

TEST(FontFileTest, OddPackedWidthsAndColoursRoundTrip)
{
    // Width 5 stored with 3 bytes a row: loads 12 pixels a row, saves with 2 bytes a row.
    TFontFileBuilder builder(2, 3);
    // Pixel 11 sits in the top bits of a row's third byte, so 0xFF in row 0 and 0xC0 in row 1 both
    // give it colour 3.
    builder.AddBlock(0, 5, 3, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0});
    // Width 10 in 3 bytes: pixels 10 and 11 are stored as they stand.
    builder.AddBlock(1, 10, 3, {0x00, 0x00, 0xB0, 0x00, 0x00, 0x00});
    TFontState state;
    // In glyph 1, 0xB0 holds 3 in bits 4-5 and 2 in bits 6-7, pixels 10 and 11.
    LoadFont(state, builder.Bytes());
    EXPECT_EQ(state.Chars[0].PackedWidth, 3);
    EXPECT_EQ(state.Chars[0].Pixels[0][11], 3);
    EXPECT_EQ(state.Chars[0].Pixels[1][11], 3);
    EXPECT_EQ(state.Chars[1].Pixels[0][10], 3);
    EXPECT_EQ(state.Chars[1].Pixels[0][11], 2);
    // Glyph 2 keeps offset 0 and loads as absent.
    EXPECT_EQ(state.Chars[2].Empty, 1);
    state.Chars[1].Pixels[1][0] = 5; // only its two low bits reach the file

    const TByteArray saved = BuildFontFile(state);
    // The save drops glyph 0 to ceil(5 / 4) = 2 bytes a row and keeps glyph 1 at ceil(10 / 4) = 3.
    EXPECT_EQ(state.Chars[0].PackedWidth, 2);
    EXPECT_EQ(state.Chars[1].PackedWidth, 3);
    const std::size_t block0 = GetU32(saved, 268);
    const std::size_t block1 = GetU32(saved, 272);
    EXPECT_EQ(block0, 280u);
    // Glyph 0's block is 2 + 2 rows x 2 bytes = 6, so glyph 1's follows at 286.
    EXPECT_EQ(block1, 280u + 2 + 2 * 2);
    EXPECT_EQ(GetU32(saved, 276), 0u);
    EXPECT_EQ(TByteArray(saved.begin() + 280, saved.begin() + 286),
              (TByteArray{5, 2, 0xFF, 0xFF, 0x00, 0x00}));
    // Row 1 now starts with 0x01, the 5 & 3 = 1 that is stored.
    EXPECT_EQ(TByteArray(saved.begin() + 286, saved.end()),
              (TByteArray{10, 3, 0x00, 0x00, 0xB0, 0x01, 0x00, 0x00}));

    TFontState reloaded;
    LoadFont(reloaded, saved);
    EXPECT_EQ(reloaded.Chars[1].Pixels[1][0], 1);
    EXPECT_EQ(reloaded.Chars[0].Pixels[0][11], 0); // beyond the two bytes now stored
}

TEST(FontFileTest, SharingNeedsEqualWidthAndAllPixelsOfPresentGlyphs)
{
    TFontState state;
    state.FontHeader.GlyphHeight = 4;
    state.FontHeader.GlyphCount = 6;
    // Glyph 0 is the reference; each later glyph differs from it in one way.
    state.Chars.assign(6, TCharRecord{});
    for (TCharRecord& rec : state.Chars) {
        rec.Width = 4;
        rec.Pixels[0][0] = 2;
    }
    state.Chars[1].Pixels[10][0] = 1; // outside the stored rows
    state.Chars[2].Pixels[0][40] = 1; // outside the stored columns
    state.Chars[3].Width = 3;
    state.Chars[4].PackedWidth = 9; // shares glyph 0's block and keeps its own value
    state.Chars[5].Width = 0;
    std::memset(state.Chars[5].Pixels, 0, sizeof state.Chars[5].Pixels);
    const TByteArray saved = BuildFontFile(state);
    std::vector<std::uint32_t> offsets;
    for (std::size_t i = 0; i < 6; ++i) {
        offsets.push_back(GetU32(saved, 268 + 4 * i));
    }
    // Six offsets follow the 268-byte header, so blocks start at 292, and each width-4 block takes
    // 2 + 4 rows x 1 byte = 6.
    const std::uint32_t start = 268 + 24;
    // Glyphs 1 and 2 differ only in pixels that are never stored, yet get blocks of their own, so
    // sharing compares the whole pixel array. Glyph 4 differs only in PackedWidth and shares glyph
    // 0's block.
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>{start, start + 6, start + 12, start + 18, start,
                                                   start + 24}));
    EXPECT_EQ(saved.size(), start + 24 + 2u); // width 0: a block of 2 bytes
    EXPECT_EQ(state.Chars[4].PackedWidth, 9);
    // Glyph 3 has a block of its own, so its PackedWidth is recomputed as ceil(3 / 4) = 1.
    EXPECT_EQ(state.Chars[3].PackedWidth, 1);
}

TEST(FontFileTest, GlyphsPast255AndHeaderKeptByteForByte)
{
    // A file in the layout a save produces: blocks in first-use order, one after the other,
    // every glyph distinct except glyph 291, which shares glyph 260's block.
    constexpr int Count = 300;
    TFontFileBuilder builder(3, Count);
    std::uint32_t sharedOffset = 0;
    for (int g = 0; g < Count; ++g) {
        // Every seventh glyph, from 3 on, keeps offset 0.
        if (g % 7 == 3) {
            continue; // absent
        }
        if (g == 291) {
            builder.SetOffset(g, sharedOffset);
            continue;
        }
        const auto width = static_cast<std::uint8_t>(1 + g % 64);
        // ceil(width / 4) is the packed width a save writes, so the saved block headers match.
        const auto packed = static_cast<std::uint8_t>((width + 3) / 4);
        TByteArray rows;
        for (int i = 0; i < 3 * packed; ++i) {
            // The g >> 8 term gives glyph g and glyph g + 256 different bytes, so a glyph number
            // cut to 8 bits would show.
            rows.push_back(static_cast<std::uint8_t>(g * 31 + i * 7 + (g >> 8) * 101));
        }
        const std::uint32_t offset = builder.AddBlock(g, width, packed, rows);
        if (g == 260) {
            sharedOffset = offset;
        }
    }
    TFontState state;
    LoadFont(state, builder.Bytes());
    ASSERT_EQ(state.Chars.size(), static_cast<std::size_t>(Count));
    // Glyph height 3 takes an 8-pixel cell.
    EXPECT_EQ(state.CellHeight, 8);
    EXPECT_EQ(state.Chars[299].Width, 1 + 299 % 64);
    const TByteArray saved = BuildFontFile(state);
    // Equality covers the prefix, reserved byte, map, the 300-entry offset table, absent glyphs
    // and glyph 291's shared block.
    EXPECT_EQ(saved, builder.Bytes());
}

TEST(FontFileTest, BadFilesAreRefusedAndLeaveTheFontAsItWas)
{
    // Two glyphs of height 2: header and table end at 276, glyph 0's block is 276..281 (width 8, 2
    // bytes a row), and glyph 1's 2-byte block of width 0 ends the file at 284.
    auto valid = [] {
        TFontFileBuilder b(2, 2);
        b.AddBlock(0, 8, 2, {1, 2, 3, 4});
        b.AddBlock(1, 0, 0, {});
        return b;
    };
    // Each case names the reason it must be refused for, so a check that is missing cannot hide
    // behind a later one.
    struct Case {
        const char* Name;
        std::function<void(TByteArray&)> Break;
        const char* Reason;
    };
    const char* shortHeader = "shorter than the font header";
    const char* shortTable = "shorter than its offset table";
    const char* inTable = "inside the header or offset table";
    const Case cases[] = {
        {"empty", [](TByteArray& f) { f.clear(); }, shortHeader},
        {"shorter than the header", [](TByteArray& f) { f.resize(FontHeaderSize - 1); },
         shortHeader},
        {"shorter than the offset table", [](TByteArray& f) { f.resize(FontHeaderSize + 7); },
         shortTable},
        {"many glyphs, few bytes", [](TByteArray& f) { PutU16(f, 10, 0xFFFF); }, shortTable},
        {"glyph height 0", [](TByteArray& f) { f[8] = 0; }, "Glyph height 0"},
        {"glyph height 65", [](TByteArray& f) { f[8] = 65; }, "Glyph height 65"},
        {"width 65", [](TByteArray& f) { f[276] = 65; }, "Glyph 0: width 65"},
        {"packed width 17", [](TByteArray& f) { f[277] = 17; }, "Glyph 0: packed width 17"},
        // Both offsets point at bytes that would read as a small, well-formed block.
        {"offset into the header", [](TByteArray& f) { PutU32(f, 268, 10); }, inTable},
        {"offset into the offset table", [](TByteArray& f) { PutU32(f, 268, 272); }, inTable},
        {"offset past the end", [](TByteArray& f) { PutU32(f, 272, 0xFFFFFFF0u); },
         "Glyph 1: offset 4294967280 lies past the end"},
        {"offset at the last byte", [](TByteArray& f) { PutU32(f, 272, 283); },
         "Glyph 1: offset 283 lies past the end"},
        {"block past the end", [](TByteArray& f) { f.resize(281); }, "Glyph 0: block at 276 runs"},
    };
    // PackedWidth 13 is not a value a save writes, so a refused load that rewrote any record would
    // show.
    TFontState before = ThreeGlyphFont();
    before.Chars[0].PackedWidth = 13;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFontFileBuilder builder = valid();
        c.Break(builder.Bytes());
        TFontState state = before;
        try {
            LoadFont(state, builder.Bytes());
            ADD_FAILURE() << "loaded";
        } catch (const EFontFileError& e) {
            // Only EFontFileError is caught, and its message must contain the case's reason.
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
        }
        EXPECT_TRUE(SameHeader(state.FontHeader, before.FontHeader));
        ASSERT_EQ(state.Chars.size(), before.Chars.size());
        for (std::size_t i = 0; i < state.Chars.size(); ++i) {
            EXPECT_TRUE(SameRecord(state.Chars[i], before.Chars[i]));
        }
        EXPECT_EQ(state.CellWidth, before.CellWidth);
        EXPECT_EQ(state.CellHeight, before.CellHeight);
    }
    // The unbroken file, and limits met exactly, load.
    TFontState state;
    EXPECT_NO_THROW(LoadFont(state, valid().Bytes()));
    // The largest glyph: height 64, width 64, 16 bytes a row. 0xE4 has 3 in its top two bits, so
    // pixel 63 of row 63 reads 3.
    TFontFileBuilder largest(64, 1);
    largest.AddBlock(0, 64, 16, TByteArray(64 * 16, 0xE4));
    EXPECT_NO_THROW(LoadFont(state, largest.Bytes()));
    EXPECT_EQ(state.Chars[0].Pixels[63][63], 3);
}

// Damaged font files: each loads or is refused with EFontFileError; nothing is read outside the
// data (the sanitizer build turns such a read into a failure).
TEST(FontFileTest, DamagedFilesLoadOrAreRefused)
{
    // Header and 4-entry table end at 284, glyph 0's block is 284..295, and glyph 2's starts at
    // 296. Glyph 3 points at glyph 0's block, 276 + 8 = 284, and glyph 1 stays absent.
    TFontFileBuilder builder(5, 4);
    builder.AddBlock(0, 7, 2, TByteArray(10, 0x1B));
    builder.AddBlock(2, 64, 16, TByteArray(80, 0xE4));
    builder.SetOffset(3, 276 + 8);
    const TByteArray good = builder.Bytes();
    // A fixed seed repeats the same damage on every run.
    std::mt19937 random(99);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        TByteArray file = good;
        // Every fourth round also truncates the file.
        if (round % 4 == 0) {
            file.resize(random() % file.size());
        }
        // Bytes are changed only while the whole header remains; shorter files are already refused
        // for their length.
        for (int change = 0; change < 2 && file.size() > FontHeaderSize; ++change) {
            // The glyph height, the glyph count, the offset table and the block headers.
            const std::size_t targets[] = {
                8, 10, 11, 268 + random() % 16, 284 + random() % 4, 296 + random() % 4};
            const std::size_t at = targets[random() % 6];
            // A target that truncation cut off is skipped.
            if (at < file.size()) {
                file[at] = static_cast<std::uint8_t>(random());
            }
        }
        TFontState state;
        try {
            LoadFont(state, file);
            // A load that succeeds sizes Chars to the file's glyph count.
            EXPECT_EQ(state.Chars.size(), state.FontHeader.GlyphCount);
        } catch (const EFontFileError&) {
            // A fresh TFontState holds 256 records, and a refused load keeps them.
            EXPECT_EQ(state.Chars.size(), 256u);
        }
    }
}

TEST(FontFileTest, SaveBeforeAnyLoadKeepsTheGlyphs)
{
    TFontState state;
    // A fresh state already holds 256 records, though its header's glyph count is 0; the save
    // writes the records.
    state.Chars[3].Width = 6;
    state.Chars[3].Pixels[63][5] = 2;
    state.Chars[255].Width = 1;
    testsupport::TTempDir dir;
    const std::string fileName = dir.File("new.fnt");
    SaveFontFile(state, fileName);
    EXPECT_EQ(state.FontHeader.GlyphCount, 0); // only a load changes the header

    TFontState loaded;
    // Cleared so that the 256 records can only come from the file.
    loaded.Chars.clear();
    LoadFontFile(loaded, fileName);
    EXPECT_EQ(loaded.FontHeader.GlyphCount, 256);
    EXPECT_EQ(loaded.FontHeader.GlyphHeight, 64);
    ASSERT_EQ(loaded.Chars.size(), 256u);
    EXPECT_EQ(loaded.Chars[3].Width, 6);
    // The save keeps all 64 rows, so row 63 survives.
    EXPECT_EQ(loaded.Chars[3].Pixels[63][5], 2);
    EXPECT_EQ(loaded.Chars[255].Width, 1);
    // 256 blank glyphs of width 0 share one block; the three others have their own.
    EXPECT_EQ(testsupport::ReadAll(fileName).size(),
              268u + 4 * 256 + 2 + (2 + 64 * 2) + (2 + 64 * 1));

    // A missing file raises common::EInOutError and leaves the loaded glyphs as they were.
    EXPECT_THROW(LoadFontFile(loaded, dir.File("missing.fnt")), common::EInOutError);
    EXPECT_EQ(loaded.Chars[3].Width, 6);
}

} // namespace
} // namespace fontdata
