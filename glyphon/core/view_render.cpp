/*
 * Turns font data into the pictures, status texts and caption that the main window shows. Glyph
 * records are first copied into 8-bit indexed bitmaps: the sheet of up to 256 cells, or a single
 * cell. ScaleToView maps such a bitmap through its colour table onto a 256 x 256 picture of
 * 0xFFRRGGBB pixels. The sheet, glyph and palette renderers then draw outlines, markers or
 * inverted frames over it with ForFrame or per-pixel loops. The text helpers format the status
 * panels and the caption, and SheetGlyphAt turns a click on the sheet back into a glyph number.
 */
#include "glyphon/core/view_render.h"

#include "common/encoding.h"
#include "common/file_util.h"
#include "common/format.h"
#include "fontdata/table_export.h"
#include "glyphon/core/glyph_edit.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace glyphon {

using fontdata::TBitmap8;

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Red = 0xFFFF0000u;
// XOR with this mask flips red, green and blue and leaves alpha at 0xFF, so inverting a pixel
// twice gives it back.
constexpr std::uint32_t RgbMask = 0x00FFFFFFu;

// The shown pixel of every colour index of a bitmap.
std::array<std::uint32_t, 256> ShownColours(const TBitmap8& bitmap)
{
    // Reads all 256 entries of the colour table, so the table must have an entry for every 8-bit
    // index.
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const fontdata::TBgrQuad& q = bitmap.ColorTable()[i];
        // The BGR quad is repacked as opaque 0xFFRRGGBB: Red 0x30, Green 0x20 and Blue 0x10 give
        // 0xFF302010.
        colours[i] =
            0xFF000000u | (std::uint32_t{q.Red} << 16) | (std::uint32_t{q.Green} << 8) | q.Blue;
    }
    return colours;
}

// Scales a bitmap into a 256 x 256 picture: view pixel d shows source pixel d * size / 256.
void ScaleToView(const TBitmap8& bitmap, TRgbImage& out)
{
    out.Resize(ViewSize, ViewSize);
    // An empty bitmap has no pixel to sample, so the view is left opaque black.
    if (bitmap.Width() == 0 || bitmap.Height() == 0) {
        std::fill(out.Pixels.begin(), out.Pixels.end(), 0xFF000000u);
        return;
    }
    const std::array<std::uint32_t, 256> colours = ShownColours(bitmap);
    // Every row uses the same column mapping, so it is computed once. With a width of 64, view
    // column 100 reads source column 100 * 64 / 256 = 25, and each source pixel repeats 4 times;
    // with a width of 1024, 3 of every 4 columns are dropped.
    std::array<int, ViewSize> sourceX{};
    for (int x = 0; x < ViewSize; ++x) {
        sourceX[static_cast<std::size_t>(x)] = x * bitmap.Width() / ViewSize;
    }
    for (int y = 0; y < ViewSize; ++y) {
        // Integer division rounds down, so y < 256 always gives a source row below Height.
        const auto row = bitmap.Row(y * bitmap.Height() / ViewSize);
        std::uint32_t* target = &out.At(0, y);
        for (int x = 0; x < ViewSize; ++x) {
            target[x] =
                colours[row[static_cast<std::size_t>(sourceX[static_cast<std::size_t>(x)])]];
        }
    }
}

void Invert(std::uint32_t& pixel)
{
    pixel ^= RgbMask;
}

// Applies op to every pixel of the frame of width thickness whose outer edge is the rectangle
// [left, right) x [top, bottom), clipped to the picture.
template <typename TOp>
void ForFrame(TRgbImage& image, int left, int top, int right, int bottom, int thickness, TOp op)
{
    for (int y = std::max(top, 0); y < std::min(bottom, image.Height); ++y) {
        // The edge tests use the unclipped rectangle, so a frame that runs off the picture keeps
        // its full thickness on the visible sides. For left = -1 and thickness 3, columns -1 to 1
        // are edge, and of these only 0 and 1 are drawn.
        const bool edgeRow = y < top + thickness || y >= bottom - thickness;
        for (int x = std::max(left, 0); x < std::min(right, image.Width); ++x) {
            if (edgeRow || x < left + thickness || x >= right - thickness) {
                op(image.At(x, y));
            }
        }
    }
}

} // namespace

void TRgbImage::Resize(int width, int height)
{
    Width = width;
    Height = height;
    // The product is taken in size_t so that it cannot overflow int, and every pixel starts as
    // opaque black.
    Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
}

// Glyph g goes to cell column g % 16 and cell row g / 16. With 8 x 8 cells, glyph 35 starts at
// left = 3 * 8 = 24 and top = 2 * 8 = 16.
void BuildSheetBitmap(const fontdata::TChars& chars, int cellWidth, int cellHeight, TBitmap8& sheet)
{
    assert(sheet.Width() == SheetCells * cellWidth && sheet.Height() == SheetCells * cellHeight);
    const int drawn = static_cast<int>(std::min<std::size_t>(chars.size(), SheetGlyphs));
    for (int g = 0; g < drawn; ++g) {
        const fontdata::TCharRecord& rec = chars[static_cast<std::size_t>(g)];
        const int left = (g % SheetCells) * cellWidth;
        const int top = (g / SheetCells) * cellHeight;
        for (int y = 0; y < cellHeight; ++y) {
            // Each row copies cellWidth bytes from the start of the record's pixel row, so the
            // record rows must be at least that long.
            std::memcpy(sheet.Row(top + y).data() + left, rec.Pixels[y],
                        static_cast<std::size_t>(cellWidth));
        }
    }
}

void BuildGlyphBitmap(const fontdata::TCharRecord& rec, TBitmap8& cell)
{
    assert(cell.Width() <= fontdata::MaxGlyphSize && cell.Height() <= fontdata::MaxGlyphSize);
    for (int y = 0; y < cell.Height(); ++y) {
        std::memcpy(cell.Row(y).data(), rec.Pixels[y], static_cast<std::size_t>(cell.Width()));
    }
}

// The outlined cell falls back to 0 when the glyph is not on the sheet. With 400 glyphs,
// currentChar 300 is not below min(400, 256) = 256, so cell 0 is outlined.
int OutlinedCell(int currentChar, int glyphCount)
{
    return currentChar < std::min(glyphCount, SheetGlyphs) ? currentChar : 0;
}

void RenderSheetView(const TBitmap8& sheet, int outlinedCell, TRgbImage& out)
{
    ScaleToView(sheet, out);
    // Each cell is 256 / 16 = 16 view pixels square, whatever the cell size in the bitmap. Cell 35
    // is framed from (48, 32) to (64, 48).
    const int square = ViewSize / SheetCells;
    const int left = (outlinedCell % SheetCells) * square;
    const int top = (outlinedCell / SheetCells) * square;
    ForFrame(out, left, top, left + square, top + square, 1,
             [](std::uint32_t& pixel) { pixel = White; });
}

void RenderGlyphView(const TBitmap8& cell, int glyphWidth, TRgbImage& out)
{
    ScaleToView(cell, out);
    if (cell.Width() == 0) {
        return;
    }
    const int zoom = ZoomFor(cell.Width());
    // The marker column starts at the first view column past the glyph's width. With a zoom of 8
    // and a width of 5, it covers view columns 40 to 47. A width that reaches the view's right
    // edge gets no marker.
    const int left = glyphWidth * zoom;
    if (left >= ViewSize) {
        return;
    }
    constexpr int outline = 2;
    for (int y = 0; y < ViewSize; ++y) {
        for (int x = left; x < std::min(left + zoom, ViewSize); ++x) {
            // The two outer rows and columns of the marker are red, and the rest is inverted. With
            // a zoom of 4 or less, every marker pixel is outline, so the column is solid red.
            const bool onOutline = y < outline || y >= ViewSize - outline || x < left + outline ||
                                   x >= left + zoom - outline;
            if (onOutline) {
                out.At(x, y) = Red;
            } else {
                Invert(out.At(x, y));
            }
        }
    }
}

void RenderPaletteStrip(const fontdata::TFontPalette& palette, int selectedColour, TRgbImage& out)
{
    out.Resize(PaletteSquareSize, PaletteSquareSize * fontdata::FontPaletteSize);
    for (int i = 0; i < fontdata::FontPaletteSize; ++i) {
        const std::uint32_t colour = ToRgbPixel(palette[static_cast<std::size_t>(i)]);
        const int top = i * PaletteSquareSize;
        for (int y = top; y < top + PaletteSquareSize; ++y) {
            std::fill_n(&out.At(0, y), PaletteSquareSize, colour);
        }
        // The frame is drawn as soon as square i is filled. Its top row falls on the square above,
        // which is already painted, and its bottom row is painted over by square i + 1. For square
        // 0 the top row is clipped.
        if (i == selectedColour) {
            // The 3-pixel pen is centred on the square's border pixels, so the frame reaches one
            // pixel beyond the square on every side.
            ForFrame(out, -1, top - 1, PaletteSquareSize + 1, top + PaletteSquareSize + 1, 3,
                     Invert);
        }
    }
}

std::optional<TStatusTexts> StatusTextsFor(const fontdata::TFontState& font)
{
    const int current = font.CurrentChar;
    // CurrentChar is an int, so a negative value wraps to a huge size_t here and also gives
    // nothing.
    if (static_cast<std::size_t>(current) >= font.Chars.size()) {
        return std::nullopt;
    }
    const fontdata::TCharRecord& rec = font.Chars[static_cast<std::size_t>(current)];
    TStatusTexts texts;
    // Code 0 ends the panel's text, so the panel shows nothing for it.
    if (current != 0) {
        texts.Char = std::u16string(1, common::Cp1252Char(static_cast<unsigned char>(current)));
    }
    // "%.2x" gives at least two lowercase hex digits: glyph 10 gives "$0a", and glyph 300 gives
    // "$12c".
    texts.Hex = common::Format("$%.2x", {std::int64_t{current}});
    texts.Decimal = common::Format("#%d", {std::int64_t{current}});
    // Below 128 the code shown is the glyph number itself. From 128 on it is the 16-bit value
    // CharCode gives, with four hex digits. For glyph 65 with Width 7 and PackedWidth 8, Info
    // reads "W: 7; P: 8; $41".
    const std::string code =
        current < 128
            ? common::Format("$%.2x", {std::int64_t{current}})
            : common::Format(
                  "$%.4x", {std::int64_t{fontdata::CharCode(static_cast<std::uint16_t>(current))}});
    texts.Info = common::Format("W: %d; P: %d; %s",
                                {std::int64_t{rec.Width}, std::int64_t{rec.PackedWidth}, code});
    return texts;
}

std::string PointerText(int glyphX, int glyphY)
{
    return common::Format("X: %d; Y: %d", {std::int64_t{glyphX}, std::int64_t{glyphY}});
}

std::string CaptionFor(const std::string& fontFileName, bool saved)
{
    if (fontFileName.empty()) {
        return AppTitle;
    }
    // Characters, not bytes: the name is UTF-8 and must not be cut inside a character.
    std::u16string name = common::NarrowToUtf16(common::ExtractFileName(fontFileName));
    // Name holds UTF-16 units. Index 23 is the last unit kept, so when it is a high surrogate,
    // keeping 24 units would split it from its low half, and only 23 are kept.
    if (name.size() > 24) {
        // Keep a surrogate pair whole.
        const bool splitsPair = name[23] >= 0xD800 && name[23] <= 0xDBFF;
        name.resize(splitsPair ? 23 : 24);
    }
    // An unsaved font gives, for example, "title - [font.fnt]*"; a saved one has no star.
    return common::Format("%s - [%s]%s", {std::string(AppTitle), common::Utf16ToNarrow(name),
                                          std::string(saved ? "" : "*")});
}

std::uint8_t SheetGlyphAt(int x, int y)
{
    const int square = ViewSize / SheetCells;
    // 16 view pixels per cell. The point (256, 10) gives 16 * 0 + 16 = 16, the first glyph of row
    // 1. The mask wraps any result of 256 or more back into 0 to 255.
    return static_cast<std::uint8_t>((SheetCells * (y / square) + x / square) & 0xFF);
}

} // namespace glyphon
