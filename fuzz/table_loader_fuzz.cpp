// The table loader with includes. The input holds two table files, a.tbl and b.tbl, cut at the
// part marker; both go into a folder of their own and a.tbl is loaded as the top-level table.
// Either file may include either one (seeds do). The loaded entries must be those of each file's
// own lines with the entries of every included file spliced in where its include line stands,
// and a load must fail exactly when an include names a missing file or closes a loop.
#include "codingtable/table.h"
#include "common/encoding.h"
#include "common/file_util.h"
#include "common/line_list.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

using codingtable::TCodeTable;
using codingtable::TTable;
using common::UString;

const char* const FileNames[2] = {"a.tbl", "b.tbl"};

std::u16string_view Trimmed(std::u16string_view text)
{
    while (!text.empty() && text.front() <= u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() <= u' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The name of an include line, or nothing for any other line.
std::optional<std::string> IncludeName(const UString& line)
{
    if (line.empty() || line[0] != u'.') {
        return std::nullopt;
    }
    const auto wordEnd =
        std::find_if(line.begin(), line.end(), [](char16_t c) { return c <= u' '; });
    if (UString(line.begin(), wordEnd) != u".include") {
        return std::nullopt;
    }
    const std::u16string_view rest = line.size() > 9 ? std::u16string_view(line).substr(9) : u"";
    return common::Utf16ToNarrow(Trimmed(rest));
}

// Keeps every load inside the folder: an include may name a file beside the including one, but
// a path could reach any file of the machine (a device that never ends, among them).
bool StaysInFolder(const UString& line)
{
    const std::optional<std::string> name = IncludeName(line);
    return !name || name->find('/') == std::string::npos;
}

std::string WriteTableFile(const std::string& path, const fuzz::TBytes& input)
{
    common::TUnicodeLines lines;
    lines.LoadFromBytes(fuzz::AsChars(input));
    std::string bytes(fuzz::AsChars(input));
    if (!std::all_of(lines.Lines.begin(), lines.Lines.end(), StaysInFolder)) {
        std::erase_if(lines.Lines, [](const UString& line) { return !StaysInFolder(line); });
        bytes = lines.SaveToBytes();
    }
    fuzz::WriteBytes(path, bytes);
    return bytes;
}

std::size_t EntryCount(const std::vector<UString>& lines)
{
    common::TUnicodeLines list;
    list.Lines = lines;
    TTable table;
    table.LoadTable(&list, false);
    return table.Table.size();
}

TCodeTable Entries(const std::vector<UString>& lines)
{
    common::TUnicodeLines list;
    list.Lines = lines;
    TTable table;
    table.LoadTable(&list, false);
    return table.Table;
}

struct TReference {
    std::vector<UString> Lines[2];

    // The entries loading file f must give, or nothing when the load must fail. Built from loads
    // of plain line lists, so it shares no include handling with the loader.
    std::optional<TCodeTable> Expected(int f, std::vector<int>& open) const
    {
        if (std::find(open.begin(), open.end(), f) != open.end()) {
            return std::nullopt;
        }
        open.push_back(f);
        std::vector<UString> own;
        std::vector<std::pair<std::size_t, TCodeTable>> included;
        for (const UString& line : Lines[f]) {
            const std::optional<std::string> name = IncludeName(line);
            if (!name) {
                own.push_back(line);
                continue;
            }
            const int target = *name == FileNames[0] ? 0 : *name == FileNames[1] ? 1 : -1;
            if (target < 0) {
                return std::nullopt;
            }
            std::optional<TCodeTable> entries = Expected(target, open);
            if (!entries) {
                return std::nullopt;
            }
            // A prefix of the lines loads into a prefix of the entries: lines are read one by
            // one, and include lines do not touch the format mode.
            included.emplace_back(EntryCount(own), std::move(*entries));
        }
        open.pop_back();
        const TCodeTable ownEntries = Entries(own);
        TCodeTable result;
        std::size_t taken = 0;
        for (auto& [cut, entries] : included) {
            result.insert(result.end(), ownEntries.begin() + static_cast<std::ptrdiff_t>(taken),
                          ownEntries.begin() + static_cast<std::ptrdiff_t>(cut));
            result.insert(result.end(), entries.begin(), entries.end());
            taken = cut;
        }
        result.insert(result.end(), ownEntries.begin() + static_cast<std::ptrdiff_t>(taken),
                      ownEntries.end());
        return result;
    }
};

bool SameEntries(const TCodeTable& a, const TCodeTable& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.Text == y.Text && x.Bytes == y.Bytes && x.Stop == y.Stop;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<fuzz::TBytes> parts = fuzz::SplitInput(data, size, 2);
    static const std::string dir = [] {
        const std::string path = fuzz::ScratchFile("tables");
        std::filesystem::create_directory(path);
        return path;
    }();
    TReference reference;
    for (std::size_t f = 0; f < 2; ++f) {
        const std::string path = dir + "/" + FileNames[f];
        const std::string written =
            WriteTableFile(path, f < parts.size() ? parts[f] : fuzz::TBytes());
        common::TUnicodeLines lines;
        lines.LoadFromBytes(written);
        reference.Lines[f] = std::move(lines.Lines);
    }

    std::vector<int> open;
    const std::optional<TCodeTable> expected = reference.Expected(0, open);

    fuzz::TLogRecorder log;
    TTable table;
    table.SetLogProc(log.Proc());
    const std::string top = dir + "/" + FileNames[0];
    try {
        table.LoadTableFromFile(top, false);
    } catch (const common::ECreateError& error) {
        fuzz::CheckErrorLogged(error, log);
        FUZZ_CHECK(!expected);
        return 0;
    }
    FUZZ_CHECK(expected);
    FUZZ_CHECK(SameEntries(table.Table, *expected));
    // Every include put the including file's name back.
    FUZZ_CHECK(table.FileName == common::ExpandFileName(top));
    return 0;
}
