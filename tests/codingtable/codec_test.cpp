/*
 * Tests how the coding table turns bytes into text and back: byte mask parsing, decoding with
 * ImportText, encoding with ExportString, and the StopData and TextToBytes lookups. CodecTest
 * loads entries through the fixture's LoadLines and wraps the two directions in its Decode and
 * Encode helpers, while ByteMaskTest sets other masks on a table whose log is recorded. Entries
 * are searched in table order, so the first match wins in both directions. Each failure case
 * expects an ECreateError and exactly one level-3 line in Log.
 */
#include "codingtable/byte_mask.h"
#include "codingtable/table.h"
#include "common/encoding.h"
#include "common/errors.h"
#include "common/line_list.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

namespace codingtable {
namespace {

using common::ECreateError;
using testing_support::TableTest;
using testing_support::TLogLine;

// Builds a lead-byte set holding every byte from 0x80 to 0xFF. Under it, a high byte that starts
// no matching entry is written raw and takes the byte after it raw as well.
TLeadBytes HighLeadBytes()
{
    TLeadBytes lead;
    // The counter is an int because a byte-sized counter would wrap at 0xFF and the loop would
    // never end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        lead.set(static_cast<std::size_t>(b));
    }
    return lead;
}

// A table with the system's byte mask, loaded from lines.
class CodecTest : public TableTest {
protected:
    // Every CodecTest starts from the mask "{%2x}", so a raw byte decodes as text such as "{81}",
    // which is what the expected strings below assume.
    CodecTest() { Table.SetByteMask(u"{%2x}"); }

    // Collects ImportText's three results: the appended text, the byte count it returns, and the
    // stop flag it reports through a pointer.
    struct TDecoded {
        UString Text;
        std::size_t Consumed = 0;
        bool Stopped = false;
    };

    // A maxLen of 0 means no length limit, and an empty lead set means no byte is a lead byte.
    TDecoded Decode(const TByteArray& bytes, int maxLen = 0, const TLeadBytes& lead = {})
    {
        TDecoded out;
        out.Consumed =
            Table.ImportText(bytes.data(), bytes.size(), out.Text, lead, maxLen, &out.Stopped);
        return out;
    }

    TByteArray Encode(const UString& text, bool addStop = false)
    {
        TByteArray bytes;
        // The array starts empty, so the count ExportString returns must equal its size. The
        // helper checks this on every call.
        const std::size_t written = Table.ExportString(&bytes, text, addStop);
        EXPECT_EQ(written, bytes.size());
        return bytes;
    }
};

TEST(ByteMask, ParsesMasks)
{
    struct TCase {
        UString Mask;
        UString Prefix;
        std::int32_t Width;
        std::uint8_t Kind;
        UString Suffix;
        UString Format;
    };
    // A missing width and "%0x" both give 0, and the format repeats a width as its precision
    // ("%2x" gives "%2.2x"). The prefix turns "%%" into "%", while the suffix keeps the text as
    // written and the format doubles each of its "%" signs ("a%%b%2x%%" gives suffix "%%" and
    // format "...%%%%").
    const TCase cases[] = {
        {u"{%2x}", u"{", 2, MaskHex, u"}", u"{%2.2x}"},
        {u"%x", u"", 0, MaskHex, u"", u"%x"},
        {u"<%d>", u"<", 0, MaskDecimal, u">", u"<%d>"},
        {u"<%3d>", u"<", 3, MaskDecimal, u">", u"<%3.3d>"},
        {u"[%0x]", u"[", 0, MaskHex, u"]", u"[%x]"},
        {u"[%c]", u"[", 0, MaskChar, u"]", u"[%c]"},
        {u"%%%x%", u"%", 0, MaskHex, u"%", u"%%%x%%"},
        {u"a%%b%2x%%", u"a%b", 2, MaskHex, u"%%", u"a%%b%2.2x%%%%"},
        {u"{%2x", u"{", 2, MaskHex, u"", u"{%2.2x"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Mask));
        TByteMaskParts parts;
        ASSERT_TRUE(ParseByteMask(c.Mask, parts));
        EXPECT_EQ(parts.Prefix, c.Prefix);
        EXPECT_EQ(parts.Width, c.Width);
        EXPECT_EQ(parts.Kind, c.Kind);
        EXPECT_EQ(parts.Suffix, c.Suffix);
        EXPECT_EQ(MakeByteFormat(parts), c.Format);
    }
}

// Byte masks other than the system's one, on a table with a recording log.
class ByteMaskTest : public TableTest {};

TEST_F(ByteMaskTest, InvalidByteMaskIsAnErrorAndChangesNothing)
{
    Table.SetByteMask(u"{%2x}");
    // The rejected masks are: empty, no specifier, a lone "%", a width with no kind, the unknown
    // kind q, a two-digit width, an uppercase X, and an escaped "%" with nothing after it.
    const UString invalid[] = {u"",      u"abc",    u"%",    u"{%2", u"{%q}",
                               u"{%2q}", u"{%22x}", u"{%X}", u"%%"};
    for (const UString& mask : invalid) {
        SCOPED_TRACE(testing::PrintToString(mask));
        Log.clear();
        EXPECT_THROW(Table.SetByteMask(mask), ECreateError);
        // The log line quotes the mask in its narrow form, and the three fields set by the earlier
        // valid mask stay as they were.
        EXPECT_EQ(Log,
                  (std::vector<TLogLine>{
                      {"Byte mask string is invalid! (" + common::Utf16ToNarrow(mask) + ")", 3}}));
        EXPECT_EQ(Table.ByteMask, u"{%2x}");
        EXPECT_EQ(Table.ByteFormat, u"{%2.2x}");
        EXPECT_EQ(Table.MaskWidth, 2);
    }
}

TEST_F(ByteMaskTest, RawBytesDecodeThroughTheMask)
{
    // A single entry keeps the table from being empty, which would throw. No tested byte matches
    // it, so every byte goes through the mask.
    Table.Table.push_back({u"A", {0x41}, false});
    struct TCase {
        UString Mask;
        std::uint8_t Byte;
        UString Text;
    };
    // Hex is written in uppercase, and "%x" adds no padding, so 0x0A gives "A". "<%3d>" pads 7 to
    // "<007>". "[%c]" gives the character the byte stands for in Windows-1252, so 0x80 becomes
    // U+20AC.
    const TCase cases[] = {
        {u"{%2x}", 0x0A, u"{0A}"},    {u"{%2x}", 0xFF, u"{FF}"}, {u"%x", 0x0A, u"A"},
        {u"<%3d>", 7, u"<007>"},      {u"<%d>", 200, u"<200>"},  {u"%%%x%", 0xAB, u"%AB%"},
        {u"[%c]", 0x80, u"[\u20AC]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Mask));
        Table.SetByteMask(c.Mask);
        UString text;
        const std::uint8_t data[] = {c.Byte};
        EXPECT_EQ(Table.ImportText(data, 1, text, {}, 0), 1u);
        EXPECT_EQ(text, c.Text);
    }
}

TEST_F(ByteMaskTest, EscapesEncodeBeforeEntries)
{
    // Every character that is no escape becomes the default byte 3F.
    Table.DefaultBytes = {0x3F};
    Table.Table.push_back({u"{", {0x7B}, false});
    struct TCase {
        UString Mask;
        UString Text;
        TByteArray Bytes;
    };
    const TCase cases[] = {
        {u"{%2x}", u"{0A}", {0x0A}},
        {u"{%2x}", u"{0a}{FF}", {0x0A, 0xFF}},
        {u"{%2x}", u"{0G}", {0x7B, 0x3F, 0x3F, 0x3F}},
        {u"{%2x}", u"{A}", {0x7B, 0x3F, 0x3F}},
        {u"{%2x}", u"{0A", {0x7B, 0x3F, 0x3F}},
        {u"{%2x}", u"{}", {0x7B, 0x3F}},
        {u"{%2x}", u"{123}", {0x7B, 0x3F, 0x3F, 0x3F, 0x3F}},
        {u"<%d>", u"<300><7><>", {0x2C, 0x07, 0x3F, 0x3F}},
        {u"<%d>", u"<1234>", {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F}},
        {u"<%3d>", u"<007><07>", {0x07, 0x3F, 0x3F, 0x3F, 0x3F}},
        {u"%x", u"41A", {0x41, 0x0A}},
        {u"%x", u"{", {0x7B}},
        {u"[%c]", u"[A][\u20AC][\u6F22]", {0x41, 0x80, 0x3F, 0x3F, 0x3F}},
        {u"[%c]", u"[]", {0x3F, 0x3F}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Mask + u" " + c.Text));
        Table.SetByteMask(c.Mask);
        TByteArray bytes;
        Table.ExportString(&bytes, c.Text, false);
        EXPECT_EQ(bytes, c.Bytes);
    }
}

TEST_F(CodecTest, DecodingTakesTheFirstMatchInTableOrder)
{
    // The entry 41 comes before 4142, so 41 42 decodes as "AB" rather than "X". Of two entries
    // with the same key, the first one wins.
    LoadLines(u"41=A\n4142=X\n42=B\n");
    EXPECT_EQ(Decode({0x41, 0x42}).Text, u"AB");
    LoadLines(u"4142=X\n41=A\n");
    EXPECT_EQ(Decode({0x41, 0x42, 0x41}).Text, u"XA");
    LoadLines(u"41=first\n41=second\n");
    EXPECT_EQ(Decode({0x41}).Text, u"first");
}

TEST_F(CodecTest, LeadByteTakesTheNextByteRaw)
{
    LoadLines(u"05=Q\n8140=K\n82=L\n");
    const TLeadBytes lead = HighLeadBytes();
    struct TCase {
        const char* Name;
        TByteArray Bytes;
        UString Text;
    };
    // For 81 05 05, no entry 8105 exists, so 81 and 05 are both written raw, and only the last 05
    // becomes Q. A lead byte that has its own entry, 82, decodes through that entry. A lone lead
    // byte at the end is written raw.
    const TCase cases[] = {
        {"unknown lead byte", {0x81, 0x05, 0x05}, u"{81}{05}Q"},
        {"known pair", {0x81, 0x40, 0x05}, u"KQ"},
        {"lead byte covered by an entry", {0x82, 0x05}, u"LQ"},
        {"raw pair of lead bytes", {0x83, 0x82, 0x82}, u"{83}{82}L"},
        {"lead byte at the end", {0x05, 0x81}, u"Q{81}"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecoded decoded = Decode(c.Bytes, 0, lead);
        EXPECT_EQ(decoded.Text, c.Text);
        EXPECT_EQ(decoded.Consumed, c.Bytes.size());
        EXPECT_FALSE(decoded.Stopped);
    }
    // Without a lead set, 81 is raw on its own and the 05 after it decodes normally.
    EXPECT_EQ(Decode({0x81, 0x05}).Text, u"{81}Q");
}

TEST_F(CodecTest, StopDataEndsTheString)
{
    // The "!" marks stop entries, and ".format" enables escapes such as "\0". The consumed count
    // includes the stop byte, and a stop entry's text is appended unless that text is a lone
    // U+0000.
    LoadLines(u".format\n48=H\n02!=\\0\nFF!=<end>\n");
    TDecoded decoded = Decode({0x48, 0x02, 0x48});
    EXPECT_EQ(decoded.Text, u"H");
    EXPECT_EQ(decoded.Consumed, 2u);
    EXPECT_TRUE(decoded.Stopped);

    decoded = Decode({0xFF, 0x48});
    EXPECT_EQ(decoded.Text, u"<end>");
    EXPECT_EQ(decoded.Consumed, 1u);
    EXPECT_TRUE(decoded.Stopped);

    // A plain U+0000 text in the middle of an entry's text is kept; only the lone one is silent.
    LoadLines(u".format\n01=a\\0\n02!=\\0\n");
    decoded = Decode({0x01, 0x02});
    EXPECT_EQ(decoded.Text, UString(u"a\0", 2));
}

TEST_F(CodecTest, DecodingStaysWithinTheData)
{
    // 02 is a stop entry with empty text, and 8140 is a two-byte entry that can be cut off at the
    // end of the data.
    LoadLines(u"8140=K\n02!=\n41=A\n");
    struct TCase {
        const char* Name;
        TByteArray Bytes;
        int MaxLen;
        UString Text;
        std::size_t Consumed;
        bool Stopped;
    };
    // The length limit is checked only between entries. With MaxLen 3, the second K brings the
    // count from 2 to 4 and decoding stops there. A trailing 81 cannot complete 8140, so it comes
    // out as "{81}".
    const TCase cases[] = {
        {"ends without stop", {0x41, 0x41}, 0, u"AA", 2, false},
        {"entry longer than the rest", {0x41, 0x81}, 0, u"A{81}", 2, false},
        {"empty data", {}, 0, u"", 0, false},
        {"max length is reached after a whole entry",
         {0x81, 0x40, 0x81, 0x40, 0x41},
         3,
         u"KK",
         4,
         false},
        {"max length exactly", {0x41, 0x41, 0x41}, 2, u"AA", 2, false},
        {"stop before max length", {0x41, 0x02, 0x41}, 5, u"A", 2, true},
        {"max length beyond the data", {0x41}, 9, u"A", 1, false},
        {"negative max length is no limit", {0x41, 0x41}, -1, u"AA", 2, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A copy of exactly the given size, so that the sanitizer sees any read past it.
        const auto data = std::make_unique<std::uint8_t[]>(c.Bytes.size());
        std::copy(c.Bytes.begin(), c.Bytes.end(), data.get());
        UString text;
        // The flag is preset to the opposite of the expected value, which proves ImportText writes
        // it on every call.
        bool stopped = !c.Stopped;
        EXPECT_EQ(Table.ImportText(data.get(), c.Bytes.size(), text, {}, c.MaxLen, &stopped),
                  c.Consumed);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(stopped, c.Stopped);
    }
}

TEST_F(CodecTest, DecodingAppendsToTheText)
{
    LoadLines(u"41=A\n");
    UString text = u"before:";
    const std::uint8_t data[] = {0x41, 0x00};
    // ImportText keeps the text already present, and 0x00 has no entry here, so it is written raw.
    EXPECT_EQ(Table.ImportText(data, 2, text, {}, 0), 2u);
    EXPECT_EQ(text, u"before:A{00}");
}

TEST_F(CodecTest, VeryLongTextsKeepTheirPlace)
{
    // Longer than any buffer the codec writes through.
    const UString longText(20000, u'x');
    Table.Table.push_back({u"A", {0x41}, false});
    Table.Table.push_back({longText, {0x42}, false});
    const UString expected = u"A" + longText + u"A";
    EXPECT_EQ(Decode({0x41, 0x42, 0x41}).Text, expected);
    EXPECT_EQ(Encode(expected), (TByteArray{0x41, 0x42, 0x41}));
}

TEST_F(CodecTest, DecodingAnEmptyTableIsAnError)
{
    UString text;
    const std::uint8_t data[] = {0x41};
    // Decoding with no entries throws before any byte is read.
    EXPECT_THROW(Table.ImportText(data, 1, text, {}, 0), ECreateError);
    EXPECT_EQ(Log, (std::vector<TLogLine>{{"TGameText.ImportText: Table does not loaded!", 3}}));
}

TEST_F(CodecTest, EncodingTakesTheFirstMatchInTableOrder)
{
    // Matching is not longest-first. With A listed before AB, "AB" encodes as 41 42. Once ABC is
    // listed first, "ABCAB" encodes as 51 50.
    LoadLines(u"41=A\n50=AB\n42=B\n51=ABC\n");
    EXPECT_EQ(Encode(u"AB"), (TByteArray{0x41, 0x42}));
    LoadLines(u"51=ABC\n50=AB\n41=A\n42=B\n");
    EXPECT_EQ(Encode(u"ABCAB"), (TByteArray{0x51, 0x50}));
    LoadLines(u"41=A\n61=A\n");
    EXPECT_EQ(Encode(u"A"), (TByteArray{0x41}));
}

TEST_F(CodecTest, EscapesWinOverEntries)
{
    // The mask escape "{41}" is read before any entry is tried, including entry 99 and the
    // single-character entries that could spell it out piece by piece.
    LoadLines(u".format\n99=\\{41}\n.normal\n7B={\n41=A\n31=1\n7D=}\n");
    EXPECT_EQ(Encode(u"{41}"), (TByteArray{0x41}));
}

TEST_F(CodecTest, UnknownCharactersBecomeDefaultBytes)
{
    LoadLines(u"41=A\n3F=?\n");
    // DefaultBytes is still empty here, so the unknown x adds no bytes. TextToBytes then sets the
    // default to the bytes of "?".
    EXPECT_EQ(Encode(u"AxA"), (TByteArray{0x41, 0x41}));
    Table.TextToBytes(u"?", Table.DefaultBytes);
    EXPECT_EQ(Table.DefaultBytes, (TByteArray{0x3F}));
    EXPECT_EQ(Encode(u"A\u6F22A"), (TByteArray{0x41, 0x3F, 0x41}));
}

TEST_F(CodecTest, EmptyTextsNeverMatchWhenEncoding)
{
    // Entry 20 has empty text. If it could match, it would come first at every position and
    // encoding would never move forward.
    LoadLines(u"20=\n41=A\n");
    EXPECT_EQ(Encode(u"A"), (TByteArray{0x41}));
}

TEST_F(CodecTest, StopDataIsAppendedOnRequest)
{
    // The first stop entry in table order is used, so 02 is never appended. An empty text with a
    // stop gives just the stop byte.
    LoadLines(u"41=A\n.format\n00!=\\0\n02!=<end>\n");
    EXPECT_EQ(Encode(u"", true), (TByteArray{0x00}));
    EXPECT_EQ(Encode(u"A", true), (TByteArray{0x41, 0x00}));
    EXPECT_EQ(Encode(u"A", false), (TByteArray{0x41}));
}

TEST_F(CodecTest, MissingStopDataIsAnErrorAfterTheText)
{
    LoadLines(u"41=A\n");
    TByteArray bytes;
    // The text's bytes are written before the stop search fails, and they stay in the array.
    EXPECT_THROW(Table.ExportString(&bytes, u"AA", true), ECreateError);
    EXPECT_EQ(bytes, (TByteArray{0x41, 0x41}));
    EXPECT_EQ(Log, (std::vector<TLogLine>{{"ExportString: Stop data not found!", 3}}));
}

TEST_F(CodecTest, EncodingNeedsADestination)
{
    LoadLines(u"41=A\n");
    EXPECT_THROW(Table.ExportString(nullptr, u"A", false), ECreateError);
    EXPECT_EQ(Log, (std::vector<TLogLine>{{"ExportString: Pointer does not assigned!", 3}}));
}

TEST_F(CodecTest, EncodingAppendsAndGrowsWithoutLimit)
{
    LoadLines(u"8140=K\n00!=\n");
    TByteArray bytes = {0xEE};
    const UString text(700000, u'K');
    // 700000 characters at two bytes each give 1400000 bytes, plus one stop byte, for 1400001
    // written. The 0xEE already in the array stays in front.
    EXPECT_EQ(Table.ExportString(&bytes, text, true), 1400001u);
    ASSERT_EQ(bytes.size(), 1400002u);
    EXPECT_EQ(bytes[0], 0xEE);
    EXPECT_EQ(bytes[1], 0x81);
    EXPECT_EQ(bytes[1400000], 0x40);
    EXPECT_EQ(bytes[1400001], 0x00);
}

TEST_F(CodecTest, StopDataSearch)
{
    LoadLines(u"41=A\n00!=\n42=B\n01!=\n");
    struct TCase {
        int From;
        int Index;
    };
    // The result is the index of the first stop entry at or after From (entries 1 and 3 here). A
    // start at or past the end returns -1 without logging, and only a negative start throws.
    for (const TCase c : {TCase{0, 1}, TCase{1, 1}, TCase{2, 3}, TCase{4, -1}, TCase{99, -1}}) {
        SCOPED_TRACE(c.From);
        EXPECT_EQ(Table.StopData(c.From), c.Index);
    }
    EXPECT_TRUE(Log.empty());
    EXPECT_THROW(Table.StopData(-1), ECreateError);
    EXPECT_EQ(Log, (std::vector<TLogLine>{{"StopData: Table out of bounds!", 3}}));
}

TEST_F(CodecTest, TextToBytesTakesTheFirstEqualText)
{
    // With no matching entry, TextToBytes copies DefaultBytes. It takes the first entry whose text
    // is equal, so 8140 wins over 3F. The comparison is case-sensitive, so "A" does not find "a".
    Table.DefaultBytes = {0xEE};
    TByteArray bytes;
    Table.TextToBytes(u"?", bytes);
    EXPECT_EQ(bytes, (TByteArray{0xEE}));
    LoadLines(u"8140=?\n3F=?\n61=a\n");
    Table.TextToBytes(u"?", bytes);
    EXPECT_EQ(bytes, (TByteArray{0x81, 0x40}));
    Table.TextToBytes(u"A", bytes);
    EXPECT_EQ(bytes, (TByteArray{0xEE}));
}

TEST_F(CodecTest, RoundTripThroughATableOfSingleAndDoubleByteCodes)
{
    LoadLines(u".format\n00!=\\0\n0A=\\n\n41=A\n42=B\n8140=\u3000\n889F=\u4E9C\n");
    // The bytes decode as A, newline, 889F, 8140, raw "{07}", B, and the stop 00. Encoding that
    // text with a stop turns "{07}" back into 07 and gives the same bytes.
    const TByteArray bytes = {0x41, 0x0A, 0x88, 0x9F, 0x81, 0x40, 0x07, 0x42, 0x00};
    const TDecoded decoded = Decode(bytes, 0, HighLeadBytes());
    EXPECT_EQ(decoded.Text, u"A\n\u4E9C\u3000{07}B");
    EXPECT_TRUE(decoded.Stopped);
    EXPECT_EQ(Encode(decoded.Text, true), bytes);
}

} // namespace
} // namespace codingtable
