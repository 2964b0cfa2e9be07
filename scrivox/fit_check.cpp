#include "scrivox/fit_check.h"

#include "common/encoding.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "fontdata/errors.h"
#include "fontdata/font_file.h"
#include "scrivox/runs.h"

#include <charconv>
#include <cstdint>
#include <span>

namespace scrivox {

namespace {

// Characters of a line that a warning shows before it cuts the line short.
constexpr std::size_t ShownLength = 24;

// A plain decimal number from 1 up: no sign, no blanks, no hexadecimal, so that a typing slip
// never passes as some other limit.
bool ParsePositive(const std::string& text, int& value)
{
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

// The text the table gives for a line's bytes, as an extract would show it, cut short after
// ShownLength characters.
std::string LineStart(textset::TGameTextSet& set, std::span<const std::uint8_t> bytes)
{
    common::UString text;
    if (!bytes.empty()) {
        set.ImportText(bytes.data(), bytes.size(), text, textlayout::TwoByteLeads(), 0);
    }
    std::size_t cut = 0;
    std::size_t shown = 0;
    while (cut < text.size() && shown < ShownLength) {
        const bool pair = text[cut] >= 0xD800 && text[cut] <= 0xDBFF && cut + 1 < text.size();
        cut += pair ? 2 : 1;
        ++shown;
    }
    std::string start = ShownCharacters(std::u16string_view(text).substr(0, cut));
    return cut < text.size() ? start + "..." : start;
}

} // namespace

TFitLimits ParseFitLimits(const TCommandLine& commandLine, const common::TLogProc& log)
{
    TFitLimits limits;
    if (!ParsePositive(commandLine.Width, limits.Width)) {
        throw common::ECreateError("Invalid width: \"%s\" is not a positive integer!",
                                   {commandLine.Width}, log);
    }
    if (!commandLine.Lines.empty() && !ParsePositive(commandLine.Lines, limits.Lines)) {
        throw common::ECreateError("Invalid lines: \"%s\" is not a positive integer!",
                                   {commandLine.Lines}, log);
    }
    return limits;
}

textlayout::TGlyphMetrics LoadFontMetrics(const std::string& fileName, const common::TLogProc& log)
{
    if (!common::FileExists(fileName)) {
        throw common::ECreateError("File does not exist: %s", {fileName}, log);
    }
    const std::string data = common::ReadFileBytes(fileName);
    try {
        const fontdata::TLoadedFont font = fontdata::ParseFontFile(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
        return textlayout::MetricsOf(font.Chars, font.FontHeader.GlyphHeight);
    } catch (const fontdata::EFontFileError& error) {
        throw common::ECreateError("Invalid font file: %s (%s)", {fileName, error.Message()}, log);
    }
}

TFitTotals CheckStrings(textset::TGameTextSet& set, const textlayout::TGlyphMetrics& metrics,
                        const TFitLimits& limits, TConsole& console)
{
    const textlayout::TControlCodes controls = textlayout::ControlCodesOf(set);
    TFitTotals totals;
    common::TByteArray bytes;
    textlayout::TTextLayout layout;
    for (int item = 0; item < set.ItemCount(); ++item) {
        const textset::TGameText& text = set.Item(item);
        for (int index = 0; index < text.Count(); ++index) {
            // A linked string is its parent's text again: measured there, once. Its link is
            // followed all the same, so that one the build refuses stops the check too.
            if (text.IsLinked(index)) {
                set.StoredAt(item, index);
                continue;
            }
            bytes.clear();
            // With its stop data, as the build writes it: a table without stop data fails here as
            // it fails the build.
            set.ExportString(&bytes, set.StringView(item, index), true);
            textlayout::LayOutBytes(bytes, controls, metrics, layout);
            ++totals.Strings;
            totals.Missing += layout.Missing;

            const std::size_t widest = layout.WidestLine();
            const textlayout::TLayoutLine& line = layout.Lines[widest];
            if (line.Width > limits.Width) {
                ++totals.TooWide;
                const std::span<const std::uint8_t> lineBytes =
                    std::span<const std::uint8_t>(bytes).subspan(line.Start, line.End - line.Start);
                console.WriteLog(
                    common::Format("%s: string %d, line %d: %d px, limit %d: \"%s\"",
                                   {text.Name, index, static_cast<std::int64_t>(widest) + 1,
                                    line.Width, limits.Width, LineStart(set, lineBytes)}),
                    common::WarningLevel);
            }
            const auto lineCount = static_cast<int>(layout.Lines.size());
            if (limits.Lines > 0 && lineCount > limits.Lines) {
                ++totals.TooManyLines;
                console.WriteLog(common::Format("%s: string %d: %d lines, limit %d",
                                                {text.Name, index, lineCount, limits.Lines}),
                                 common::WarningLevel);
            }
        }
    }
    return totals;
}

bool RunCheck(const TCommandLine& commandLine, TConsole& console)
{
    TFitTotals totals;
    {
        const TFitLimits limits = ParseFitLimits(commandLine, console.LogProc());
        const textlayout::TGlyphMetrics metrics =
            LoadFontMetrics(commandLine.FontFile, console.LogProc());
        console.WriteLine("Font loaded!");

        textset::TGameTextSet set(console.LogProc());
        TBuildInput reached = TBuildInput::Table;
        try {
            ReadTextAsBuilt(commandLine, console, set, reached);
        } catch (const common::ECreateError&) {
            if (reached == TBuildInput::Text && common::FileExists(commandLine.Text)) {
                throw common::ECreateError("Damaged text file: %s", {commandLine.Text},
                                           console.LogProc());
            }
            throw;
        }
        // The reader logs some damage and goes on; the build would then write strings cut in the
        // wrong places, so measuring them would tell the translator nothing.
        if (set.ErrorFlag) {
            throw common::ECreateError("Damaged text file: %s", {commandLine.Text},
                                       console.LogProc());
        }
        // What the build refuses before it writes fails the check as well: a script that
        // checks before it builds learns of it here.
        RefuseNamesTheBuildCannotWrite(commandLine, set, console.LogProc());
        totals = CheckStrings(set, metrics, limits, console);
    }
    console.WriteLine(common::Format("Strings checked: %d", {totals.Strings}));
    console.WriteLine(common::Format("Too wide: %d", {totals.TooWide}));
    console.WriteLine(common::Format("Too many lines: %d", {totals.TooManyLines}));
    console.WriteLine(common::Format("Codes without a glyph: %d", {totals.Missing}));
    console.WriteLine("Done!");
    return totals.TooWide == 0 && totals.TooManyLines == 0;
}

} // namespace scrivox
