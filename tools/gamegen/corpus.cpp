/*
 * Generates a large seeded corpus for measuring: a coding table of the stop byte, line break, 92
 * ASCII characters and two-byte codes for consecutive characters from U+4E00, plus message files
 * of random texts, a share of them copies. CorpusTableLines and EncodeCorpusText must keep the
 * same mapping through TwoByteCode. Every text comes from one generator, so the same options give
 * the same corpus, and changing the order or number of draws changes every later text.
 */
#include "tools/gamegen/corpus.h"

#include "common/encoding.h"
#include "common/file_util.h"
#include "tools/gamegen/message_writer.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace gamegen {

namespace {

// Printable ASCII less "@", "{" and "}", as in the sample game.
bool IsTableAscii(int c)
{
    return c >= 0x20 && c <= 0x7E && c != '@' && c != '{' && c != '}';
}

constexpr int AsciiEntries = 95 - 3;
// Two-byte codes map to consecutive characters from U+4E00.
constexpr char16_t FirstKanji = 0x4E00;

// The k-th two-byte code: lead bytes 81-9F then E0-EF, trail bytes 40-7E and 80-FC.
int TwoByteCode(int k)
{
    // There are 188 trail bytes per lead: 63 in 40-7E and 125 in 80-FC. For example, k = 200 gives
    // lead 0x82 and trail index 12, so the code is 0x824C.
    const int lead = k / 188;
    const int trailIndex = k % 188;
    const int leadByte = lead < 31 ? 0x81 + lead : 0xE0 + (lead - 31);
    const int trailByte = trailIndex < 63 ? 0x40 + trailIndex : 0x80 + (trailIndex - 63);
    return leadByte << 8 | trailByte;
}

int KanjiCount(int tableEntries)
{
    // The default 7000 leaves 7000 - 2 - 92 = 6906 codes. The bound is 47 leads (31 + 16) times
    // 188 trails, so tableEntries must lie in 95..8930.
    const int count = tableEntries - 2 - AsciiEntries;
    if (count < 1 || count > 47 * 188) {
        throw std::invalid_argument("table entries out of range");
    }
    return count;
}

// Plain modulo of the generator's output: the same numbers on every platform, unlike the
// standard distributions.
class TRandom {
public:
    explicit TRandom(std::uint32_t seed)
        : FEngine(seed)
    {
    }
    int Below(int n) { return static_cast<int>(FEngine() % static_cast<std::uint32_t>(n)); }

private:
    std::mt19937 FEngine;
};

// A text has one to eight words, split by a space or, one time in ten, a line break. A word is a
// colour code "{0F}{0x}" with x from 1 to 9 (1 in 20), 1-4 table characters (5 in 20), or 2-8
// lowercase letters that sometimes end in a mark (14 in 20).
std::u16string NewText(TRandom& random, int kanjiCount)
{
    std::u16string text;
    const int words = 1 + random.Below(8);
    for (int w = 0; w < words; ++w) {
        if (w > 0) {
            text += random.Below(10) == 0 ? u'\n' : u' ';
        }
        const int kind = random.Below(20);
        if (kind == 0) {
            text += u"{0F}{0";
            text += static_cast<char16_t>(u'1' + random.Below(9));
            text += u'}';
        } else if (kind < 6) {
            const int length = 1 + random.Below(4);
            for (int i = 0; i < length; ++i) {
                text += static_cast<char16_t>(FirstKanji + random.Below(kanjiCount));
            }
        } else {
            const int length = 2 + random.Below(7);
            for (int i = 0; i < length; ++i) {
                text += static_cast<char16_t>(u'a' + random.Below(26));
            }
            if (random.Below(6) == 0) {
                text += static_cast<char16_t>(u"!?.,"[random.Below(4)]);
            }
        }
    }
    return text;
}

} // namespace

std::vector<std::string> CorpusTableLines(int tableEntries)
{
    std::vector<std::string> lines = {".format", "00!=\\0", "01=\\n", ".normal"};
    for (int c = 0x20; c <= 0x7E; ++c) {
        if (IsTableAscii(c)) {
            char line[8];
            std::snprintf(line, sizeof line, "%02X=%c", c, c);
            lines.emplace_back(line);
        }
    }
    const int kanji = KanjiCount(tableEntries);
    for (int k = 0; k < kanji; ++k) {
        char key[8];
        std::snprintf(key, sizeof key, "%04X=", TwoByteCode(k));
        lines.push_back(
            key + common::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(FirstKanji + k))));
    }
    return lines;
}

std::vector<std::u16string> CorpusTexts(std::int64_t count, int duplicatePercent, int tableEntries,
                                        std::uint32_t seed)
{
    const int kanji = KanjiCount(tableEntries);
    TRandom random(seed);
    std::vector<std::u16string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        // While texts is empty the duplicate draw is skipped, so the first text is always new and
        // spends no number on that draw.
        if (!texts.empty() && random.Below(100) < duplicatePercent) {
            // Earlier strings are picked evenly, so copies spread over the whole corpus.
            const auto pick =
                static_cast<std::size_t>((static_cast<std::uint64_t>(random.Below(1 << 30)) << 20 |
                                          static_cast<std::uint64_t>(random.Below(1 << 20))) %
                                         texts.size());
            // The pick joins two draws into a 50-bit number, because one Below call stays under
            // 2^31; this lets the modulo reach every earlier index.
            texts.push_back(texts[pick]);
        } else {
            texts.push_back(NewText(random, kanji));
        }
    }
    return texts;
}

std::string EncodeCorpusText(const std::u16string& text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            bytes += '\x01';
        } else if (c == u'{' && i + 3 < text.size()) {
            // A raw byte: "{0F}" and "{0x}" only.
            bytes += static_cast<char>(text[i + 2] <= u'9' ? text[i + 2] - u'0'
                                                           : text[i + 2] - u'A' + 10);
            // Only the third character is read, as the low hex digit: "{0F}" gives 0x0F and "{07}"
            // gives 0x07. The loop's increment then steps past "}".
            i += 3;
        } else if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else {
            // The lead byte goes first, so U+4E00 becomes 0x81 0x40, matching its table line
            // "8140=".
            const int code = TwoByteCode(c - FirstKanji);
            bytes += static_cast<char>(code >> 8);
            bytes += static_cast<char>(code & 0xFF);
        }
    }
    return bytes;
}

TCorpusStats WriteCorpus(const std::string& dir, const TCorpusOptions& options)
{
    WriteFiles(dir, {{"corpus.tbl", Utf8TableFile(CorpusTableLines(options.TableEntries))}});
    const std::vector<std::u16string> texts =
        CorpusTexts(options.Strings, options.DuplicatePercent, options.TableEntries, options.Seed);
    TCorpusStats stats;
    stats.Strings = options.Strings;
    // The views point into texts, which stays unchanged from here on. Duplicates counts texts
    // equal to an earlier one, which can exceed the copies drawn when two new texts match.
    std::unordered_set<std::u16string_view> seen;
    for (const std::u16string& text : texts) {
        stats.Duplicates += seen.insert(text).second ? 0 : 1;
    }
    std::size_t next = 0;
    // With 10 strings in 3 files the files get 4, 3 and 3; next carries on across files.
    for (int f = 0; f < options.Files; ++f) {
        // The strings spread evenly; the first files take the remainder.
        const std::int64_t inFile =
            options.Strings / options.Files + (f < options.Strings % options.Files ? 1 : 0);
        std::vector<std::string> strings;
        for (std::int64_t s = 0; s < inFile; ++s, ++next) {
            strings.push_back(EncodeCorpusText(texts[next]));
            stats.TextUnits += static_cast<std::int64_t>(texts[next].size());
        }
        char name[24];
        std::snprintf(name, sizeof name, "m%04d.msg", f);
        // The stop is one 0 byte, the byte of the table's "00!=\\0" entry.
        const std::string bytes = MessageFileBytes(strings, std::string(1, '\0'));
        stats.MessageBytes += static_cast<std::int64_t>(bytes.size());
        WriteFiles(dir, {{name, bytes}});
    }
    return stats;
}

} // namespace gamegen
