/*
 * Builds the sample game: a UTF-8 coding table with single-byte ASCII entries, an included UTF-16
 * table of two-byte symbol codes, and message files whose texts are encoded with the same mapping.
 * Symbols feeds both SymbolTableLines and TSampleEncoder, and the ASCII rule appears in both
 * GameTableLines and the encoder's constructor. A change to one must therefore be made in the
 * other so the texts still encode and read back. WriteFiles writes any list of generated files
 * into a directory.
 */
#include "tools/gamegen/sample_game.h"

#include "common/encoding.h"
#include "common/file_util.h"
#include "tools/gamegen/message_writer.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace gamegen {

namespace {

struct TSymbol {
    const char* Key;
    const char* Text;
};

// Two-byte codes of the included table, lead bytes 81 and 82 as in the game's font.
const TSymbol Symbols[] = {
    {"8140", "\u3000"}, {"8141", "\u3001"}, {"8142", "\u3002"}, {"8145", "\u30FB"},
    {"8160", "\u00E9"}, {"8161", "\u00E8"}, {"8162", "\u00E0"}, {"8163", "\u00E7"},
    {"8164", "\u00FC"}, {"8165", "\u00F6"}, {"8166", "\u00E4"}, {"8167", "\u00DF"},
    {"8168", "\u00F1"}, {"8169", "\u2026"}, {"816F", "\u2014"}, {"8175", "\u300C"},
    {"8176", "\u300D"}, {"819A", "\u2605"}, {"8199", "\u2606"}, {"81A8", "\u2192"},
    {"82A0", "\u3042"}, {"82A2", "\u3044"}, {"82A4", "\u3046"}, {"82A6", "\u3048"},
    {"82A8", "\u304A"},
};

// The message files, as text. "{XX}" is a raw byte the table does not know: 0F starts a
// colour code, 9F starts a two-byte glyph missing from the table.
const std::vector<std::pair<const char*, std::vector<const char*>>> Messages = {
    {"title.msg",
     {"Vantrel Chronicles", "New Game", "Continue", "Options", "Press START",
      "{0F}{03}Demo version{0F}{02}"}},
    {"town.msg",
     {"Welcome to Ashford!", "Yes", "No", "Would you like to rest?\nIt costs 10 gold.",
      "Save your progress?", "Caf\u00E9 Lune \u2014 open all night\u2026", "", "Yes",
      "{9F}{41}Strange rune{9F}{42}"}},
    {"battle.msg",
     {"An enemy appears!", "Attack", "Magic", "Run away", "Yes", "No", "You won!\nEXP +25", "",
      "\u300C\u3042\u3044\u3046\u3048\u304A\u300D"}},
    {"system.msg",
     {"Save your progress?", "Yes", "No", "Saving\u2026", "Saved.", "Load failed!", "Options",
      "Text speed: \u2605\u2605\u2605\u2606\u2606", "Continue"}},
};

std::vector<std::string> GameTableLines()
{
    std::vector<std::string> lines = {
        ". Coding table of the Vantrel sample game.",
        ". A line of a dot, a blank and a remark is a comment.",
        ".format",
        ". Stop data: the byte 00 ends every string and adds no text.",
        "00!=\\0",
        ". The byte 01 breaks the line.",
        "01=\\n",
        ".normal",
    };
    // Printable ASCII as itself, except "@", "{" and "}", which the game's font lacks (a "{" in
    // a text would also read as the start of a raw byte).
    for (int b = 0x20; b <= 0x7E; ++b) {
        // Skipping these three leaves 92 single-byte entries; TSampleEncoder's constructor skips
        // the same three.
        if (b == '@' || b == '{' || b == '}') {
            continue;
        }
        char line[8];
        std::snprintf(line, sizeof line, "%02X=%c", b, b);
        lines.emplace_back(line);
    }
    // symbols.tbl is the name SampleGameFiles gives the second table.
    lines.emplace_back(".include symbols.tbl");
    return lines;
}

std::vector<std::string> SymbolTableLines()
{
    std::vector<std::string> lines = {". Two-byte codes: punctuation, accented letters, kana."};
    for (const TSymbol& symbol : Symbols) {
        lines.push_back(std::string(symbol.Key) + "=" + symbol.Text);
    }
    return lines;
}

int HexValue(char c)
{
    // Accepts upper- or lowercase hex: clearing bit 0x20 turns 'f' into 'F', giving 15, and a
    // digit gives its own value. Other characters are not checked.
    return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10;
}

// Encodes sample text with the sample table: a character to its code, "{XX}" to a raw byte.
class TSampleEncoder {
public:
    TSampleEncoder()
    {
        FCodes[u'\n'] = std::string(1, '\x01');
        for (int b = 0x20; b <= 0x7E; ++b) {
            if (b != '@' && b != '{' && b != '}') {
                FCodes[static_cast<char16_t>(b)] = std::string(1, static_cast<char>(b));
            }
        }
        for (const TSymbol& symbol : Symbols) {
            std::string key = symbol.Key;
            std::string bytes;
            bytes += static_cast<char>(HexValue(key[0]) * 16 + HexValue(key[1]));
            bytes += static_cast<char>(HexValue(key[2]) * 16 + HexValue(key[3]));
            // For example, key "8163" becomes the bytes 0x81 0x63, stored under the first UTF-16
            // unit of the symbol's text.
            FCodes[common::Utf8ToUtf16(symbol.Text).at(0)] = bytes;
        }
    }

    std::string Encode(const std::string& utf8) const
    {
        const std::u16string text = common::Utf8ToUtf16(utf8);
        std::string bytes;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A "{XX}" group needs its closing brace three places on, so "{0F}{03}" gives the
            // bytes 0x0F 0x03. A lone "{" falls through to the lookup and throws, since "{" has no
            // entry.
            if (text[i] == u'{' && i + 3 < text.size() && text[i + 3] == u'}') {
                bytes += static_cast<char>(HexValue(static_cast<char>(text[i + 1])) * 16 +
                                           HexValue(static_cast<char>(text[i + 2])));
                i += 3;
                continue;
            }
            auto code = FCodes.find(text[i]);
            if (code == FCodes.end()) {
                throw std::logic_error("sample text has a character the table lacks: " + utf8);
            }
            bytes += code->second;
        }
        return bytes;
    }

private:
    std::map<char16_t, std::string> FCodes;
};

} // namespace

std::vector<TGeneratedFile> SampleGameFiles()
{
    std::vector<TGeneratedFile> files;
    files.push_back({"game.tbl", Utf8TableFile(GameTableLines())});
    files.push_back({"symbols.tbl", Utf16TableFile(SymbolTableLines())});
    // Each text becomes its encoded bytes, and an empty text gives an entry whose text string is
    // the stop byte alone. Message files follow the order of Messages, after the two tables.
    const TSampleEncoder encoder;
    for (const auto& [name, texts] : Messages) {
        std::vector<std::string> strings;
        for (const char* text : texts) {
            strings.push_back(encoder.Encode(text));
        }
        files.push_back({name, MessageFileBytes(strings, std::string(1, '\0'))});
    }
    return files;
}

void WriteFiles(const std::string& dir, const std::vector<TGeneratedFile>& files)
{
    if (!dir.empty()) {
        std::filesystem::create_directories(dir);
    }
    std::string prefix = dir;
    // The separator is added only when dir lacks one; with an empty dir the files are written by
    // their bare names, relative to the current directory.
    if (!prefix.empty() && !common::IsPathSeparator(prefix.back())) {
        prefix += common::PathSeparator();
    }
    for (const TGeneratedFile& file : files) {
        common::WriteFileAtomic(prefix + file.Name, file.Bytes);
    }
}

} // namespace gamegen
