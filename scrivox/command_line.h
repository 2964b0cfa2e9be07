#pragma once

#include <string>
#include <vector>

namespace scrivox {

// The parameters by position; an absent one reads as empty. Dir already ends with a separator
// unless it is empty (the current directory).
struct TCommandLine {
    std::string Key;
    std::string Dir;
    std::string Table;
    std::string Text;
    std::string OptimizeData;
    // The fit check's own parameters ("-c" only): font file, width and line limits as given.
    std::string FontFile;
    std::string Width;
    std::string Lines;
    // How many parameters were given, empty ones included.
    int ParamCount = 0;

    // The optimize data file counts as given when its parameter is not empty.
    bool HasOptimizeData() const { return !OptimizeData.empty(); }
};

enum class TRunKind { Usage, Extract, Build, Check };

// params are the parameters without the program name. For "-c" they are dir, table, text, font,
// width, lines and optimize data; for any other key dir, table, text and optimize data, and
// those after the fifth are ignored.
TCommandLine ParseCommandLine(const std::vector<std::string>& params);

// dir with the native separator appended, unless it is empty or already ends with a separator,
// so that file names can be put straight behind it.
std::string WithTrailingSeparator(const std::string& dir);

// "-b" or "-e" exactly (case-sensitive) with at least four parameters, or "-c" with at least six;
// anything else is usage.
TRunKind ChooseRun(const TCommandLine& commandLine);

} // namespace scrivox
