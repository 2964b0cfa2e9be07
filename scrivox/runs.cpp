#include "scrivox/runs.h"

#include "common/errors.h"
#include "common/file_util.h"
#include "textlayout/text_layout.h"
#include "textset/game_text_set.h"
#include "textset/message_file.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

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

void RunExtract(const TCommandLine& commandLine, TConsole& console)
{
    {
        textset::TGameTextSet set(console.LogProc());
        set.LoadTableFromFile(commandLine.Table, false);
        const std::vector<std::string> names = ListMessageFiles(commandLine.Dir);
        if (names.empty()) {
            return;
        }
        for (const std::string& name : names) {
            console.WriteLine(name);
            set.AddItem(name);
            const std::string data = common::ReadFileBytes(commandLine.Dir + name);
            textset::ExtractMessageFile(set, reinterpret_cast<const std::uint8_t*>(data.data()),
                                        data.size());
        }
        if (commandLine.HasOptimizeData()) {
            console.WriteLine("Optimizing...");
            set.Optimize(console.ProgressFunc());
            set.SaveOptimData(commandLine.OptimizeData);
        }
        set.SaveTextToFile(commandLine.Text);
    }
    console.WriteLine("Done!");
}

void ReadTextAsBuilt(const TCommandLine& commandLine, TConsole& console, textset::TGameTextSet& set,
                     TBuildInput& reached)
{
    reached = TBuildInput::Table;
    set.LoadTableFromFile(commandLine.Table, false);
    console.WriteLine("Table loaded!");
    if (commandLine.HasOptimizeData()) {
        reached = TBuildInput::OptimizeData;
        set.LoadOptimData(commandLine.OptimizeData);
        console.WriteLine("Optimize data loaded!");
    }
    reached = TBuildInput::Text;
    set.LoadTextFromFile(commandLine.Text, commandLine.HasOptimizeData());
    console.WriteLine("Text loaded!");
    // Characters that no entry encodes become the game's question mark, or are left out when
    // the table has none.
    textlayout::UseQuestionMarkDefault(set);
    reached = TBuildInput::Done;
}

void RunBuild(const TCommandLine& commandLine, TConsole& console)
{
    {
        textset::TGameTextSet set(console.LogProc());
        TBuildInput reached = TBuildInput::Table;
        ReadTextAsBuilt(commandLine, console, set, reached);

        const int count = set.ItemCount();
        for (int i = 0; i < count; ++i) {
            if (!IsPlainFileName(set.Item(i).Name)) {
                throw common::ECreateError("Invalid message file name! (%s)", {set.Item(i).Name},
                                           console.LogProc());
            }
        }
        common::TByteArray buffer;
        for (int i = 0; i < count; ++i) {
            const std::string& name = set.Item(i).Name;
            console.WriteProgress(i, count, name);
            const std::size_t size = textset::BuildMessageFile(set, buffer, i);
            common::WriteFileAtomic(
                commandLine.Dir + name,
                std::string_view(reinterpret_cast<const char*>(buffer.data()), size));
        }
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
