#pragma once

#include "scrivox/command_line.h"
#include "scrivox/console.h"

#include <ostream>
#include <string>
#include <vector>

namespace scrivox {

// The message files of dir (empty: the current directory): regular files, hidden ones
// included, whose name ends in ".msg" in any case, in ascending byte order of their names so
// that every machine reads them in the same order. A directory that cannot be read is
// common::EInOutError.
std::vector<std::string> ListMessageFiles(const std::string& dir);

// Decodes every message file of the directory into the text file, after linking duplicates and
// writing the optimize data file when one is named. The text file is written last, so an error
// on the way leaves an existing one whole. Errors pass through to the caller.
void RunExtract(const TCommandLine& commandLine, TConsole& console);

// Writes one message file per item of the text file (with the links of the optimize data file
// when one is named) into the directory. Each file is replaced whole or not at all; files built
// before an error stay. Errors pass through to the caller.
void RunBuild(const TCommandLine& commandLine, TConsole& console);

// The whole program: banner, then a run or the usage text. An error that ends the program is
// reported as one line on err. Returns the exit status.
int ScrivoxMain(const std::vector<std::string>& params, std::ostream& out, std::ostream& err);

} // namespace scrivox
