/*
 * Splits the program's parameters by position into a TCommandLine and picks the run from it.
 * ParseCommandLine reads every absent position as empty and gives "-c" four more slots before the
 * optimize data. ChooseRun then decides from the key and ParamCount, not from which fields are
 * empty.
 */
#include "scrivox/command_line.h"

#include "common/file_util.h"

namespace scrivox {

TCommandLine ParseCommandLine(const std::vector<std::string>& params)
{
    // Out-of-range positions read as empty, so a short list never indexes past its end.
    auto param = [&params](std::size_t i) { return i < params.size() ? params[i] : std::string(); };
    TCommandLine commandLine;
    commandLine.Key = param(0);
    commandLine.Dir = WithTrailingSeparator(param(1));
    commandLine.Table = param(2);
    commandLine.Text = param(3);
    if (commandLine.Key == "-c") {
        commandLine.FontFile = param(4);
        commandLine.Width = param(5);
        commandLine.Lines = param(6);
        commandLine.OptimizeData = param(7);
    } else {
        commandLine.OptimizeData = param(4);
    }
    // ChooseRun relies on this count: "-c dir table text" gives 4, so it is usage, not a check.
    commandLine.ParamCount = static_cast<int>(params.size());
    return commandLine;
}

std::string WithTrailingSeparator(const std::string& dir)
{
    // An empty dir stays empty, so file names then join the current directory.
    if (dir.empty() || common::IsPathSeparator(dir.back())) {
        return dir;
    }
    return dir + common::PathSeparator();
}

TRunKind ChooseRun(const TCommandLine& commandLine)
{
    if (commandLine.ParamCount < 4) {
        return TRunKind::Usage;
    }
    if (commandLine.Key == "-b") {
        return TRunKind::Build;
    }
    if (commandLine.Key == "-e") {
        return TRunKind::Extract;
    }
    // Six means the key plus dir, table, text, font and width; lines and optimize data may be left
    // off.
    if (commandLine.Key == "-c" && commandLine.ParamCount >= 6) {
        return TRunKind::Check;
    }
    return TRunKind::Usage;
}

} // namespace scrivox
