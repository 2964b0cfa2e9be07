// Writes the seed corpora of the fuzz targets, one folder per target: files made with the sample
// game generator and the libraries' own writers, and a few made by hand byte for byte, among them
// the worked examples of each file format.
//   fuzz_make_corpus <corpus folder> <sample font file>
#include "common/encoding.h"
#include "common/file_util.h"
#include "common/line_list.h"
#include "fontdata/bitmap8.h"
#include "fontdata/font_file.h"
#include "fontdata/palette.h"
#include "fontdata/palette_file.h"
#include "glyphon/core/sheet_transfer.h"
#include "textset/game_text_set.h"
#include "textset/message_file.h"
#include "tools/gamegen/message_writer.h"
#include "tools/gamegen/sample_game.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using textset::TGameTextSet;

// Must match the targets' part marker.
const std::string Split = "|SPLIT|";

// Each seed lands at root/target/name, and the target folder is made on first use. The count goes
// up once per Add call, so it counts calls, not distinct files.
class TCorpusWriter {
public:
    explicit TCorpusWriter(std::string root)
        : FRoot(std::move(root))
    {
    }

    void Add(const std::string& target, const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path dir = std::filesystem::path(FRoot) / target;
        // create_directories does nothing when the folder already exists, so targets can be added
        // to in any order and more than once.
        std::filesystem::create_directories(dir);
        common::WriteFileAtomic((dir / name).string(), bytes);
        ++FCount;
    }

    int Count() const { return FCount; }

private:
    std::string FRoot;
    int FCount = 0;
};

// The range constructor copies every byte, embedded zeros included, which a conversion through a C
// string would cut short.
std::string Bytes(const common::TByteArray& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// operator[] assignment means a repeated name keeps its last bytes. std::map keeps names in sorted
// order, so every later loop over the game visits the files by name.
std::map<std::string, std::string> SampleGame()
{
    std::map<std::string, std::string> files;
    for (const gamegen::TGeneratedFile& file : gamegen::SampleGameFiles()) {
        files[file.Name] = file.Bytes;
    }
    return files;
}

// The sample table with its include pointing at b.tbl, the name the table loader target gives
// the second file.
std::string SampleTableIncludingB(const std::map<std::string, std::string>& game)
{
    // at throws std::out_of_range when game.tbl is absent. main catches that as a std::exception
    // and exits with 1.
    std::string table = game.at("game.tbl");
    const std::string include = ".include symbols.tbl";
    // Only the first include is rewritten. If the include line is absent, find gives npos, and
    // replace throws out_of_range because npos is past the end.
    table.replace(table.find(include), include.size(), ".include b.tbl");
    return table;
}

std::string TempDir()
{
    // mkdtemp rewrites the trailing XXXXXX in the string's own buffer, so pattern ends up holding
    // the path of the folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "gt_corpus_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    return pattern;
}

// The sample game as the extract run reads it: the table, then one item per message file.
void ExtractSampleGame(TGameTextSet& set, const std::map<std::string, std::string>& game,
                       const std::string& dir)
{
    // Every sample file is written before the table loads, so the files the table names sit beside
    // it in dir.
    for (const auto& [name, bytes] : game) {
        common::WriteFileAtomic(dir + "/" + name, bytes);
    }
    set.LoadTableFromFile(dir + "/game.tbl", false);
    // Message files become items in name order. Each item is added before its file is extracted,
    // because the extract fills the item added last.
    for (const auto& [name, bytes] : game) {
        if (name.ends_with(".msg")) {
            set.AddItem(name);
            textset::ExtractMessageFile(set, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size());
        }
    }
}

// Each call saves to the same dir/text.txt, overwriting the previous one, and returns the bytes
// the set's own writer produced.
std::string TextFileOf(TGameTextSet& set, const std::string& dir)
{
    const std::string file = dir + "/text.txt";
    set.SaveTextToFile(file);
    return common::ReadFileBytes(file);
}

// Like TextFileOf, this reuses dir/optim.opt on every call.
std::string OptimDataOf(TGameTextSet& set, const std::string& dir)
{
    const std::string file = dir + "/optim.opt";
    set.SaveOptimData(file);
    return common::ReadFileBytes(file);
}

void AddTables(TCorpusWriter& out, const std::map<std::string, std::string>& game)
{
    const std::string sampleTable = SampleTableIncludingB(game);
    // The parts are joined by Split. The first part is the table that includes b.tbl, and the
    // second is the table given under that name.
    out.Add("table_loader", "sample_game", sampleTable + Split + game.at("symbols.tbl"));
    out.Add("table_loader", "format_mode_per_file",
            ".format\n41=a\\n\n.include b.tbl\n44=d\\n\n" + Split + "42=b\\n\n.format\n43=c\\t\n");
    // The second include names the same file again, but with two spaces before the name and
    // trailing whitespace after it.
    out.Add("table_loader", "include_twice",
            ".include b.tbl\n41=A\n.include  b.tbl \t\n42=B\n" + Split + "43=C\n44=D\n");
    out.Add("table_loader", "include_loop",
            "41=A\n.include b.tbl\n" + Split + "42=B\n.include a.tbl\n");
    out.Add("table_loader", "include_self", "41=A\n.include a.tbl\n42=B\n");
    out.Add("table_loader", "include_missing", "41=A\n.include missing.tbl\n42=B\n");
    // The second part starts with a UTF-8 byte order mark and mixes CRLF and lone CR line ends.
    // The first part holds repeated keys, odd-length and spaced hex keys, and escapes that are not
    // recognised.
    out.Add("table_loader", "odd_lines",
            "41=A\n41=A \n3D==\n8140=X\nABC=x\n4=y\n=z\n4 1=w\n;comment\n. comment\n.\n0!=q\n"
            "0AB!=r\n4!1=s\n.Format\n.format\n02!=\\0\n46=\\x\\\"\\e\\a\\f\\r\n47=end\\\n.normal\n"
            "48=\\0\n" +
                Split + "\xEF\xBB\xBF" + "41=\xC3\xA9\r\n42=\xE2\x80\xA8\r43=x\n");
    // Both parts come from the UTF-16 writer, so the included file is UTF-16 as well.
    out.Add("table_loader", "utf16_both",
            gamegen::Utf16TableFile({"41=A", ".include b.tbl", "00!=", "8140=\u3000"}) + Split +
                gamegen::Utf16TableFile({".format", "0A=\\n", "8141=\u3001"}));

    // The decoder and encoder: a table, the bytes to decode, and a byte mask.
    const std::string sampleData = game.at("town.msg").substr(16 + 16 * 9);
    // The table is cut at its first .include so the codec sees a single file. With no include,
    // find gives npos and substr keeps the whole table.
    const std::string gameTable =
        game.at("game.tbl").substr(0, game.at("game.tbl").find(".include"));
    out.Add("codec", "sample_game", gameTable + Split + sampleData);
    // The bytes 41 42 match both the one-byte entry 41 and the two-byte entry 4142.
    out.Add("codec", "first_entry_wins", "41=A\n4142=X\n42=B\n" + Split + "\x41\x42\x42\x41");
    // The text AB comes from entry 50 and also from 41 followed by 42.
    out.Add("codec", "first_text_wins", "41=A\n50=AB\n42=B\n" + Split + "\x41\x50\x42");
    // The byte 81 leads the entry 8140. Here it is followed once by 05, which completes no entry,
    // and the data ends with a lone 82.
    out.Add("codec", "lead_bytes", "05=five\n8140=X\n" + Split + "\x81\x05\x81\x40\x05\x82");
    out.Add("codec", "stop_without_text", ".format\n48=H\n02!=\\0\n" + Split + "\x48\x02\x48");
    out.Add("codec", "stop_with_text", "41=A\nFF!=<end>\n" + Split + "\x41\x0A\xFF\x41");
    out.Add("codec", "no_entries", "; nothing valid\n" + Split + "\x41");
    const struct {
        const char* Name;
        const char* Mask;
    } masks[] = {
        {"mask_default", "{%2x}"},  {"mask_decimal", "<%d>"},    {"mask_character", "%c"},
        {"mask_wide_hex", "[%3x]"}, {"mask_percents", "%%%x%%"}, {"mask_hex_no_width", "{%x}"},
        {"mask_width_0", "%0x"},    {"mask_width_9", "%9d"},     {"mask_no_kind", "{%2}"}};
    for (const auto& mask : masks) {
        // The length 6 is needed to keep the final 00, where a C string would stop. The bytes 07
        // and FF match no entry, so the mask decides how they show, and 7B and 25 are the bytes of
        // { and %, which the masks themselves use.
        out.Add("codec", mask.Name,
                "41=A\n7B=x\n25=p\n00!=\n" + Split + std::string("\x41\x7B\x25\x07\xFF\x00", 6) +
                    Split + mask.Mask);
    }
}

void AddMessageFiles(TCorpusWriter& out, const std::map<std::string, std::string>& game)
{
    for (const auto& [name, bytes] : game) {
        if (name.ends_with(".msg")) {
            out.Add("message_file", name, bytes);
        }
    }
    // One entry whose text is A, with A as the byte 41 and the stop byte 00: 35 bytes.
    TGameTextSet set(nullptr);
    common::TUnicodeLines lines;
    lines.Lines = {u"41=A", u"00!="};
    set.LoadTable(&lines, false);
    set.AddItem("a.msg");
    set.AddString(0, u"A");
    common::TByteArray example;
    // The 35 bytes are a 16-byte header and one 16-byte entry, then three string bytes: the empty
    // first string (the stop byte alone), the A, and its stop byte.
    textset::BuildMessageFile(set, example, 0);
    if (example.size() != 35) {
        throw std::logic_error("the one-string message file is not 35 bytes");
    }
    out.Add("message_file", "one_string_35_bytes", Bytes(example));
    set.AddItem("empty.msg");
    common::TByteArray empty;
    // Item 1, empty.msg, has no strings, so this builds a file with no entries.
    textset::BuildMessageFile(set, empty, 1);
    out.Add("message_file", "no_entries", Bytes(empty));

    // Two words an entry: of three entries only the text offsets at words 1 and 5 are read.
    std::string shortEntries = gamegen::MessageFileBytes({"Hi", "Yo", "Ok"}, std::string(1, '\0'));
    // Byte 8 holds the words per entry. With 2 words over 3 entries there are 6 words, and the
    // reader takes word 1 of each group of four, which is words 1 and 5: (6 + 2) / 4 = 2 strings.
    shortEntries[8] = 2;
    out.Add("message_file", "two_words_an_entry", shortEntries);
    // Two entries sharing one text offset, and a raw byte pair behind a lead byte.
    std::string shared = gamegen::MessageFileBytes({"Same", "\x81\x05"
                                                            "x"},
                                                   std::string(1, '\0'));
    // This copies the lowest byte of entry 1's text word (16 + 16 + 4 = 36) over entry 0's (16 + 4
    // = 20). Entry 0's copy of that word at byte 28 is left as it was.
    shared[20] = shared[36];
    out.Add("message_file", "shared_offset", shared);
}

void AddTextFiles(TCorpusWriter& out, const std::map<std::string, std::string>& game,
                  const std::string& dir)
{
    // The two-item example: a.msg with Hello and a two-line text, b.msg without strings.
    TGameTextSet example(nullptr);
    example.AddItem("a.msg");
    example.AddString(0, u"Hello");
    example.AddString(0, u"Two\nlines");
    example.AddItem("b.msg");
    // The writer's own output of the two-item set. The next seed gives the same content by hand,
    // with a byte order mark and CRLF line ends.
    const std::string exampleText = TextFileOf(example, dir);
    out.Add("text_file", "two_items", exampleText);
    out.Add(
        "text_file", "two_items_utf8",
        "\xEF\xBB\xBF[@a.msg,2]\r\n\r\nHello\r\n{E}\r\n\r\nTwo\r\nlines\r\n{E}\r\n\r\n[@b.msg,0]"
        "\r\n\r\n");
    // The cases are a title line before the first header, a header with no count, a header with a
    // third field, a lone E9 byte (not valid UTF-8) in a name, and a last block with no newline
    // after {E}.
    out.Add(
        "text_file", "narrow_title_and_damage",
        "Title line\n[@a.msg]\n\nx\n{E}\ny\n{E}\n\n[@b.msg,1,remark]\n\n\n{E}\n\n[@c\xE9.msg,3]\n\n"
        "last\n{E}");
    out.Add("text_file", "unterminated_block", "[@a.msg,1]\n\nno end");
    out.Add("text_file", "unterminated_header", "[@a.msg,1\n\nx\n{E}\n\n");
    // The first header has a comma inside its name, and the second names #1 instead of a file.
    out.Add("text_file", "comma_in_name", "[@a,b.msg,1]\n\nx\n{E}\n\n[@#1,1]\n\ny\n{E}\n\n");

    TGameTextSet sample(nullptr);
    // Extracting writes the sample files into the same dir the text and optimize files use; their
    // names do not clash.
    ExtractSampleGame(sample, game, dir);
    out.Add("text_file", "sample_game", TextFileOf(sample, dir));

    // Optimized: the optimize data file and its text file.
    TGameTextSet linked(nullptr);
    linked.AddItem("a.msg");
    linked.AddString(0, u"Hello");
    linked.AddString(0, u"X");
    linked.AddItem("b.msg");
    linked.AddString(1, u"Y");
    // Hello is string 0 of a.msg and string 1 of b.msg, so optimizing has a duplicate across items
    // to link.
    linked.AddString(1, u"Hello");
    linked.Optimize(nullptr);
    const std::string linkedData = OptimDataOf(linked, dir);
    out.Add("text_file_optimized", "hello_linked", linkedData + Split + TextFileOf(linked, dir));
    out.Add("text_file_optimized", "three_strings_second_linked",
            "[@a.msg,3]\r\n1,a.msg,0\r\n\r\n" + Split +
                "[@a.msg,3]\n\nfirst\n{E}\n\nthird\n{E}\n\nextra\n{E}\n\n");
    // The data gives two items, and the text addresses the second one as #1 instead of by name.
    out.Add("text_file_optimized", "by_index",
            "[@a.msg,1]\r\n\r\n[@b.msg,2]\r\n0,a.msg,0\r\n\r\n" + Split +
                "[@#1,2]\n\nfilled\n{E}\n\n");
    // The text names c.msg, which the data does not have.
    out.Add("text_file_optimized", "unknown_item",
            "[@a.msg,1]\r\n\r\n" + Split + "[@c.msg,1]\n\nx\n{E}\n\n");
    // The plain text of the sample was already taken above, so the corpus gets both the plain and
    // the optimized form.
    sample.Optimize(nullptr);
    out.Add("text_file_optimized", "sample_game",
            OptimDataOf(sample, dir) + Split + TextFileOf(sample, dir));

    out.Add("optim_data", "hello_linked", linkedData);
    out.Add("optim_data", "sample_game", OptimDataOf(sample, dir));
    // The lines before any header, the negative and out-of-range numbers, the unknown item, the
    // $10, the negative count and the headers without @ or ] are all made by hand.
    out.Add(
        "optim_data", "odd_lines",
        "0,a.msg,0\r\n[@a.msg,3]\r\n5,a.msg,0\r\n-1,a.msg,0\r\n2,nowhere.msg,7\r\n1,a.msg,$10\r\n"
        "[@neg.msg,-2]\r\n0,a.msg,0\r\n[xname,1\r\n[@, 2]\r\n\r\n");
}

// The font of three glyphs 8 rows high: glyph 0 five pixels wide, glyph 1 absent, glyph 2 the
// same as glyph 0, which the file stores once: 298 bytes.
std::string ThreeGlyphFont()
{
    // The 298 bytes are a 268-byte header (height at byte 8, count at 10, then 128 two-byte map
    // entries from byte 12), 3 * 4 offset bytes, and one stored glyph of 2 + 8 rows * 2 bytes.
    fontdata::TFontState state;
    state.Chars.assign(3, fontdata::TCharRecord{});
    state.FontHeader.GlyphCount = 3;
    state.FontHeader.GlyphHeight = 8;
    // Every map entry starts at -1. Then 65 maps to glyph 0 and 66 to glyph 2, and no code maps to
    // glyph 1.
    for (std::int16_t& entry : state.FontHeader.AsciiMap) {
        entry = -1;
    }
    state.FontHeader.AsciiMap[65] = 0;
    state.FontHeader.AsciiMap[66] = 2;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Pixel values run through 0 to 3 only: (x + y) % 4.
            state.Chars[0].Pixels[y][x] = static_cast<std::uint8_t>((x + y) % 4);
        }
    }
    state.Chars[0].Width = 5;
    state.Chars[1].Empty = 1;
    // A whole-record copy makes glyph 2 identical to glyph 0, including its width.
    state.Chars[2] = state.Chars[0];
    const common::TByteArray file = fontdata::BuildFontFile(state);
    if (file.size() != 298) {
        throw std::logic_error("the three-glyph font is not 298 bytes");
    }
    return Bytes(file);
}

void PutU16(std::string& out, std::size_t pos, std::uint32_t value)
{
    // The value is stored little-endian and only its low 16 bits are kept, so 301 = 0x012D becomes
    // 2D 01. operator[] does no bounds check, so pos + 1 must lie inside out.
    out[pos] = static_cast<char>(value & 0xFF);
    out[pos + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::size_t pos, std::uint32_t value)
{
    // The low half goes first, so the four bytes are little-endian.
    PutU16(out, pos, value & 0xFFFF);
    PutU16(out, pos + 2, value >> 16);
}

void AddFonts(TCorpusWriter& out, const std::string& sampleFont)
{
    const std::string three = ThreeGlyphFont();
    out.Add("font_file", "three_glyphs_298_bytes", three);
    out.Add("font_file", "sample_font", common::ReadFileBytes(sampleFont));

    // Height 12, one glyph 5 pixels wide stored with 3 bytes a row, and glyph 300 sharing it.
    std::string font(268 + 4 * 301, '\0');
    font[8] = 12;
    PutU16(font, 10, 301);
    for (std::size_t n = 0; n < 128; ++n) {
        PutU16(font, 12 + 2 * n, 0xFFFF);
    }
    const auto block = static_cast<std::uint32_t>(font.size());
    // Both offsets point at 1472, where the one glyph block is appended: a width of 5, 3 bytes a
    // row, and 12 * 3 = 36 row bytes.
    PutU32(font, 268, block);
    PutU32(font, 268 + 4 * 300, block);
    font += '\x05';
    font += '\x03';
    for (int i = 0; i < 12 * 3; ++i) {
        // 0x1B * i is cut to its low byte, which gives varied row bytes for i up to 35.
        font += static_cast<char>(0x1B * i);
    }
    out.Add("font_file", "packed_wider_than_width", font);

    // Height 33: the largest cells; a glyph of width 64 and one of width 0.
    std::string tall(268 + 8, '\0');
    tall[8] = 33;
    PutU16(tall, 10, 2);
    // Glyph 0 starts at 276, just past the two offsets. It holds a width of 64 and 16 bytes a row,
    // then 33 * 16 = 528 row bytes.
    PutU32(tall, 268, static_cast<std::uint32_t>(tall.size()));
    tall += '\x40';
    tall += '\x10';
    tall += std::string(33 * 16, '\x55');
    // This offset is taken after glyph 0 is appended, so it is 276 + 2 + 528 = 806. There glyph 1
    // gets width 0 and 0 bytes a row.
    PutU32(tall, 272, static_cast<std::uint32_t>(tall.size()));
    tall += std::string(2, '\0');
    out.Add("font_file", "tall_cells", tall);
}

void AddPalettes(TCorpusWriter& out)
{
    const fontdata::TFontPalette palette = fontdata::DefaultFontPalette();
    const std::string act = Bytes(fontdata::PaletteToBytes(palette, fontdata::TPaletteFormat::Act));
    const std::string rgb = Bytes(fontdata::PaletteToBytes(palette, fontdata::TPaletteFormat::Rgb));
    out.Add("palette", "default_act", act);
    out.Add("palette", "default_rgb", rgb);
    // 47 bytes cover 15 whole triples (47 / 3 = 15), one short of the 48 bytes a colour table
    // reads.
    out.Add("palette", "short_act", act.substr(0, 47));
    out.Add("palette", "short_rgb", "\xFF\xFF\x00\x80" + rgb.substr(4, 27));
}

// A BMP file made by hand: file header, an information header of headerSize bytes, colour
// table and rows as given.
std::string HandBmp(std::uint32_t headerSize, std::int32_t width, std::int32_t height,
                    std::uint16_t bitCount, std::uint32_t compression, std::uint32_t colorsUsed,
                    const std::string& tableAndMasks, const std::string& rows)
{
    // Headers of any size other than 12 must be at least 36 bytes, since colorsUsed fills bytes 32
    // to 35. Larger headers keep their extra bytes zero.
    std::string info(headerSize, '\0');
    PutU32(info, 0, headerSize);
    if (headerSize == 12) {
        // A 12-byte core header holds width, height, planes and bit count as 16-bit fields, and
        // has no compression or colour count.
        PutU16(info, 4, static_cast<std::uint32_t>(width));
        PutU16(info, 6, static_cast<std::uint32_t>(height));
        PutU16(info, 8, 1);
        PutU16(info, 10, bitCount);
    } else {
        PutU32(info, 4, static_cast<std::uint32_t>(width));
        PutU32(info, 8, static_cast<std::uint32_t>(height));
        PutU16(info, 12, 1);
        PutU16(info, 14, bitCount);
        PutU32(info, 16, compression);
        PutU32(info, 20, static_cast<std::uint32_t>(rows.size()));
        PutU32(info, 32, colorsUsed);
    }
    std::string file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // For mono_8x2 the pixel offset is 14 + 40 + 8 = 62 and the file size is 62 + 8 = 70.
    const auto offset = static_cast<std::uint32_t>(14 + info.size() + tableAndMasks.size());
    PutU32(file, 2, static_cast<std::uint32_t>(offset + rows.size()));
    PutU32(file, 10, offset);
    return file + info + tableAndMasks + rows;
}

void AddBitmaps(TCorpusWriter& out, const std::string& threeGlyphFont)
{
    // One 16 x 16 glyph cell as the editor saves it: editor colours, then black.
    fontdata::TBitmap8 cell(16, 16);
    cell.ColorTable() = fontdata::ApplyPalette(fontdata::DefaultFontPalette());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // (x * y + x) % 4 keeps every index inside the first four colours.
            cell.Row(y)[std::size_t(x)] = static_cast<std::uint8_t>((x * y + x) % 4);
        }
    }
    out.Add("bmp", "cell_16x16", Bytes(cell.ToBmpFile()));
    // The table has two four-byte entries, and each one-byte row is padded to four bytes.
    out.Add("bmp", "mono_8x2",
            HandBmp(40, 8, 2, 1, 0, 0, std::string("\0\0\0\0\xFF\xFF\xFF\0", 8),
                    std::string("\xA5\0\0\0\x5A\0\0\0", 8)));
    // A negative height makes the rows top-down. Three pixels at 4 bits take 2 bytes, padded to 4.
    out.Add("bmp", "four_bit_3x3_top_down",
            HandBmp(40, 3, -3, 4, 0, 3,
                    std::string("\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0", 12),
                    std::string("\x01\x20\0\0\x12\x00\0\0\x21\x10\0\0", 12)));
    // Each row is two 3-byte pixels, padded from 6 to 8 bytes.
    out.Add("bmp", "true_color_2x2",
            HandBmp(40, 2, 2, 24, 0, 0, "",
                    std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16)));
    std::string masks(12, '\0');
    PutU32(masks, 0, 0x00FF0000);
    PutU32(masks, 4, 0x0000FF00);
    PutU32(masks, 8, 0x000000FF);
    // Compression 3 with a 40-byte header needs the three masks right after the header, which is
    // why they are passed as the table.
    out.Add("bmp", "bit_fields_40", HandBmp(40, 2, 1, 32, 3, 0, masks, std::string(8, '\x7F')));
    std::string v4 =
        HandBmp(108, 2, -1, 32, 3, 0, "", std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8));
    // In a 108-byte header the masks sit inside it at bytes 40, 44 and 48, each five bits wide:
    // bits 10 to 14, 5 to 9 and 0 to 4.
    PutU32(v4, 14 + 40, 0x7C00);
    PutU32(v4, 14 + 44, 0x03E0);
    PutU32(v4, 14 + 48, 0x001F);
    out.Add("bmp", "bit_fields_108_top_down", v4);
    out.Add("bmp", "core_header_2x2",
            HandBmp(12, 2, 2, 8, 0, 0, std::string(3 * 256, '\x40'),
                    std::string("\x01\x02\0\0\x03\x04\0\0", 8)));
    out.Add("bmp", "v5_header_8bit_5_colours",
            HandBmp(124, 3, 1, 8, 0, 5, std::string(20, '\x33'), std::string("\x00\x04\x07\0", 4)));

    // The sheet of the three-glyph font, at 8-pixel cells (byte 6 of the file header 0) for
    // 256 glyphs (byte 7: 56) and for 200 (byte 7: 0).
    fontdata::TFontState state;
    fontdata::LoadFont(state,
                       std::span(reinterpret_cast<const std::uint8_t*>(threeGlyphFont.data()),
                                 threeGlyphFont.size()));
    // Padding the glyph list to 256 default records gives the sheet a cell for every glyph.
    state.Chars.resize(256);
    std::string sheet = Bytes(
        glyphon::TransferSheet(state.Chars, 8, 8, fontdata::DefaultFontPalette()).ToBmpFile());
    sheet[6] = 0;
    sheet[7] = 56;
    out.Add("sheet_transfer", "three_glyph_sheet_256", sheet);
    // The same sheet bytes are reused, so the two seeds differ in byte 7 alone.
    sheet[7] = 0;
    out.Add("sheet_transfer", "three_glyph_sheet_200", sheet);
    std::string small = Bytes(cell.ToBmpFile());
    // The 16 x 16 cell gets the same byte 6 as the sheets.
    small[6] = 0;
    out.Add("sheet_transfer", "too_small", small);
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2. Any std::exception thrown while writing exits with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_corpus <corpus folder> <sample font file>\n");
        return 2;
    }
    try {
        TCorpusWriter out(argv[1]);
        const std::map<std::string, std::string> game = SampleGame();
        const std::string dir = TempDir();
        AddTables(out, game);
        AddMessageFiles(out, game);
        AddTextFiles(out, game, dir);
        AddFonts(out, argv[2]);
        AddPalettes(out);
        // The font is built again here. AddFonts keeps its copy to itself.
        AddBitmaps(out, ThreeGlyphFont());
        // The temporary folder is removed only after every step that writes into it has run.
        std::filesystem::remove_all(dir);
        std::printf("%d seed files written\n", out.Count());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_make_corpus: %s\n", error.what());
        return 1;
    }
    return 0;
}
