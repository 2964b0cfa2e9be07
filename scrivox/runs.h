#pragma once

#include "common/types.h"
#include "scrivox/command_line.h"
#include "scrivox/console.h"
#include "textset/game_text_set.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace scrivox {

// The message files of dir (empty: the current directory): regular files, hidden ones
// included, whose name ends in ".msg" in any case, in ascending byte order of their names so
// that every machine reads them in the same order. A directory that cannot be read is
// common::EInOutError.
std::vector<std::string> ListMessageFiles(const std::string& dir);

// A file the run reads or writes, with the role the messages name it by.
struct TNamedFile {
    std::string Role;
    std::string Name;
};

// Refuses files that are one file under two names (links and other spellings too): the first
// such pair is the error "The %s %s and the %s %s are the same file!". Empty names are skipped.
void RefuseClashingFiles(const std::vector<TNamedFile>& files, const common::TLogProc& logProc);

// Decodes every message file of the directory into the text file, after linking duplicates and
// writing the optimize data file when one is named. Neither file replaces its old one unless
// both were written in full. Errors pass through to the caller.
void RunExtract(const TCommandLine& commandLine, TConsole& console);

// How far ReadTextAsBuilt got: the input it was reading when it stopped, or Done.
enum class TBuildInput { Table, OptimizeData, Text, Done };

// Reads what the build encodes into set, after refusing files named twice: the table, the
// optimize data file when one is named and the text file, with the console lines of the build, and
// sets the bytes that characters without an entry become. The build and the fit check both read
// through here, so the check sees the strings the build would encode; a damaged text file is an
// error. reached tells which input an error came from. Errors pass through to the caller.
void ReadTextAsBuilt(const TCommandLine& commandLine, TConsole& console, textset::TGameTextSet& set,
                     TBuildInput& reached);

// Characters as a warning names them: a control character or a line or paragraph separator as
// its number (U+000A), so that the warning stays one line and shows what it names.
std::string ShownCharacters(std::u16string_view characters);

// Refuses, as the build does before it writes anything, a text whose message file names the
// build cannot write ("Invalid message file name! (%s)") or whose files clash with each other or
// with the command line's. Returns the names.
std::vector<std::string> RefuseNamesTheBuildCannotWrite(const TCommandLine& commandLine,
                                                        const textset::TGameTextSet& set,
                                                        const common::TLogProc& logProc);

// The build's reading and encoding: loads the table, the optimize data (when named) and the text
// file, refusing a damaged text file, and encodes every item into the bytes of its message file,
// printing the build's lines on the way. Hands each message file to sink as soon as it is encoded,
// with its name in the directory and its bytes (valid until the next call), after the warnings of
// its strings. Writes no file itself. Errors pass through to the caller.
void EncodeTextFile(
    const TCommandLine& commandLine, TConsole& console,
    const std::function<void(const std::string& name, std::string_view bytes)>& sink);

// Writes the files EncodeTextFile gives into the directory: none is replaced unless all were
// encoded and written in full. Errors pass through to the caller, in the order the build meets
// them: a file that cannot be written is named after every warning of the encoding.
void RunBuild(const TCommandLine& commandLine, TConsole& console);

// Measures every string the build would encode from the text file with the font's glyph widths
// and warns of each string whose widest line is wider than the width limit, and of each string
// with more lines than the line limit when one is given; then prints a summary. Writes no file.
// Returns whether everything fits. Bad parameters, a missing or damaged font file and a damaged
// text file are errors naming the parameter or file; errors pass through to the caller.
bool RunCheck(const TCommandLine& commandLine, TConsole& console);

// The whole program: banner, then a run or the usage text. An error that ends the program is
// reported as one line on err. Returns the exit status.
int ScrivoxMain(const std::vector<std::string>& params, std::ostream& out, std::ostream& err);

} // namespace scrivox
