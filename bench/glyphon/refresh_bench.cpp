// How many full refreshes a second the editor's window manages with 64-pixel cells: the sheet
// bitmap rebuilt from all 256 glyphs and shown scaled with its outline and status panels, the
// glyph bitmap rebuilt and shown zoomed with its width marker, both views painted. Every change
// to a glyph costs one such refresh, so painting with the mouse must never wait for it; the
// target is 500 a second. The baseline is a plain copy of the sheet's 1 MiB of pixels, measured
// in the same run, so the ratio says how far the refresh is from moving its bytes once.
//
// Run on the offscreen platform from a Release build without sanitizers:
//   QT_QPA_PLATFORM=offscreen build/release/bench/glyphon/glyphon_refresh_bench
#include "glyphon/core/view_render.h"
#include "glyphon/qt/image_view.h"
#include "glyphon/qt/main_form.h"
#include "glyphon/qt/qt_dialogs.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs step repeatedly for at least minSeconds and gives the runs a second.
double RunsPerSecond(const std::function<void()>& step, double minSeconds = 1.5)
{
    for (int i = 0; i < 20; ++i) {
        step(); // warm up
    }
    long runs = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    do {
        for (int i = 0; i < 50; ++i) {
            step();
        }
        runs += 50;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < minSeconds);
    return static_cast<double>(runs) / elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    glyphon::TQtDialogs dialogs;
    glyphon::TMainForm form(dialogs, {});
    form.show();
    QApplication::processEvents();

    glyphon::TEditor& editor = form.Editor();
    glyphon::TEditorState& state = editor.MutableState();
    for (std::size_t g = 0; g < state.Font.Chars.size(); ++g) {
        fontdata::TCharRecord& rec = state.Font.Chars[g];
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                rec.Pixels[y][x] = static_cast<std::uint8_t>((x ^ y ^ static_cast<int>(g)) & 3);
            }
        }
        rec.Width = static_cast<std::uint8_t>(g % 64);
    }
    editor.SelectChar(77);

    const double full = RunsPerSecond([&] {
        editor.DrawChars();
        editor.DrawChar();
        form.CharsImage()->repaint();
        form.CharImage()->repaint();
    });

    glyphon::TRgbImage sheetView;
    glyphon::TRgbImage glyphView;
    const double model = RunsPerSecond([&] {
        glyphon::BuildSheetBitmap(state.Font.Chars, 64, 64, state.CharsDIB);
        glyphon::RenderSheetView(state.CharsDIB, 77, sheetView);
        glyphon::BuildGlyphBitmap(state.Font.Chars[77], state.CharDIB);
        glyphon::RenderGlyphView(state.CharDIB, state.Font.Chars[77].Width, glyphView);
    });

    std::vector<std::uint8_t> from(1024 * 1024, 1);
    std::vector<std::uint8_t> to(1024 * 1024);
    const double copy = RunsPerSecond([&] {
        std::memcpy(to.data(), from.data(), from.size());
        from[to[12345] % from.size()] ^= 1; // keep the copy from being optimised away
    });

    std::printf("Full refresh, 64-pixel cells, both views painted: %10.0f /s (target 500)\n", full);
    std::printf("Computing the views only (no Qt):                 %10.0f /s\n", model);
    std::printf("Baseline, copying the 1 MiB sheet once:           %10.0f /s\n", copy);
    std::printf("Full refresh takes %.1f times the baseline copy; computing alone %.1f times.\n",
                copy / full, copy / model);
    return full >= 500 ? 0 : 1;
}
