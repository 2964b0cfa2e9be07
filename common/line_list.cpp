#include "common/line_list.h"

#include "common/encoding.h"
#include "common/file_util.h"
#include "common/unit_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// On x86-64 the text's units are joined eight at a time with SSSE3's byte shuffle, where the
// processor has it (every one of the last fifteen years does; it is asked at run time).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GT_JOIN_BLOCKS 1
#include <immintrin.h>
#endif

namespace common {

namespace {

template <typename Char>
std::vector<std::basic_string<Char>> SplitAt(std::basic_string_view<Char> text, bool lineSep)
{
    std::vector<std::basic_string<Char>> lines;
    std::size_t end = text.find(Char(0));
    if (end != std::basic_string_view<Char>::npos) {
        text = text.substr(0, end);
    }
    // Counting the lines first lets the vector be sized once: growing it by doubling would, for
    // a text of millions of lines, briefly hold twice the room the lines need.
    std::size_t count = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        Char c = text[k];
        if (c == Char('\r') || c == Char('\n') || (lineSep && static_cast<char32_t>(c) == 0x2028)) {
            ++count;
            k += (c == Char('\r') && k + 1 < text.size() && text[k + 1] == Char('\n')) ? 1 : 0;
        }
    }
    lines.reserve(count + 1);
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        Char c = text[i];
        bool isBreak =
            c == Char('\r') || c == Char('\n') || (lineSep && static_cast<char32_t>(c) == 0x2028);
        if (!isBreak) {
            ++i;
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        i += (c == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) ? 2 : 1;
        start = i;
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string out;
    out.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = bigEndian ? static_cast<char16_t>((b0 << 8) | b1)
                           : static_cast<char16_t>((b1 << 8) | b0);
    }
    return out;
}

// Editors also write UTF-16 without a byte order mark. Such text shows a zero byte in every
// other place for nearly all of its characters (ASCII, and most Latin), while narrow text ends
// at its first zero byte, so a text that starts with a zero byte beside a non-zero one, and
// keeps that pattern in most of its first units, is taken as UTF-16 of that byte order.
// Returns 0 for none, 1 for little endian, 2 for big endian.
int UnmarkedUtf16(std::string_view bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0) {
        return 0;
    }
    const bool little = bytes[0] != '\0' && bytes[1] == '\0';
    const bool big = bytes[0] == '\0' && bytes[1] != '\0';
    if (!little && !big) {
        return 0;
    }
    const std::size_t units = std::min<std::size_t>(bytes.size() / 2, 4096);
    std::size_t zeros = 0;
    for (std::size_t i = 0; i < units; ++i) {
        zeros += bytes[2 * i + (little ? 1 : 0)] == '\0' ? 1 : 0;
    }
    if (2 * zeros < units) {
        return 0;
    }
    return little ? 1 : 2;
}

// The byte order of UTF-16 text (0 for none, 1 for little endian, 2 for big endian) and where
// its units start, after a byte order mark.
int Utf16Order(std::string_view bytes, std::size_t& start)
{
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    start = 2;
    if (starts("\xFF\xFE")) {
        return 1;
    }
    if (starts("\xFE\xFF")) {
        return 2;
    }
    start = 0;
    return starts("\xEF\xBB\xBF") ? 0 : UnmarkedUtf16(bytes);
}

// The text of a file's bytes in the encoding the reading rules recognise, before it is split.
std::u16string DecodeText(std::string_view bytes)
{
    std::size_t start = 0;
    if (const int order = Utf16Order(bytes, start); order != 0) {
        return DecodeUtf16(bytes.substr(start), order == 2);
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        return Utf8ToUtf16(bytes.substr(3));
    }
    // The text ends at a NUL, so what follows one must not decide the code page of what comes
    // before it.
    return NarrowToUtf16(bytes.substr(0, bytes.find('\0')));
}

// Writes the size units that unit(i) gives to out with every line break made one LF, up to the
// first U+0000. Returns the units written. out may hold the units themselves: it never gets
// ahead of them.
template <typename TUnitAt>
std::size_t JoinLinesWithLf(std::size_t size, TUnitAt unit, char16_t* out)
{
    std::size_t written = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = unit(i);
        if (c > u'\r' && c != u'\u2028') {
            out[written++] = c;
        } else if (c == u'\0') {
            break;
        } else if (c == u'\r') {
            out[written++] = u'\n';
            i += i + 1 < size && unit(i + 1) == u'\n' ? 1 : 0;
        } else {
            out[written++] = c == u'\u2028' ? u'\n' : c;
        }
    }
    return written;
}

// UTF-16 units of the given byte order, in the machine's own order, written to out.
void LoadUnits(const char* bytes, std::size_t count, bool bigEndian, char16_t* out)
{
    std::memcpy(out, bytes, 2 * count);
    if (bigEndian != (std::endian::native == std::endian::big)) {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = static_cast<char16_t>(out[i] << 8 | out[i] >> 8);
        }
    }
}

#ifdef GT_JOIN_BLOCKS

// For each set of the eight units of a block that are dropped (bit k for unit k), the shuffle
// that moves the kept units to the front, in order.
constexpr std::array<std::array<std::uint8_t, 16>, 256> MakePackShuffles()
{
    std::array<std::array<std::uint8_t, 16>, 256> shuffles{};
    for (unsigned dropped = 0; dropped < 256; ++dropped) {
        unsigned to = 0;
        for (unsigned unit = 0; unit < 8; ++unit) {
            if ((dropped >> unit & 1U) == 0) {
                shuffles[dropped][2 * to] = static_cast<std::uint8_t>(2 * unit);
                shuffles[dropped][2 * to + 1] = static_cast<std::uint8_t>(2 * unit + 1);
                ++to;
            }
        }
        // What follows the kept units is never read; the last byte fills it.
        for (unsigned byte = 2 * to; byte < 16; ++byte) {
            shuffles[dropped][byte] = 15;
        }
    }
    return shuffles;
}

alignas(16) constexpr std::array<std::array<std::uint8_t, 16>, 256> PackShuffles =
    MakePackShuffles();

// One bit per 16-bit lane of a comparison's result.
__attribute__((target("ssse3"))) inline unsigned LaneBits(__m128i lanes)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lanes, _mm_setzero_si128())));
}

// The blocks of eight units at in that hold no U+0000, joined as JoinUnitsWithLf joins them, up
// to the first block that holds one or the last whole block; returns the units read, and adds
// those written to written. Each block is written whole at out + written, which never passes
// in + read: in place, it only overwrites units already read.
__attribute__((target("ssse3"))) std::size_t JoinBlocks(const char16_t* in, std::size_t count,
                                                        char16_t* out, std::size_t& written,
                                                        bool& afterCR)
{
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i separator = _mm_set1_epi16(static_cast<short>(u'\u2028'));
    const __m128i zero = _mm_setzero_si128();
    unsigned carry = afterCR ? 1U : 0U;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)) != 0) {
            break;
        }
        const __m128i isCR = _mm_cmpeq_epi16(units, cr);
        const unsigned crs = LaneBits(isCR);
        // The LF of a CR LF pair goes, the CR's own or the last block's.
        const unsigned dropped =
            LaneBits(_mm_cmpeq_epi16(units, lf)) & ((crs << 1 | carry) & 0xFFU);
        carry = crs >> 7;
        const __m128i toLF = _mm_or_si128(isCR, _mm_cmpeq_epi16(units, separator));
        units = _mm_or_si128(_mm_andnot_si128(toLF, units), _mm_and_si128(toLF, lf));
        units = _mm_shuffle_epi8(
            units, _mm_load_si128(reinterpret_cast<const __m128i*>(PackShuffles[dropped].data())));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), units);
        written += 8 - static_cast<std::size_t>(std::popcount(dropped));
    }
    afterCR = carry != 0;
    return i;
}

bool CanJoinBlocks()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}

#endif

// Moves the count units at in to out with every line break made one LF, up to the first U+0000,
// and returns the units written; ended tells whether a U+0000 was met (it is not written). out
// may be in itself or lie before it: a unit is always read before its place is written. Blocks
// of eight units are joined first where the processor can (JoinBlocks); after them, four
// plain units move as one word; a word that holds a break is taken unit by unit without a branch
// on the unit: a CR becomes LF and the LF after a CR is dropped, which keeps one LF of a CR LF
// pair, even one that spans two calls (afterCR carries whether the unit before was a CR).
std::size_t JoinUnitsWithLf(const char16_t* in, std::size_t count, char16_t* out, bool& afterCR,
                            bool& ended)
{
    // Reads at i, writes at written <= i.
    std::size_t i = 0;
    std::size_t written = 0;
    // Takes one unit; false at U+0000, which ends the text.
    auto step = [in, out, &i, &written, &afterCR]() {
        const char16_t c = in[i++];
        out[written] = c == u'\r' || c == u'\u2028' ? u'\n' : c;
        written += c == u'\n' && afterCR ? 0 : 1;
        afterCR = c == u'\r';
        return c != u'\0';
    };
    ended = false;
#ifdef GT_JOIN_BLOCKS
    static const bool blocks = CanJoinBlocks();
    if (blocks) {
        i = JoinBlocks(in, count, out, written, afterCR);
    }
#endif
    while (i + 4 <= count && !ended) {
        if (AllPlainUnits(in + i)) {
            std::memmove(out + written, in + i, 4 * sizeof(char16_t));
            i += 4;
            written += 4;
            afterCR = false;
        } else {
            ended = !(step() && step() && step() && step());
        }
    }
    while (i < count && !ended) {
        ended = !step();
    }
    // The U+0000 itself was written; it is not kept.
    return ended ? written - 1 : written;
}

// DecodeLfText for UTF-16 units (a trailing odd byte is dropped), before its last line is closed.
// The units pass through a small buffer, where they are put in the machine's order and joined, to
// be appended a buffer at a time: the output's room is reserved, never filled with zeros first,
// and its pages are written once.
std::u16string JoinUtf16WithLf(std::string_view units, bool bigEndian)
{
    constexpr std::size_t Block = 2048;
    const std::size_t size = units.size() / 2;
    std::u16string text;
    // A unit more for the LF that closes a last line without a break.
    text.reserve(size + 1);
    char16_t buffer[Block];
    bool afterCR = false;
    bool ended = false;
    for (std::size_t pos = 0; pos < size && !ended; pos += Block) {
        const std::size_t count = std::min(Block, size - pos);
        LoadUnits(units.data() + 2 * pos, count, bigEndian, buffer);
        text.append(buffer, JoinUnitsWithLf(buffer, count, buffer, afterCR, ended));
    }
    return text;
}

// A text read as DecodeLfText reads it ends with a line break.
void CloseLastLine(std::u16string& text)
{
    if (!text.empty() && text.back() != u'\n') {
        text += u'\n';
    }
}

} // namespace

std::vector<std::u16string> SplitLines(std::u16string_view text)
{
    return SplitAt(text, true);
}

std::vector<std::string> SplitLines(std::string_view text)
{
    return SplitAt(text, false);
}

void TUnicodeLines::LoadFromFile(const std::string& fileName)
{
    LoadFromBytes(ReadFileBytes(fileName));
}

std::u16string DecodeLfText(std::string_view bytes)
{
    std::size_t start = 0;
    std::u16string text;
    if (const int order = Utf16Order(bytes, start); order != 0) {
        // UTF-16, the text file's own encoding, is decoded and joined in one pass.
        text = JoinUtf16WithLf(bytes.substr(start), order == 2);
    } else {
        text = DecodeText(bytes);
        text.resize(JoinLinesWithLf(
            text.size(), [&text](std::size_t i) { return text[i]; }, text.data()));
    }
    CloseLastLine(text);
    return text;
}

std::u16string DecodeLfTextInPlace(std::u16string units, std::size_t byteCount)
{
    const std::string_view bytes(reinterpret_cast<const char*>(units.data()),
                                 std::min(byteCount, 2 * units.size()));
    std::size_t start = 0;
    const int order = Utf16Order(bytes, start);
    const bool native = (order == 1 && std::endian::native == std::endian::little) ||
                        (order == 2 && std::endian::native == std::endian::big);
    if (!native) {
        return DecodeLfText(bytes);
    }
    // The units are joined where they lie, behind the byte order mark when there is one; the
    // room the caller left past them takes the LF that may close the last line.
    bool afterCR = false;
    bool ended = false;
    const std::size_t first = start / 2;
    const std::size_t count = bytes.size() / 2 - first;
    units.resize(JoinUnitsWithLf(units.data() + first, count, units.data(), afterCR, ended));
    CloseLastLine(units);
    return units;
}

void TUnicodeLines::LoadFromBytes(std::string_view bytes)
{
    SetText(DecodeText(bytes));
}

std::string TUnicodeLines::SaveToBytes() const
{
    std::size_t units = 0;
    for (const auto& line : Lines) {
        units += line.size() + 2;
    }
    std::string out;
    out.reserve(2 + 2 * units);
    out += "\xFF\xFE";
    auto put = [&out](char16_t c) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    };
    for (const auto& line : Lines) {
        for (char16_t c : line) {
            put(c);
        }
        put(u'\r');
        put(u'\n');
    }
    return out;
}

void TUnicodeLines::SaveToFile(const std::string& fileName) const
{
    WriteFileAtomic(fileName, SaveToBytes());
}

std::u16string TUnicodeLines::Text() const
{
    std::size_t units = 0;
    for (const auto& line : Lines) {
        units += line.size() + 2;
    }
    std::u16string out;
    out.reserve(units);
    for (const auto& line : Lines) {
        out += line;
        out += u"\r\n";
    }
    return out;
}

void TUnicodeLines::SetText(std::u16string_view text)
{
    Lines = SplitLines(text);
}

void TNarrowLines::LoadFromFile(const std::string& fileName)
{
    LoadFromBytes(ReadFileBytes(fileName));
}

void TNarrowLines::LoadFromBytes(std::string_view bytes)
{
    SetText(bytes);
}

std::string TNarrowLines::SaveToBytes() const
{
    return Text();
}

void TNarrowLines::SaveToFile(const std::string& fileName) const
{
    WriteFileAtomic(fileName, SaveToBytes());
}

std::string TNarrowLines::Text() const
{
    std::string out;
    for (const auto& line : Lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void TNarrowLines::SetText(std::string_view text)
{
    Lines = SplitLines(text);
}

std::u16string WithLfBreaks(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n' && c != u'\u2028') {
            result += c;
            continue;
        }
        result += u'\n';
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
    }
    return result;
}

} // namespace common
