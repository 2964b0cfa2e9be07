// The decoder and encoder. The input is a table file, then the game bytes to decode, then
// optionally a byte mask, cut at the part marker. The indexed codec must give what the plain
// table walk gives, decoding and encoding alike; and with the entries that make a table
// reversible (texts that are not empty, hold no "{" and are no prefix of one another), encoding
// the decoded text must give back exactly the bytes that were decoded.
#include "codingtable/codec.h"
#include "codingtable/table.h"
#include "common/encoding.h"
#include "common/line_list.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>

namespace {

using codingtable::TLeadBytes;
using codingtable::TTable;
using codingtable::TTableRecord;
using common::TByteArray;
using common::UString;

const UString DefaultMask = u"{%2x}";

TLeadBytes GameLeadBytes()
{
    TLeadBytes bytes;
    for (std::size_t b = 0x80; b <= 0xFF; ++b) {
        bytes.set(b);
    }
    return bytes;
}

// Table lines without includes: lines that come from no file would resolve their names against
// the working directory.
void LoadLines(TTable& table, const fuzz::TBytes& bytes)
{
    common::TUnicodeLines lines;
    lines.LoadFromBytes(fuzz::AsChars(bytes));
    std::erase_if(lines.Lines, [](const UString& line) { return line.starts_with(u".include"); });
    table.LoadTable(&lines, false);
}

void CheckDecoding(TTable& table, const fuzz::TBytes& data, const TLeadBytes& leadBytes, int maxLen)
{
    UString fast;
    UString plain;
    bool fastStop = false;
    bool plainStop = false;
    const std::size_t fastUsed =
        table.ImportText(data.data(), data.size(), fast, leadBytes, maxLen, &fastStop);
    const std::size_t plainUsed = codingtable::ScanImportText(table, data.data(), data.size(),
                                                              plain, leadBytes, maxLen, &plainStop);
    FUZZ_CHECK(fastUsed == plainUsed);
    FUZZ_CHECK(fast == plain);
    FUZZ_CHECK(fastStop == plainStop);
    FUZZ_CHECK(fastUsed <= data.size());
    // Decoding ends at stop data, at the length asked for, or at the end of the data.
    FUZZ_CHECK(fastStop || fastUsed == data.size() ||
               (maxLen > 0 && fastUsed >= static_cast<std::size_t>(maxLen)));
}

void CheckEncoding(TTable& table, const UString& text)
{
    TByteArray fast;
    TByteArray plain;
    const std::size_t written = table.ExportString(&fast, text, false);
    codingtable::ScanExportText(table, text, plain);
    FUZZ_CHECK(written == fast.size());
    FUZZ_CHECK(fast == plain);

    TByteArray stopped;
    const int stop = table.StopData(0);
    try {
        table.ExportString(&stopped, text, true);
    } catch (const common::ECreateError&) {
        FUZZ_CHECK(stop < 0);
        return;
    }
    FUZZ_CHECK(stop >= 0);
    const TByteArray& stopBytes = table.Table[static_cast<std::size_t>(stop)].Bytes;
    FUZZ_CHECK(stopped.size() == fast.size() + stopBytes.size());
    FUZZ_CHECK(std::equal(fast.begin(), fast.end(), stopped.begin()));
    FUZZ_CHECK(std::equal(stopBytes.begin(), stopBytes.end(),
                          stopped.begin() + static_cast<std::ptrdiff_t>(fast.size())));
}

bool IsPrefixPair(const UString& a, const UString& b)
{
    return a.starts_with(b) || b.starts_with(a);
}

// The entries of table, in order, that keep decoding reversible.
void CopyReversibleEntries(const TTable& table, TTable& reversible)
{
    for (const TTableRecord& entry : table.Table) {
        if (entry.Text.empty() || entry.Text == std::u16string_view(u"\0", 1) ||
            entry.Text.find(u'{') != UString::npos) {
            continue;
        }
        const bool clashes = std::any_of(
            reversible.Table.begin(), reversible.Table.end(),
            [&](const TTableRecord& kept) { return IsPrefixPair(kept.Text, entry.Text); });
        if (!clashes) {
            reversible.Table.push_back(entry);
        }
    }
}

void CheckRoundTrip(const TTable& table, const fuzz::TBytes& data, const TLeadBytes& leadBytes)
{
    TTable reversible;
    reversible.SetByteMask(DefaultMask);
    CopyReversibleEntries(table, reversible);
    if (reversible.Table.empty()) {
        return;
    }
    UString text;
    bool stop = false;
    const std::size_t used =
        reversible.ImportText(data.data(), data.size(), text, leadBytes, 0, &stop);
    TByteArray encoded;
    reversible.ExportString(&encoded, text, false);
    FUZZ_CHECK(encoded.size() == used);
    FUZZ_CHECK(std::equal(encoded.begin(), encoded.end(), data.begin()));

    UString again;
    bool stopAgain = false;
    reversible.ImportText(encoded.data(), encoded.size(), again, leadBytes, 0, &stopAgain);
    FUZZ_CHECK(again == text);
    FUZZ_CHECK(stopAgain == stop);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    const std::vector<fuzz::TBytes> parts = fuzz::SplitInput(input, size, 3);
    const fuzz::TBytes data = parts.size() > 1 ? parts[1] : fuzz::TBytes();

    fuzz::TLogRecorder log;
    TTable table;
    table.SetLogProc(log.Proc());
    bool defaultMask = true;
    if (parts.size() > 2) {
        try {
            table.SetByteMask(common::NarrowToUtf16(fuzz::AsChars(parts[2])));
            defaultMask = table.ByteMask == DefaultMask;
        } catch (const common::ECreateError& error) {
            fuzz::CheckErrorLogged(error, log);
            table.SetByteMask(DefaultMask);
        }
    } else {
        table.SetByteMask(DefaultMask);
    }
    LoadLines(table, parts[0]);

    static const TLeadBytes gameLeadBytes = GameLeadBytes();
    const int maxLen = data.empty() ? 0 : data[0] % 8;
    if (table.Table.empty()) {
        UString text;
        try {
            table.ImportText(data.data(), data.size(), text, gameLeadBytes, 0);
            FUZZ_CHECK(false);
        } catch (const common::ECreateError& error) {
            fuzz::CheckErrorLogged(error, log);
        }
        return 0;
    }
    CheckDecoding(table, data, gameLeadBytes, 0);
    CheckDecoding(table, data, TLeadBytes(), maxLen);

    UString decoded;
    table.ImportText(data.data(), data.size(), decoded, gameLeadBytes, 0);
    // As the build run does: characters no entry encodes become the bytes of "?".
    table.TextToBytes(u"?", table.DefaultBytes);
    CheckEncoding(table, decoded);
    // Any text at all, with unpaired surrogates and mask look-alikes: the data as UTF-16.
    UString raw(data.size() / 2, u'\0');
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    CheckEncoding(table, raw);

    if (defaultMask) {
        CheckRoundTrip(table, data, gameLeadBytes);
        CheckRoundTrip(table, data, TLeadBytes());
    }
    return 0;
}
