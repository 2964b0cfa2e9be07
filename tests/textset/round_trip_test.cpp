#include "common/encoding.h"
#include "tests/textset/text_set_fixture.h"
#include "textset/round_trip.h"

#include <atomic>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace textset::test {
namespace {

// The ways a caller may give the round trip a second thread: a real one, one that is done before
// the caller goes on (so that it surely takes its share of a small set), a task left to the wait
// (where the system has no thread to give), and none at all.
struct TBesideCase {
    const char* Label;
    TRunBeside Beside;
};

const std::vector<TBesideCase>& BesideCases()
{
    static const std::vector<TBesideCase> cases = {
        {"thread",
         [](std::function<void()> work) {
             return std::async(std::launch::async, std::move(work));
         }},
        {"done first",
         [](std::function<void()> work) {
             work();
             std::promise<void> done;
             done.set_value();
             return done.get_future();
         }},
        {"deferred",
         [](std::function<void()> work) {
             return std::async(std::launch::deferred, std::move(work));
         }},
        {"refused",
         [](std::function<void()>) -> std::future<void> {
             throw std::system_error(
                 std::make_error_code(std::errc::resource_unavailable_try_again));
         }},
    };
    return cases;
}

std::vector<std::string> Describe(const std::vector<TLostString>& lost)
{
    std::vector<std::string> lines;
    for (const TLostString& string : lost) {
        lines.push_back(std::to_string(string.Item) + "/" + std::to_string(string.Index) + ": " +
                        string.Reason);
    }
    return lines;
}

class RoundTripTest : public TextSetTest {
protected:
    RoundTripTest()
    {
        // Printable ASCII with braces (so that a text may read as a raw-byte escape or hold the
        // end mark), line feed, carriage return, and a second code for "A".
        UString table = u".format\n00!=\\0\n0A=\\n\n0D=\\r\n.normal\n";
        for (char16_t c = 0x20; c <= 0x7E; ++c) {
            const char hex[] = "0123456789ABCDEF";
            table += static_cast<char16_t>(hex[c >> 4]);
            table += static_cast<char16_t>(hex[c & 15]);
            table += u'=';
            table += c;
            table += u'\n';
        }
        table += u"80=A\n";
        LoadTable(table);
    }

    // Adds an item of count strings "<name> <j>", with texts put in at the given places.
    void AddStrings(const std::string& name, int count,
                    const std::vector<std::pair<int, UString>>& texts)
    {
        std::vector<UString> strings;
        for (int j = 0; j < count; ++j) {
            strings.push_back(common::Utf8ToUtf16(name + " " + std::to_string(j)));
        }
        for (const auto& [at, text] : texts) {
            strings[static_cast<std::size_t>(at)] = text;
        }
        AddItem(name, strings);
    }

    // The game bytes each string came from: what the table gives for its text, save where
    // replaced gives other bytes.
    void MakeOriginals(const std::vector<std::pair<std::pair<int, int>, std::string>>& replaced)
    {
        Bytes.clear();
        for (int i = 0; i < Set.ItemCount(); ++i) {
            Bytes.emplace_back();
            for (int j = 0; j < Set.Item(i).Count(); ++j) {
                common::TByteArray bytes;
                Set.ExportString(&bytes, Set.Item(i).Text(j), true);
                Bytes.back().emplace_back(bytes.begin(), bytes.end());
            }
        }
        for (const auto& [at, bytes] : replaced) {
            Bytes[static_cast<std::size_t>(at.first)][static_cast<std::size_t>(at.second)] = bytes;
        }
        Originals.clear();
        for (const auto& item : Bytes) {
            Originals.emplace_back(item.begin(), item.end());
        }
    }

    // The round trip run as the extract runs it: the own texts encoded on a thread beside while
    // the optimize data and the text are read back, then the comparison given beside. With
    // encodeLeft, that thread stops at once and the comparison encodes every string itself.
    std::vector<TLostString> CheckBeside(const std::string& text, bool optimized,
                                         const std::string& optimData, const TRunBeside& beside,
                                         bool encodeLeft = false)
    {
        TRoundTrip roundTrip(Set, Originals);
        std::atomic<bool> stop(encodeLeft);
        std::jthread encoding([&roundTrip, &stop] { roundTrip.EncodeOwnTexts(&stop); });
        const UString lfText = common::DecodeLfText(text);
        if (optimized) {
            roundTrip.LoadOptimData(optimData);
        }
        roundTrip.ReadText(lfText, optimized, optimData);
        encoding.join();
        return roundTrip.Check(lfText, optimized, optimData, beside);
    }

    std::vector<std::vector<std::string>> Bytes;
    std::vector<std::vector<std::string_view>> Originals;
};

// Losses in both halves of the set, each with its own reason, a break that the later strings of
// its item are blamed on, and linked strings (one to its parent by number, whose text the
// comparison beside cannot look up without the set's log) come out as the single-threaded round
// trip gives them, in item and string order, and nothing is logged.
TEST_F(RoundTripTest, ComparingBesideGivesTheSameLossesInTheSameOrder)
{
    AddStrings("a.msg", 40, {{3, u"A\rB"}, {39, u"{41}"}});
    AddStrings("b.msg", 30, {{0, u"two\nlines"}});
    AddStrings("c.msg", 35, {{10, u"x\n{E}y"}, {20, u"A\rB"}});
    AddStrings("d.msg", 25, {{5, u"[@d"}});
    AddStrings("e.msg", 40, {{0, u"A\rB"}, {39, u"{41}"}});
    for (const bool optimized : {false, true}) {
        SCOPED_TRACE(optimized ? "optimized" : "plain");
        if (optimized) {
            Set.Optimize(nullptr);
            // A link that names its parent by number, early enough that the task beside
            // compares several items before it.
            Set.SetLink(1, 20, "#2", 20);
        }
        MakeOriginals({{{1, 7}, "\x80"}, {{4, 30}, "\x80"}});
        const std::string text = Set.SaveTextToBytes();
        const std::string optimData = optimized ? Set.SaveOptimDataToBytes() : std::string();
        const std::vector<TLostString> expected =
            FindLostStrings(Set, text, optimized, optimData, Originals);
        bool first = false;
        bool last = false;
        for (const TLostString& string : expected) {
            first = first || string.Item == 0;
            last = last || string.Item == Set.ItemCount() - 1;
        }
        ASSERT_TRUE(first && last) << "losses in both halves of the set";
        for (const TBesideCase& c : BesideCases()) {
            SCOPED_TRACE(c.Label);
            EXPECT_EQ(Describe(CheckBeside(text, optimized, optimData, c.Beside)),
                      Describe(expected));
            EXPECT_EQ(Describe(CheckBeside(text, optimized, optimData, c.Beside, true)),
                      Describe(expected));
        }
        EXPECT_TRUE(Log.empty());
    }
}

// A lost string in the later half whose link leads to no item: the set logs its error once, from
// the thread that called the round trip, and the round trip fails as without a thread beside.
TEST_F(RoundTripTest, WhatTheSetLogsInTheLaterHalfIsLoggedOnceByTheCaller)
{
    AddStrings("a.msg", 20, {});
    AddStrings("b.msg", 20, {});
    AddStrings("c.msg", 20, {{2, u"A\rB"}});
    Set.Optimize(nullptr);
    Set.SetLink(2, 5, "nosuch.msg", 0);
    MakeOriginals({});
    const std::string text = Set.SaveTextToBytes();
    const std::string optimData = Set.SaveOptimDataToBytes();
    const std::string expected =
        ErrorOf([&] { FindLostStrings(Set, text, true, optimData, Originals); });
    ASSERT_EQ(expected, "FindItem: Not found!");
    const std::thread::id caller = std::this_thread::get_id();
    Set.SetLogProc([this, caller](const std::string& msg, std::uint8_t level) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        Log.push_back({msg, level});
    });
    for (const TBesideCase& c : BesideCases()) {
        SCOPED_TRACE(c.Label);
        Log.clear();
        EXPECT_EQ(ErrorOf([&] { CheckBeside(text, true, optimData, c.Beside); }), expected);
        EXPECT_EQ(Log.size(), 1U);
    }
}

// Optimize data that the build refuses, read beside the text's making, loses every string for
// the same reason as when it is read with the text, and logs nothing.
TEST_F(RoundTripTest, RefusedOptimizeDataReadBesideLosesEveryString)
{
    AddStrings("a.msg", 3, {});
    AddStrings("b.msg", 2, {{1, u"a.msg 0"}});
    Set.Optimize(nullptr);
    MakeOriginals({});
    const std::string text = Set.SaveTextToBytes();
    const std::string good = Set.SaveOptimDataToBytes();
    struct TCase {
        const char* Label;
        std::string OptimData;
    };
    const TCase cases[] = {
        {"count that is no number", "[@a.msg,x]\r\n"},
        {"more strings than the text holds", "[@a.msg,3]\r\n[@b.msg,2000]\r\n"},
        {"link index that is no number", good + "1x,a.msg,0\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::vector<TLostString> expected =
            FindLostStrings(Set, text, true, c.OptimData, Originals);
        ASSERT_EQ(expected.size(), 5U);
        EXPECT_EQ(expected[0].Reason,
                  "another string breaks the text file, so that the build refuses it");
        for (const TBesideCase& beside : BesideCases()) {
            SCOPED_TRACE(beside.Label);
            EXPECT_EQ(Describe(CheckBeside(text, true, c.OptimData, beside.Beside)),
                      Describe(expected));
        }
        EXPECT_TRUE(Log.empty());
    }
}

} // namespace
} // namespace textset::test
