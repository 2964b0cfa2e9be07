// The Linux side of the Wine tests of glyphon.exe: replays a session of mouse steps through the
// window-free editor, as the test drives glyphon.exe through its window, and compares what the
// window showed with what the editor renders for the same state.
//
//   glyphon_reference replay <font> <steps> <out dir>
//       Starts the editor with <font>, runs the steps, then writes the three views as
//       sheet.ppm, palette.ppm and glyph.ppm into <out dir>; a save step writes its font there
//       under the step's name. Exit status 1 when a step did not go as the session expects.
//   glyphon_reference key <action> [2]
//       Prints the action's shortcut (its second one with 2) as xdotool names the keys.
//   glyphon_reference compare <screenshot.ppm> <client left> <client top> <expected dir>
//       Cuts the three views out of a screenshot of the whole screen, at their places in the
//       client area whose top-left corner is given, and counts the pixels that differ from
//       the pictures in <expected dir>; writes each view that differs as <view>-shown.ppm beside
//       the screenshot. Exit status 1 when any pixel differs.
//
// A steps file holds one step a line (view coordinates, '#' starts a comment):
//   sheet-click X Y             left click into the sheet view
//   palette-click Y             left click into the palette strip
//   glyph-drag X Y [X Y]...     left button pressed at the first point, moved through the others
//                               and released at the last
//   glyph-ctrl-click X Y        left click with Ctrl held in the glyph view
//   shortcut ACTION [2]         the action's shortcut (its second one with 2) is pressed
//   arrow KEY                   an arrow key (Left, Up, Right, Down) is pressed
//   save-as NAME                Save As onto NAME, a file that exists: the replace question is
//                               answered Yes
//   close-no                    the window is closed with unsaved changes; the save question is
//                               answered No
#include "fontdata/bitmap8.h"
#include "glyphon/core/actions.h"
#include "glyphon/core/dialogs.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/editor_view.h"
#include "glyphon/core/view_render.h"
#include "glyphon/core/window_layout.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using glyphon::TRgbImage;

class TSessionError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Pictures -----------------------------------------------------------------------------

void WritePpm(const TRgbImage& image, const fs::path& fileName)
{
    std::ofstream out(fileName, std::ios::binary);
    out << "P6\n" << image.Width << ' ' << image.Height << "\n255\n";
    for (const std::uint32_t pixel : image.Pixels) {
        const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xFF),
                             static_cast<char>((pixel >> 8) & 0xFF),
                             static_cast<char>(pixel & 0xFF)};
        out.write(rgb, 3);
    }
    if (!out) {
        throw std::runtime_error("cannot write " + fileName.string());
    }
}

// Reads the binary PPM that ImageMagick writes (P6, maxval 255, one whitespace before the data;
// no comments).
TRgbImage ReadPpm(const fs::path& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    TRgbImage image;
    in >> magic >> image.Width >> image.Height >> maxValue;
    if (!in || magic != "P6" || maxValue != 255 || image.Width <= 0 || image.Height <= 0) {
        throw std::runtime_error(fileName.string() + " is not an 8-bit binary PPM picture");
    }
    in.get();
    image.Resize(image.Width, image.Height);
    for (std::uint32_t& pixel : image.Pixels) {
        unsigned char rgb[3] = {};
        in.read(reinterpret_cast<char*>(rgb), 3);
        pixel = 0xFF000000u | std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
    if (!in) {
        throw std::runtime_error(fileName.string() + " ends before its pixels do");
    }
    return image;
}

// ---- Replay -------------------------------------------------------------------------------

// Answers the dialogs of a session: file dialogs with the name of the step, questions as the
// step says; asserts that each question the step expects is asked, and no other.
class TSessionDialogs : public glyphon::IDialogs {
public:
    std::string SaveName;
    std::vector<std::string> YesNoAsked;
    std::vector<std::string> YesNoCancelAsked;
    std::vector<std::string> Messages;

    bool Execute(glyphon::TFileDialog& dialog) override
    {
        if (dialog.Kind != glyphon::TFileDialog::TKind::Save || SaveName.empty()) {
            throw TSessionError("unexpected file dialog " + dialog.Name);
        }
        dialog.FileName = SaveName;
        return true;
    }
    std::optional<fontdata::TColor> ChooseColour(fontdata::TColor) override
    {
        throw TSessionError("unexpected colour dialog");
    }
    fontdata::TSaveAnswer AskYesNoCancel(const std::string& text) override
    {
        YesNoCancelAsked.push_back(text);
        return fontdata::TSaveAnswer::No;
    }
    bool AskYesNo(const std::string& text) override
    {
        YesNoAsked.push_back(text);
        return true;
    }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void SetClipboardBitmap(const common::TByteArray&) override {}
    common::TByteArray ClipboardBitmap() override { return {}; }
};

struct TStep {
    std::string Name;
    std::vector<int> Numbers;
    std::string Text;
};

std::vector<TStep> ReadSteps(const fs::path& fileName)
{
    std::ifstream in(fileName);
    if (!in) {
        throw std::runtime_error("cannot read " + fileName.string());
    }
    std::vector<TStep> steps;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        TStep step;
        if (!(words >> step.Name)) {
            continue;
        }
        // A step names a file, an action or a key first, or gives only numbers.
        if (step.Name == "save-as" || step.Name == "shortcut" || step.Name == "arrow") {
            words >> step.Text;
        }
        for (int number = 0; words >> number;) {
            step.Numbers.push_back(number);
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

const glyphon::TActionDescription& FindAction(const std::string& name)
{
    for (const glyphon::TActionDescription& action : glyphon::ActionDescriptions()) {
        if (name == action.Name) {
            return action;
        }
    }
    throw TSessionError("no action " + name);
}

void CheckArity(const TStep& step, std::size_t count, bool pairs = false)
{
    const std::size_t n = step.Numbers.size();
    if (pairs ? (n < 2 || n % 2 != 0) : n != count) {
        throw TSessionError("wrong numbers for step " + step.Name);
    }
}

void RunStep(glyphon::TEditor& editor, TSessionDialogs& dialogs, const TStep& step,
             const fs::path& outDir)
{
    using glyphon::TMouseButton;
    using glyphon::TShiftState;
    const std::vector<int>& n = step.Numbers;
    if (step.Name == "sheet-click") {
        CheckArity(step, 2);
        editor.SheetMouseDown(TMouseButton::Left, n[0], n[1]);
    } else if (step.Name == "palette-click") {
        CheckArity(step, 1);
        editor.PaletteMouseDown(TMouseButton::Left, n[0]);
    } else if (step.Name == "glyph-drag") {
        CheckArity(step, 0, true);
        const TShiftState held{.Left = true};
        editor.CharMouseDown(TMouseButton::Left, held, n[0], n[1]);
        for (std::size_t i = 2; i < n.size(); i += 2) {
            editor.CharMouseMove(held, n[i], n[i + 1]);
        }
        editor.CharMouseUp({});
    } else if (step.Name == "glyph-ctrl-click") {
        CheckArity(step, 2);
        editor.CharMouseDown(TMouseButton::Left, {.Ctrl = true, .Left = true}, n[0], n[1]);
        editor.CharMouseUp({.Ctrl = true});
    } else if (step.Name == "shortcut") {
        // A shortcut of a disabled action does nothing; one of the window's own commands has no
        // place in a session.
        const glyphon::TActionDescription& action = FindAction(step.Text);
        if (n.size() > 1 || (n.size() == 1 && n[0] != 2)) {
            throw TSessionError("a shortcut step takes 2 or nothing after the action");
        }
        if (action.Command == nullptr) {
            throw TSessionError(step.Text + " is not an editor command");
        }
        if (glyphon::ActionEnabled(action, editor)) {
            (editor.*action.Command)();
        }
    } else if (step.Name == "arrow") {
        static const std::pair<const char*, glyphon::TArrowKey> Keys[] = {
            {"Left", glyphon::TArrowKey::Left},
            {"Up", glyphon::TArrowKey::Up},
            {"Right", glyphon::TArrowKey::Right},
            {"Down", glyphon::TArrowKey::Down}};
        bool known = false;
        for (const auto& [name, key] : Keys) {
            if (step.Text == name) {
                editor.KeyDown(key);
                known = true;
            }
        }
        if (!known) {
            throw TSessionError("no arrow key " + step.Text);
        }
    } else if (step.Name == "save-as") {
        if (step.Text.empty()) {
            throw TSessionError("save-as needs a file name");
        }
        const fs::path target = outDir / step.Text;
        if (!fs::exists(target)) {
            throw TSessionError("save-as replaces a file: " + target.string() + " must exist");
        }
        dialogs.SaveName = target.string();
        const std::size_t asked = dialogs.YesNoAsked.size();
        editor.FileSaveAs();
        if (dialogs.YesNoAsked.size() != asked + 1) {
            throw TSessionError("Save As onto an existing file did not ask before replacing it");
        }
    } else if (step.Name == "close-no") {
        const std::size_t asked = dialogs.YesNoCancelAsked.size();
        if (!editor.ConfirmSave() || dialogs.YesNoCancelAsked.size() != asked + 1) {
            throw TSessionError("closing with unsaved changes did not ask to save them");
        }
    } else {
        throw TSessionError("unknown step " + step.Name);
    }
}

int Replay(const std::string& fontFile, const fs::path& stepsFile, const fs::path& outDir)
{
    TSessionDialogs dialogs;
    glyphon::IEditorView view;
    glyphon::TEditor editor(dialogs, view);
    editor.Start({fontFile});
    if (!dialogs.Messages.empty()) {
        throw TSessionError("the font did not load: " + dialogs.Messages.front());
    }
    for (const TStep& step : ReadSteps(stepsFile)) {
        RunStep(editor, dialogs, step, outDir);
    }
    if (!dialogs.Messages.empty()) {
        throw TSessionError("the session showed the message " + dialogs.Messages.front());
    }

    // The views as the window paints them for the state reached.
    const glyphon::TEditorState& state = editor.State();
    const fontdata::TFontState& font = state.Font;
    TRgbImage picture;
    glyphon::RenderSheetView(
        state.CharsDIB,
        glyphon::OutlinedCell(font.CurrentChar, static_cast<int>(font.Chars.size())), picture);
    WritePpm(picture, outDir / "sheet.ppm");
    glyphon::RenderPaletteStrip(state.FontPalette, state.SelectedColour, picture);
    WritePpm(picture, outDir / "palette.ppm");
    if (font.CurrentChar >= font.Chars.size()) {
        throw TSessionError("the current glyph does not exist, the glyph view shows nothing new");
    }
    glyphon::RenderGlyphView(state.CharDIB, font.Chars[font.CurrentChar].Width, picture);
    WritePpm(picture, outDir / "glyph.ppm");
    return 0;
}

// ---- Keys ---------------------------------------------------------------------------------

int PrintKey(const std::string& actionName, bool second)
{
    const glyphon::TActionDescription& action = FindAction(actionName);
    const glyphon::TShortcut shortcut = second ? action.SecondShortcut : action.Shortcut;
    using glyphon::TKey;
    static const std::pair<TKey, const char*> Names[] = {
        {TKey::B, "b"},   {TKey::C, "c"},           {TKey::I, "i"},   {TKey::L, "l"},
        {TKey::N, "n"},   {TKey::O, "o"},           {TKey::P, "p"},   {TKey::S, "s"},
        {TKey::V, "v"},   {TKey::W, "w"},           {TKey::X, "x"},   {TKey::Y, "y"},
        {TKey::Z, "z"},   {TKey::Insert, "Insert"}, {TKey::F1, "F1"}, {TKey::F2, "F2"},
        {TKey::F3, "F3"}, {TKey::F4, "F4"},         {TKey::F5, "F5"}, {TKey::F6, "F6"}};
    for (const auto& [key, name] : Names) {
        if (key == shortcut.Key) {
            std::printf("%s%s%s\n", shortcut.Ctrl ? "ctrl+" : "", shortcut.Shift ? "shift+" : "",
                        name);
            return 0;
        }
    }
    throw TSessionError(actionName + " has no such shortcut");
}

// ---- Compare ------------------------------------------------------------------------------

int Compare(const fs::path& screenshotFile, int left, int top, const fs::path& expectedDir)
{
    const TRgbImage screen = ReadPpm(screenshotFile);
    const std::pair<const char*, glyphon::TRect> views[] = {{"sheet", glyphon::SheetViewRect},
                                                            {"palette", glyphon::PaletteViewRect},
                                                            {"glyph", glyphon::GlyphViewRect}};
    int status = 0;
    for (const auto& [name, rect] : views) {
        const TRgbImage expected = ReadPpm(expectedDir / (std::string(name) + ".ppm"));
        const int x0 = left + rect.Left;
        const int y0 = top + rect.Top;
        if (x0 < 0 || y0 < 0 || x0 + expected.Width > screen.Width ||
            y0 + expected.Height > screen.Height) {
            std::printf("%s view: lies outside the screenshot\n", name);
            status = 1;
            continue;
        }
        TRgbImage shown;
        shown.Resize(expected.Width, expected.Height);
        long differing = 0;
        int firstX = -1;
        int firstY = -1;
        for (int y = 0; y < expected.Height; ++y) {
            for (int x = 0; x < expected.Width; ++x) {
                shown.At(x, y) = screen.At(x0 + x, y0 + y);
                if (shown.At(x, y) != expected.At(x, y)) {
                    if (differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        }
        std::printf("%s view (%d x %d at %d, %d): %ld pixels differ", name, expected.Width,
                    expected.Height, x0, y0, differing);
        if (differing != 0) {
            std::printf(", the first at (%d, %d): shown %06X, expected %06X", firstX, firstY,
                        shown.At(firstX, firstY) & 0xFFFFFFu,
                        expected.At(firstX, firstY) & 0xFFFFFFu);
            const fs::path shownFile =
                screenshotFile.parent_path() / (std::string(name) + "-shown.ppm");
            WritePpm(shown, shownFile);
            status = 1;
        }
        std::printf("\n");
    }
    return status;
}

int ToInt(const char* text)
{
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (text[used] != '\0') {
        throw std::invalid_argument(std::string("not a number: ") + text);
    }
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 4 && args[0] == "replay") {
            return Replay(args[1], args[2], args[3]);
        }
        if ((args.size() == 2 || (args.size() == 3 && args[2] == "2")) && args[0] == "key") {
            return PrintKey(args[1], args.size() == 3);
        }
        if (args.size() == 5 && args[0] == "compare") {
            return Compare(args[1], ToInt(argv[3]), ToInt(argv[4]), args[4]);
        }
        std::fputs(
            "usage: glyphon_reference replay <font> <steps> <out dir>\n"
            "       glyphon_reference compare <screenshot.ppm> <left> <top> <expected dir>\n",
            stderr);
        return 2;
    } catch (const TSessionError& e) {
        std::fprintf(stderr, "glyphon_reference: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glyphon_reference: %s\n", e.what());
        return 2;
    }
}
