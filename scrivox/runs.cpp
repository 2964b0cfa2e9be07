#include "scrivox/runs.h"

#include "common/encoding.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "common/format.h"
#include "textlayout/text_layout.h"
#include "textset/game_text_set.h"
#include "textset/message_file.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace scrivox {

namespace fs = std::filesystem;

namespace {

bool HasMessageSuffix(const std::string& name)
{
    static constexpr std::string_view Suffix = ".msg";
    if (name.size() < Suffix.size()) {
        return false;
    }
    return std::equal(Suffix.begin(), Suffix.end(), name.end() - Suffix.size(), [](char a, char b) {
        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
    });
}

// Item names come from the text file or the optimize data file, which users edit and pass
// around; a name that is a path ("../x.msg", "/etc/x") would make the build write outside dir.
// Extracting only ever makes plain names, so the build takes nothing else.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
#ifdef _WIN32
        if (c == ':') {
            return true;
        }
#endif
        return c == '\0' || common::IsPathSeparator(c);
    });
}

[[noreturn]] void FailDirectory(const std::string& dir, const std::error_code& ec)
{
    throw common::EInOutError("cannot open directory \"" + dir + "\": " + ec.message());
}

} // namespace

std::vector<std::string> ListMessageFiles(const std::string& dir)
{
    const fs::path path = common::ToPath(dir.empty() ? std::string(".") : dir);
    std::error_code ec;
    fs::directory_iterator entries(path, ec);
    if (ec) {
        FailDirectory(dir, ec);
    }
    std::vector<std::string> names;
    for (; entries != fs::directory_iterator(); entries.increment(ec)) {
        std::error_code typeError;
        std::string name = common::FromPath(entries->path().filename());
        if (HasMessageSuffix(name) && entries->is_regular_file(typeError)) {
            names.push_back(std::move(name));
        }
    }
    if (ec) {
        FailDirectory(dir, ec);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void RefuseClashingFiles(const std::vector<TNamedFile>& files, const common::TLogProc& logProc)
{
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].Name.empty()) {
            continue;
        }
        const auto [found, added] = seen.try_emplace(common::FileKey(files[i].Name), i);
        if (!added) {
            const TNamedFile& first = files[found->second];
            throw common::ECreateError("The %s %s and the %s %s are the same file!",
                                       {first.Role, first.Name, files[i].Role, files[i].Name},
                                       logProc);
        }
    }
}

namespace {

// The files every run names on its command line.
std::vector<TNamedFile> CommandLineFiles(const TCommandLine& commandLine)
{
    std::vector<TNamedFile> files = {{"text file", commandLine.Text},
                                     {"coding table", commandLine.Table}};
    if (commandLine.HasOptimizeData()) {
        files.push_back({"optimize data file", commandLine.OptimizeData});
    }
    return files;
}

// The command line's files with the table's included files and the message files.
std::vector<TNamedFile> AllFiles(const TCommandLine& commandLine, const codingtable::TTable& table,
                                 const std::vector<std::string>& messageNames)
{
    std::vector<TNamedFile> files = CommandLineFiles(commandLine);
    for (std::size_t i = 1; i < table.LoadedFiles.size(); ++i) {
        files.push_back({"included table", table.LoadedFiles[i]});
    }
    for (const std::string& name : messageNames) {
        files.push_back({"message file", commandLine.Dir + name});
    }
    return files;
}

// Item names go into the text file's headers and the optimize data's lines, and must come back
// from them as they were.
void RefuseNameTheTextCannotCarry(const std::string& name, const common::TLogProc& logProc)
{
    const char* reason = nullptr;
    if (name.find_first_of(",]") != std::string::npos) {
        reason = "a comma or \"]\" ends the name in the text file";
    } else if (name.find_first_of("\r\n") != std::string::npos ||
               name.find("\xE2\x80\xA8") != std::string::npos) {
        reason = "a line break cuts the name in the text file";
    } else if (!name.empty() && name[0] == '#') {
        reason = "a name starting with \"#\" reads as an item number";
    } else if (common::Utf16ToNarrow(common::NarrowToUtf16(name)) != name) {
        reason = "its characters do not come back through the text file's encoding";
    }
    if (reason != nullptr) {
        throw common::ECreateError("The message file name %s cannot go into the text file: %s!",
                                   {name, reason}, logProc);
    }
}

// Why a string's text does not come back, in the translator's words.
std::string RoundTripReason(const textset::TGameTextSet& set, const common::UString& text,
                            const common::UString* readBack, bool readable)
{
    if (text.rfind(set.ItemPrefix, 0) == 0 ||
        text.rfind(set.StringsSeparator + set.ItemPrefix, 0) == 0) {
        return "it begins with \"" + common::Utf16ToNarrow(set.ItemPrefix) +
               "\", which the text file takes for the start of a message file";
    }
    if (text.find(set.StringsEndDelimiter) != common::UString::npos) {
        return "it holds the end mark \"" +
               common::Utf16ToNarrow(set.StringsEndDelimiter.substr(1)) +
               "\" at the start of a line, which the text file takes for the end of the string";
    }
    if (text.find(u'\r') != common::UString::npos) {
        return "it holds a carriage return, which the text file turns into a line break";
    }
    if (text.find(u'\u2028') != common::UString::npos) {
        return "it holds a line separator (U+2028), which the text file turns into a line break";
    }
    if (!readable) {
        return "another string breaks the text file, so that the build refuses it";
    }
    if (readBack == nullptr) {
        return "an earlier string breaks the text file, so that this one is lost";
    }
    if (*readBack != text) {
        return "the text file does not carry its text unchanged";
    }
    if (!set.MaskPrefix.empty() && text.find(set.MaskPrefix) != common::UString::npos) {
        return "the table gives other bytes for its text: it holds text that reads as a "
               "raw-byte escape, or two codes of the table share one text";
    }
    return "the table gives other bytes for its text: two codes of the table share one text, "
           "or the string ends with other stop data than the table's first";
}

void WarnAboutStringsThatDoNotComeBack(textset::TGameTextSet& set, const std::string& text,
                                       bool optimized, const std::string& optimData,
                                       const std::vector<std::vector<std::string_view>>& originals,
                                       TConsole& console)
{
    // The files as written, read back and encoded as the build will, without a word to the
    // console: what the build would say is summed up in the warnings below.
    textset::TGameTextSet back(nullptr);
    back.Table = set.Table;
    back.TableChanged();
    common::TByteArray questionMark;
    back.TextToBytes(u"?", questionMark);
    back.DefaultBytes = questionMark;
    bool readable = true;
    try {
        if (optimized) {
            back.LoadOptimDataFromBytes(optimData);
        }
        back.LoadTextFromBytes(text, optimized);
    } catch (const std::exception&) {
        readable = false;
    }
    std::unordered_map<std::string, int> backItems;
    for (int i = back.ItemCount() - 1; readable && i >= 0; --i) {
        backItems[back.Item(i).Name] = i;
    }
    std::int64_t lost = 0;
    common::TByteArray bytes;
    for (int i = 0; i < set.ItemCount(); ++i) {
        const textset::TGameText& item = set.Item(i);
        const auto found = backItems.find(item.Name);
        const int backItem = found == backItems.end() ? -1 : found->second;
        bool broken = false;
        for (int j = 0; j < item.Count(); ++j) {
            const common::UString* readBack = nullptr;
            bool same = false;
            if (backItem >= 0 && j < back.Item(backItem).Count() && !broken) {
                try {
                    readBack = &back.StringRef(backItem, j);
                    bytes.clear();
                    back.ExportString(&bytes, *readBack, true);
                    const std::string_view original =
                        originals[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                    same = original.size() == bytes.size() &&
                           std::equal(original.begin(), original.end(), bytes.begin(),
                                      [](char a, std::uint8_t b) {
                                          return static_cast<std::uint8_t>(a) == b;
                                      });
                } catch (const std::exception&) {
                    readBack = nullptr;
                }
            }
            if (same) {
                continue;
            }
            ++lost;
            const common::UString& original = set.StringRef(i, j);
            const std::string reason = RoundTripReason(set, original, readBack, readable);
            console.WriteLog(common::Format("%s, string %d will not come back as it was: %s",
                                            {item.Name, j, reason}),
                             common::WarningLevel);
            broken = broken || reason.find("text file") != std::string::npos;
        }
    }
    if (lost > 0) {
        console.WriteLog(common::Format("%d strings will not come back as they were when the "
                                        "text file is built",
                                        {lost}),
                         common::WarningLevel);
    }
}

} // namespace

void RunExtract(const TCommandLine& commandLine, TConsole& console)
{
    RefuseClashingFiles(CommandLineFiles(commandLine), console.LogProc());
    {
        textset::TGameTextSet set(console.LogProc());
        set.LoadTableFromFile(commandLine.Table, false);
        const std::vector<std::string> names = ListMessageFiles(commandLine.Dir);
        if (names.empty()) {
            return;
        }
        RefuseClashingFiles(AllFiles(commandLine, set, names), console.LogProc());
        for (const std::string& name : names) {
            RefuseNameTheTextCannotCarry(name, console.LogProc());
        }
        // The files' bytes stay for the round trip, which compares every string with them.
        std::vector<std::string> files;
        files.reserve(names.size());
        std::vector<std::vector<std::string_view>> originals(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            console.WriteLine(names[i]);
            set.AddItem(names[i]);
            files.push_back(common::ReadFileBytes(commandLine.Dir + names[i]));
            textset::ExtractMessageFile(set,
                                        reinterpret_cast<const std::uint8_t*>(files.back().data()),
                                        files.back().size(), &originals[i]);
        }
        // Both files are written in full before either replaces its old file, so a failed run
        // leaves the old pair together.
        common::TFileReplacement replacement;
        std::string optimData;
        if (commandLine.HasOptimizeData()) {
            console.WriteLine("Optimizing...");
            set.Optimize(console.ProgressFunc());
            optimData = set.SaveOptimDataToBytes();
            try {
                replacement.Stage(commandLine.OptimizeData, optimData);
            } catch (const std::exception&) {
                throw common::ECreateError("Error saving file!", console.LogProc());
            }
        }
        const std::string text = set.SaveTextToBytes();
        replacement.Stage(commandLine.Text, text);
        WarnAboutStringsThatDoNotComeBack(set, text, commandLine.HasOptimizeData(), optimData,
                                          originals, console);
        replacement.Commit();
    }
    console.WriteLine("Done!");
}

namespace {

// How many unlinked strings the optimize data may ask for: the text file's end marks (in any of
// the encodings it may come in) with some room, so that a count slightly off still reaches the
// text loader's precise message. A text file that cannot be read has no bound here; reading it
// fails later.
std::int64_t CountTextBlocks(const std::string& textFile)
{
    if (!common::FileExists(textFile)) {
        return textset::TGameTextSet::NoBudget;
    }
    const std::string bytes = common::ReadFileBytes(textFile);
    const std::string_view marks[] = {"{E}", std::string_view("{\0E\0}\0", 6),
                                      std::string_view("\0{\0E\0}", 6)};
    std::int64_t most = 0;
    for (const std::string_view mark : marks) {
        std::int64_t count = 0;
        for (std::size_t at = bytes.find(mark); at != std::string::npos;
             at = bytes.find(mark, at + 1)) {
            ++count;
        }
        most = std::max(most, count);
    }
    return most + 65536;
}

} // namespace

void ReadTextAsBuilt(const TCommandLine& commandLine, TConsole& console, textset::TGameTextSet& set,
                     TBuildInput& reached)
{
    RefuseClashingFiles(CommandLineFiles(commandLine), console.LogProc());
    reached = TBuildInput::Table;
    set.LoadTableFromFile(commandLine.Table, false);
    console.WriteLine("Table loaded!");
    if (commandLine.HasOptimizeData()) {
        reached = TBuildInput::OptimizeData;
        set.LoadOptimData(commandLine.OptimizeData, CountTextBlocks(commandLine.Text));
        console.WriteLine("Optimize data loaded!");
    }
    reached = TBuildInput::Text;
    set.RefuseDamagedText = true;
    set.LoadTextFromFile(commandLine.Text, commandLine.HasOptimizeData());
    console.WriteLine("Text loaded!");
    // Characters that no entry encodes become the game's question mark, or are left out when
    // the table has none.
    textlayout::UseQuestionMarkDefault(set);
    reached = TBuildInput::Done;
}

std::vector<TMessageFileBytes> EncodeTextFile(const TCommandLine& commandLine, TConsole& console)
{
    textset::TGameTextSet set(console.LogProc());
    TBuildInput reached = TBuildInput::Table;
    ReadTextAsBuilt(commandLine, console, set, reached);

    const int count = set.ItemCount();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        if (!IsPlainFileName(set.Item(i).Name)) {
            throw common::ECreateError("Invalid message file name! (%s)", {set.Item(i).Name},
                                       console.LogProc());
        }
        names.push_back(set.Item(i).Name);
    }
    RefuseClashingFiles(AllFiles(commandLine, set, names), console.LogProc());
    std::vector<TMessageFileBytes> files;
    files.reserve(static_cast<std::size_t>(count));
    common::TByteArray buffer;
    const codingtable::TEncodeCheck check(set);
    std::int64_t unencodable = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& name = set.Item(i).Name;
        console.WriteProgress(i, count, name);
        for (int j = 0; j < set.Item(i).Count(); ++j) {
            const common::UString missing = check.Unencodable(set.StringRef(i, j));
            if (!missing.empty()) {
                ++unencodable;
                console.WriteLog(common::Format("%s, string %d holds characters the table cannot "
                                                "encode: %s",
                                                {name, j, common::Utf16ToNarrow(missing)}),
                                 common::WarningLevel);
            }
        }
        const std::size_t size = textset::BuildMessageFile(set, buffer, i);
        files.push_back({name, std::string(reinterpret_cast<const char*>(buffer.data()), size)});
    }
    if (unencodable > 0) {
        console.WriteLog(common::Format("%d strings hold characters the table cannot encode; "
                                        "they are built with the table's question mark, or "
                                        "without those characters when it has none",
                                        {unencodable}),
                         common::WarningLevel);
    }
    return files;
}

void RunBuild(const TCommandLine& commandLine, TConsole& console)
{
    {
        const std::vector<TMessageFileBytes> files = EncodeTextFile(commandLine, console);
        // Every file is encoded before the first one is written, and written in full before the
        // first one replaces its old file.
        common::TFileReplacement replacement;
        for (const TMessageFileBytes& file : files) {
            replacement.Stage(commandLine.Dir + file.Name, file.Bytes);
        }
        replacement.Commit();
    }
    console.WriteLine("Done!");
}

int ScrivoxMain(const std::vector<std::string>& params, std::ostream& out, std::ostream& err)
{
    TConsole console(out);
    try {
        int status = 0;
        const TCommandLine commandLine = ParseCommandLine(params);
        WriteBanner(console);
        switch (ChooseRun(commandLine)) {
        case TRunKind::Build:
            RunBuild(commandLine, console);
            break;
        case TRunKind::Extract:
            RunExtract(commandLine, console);
            break;
        case TRunKind::Check:
            status = RunCheck(commandLine, console) ? 0 : 1;
            break;
        case TRunKind::Usage:
            WriteUsage(console);
            break;
        }
        out.flush();
        return status;
    } catch (const std::exception& error) {
        out.flush();
        err << common::DescribeError(error) << ConsoleLineEnd;
    } catch (...) {
        out.flush();
        err << "Exception" << ConsoleLineEnd;
    }
    err.flush();
    return 1;
}

} // namespace scrivox
