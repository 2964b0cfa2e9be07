#pragma once

#include "common/types.h"
#include "fontdata/bitmap8.h"
#include "fontdata/font_file.h"
#include "glyphon/core/dialogs.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/editor_view.h"
#include "glyphon/core/png_file.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace glyphon::test {

using testsupport::TTempDir;

inline common::TByteArray ReadBytes(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return common::TByteArray(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& fileName, const common::TByteArray& bytes)
{
    std::ofstream out(fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Answers every dialog from scripts and records what was asked. A file dialog with no scripted
// answer is cancelled, as is a question; a colour dialog is cancelled. The clipboard is a byte
// array of its own.
class TScriptedDialogs : public IDialogs {
public:
    // One answer of a file dialog: a file name (nothing: cancel) and the filter chosen.
    struct TFileAnswer {
        std::optional<std::string> FileName;
        int FilterIndex = 1;
    };
    std::deque<TFileAnswer> FileAnswers;
    std::deque<fontdata::TSaveAnswer> Answers;
    // Answers of the Yes / No boxes; with none left a box is answered No.
    std::deque<bool> YesNoAnswers;
    std::deque<std::optional<fontdata::TColor>> Colours;

    // What was asked: the dialog's name with the file name it opened with.
    std::vector<std::pair<std::string, std::string>> FileDialogsShown;
    std::vector<std::string> Questions;
    std::vector<std::string> YesNoQuestions;
    std::vector<std::string> Messages;
    std::vector<fontdata::TColor> ColoursOffered;
    common::TByteArray Clipboard;

    void Answer(std::optional<std::string> fileName, int filterIndex = 1)
    {
        FileAnswers.push_back({std::move(fileName), filterIndex});
    }

    bool Execute(TFileDialog& dialog) override
    {
        FileDialogsShown.emplace_back(dialog.Name, dialog.FileName);
        if (FileAnswers.empty()) {
            return false;
        }
        const TFileAnswer answer = FileAnswers.front();
        FileAnswers.pop_front();
        if (!answer.FileName) {
            return false;
        }
        dialog.FileName = *answer.FileName;
        dialog.FilterIndex = answer.FilterIndex;
        return true;
    }
    std::optional<fontdata::TColor> ChooseColour(fontdata::TColor initial) override
    {
        ColoursOffered.push_back(initial);
        if (Colours.empty()) {
            return std::nullopt;
        }
        const auto colour = Colours.front();
        Colours.pop_front();
        return colour;
    }
    fontdata::TSaveAnswer AskYesNoCancel(const std::string& text) override
    {
        Questions.push_back(text);
        if (Answers.empty()) {
            return fontdata::TSaveAnswer::Cancel;
        }
        const auto answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool AskYesNo(const std::string& text) override
    {
        YesNoQuestions.push_back(text);
        if (YesNoAnswers.empty()) {
            return false;
        }
        const bool answer = YesNoAnswers.front();
        YesNoAnswers.pop_front();
        return answer;
    }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void SetClipboardBitmap(const common::TByteArray& bmpFile) override { Clipboard = bmpFile; }
    common::TByteArray ClipboardBitmap() override { return Clipboard; }
};

// Stands in for a window's PNG codec, so the model's tests need no image library. Its "PNG
// data" is the PNG signature, width and height (two bytes each, low first), the 256 colours (red,
// green, blue) and the indices, row by row; it counts its calls, and FailWrites makes WritePng
// throw.
class TFakePngCodec : public IPngCodec {
public:
    static constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    mutable int Reads = 0;
    mutable int Writes = 0;
    bool FailWrites = false;

    fontdata::TDibPicture ReadPng(std::span<const std::uint8_t> data) const override
    {
        ++Reads;
        constexpr std::size_t Head = sizeof Signature + 4;
        if (data.size() < Head + 256 * 3) {
            throw EInvalidPng();
        }
        const int width = data[8] | data[9] << 8;
        const int height = data[10] | data[11] << 8;
        std::vector<fontdata::TBgrQuad> table;
        for (std::size_t i = Head; i < Head + 256 * 3; i += 3) {
            table.push_back({data[i + 2], data[i + 1], data[i], 0});
        }
        const auto indices = data.subspan(Head + 256 * 3);
        if (indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
            throw EInvalidPng();
        }
        return fontdata::TDibPicture::MakeIndexed(
            width, height, 8, std::move(table),
            std::vector<std::uint8_t>(indices.begin(), indices.end()));
    }
    common::TByteArray WritePng(const fontdata::TBitmap8& bitmap) const override
    {
        ++Writes;
        if (FailWrites) {
            throw EPngWriteError();
        }
        common::TByteArray out(std::begin(Signature), std::end(Signature));
        for (const int side : {bitmap.Width(), bitmap.Height()}) {
            out.push_back(static_cast<std::uint8_t>(side & 0xFF));
            out.push_back(static_cast<std::uint8_t>(side >> 8));
        }
        for (const fontdata::TBgrQuad& colour : bitmap.ColorTable()) {
            out.insert(out.end(), {colour.Red, colour.Green, colour.Blue});
        }
        for (int y = 0; y < bitmap.Height(); ++y) {
            const auto row = bitmap.Row(y);
            out.insert(out.end(), row.begin(), row.end());
        }
        return out;
    }
};

// Records what the editor tells its window, in order.
class TRecordingView : public IEditorView {
public:
    std::vector<std::string> Events;
    std::string Pointer;

    void DrawChars() override { Events.emplace_back("DrawChars"); }
    void DrawChar() override { Events.emplace_back("DrawChar"); }
    void DrawPalette() override { Events.emplace_back("DrawPalette"); }
    void SetSaved(bool saved) override { Events.emplace_back(saved ? "Saved" : "Modified"); }
    void ShowPointer(const std::string& text) override { Pointer = text; }
};

// The refresh every glyph change ends with.
inline const std::vector<std::string> GlyphRefresh = {"DrawChars", "DrawChar", "Modified"};

// A font file: count glyphs of glyphHeight rows; fill may set up each glyph.
inline void WriteFont(const std::string& fileName, int count, int glyphHeight,
                      const std::function<void(int, fontdata::TCharRecord&)>& fill = {})
{
    fontdata::TFontState font;
    font.FontHeader.GlyphCount = static_cast<std::uint16_t>(count);
    font.FontHeader.GlyphHeight = static_cast<std::uint8_t>(glyphHeight);
    font.Chars.assign(static_cast<std::size_t>(count), fontdata::TCharRecord{});
    if (fill) {
        for (int g = 0; g < count; ++g) {
            fill(g, font.Chars[static_cast<std::size_t>(g)]);
        }
    }
    fontdata::SaveFontFile(font, fileName);
}

// True when both glyph sets hold the same records, byte for byte.
inline bool SameGlyphs(const fontdata::TChars& a, const fontdata::TChars& b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(fontdata::TCharRecord)) == 0;
}

// A glyph whose every pixel differs from its neighbours, so any misplaced pixel shows.
inline void FillPattern(fontdata::TCharRecord& rec, int seed = 0)
{
    for (int y = 0; y < fontdata::MaxGlyphSize; ++y) {
        for (int x = 0; x < fontdata::MaxGlyphSize; ++x) {
            rec.Pixels[y][x] = static_cast<std::uint8_t>((x * 7 + y * 13 + seed) & 0xFF);
        }
    }
}

// An editor without a window, started, with its dialogs and a recording view. PNG pictures are
// read and written with pngCodec when one is given (it must outlive the fixture).
struct TEditorFixture {
    TScriptedDialogs Dialogs;
    TRecordingView View;
    TEditor Editor;

    explicit TEditorFixture(const IPngCodec* pngCodec = nullptr)
        : Editor(Dialogs, View, pngCodec)
    {
        Editor.Start({});
    }

    TEditorState& State() { return Editor.MutableState(); }
    fontdata::TCharRecord& Glyph(int g)
    {
        return State().Font.Chars.at(static_cast<std::size_t>(g));
    }
    fontdata::TCharRecord& Current() { return Glyph(State().Font.CurrentChar); }

    // Switches to cells of size cell as a load would.
    void UseCellSize(int cell)
    {
        State().Font.CellWidth = static_cast<std::uint8_t>(cell);
        State().Font.CellHeight = static_cast<std::uint8_t>(cell);
        State().CharDIB.SetSize(cell, cell);
        State().CharsDIB.SetSize(16 * cell, 16 * cell);
    }
    // Forgets the events so far.
    void ClearEvents() { View.Events.clear(); }

    // Paints with the left button from the first point through the others, then lets go: one
    // drag.
    void Drag(std::initializer_list<std::pair<int, int>> points)
    {
        TShiftState held;
        held.Left = true;
        bool first = true;
        for (const auto& [x, y] : points) {
            if (first) {
                Editor.CharMouseDown(TMouseButton::Left, held, x, y);
                first = false;
            } else {
                Editor.CharMouseMove(held, x, y);
            }
        }
        Editor.CharMouseUp(TShiftState{});
    }
};

} // namespace glyphon::test
