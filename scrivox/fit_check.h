#pragma once

#include "common/types.h"
#include "scrivox/command_line.h"
#include "scrivox/console.h"
#include "textlayout/text_layout.h"
#include "textset/game_text_set.h"

#include <cstdint>
#include <string>

namespace scrivox {

// The limits of the fit check: Width pixels a line, Lines lines a string (0: no limit).
struct TFitLimits {
    int Width = 0;
    int Lines = 0;
};

// The width and the line limit of the command line. A width that is not a positive decimal
// integer, or a line limit that is given but is not one, is an error naming the parameter,
// logged through log and raised as common::ECreateError.
TFitLimits ParseFitLimits(const TCommandLine& commandLine, const common::TLogProc& log);

// The glyph widths of a font file. A missing file is "File does not exist: %s" and a file the
// font reader refuses "Invalid font file: %s (%s)", both logged through log and raised as
// common::ECreateError; read errors pass through as common::EInOutError.
textlayout::TGlyphMetrics LoadFontMetrics(const std::string& fileName, const common::TLogProc& log);

struct TFitTotals {
    std::int64_t Strings = 0;
    std::int64_t TooWide = 0;
    std::int64_t TooManyLines = 0;
    // Codes of the checked strings that no glyph of the font stands for.
    std::int64_t Missing = 0;
};

// Encodes every string of set that the text file holds (linked strings are their parents' text
// and are measured there) as the build does and lays it out with metrics; logs a warning for each
// string over a limit. String numbers count from 0, as message file entries do everywhere in the
// tool; line numbers from 1. Codec errors pass through.
TFitTotals CheckStrings(textset::TGameTextSet& set, const textlayout::TGlyphMetrics& metrics,
                        const TFitLimits& limits, TConsole& console);

} // namespace scrivox
