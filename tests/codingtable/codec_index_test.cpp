#include "codingtable/codec.h"
#include "codingtable/table.h"
#include "table_fixture.h"

#include <gtest/gtest.h>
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
            // Exactly sized, so that the sanitizer catches any read past the end.
            const std::vector<std::uint8_t> data = random.RandomBytes(random.Below(80));

            UString fast;
            UString plain;
            bool fastStopped = false;
            bool plainStopped = false;
            const std::size_t fastLength =
                table.ImportText(data.data(), data.size(), fast, lead, maxLen, &fastStopped);
            const std::size_t plainLength =
                ScanImportText(table, data.data(), data.size(), plain, lead, maxLen, &plainStopped);
            ASSERT_EQ(fastLength, plainLength);
            ASSERT_EQ(fast, plain);
            ASSERT_EQ(fastStopped, plainStopped);

            // Encode the decoded text (escapes and all) and a random text.
            for (const UString& text : {fast, random.RandomText(random.Below(40))}) {
                TByteArray fastBytes = {0xEE};
                TByteArray plainBytes = {0xEE};
                ASSERT_EQ(table.ExportString(&fastBytes, text, false),
                          ScanExportText(table, text, plainBytes));
                ASSERT_EQ(fastBytes, plainBytes);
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
