#include "scrivox/runs.h"

#include "common/errors.h"
#include "common/file_util.h"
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
            console.WriteLine(name);
            set.AddItem(name);
            const std::string data = common::ReadFileBytes(commandLine.Dir + name);
            textset::ExtractMessageFile(set, reinterpret_cast<const std::uint8_t*>(data.data()),
                                        data.size());
        }
        // Both files are written in full before either replaces its old file, so a failed run
        // leaves the old pair together.
        common::TFileReplacement replacement;
        if (commandLine.HasOptimizeData()) {
            console.WriteLine("Optimizing...");
            set.Optimize(console.ProgressFunc());
            const std::string optimData = set.SaveOptimDataToBytes();
            try {
                replacement.Stage(commandLine.OptimizeData, optimData);
            } catch (const std::exception&) {
                throw common::ECreateError("Error saving file!", console.LogProc());
            }
        }
        replacement.Stage(commandLine.Text, set.SaveTextToBytes());
        replacement.Commit();
    }
    console.WriteLine("Done!");
}

std::vector<TMessageFileBytes> EncodeTextFile(const TCommandLine& commandLine, TConsole& console)
{
    RefuseClashingFiles(CommandLineFiles(commandLine), console.LogProc());
    textset::TGameTextSet set(console.LogProc());
    set.LoadTableFromFile(commandLine.Table, false);
    console.WriteLine("Table loaded!");
    if (commandLine.HasOptimizeData()) {
        set.LoadOptimData(commandLine.OptimizeData);
        console.WriteLine("Optimize data loaded!");
    }
    set.RefuseDamagedText = true;
    set.LoadTextFromFile(commandLine.Text, commandLine.HasOptimizeData());
    console.WriteLine("Text loaded!");
    // Characters that no entry encodes become the game's question mark, or are left out
    // when the table has none.
    common::TByteArray questionMark;
    set.TextToBytes(u"?", questionMark);
    set.DefaultBytes = questionMark;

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
    for (int i = 0; i < count; ++i) {
        const std::string& name = set.Item(i).Name;
        console.WriteProgress(i, count, name);
        const std::size_t size = textset::BuildMessageFile(set, buffer, i);
        files.push_back({name, std::string(reinterpret_cast<const char*>(buffer.data()), size)});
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
        const TCommandLine commandLine = ParseCommandLine(params);
        WriteBanner(console);
        switch (ChooseRun(commandLine)) {
        case TRunKind::Build:
            RunBuild(commandLine, console);
            break;
        case TRunKind::Extract:
            RunExtract(commandLine, console);
            break;
        case TRunKind::Usage:
            WriteUsage(console);
            break;
        }
        out.flush();
        return 0;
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
