// The Preview Text window, driven through its controls, as a plain program (see check.h). It
// needs a display: Wine on a virtual X server.
#include "glyphon/win32/preview_window.h"
#include "glyphon/win32/wide_text.h"
#include "tests/glyphon/core/editor_fixture.h"
#include "tests/glyphon/win32/check.h"

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>

namespace glyphon {
namespace {

using test::Case;
using TControl = TPreviewWindow::TControl;

std::string Text(HWND window, int id)
{
    wchar_t text[512] = {};
    GetDlgItemTextW(window, id, text, 512);
    return Narrow(text);
}

// Replaces the text as typing does, with the change notice that setting it would not give a
// multi-line edit.
void Type(HWND window, int id, const std::wstring& text)
{
    SendDlgItemMessageW(window, id, EM_SETSEL, 0, -1);
    SendDlgItemMessageW(window, id, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

// The view as it paints itself, 0x00RRGGBB a pixel, rows from the top.
std::vector<std::uint32_t> ViewPixels(HWND view, int& width, int& height)
{
    RECT client{};
    GetClientRect(view, &client);
    width = client.right;
    height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> copy(pixels, pixels + static_cast<std::size_t>(width * height));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return copy;
}

// Every pixel of the preview picture shows as a zoom x zoom block of its colour at the view's
// top left; a view scrolled to the right by scrolled pixels (and down by scrolledDown) shows the
// picture from there on, as far as the view reaches.
void CheckPicture(const TPreviewWindow& preview, const TEditorState& state, int scrolled = 0,
                  int scrolledDown = 0)
{
    const TRgbImage image = RenderPreview(preview.Layout(), state.Font.Chars, state.FontPalette);
    const int zoom = preview.Zoom();
    int width = 0;
    int height = 0;
    const std::vector<std::uint32_t> shown =
        ViewPixels(GetDlgItem(preview.Handle(), TControl::View), width, height);
    const int shownWidth = std::min(width, image.Width * zoom - scrolled);
    const int shownHeight = std::min(height, image.Height * zoom - scrolledDown);
    if (!CHECK(shownWidth > 0 && shownHeight > 0 && (scrolled > 0 || width >= image.Width * zoom) &&
               (scrolledDown > 0 || height >= image.Height * zoom))) {
        return;
    }
    for (int y = 0; y < shownHeight; ++y) {
        for (int x = 0; x < shownWidth; ++x) {
            const std::uint32_t want =
                image.At((x + scrolled) / zoom, (y + scrolledDown) / zoom) & 0xFFFFFFu;
            if (!CHECK((shown[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu) == want)) {
                std::printf("  view pixel %d, %d\n", x, y);
                return;
            }
        }
    }
}

struct TSetup {
    test::TTempDir Dir;
    test::TEditorFixture Fixture;
    TPreviewWindow Preview;

    TSetup()
        : Preview(Fixture.Editor, Fixture.Dialogs, [this](const std::function<void()>& handler) {
            try {
                handler();
            } catch (const common::EError& error) {
                Fixture.Dialogs.ShowMessage(error.what());
            }
        })
    {
        // Glyph g is g % 4 + 1 pixels wide and holds colours 1 to 3 in a pattern, so a glyph
        // drawn in the wrong place or size shows.
        test::WriteFont(Dir.File("font.fnt"), 128, 8, [](int g, fontdata::TCharRecord& glyph) {
            glyph.Width = static_cast<std::uint8_t>(g % 4 + 1);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    glyph.Pixels[y][x] = static_cast<std::uint8_t>((x + y + g) % 4);
                }
            }
        });
    }
};

void ShowsTheTextInTheFontAtTheZoom()
{
    TSetup s;
    s.Preview.Show(nullptr);
    HWND window = s.Preview.Handle();
    if (!CHECK(window != nullptr && IsWindowVisible(window))) {
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    CHECK(client.right == PreviewWindowWidth && client.bottom == PreviewWindowHeight);
    CHECK(Text(window, TControl::ZoomEdit) == "2x");
    CHECK(GetFocus() == GetDlgItem(window, TControl::TextEdit)); // ready for typing

    Case = "before a font is loaded";
    Type(window, TControl::TextEdit, L"ab");
    CHECK(Text(window, TControl::StatusLabel) == "No font loaded: nothing to preview.");
    CHECK(s.Preview.Layout().Lines.empty());

    Case = "two lines";
    s.Fixture.Editor.LoadFont(s.Dir.File("font.fnt"));
    s.Preview.Refresh();
    // The font has no map: every character is glyph 0, one pixel wide. The edit control's
    // CR LF is one line break.
    Type(window, TControl::TextEdit, L"ab\r\nabc");
    if (CHECK(s.Preview.Layout().Lines.size() == 2)) {
        CHECK(s.Preview.Layout().Lines[0].Width == 2);
        CHECK(s.Preview.Layout().Lines[1].Width == 3);
    }
    CHECK(Text(window, TControl::StatusLabel) == "Every character has a glyph.");
    CheckPicture(s.Preview, s.Fixture.State());

    Case = "a zoom typed";
    for (const auto& [typed, zoom] : {std::pair{L"3", 3}, std::pair{L"5x", 5}, std::pair{L"9", 5},
                                      std::pair{L"0", 5}, std::pair{L"x", 5}}) {
        Type(window, TControl::ZoomEdit, typed);
        CHECK(s.Preview.Zoom() == zoom);
    }
    SetFocus(GetDlgItem(window, TControl::ZoomEdit));
    SetFocus(GetDlgItem(window, TControl::TextEdit));
    CHECK(Text(window, TControl::ZoomEdit) == "5x"); // the zoom in force, once the box is left
    CheckPicture(s.Preview, s.Fixture.State());

    Case = "the editor's glyphs change";
    s.Fixture.Glyph(0).Width = 4;
    s.Preview.Refresh();
    CHECK(s.Preview.Layout().Lines[0].Width == 8);
    CheckPicture(s.Preview, s.Fixture.State());

    // A pasted script is taken whole, and its long line, enlarged, still shows where the view
    // is scrolled to.
    Case = "a long line";
    Type(window, TControl::TextEdit, std::wstring(40000, L'a'));
    if (CHECK(s.Preview.Layout().Lines.size() == 1)) {
        CHECK(s.Preview.Layout().Lines[0].Width == 160000);
    }
    const HWND view = GetDlgItem(window, TControl::View);
    const int scrolled = 123457;
    SetScrollPos(view, SB_HORZ, scrolled, FALSE);
    CHECK(GetScrollPos(view, SB_HORZ) == scrolled);
    CheckPicture(s.Preview, s.Fixture.State(), scrolled);

    Case = "many lines, scrolled down";
    std::wstring lines;
    for (int i = 0; i < 300; ++i) {
        lines += std::wstring(static_cast<std::size_t>(i % 7 + 1), L'a') + L"\r\n";
    }
    Type(window, TControl::TextEdit, lines);
    SetScrollPos(view, SB_HORZ, 0, FALSE);
    const int down = 4321;
    SetScrollPos(view, SB_VERT, down, FALSE);
    CHECK(GetScrollPos(view, SB_VERT) == down);
    CheckPicture(s.Preview, s.Fixture.State(), 0, down);
}

void LoadsAndClearsATable()
{
    TSetup s;
    s.Fixture.Editor.LoadFont(s.Dir.File("font.fnt"));
    testsupport::WriteAll(s.Dir.File("game.tbl"), "00!=\n41=a\n42=b\nnot a table line\n");
    s.Preview.Show(nullptr);
    HWND window = s.Preview.Handle();
    Type(window, TControl::TextEdit, L"ab");
    CHECK(!IsWindowEnabled(GetDlgItem(window, TControl::ClearTableButton)));
    CHECK(Text(window, TControl::TableLabel) == "No table: characters 32 to 127 only");

    Case = "a table loaded";
    s.Fixture.Dialogs.Answer(s.Dir.File("game.tbl"));
    SendDlgItemMessageW(window, TControl::LoadTableButton, BM_CLICK, 0, 0);
    CHECK(s.Fixture.Dialogs.FileDialogsShown.back().first == PreviewTableDialog().Name);
    CHECK(Text(window, TControl::TableLabel) == "game.tbl (1 line with warnings)");
    CHECK(IsWindowEnabled(GetDlgItem(window, TControl::ClearTableButton)));
    // a and b are bytes 41 and 42: glyphs 65 and 66, two and three pixels wide.
    CHECK(s.Preview.Layout().Lines.size() == 1 && s.Preview.Layout().Lines[0].Width == 5);

    Case = "a table that cannot be loaded";
    s.Fixture.Dialogs.Answer(s.Dir.File("missing.tbl"));
    SendDlgItemMessageW(window, TControl::LoadTableButton, BM_CLICK, 0, 0);
    CHECK(s.Fixture.Dialogs.Messages.size() == 1);
    CHECK(Text(window, TControl::TableLabel) == "game.tbl (1 line with warnings)");

    Case = "the table cleared";
    SendDlgItemMessageW(window, TControl::ClearTableButton, BM_CLICK, 0, 0);
    CHECK(Text(window, TControl::TableLabel) == "No table: characters 32 to 127 only");
    CHECK(!IsWindowEnabled(GetDlgItem(window, TControl::ClearTableButton)));
    CHECK(s.Preview.Layout().Lines.size() == 1 && s.Preview.Layout().Lines[0].Width == 2);
}

void ClosingHidesAndTheOwnerTakesItAlong()
{
    TSetup s;
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    s.Preview.Show(owner);
    HWND window = s.Preview.Handle();
    CHECK(GetWindow(window, GW_OWNER) == owner);
    Type(window, TControl::TextEdit, L"kept");
    Type(window, TControl::ZoomEdit, L"4");

    Case = "closed and shown again";
    SendMessageW(window, WM_CLOSE, 0, 0);
    CHECK(IsWindow(window) && !IsWindowVisible(window));
    s.Preview.Show(owner);
    CHECK(s.Preview.Handle() == window && IsWindowVisible(window));
    CHECK(Text(window, TControl::TextEdit) == "kept");
    CHECK(s.Preview.Zoom() == 4);

    Case = "the owner destroyed";
    DestroyWindow(owner);
    CHECK(!IsWindow(window));
    CHECK(s.Preview.Handle() == nullptr);
    s.Preview.Refresh(); // nothing to refresh, and no stale handle used
}

// The preview opens beside its owner, covering none of it where the screen has room, not where
// the system puts a new window.
void OpensBesideItsOwner()
{
    TSetup s;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 work.left + 20, work.top + 20, 300, 200, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    s.Preview.Show(owner);
    RECT main{};
    RECT preview{};
    GetWindowRect(owner, &main);
    GetWindowRect(s.Preview.Handle(), &preview);
    RECT both{};
    Case = "beside a small owner near the corner";
    CHECK(!IntersectRect(&both, &main, &preview));
    CHECK(preview.left >= main.right);
    DestroyWindow(owner);
}

} // namespace
} // namespace glyphon

int main()
{
    return glyphon::test::RunChecks({
        glyphon::ShowsTheTextInTheFontAtTheZoom,
        glyphon::LoadsAndClearsATable,
        glyphon::ClosingHidesAndTheOwnerTakesItAlong,
        glyphon::OpensBesideItsOwner,
    });
}
