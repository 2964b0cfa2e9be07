#include "codingtable/codec.h"
#include "codingtable/codec_index.h"
#include "codingtable/table.h"
#include "table_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <random>

namespace codingtable {
namespace {

using testing_support::TableTest;

// Random tables built to make the index work hard: few distinct units so that keys overlap and
// share prefixes, mixed key lengths, duplicate keys, stop entries, silent stop texts, entries
// with empty keys, and sometimes wide alphabets and many entries so that nodes fan out.
class TRandomCodec {
public:
    explicit TRandomCodec(std::uint32_t seed)
        : FRandom(seed)
    {
    }

    void FillTable(TTable& table)
    {
        const bool wide = Chance(4);
        FByteAlphabet.clear();
        FTextAlphabet = u"ab{}0A1<>%";
        if (wide) {
            for (int b = 0; b < 256; ++b) {
                FByteAlphabet.push_back(static_cast<std::uint8_t>(b));
            }
            for (char16_t c = u'\u4E00'; c < u'\u4E30'; ++c) {
                FTextAlphabet += c;
            }
        } else {
            FByteAlphabet = {0x00, 0x01, 0x02, 0x41, 0x7B, 0x80, 0x81, 0xFF};
        }
        const std::size_t count = wide ? Below(1500) + 100 : Below(40) + 1;
        for (std::size_t i = 0; i < count; ++i) {
            TTableRecord entry;
            entry.Bytes = RandomBytes(Below(4));
            entry.Text = Chance(12) ? UString(1, u'\0') : RandomText(Below(4));
            entry.Stop = Chance(10);
            // Repeat an earlier key now and then: the earlier entry must keep winning.
            if (i > 0 && Chance(8)) {
                const TTableRecord& earlier = table.Table[Below(i)];
                if (Chance(2)) {
                    entry.Bytes = earlier.Bytes;
                } else {
                    entry.Text = earlier.Text;
                }
            }
            table.Table.push_back(std::move(entry));
        }
        static const UString masks[] = {u"{%2x}", u"%x", u"<%d>", u"{%c}", u"%%%1x", u"&#%3d;"};
        table.SetByteMask(masks[Below(std::size(masks))]);
        table.DefaultBytes = RandomBytes(Below(3));
    }

    std::vector<std::uint8_t> RandomBytes(std::size_t size)
    {
        std::vector<std::uint8_t> bytes(size);
        for (auto& b : bytes) {
            b = FByteAlphabet[Below(FByteAlphabet.size())];
        }
        return bytes;
    }

    UString RandomText(std::size_t size)
    {
        UString text;
        while (text.size() < size) {
            if (Chance(6)) {
                // Escape-like pieces, complete or not.
                static const UString pieces[] = {u"{0A}", u"{FF}", u"{G1}",   u"<300>",
                                                 u"{A",   u"%1",   u"&#065;", u"&#65;"};
                text += pieces[Below(std::size(pieces))];
            } else {
                text += FTextAlphabet[Below(FTextAlphabet.size())];
            }
        }
        return text;
    }

    TLeadBytes RandomLeadBytes()
    {
        TLeadBytes lead;
        if (Chance(2)) {
            for (std::size_t b = 0x80; b < 0x100; ++b) {
                lead.set(b);
            }
        } else if (Chance(2)) {
            for (std::size_t b = 0; b < 0x100; ++b) {
                lead.set(b, Chance(4));
            }
        }
        return lead;
    }

    std::size_t Below(std::size_t n)
    {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(FRandom);
    }
    bool Chance(std::size_t oneIn) { return Below(oneIn) == 0; }

private:
    std::mt19937 FRandom;
    std::vector<std::uint8_t> FByteAlphabet;
    UString FTextAlphabet;
};

// Decodes data and encodes texts with the index and with the plain scan; all must agree.
void ExpectSameAsTheScan(TTable& table, const std::vector<std::uint8_t>& data,
                         const TLeadBytes& lead, int maxLen, const std::vector<UString>& texts)
{
    // Exactly sized, so that the sanitizer catches any read past the end.
    const auto bytes = std::make_unique<std::uint8_t[]>(data.size());
    std::copy(data.begin(), data.end(), bytes.get());
    UString fast = u"<";
    UString plain = u"<";
    bool fastStopped = false;
    bool plainStopped = false;
    const std::size_t fastLength =
        table.ImportText(bytes.get(), data.size(), fast, lead, maxLen, &fastStopped);
    const std::size_t plainLength =
        ScanImportText(table, bytes.get(), data.size(), plain, lead, maxLen, &plainStopped);
    ASSERT_EQ(fastLength, plainLength);
    ASSERT_EQ(fast, plain);
    ASSERT_EQ(fastStopped, plainStopped);

    // The decoded text too, escapes and all.
    std::vector<UString> all = texts;
    all.push_back(fast.substr(1));
    for (const UString& text : all) {
        TByteArray fastBytes = {0xEE};
        TByteArray plainBytes = {0xEE};
        ASSERT_EQ(table.ExportString(&fastBytes, text, false),
                  ScanExportText(table, text, plainBytes));
        ASSERT_EQ(fastBytes, plainBytes);
    }
}

TEST(CodecIndex, AgreesWithTheTableOrderScan)
{
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        TRandomCodec random(seed);
        TTable table;
        random.FillTable(table);
        for (int round = 0; round < 8; ++round) {
            const TLeadBytes lead = random.RandomLeadBytes();
            const int maxLen = random.Chance(3) ? static_cast<int>(random.Below(12)) : 0;
            ExpectSameAsTheScan(table, random.RandomBytes(random.Below(80)), lead, maxLen,
                                {random.RandomText(random.Below(40))});
        }
    }
}

// Tables shaped like real ones: one-byte codes and two-byte codes behind ranges of first
// bytes, decoded in long runs. Around them the cases that must leave the direct lookups: a
// one-byte entry of a first byte listed before or after its two-byte entries, longer keys,
// stop entries, texts that are empty, U+0000 alone, two units long or longer, raw bytes and
// lead bytes, escapes, and the unit U+FFFF as a text.
class TCodeTableShape {
public:
    explicit TCodeTableShape(std::uint32_t seed)
        : FRandom(seed)
    {
    }

    void Fill(TTable& table)
    {
        // A few ranges of first bytes of two-byte codes, sometimes too many for range tests.
        std::vector<std::uint8_t> firsts;
        const std::size_t ranges = Below(6) + 1;
        for (std::size_t r = 0; r < ranges; ++r) {
            const std::size_t low = 0x80 + Below(120);
            for (std::size_t b = low; b < std::min<std::size_t>(low + Below(12) + 1, 256); ++b) {
                firsts.push_back(static_cast<std::uint8_t>(b));
            }
        }
        std::vector<TTableRecord> entries;
        for (std::size_t b = 0; b < 0x80; ++b) {
            if (!Chance(8)) {
                entries.push_back({SomeText(), {static_cast<std::uint8_t>(b)}, Chance(100)});
            }
        }
        for (std::uint8_t first : firsts) {
            for (std::size_t second = 0; second < 256; ++second) {
                if (Chance(3)) {
                    entries.push_back(
                        {SomeText(), {first, static_cast<std::uint8_t>(second)}, Chance(200)});
                }
            }
            if (Chance(12)) {
                entries.push_back({SomeText(), {first}, false});
            }
            if (Chance(30)) {
                entries.push_back({SomeText(), {first, Byte(), Byte()}, false});
            }
        }
        // Mostly in order, with some entries moved, so that shadowing goes both ways.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (Chance(10)) {
                std::swap(entries[i], entries[Below(entries.size())]);
            }
        }
        for (TTableRecord& entry : entries) {
            table.Table.push_back(std::move(entry));
        }
        static const UString masks[] = {u"{%2x}", u"<%d>", u"%x", u"[%c]"};
        table.SetByteMask(masks[Below(std::size(masks))]);
        table.DefaultBytes = {0x3F};
    }

    // Keys of random entries one after another, now and then a random byte.
    std::vector<std::uint8_t> Data(const TTable& table, std::size_t size)
    {
        std::vector<std::uint8_t> data;
        while (data.size() < size) {
            if (Chance(300)) {
                data.push_back(Byte());
                continue;
            }
            // Fewer stop entries, so that most strings run long.
            const TTableRecord& entry = table.Table[Below(table.Table.size())];
            if (!entry.Stop || Chance(4)) {
                data.insert(data.end(), entry.Bytes.begin(), entry.Bytes.end());
            }
        }
        return data;
    }

    // Texts of random entries one after another, now and then an escape or a stray character.
    UString Text(const TTable& table, std::size_t size)
    {
        static const UString pieces[] = {u"{41}", u"<65>", u"[A]", u"4", u"{", u"<", u"\uFFFF"};
        UString text;
        while (text.size() < size) {
            if (Chance(30)) {
                text += pieces[Below(std::size(pieces))];
            } else {
                text += table.Table[Below(table.Table.size())].Text;
            }
        }
        return text;
    }

    TLeadBytes LeadBytes()
    {
        TLeadBytes lead;
        for (std::size_t b = 0; b < 256; ++b) {
            lead.set(b, Chance(3));
        }
        return lead;
    }

    std::size_t Below(std::size_t n)
    {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(FRandom);
    }
    bool Chance(std::size_t oneIn) { return Below(oneIn) == 0; }

private:
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Below(256)); }

    UString SomeText()
    {
        switch (Below(200)) {
        case 0:
            return u"";
        case 1:
            return UString(1, u'\0');
        case 2:
            return u"ab";
        case 3:
            return u"longer";
        case 4:
            return u"\uFFFF";
        default:
            return UString(1, static_cast<char16_t>(0x4E00 + Below(3000)));
        }
    }

    std::mt19937 FRandom;
};

TEST(CodecIndex, AgreesWithTheTableOrderScanOnLongRunsOfCodes)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        TCodeTableShape shape(seed);
        TTable table;
        shape.Fill(table);
        for (int round = 0; round < 6; ++round) {
            const TLeadBytes lead = shape.Chance(2) ? shape.LeadBytes() : TLeadBytes{};
            const int maxLen = shape.Chance(4) ? static_cast<int>(shape.Below(300)) : 0;
            ExpectSameAsTheScan(table, shape.Data(table, shape.Below(500)), lead, maxLen,
                                {shape.Text(table, shape.Below(400))});
        }
    }
}

// Long keys over two units, so that keys share long prefixes, end inside one another's paths and
// part at every depth, and input that follows a key for a while and then leaves it.
TEST(CodecIndex, AgreesWithTheTableOrderScanOnLongSharedKeys)
{
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto below = [&random](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
        };
        TTable table;
        table.SetByteMask(u"{%2x}");
        const std::size_t count = below(30) + 1;
        for (std::size_t i = 0; i < count; ++i) {
            TTableRecord entry;
            const std::size_t length = below(4) == 0 ? below(3) + 1 : below(24) + 1;
            for (std::size_t k = 0; k < length; ++k) {
                entry.Bytes.push_back(below(3) == 0 ? 0x80 : 0x41);
                entry.Text += below(3) == 0 ? u'b' : u'a';
            }
            // Some entries repeat an earlier key or extend it.
            if (i > 0 && below(4) == 0) {
                const TTableRecord& earlier = table.Table[below(i)];
                entry.Bytes.insert(entry.Bytes.begin(), earlier.Bytes.begin(), earlier.Bytes.end());
                entry.Text.insert(0, earlier.Text);
            }
            entry.Stop = below(10) == 0;
            table.Table.push_back(std::move(entry));
        }
        table.DefaultBytes = {0x3F};
        for (int round = 0; round < 6; ++round) {
            // Pieces of keys, whole or cut short, one after another.
            std::vector<std::uint8_t> data;
            UString text;
            for (std::size_t piece = below(8); piece-- > 0;) {
                const TTableRecord& entry = table.Table[below(table.Table.size())];
                data.insert(data.end(), entry.Bytes.begin(),
                            entry.Bytes.begin() +
                                static_cast<std::ptrdiff_t>(below(entry.Bytes.size()) + 1));
                text += entry.Text.substr(0, below(entry.Text.size()) + 1);
            }
            ExpectSameAsTheScan(table, data, {}, 0, {text});
        }
    }
}

TEST(CodecIndex, RunsOfFirstBytesSplitIntoCodes)
{
    // Every byte from firstFrom up starts a two-byte code whose text is the unit of its two
    // bytes; lower bytes stand for themselves. A run of first bytes splits into pairs from
    // where it starts, so a run's length and where it meets a 64-byte block boundary decide
    // which bytes are second bytes. With firstFrom 0 every unit is some code's text.
    for (const std::size_t firstFrom : {std::size_t{0x80}, std::size_t{0x00}}) {
        TTable table;
        table.SetByteMask(u"{%2x}");
        for (std::size_t b = 0; b < firstFrom; ++b) {
            table.Table.push_back(
                {UString(1, static_cast<char16_t>(b)), {static_cast<std::uint8_t>(b)}});
        }
        for (std::size_t first = firstFrom; first < 0x100; ++first) {
            for (std::size_t second = 0; second < 0x100; ++second) {
                table.Table.push_back(
                    {UString(1, static_cast<char16_t>(first << 8 | second)),
                     {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)}});
            }
        }
        for (std::size_t offset = 0; offset < 2; ++offset) {
            for (const std::size_t run :
                 std::initializer_list<std::size_t>{1, 2, 3, 62, 63, 64, 65, 66, 127, 128, 129}) {
                SCOPED_TRACE(testing::Message() << "first bytes from " << firstFrom << ", offset "
                                                << offset << ", run " << run);
                std::vector<std::uint8_t> data(offset, 0x41);
                for (std::size_t i = 0; i < run; ++i) {
                    data.push_back(static_cast<std::uint8_t>(0x80 + (i * 37) % 0x80));
                }
                data.resize(data.size() + 70, 0x42);
                UString expected;
                for (std::size_t i = 0; i < data.size(); ++i) {
                    if (data[i] < firstFrom) {
                        expected += static_cast<char16_t>(data[i]);
                    } else if (i + 1 < data.size()) {
                        expected += static_cast<char16_t>(data[i] << 8 | data[i + 1]);
                        ++i;
                    } else {
                        expected += u"{42}";
                    }
                }
                UString text;
                EXPECT_EQ(table.ImportText(data.data(), data.size(), text, {}, 0), data.size());
                EXPECT_EQ(text, expected);
            }
        }
    }
}

TEST_F(TableTest, IndexFollowsChangesToTheTable)
{
    Table.SetByteMask(u"{%2x}");
    Table.Table.push_back({u"A", {0x41}, false});
    const std::uint8_t data[] = {0x41, 0x42};
    auto decode = [&] {
        UString text;
        Table.ImportText(data, 2, text, {}, 0);
        return text;
    };
    auto encode = [&](const UString& text) {
        TByteArray bytes;
        Table.ExportString(&bytes, text, false);
        return bytes;
    };
    EXPECT_EQ(decode(), u"A{42}");

    Table.Table.push_back({u"B", {0x42}, false});
    EXPECT_EQ(decode(), u"AB");
    EXPECT_EQ(encode(u"AB"), (TByteArray{0x41, 0x42}));

    Table.Table.insert(Table.Table.begin(), {u"X", {0x41, 0x42}, false});
    EXPECT_EQ(decode(), u"X");

    Table.Table.erase(Table.Table.begin());
    EXPECT_EQ(decode(), u"AB");

    // The same number of entries in the same storage: only TableChanged tells.
    Table.Table[1].Text = u"C";
    Table.Table[1].Bytes[0] = 0x41;
    Table.TableChanged();
    EXPECT_EQ(decode(), u"A{42}");
    EXPECT_EQ(encode(u"C"), (TByteArray{0x41}));

    // Reloading lines is seen even when count and storage stay the same.
    LoadLines(u"42=Y\n41=Z\n");
    EXPECT_EQ(decode(), u"ZY");
}

} // namespace
} // namespace codingtable
